// The least work of the measurement table's 21 rows over one record, the
// phase rows against a second record (bench_fft.cpp, bench_fp_session.cpp),
// in bare code that calls nothing of the panel's: the record read once
// from its sample file and the reference's window once (bare_read.h), four
// plain passes (the mean, RMS value, standard deviation and extremes in one;
// the Hanning window into a copy from a table made once; the phase's two
// means; its products and absolute values), and four power spectra through
// bare FFTW plans of the record's length n and the phase's length m, made
// once, each the faster of FFTW_ESTIMATE and FFTW_MEASURE (fftw_bare.h):
// the values plain and windowed, the phase's first m values and the
// reference's m.  Each spectrum is one pass over the transform for the
// bins, their peak from bin 1 on and their sum.  Its arrays are kept from
// one evaluation to the next.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "bare_read.h"
#include "fftw_bare.h"

namespace bench {

class TableLeastWork {
 public:
  // Made ready for records of n samples in the data files at `signal` and
  // `reference`: the arrays, the window's table, the plan of n, and the
  // plan of the phase's m, which follows from the peak of the spectrum of
  // the signal's file as it is now (a quarter of the period before the
  // end).  False when any of them cannot be had.
  bool setUp(const char* signal, const char* reference, std::uint32_t n) {
    n_ = n;
    x_ = bareArray<double>(n);
    w_ = bareArray<double>(n);
    y_ = bareArray<double>(n);
    hann_ = bareArray<double>(n);
    X_ = bareArray<fftw_complex>(n / 2 + 1);
    plain_ = bareArray<double>(n / 2 + 1);
    windowed_ = bareArray<double>(n / 2 + 1);
    scratch_ = bareArray<double>(n / 2 + 1);
    if (n < 26 || !x_ || !w_ || !y_ || !hann_ || !X_ || !plain_ || !windowed_ || !scratch_) return false;
    constexpr double kTwoPi = 6.283185307179586;
    for (std::uint32_t i = 0; i < n; ++i) hann_[i] = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(n));
    planN_ = std::make_unique<FastestR2c>(x_.get(), X_.get(), n);
    if (!planN_->ok() || !bareRead(signal, 0, x_.get(), n)) return false;
    const std::size_t k0 = spectrum(*planN_, x_.get(), plain_.get()).peak;
    if (k0 == 0) return false;
    m_ = n - quarter(k0);
    if (m_ < 4 || m_ > n) return false;
    planM_ = std::make_unique<FastestR2c>(x_.get(), X_.get(), m_);
    return planM_->ok() && run(signal, reference);
  }

  // One evaluation; false when a read failed or the record's peak moved
  // so that the phase's length is no longer m.
  bool run(const char* signal, const char* reference) {
    const std::uint32_t n = n_;
    double* x = x_.get();
    if (!planM_ || !bareRead(signal, 0, x, n)) return false;
    // The mean, the RMS value, the standard deviation (AC and DC), the
    // extremes and where they are, in one pass.
    double sum = 0, squares = 0, lo = x[0], hi = x[0];
    std::size_t ilo = 0, ihi = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double v = x[i];
      sum += v;
      squares += v * v;
      if (v < lo) lo = v, ilo = i;
      if (v > hi) hi = v, ihi = i;
    }
    mean_ = sum / n;
    rms_ = std::sqrt(squares / n);
    sd_ = std::sqrt(std::max(0.0, squares / n - mean_ * mean_));
    min_ = lo, max_ = hi, imin_ = ilo, imax_ = ihi;
    // The Hanning window into a copy.
    double* w = w_.get();
    const double* h = hann_.get();
    for (std::size_t i = 0; i < n; ++i) w[i] = x[i] * h[i];
    const Peak plain = spectrum(*planN_, x, plain_.get());
    const Peak windowed = spectrum(*planN_, w, windowed_.get());
    if (plain.peak == 0 || windowed.peak == 0 || n - quarter(plain.peak) != m_) return false;
    // The windowed peak's power and frequency over ten bins round it.
    double power = 0, moment = 0;
    const std::size_t from = windowed.peak > 5 ? windowed.peak - 5 : 0, to = std::min<std::size_t>(n / 2 - 1, windowed.peak + 5);
    for (std::size_t k = from; k <= to; ++k) power += windowed_[k], moment += double(k) * windowed_[k];
    peakPower_ = power, peakFrequency_ = moment / power, noise_ = windowed.sum - power;

    // The phase: the first m values and the reference's m from a quarter
    // of the period on, their spectra, their means, then their products.
    const std::uint32_t m = m_, q = n - m;
    double* y = y_.get();
    if (spectrum(*planM_, x, scratch_.get()).peak == 0 || !bareRead(reference, q, y, m) ||
        spectrum(*planM_, y, scratch_.get()).peak == 0)
      return false;
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < m; ++i) sx += x[i], sy += y[i];
    const double dx = sx / m, dy = sy / m;
    double ax = 0, ay = 0, p = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const double a = x[i] - dx, b = y[i] - dy;
      ax += std::fabs(a), ay += std::fabs(b), p += a * b;
    }
    constexpr double kPi = 3.141592653589793;
    phase_ = std::asin(std::clamp(2.0 * (p / m) / ((ax / m) * (ay / m) * kPi * kPi * 0.25), -1.0, 1.0));
    sink = mean_ + rms_ + sd_ + min_ + max_ + double(imin_ + imax_) + peakPower_ + peakFrequency_ + noise_ + phase_;
    return true;
  }

  // The spectrum window's share of a record (bench_fp_session.cpp): the
  // transform of the record the last evaluation read, with its bins.
  bool transformRecord() {
    if (!planN_) return false;
    const Peak p = spectrum(*planN_, x_.get(), scratch_.get());
    sink = p.sum;
    return p.peak != 0;
  }

  // The record the last evaluation read, the phase's length, the phase in
  // radians, and which plans were kept.
  std::span<const double> samples() const { return {x_.get(), n_}; }
  std::uint32_t phaseLength() const { return m_; }
  double phase() const { return phase_; }
  std::string plans() const {
    char text[160];
    std::snprintf(text, sizeof text, "bare FFTW plans: %u values %s, %u values %s", unsigned(n_),
                  planN_ ? planN_->rigor() : "-", unsigned(m_), planM_ ? planM_->rigor() : "-");
    return text;
  }

 private:
  struct Peak {
    std::size_t peak = 0;
    double sum = 0;
  };
  // A quarter of the period of the peak at bin k of a spectrum of n_
  // values, in samples.
  std::uint32_t quarter(std::size_t k) const { return std::uint32_t(std::lround(double(n_) / double(k) * 0.25)); }
  // The power spectrum of the plan's number of values from in into bins
  // (half of them), its peak from bin 1 on (0: none) and its sum.
  Peak spectrum(const FastestR2c& plan, double* in, double* bins) {
    const std::size_t len = plan.size(), half = len / 2;
    plan.execute(in, X_.get());
    const fftw_complex* X = X_.get();
    const double scale = 2.0 / (double(len) * double(len));
    Peak p;
    bins[0] = (X[0][0] * X[0][0] + X[0][1] * X[0][1]) * scale * 0.5;
    p.sum = bins[0];
    double best = -1;
    for (std::size_t k = 1; k < half; ++k) {
      const double v = (X[k][0] * X[k][0] + X[k][1] * X[k][1]) * scale;
      bins[k] = v;
      p.sum += v;
      if (v > best) best = v, p.peak = k;
    }
    return p;
  }

  std::uint32_t n_ = 0, m_ = 0;
  BareArray<double> x_{nullptr, &std::free}, w_{nullptr, &std::free}, y_{nullptr, &std::free},
      hann_{nullptr, &std::free}, plain_{nullptr, &std::free}, windowed_{nullptr, &std::free},
      scratch_{nullptr, &std::free};
  BareArray<fftw_complex> X_{nullptr, &std::free};
  std::unique_ptr<FastestR2c> planN_, planM_;
  // The results, and what they go to, so that no pass can be left out.
  double mean_ = 0, rms_ = 0, sd_ = 0, min_ = 0, max_ = 0, peakPower_ = 0, peakFrequency_ = 0, noise_ = 0, phase_ = 0;
  std::size_t imin_ = 0, imax_ = 0;
  static inline volatile double sink = 0;
};

}  // namespace bench
