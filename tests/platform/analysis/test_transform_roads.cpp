// The real transform's roads (FFTW's plan on one thread, on two, and on
// the transforms' own thread, its half-complex plan, the chirp, the split
// chirp) against FFTW in long double and, for short records, a plain DFT in
// long double: each road that takes a length gives the transform within
// 1e-12 of its largest bin, the amplitude spectrum within 1e-12 of its
// largest value and the phases within 1e-9 rad, over the lengths of the
// operator's records and their phase rows (powers of two, even lengths with
// a large prime factor, odd ones, primes); each road set is made with its
// arrays, the road chosen by trial is kept, and let go of as the release
// functions say.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/transform_roads.h"

using namespace analysis;

namespace {

using Long = long double;
const Long kPiL = 3.141592653589793238462643383279502884L;

// White noise: every bin about as large as the others, so that every phase
// is well defined.
std::vector<double> noise(std::size_t n, unsigned seed) {
  std::mt19937_64 g(seed);
  std::normal_distribution<double> d;
  std::vector<double> x(n);
  for (double& v : x) v = d(g);
  return x;
}

// The n / 2 + 1 bins of the transform, real and imaginary parts in turn.
std::vector<Long> referenceTransform(const std::vector<double>& x) {
  const std::size_t n = x.size(), bins = n / 2 + 1;
  std::vector<Long> X(2 * bins);
  if (n <= 1026) {
    // A plain DFT, the twiddle of jk mod n exact.
    std::vector<Long> c(n), s(n);
    for (std::size_t r = 0; r < n; ++r) {
      c[r] = std::cos(2 * kPiL * Long(r) / Long(n));
      s[r] = -std::sin(2 * kPiL * Long(r) / Long(n));
    }
    for (std::size_t k = 0; k < bins; ++k) {
      Long re = 0, im = 0;
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t r = (j * k) % n;
        re += x[j] * c[r];
        im += x[j] * s[r];
      }
      X[2 * k] = re;
      X[2 * k + 1] = im;
    }
    return X;
  }
  Long* in = static_cast<Long*>(fftwl_malloc(sizeof(Long) * n));
  fftwl_complex* out = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * bins));
  fftwl_plan p = fftwl_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
  for (std::size_t j = 0; j < n; ++j) in[j] = x[j];
  fftwl_execute(p);
  for (std::size_t k = 0; k < bins; ++k) {
    X[2 * k] = out[k][0];
    X[2 * k + 1] = out[k][1];
  }
  fftwl_destroy_plan(p);
  fftwl_free(in);
  fftwl_free(out);
  return X;
}

// The roads that take records of n points, the trial's choice first.
std::vector<TransformRoad> roadsFor(std::size_t n) {
  std::vector<TransformRoad> roads{TransformRoad::Unchosen, TransformRoad::Fftw};
  if (n % 2 == 1) roads.push_back(TransformRoad::HalfComplex);
  if (detail::setRoad(n, TransformRoad::Chirp)) roads.push_back(TransformRoad::Chirp);
  if (detail::setRoad(n, TransformRoad::Split)) roads.push_back(TransformRoad::Split);
  for (TransformRoad r : {TransformRoad::FftwTwoThreads, TransformRoad::FftwOwnThread})
    if (detail::setRoad(n, r)) roads.push_back(r);
  return roads;
}

// Each road of n points against the reference.
void checkRoads(std::size_t n) {
  const std::vector<double> x = noise(n, unsigned(n));
  const std::vector<Long> X = referenceTransform(x);
  const std::size_t bins = n / 2 + 1, half = n / 2;
  Long largest = 0;
  for (std::size_t k = 0; k < bins; ++k) largest = std::max(largest, std::hypot(X[2 * k], X[2 * k + 1]));
  // The amplitude spectrum's reference, and its largest value.
  std::vector<Long> amp(half);
  Long largestAmp = 0;
  for (std::size_t k = 0; k < half; ++k) {
    const Long scale = k == 0 ? 1.0L / Long(n) : std::sqrt(2.0L) / Long(n);
    amp[k] = std::hypot(X[2 * k], X[2 * k + 1]) * scale;
    largestAmp = std::max(largestAmp, amp[k]);
  }
  std::vector<double> a(half), ph(half);
  for (TransformRoad road : roadsFor(n)) {
    ASSERT_TRUE(detail::setRoad(n, road)) << n << " " << TransformRoadName(road);
    const std::string what = std::to_string(n) + " points, " + TransformRoadName(road);
    // The trial's transform, then the road's own, the same to the last bit
    // (measurements computed apart must agree exactly); a road set by the
    // test once (the spectrum below is its second).
    std::vector<double> trial;
    for (int pass = 0; pass < (road == TransformRoad::Unchosen ? 2 : 1); ++pass) {
      const double* b = nullptr;
      ASSERT_EQ(RealTransform(x, &b), ANALYSIS_OK) << what;
      if (pass == 0) trial.assign(b, b + 2 * bins);
      if (pass == 1) {
        EXPECT_TRUE(std::equal(trial.begin(), trial.end(), b)) << what << ": the trial's transform and the next differ";
      }
      Long worst = 0;
      std::size_t at = 0;
      for (std::size_t k = 0; k < bins; ++k) {
        const Long e = std::hypot(Long(b[2 * k]) - X[2 * k], Long(b[2 * k + 1]) - X[2 * k + 1]);
        if (e > worst) worst = e, at = k;
      }
      EXPECT_LE(double(worst / largest), 1e-12) << what << ", bin " << at;
      EXPECT_EQ(b[1], 0.0) << what;
      if (n % 2 == 0) {
        EXPECT_EQ(b[2 * (n / 2) + 1], 0.0) << what;
      }
    }
    if (road == TransformRoad::Unchosen) {
      EXPECT_NE(TransformRoadOf(n), TransformRoad::Unchosen) << what;
    } else {
      EXPECT_EQ(TransformRoadOf(n), road) << what;
      // Made with its arrays and plans, not FFTW's plan standing in (FFTW's
      // plans on the calling thread keep nothing of a road's).
      if (road != TransformRoad::Fftw && road != TransformRoad::FftwTwoThreads) {
        EXPECT_EQ(detail::keptRoad(n), road) << what;
      }
    }
    double df = 0;
    ASSERT_EQ(AmpPhaseSpectrum(x, false, 1e-6, a, ph, &df), ANALYSIS_OK) << what;
    Long worstAmp = 0, worstPhase = 0;
    for (std::size_t k = 0; k < half; ++k) {
      worstAmp = std::max(worstAmp, std::fabs(Long(a[k]) - amp[k]));
      // Bins at 0 (and an odd record's none at n / 2) are real: their phase
      // is 0 or pi, which rounding may turn into -pi.
      Long d = Long(ph[k]) - std::atan2(X[2 * k + 1], X[2 * k]);
      while (d > kPiL) d -= 2 * kPiL;
      while (d < -kPiL) d += 2 * kPiL;
      if (k == 0) d = std::fabs(std::fabs(d) - kPiL) < 1e-9L ? 0 : d;
      worstPhase = std::max(worstPhase, std::fabs(d));
    }
    EXPECT_LE(double(worstAmp / largestAmp), 1e-12) << what;
    EXPECT_LE(double(worstPhase), 1e-9) << what;
  }
  ReleaseTransformPlans(int(n));
  EXPECT_EQ(TransformRoadOf(n), TransformRoad::Unchosen);
}

class TransformRoads : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TransformRoads, EveryRoadGivesTheTransformAndSpectrumOfTheLength) { checkRoads(GetParam()); }

// Short ones (against the plain DFT up to 1,026 points): the smallest,
// primes, powers of two, odd and even mixed lengths, and ones the split
// chirp takes: even ones whose half is P r with P a power of two, odd (9,
// 13) or mixed (27, 1026's) and r a rough prime or two (17 * 19), odd ones
// P r (9 * 17, 13 * 19, 105 * 17); then the records of the operator and the
// phase rows' lengths (n - q: the record less a quarter of the period of
// its peak bin): 1,048,576 and 1,000,448 samples with their phase lengths
// at a sine of 1,000.3 cycles per record and at 1 MHz sampled at 2.5 GHz,
// 1,048,575 (odd, small factors), 999,983 (prime) and 131,000 with 130,360
// (the allocation test's records).
INSTANTIATE_TEST_SUITE_P(Short, TransformRoads,
                         ::testing::Values(2, 3, 4, 5, 7, 16, 17, 97, 153, 247, 272, 306, 442, 1024, 1026, 1785,
                                           2039, 3104, 4096, 4099, 5168));
INSTANTIATE_TEST_SUITE_P(Records, TransformRoads,
                         ::testing::Values(1048576, 1048314, 1047950, 1000448, 1000198, 999823, 1048575, 999983,
                                           131000, 130360),
                         [](const ::testing::TestParamInfo<std::size_t>& i) { return std::to_string(i.param); });

TEST(TransformRoadChoice, IsKeptAcrossTheWorkReleaseAndForgottenWithThePlans) {
  const std::size_t n = 999983;  // prime: every road takes it
  const std::vector<double> x = noise(n, 7);
  ASSERT_TRUE(detail::setRoad(n, TransformRoad::Unchosen));
  const double* b = nullptr;
  ASSERT_EQ(RealTransform(x, &b), ANALYSIS_OK);
  const TransformRoad chosen = TransformRoadOf(n);
  EXPECT_NE(chosen, TransformRoad::Unchosen);
  const double first = b[2 * 1000];
  ReleaseTransformWork();
  EXPECT_EQ(TransformRoadOf(n), chosen);
  ASSERT_EQ(RealTransform(x, &b), ANALYSIS_OK);
  EXPECT_EQ(TransformRoadOf(n), chosen);
  EXPECT_NEAR(b[2 * 1000], first, 1e-9);
  ReleaseTransformPlans(0);
  EXPECT_EQ(TransformRoadOf(n), TransformRoad::Unchosen);
  EXPECT_FALSE(detail::setRoad(1, TransformRoad::Fftw));
  EXPECT_FALSE(detail::setRoad(std::size_t(5) << 20, TransformRoad::Chirp));
  // The split chirp: not for lengths (or halves of even ones) of small
  // factors alone, parts of fewer than 8 points, rests past its longest.
  for (std::size_t smooth : {std::size_t(1) << 20, std::size_t(3 * 7 * 13)})
    EXPECT_FALSE(detail::setRoad(smooth, TransformRoad::Split)) << smooth;
  EXPECT_FALSE(detail::setRoad(999983, TransformRoad::Split));
  EXPECT_FALSE(detail::setRoad(1048314, TransformRoad::Split));  // 2 * 3 * 379 * 461
  EXPECT_FALSE(detail::setRoad(2 * 8 * 65537, TransformRoad::Split));
  EXPECT_TRUE(detail::setRoad(2 * 8 * 17, TransformRoad::Split));
  ReleaseTransformPlans(0);
}

TEST(TransformRoadChoice, ARecordOffTheSimdAlignmentGetsTheSameTransform) {
  // A record may start anywhere in its samples' memory: one double past
  // an aligned start, against its aligned copy, on each road of lengths
  // the split chirp takes (even and odd).
  for (std::size_t n : {std::size_t(3104), std::size_t(1785), std::size_t(131000)}) {
    const std::vector<double> x = noise(n, unsigned(n) + 1);
    std::vector<double> shifted(n + 1);
    std::copy(x.begin(), x.end(), shifted.begin() + 1);
    const std::span<const double> off(shifted.data() + 1, n);
    for (TransformRoad road : roadsFor(n)) {
      ASSERT_TRUE(detail::setRoad(n, road));
      const double* b = nullptr;
      ASSERT_EQ(RealTransform(x, &b), ANALYSIS_OK);
      const std::vector<double> aligned(b, b + 2 * (n / 2 + 1));
      ASSERT_EQ(RealTransform(off, &b), ANALYSIS_OK);
      double worst = 0, largest = 0;
      for (std::size_t i = 0; i < aligned.size(); ++i) {
        worst = std::max(worst, std::fabs(b[i] - aligned[i]));
        largest = std::max(largest, std::fabs(aligned[i]));
      }
      EXPECT_LE(worst, 1e-12 * largest) << n << " points, " << TransformRoadName(road);
    }
    ReleaseTransformPlans(int(n));
  }
}

TEST(TransformRoadChoice, ThreadsTransformingOneLengthAtOnceEachGetTheirOwn) {
  // The chirp's arrays serve one thread at a time; the others take FFTW's
  // plan meanwhile.
  const std::size_t n = 4099;
  ASSERT_TRUE(detail::setRoad(n, TransformRoad::Chirp));
  std::vector<std::vector<double>> records;
  for (unsigned t = 0; t < 4; ++t) records.push_back(noise(n, 100 + t));
  std::vector<std::vector<Long>> references;
  for (const auto& x : records) references.push_back(referenceTransform(x));
  std::vector<double> worst(records.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < records.size(); ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const double* b = nullptr;
        if (RealTransform(records[t], &b) != ANALYSIS_OK) {
          worst[t] = 1;
          return;
        }
        for (std::size_t k = 0; k <= n / 2; ++k)
          worst[t] = std::max(worst[t], double(std::hypot(Long(b[2 * k]) - references[t][2 * k],
                                                          Long(b[2 * k + 1]) - references[t][2 * k + 1])));
      }
    });
  for (std::thread& th : threads) th.join();
  for (std::size_t t = 0; t < records.size(); ++t) EXPECT_LE(worst[t], 1e-10) << "thread " << t;
  ReleaseTransformPlans(int(n));
}

}  // namespace
