// Transforms, windows and spectra against a plain O(n^2) DFT and closed
// forms: random records of awkward lengths (prime, odd, mixed radix), on
// arrays of both alignments FFTW tells apart, windows by their constants,
// and the estimates of the measurement table on sines between bins and with
// known harmonics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.h"

using namespace analysis;

namespace {

const double kPi = std::acos(-1.0);
using Complex = std::complex<double>;

// X_k = sum_j x_j e^{-2 pi i jk / n}, the twiddle of jk mod n exact.
std::vector<Complex> dft(const std::vector<Complex>& x) {
  const std::size_t n = x.size();
  std::vector<Complex> X(n);
  for (std::size_t k = 0; k < n; ++k) {
    Complex s = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const double t = -2 * kPi * double((j * k) % n) / double(n);
      s += x[j] * Complex(std::cos(t), std::sin(t));
    }
    X[k] = s;
  }
  return X;
}

std::vector<double> randomRecord(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> x(n);
  for (double& v : x) v = u(g);
  return x;
}

const std::size_t kLengths[] = {1, 2, 3, 5, 7, 8, 1021, 1024, 3072, 2042};

// A record placed at an offset of 0 or 1 double from a 16-byte boundary, the
// two alignments that need different plans.
struct Placed {
  std::vector<double> storage;
  std::span<double> span;
  Placed(const std::vector<double>& v, std::size_t offset) : storage(v.size() + 2) {
    double* p = storage.data();
    while (reinterpret_cast<std::uintptr_t>(p) % 16 != 0) ++p;
    span = std::span<double>(p + offset, v.size());
    std::copy(v.begin(), v.end(), span.begin());
  }
};

TEST(Transforms, FftAndInvFftAgreeWithThePlainDftAtEveryLength) {
  for (std::size_t n : kLengths) {
    for (std::size_t offset : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
      const std::vector<double> re0 = randomRecord(n, unsigned(n)), im0 = randomRecord(n, unsigned(n + 7));
      std::vector<Complex> z(n);
      for (std::size_t j = 0; j < n; ++j) z[j] = {re0[j], im0[j]};
      const std::vector<Complex> X = dft(z);
      Placed re(re0, offset), im(im0, 1 - offset);
      ASSERT_EQ(FFT(re.span, im.span), ANALYSIS_OK);
      const double tol = 1e-12 * double(n) + 1e-13;
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_NEAR(re.span[k], X[k].real(), tol) << k;
        ASSERT_NEAR(im.span[k], X[k].imag(), tol) << k;
      }
      // Back again: the inverse carries the 1 / n.
      ASSERT_EQ(InvFFT(re.span, im.span), ANALYSIS_OK);
      for (std::size_t j = 0; j < n; ++j) {
        ASSERT_NEAR(re.span[j], re0[j], 1e-13 * double(n) + 1e-14) << j;
        ASSERT_NEAR(im.span[j], im0[j], 1e-13 * double(n) + 1e-14) << j;
      }
    }
  }
}

TEST(Transforms, InvFftIsTheScaledInverseDft) {
  // The inverse of a single bin is e^{+2 pi i k j / n} / n.
  const std::size_t n = 12, k = 5;
  std::vector<double> re(n, 0), im(n, 0);
  re[k] = 1;
  ASSERT_EQ(InvFFT(re, im), ANALYSIS_OK);
  for (std::size_t j = 0; j < n; ++j) {
    EXPECT_NEAR(re[j], std::cos(2 * kPi * double(k * j) / n) / n, 1e-15);
    EXPECT_NEAR(im[j], std::sin(2 * kPi * double(k * j) / n) / n, 1e-15);
  }
}

TEST(Spectra, AmplitudePhaseAndPowerFollowTheDftAndParseval) {
  for (std::size_t n : {2u, 3u, 7u, 8u, 1021u, 1024u, 2042u, 3072u}) {
    for (std::size_t offset : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
      const std::vector<double> x0 = randomRecord(n, unsigned(3 * n + offset));
      Placed x(x0, offset);
      std::vector<Complex> z(x0.begin(), x0.end());
      const std::vector<Complex> X = dft(z);
      const std::size_t bins = n / 2;
      // One value of room past the bins, which must stay as it is.
      const double guard = -12345;
      std::vector<double> amp(bins + 1, guard), phase(bins + 1, guard), S(bins + 1, guard);
      double df = 0, df2 = 0;
      ASSERT_EQ(AmpPhaseSpectrum(x.span, false, 0.5e-3, amp, phase, &df), ANALYSIS_OK);
      ASSERT_EQ(AutoPowerSpectrum(x.span, 0.5e-3, S, &df2), ANALYSIS_OK);
      EXPECT_DOUBLE_EQ(df, 2000.0 / double(n));
      EXPECT_EQ(df2, df);
      EXPECT_EQ(amp[bins], guard);
      EXPECT_EQ(phase[bins], guard);
      EXPECT_EQ(S[bins], guard);
      EXPECT_TRUE(std::equal(x0.begin(), x0.end(), x.span.begin())) << "the input changed";
      const double tol = 1e-13 * double(n);
      for (std::size_t k = 0; k < bins; ++k) {
        const double scale = k == 0 ? 1.0 : std::sqrt(2.0);
        EXPECT_NEAR(amp[k], scale * std::abs(X[k]) / double(n), tol) << k;
        EXPECT_NEAR(S[k], scale * scale * std::norm(X[k]) / double(n * n), tol) << k;
        if (std::abs(X[k]) > 1e-9) {
          EXPECT_NEAR(phase[k], std::arg(X[k]), 1e-9) << k;
        }
      }
      // Parseval: the mean square is the sum of the bins with the last one
      // that n / 2 bins leave out: Nyquist for an even n, bin (n - 1) / 2 of
      // an odd one.
      double meanSquare = 0, sumS = 0, sumAmp2 = 0;
      for (double v : x0) meanSquare += v * v / double(n);
      for (std::size_t k = 0; k < bins; ++k) sumS += S[k], sumAmp2 += amp[k] * amp[k];
      const double nyquist = (n % 2 == 0 ? 1.0 : 2.0) * std::norm(X[n / 2]) / double(n * n);
      EXPECT_NEAR(sumS + nyquist, meanSquare, 1e-12);
      EXPECT_NEAR(sumAmp2 + nyquist, meanSquare, 1e-12);
    }
  }
}

TEST(Spectra, PhasesUnwrapIntoTheLineOfADelay) {
  // A unit impulse at sample d has the phase -2 pi k d / n, falling past -pi
  // within a few bins; unwrapped it stays on its line.
  const std::size_t n = 64, d = 5;
  std::vector<double> x(n, 0), amp(n / 2), phase(n / 2);
  x[d] = 1;
  double df = 0;
  ASSERT_EQ(AmpPhaseSpectrum(x, true, 1.0, amp, phase, &df), ANALYSIS_OK);
  for (std::size_t k = 0; k < n / 2; ++k) EXPECT_NEAR(phase[k], -2 * kPi * double(k * d) / n, 1e-12) << k;
  // Wrapped, the same phases stay within one turn.
  ASSERT_EQ(AmpPhaseSpectrum(x, false, 1.0, amp, phase, &df), ANALYSIS_OK);
  for (double p : phase) EXPECT_LE(std::abs(p), kPi + 1e-12);
  // An empty phase span leaves the phases out.
  ASSERT_EQ(AmpPhaseSpectrum(x, true, 1.0, amp, {}, &df), ANALYSIS_OK);
  EXPECT_NEAR(amp[3], std::sqrt(2.0) / n, 1e-15);
}

struct WindowCase {
  int code;
  const char* name;
  double coherentGain, enbw;  // the published figures of the window
};
const WindowCase kWindows[] = {
    {WIN_NONE, "none", 1.0, 1.0},
    {WIN_HANNING, "Hanning", 0.5, 1.5},
    {WIN_HAMMING, "Hamming", 0.54, 1.3628},
    {WIN_BLACKMAN_HARRIS, "Blackman-Harris", 0.35875, 2.0044},
    {WIN_EXACT_BLACKMAN, "Exact Blackman", 0.42659, 1.6937},
    {WIN_BLACKMAN, "Blackman", 0.42, 1.7268},
    {WIN_FLAT_TOP, "Flat Top", 0.21557895, 3.7702},
};

TEST(Windows, ConstantsMatchTheWindowAppliedAndItsPublishedFigures) {
  const std::size_t n = 1024;
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    std::vector<double> w(n, 1.0);
    WindowConstants wc{-1, -1};
    ASSERT_EQ(ScaledWindow(w, c.code, &wc), ANALYSIS_OK);
    EXPECT_NEAR(wc.coherentGain, c.coherentGain, 1e-5);
    EXPECT_NEAR(wc.enbw, c.enbw, 1e-3);
    // The applied window: mean 1 (divided by its gain), ENBW n sum w^2 /
    // (sum w)^2, periodic (w[j] = w[n - j]), peak in the middle.
    double sum = 0, sum2 = 0;
    for (double v : w) sum += v, sum2 += v * v;
    EXPECT_NEAR(sum / n, 1.0, 1e-12);
    EXPECT_NEAR(n * sum2 / (sum * sum), wc.enbw, 1e-12);
    for (std::size_t j = 1; j < n; ++j) ASSERT_NEAR(w[j], w[n - j], 1e-12) << j;
    for (std::size_t j = 0; j < n; ++j) ASSERT_LE(w[j], w[n / 2] + 1e-12) << j;
    // The same through the variant with a parameter.
    std::vector<double> w2(n, 1.0);
    WindowConstants wc2{};
    ASSERT_EQ(ScaledWindowEx(w2, c.code, 3.0, &wc2), ANALYSIS_OK);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(wc2.enbw, wc.enbw);
  }
  // Hanning's samples in closed form: (1 - cos(2 pi j / n)).
  std::vector<double> h(16, 2.0);
  ASSERT_EQ(ScaledWindow(h, WIN_HANNING, nullptr), ANALYSIS_OK);
  for (std::size_t j = 0; j < h.size(); ++j) EXPECT_NEAR(h[j], 2 * (1 - std::cos(2 * kPi * j / 16)), 1e-14) << j;
}

TEST(Windows, ABinCentredSineReadsItsRmsInItsBinUnderEveryWindow) {
  const std::size_t n = 4096, bin = 301;
  const double a = 1.7;
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    std::vector<double> x(n), amp(n / 2);
    for (std::size_t j = 0; j < n; ++j) x[j] = a * std::sin(2 * kPi * double(bin * j % n) / n + 0.3);
    WindowConstants wc{};
    ASSERT_EQ(ScaledWindow(x, c.code, &wc), ANALYSIS_OK);
    double df = 0;
    ASSERT_EQ(AmpPhaseSpectrum(x, false, 1e-6, amp, {}, &df), ANALYSIS_OK);
    EXPECT_NEAR(amp[bin], a / std::sqrt(2.0), 1e-10);
  }
}

// A record long enough to be windowed in parts (on two threads) takes the
// window of the whole record at every sample, the parts' meeting and the
// last, shorter block included; from another array the same values, the
// other array untouched.
TEST(Windows, ALongRecordTakesTheWholeRecordsWindowAlsoFromAnotherArray) {
  const std::size_t n = (std::size_t{1} << 20) + 7;
  const struct {
    int code;
    double a0, a1, a2;
  } cases[] = {{WIN_HANNING, 0.5, 0.5, 0}, {WIN_BLACKMAN, 0.42, 0.5, 0.08}};
  std::vector<double> in(n);
  for (std::size_t j = 0; j < n; ++j) in[j] = 1.0 + 1e-3 * double(j % 17);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<double> w = in;
    ASSERT_EQ(ScaledWindow(w, c.code, nullptr), ANALYSIS_OK);
    for (std::size_t j = 0; j < n; ++j) {
      const double t = 2 * kPi * double(j) / double(n);
      const double want = in[j] * (c.a0 - c.a1 * std::cos(t) + c.a2 * std::cos(2 * t)) / c.a0;
      ASSERT_NEAR(w[j], want, 1e-12) << j;
    }
    const std::vector<double> before = in;
    std::vector<double> out(n + 1, -7.0);
    ASSERT_EQ(ScaledWindowCopy(in, out, c.code, nullptr), ANALYSIS_OK);
    EXPECT_EQ(in, before);
    EXPECT_TRUE(std::equal(w.begin(), w.end(), out.begin()));
    EXPECT_EQ(out.back(), -7.0);
  }
  std::vector<double> small(3);
  EXPECT_EQ(ScaledWindowCopy(in, small, WIN_HANNING, nullptr), ANALYSIS_ERR_SIZE);
}

TEST(Windows, AnUnknownCodeIsRefusedAndLeavesTheDataAlone) {
  for (int code : {-1, 7, 100}) {
    std::vector<double> x = {1, 2, 3, 4};
    WindowConstants wc{-5, -5};
    EXPECT_EQ(ScaledWindow(x, code, &wc), ANALYSIS_ERR_ARGUMENT);
    EXPECT_EQ(ScaledWindowEx(x, code, 0, &wc), ANALYSIS_ERR_ARGUMENT);
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(wc.enbw, -5);
  }
}

TEST(Spectra, UnitConversionCopiesVoltsAndRefusesOtherUnits) {
  const std::vector<double> in = {0.5, 0, 2};
  std::vector<double> out(3, -1);
  std::string unit;
  ASSERT_EQ(SpectrumUnitConversion(in, SPECTRUM_AMPLITUDE, SCALING_LINEAR, 0, 1.0, {1, 1}, out, &unit), ANALYSIS_OK);
  EXPECT_EQ(out, in);
  EXPECT_EQ(unit, "V");
  EXPECT_EQ(SpectrumUnitConversion(in, SPECTRUM_AMPLITUDE, SCALING_DB, 0, 1.0, {1, 1}, out, &unit),
            ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(SpectrumUnitConversion(in, SPECTRUM_POWER, SCALING_LINEAR, 0, 1.0, {1, 1}, out, &unit),
            ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(SpectrumUnitConversion(in, SPECTRUM_AMPLITUDE, SCALING_LINEAR, 0, 1.0, {1, 1},
                                   std::span<double>(out).first(2), &unit),
            ANALYSIS_ERR_SIZE);
}

// A Hanning-windowed sine of amplitude a at `bin` (fractional) of n samples
// at dt, as a power spectrum.
struct SineSpectrum {
  std::vector<double> S;
  WindowConstants wc{};
  double df = 0;
  SineSpectrum(std::size_t n, double bin, double a, double dt, int window) : S(n / 2) {
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = a * std::sin(2 * kPi * bin * double(j) / double(n) + 1.0);
    EXPECT_EQ(ScaledWindow(x, window, &wc), ANALYSIS_OK);
    EXPECT_EQ(AutoPowerSpectrum(x, dt, S, &df), ANALYSIS_OK);
  }
};

TEST(PowerFrequencyEstimate, ASineBetweenBinsGivesItsFrequencyAndPower) {
  const std::size_t n = 8192;
  const double dt = 1e-4, a = 2.0;
  for (double bin : {200.0, 200.25, 200.5, 731.37, 1500.9}) {
    SCOPED_TRACE(bin);
    const SineSpectrum s(n, bin, a, dt, WIN_HANNING);
    double f = 0, p = 0;
    ASSERT_EQ(PowerFrequencyEstimate(s.S, -1, s.wc, s.df, 10, &f, &p), ANALYSIS_OK);
    EXPECT_NEAR(f / s.df, bin, 0.02);
    EXPECT_NEAR(p, a * a / 2, 0.005 * a * a / 2);
  }
  // The span is held inside the spectrum: a peak in bin 1 of a short one.
  const std::vector<double> S = {0.0, 4.0, 2.0};
  double f = 0, p = 0;
  ASSERT_EQ(PowerFrequencyEstimate(S, -1, {1.5, 0.5}, 10.0, 10, &f, &p), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(p, 6.0 / 1.5);
  EXPECT_DOUBLE_EQ(f, 10.0 * (4.0 + 4.0) / 6.0);
  // A spectrum of zeros has no peak.
  const std::vector<double> zeros(64, 0.0);
  EXPECT_EQ(PowerFrequencyEstimate(zeros, -1, {1, 1}, 1.0, 10, &f, &p), ANALYSIS_ERR_ARGUMENT);
}

// The fused routines give, bit for bit, what the routines one at a time
// give: the window into a copy (an odd length, every code, the input
// unchanged), the power spectrum with the peak of a range of its bins (two
// equal largest bins: the first), and the power and frequency round a peak
// already found.
TEST(FusedSpectrumRoutines, GiveWhatTheRoutinesOneAtATimeGive) {
  const std::size_t n = 1001;
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = 0.2 + std::sin(2 * kPi * 37.3 * double(j) / double(n)) + 1e-3 * double(j % 5);
  const std::vector<double> original = x;
  for (int code = WIN_NONE; code <= WIN_FLAT_TOP; ++code) {
    SCOPED_TRACE(code);
    std::vector<double> inPlace = x, copy(n + 3, -1.0);
    WindowConstants a{}, b{};
    ASSERT_EQ(ScaledWindowEx(inPlace, code, 0.0, &a), ANALYSIS_OK);
    ASSERT_EQ(ScaledWindowCopy(x, copy, code, &b), ANALYSIS_OK);
    EXPECT_EQ(x, original);
    EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), copy.begin()));
    EXPECT_EQ(copy[n], -1.0);
    EXPECT_EQ(a.enbw, b.enbw);
    EXPECT_EQ(a.coherentGain, b.coherentGain);
  }
  std::vector<double> shortOut(n - 1);
  EXPECT_EQ(ScaledWindowCopy(x, shortOut, WIN_HANNING, nullptr), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(ScaledWindowCopy(x, std::span<double>(x), 99, nullptr), ANALYSIS_ERR_ARGUMENT);

  const double dt = 1e-3;
  std::vector<double> S(n / 2), P(n / 2);
  double df = 0, dfP = 0;
  // The first transform of a length chooses its road by trials: the
  // spectrum compared is one of the road chosen.
  ASSERT_EQ(AutoPowerSpectrum(x, dt, S, &df), ANALYSIS_OK);
  ASSERT_EQ(AutoPowerSpectrum(x, dt, S, &df), ANALYSIS_OK);
  for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{1, n / 2}, {0, n / 2}, {6, n / 2 - 6}, {40, 90}}) {
    SCOPED_TRACE(from);
    std::size_t peak = 0, imax = 0, imin = 0;
    double max = 0, min = 0;
    ASSERT_EQ(AutoPowerSpectrumPeak(x, dt, P, &dfP, from, to, &peak), ANALYSIS_OK);
    EXPECT_EQ(P, S);
    EXPECT_EQ(dfP, df);
    ASSERT_EQ(MaxMin1D(S.data() + from, to - from, &max, &imax, &min, &imin), ANALYSIS_OK);
    EXPECT_EQ(peak, from + imax);
  }
  std::size_t peak = 0;
  EXPECT_EQ(AutoPowerSpectrumPeak(x, dt, P, &dfP, 5, 5, &peak), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(AutoPowerSpectrumPeak(x, dt, P, &dfP, 0, n / 2 + 1, &peak), ANALYSIS_ERR_ARGUMENT);

  // Two equal largest bins: both find the first.
  std::vector<double> T = {0, 1, 5, 2, 5, 1, 0};
  const WindowConstants wc{1.5, 0.5};
  double f1 = 0, p1 = 0, f2 = 0, p2 = 0;
  ASSERT_EQ(PowerFrequencyEstimate(T, -1, wc, 10.0, 2, &f1, &p1), ANALYSIS_OK);
  ASSERT_EQ(PowerFrequencyAt(T, 2, wc, 10.0, 2, &f2, &p2), ANALYSIS_OK);
  EXPECT_EQ(f1, f2);
  EXPECT_EQ(p1, p2);
  ASSERT_EQ(PowerFrequencyEstimate(S, -1, wc, df, 10, &f1, &p1), ANALYSIS_OK);
  ASSERT_EQ(AutoPowerSpectrumPeak(x, dt, P, &dfP, 1, n / 2, &peak), ANALYSIS_OK);
  ASSERT_EQ(PowerFrequencyAt(S, peak, wc, df, 10, &f2, &p2), ANALYSIS_OK);
  EXPECT_EQ(f1, f2);
  EXPECT_EQ(p1, p2);
  // No power at the bin, or a bin outside: no peak.
  EXPECT_EQ(PowerFrequencyAt(T, 0, wc, 10.0, 2, &f2, &p2), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(PowerFrequencyAt(T, T.size(), wc, 10.0, 2, &f2, &p2), ANALYSIS_ERR_ARGUMENT);
}

TEST(HarmonicAnalyzer, OnePercentSecondAndThirdHarmonicsGiveThdOf1_4142Percent) {
  const std::size_t n = 4096;
  const double fs = 8192, bin = 50;
  std::vector<double> x(n), S(n / 2);
  for (std::size_t j = 0; j < n; ++j) {
    const double t = 2 * kPi * bin * double(j) / double(n);
    x[j] = 0.3 + std::sin(t) + 0.01 * std::sin(2 * t + 0.4) + 0.01 * std::sin(3 * t + 1.1);
  }
  double df = 0;
  ASSERT_EQ(AutoPowerSpectrum(x, 1 / fs, S, &df), ANALYSIS_OK);
  std::vector<double> amps(40, -1), freqs(40, -1);
  double thd = 0, thdn = 0;
  ASSERT_EQ(HarmonicAnalyzer(S, int(n), 5, WIN_NONE, fs, bin * df, amps, freqs, &thd, &thdn), ANALYSIS_OK);
  EXPECT_NEAR(thd, 1.4142, 1e-4);
  // Nothing but the harmonics beside DC and the fundamental.
  EXPECT_NEAR(thdn, 1.4142, 1e-4);
  const double expected[] = {1.0, 0.01, 0.01, 0, 0};
  for (int h = 0; h < 5; ++h) {
    EXPECT_NEAR(amps[h], expected[h] / std::sqrt(2.0), 1e-9) << h;
    EXPECT_DOUBLE_EQ(freqs[h], (h + 1) * bin * df);
  }
  EXPECT_EQ(amps[5], -1) << "only the harmonics asked for are written";

  // A pure tone: no distortion, and rounding gives no NaN.
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(2 * kPi * bin * double(j) / double(n));
  ASSERT_EQ(AutoPowerSpectrum(x, 1 / fs, S, &df), ANALYSIS_OK);
  ASSERT_EQ(HarmonicAnalyzer(S, int(n), 3, WIN_NONE, fs, bin * df, amps, freqs, &thd, &thdn), ANALYSIS_OK);
  EXPECT_NEAR(thd, 0, 1e-5);
  EXPECT_TRUE(std::isfinite(thdn));
  EXPECT_NEAR(thdn, 0, 1e-5);

  // Harmonics past the last bin are skipped: the fundamental at 3/4 of the
  // band has none inside it.
  for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(2 * kPi * 1536.0 * double(j) / double(n));
  ASSERT_EQ(AutoPowerSpectrum(x, 1 / fs, S, &df), ANALYSIS_OK);
  ASSERT_EQ(HarmonicAnalyzer(S, int(n), 3, WIN_NONE, fs, 1536 * df, amps, freqs, &thd, &thdn), ANALYSIS_OK);
  EXPECT_NEAR(amps[0], 1 / std::sqrt(2.0), 1e-9);
  EXPECT_EQ(amps[1], 0);
  EXPECT_EQ(amps[2], 0);
  EXPECT_EQ(thd, 0);

  // No fundamental, or none in the spectrum.
  EXPECT_EQ(HarmonicAnalyzer(S, int(n), 3, WIN_NONE, fs, 0, amps, freqs, &thd, &thdn), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(HarmonicAnalyzer(S, int(n), 3, WIN_NONE, fs, -5, amps, freqs, &thd, &thdn), ANALYSIS_ERR_ARGUMENT);
  const std::vector<double> zeros(n / 2, 0.0);
  EXPECT_EQ(HarmonicAnalyzer(zeros, int(n), 3, WIN_NONE, fs, 100, amps, freqs, &thd, &thdn), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(HarmonicAnalyzer(S, int(n), 3, WIN_NONE, fs, 1e9, amps, freqs, &thd, &thdn), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(HarmonicAnalyzer(S, int(n), 3, 9, fs, 100, amps, freqs, &thd, &thdn), ANALYSIS_ERR_ARGUMENT);
}

TEST(HarmonicAnalyzer, AWindowedSpectrumIsDividedByTheWindowsBandwidth) {
  const SineSpectrum s(4096, 64, 1.0, 1.0 / 4096, WIN_HANNING);
  std::vector<double> amps(3), freqs(3);
  double thd = 0, thdn = 0;
  ASSERT_EQ(HarmonicAnalyzer(s.S, 4096, 3, WIN_HANNING, 4096, 64 * s.df, amps, freqs, &thd, &thdn), ANALYSIS_OK);
  EXPECT_NEAR(amps[0], 1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(thd, 0, 1e-5);
}

TEST(Spectra, SizesAndArgumentsAreChecked) {
  std::vector<double> x(16, 1.0), out(8), re(4), im(5);
  double df = 0;
  std::span<double> none;
  struct Case {
    const char* what;
    int status, expected;
  };
  const Case cases[] = {
      {"amplitudes short", AmpPhaseSpectrum(x, false, 1, std::span(out).first(7), {}, &df), ANALYSIS_ERR_SIZE},
      {"phases short", AmpPhaseSpectrum(x, false, 1, out, std::span(out).first(3), &df), ANALYSIS_ERR_SIZE},
      {"no samples", AmpPhaseSpectrum(none, false, 1, out, {}, &df), ANALYSIS_ERR_SIZE},
      {"one sample", AmpPhaseSpectrum(std::span(x).first(1), false, 1, out, {}, &df), ANALYSIS_ERR_SIZE},
      {"no step", AmpPhaseSpectrum(x, false, 0, out, {}, &df), ANALYSIS_ERR_ARGUMENT},
      {"power short", AutoPowerSpectrum(x, 1, std::span(out).first(7), &df), ANALYSIS_ERR_SIZE},
      {"power of nothing", AutoPowerSpectrum(none, 1, out, &df), ANALYSIS_ERR_SIZE},
      {"power without df", AutoPowerSpectrum(x, 1, out, nullptr), ANALYSIS_ERR_ARGUMENT},
      {"FFT unequal", FFT(re, im), ANALYSIS_ERR_SIZE},
      {"FFT empty", FFT(none, none), ANALYSIS_ERR_SIZE},
      {"InvFFT unequal", InvFFT(re, im), ANALYSIS_ERR_SIZE},
      {"peak of nothing", PowerFrequencyEstimate(none, -1, {1, 1}, 1, 10, &df, &df), ANALYSIS_ERR_SIZE},
      {"harmonics short", HarmonicAnalyzer(x, 32, 9, 0, 32, 2, out, out, &df, &df), ANALYSIS_ERR_SIZE},
      {"harmonics of nothing", HarmonicAnalyzer(none, 32, 3, 0, 32, 2, out, out, &df, &df), ANALYSIS_ERR_SIZE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  EXPECT_EQ(x, std::vector<double>(16, 1.0));
}

TEST(Transforms, ThreadsShareThePlansSafely) {
  // More lengths than the cache keeps, from several threads at once: every
  // result still matches the transform made alone.
  std::vector<std::size_t> lengths;
  for (std::size_t n = 100; n < 100 + 24 * 37; n += 37) lengths.push_back(n);
  std::vector<std::vector<double>> expected;
  for (std::size_t n : lengths) {
    std::vector<double> S(n / 2);
    double df = 0;
    EXPECT_EQ(AutoPowerSpectrum(randomRecord(n, unsigned(n)), 1, S, &df), ANALYSIS_OK);
    expected.push_back(S);
  }
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < lengths.size(); ++i) {
          const std::size_t n = lengths[(i + std::size_t(t) * 5) % lengths.size()];
          const std::vector<double> x = randomRecord(n, unsigned(n));
          std::vector<double> S(n / 2);
          double df = 0;
          if (AutoPowerSpectrum(x, 1, S, &df) != ANALYSIS_OK) ++failures[t];
          const auto& e = expected[(i + std::size_t(t) * 5) % lengths.size()];
          for (std::size_t k = 0; k < S.size(); ++k)
            if (std::abs(S[k] - e[k]) > 1e-14) {
              ++failures[t];
              break;
            }
          std::vector<double> re = x, im(n, 0.0);
          if (FFT(re, im) != ANALYSIS_OK || InvFFT(re, im) != ANALYSIS_OK) ++failures[t];
          for (std::size_t j = 0; j < n; ++j)
            if (std::abs(re[j] - x[j]) > 1e-12) {
              ++failures[t];
              break;
            }
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
