// Statistics, arrays, the histogram, the peak detector and the generators
// against closed forms; the generators chunk by chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analysis/analysis.h"

using namespace analysis;

namespace {

const double kStatNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kStatPi = std::acos(-1.0);

TEST(Statistics, MeanDeviationRmsAndAcDcInClosedForm) {
  const std::vector<double> x = {1, 2, 3, 4};
  double mean = 0, sd = 0, rms = 0, ac = 0, dc = 0, sum = 0;
  ASSERT_EQ(StdDev(x, &mean, &sd), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(mean, 2.5);
  EXPECT_NEAR(sd, 1.118034, 1e-6);
  ASSERT_EQ(RMS(x, &rms), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(rms, std::sqrt(7.5));
  ASSERT_EQ(ACDCEstimator(x, &ac, &dc), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(dc, 2.5);
  EXPECT_NEAR(ac, 1.118034, 1e-6);
  ASSERT_EQ(Sum1D(x, &sum), ANALYSIS_OK);
  EXPECT_EQ(sum, 10);
  // Far from zero the deviation is still that of 1, 2, 3, 4.
  const std::vector<double> far = {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4};
  ASSERT_EQ(StdDev(far, &mean, &sd), ANALYSIS_OK);
  EXPECT_NEAR(sd, 1.118034, 1e-6);
  // Nothing to sum is 0; nothing to average is an error.
  ASSERT_EQ(Sum1D({}, &sum), ANALYSIS_OK);
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(Mean({}, &mean), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(RMS({}, &rms), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(StdDev({}, &mean, &sd), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(ACDCEstimator({}, &ac, &dc), ANALYSIS_ERR_SIZE);
}

TEST(Statistics, SumsOverALongConstantRecordStayExact) {
  // Ten million and one values of 0.1 (not exact in binary): a plain running
  // sum drifts by far more than the few roundings allowed here.
  const std::vector<double> x(10'000'001, 0.1);
  double mean = 0, rms = 0, sum = 0, sd = 1, m2 = 0;
  ASSERT_EQ(Mean(x, &mean), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(mean, 0.1);
  ASSERT_EQ(RMS(x, &rms), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(rms, 0.1);
  ASSERT_EQ(Sum1D(x, &sum), ANALYSIS_OK);
  EXPECT_DOUBLE_EQ(sum, 0.1 * 10'000'001);
  ASSERT_EQ(StdDev(x, &m2, &sd), ANALYSIS_OK);
  EXPECT_EQ(sd, 0);
}

// The same value, or both NaN.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The fused passes give, bit for bit, what the routines one at a time give:
// odd lengths (values left after the last block of eight), extremes at the
// first and the last sample, equal extremes in several lanes, NaN passed
// over, infinite extremes and no number at all.
TEST(Statistics, FusedPassesGiveWhatEachRoutineGives) {
  struct Case {
    const char* what;
    std::vector<double> x;
  };
  std::vector<Case> cases = {
      {"one value", {2.5}},
      {"seven values", {3, -1, 4, 1, -5, 9, 2}},
      {"extremes at the ends", {}},
      {"equal extremes in several lanes", {}},
      {"NaN in a block and in the tail", {}},
      {"an infinite maximum", {1, kInf, 2, 3, kInf, 4, 5, 6, 7}},
      {"a negative infinity and NaN only", {kStatNaN, -kInf, kStatNaN, kStatNaN, kStatNaN, kStatNaN, kStatNaN, kStatNaN, kStatNaN}},
      {"no number at all", std::vector<double>(11, kStatNaN)},
  };
  // 1001 values of a sine about a large DC, so that the compensation counts.
  std::vector<double> wave(1001);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 1e6 + std::sin(0.37 * double(i)) + 1e-3 * double(i % 7);
  cases[2].x = wave;
  cases[2].x.front() = 1e6 + 2;  // the maximum at the first sample
  cases[2].x.back() = 1e6 - 2;   // the minimum at the last
  cases[3].x = std::vector<double>(37, 0.5);
  for (std::size_t i : {3u, 11u, 20u, 36u}) cases[3].x[i] = 7;
  for (std::size_t i : {5u, 13u, 34u}) cases[3].x[i] = -7;
  cases[4].x = wave;
  cases[4].x[0] = kStatNaN, cases[4].x[9] = kStatNaN, cases[4].x[1000] = kStatNaN;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::span<const double> x(c.x);
    double mean = 0, rms = 0, ac = 0, dc = 0, max = 0, min = 0;
    std::size_t imax = 0, imin = 0;
    ASSERT_EQ(Mean(x, &mean), ANALYSIS_OK);
    ASSERT_EQ(RMS(x, &rms), ANALYSIS_OK);
    ASSERT_EQ(ACDCEstimator(x, &ac, &dc), ANALYSIS_OK);
    ASSERT_EQ(MaxMin1D(x.data(), x.size(), &max, &imax, &min, &imin), ANALYSIS_OK);
    Statistics s{};
    ASSERT_EQ(PlainStatistics(x, &s), ANALYSIS_OK);
    EXPECT_TRUE(same(s.mean, mean)) << s.mean << " " << mean;
    EXPECT_TRUE(same(s.rms, rms)) << s.rms << " " << rms;
    EXPECT_TRUE(same(s.max, max)) << s.max << " " << max;
    EXPECT_TRUE(same(s.min, min)) << s.min << " " << min;
    EXPECT_EQ(s.imax, imax);
    EXPECT_EQ(s.imin, imin);
    double about = 0;
    ASSERT_EQ(RMSAbout(x, s.mean, &about), ANALYSIS_OK);
    EXPECT_TRUE(same(about, ac)) << about << " " << ac;

    // Against a second record: the phase's means of the DC-free values.
    std::vector<double> y(c.x.rbegin(), c.x.rend());
    for (double& v : y) v = 0.5 * v + 1;
    double dy = 0, ay = 0, ax = 0, p = 0;
    ASSERT_EQ(Mean(y, &dy), ANALYSIS_OK);
    std::vector<double> xd(x.size()), yd(x.size()), w(x.size());
    ASSERT_EQ(LinEv1D(x.data(), x.size(), 1.0, -dc, xd.data()), ANALYSIS_OK);
    ASSERT_EQ(LinEv1D(y.data(), y.size(), 1.0, -dy, yd.data()), ANALYSIS_OK);
    ASSERT_EQ(Abs1D(xd, w), ANALYSIS_OK);
    ASSERT_EQ(Mean(w, &ax), ANALYSIS_OK);
    ASSERT_EQ(Abs1D(yd, w), ANALYSIS_OK);
    ASSERT_EQ(Mean(w, &ay), ANALYSIS_OK);
    ASSERT_EQ(Mul1D(xd, yd, w), ANALYSIS_OK);
    ASSERT_EQ(Mean(w, &p), ANALYSIS_OK);
    double fx = 0, fy = 0, fp = 0;
    ASSERT_EQ(DeviationMeans(x, y, dc, dy, &fx, &fy, &fp), ANALYSIS_OK);
    EXPECT_TRUE(same(fx, ax)) << fx << " " << ax;
    EXPECT_TRUE(same(fy, ay)) << fy << " " << ay;
    EXPECT_TRUE(same(fp, p)) << fp << " " << p;
  }
  Statistics s{};
  double v = 0;
  EXPECT_EQ(PlainStatistics({}, &s), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(RMSAbout({}, 0, &v), ANALYSIS_ERR_SIZE);
  const std::vector<double> three = {1, 2, 3}, two = {1, 2};
  EXPECT_EQ(DeviationMeans(three, two, 0, 0, &v, &v, &v), ANALYSIS_ERR_SIZE);
}

TEST(Arrays, ElementByElementAndInPlace) {
  std::vector<double> a = {-1.5, 2, -0.0, 4}, b = {2, 3, 5, -1}, out(4);
  ASSERT_EQ(Mul1D(a, b, out), ANALYSIS_OK);
  EXPECT_EQ(out, (std::vector<double>{-3, 6, 0, -4}));
  ASSERT_EQ(Add1D(a, b, out), ANALYSIS_OK);
  EXPECT_EQ(out, (std::vector<double>{0.5, 5, 5, 3}));
  ASSERT_EQ(Abs1D(a, a), ANALYSIS_OK);
  EXPECT_EQ(a, (std::vector<double>{1.5, 2, 0, 4}));
  ASSERT_EQ(Add1D(a, b, a), ANALYSIS_OK);
  EXPECT_EQ(a, (std::vector<double>{3.5, 5, 5, 3}));
  // Sizes: the second operand as long as the first, room for the result.
  const std::vector<double> guard(4, 7);
  out = guard;
  EXPECT_EQ(Mul1D(a, std::span(b).first(3), out), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(Add1D(a, b, std::span(out).first(3)), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(Abs1D(a, std::span(out).first(2)), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(out, guard);
  EXPECT_EQ(Mul1D({}, {}, {}), ANALYSIS_OK);
}

TEST(Histogram, CountsEdgesDegenerateRangesAndNonFiniteValues) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double base, top;
    std::vector<int> counts;
    std::vector<double> axis;
  };
  const Case cases[] = {
      {"top in the last interval", {0, 0, 0, 1}, 0, 1, {3, 0, 0, 0, 1}, {0.1, 0.3, 0.5, 0.7, 0.9}},
      {"outside not counted", {-1, 0.25, 0.5, 2, 1.0000001}, 0, 1, {1, 1}, {0.25, 0.75}},
      {"top = base", {3, 3, 3}, 3, 3, {3, 0, 0, 0}, {3, 3, 3, 3}},
      {"NaN and infinities not counted", {kStatNaN, kInf, -kInf, 0.2, kStatNaN}, 0, 1, {1, 0}, {0.25, 0.75}},
      {"inner edges", {0.25, 0.5, 0.75, 0.2499999}, 0, 1, {1, 1, 1, 1}, {0.125, 0.375, 0.625, 0.875}},
      // A quotient that rounds up to the count stays in the last interval.
      {"a rounding below the top", {std::nextafter(0.9, 0.0), 0.9}, 0, 0.9, {0, 0, 2}, {0.15, 0.45, 0.75}},
      {"nothing", {}, -1, 1, {0, 0}, {-0.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> counts(c.counts.size(), -1);
    std::vector<double> axis(c.axis.size() + 1, -99);
    ASSERT_EQ(Histogram(c.x, c.base, c.top, counts, std::span(axis).first(c.axis.size())), ANALYSIS_OK);
    EXPECT_EQ(counts, c.counts);
    for (std::size_t i = 0; i < c.axis.size(); ++i) EXPECT_NEAR(axis[i], c.axis[i], 1e-12) << i;
    EXPECT_EQ(axis.back(), -99);
  }
  std::vector<int> counts(3);
  std::vector<double> axis(3);
  const std::vector<double> x = {1, 2};
  EXPECT_EQ(Histogram(x, kStatNaN, 1, counts, axis), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(Histogram(x, -kInf, 1, counts, axis), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(Histogram(x, 0, kInf, counts, axis), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(Histogram(x, 2, 1, counts, axis), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(Histogram(x, 0, 1, {}, {}), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(Histogram(x, 0, 1, counts, std::span(axis).first(2)), ANALYSIS_ERR_SIZE);
}

// Every sample falls in the interval floor((v - base) / w) of the division
// itself, held to the last: samples on each interval's edges and a few
// roundings either side of them, where a quotient taken another way could
// land on the wrong side, and samples spread over the range; interval
// counts up to 4097, ranges of awkward widths.
TEST(Histogram, EverySampleFallsInTheIntervalItsQuotientNames) {
  struct Case {
    double base, top;
    std::size_t intervals;
  };
  const Case cases[] = {{0, 1, 1},         {-0.3, 0.7, 3},    {-1.234567, 2.345678, 7}, {1e-9, 3e-9, 10},
                        {-5, 5, 100},      {0.1, 0.9, 100},   {-3.3, 1e5, 999},         {0, 1, 4096},
                        {-2.5, 2.5, 4097}, {1e300, 1.5e300, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " .. " << c.top << ", " << c.intervals << " intervals");
    const double w = (c.top - c.base) / static_cast<double>(c.intervals);
    std::vector<double> x;
    for (std::size_t k = 0; k <= c.intervals; ++k) {
      double edge = c.base + static_cast<double>(k) * w;
      for (int step = 0; step < 4; ++step) edge = std::nextafter(edge, -kInf);
      for (int step = 0; step < 9; ++step, edge = std::nextafter(edge, kInf)) x.push_back(edge);
    }
    for (int j = 0; j < 20000; ++j) x.push_back(c.base + (c.top - c.base) * std::fmod(j * 0.6180339887, 1.0));
    std::vector<int> want(c.intervals, 0);
    for (double v : x) {
      if (!(v >= c.base && v <= c.top)) continue;
      const double q = std::floor((v - c.base) / w);
      ++want[std::min<std::size_t>(static_cast<std::size_t>(q), c.intervals - 1)];
    }
    std::vector<int> counts(c.intervals, -1);
    std::vector<double> axis(c.intervals);
    ASSERT_EQ(Histogram(x, c.base, c.top, counts, axis), ANALYSIS_OK);
    EXPECT_EQ(counts, want);
  }
}

std::vector<double> parabola(std::size_t n, double vertex, double value, double curvature) {
  std::vector<double> y(n);
  for (std::size_t j = 0; j < n; ++j) y[j] = value + curvature * (double(j) - vertex) * (double(j) - vertex);
  return y;
}

TEST(PeakDetector, FindsTheVertexOfASampledParabola) {
  struct Case {
    int width, polarity;
    double vertex, value, curvature;
  };
  const Case cases[] = {
      {3, 0, 10.3, 5.0, -2.0}, {5, 0, 10.3, 5.0, -2.0}, {4, 0, 7.5, -1.0, -0.5},
      {3, 1, 12.8, -3.0, 0.7}, {7, 1, 9.0, 2.0, 1.0},   {3, 0, 10.0, 1.0, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << ", vertex " << c.vertex);
    const std::vector<double> y = parabola(21, c.vertex, c.value, c.curvature);
    std::vector<double> loc(4, -1), amp(4, -1);
    std::size_t count = 99;
    const double threshold = c.polarity == 0 ? c.value - 0.1 : c.value + 0.1;
    ASSERT_EQ(PeakDetector(y, threshold, c.width, c.polarity, loc, amp, &count), ANALYSIS_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_NEAR(loc[0], c.vertex, 1e-9);
    EXPECT_NEAR(amp[0], c.value, 1e-9);
    EXPECT_EQ(loc[1], -1);
    // The other polarity finds nothing; a threshold beyond the vertex neither.
    ASSERT_EQ(PeakDetector(y, threshold, c.width, 1 - c.polarity, loc, amp, &count), ANALYSIS_OK);
    EXPECT_EQ(count, 0u);
    const double beyond = c.polarity == 0 ? c.value + 0.1 : c.value - 0.1;
    ASSERT_EQ(PeakDetector(y, beyond, c.width, c.polarity, loc, amp, &count), ANALYSIS_OK);
    EXPECT_EQ(count, 0u);
  }
}

TEST(PeakDetector, CountsEveryPeakUpToTheRoomGivenAndChecksItsArguments) {
  // Four periods of a sine: peaks at 12.5 + 50 k, valleys at 37.5 + 50 k.
  std::vector<double> y(200);
  for (std::size_t j = 0; j < y.size(); ++j) y[j] = std::sin(2 * kStatPi * (double(j) - 0.0) / 50.0);
  std::vector<double> loc(8), amp(8);
  std::size_t count = 0;
  ASSERT_EQ(PeakDetector(y, 0, 3, 0, loc, amp, &count), ANALYSIS_OK);
  ASSERT_EQ(count, 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(loc[k], 12.5 + 50.0 * double(k), 1e-3);
    EXPECT_NEAR(amp[k], 1.0, 2e-3);
  }
  ASSERT_EQ(PeakDetector(y, 0, 3, 1, loc, amp, &count), ANALYSIS_OK);
  EXPECT_EQ(count, 4u);
  EXPECT_NEAR(loc[0], 37.5, 1e-3);
  // Room for two: two reported, nothing written past them.
  std::vector<double> loc3(3, -1), amp3(3, -1);
  ASSERT_EQ(PeakDetector(y, 0, 3, 0, std::span(loc3).first(2), amp3, &count), ANALYSIS_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(loc3[2], -1);
  EXPECT_EQ(amp3[2], -1);
  // Fewer points than the fit: no peaks; bad width or polarity: refused.
  ASSERT_EQ(PeakDetector(std::span(y).first(2), 0, 3, 0, loc, amp, &count), ANALYSIS_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(PeakDetector(y, 0, 2, 0, loc, amp, &count), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(PeakDetector(y, 0, 3, 2, loc, amp, &count), ANALYSIS_ERR_ARGUMENT);
}

TEST(Generators, ShapesInClosedForm) {
  const std::size_t n = 360;
  const double a = 2.5, f = 1.0 / 360;
  std::vector<double> out(n);
  double phase = 30;
  ASSERT_EQ(SineWave(out, a, f, &phase), ANALYSIS_OK);
  for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(out[i], a * std::sin(2 * kStatPi * (30.0 + double(i)) / 360), 1e-12);
  EXPECT_NEAR(phase, 30, 1e-9);
  // Triangle: 0 rising at 0 degrees, +a at 90, 0 at 180, -a at 270.
  phase = 0;
  ASSERT_EQ(TriangleWave(out, a, f, &phase), ANALYSIS_OK);
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_GT(out[1], 0);
  EXPECT_NEAR(out[45], a / 2, 1e-12);
  EXPECT_NEAR(out[90], a, 1e-12);
  EXPECT_NEAR(out[180], 0, 1e-12);
  EXPECT_NEAR(out[270], -a, 1e-12);
  // Square of 25 % duty: + for the first quarter of each cycle.
  phase = 0;
  ASSERT_EQ(SquareWave(out, a, f, &phase, 25), ANALYSIS_OK);
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], i < 90 ? a : -a) << i;
  EXPECT_EQ(SquareWave(out, a, f, &phase, 101), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(SquareWave(out, a, f, &phase, kStatNaN), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(SineWave(out, a, kStatNaN, &phase), ANALYSIS_ERR_ARGUMENT);
  EXPECT_EQ(SineWave(out, a, f, nullptr), ANALYSIS_ERR_ARGUMENT);
}

TEST(Generators, TwoChunksWithTheCarriedPhaseEqualOneCall) {
  struct Case {
    const char* what;
    int (*make)(std::span<double>, double, double, double*);
  };
  const Case cases[] = {
      {"sine", [](std::span<double> o, double a, double f, double* p) { return SineWave(o, a, f, p); }},
      {"square", [](std::span<double> o, double a, double f, double* p) { return SquareWave(o, a, f, p, 37.5); }},
      {"triangle", [](std::span<double> o, double a, double f, double* p) { return TriangleWave(o, a, f, p); }},
  };
  for (const Case& c : cases) {
    for (double f : {0.0137, 0.25, -0.003, 3.7}) {
      SCOPED_TRACE(testing::Message() << c.what << ", f " << f);
      std::vector<double> whole(1000), parts(1000);
      double p1 = 123.4, p2 = 123.4;
      ASSERT_EQ(c.make(whole, 1.5, f, &p1), ANALYSIS_OK);
      ASSERT_EQ(c.make(std::span(parts).first(500), 1.5, f, &p2), ANALYSIS_OK);
      EXPECT_GE(p2, 0);
      EXPECT_LT(p2, 360);
      ASSERT_EQ(c.make(std::span(parts).subspan(500), 1.5, f, &p2), ANALYSIS_OK);
      for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(parts[i], whole[i], 1e-9) << i;
      EXPECT_NEAR(p1, p2, 1e-9);
    }
  }
}

TEST(Generators, NoiseIsUniformAndASeedRepeatsItsSequence) {
  std::vector<double> a(20000), b(20000), c(20000);
  ASSERT_EQ(WhiteNoise(a, 0.5, 7), ANALYSIS_OK);
  ASSERT_EQ(WhiteNoise(b, 0.5, 7), ANALYSIS_OK);
  EXPECT_EQ(a, b);
  // A negative seed continues the sequence the last seed started.
  ASSERT_EQ(WhiteNoise(std::span(c).first(10000), 0.5, 7), ANALYSIS_OK);
  ASSERT_EQ(WhiteNoise(std::span(c).subspan(10000), 0.5, -1), ANALYSIS_OK);
  EXPECT_EQ(c, a);
  ASSERT_EQ(WhiteNoise(b, 0.5, 8), ANALYSIS_OK);
  EXPECT_NE(a, b);
  double mean = 0, sd = 0;
  ASSERT_EQ(StdDev(a, &mean, &sd), ANALYSIS_OK);
  EXPECT_NEAR(mean, 0, 0.01);
  EXPECT_NEAR(sd, 0.5 / std::sqrt(3.0), 0.005);
  for (double v : a) ASSERT_TRUE(v >= -0.5 && v <= 0.5) << v;
  EXPECT_EQ(WhiteNoise(a, kInf, 1), ANALYSIS_ERR_ARGUMENT);
}

TEST(Rounding, HalvesAwayFromZeroAndNotANumber) {
  struct Case {
    double x, rounded;
  };
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{0.49999999999999994, 0}, Case{-0.49999999999999994, 0},
                        Case{4503599627370497.0, 4503599627370497.0}, Case{1.4999, 1}, Case{-7, -7}})
    EXPECT_EQ(RoundRealToNearestInteger(c.x), c.rounded) << c.x;
  EXPECT_TRUE(IsNotANumber(NotANumber()));
  EXPECT_FALSE(IsNotANumber(kInf));
  EXPECT_FALSE(IsNotANumber(0));
}

}  // namespace
