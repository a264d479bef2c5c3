// The pulse finder over small synthetic records: for each, the pulses it
// must find with their marked indices and times, and the records past the
// result left as they were.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "zul_analys.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A record of n samples at base, with stretches [from, to) set to value.
struct Stretch {
  int from, to;
  double value;
};
std::vector<double> record(int n, std::vector<Stretch> stretches, double base = 0) {
  std::vector<double> d(std::size_t(n), base);
  for (const auto& s : stretches)
    for (int i = s.from; i < s.to && i < n; ++i) d[std::size_t(i)] = s.value;
  return d;
}
// A linear edge of ten samples from [from, from + 10): rising takes
// 0.05, 0.15 .. 0.95 (times height), falling the same backwards, so that no
// sample lies on a 10, 50 or 90 % level.
void edge(std::vector<double>& d, int from, bool rising, double height = 1) {
  for (int j = 0; j < 10; ++j) d[std::size_t(from + j)] = height * (rising ? j + 0.5 : 9.5 - j) / 10;
}
std::vector<double> scaled(std::vector<double> d, double k, double offset = 0) {
  for (double& v : d) v = v * k + offset;
  return d;
}

// The expected pulse: all fourteen marked indices and the record's values
// in samples (times in seconds follow from the case's step and t0).
struct Pulse {
  std::array<int, 14> idx;
  double top;            // topLevel
  double overshoot = 0;  // in the signal's units, with the pulse's sign
};

struct Case {
  std::string name;
  std::vector<double> data;
  int polarity = 0;
  std::vector<Pulse> pulses;
  int capacity = 8;
  int trace = 0;
  double step = 1, t0 = 0, minWidth = 0, zero = 0, amplitude = 0.5;
  std::optional<int> n = std::nullopt;  // the samples searched; none: all of data
};

// Clean rectangular pulses of height 1 and ten samples at 10, 40 and 70 of a
// record of 100.
const std::vector<double> kTrain = record(100, {{10, 20, 1}, {40, 50, 1}, {70, 80, 1}});
// A rectangular pulse of ten samples from s (rise and fall of one sample).
Pulse rect(int s, double top = 1) {
  return {{s, s, s, s + 1, s + 1, s + 1, s + 10, s + 10, s + 10, s + 2, s + 5, s + 7, s + 1, s}, top};
}
// The same, ten samples from s, with the start traced to start13.
Pulse rectFrom(int s, int start13) {
  Pulse p = rect(s);
  p.idx[13] = start13;
  return p;
}

std::vector<double> ramps() {
  // Rising over 10..19, the top 20..39, falling over 40..49.
  auto d = record(80, {{20, 40, 1}});
  edge(d, 10, true);
  edge(d, 40, false);
  return d;
}
const Pulse kRampPulse{{11, 15, 19, 23, 23, 23, 41, 45, 49, 24, 30, 35, 23, 10}, 1};

std::vector<double> overshoot() {
  // The leading edge overshoots to 1.5 and is back on the top of 1 at 14.
  auto d = record(60, {{10, 30, 1}});
  d[10] = 1.2, d[11] = 1.5, d[12] = 1.2, d[13] = 1.05;
  return d;
}

// Pulses whose starts the trace follows: the second is preceded by ten
// samples just above the zero level, the third by twenty that reach back to
// the second's end.
std::vector<double> shelves() {
  return record(100, {{10, 20, 1}, {30, 40, 0.05}, {40, 50, 1}, {50, 70, 0.05}, {70, 80, 1}});
}

std::vector<double> endsOnFallingEdge() {
  // The second pulse falls 0.95, 0.85 .. and the record ends at 0.45.
  auto d = record(60, {{10, 20, 1}, {40, 50, 1}});
  edge(d, 50, false);
  d.resize(55);
  return d;
}

std::vector<double> refinedRunsOff() {
  // An amplitude threshold of 1.05 over pulses of 1: the first search of the
  // second pulse ends below 0.106, the refined one only below 0.1, and the
  // record ends at 0.105 between the two.
  auto d = record(45, {{10, 20, 1}, {30, 40, 1}});
  d[40] = 0.5, d[41] = 0.3, d[42] = 0.2, d[43] = 0.15, d[44] = 0.105;
  return d;
}

std::vector<double> withNotFinite() {
  // +inf in the gap counts as the zero level: no pulse; a NaN inside the
  // pulse at 15 is the zero level too and splits it in two.
  auto d = record(40, {{10, 20, 1}});
  d[5] = kInf;
  d[15] = kNaN;
  return d;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"CleanTrain", kTrain, 0, {rect(10), rect(40), rect(70)}});
  {
    Case k{"CleanTrainStepAndStart", kTrain, 0, {rect(10), rect(40), rect(70)}};
    k.step = 0.5, k.t0 = -3;
    c.push_back(k);
  }
  c.push_back({"LinearRamps", ramps(), 0, {kRampPulse}});
  {
    Case k{"LinearRampsScaled", scaled(ramps(), 2), 0, {kRampPulse}};
    k.pulses[0].top = 2;
    k.amplitude = 1;
    c.push_back(k);
  }
  {
    // A top that droops from 1.2 to 0.915: the top line through its first
    // quarter and its middle, the start above that line an overshoot, and
    // the trailing 90 % point taken from the middle's level.
    auto d = record(50, {});
    for (int i = 10; i < 30; ++i) d[std::size_t(i)] = 1.2 - 0.015 * (i - 10);
    c.push_back({"DroopingTop", d, 0, {{{10, 10, 10, 10, 10, 14, 26, 30, 30, 14, 18, 22, 14, 10}, 1.11, 0.09}}});
  }
  {
    // A top that rises from 0.8 to 1.18: the refined 90 % level moves the
    // leading 90 % point on by one, and the samples after it stay below the
    // top level (no overshoot).
    auto d = record(50, {});
    for (int i = 10; i < 30; ++i) d[std::size_t(i)] = 0.8 + 0.02 * (i - 10);
    c.push_back({"RisingTop", d, 0, {{{10, 10, 11, 14, 14, 14, 30, 30, 30, 15, 20, 25, 14, 10}, 0.95}}});
  }
  {
    // The top line's slope divides by q3 - q1 + 1 = 11: through 1 at q1 = 15
    // and 0.9 at the middle 20 it stands at 1.0455 at 10, below the first
    // sample's 1.048 (over 10 samples it would stand at 1.05, above it).
    auto d = record(50, {{10, 30, 1}});
    d[10] = 1.048, d[20] = 0.9;
    c.push_back({"TopLineSlopeDivisor", d, 0, {{{10, 10, 10, 10, 10, 11, 30, 30, 30, 15, 20, 25, 15, 10}, 0.95, 0.098}}});
  }
  c.push_back({"Overshoot", overshoot(), 0, {{{10, 10, 10, 10, 11, 14, 30, 30, 30, 15, 20, 25, 14, 10}, 1, 0.5}}});
  c.push_back({"PositiveTrainWithPolarity1", kTrain, 1, {}});
  {
    // Baseline 0.5, pulses down to -0.5: the same pulses, negative.
    Case k{"InvertedTrainPolarity1", scaled(kTrain, -1, 0.5), 1, {rect(10, -1), rect(40, -1), rect(70, -1)}};
    k.zero = 0.5;
    c.push_back(k);
  }
  const auto alternating = record(100, {{10, 20, 1}, {30, 40, -1}, {50, 60, 1}, {70, 80, -1}});
  c.push_back({"AlternatingPolarity2", alternating, 2, {rect(10), rect(30, -1), rect(50), rect(70, -1)}});
  {
    Case k{"AlternatingPolarity2Capacity3", alternating, 2, {rect(10), rect(30, -1), rect(50)}};
    k.capacity = 3;
    c.push_back(k);
  }
  {
    // A step far below the start time's precision: every tLead50 is equal,
    // and the ties all go to the positive pulses first.
    Case k{"Polarity2TiesPositiveFirst", alternating, 2, {rect(10), rect(50), rect(30, -1), rect(70, -1)}};
    k.t0 = 1, k.step = 1e-20;
    c.push_back(k);
  }
  c.push_back({"Polarity2OnlyPositive", kTrain, 2, {rect(10), rect(40), rect(70)}});
  {
    Case k{"NarrowPulseSkipped", record(60, {{10, 13, 1}, {30, 40, 1}, {50, 54, 1}}), 0, {rect(30)}};
    k.minWidth = 5;
    c.push_back(k);
  }
  {
    // The minimum width counts whole samples: 4.5 s at a step of 0.5 is 9.
    Case k{"MinimumWidthInSamples", record(60, {{10, 18, 1}, {30, 40, 1}}), 0, {rect(30)}};
    k.minWidth = 4.5, k.step = 0.5;
    c.push_back(k);
  }
  c.push_back({"EndsOnATop", kTrain, 0, {rect(10), rect(40)}, 8, 0, 1, 0, 0, 0, 0.5, 75});
  c.push_back({"EndsOnAFallingEdge", endsOnFallingEdge(), 0, {rect(10)}});
  {
    Case k{"RefinedSearchRunsOff", refinedRunsOff(), 0, {rect(10)}};
    k.amplitude = 1.05;
    c.push_back(k);
  }
  c.push_back({"HighAtSampleZero",
               record(50, {{0, 10, 1}, {30, 40, 1}}),
               0,
               {{{0, 0, 0, 1, 1, 1, 10, 10, 10, 2, 5, 7, 1, 0}, 1}, rect(30)}});
  c.push_back({"Capacity1", kTrain, 0, {rect(10)}, 1});
  c.push_back({"ThresholdAboveEveryPulse", kTrain, 0, {}, 8, 0, 1, 0, 0, 0, 1.2});
  c.push_back({"StartsWithoutTrace", shelves(), 0, {rect(10), rect(40), rect(70)}});
  c.push_back({"StartsTracedToZeroAndBoundedByThePreviousEnd", shelves(), 0,
               {rectFrom(10, 10), rectFrom(40, 30), rectFrom(70, 70)}, 8, 1});
  c.push_back({"NoSamples", kTrain, 0, {}, 8, 0, 1, 0, 0, 0, 0.5, 0});
  c.push_back({"OneSample", record(1, {{0, 1, 1}}), 0, {}});
  c.push_back({"NotFiniteSamplesCountAsZero", withNotFinite(), 0,
               {{{10, 10, 10, 10, 10, 10, 15, 15, 15, 11, 12, 13, 10, 10}, 1},
                {{16, 16, 16, 16, 16, 16, 20, 20, 20, 17, 18, 19, 16, 16}, 1}}});
  // Calls refused: nothing found, nothing written.
  c.push_back({"Polarity3", kTrain, 3, {}});
  c.push_back({"NegativePolarity", kTrain, -1, {}});
  c.push_back({"CapacityZero", kTrain, 0, {}, 0});
  c.push_back({"CapacityNegative", kTrain, 2, {}, -1});
  c.push_back({"NegativeCount", kTrain, 0, {}, 8, 0, 1, 0, 0, 0, 0.5, -5});
  c.push_back({"StepZero", kTrain, 0, {}, 8, 0, 0});
  c.push_back({"StepNegative", kTrain, 2, {}, 8, 0, -1});
  c.push_back({"StepNaN", kTrain, 0, {}, 8, 0, kNaN});
  c.push_back({"StepInfinite", kTrain, 0, {}, 8, 0, kInf});
  return c;
}

// A record no finder would write: every byte 0xA5.
PulseRec untouched() {
  PulseRec r;
  std::memset(&r, 0xA5, sizeof r);
  return r;
}
bool isUntouched(const PulseRec& r) {
  const PulseRec u = untouched();
  return std::memcmp(&r, &u, sizeof r) == 0;
}

void expectPulse(const Case& k, const Pulse& want, const PulseRec& got, const std::vector<double>& data) {
  const double dt = k.step;
  const int* i = want.idx.data();
  for (int m = 0; m < 14; ++m) EXPECT_EQ(got.idx[m], i[m]) << "idx[" << m << "]";
  EXPECT_NEAR(got.topLevel, want.top, 1e-12);
  EXPECT_DOUBLE_EQ(got.width50, (i[7] - i[1]) * dt);
  EXPECT_DOUBLE_EQ(got.tLead50, k.t0 + i[1] * dt);
  EXPECT_DOUBLE_EQ(got.tTrail50, k.t0 + i[7] * dt);
  EXPECT_DOUBLE_EQ(got.riseTime, std::max(i[2] - i[0], 1) * dt);
  EXPECT_DOUBLE_EQ(got.fallTime, std::max(i[8] - i[6], 1) * dt);
  EXPECT_NEAR(got.overshoot, want.overshoot, 1e-12);
  EXPECT_DOUBLE_EQ(got.overshootTime, want.overshoot == 0 ? 0.0 : (i[5] - i[3]) * dt);
  for (int m = 0; m < 14; ++m) {
    const double raw = data[std::size_t(got.idx[m])];
    if (std::isnan(raw))
      EXPECT_TRUE(std::isnan(got.val[m])) << "val[" << m << "]";
    else
      EXPECT_EQ(got.val[m], raw) << "val[" << m << "]";
  }
}

TEST(PulseFinder, FindsThePulsesOfEachRecord) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    const int n = k.n.value_or(int(k.data.size()));
    // Room past the capacity, all of it marked: the finder writes only the
    // records it returns.
    std::vector<PulseRec> out(std::size_t(std::max(k.capacity, 0) + 2), untouched());
    const int count = zul_AnalysPulse(k.polarity, k.data.data(), n, k.step, k.t0, k.minWidth, k.zero, k.amplitude,
                                      out.data(), k.capacity, k.trace, nullptr);
    ASSERT_EQ(count, int(k.pulses.size()));
    for (int p = 0; p < count; ++p) {
      SCOPED_TRACE("pulse " + std::to_string(p));
      expectPulse(k, k.pulses[std::size_t(p)], out[std::size_t(p)], k.data);
    }
    for (std::size_t p = std::size_t(count); p < out.size(); ++p) EXPECT_TRUE(isUntouched(out[p])) << "record " << p;
  }
}

// The overshoot's points in their order, on the pulse found above.
TEST(PulseFinder, OvershootPointsInOrder) {
  const auto d = overshoot();
  PulseRec r = untouched();
  ASSERT_EQ(zul_AnalysPulse(0, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, &r, 1, 0, nullptr), 1);
  EXPECT_LE(r.idx[3], r.idx[4]);
  EXPECT_LT(r.idx[4], r.idx[5]);
  EXPECT_GE(r.idx[12], r.idx[5]);
  EXPECT_GT(r.overshoot, 0);
  EXPECT_DOUBLE_EQ(r.val[4], 1.5);
}

// The abort flag is polled once per pulse of each pass, after the yield:
// set before the call nothing is found (both polarities skip the search);
// set from inside the run the pulses found so far are kept.
TEST(PulseFinder, AbortPolledOncePerPulse) {
  const auto d = record(200, {{10, 20, 1}, {40, 50, 1}, {70, 80, 1}, {100, 110, 1}, {130, 140, 1}});
  std::atomic<std::int16_t> stop{1};
  int yields = 0;
  const std::function<void()> countYields = [&] { ++yields; };
  std::vector<PulseRec> out(8, untouched());

  EXPECT_EQ(zul_AnalysPulse(0, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, out.data(), 8, 0, &stop, countYields), 0);
  EXPECT_EQ(yields, 1);
  yields = 0;
  EXPECT_EQ(zul_AnalysPulse(2, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, out.data(), 8, 0, &stop, countYields), 0);
  EXPECT_EQ(yields, 0);
  EXPECT_TRUE(isUntouched(out[0]));

  // Without a stop: one yield before each of the five pulses, and one more
  // before the search that finds the end of the data.
  stop = 0;
  EXPECT_EQ(zul_AnalysPulse(0, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, out.data(), 8, 0, &stop, countYields), 5);
  EXPECT_EQ(yields, 6);

  // "Stop" pressed while the third yield is served: two pulses kept.
  for (int polarity : {0, 2}) {
    SCOPED_TRACE(polarity);
    stop = 0;
    yields = 0;
    std::fill(out.begin(), out.end(), untouched());
    const std::function<void()> stopAtThird = [&] {
      if (++yields == 3) stop = 1;
    };
    EXPECT_EQ(zul_AnalysPulse(polarity, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, out.data(), 8, 0, &stop, stopAtThird),
              2);
    EXPECT_EQ(out[1].idx[1], 40);
    EXPECT_TRUE(isUntouched(out[2]));
  }

  // Without an abort flag the yield is never called.
  yields = 0;
  EXPECT_EQ(zul_AnalysPulse(0, d.data(), int(d.size()), 1, 0, 0, 0, 0.5, out.data(), 8, 0, nullptr, countYields), 5);
  EXPECT_EQ(yields, 0);
}

}  // namespace
