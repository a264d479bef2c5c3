// The numerical routines against closed forms: extremes with ties and NaN,
// splines that must reproduce lines and cubics, conversions with rounding
// and clipping, and the Chebyshev low-pass against its magnitude response.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/analysis.h"

using namespace analysis;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MaxMin1D, ReportsTheFirstIndexOfEqualExtremes) {
  struct Case {
    const char* what;
    std::vector<double> a;
    double max;
    std::size_t imax;
    double min;
    std::size_t imin;
  };
  const Case cases[] = {
      {"one value", {2.5}, 2.5, 0, 2.5, 0},
      {"ties", {3, 1, 3, 1}, 3, 0, 1, 1},
      {"all equal", {7, 7, 7, 7, 7, 7}, 7, 0, 7, 0},
      // Past the first groups of four and in the tail after them.
      {"extremes late", {0, 0, 0, 0, 0, -4, 9, 9, -4}, 9, 6, -4, 5},
      {"NaN passed over", {kNaN, 2, -1, kNaN, 5}, 5, 4, -1, 2},
      {"infinities", {1, -INFINITY, INFINITY, 0}, INFINITY, 2, -INFINITY, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double max = 0, min = 0;
    std::size_t imax = 99, imin = 99;
    ASSERT_EQ(MaxMin1D(c.a.data(), c.a.size(), &max, &imax, &min, &imin), ANALYSIS_OK);
    EXPECT_EQ(max, c.max);
    EXPECT_EQ(imax, c.imax);
    EXPECT_EQ(min, c.min);
    EXPECT_EQ(imin, c.imin);
  }
  const double nan2[] = {kNaN, kNaN};
  double max = 0, min = 0;
  std::size_t imax = 9, imin = 9;
  ASSERT_EQ(MaxMin1D(nan2, 2, &max, &imax, &min, &imin), ANALYSIS_OK);
  EXPECT_TRUE(std::isnan(max) && std::isnan(min));
  EXPECT_EQ(imax + imin, 0u);
  EXPECT_EQ(MaxMin1D(nan2, 0, &max, &imax, &min, &imin), ANALYSIS_ERR_SIZE);
}

// The spline with given end second derivatives through samples of f.
struct Fit {
  std::vector<double> x, y, y2;
  double at(double xv) const {
    double v = kNaN;
    EXPECT_EQ(SpInterp(x.data(), y.data(), y2.data(), x.size(), xv, &v), ANALYSIS_OK);
    return v;
  }
};
template <typename F>
Fit fit(const std::vector<double>& x, F f, double b0, double bn) {
  Fit r{x, {}, std::vector<double>(x.size(), kNaN)};
  for (double xi : x) r.y.push_back(f(xi));
  EXPECT_EQ(Spline(r.x.data(), r.y.data(), r.x.size(), b0, bn, r.y2.data()), ANALYSIS_OK);
  return r;
}

std::vector<double> uniform(int n) {
  std::vector<double> x;
  for (int i = 0; i < n; ++i) x.push_back(i);
  return x;
}

TEST(Spline, ANaturalSplineThroughALineIsTheLineEverywhere) {
  auto line = [](double x) { return 3.0 - 0.5 * x; };
  for (const std::vector<double>& x : {uniform(2), uniform(3), uniform(40), std::vector<double>{-2, 0.5, 1, 4, 9}}) {
    SCOPED_TRACE(x.size());
    const Fit s = fit(x, line, 0, 0);
    for (double v : s.y2) EXPECT_NEAR(v, 0.0, 1e-12);
    // Inside, at the knots and beyond the ends (the end pieces run on).
    for (double xv : {x.front() - 3, x.front(), 0.25, 1.75, x.back(), x.back() + 2})
      EXPECT_NEAR(s.at(xv), line(xv), 1e-12) << xv;
  }
}

TEST(Spline, ACubicIsReproducedWithItsEndCurvaturesAndNearlySoByTheNaturalSpline) {
  auto cubic = [](double x) { return 0.01 * x * x * x - 0.3 * x * x + 2 * x - 1; };
  auto curvature = [](double x) { return 0.06 * x - 0.6; };
  const std::vector<double> grids[] = {uniform(40), {0, 0.7, 1.1, 3, 3.5, 6, 8.25, 10}};
  for (const std::vector<double>& x : grids) {
    SCOPED_TRACE(x.size());
    const Fit exact = fit(x, cubic, curvature(x.front()), curvature(x.back()));
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(exact.y2[i], curvature(x[i]), 1e-10);
    for (double xv = x.front(); xv <= x.back(); xv += 0.37) EXPECT_NEAR(exact.at(xv), cubic(xv), 1e-10) << xv;
  }
  // The natural spline differs only near its ends: its end error dies out
  // by a factor of about 2 + sqrt(3) per knot.
  const std::vector<double> x = uniform(40);
  const Fit natural = fit(x, cubic, 0, 0);
  EXPECT_EQ(natural.y2.front(), 0.0);
  EXPECT_EQ(natural.y2.back(), 0.0);
  for (double xv : {10.5, 15.25, 19.5, 24.75, 29.5}) EXPECT_NEAR(natural.at(xv), cubic(xv), 1e-5) << xv;
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(natural.at(x[i]), cubic(x[i])) << "knot " << i;
}

TEST(Spline, RefusesTooFewOrUnorderedAbscissas) {
  const double x[] = {0, 1, 1, 2}, bad[] = {0, 2, 1, 3}, y[] = {0, 1, 2, 3};
  double y2[4], v = 0;
  EXPECT_EQ(Spline(x, y, 1, 0, 0, y2), ANALYSIS_ERR_SIZE);
  EXPECT_EQ(Spline(x, y, 4, 0, 0, y2), ANALYSIS_ERR_ORDER);
  EXPECT_EQ(Spline(bad, y, 4, 0, 0, y2), ANALYSIS_ERR_ORDER);
  EXPECT_EQ(SpInterp(x, y, y2, 1, 0.5, &v), ANALYSIS_ERR_SIZE);
}

TEST(ConvertArrayType, WidensInPlaceAndRoundsAndClipsTowardsIntegers) {
  // Int16 and float widened in the same memory.
  std::vector<double> room(4);
  auto* codes = reinterpret_cast<std::int16_t*>(room.data());
  const std::int16_t c[] = {-32768, -1, 0, 32767};
  std::copy(std::begin(c), std::end(c), codes);
  ASSERT_EQ(ConvertArrayType(codes, VAL_SHORT_INTEGER, room.data(), VAL_DOUBLE, 4), ANALYSIS_OK);
  EXPECT_EQ(room, (std::vector<double>{-32768, -1, 0, 32767}));
  auto* floats = reinterpret_cast<float*>(room.data());
  const float f[] = {0.1f, -2.5f, 1e30f, 3.0f};
  std::copy(std::begin(f), std::end(f), floats);
  ASSERT_EQ(ConvertArrayType(floats, VAL_FLOAT, room.data(), VAL_DOUBLE, 4), ANALYSIS_OK);
  EXPECT_EQ(room, (std::vector<double>{double(0.1f), -2.5, double(1e30f), 3.0}));

  const double d[] = {2.5, -2.5, 2.4999, 40000, -1e9, kNaN};
  std::int16_t out[6];
  ASSERT_EQ(ConvertArrayType(d, VAL_DOUBLE, out, VAL_SHORT_INTEGER, 6), ANALYSIS_OK);
  EXPECT_EQ(std::vector<std::int16_t>(out, out + 6), (std::vector<std::int16_t>{3, -3, 2, 32767, -32768, 0}));
  EXPECT_EQ(ConvertArrayType(d, 7, out, VAL_DOUBLE, 1), ANALYSIS_ERR_ARGUMENT);
}

TEST(LinEv1D, ScalesAndOffsetsInPlace) {
  std::vector<double> v = {-2, 0, 1000};
  ASSERT_EQ(LinEv1D(v.data(), v.size(), 0.5, -1, v.data()), ANALYSIS_OK);
  EXPECT_EQ(v, (std::vector<double>{-2, -1, 499}));
}

// |H| of the bilinear Chebyshev type I low-pass at f: 1 / sqrt(1 + eps^2
// T_N(w)^2), w the pre-warped frequency over the pre-warped cut-off.
double chebyshevGain(int order, double ripple, double f, double fs, double fc) {
  const double pi = std::acos(-1.0);
  const double w = std::tan(pi * f / fs) / std::tan(pi * fc / fs);
  const double t = w <= 1 ? std::cos(order * std::acos(w)) : std::cosh(order * std::acosh(w));
  const double eps2 = std::pow(10.0, ripple / 10) - 1;
  return 1 / std::sqrt(1 + eps2 * t * t);
}

// The steady amplitude of the filter's answer to a unit sine (a constant
// for f = 0), over the last 1,000 samples of 20,000.
double measuredGain(int order, double ripple, double f, double fs, double fc) {
  const double pi = std::acos(-1.0);
  const std::size_t n = 20000, tail = 1000;
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = f == 0 ? 1.0 : std::sin(2 * pi * f / fs * double(i));
  EXPECT_EQ(Ch_LPF(x.data(), n, fs, fc, ripple, order, y.data()), ANALYSIS_OK);
  if (f == 0) return y.back();
  double a = 0, b = 0;
  for (std::size_t i = n - tail; i < n; ++i) {
    a += y[i] * std::sin(2 * pi * f / fs * double(i));
    b += y[i] * std::cos(2 * pi * f / fs * double(i));
  }
  return 2 * std::sqrt(a * a + b * b) / tail;
}

TEST(ChLPF, FollowsTheChebyshevMagnitudeResponse) {
  struct Case {
    int order;
    double ripple;
  };
  const double fs = 1000, fc = 100;
  for (const Case& c : {Case{4, 0.1}, Case{4, 1.0}, Case{3, 0.5}, Case{5, 0.1}, Case{1, 1.0}, Case{8, 0.5}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << ", ripple " << c.ripple);
    const double ripple = std::pow(10.0, -c.ripple / 20);
    // DC: -ripple for an even order, 0 dB for an odd one; -ripple at fc.
    EXPECT_NEAR(measuredGain(c.order, c.ripple, 0, fs, fc), c.order % 2 == 0 ? ripple : 1.0, 1e-9);
    EXPECT_NEAR(measuredGain(c.order, c.ripple, fc, fs, fc), ripple, 1e-6);
    for (double f : {25.0, 50.0, 80.0, 125.0, 200.0, 400.0})
      EXPECT_NEAR(measuredGain(c.order, c.ripple, f, fs, fc), chebyshevGain(c.order, c.ripple, f, fs, fc), 1e-6)
          << f << " Hz";
  }
  // Well above the cut-off an order 4 filter of 0.1 dB leaves less than -60 dB.
  EXPECT_LT(measuredGain(4, 0.1, 400, fs, fc), 1e-3);
}

TEST(ChLPF, AConstantSettlesAtTheDcGainAndInPlaceWorks) {
  // The acquisition's filter: order 4, 0.1 dB, 900 MHz at 2.5 GS/s.
  std::vector<double> v(2000, 0.3);
  ASSERT_EQ(Ch_LPF(v.data(), v.size(), 2.5e9, 900e6, 0.1, 4, v.data()), ANALYSIS_OK);
  EXPECT_NEAR(v.back(), 0.3 * std::pow(10.0, -0.1 / 20), 1e-12);
  EXPECT_TRUE(std::isfinite(v.front()));
  EXPECT_LT(std::abs(v.front()), 0.3);
}

TEST(ChLPF, RefusesAnImpossibleDesign) {
  double v[4] = {};
  struct Case {
    double fs, fc, ripple;
    int order;
  };
  for (const Case& c : {Case{1000, 500, 0.1, 4}, Case{1000, 0, 0.1, 4}, Case{1000, 100, 0, 4}, Case{1000, 100, 0.1, 0},
                        Case{0, 100, 0.1, 4}, Case{1000, 100, kNaN, 4}})
    EXPECT_EQ(Ch_LPF(v, 4, c.fs, c.fc, c.ripple, c.order, v), ANALYSIS_ERR_ARGUMENT);
}

}  // namespace
