// The bare reference of the spectrum builds: FFTW's real-to-complex
// transform of a record in double precision, its plan made beforehand
// (FFTW_ESTIMATE) and used again, as the analysis layer keeps its plans
// (bench_fft.cpp, bench_fp_session.cpp); and for the least work of the
// measurement table and the continuous run (msr_least_work.h) a plan of a
// length made the faster of FFTW_ESTIMATE and FFTW_MEASURE, the arrays
// its caller keeps.
#pragma once

#include <fftw3.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "util/clock.h"

namespace bench {

// Room for n values of T, aligned for FFTW's vector code; a long array on
// huge pages where the kernel allows, as the analysis layer keeps its work
// array.  Empty when it cannot be had.
template <class T>
using BareArray = std::unique_ptr<T[], decltype(&std::free)>;
template <class T>
BareArray<T> bareArray(std::size_t n) {
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(T);
  void* p = nullptr;
  if (posix_memalign(&p, bytes >= 2 * kHugePage ? kHugePage : 64, bytes) != 0) return {nullptr, &std::free};
  if (bytes >= 2 * kHugePage) madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
  std::memset(p, 0, bytes);  // touched before the first timed use
  return {static_cast<T*>(p), &std::free};
}

// A real-to-complex plan of n values, made once: the FFTW_ESTIMATE and the
// FFTW_MEASURE plan are each made and timed (the least of three transforms)
// and the faster is kept.  FFTW's wisdom is afterwards what it was before,
// so that plans the program makes later come out as they would without the
// reference.  Planning writes over in and out.  execute() transforms any
// arrays aligned as bareArray aligns them.
class FastestR2c {
 public:
  FastestR2c(double* in, fftw_complex* out, std::uint32_t n) : n_(n) {
    char* wisdom = fftw_export_wisdom_to_string();
    const auto timed = [&](fftw_plan p) {
      double best = -1;
      for (int i = 0; i < 3; ++i) {
        const double t0 = util::timer();
        fftw_execute_dft_r2c(p, in, out);
        const double t = util::timer() - t0;
        best = i == 0 ? t : std::min(best, t);
      }
      return best;
    };
    fftw_plan estimate = fftw_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
    fftw_plan measure = fftw_plan_dft_r2c_1d(int(n), in, out, FFTW_MEASURE);
    if (wisdom) {
      fftw_forget_wisdom();
      fftw_import_wisdom_from_string(wisdom);
      std::free(wisdom);
    }
    // Values of the size a record has for both timings (planning left
    // others behind).
    for (std::uint32_t i = 0; i < n; ++i) in[i] = double(i % 17) * 0.1 - 0.8;
    if (!estimate || !measure) {
      plan_ = estimate ? estimate : measure;
      if (estimate && measure) fftw_destroy_plan(measure);
      return;
    }
    estimateSeconds_ = timed(estimate);
    measureSeconds_ = timed(measure);
    measured_ = measureSeconds_ < estimateSeconds_;
    plan_ = measured_ ? measure : estimate;
    fftw_destroy_plan(measured_ ? estimate : measure);
  }
  ~FastestR2c() {
    if (plan_) fftw_destroy_plan(plan_);
  }
  FastestR2c(const FastestR2c&) = delete;
  FastestR2c& operator=(const FastestR2c&) = delete;

  bool ok() const { return plan_ != nullptr; }
  std::uint32_t size() const { return n_; }
  // Which plan was kept, and the two plans' times at set-up.
  const char* rigor() const { return measured_ ? "FFTW_MEASURE" : "FFTW_ESTIMATE"; }
  double estimateSeconds() const { return estimateSeconds_; }
  double measureSeconds() const { return measureSeconds_; }
  void execute(double* in, fftw_complex* out) const { fftw_execute_dft_r2c(plan_, in, out); }

 private:
  std::uint32_t n_;
  fftw_plan plan_ = nullptr;
  bool measured_ = false;
  double estimateSeconds_ = -1, measureSeconds_ = -1;
};

// The transform of the n values of x, its arrays and plan made once, for
// timings interleaved with another path's. The arrays lie on huge pages
// where the kernel allows, as the analysis layer keeps its own work array:
// fewer page-table misses over a quarter of a gigabyte make the transform
// itself faster, and the reference is the transform at its fastest. Both
// arrays are touched before the first timed transform.
class BareR2c {
 public:
  BareR2c(const double* x, std::uint32_t n)
      : inBytes_(std::size_t(n) * sizeof(double)), outBytes_((n / 2 + 1) * sizeof(fftw_complex)) {
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (posix_memalign(&in_, kHugePage, inBytes_) != 0) in_ = nullptr;
    if (posix_memalign(&out_, kHugePage, outBytes_) != 0) out_ = nullptr;
    if (!in_ || !out_) return;
    madvise(in_, inBytes_ & ~(kHugePage - 1), MADV_HUGEPAGE);
    madvise(out_, outBytes_ & ~(kHugePage - 1), MADV_HUGEPAGE);
    double* re = static_cast<double*>(in_);
    plan_ = fftw_plan_dft_r2c_1d(int(n), re, static_cast<fftw_complex*>(out_), FFTW_ESTIMATE);
    std::copy(x, x + n, re);
    std::memset(out_, 0, outBytes_);
  }
  ~BareR2c() {
    if (plan_) fftw_destroy_plan(plan_);
    std::free(in_);
    std::free(out_);
  }
  BareR2c(const BareR2c&) = delete;
  BareR2c& operator=(const BareR2c&) = delete;

  // Seconds of one transform; -1 when the arrays or the plan could not be had.
  double run() {
    if (!plan_) return -1;
    const double t0 = util::timer();
    fftw_execute(plan_);
    return util::timer() - t0;
  }

 private:
  std::size_t inBytes_, outBytes_;
  void* in_ = nullptr;
  void* out_ = nullptr;
  fftw_plan plan_ = nullptr;
};

// The least seconds of `tries` transforms of the n values of x; -1 when
// the arrays or the plan could not be had.
inline double bareFftwSeconds(const double* x, std::uint32_t n, int tries) {
  BareR2c bare(x, n);
  double best = -1;
  for (int i = 0; i < tries; ++i) {
    const double seconds = bare.run();
    if (seconds < 0) return -1;
    best = i == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

}  // namespace bench
