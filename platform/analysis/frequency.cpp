// Windows, transforms, spectra and the estimates made from power spectra.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "analysis/analysis.h"
#include "fft_plans.h"
#include "simd.h"
#include "transform_roads.h"

namespace analysis {

namespace {

// The vectors never cross a function of the interface (simd.h).
#pragma GCC diagnostic ignored "-Wpsabi"

constexpr double kPi = 3.14159265358979323846;

// A window as the cosine sum a0 - a1 cos(t) + a2 cos(2t) - ..., t = 2 pi j / n.
struct CosineSum {
  int terms;
  std::array<double, 5> a;
};

bool windowOf(int code, CosineSum* w) {
  switch (code) {
    case WIN_NONE: *w = {1, {1.0}}; return true;
    case WIN_HANNING: *w = {2, {0.5, 0.5}}; return true;
    case WIN_HAMMING: *w = {2, {0.54, 0.46}}; return true;
    case WIN_BLACKMAN_HARRIS: *w = {4, {0.35875, 0.48829, 0.14128, 0.01168}}; return true;
    case WIN_EXACT_BLACKMAN: *w = {3, {7938.0 / 18608.0, 9240.0 / 18608.0, 1430.0 / 18608.0}}; return true;
    case WIN_BLACKMAN: *w = {3, {0.42, 0.5, 0.08}}; return true;
    case WIN_FLAT_TOP:
      *w = {5, {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}};
      return true;
    default: return false;
  }
}

// The window's constants: its coherent gain is the mean a0 of the sum, and
// its equivalent noise bandwidth n sum w^2 / (sum w)^2, over a whole period,
// (a0^2 + (a1^2 + a2^2 + ...) / 2) / a0^2 bins.
WindowConstants constantsOf(const CosineSum& w) {
  double power = w.a[0] * w.a[0];
  for (int k = 1; k < w.terms; ++k) power += 0.5 * w.a[k] * w.a[k];
  return {power / (w.a[0] * w.a[0]), w.a[0]};
}

// The window as a polynomial in c = cos(t): cos(kt) = T_k(c), the Chebyshev
// polynomials, so sum (-1)^k a_k T_k(c) = sum p_i c^i; p scaled by 1 / a0.
std::array<double, 5> polynomialOf(const CosineSum& w) {
  // T_0 .. T_4 by their coefficients of c^0 .. c^4.
  static constexpr double T[5][5] = {
      {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {-1, 0, 2, 0, 0}, {0, -3, 0, 4, 0}, {1, 0, -8, 0, 8}};
  std::array<double, 5> p{};
  for (int k = 0; k < w.terms; ++k) {
    const double ak = (k % 2 == 0 ? w.a[k] : -w.a[k]) / w.a[0];
    for (int i = 0; i < 5; ++i) p[i] += ak * T[k][i];
  }
  return p;
}

// Blocks [begin, end) of the window with polynomial p over the n values
// of from into to (the same array, or one apart from it), begin a block's
// start.  Each block stands on its own, so that parts of a record can go on
// threads of their own with the same values.
constexpr std::size_t kWindowBlock = 512;
void windowBlocks(const double* from, double* to, std::size_t n, const std::array<double, 5> p, std::size_t begin,
                  std::size_t end) {
  constexpr std::size_t kBlock = kWindowBlock;
  // cos(2 pi j / n) for j = j0 + i from cos and sin at the block's start and
  // a table of the block's offsets: one cosine per block instead of one per
  // sample, and every value within a few roundings (nothing accumulates).
  const std::size_t tableSize = std::min(kBlock, n);
  double cosTable[kBlock], sinTable[kBlock];
  const double step = 2.0 * kPi / static_cast<double>(n);
  for (std::size_t i = 0; i < tableSize; ++i) {
    cosTable[i] = std::cos(step * static_cast<double>(i));
    sinTable[i] = std::sin(step * static_cast<double>(i));
  }
  // The samples of a block in vectors (simd.h: the same values at any
  // width), the rest one by one.
  detail::fast([&](auto width) {
    using V = typename decltype(width)::type;
    constexpr std::size_t w = std::size_t(decltype(width)::kWide);
    for (std::size_t j0 = begin; j0 < end; j0 += kBlock) {
      const double t0 = 2.0 * kPi * (static_cast<double>(j0) / static_cast<double>(n));
      const double c0 = std::cos(t0), s0 = std::sin(t0);
      const std::size_t m = std::min(kBlock, n - j0);
      const double* in = from + j0;
      double* d = to + j0;
      std::size_t i = 0;
      for (; i + w <= m; i += w) {
        const V c = c0 * detail::load<V>(cosTable + i) - s0 * detail::load<V>(sinTable + i);
        const V v = p[0] + c * (p[1] + c * (p[2] + c * (p[3] + c * p[4])));
        detail::store(d + i, detail::load<V>(in + i) * v);
      }
      for (; i < m; ++i) {
        const double c = c0 * cosTable[i] - s0 * sinTable[i];
        const double v = p[0] + c * (p[1] + c * (p[2] + c * (p[3] + c * p[4])));
        d[i] = in[i] * v;
      }
    }
    return 0;
  });
}

// The window of the code over the n values of from into to (the same
// array, or one apart from it).
int applyWindow(const double* from, double* to, std::size_t n, int code, WindowConstants* wc) {
  CosineSum w;
  if (!windowOf(code, &w)) return ANALYSIS_ERR_ARGUMENT;
  if (wc) *wc = constantsOf(w);
  if (n == 0) return ANALYSIS_OK;
  if (code == WIN_NONE) {
    if (from != to) std::memmove(to, from, n * sizeof(double));
    return ANALYSIS_OK;
  }
  const std::array<double, 5> p = polynomialOf(w);
  // A long record's second half is windowed on a thread of its own
  // meanwhile: the pass costs a tenth of the transform at the longest.
  constexpr std::size_t kSplitValues = std::size_t{1} << 19;
  if (n < kSplitValues) {
    windowBlocks(from, to, n, p, 0, n);
    return ANALYSIS_OK;
  }
  const std::size_t middle = n / 2 / kWindowBlock * kWindowBlock;
  std::thread helper;
  try {
    helper = std::thread(windowBlocks, from, to, n, p, middle, n);
  } catch (const std::system_error&) {
    windowBlocks(from, to, n, p, middle, n);  // no thread to be had
  }
  windowBlocks(from, to, n, p, 0, middle);
  if (helper.joinable()) helper.join();
  return ANALYSIS_OK;
}

bool validStep(double dt) { return std::isfinite(dt) && dt > 0; }

}  // namespace

int ScaledWindow(std::span<double> x, int code, WindowConstants* wc) {
  return applyWindow(x.data(), x.data(), x.size(), code, wc);
}

int ScaledWindowEx(std::span<double> x, int code, double /*parameter*/, WindowConstants* wc) {
  return applyWindow(x.data(), x.data(), x.size(), code, wc);
}

int ScaledWindowCopy(std::span<const double> x, std::span<double> out, int code, WindowConstants* wc) {
  if (out.size() < x.size()) return ANALYSIS_ERR_SIZE;
  return applyWindow(x.data(), out.data(), x.size(), code, wc);
}

int AmpPhaseSpectrum(std::span<const double> x, bool unwrap, double dt, std::span<double> amp,
                     std::span<double> phase, double* df) {
  const std::size_t n = x.size(), bins = n / 2;
  if (n < 2 || amp.size() < bins || (!phase.empty() && phase.size() < bins)) return ANALYSIS_ERR_SIZE;
  if (!validStep(dt) || !df) return ANALYSIS_ERR_ARGUMENT;
  fftw_complex* X = nullptr;
  if (const int rc = detail::realTransform(x, &X); rc != ANALYSIS_OK) return rc;
  const double nd = static_cast<double>(n);
  const double dcScale = 1.0 / (nd * nd), scale = 2.0 / (nd * nd);
  double* a = amp.data();
  a[0] = std::sqrt((X[0][0] * X[0][0] + X[0][1] * X[0][1]) * dcScale);
  for (std::size_t k = 1; k < bins; ++k) a[k] = std::sqrt((X[k][0] * X[k][0] + X[k][1] * X[k][1]) * scale);
  if (!phase.empty()) {
    double* ph = phase.data();
    double offset = 0, previous = 0;
    for (std::size_t k = 0; k < bins; ++k) {
      const double raw = std::atan2(X[k][1], X[k][0]);
      if (unwrap && k > 0) {
        // Whole turns added so that neighbours differ by at most half a turn.
        const double d = raw - previous;
        if (d > kPi)
          offset -= 2 * kPi;
        else if (d < -kPi)
          offset += 2 * kPi;
      }
      previous = raw;
      ph[k] = raw + offset;
    }
  }
  *df = 1.0 / (nd * dt);
  return ANALYSIS_OK;
}

namespace {

// The power spectrum of x into its n / 2 bins of S, each bin k from 1 on
// also handed to `each(k, value)` as it is made; *df the bins' spacing.
template <typename Each>
int powerBins(std::span<const double> x, double dt, std::span<double> S, double* df, Each each) {
  const std::size_t n = x.size(), bins = n / 2;
  fftw_complex* X = nullptr;
  if (const int rc = detail::realTransform(x, &X); rc != ANALYSIS_OK) return rc;
  const double nd = static_cast<double>(n);
  const double dcScale = 1.0 / (nd * nd), scale = 2.0 / (nd * nd);
  double* s = S.data();
  s[0] = (X[0][0] * X[0][0] + X[0][1] * X[0][1]) * dcScale;
  for (std::size_t k = 1; k < bins; ++k) {
    const double v = (X[k][0] * X[k][0] + X[k][1] * X[k][1]) * scale;
    s[k] = v;
    each(k, v);
  }
  *df = 1.0 / (nd * dt);
  return ANALYSIS_OK;
}

}  // namespace

int AutoPowerSpectrum(std::span<const double> x, double dt, std::span<double> S, double* df) {
  const std::size_t n = x.size(), bins = n / 2;
  if (n < 2 || S.size() < bins) return ANALYSIS_ERR_SIZE;
  if (!validStep(dt) || !df) return ANALYSIS_ERR_ARGUMENT;
  return powerBins(x, dt, S, df, [](std::size_t, double) {});
}

int AutoPowerSpectrumPeak(std::span<const double> x, double dt, std::span<double> S, double* df, std::size_t from,
                          std::size_t to, std::size_t* peak) {
  const std::size_t n = x.size(), bins = n / 2;
  if (n < 2 || S.size() < bins) return ANALYSIS_ERR_SIZE;
  if (!validStep(dt) || !df || !peak || from >= to || to > bins) return ANALYSIS_ERR_ARGUMENT;
  // The bins as AutoPowerSpectrum makes them; the search as MaxMin1D's:
  // the first of the largest, NaN passed over.
  std::size_t k = from;
  double largest = -INFINITY;
  const int rc = powerBins(x, dt, S, df, [&](std::size_t j, double v) {
    if (j >= from && j < to && v > largest) largest = v, k = j;
  });
  if (rc != ANALYSIS_OK) return rc;
  if (from == 0 && S[0] >= largest) k = 0;
  *peak = k;
  return ANALYSIS_OK;
}

int SpectrumUnitConversion(std::span<const double> in, int kind, int scaling, int displayUnit, double /*df*/,
                           WindowConstants /*wc*/, std::span<double> out, std::string* unit) {
  if (kind != SPECTRUM_AMPLITUDE || scaling != SCALING_LINEAR || displayUnit != 0) return ANALYSIS_ERR_ARGUMENT;
  if (out.size() < in.size()) return ANALYSIS_ERR_SIZE;
  // The same array, or another (overlap allowed).
  if (!in.empty() && in.data() != out.data()) std::memmove(out.data(), in.data(), in.size() * sizeof(double));
  if (unit) *unit = std::string(1, 'V');
  return ANALYSIS_OK;
}

namespace {

// PowerFrequencyEstimate's power and frequency round the peak at bin k.
int powerAround(std::span<const double> S, std::size_t k, WindowConstants wc, double df, int span,
                double* frequency, double* power) {
  const std::size_t bins = S.size();
  const std::size_t half = static_cast<std::size_t>(span / 2);
  const std::size_t lo = k > half ? k - half : 0, hi = std::min(bins - 1, k + half);
  double sum = 0, moment = 0;
  for (std::size_t j = lo; j <= hi; ++j) {
    sum += S[j];
    moment += static_cast<double>(j) * S[j];
  }
  *power = sum / wc.enbw;
  *frequency = df * moment / sum;
  return ANALYSIS_OK;
}

}  // namespace

int PowerFrequencyEstimate(std::span<const double> S, double searchFrequency, WindowConstants wc, double df,
                           int span, double* frequency, double* power) {
  if (S.empty()) return ANALYSIS_ERR_SIZE;
  if (searchFrequency != -1.0 || span < 0 || !(wc.enbw > 0) || !std::isfinite(wc.enbw) || !std::isfinite(df) ||
      !frequency || !power)
    return ANALYSIS_ERR_ARGUMENT;
  const std::size_t bins = S.size();
  // The first of the largest bins (NaN passed over).
  std::size_t k = 0;
  double largest = -INFINITY;
  for (std::size_t j = 0; j < bins; ++j)
    if (S[j] > largest) largest = S[j], k = j;
  if (!(largest > 0)) return ANALYSIS_ERR_ARGUMENT;
  return powerAround(S, k, wc, df, span, frequency, power);
}

int PowerFrequencyAt(std::span<const double> S, std::size_t k, WindowConstants wc, double df, int span,
                     double* frequency, double* power) {
  if (S.empty()) return ANALYSIS_ERR_SIZE;
  if (k >= S.size() || span < 0 || !(wc.enbw > 0) || !std::isfinite(wc.enbw) || !std::isfinite(df) || !frequency ||
      !power)
    return ANALYSIS_ERR_ARGUMENT;
  if (!(S[k] > 0)) return ANALYSIS_ERR_ARGUMENT;
  return powerAround(S, k, wc, df, span, frequency, power);
}


int HarmonicAnalyzer(std::span<const double> S, int fftSize, int harmonics, int windowCode, double fs, double f0,
                     std::span<double> amps, std::span<double> freqs, double* thd, double* thdn) {
  if (S.empty()) return ANALYSIS_ERR_SIZE;
  if (harmonics < 1 || fftSize < 1 || !validStep(fs) || !std::isfinite(f0) || !(f0 > 0) || !thd || !thdn)
    return ANALYSIS_ERR_ARGUMENT;
  if (amps.size() < static_cast<std::size_t>(harmonics) || freqs.size() < static_cast<std::size_t>(harmonics))
    return ANALYSIS_ERR_SIZE;
  CosineSum w;
  if (!windowOf(windowCode, &w)) return ANALYSIS_ERR_ARGUMENT;
  const double enbw = constantsOf(w).enbw;
  const double df = fs / fftSize;
  const std::size_t bins = S.size();
  double p1 = 0, harmonicPower = 0;
  for (int h = 1; h <= harmonics; ++h) {
    const double centre = std::round(h * f0 / df);
    double ph = 0;
    // A harmonic past the last bin is not measured: amplitude 0.
    if (centre <= static_cast<double>(bins - 1)) {
      const std::size_t c = static_cast<std::size_t>(centre);
      const std::size_t lo = c > 3 ? c - 3 : 0, hi = std::min(bins - 1, c + 3);
      for (std::size_t j = lo; j <= hi; ++j) ph += S[j];
      ph /= enbw;
    }
    amps[h - 1] = std::sqrt(ph);
    freqs[h - 1] = h * f0;
    if (h == 1)
      p1 = ph;
    else
      harmonicPower += ph;
  }
  if (!(p1 > 0)) return ANALYSIS_ERR_ARGUMENT;
  double total = 0, dc = 0;
  for (std::size_t j = 0; j < bins; ++j) total += S[j];
  for (std::size_t j = 0; j < std::min<std::size_t>(bins, 4); ++j) dc += S[j];
  // The power beside DC and the fundamental; a pure tone leaves only
  // rounding here, which must not turn into the root of a negative value.
  const double rest = std::max(0.0, (total - dc) / enbw - p1);
  *thd = 100.0 * std::sqrt(harmonicPower / p1);
  *thdn = 100.0 * std::sqrt(rest / p1);
  return ANALYSIS_OK;
}

namespace {

// The transform of re + i im in place.  FFTW's new-array execution of a
// plan for split arrays needs the same distance between the real and the
// imaginary array as at planning, which arrays of callers do not keep; the
// values go through this thread's interleaved work array instead.
int complexTransform(std::span<double> re, std::span<double> im, detail::PlanKind kind) {
  const std::size_t n = re.size();
  fftw_complex* work = detail::complexWork(n);
  if (!work) return ANALYSIS_ERR_MEMORY;
  double* w = reinterpret_cast<double*>(work);
  auto p = detail::plan(kind, static_cast<int>(n), w, w);
  if (!p) return ANALYSIS_ERR_MEMORY;
  for (std::size_t j = 0; j < n; ++j) {
    work[j][0] = re[j];
    work[j][1] = im[j];
  }
  fftw_execute_dft(p.get(), work, work);
  const double scale = kind == detail::PlanKind::ComplexBackward ? 1.0 / static_cast<double>(n) : 1.0;
  for (std::size_t j = 0; j < n; ++j) {
    re[j] = work[j][0] * scale;
    im[j] = work[j][1] * scale;
  }
  return ANALYSIS_OK;
}

int checkComplex(std::span<double> re, std::span<double> im) {
  if (re.empty() || re.size() != im.size() || re.size() > static_cast<std::size_t>(INT_MAX))
    return ANALYSIS_ERR_SIZE;
  return ANALYSIS_OK;
}

}  // namespace

int FFT(std::span<double> re, std::span<double> im) {
  if (const int rc = checkComplex(re, im); rc != ANALYSIS_OK) return rc;
  return complexTransform(re, im, detail::PlanKind::ComplexForward);
}

int InvFFT(std::span<double> re, std::span<double> im) {
  if (const int rc = checkComplex(re, im); rc != ANALYSIS_OK) return rc;
  return complexTransform(re, im, detail::PlanKind::ComplexBackward);
}

}  // namespace analysis
