// The bare reference of the spectrum builds: FFTW's real-to-complex
// transform of a record in double precision, its plan made beforehand
// (FFTW_ESTIMATE) and used again, as the analysis layer keeps its plans
// (bench_fft.cpp, bench_fp_session.cpp).
#pragma once

#include <fftw3.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "util/clock.h"

namespace bench {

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
