// The least work of the measurement table's 21 rows over one interval of
// a signal, the phase rows against a second signal (bench_fft.cpp,
// bench_fp_session.cpp): the interval read once from the store and the
// reference's window once, six passes over the values (the mean, the
// extremes, the AC and DC estimate, the standard deviation, the RMS value,
// the Hanning window into a copy), and four power spectra (the values
// plain and windowed, the phase's first m values and the reference's m).
// Its arrays are kept from one evaluation to the next.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "analysis/analysis.h"
#include "data/globals.h"
#include "gp/store.h"

namespace bench {

class TableLeastWork {
 public:
  // One evaluation over n samples from sample 0 of s, the reference's
  // window from ref; false when a read or a spectrum failed.
  bool run(Globals* g, SignalRec* s, SignalRec* ref, std::uint32_t n, double dt) {
    std::uint32_t count = n;
    double spacing = 1;
    if (!dtReadInto(g, s, 0, 1, 0, &count, &spacing, [&](std::size_t k) { return room(samples_, k); }) || count != n)
      return false;
    samplesRead_ = n;
    const std::span<const double> x(samples_.data(), n);
    double a = 0, b = 0;
    std::size_t ia = 0, ib = 0;
    analysis::Mean(x, &a);
    analysis::MaxMin1D(x.data(), n, &a, &ia, &b, &ib);
    analysis::ACDCEstimator(x, &a, &b);
    analysis::StdDev(x, &a, &b);
    analysis::RMS(x, &a);
    double* w = room(work_, n);
    if (!w) return false;
    std::copy(x.begin(), x.end(), w);
    analysis::WindowConstants wc{};
    analysis::ScaledWindowEx(std::span<double>(w, n), analysis::WIN_HANNING, 0.0, &wc);
    double df = 0;
    const std::size_t k0 = spectrum(x, dt, &df);
    if (k0 == 0 || spectrum(std::span<const double>(w, n), dt, &df) == 0) return false;
    const std::uint32_t q = std::uint32_t(std::lround(1.0 / (double(k0) * df) / dt * 0.25));
    const std::uint32_t m = n - q;
    if (spectrum(x.first(m), dt, &df) == 0) return false;
    std::uint32_t got = m;
    if (!dtReadInto(g, ref, 0, 1, q, &got, &spacing, [&](std::size_t k) { return room(reference_, k); }) || got != m)
      return false;
    referenceRead_ = m;
    return spectrum(std::span<const double>(reference_.data(), m), dt, &df) != 0;
  }

  // The interval and the reference's window the last evaluation read.
  std::span<const double> samples() const { return {samples_.data(), samplesRead_}; }
  std::span<const double> reference() const { return {reference_.data(), referenceRead_}; }

 private:
  // Room for n doubles, kept; aligned for the transforms' vector code, as
  // the table's own arrays are.
  struct Array {
    std::unique_ptr<double, decltype(&std::free)> p{nullptr, &std::free};
    std::size_t size = 0;
    double* data() const { return p.get(); }
  };
  static double* room(Array& a, std::size_t n) {
    if (a.size < n) {
      void* q = nullptr;
      a.p.reset();
      a.size = 0;
      if (posix_memalign(&q, 64, n * sizeof(double)) != 0) return nullptr;
      a.p.reset(static_cast<double*>(q));
      a.size = n;
    }
    return a.data();
  }
  // The power spectrum of x and its peak bin from bin 1 on; 0 when it failed.
  std::size_t spectrum(std::span<const double> x, double dt, double* df) {
    const std::size_t half = x.size() / 2;
    if (half < 2) return 0;
    double* bins = room(bins_, half + 1);
    if (!bins || analysis::AutoPowerSpectrum(x, dt, std::span<double>(bins, half), df) != 0) return 0;
    return std::size_t(std::max_element(bins + 1, bins + half) - bins);
  }

  Array samples_, work_, reference_, bins_;
  std::size_t samplesRead_ = 0, referenceRead_ = 0;
};

}  // namespace bench
