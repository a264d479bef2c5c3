#include "util/minmax.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every length up to past two vector blocks, with the extremes and the
// values that are left out at the start, inside the blocks and in the
// scalar tail: the vector path and the tail must agree with a plain loop.
TEST(MinMax, FiniteExtremesAtEveryPlaceAndLength) {
  for (std::size_t n = 1; n <= 40; ++n)
    for (std::size_t at = 0; at < n; ++at) {
      std::vector<double> v(n);
      for (std::size_t i = 0; i < n; ++i) v[i] = double(i % 7) - 3;
      v[at] = -50;
      v[n - 1 - at] = 70 + double(at);
      const std::size_t odd = (at * 5 + 3) % n;
      if (odd != at && odd != n - 1 - at) v[odd] = at % 3 == 0 ? kNaN : at % 3 == 1 ? kInf : -kInf;
      double lo = 0, hi = 0;
      util::finiteMinMaxOf(v.data(), n, lo, hi);
      double wantLo = kInf, wantHi = -kInf;
      for (double x : v)
        if (std::isfinite(x)) wantLo = std::min(wantLo, x), wantHi = std::max(wantHi, x);
      ASSERT_EQ(lo, wantLo) << "n " << n << " at " << at;
      ASSERT_EQ(hi, wantHi) << "n " << n << " at " << at;
    }
}

// The copying forms: the copy bit for bit (NaN and infinities as they are),
// into both destinations for the twice-copying one, and the range minMaxOf
// joins, at every length across the vector blocks and the tail, from a
// start that is not 16-byte aligned too.
TEST(MinMax, CopyingGivesTheCopyAndTheRangeOfMinMaxOf) {
  for (const bool twice : {false, true})
    for (std::size_t shift = 0; shift < 2; ++shift)
      for (std::size_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(testing::Message() << (twice ? "twice" : "once") << " n " << n << " shift " << shift);
        std::vector<double> v(n + shift), out(n + shift, 9), also(n + shift, 9);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = double((i * 11) % 13) - 6;
        if (n > 2) v[shift + n / 2] = kNaN, v[shift + n - 1] = n % 2 ? kInf : -kInf;
        double lo = 0.5, hi = 1.5, wantLo = 0.5, wantHi = 1.5;
        if (twice) util::copyTwiceMinMaxOf(out.data() + shift, also.data() + shift, v.data() + shift, n, lo, hi);
        else util::copyMinMaxOf(out.data() + shift, v.data() + shift, n, lo, hi);
        util::minMaxOf(v.data() + shift, n, wantLo, wantHi);
        ASSERT_EQ(lo, wantLo);
        ASSERT_EQ(hi, wantHi);
        for (std::size_t i = 0; i < n; ++i) {
          ASSERT_EQ(std::memcmp(&out[shift + i], &v[shift + i], sizeof(double)), 0) << "i " << i;
          if (twice) {
            ASSERT_EQ(std::memcmp(&also[shift + i], &v[shift + i], sizeof(double)), 0) << "i " << i;
          }
        }
        if (!twice) {
          ASSERT_EQ(also, std::vector<double>(n + shift, 9)) << "the second copy only when asked";
        }
        if (shift) {
          ASSERT_EQ(out[0], 9);
          ASSERT_EQ(also[0], 9);
        }
      }
}

TEST(MinMax, NoFiniteValueGivesAnEmptySpan) {
  const std::vector<std::vector<double>> cases = {
      {}, {kNaN}, std::vector<double>(20, kNaN), {kInf, -kInf, kNaN}, std::vector<double>(33, kInf)};
  for (const auto& v : cases) {
    double lo = 1, hi = 2;
    util::finiteMinMaxOf(v.data(), v.size(), lo, hi);
    EXPECT_GT(lo, hi) << v.size();
  }
}

// The joining form keeps what it was given and counts infinities.
TEST(MinMax, JoinsIntoTheGivenRange) {
  std::vector<double> v(24, 1.0);
  v[3] = kNaN;
  v[20] = 4;
  double lo = -2, hi = 3;
  util::minMaxOf(v.data(), v.size(), lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 4);
  v[9] = -kInf;
  util::minMaxOf(v.data(), v.size(), lo, hi);
  EXPECT_EQ(lo, -kInf);
}

}  // namespace
