// The module as a digitizer of the sources on its inputs, through the
// driver: what the coupling, the bandwidth and the full scale make of a
// source, where a trigger event puts the record, and how a record travels
// into memory or files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/physics.h"
#include "stand_fixture.h"
#include "util/clock.h"

namespace {

using sim::Source;
using sim::SourceForm;

constexpr const char* kCarrier = "VXI0::1::INSTR";
constexpr double kDt = 4e-10;
constexpr int kSamples = 65536;
constexpr double kPi = std::numbers::pi;

struct Inputs {
  int coupling = 1;  // open
  int level = 0;     // 1.0 V full scale
  int filter = 0;    // 1 GHz
};

class Digitizer : public StandTest {
 protected:
  void SetUp() override {
    sim::useClock(&clock_);
    // Start the clock well away from 0, as a running system's is.
    clock_.advance(12345.678);
  }
  void TearDown() override {
    sim::useClock(nullptr);
    StandTest::TearDown();
  }

  void open(double noise = 0) {
    sim::Stand s = sim::defaultStand();
    s.resources[0].position(2).module.unit.noise = noise;
    install(std::move(s));
    ViSession cs = VI_NULL;
    ASSERT_EQ(nestdrv_init(kCarrier, 1, 1, &cs), VI_SUCCESS);
    ASSERT_EQ(kivodrv_init(kCarrier, 1, 1, &s_), VI_SUCCESS);
    ASSERT_EQ(kivodrv_connect(s_, cs, 2, 1, 1), VI_SUCCESS);
  }
  static sim::Module& module() { return sim::stand().resources[0].position(2).module; }
  void plug(int input, const Source& source) { module().sources[std::size_t(input)] = source; }

  // Both channels and the trigger input set up alike; a record of
  // `samples` at kDt with that pretrigger (seconds).
  void configure(const Inputs& in, int samples = kSamples, double pretrigger = 0) {
    double aux = 0;
    for (ViInt16 c = 0; c < 3; ++c)
      ASSERT_EQ(kivodrv_configInput(s_, c, 1, ViInt16(in.coupling), ViInt16(in.level), ViInt16(in.filter), &aux),
                VI_SUCCESS);
    double dt = kDt, time = samples * kDt;
    ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, &pretrigger), VI_SUCCESS);
    ASSERT_EQ(kivodrv_config(s_), VI_SUCCESS);
  }
  void triggerOn(int source, int event, int slope, double level1, double level2 = 0) {
    ASSERT_EQ(kivodrv_configTrigger(s_, 1), VI_SUCCESS);
    double durations[2] = {0, 0}, levels[2] = {level1, level2};
    ASSERT_EQ(kivodrv_configEvents(s_, ViInt16(source), ViInt16(event), ViInt16(slope), 0, nullptr, durations,
                                   levels),
              VI_SUCCESS);
  }
  // Polls for up to `seconds` of the stand clock; the ready state.
  ViInt16 waitReady(double seconds = 1.0) {
    ViInt16 ready = 0;
    const double t0 = clock_.monotonic();
    while (!ready && clock_.monotonic() - t0 < seconds) kivodrv_ready_Q(s_, &ready);
    return ready;
  }
  // Arms, waits and reads a channel's whole record into memory.
  std::vector<double> acquire(int channel) {
    EXPECT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
    EXPECT_EQ(waitReady(), 1);
    return read(channel);
  }
  std::vector<double> read(int channel) {
    std::vector<double> out(std::size_t(sim::measuring().samples));
    ViInt32 count = ViInt32(out.size());
    EXPECT_EQ(kivodrv_readWaveform(s_, ViInt16(channel), -1, 0, &count, 1, 0, nullptr, out.data(), nullptr, nullptr,
                                   nullptr),
              VI_SUCCESS);
    EXPECT_EQ(count, ViInt32(out.size()));
    return out;
  }
  // The record a channel gives with nothing on its input: the reading of
  // the set-up that every sample of a source record stands on.
  std::vector<double> reading(int channel) {
    const sim::Sources plugged = module().sources;
    module().sources = {};
    const bool trigger = sim::measuring().trigger;
    EXPECT_EQ(kivodrv_configTrigger(s_, 0), VI_SUCCESS);
    std::vector<double> r = acquire(channel);
    EXPECT_EQ(kivodrv_configTrigger(s_, trigger), VI_SUCCESS);
    module().sources = plugged;
    return r;
  }
  // Stand-clock time of sample i of the last record.
  static double sampleTime(int i) {
    const sim::Record& r = sim::measuring().record;
    return r.start + r.trigger + (i - r.pretrigger) * r.period;
  }
  // The cycle position of a source at sample i of the last record, exact
  // to far below a sample: the large product with the arming time is
  // taken with its rounding error, the rest in long double.
  static double cycle(const Source& s, int i) {
    const sim::Record& r = sim::measuring().record;
    const double hi = s.frequency * r.start, lo = std::fma(s.frequency, r.start, -hi);
    const long double c = (long double)(hi - std::floor(hi)) + lo +
                          (long double)s.frequency *
                              ((long double)r.trigger + (long double)(i - r.pretrigger) * r.period) +
                          s.phase / 360.0L;
    return double(c - std::floor(c));
  }

  util::FakeClock clock_{2026, 1, 1};
  ViSession s_ = VI_NULL;
};

// A sine through a first-order low-pass at fc: gain 1/sqrt(1 + (f/fc)^2)
// and lag atan(f/fc), on top of the reading.
TEST_F(Digitizer, ASineComesThroughTheBandwidthWithItsExactGainAndLag) {
  struct Case {
    double frequency, fc;
    int filter;
    double amplitude, offset, phase;
    double gain;  // expected |H|
  };
  const Case cases[] = {
      {470e6, 470e6, 1, 0.4, 0.1, 0, 1 / std::sqrt(2.0)},
      {1e9, 1e9, 0, 0.4, 0, 30, 1 / std::sqrt(2.0)},
      {1e6, 470e6, 1, 0.5, -0.2, 90, 1 / std::hypot(1.0, 1e6 / 470e6)},
      {235e6, 1e9, 0, 0.3, 0, -45, 1 / std::hypot(1.0, 0.235)},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    configure({.coupling = 1, .filter = c.filter});
    const std::vector<double> base = reading(0);
    const Source sine{SourceForm::Sine, c.amplitude, c.frequency, c.offset, c.phase};
    plug(0, sine);
    const std::vector<double> got = acquire(0);
    const double lag = std::atan(c.frequency / c.fc);
    double worst = 0;
    for (int i = 0; i < kSamples; ++i) {
      const double x = cycle(sine, i);
      const double expected = c.offset + c.gain * c.amplitude * std::sin(2 * kPi * x - lag);
      worst = std::max(worst, std::fabs(got[std::size_t(i)] - base[std::size_t(i)] - expected));
    }
    EXPECT_LT(worst, 1e-6);
  }
}

TEST_F(Digitizer, OtherFormsGetAFirstOrderResponse) {
  open();
  const double tau = 1 / (2 * kPi * 470e6);
  configure({.coupling = 1, .filter = 1});
  const std::vector<double> base = reading(0);
  // A square's edges rise as a step through the filter does:
  // from -A towards +A as 1 - 2 exp(-t / tau).
  const Source square{SourceForm::Square, 0.5, 1e6, 0.1, 0, 0.3};
  plug(0, square);
  std::vector<double> got = acquire(0);
  int nearEdges = 0;
  for (int i = 0; i < kSamples; ++i) {
    const double x = cycle(square, i);
    const double since = (x < square.duty ? x : x - square.duty) / square.frequency;
    const double sign = x < square.duty ? 1 : -1;
    const double expected = square.offset + sign * square.amplitude * (1 - 2 * std::exp(-since / tau));
    ASSERT_NEAR(got[std::size_t(i)] - base[std::size_t(i)], expected, 1e-6) << i;
    nearEdges += since < 3 * tau;
  }
  EXPECT_GT(nearEdges, 0);
  // A triangle's ramps come through late by tau, away from its corners.
  const Source triangle{SourceForm::Triangle, 0.6, 2e6, 0, 20};
  plug(0, triangle);
  got = acquire(0);
  int onRamps = 0;
  // The triangle at a cycle position, as the source gives it.
  const auto wave = [&](double x) {
    x -= std::floor(x);
    return triangle.amplitude * (x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4);
  };
  for (int i = 0; i < kSamples; ++i) {
    const double x = cycle(triangle, i);
    const double fromCorner = std::min(std::fabs(x - 0.25), std::fabs(x - 0.75)) / triangle.frequency;
    if (fromCorner < 40 * tau) continue;
    ++onRamps;
    ASSERT_NEAR(got[std::size_t(i)] - base[std::size_t(i)], wave(x - tau * triangle.frequency), 1e-6) << i;
  }
  EXPECT_GT(onRamps, kSamples / 2);
}

TEST_F(Digitizer, ClosedCouplingHoldsBackTheDcPart) {
  open();
  // Whole cycles in the record, so its mean is the source's.
  const double f = 8 / (kSamples * kDt);
  struct Case {
    Source source;
    double dc;  // what the open input passes beyond the closed one
  };
  const Case cases[] = {
      {{SourceForm::Sine, 0.3, f, 0.25}, 0.25},
      {{SourceForm::Square, 0.4, f, 0, 0, 0.25}, -0.2},
      {{SourceForm::Pulse, 0.4, f, 0.1, 0, 0.25}, 0.2},
      {{SourceForm::Triangle, 0.2, f, -0.3}, -0.3},
      {{SourceForm::Dc, 0.2, 0, 0.1}, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(sim::sourceText(c.source));
    plug(0, c.source);
    configure({.coupling = 1});
    const std::vector<double> open = acquire(0);
    configure({.coupling = 0});
    const std::vector<double> closed = acquire(0);
    const std::vector<double> base = reading(0);
    // Same source, same times on the stand clock: the records are taken
    // at different times, so compare their means.
    double sumOpen = 0, sumClosed = 0, sumBase = 0;
    for (int i = 0; i < kSamples; ++i) {
      sumOpen += open[std::size_t(i)];
      sumClosed += closed[std::size_t(i)];
      sumBase += base[std::size_t(i)];
    }
    EXPECT_NEAR((sumClosed - sumBase) / kSamples, 0.0, 1e-3);
    EXPECT_NEAR((sumOpen - sumClosed) / kSamples, c.dc, 1e-3);
  }
}

TEST_F(Digitizer, SamplesClipAtTheInputsFullScale) {
  open();
  plug(0, {SourceForm::Sine, 3, 1e6});
  for (int level : {0, 1}) {
    configure({.level = level});
    const std::vector<double> got = acquire(0);
    const double scale = sim::kInputScale[std::size_t(level)];
    EXPECT_EQ(*std::max_element(got.begin(), got.end()), scale) << level;
    EXPECT_EQ(*std::min_element(got.begin(), got.end()), -scale) << level;
  }
}

TEST_F(Digitizer, NoiseAddsItsRmsAndAnyPieceReadsAsTheWhole) {
  open(2.0);
  plug(0, {SourceForm::Sine, 0.3, 7e6});
  configure({});
  ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
  ASSERT_EQ(waitReady(), 1);
  const std::vector<double> noisy = read(0);
  const sim::Record& r = sim::measuring().record;
  // The same record without noise.
  sim::Record quiet = r;
  quiet.sigma = {0, 0};
  std::vector<double> clean(kSamples);
  sim::recordSamples(quiet, 0, 0, kSamples, clean.data());
  double sum = 0, sum2 = 0;
  for (int i = 0; i < kSamples; ++i) {
    const double e = noisy[std::size_t(i)] - clean[std::size_t(i)];
    sum += e;
    sum2 += e * e;
  }
  const double sigma = 2.0 * sim::kInputScale[0] / 2048;
  EXPECT_NEAR(sum / kSamples, 0, 4 * sigma / std::sqrt(double(kSamples)));
  EXPECT_NEAR(std::sqrt(sum2 / kSamples), sigma, 0.02 * sigma);
  // Pieces that start and end anywhere read the same samples.
  for (int from : {1, 4095, 4097, 30001}) {
    std::vector<double> piece(9000);
    sim::recordSamples(r, 0, from, 9000, piece.data());
    EXPECT_TRUE(std::equal(piece.begin(), piece.end(), noisy.begin() + from)) << from;
  }
}

// The signal the trigger watches at sample i: the sample without the
// sub-cores' spread, as the mean reading plus the source.
double traced(const std::vector<double>& got, const std::vector<double>& base, int i) {
  const double mean = (base[0] + base[1] + base[2] + base[3]) / 4;
  return got[std::size_t(i)] - base[std::size_t(i)] + mean;
}

TEST_F(Digitizer, AnEdgePutsItsCrossingAtThePretriggerSample) {
  struct Case {
    const char* what;
    int input;  // where the source is; the trigger watches it
    Source source;
    int slope;
    double level;
    int pretrigger;  // samples
  };
  const Case cases[] = {
      {"sine rising", 0, {SourceForm::Sine, 0.5, 3e6}, 1, 0.2, 1000},
      {"sine falling", 0, {SourceForm::Sine, 0.5, 3e6, 0, 40}, 0, -0.1, 20000},
      {"square rising", 1, {SourceForm::Square, 0.4, 1e6, 0, 0, 0.2}, 1, 0.05, 64},
      {"triangle falling", 1, {SourceForm::Triangle, 0.3, 5e5}, 0, 0.25, 0},
      {"pulse at the end", 0, {SourceForm::Pulse, 0.6, 2e5, -0.2}, 1, 0.0, kSamples - 1},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    module().sources = {};
    configure({}, kSamples, c.pretrigger * kDt);
    const std::vector<double> base = reading(c.input);
    plug(c.input, c.source);
    triggerOn(c.input, sim::kEventEdge, c.slope, c.level);
    const double armed = clock_.monotonic();
    const std::vector<double> got = acquire(c.input);
    const int p = c.pretrigger;
    EXPECT_NEAR(traced(got, base, p), c.level, 1e-6);
    if (p > 0) {
      if (c.slope) EXPECT_LT(traced(got, base, p - 1), c.level);
      else EXPECT_GT(traced(got, base, p - 1), c.level);
    }
    // No sample from before the arming.
    EXPECT_GE(sampleTime(0), armed - 1e-12);
  }
}

// A record at the program trigger meets its sources where the time of its
// arming finds them; with their phase counting from each arming, every such
// record is the same.
TEST_F(Digitizer, SourcesCountedFromEachArmingGiveTheSameRecordEveryTime) {
  open();
  configure({}, 4096);
  plug(0, {SourceForm::Sine, 0.5, 3.3e6, 0, 30});
  plug(1, {SourceForm::Square, 0.4, 1.1e6, 0, 0, 0.3});
  for (const sim::SourceClock clock : {sim::SourceClock::Stand, sim::SourceClock::Arming}) {
    const bool arming = clock == sim::SourceClock::Arming;
    SCOPED_TRACE(arming ? "from each arming" : "from the stand's clock");
    module().unit.sourceClock = clock;
    for (int channel = 0; channel < 2; ++channel) {
      const std::vector<double> first = acquire(channel);
      clock_.advance(0.1234567);
      const std::vector<double> second = acquire(channel);
      EXPECT_EQ(first == second, arming) << "channel " << channel + 1;
    }
  }
}

TEST_F(Digitizer, TheTriggerInputAndTheWindowEvent) {
  open();
  configure({}, kSamples, 500 * kDt);
  const std::vector<double> base = reading(0);
  // The trigger input's sine, and the same sine on input 1: the record of
  // input 1 crosses where the trigger input did.
  const Source sine{SourceForm::Sine, 0.5, 4e6, 0, 10};
  plug(2, sine);
  plug(0, sine);
  triggerOn(2, sim::kEventEdge, 1, 0.3);
  std::vector<double> got = acquire(0);
  const double mean = traced(base, base, 0);
  EXPECT_NEAR(traced(got, base, 500) - mean, 0.3, 1e-6);

  // Leaving the band between the levels, given either way round: the first
  // exit is through the level the sine reaches first.
  for (const auto& levels : {std::array<double, 2>{-0.2, 0.35}, std::array<double, 2>{0.35, -0.2}}) {
    plug(2, {});
    triggerOn(0, sim::kEventWindow, 0, mean + levels[0], mean + levels[1]);
    got = acquire(0);
    const double at = traced(got, base, 500) - mean;
    const double before = traced(got, base, 499) - mean;
    EXPECT_TRUE(std::fabs(at - 0.35) < 1e-6 || std::fabs(at + 0.2) < 1e-6) << at;
    EXPECT_GT(before, -0.2);
    EXPECT_LT(before, 0.35);
  }
}

TEST_F(Digitizer, AnEventThatNeverComesKeepsWaitingUntilForced) {
  open();
  configure({}, kSamples, 100 * kDt);
  struct Case {
    const char* what;
    Source source;
    double level;
  };
  const Case cases[] = {
      {"nothing plugged", {}, 0.0},
      {"dc", {SourceForm::Dc, 0.2, 0}, 0.1},
      {"above the swing", {SourceForm::Sine, 0.2, 1e6}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plug(0, c.source);
    triggerOn(0, sim::kEventEdge, 1, c.level);
    ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
    EXPECT_EQ(waitReady(5.0), 0);
    std::vector<double> buf(16);
    ViInt32 count = 16;
    EXPECT_EQ(kivodrv_readWaveform(s_, 0, -1, 0, &count, 1, 0, nullptr, buf.data(), nullptr, nullptr, nullptr),
              VI_ERROR_TMO);
    // A forced trigger: the record is taken from now on.
    const double forced = clock_.monotonic();
    ASSERT_EQ(kivodrv_trigger_auto(s_), VI_SUCCESS);
    EXPECT_EQ(waitReady(), 1);
    EXPECT_NEAR(sampleTime(100), forced, 1e-12);
    EXPECT_EQ(read(0).size(), std::size_t(kSamples));
  }
  // Forcing a module that was not armed arms it and triggers at once.
  ASSERT_EQ(kivodrv_stop(s_), VI_SUCCESS);
  ASSERT_EQ(kivodrv_trigger_auto(s_), VI_SUCCESS);
  EXPECT_EQ(waitReady(), 1);
}

// The stand lists every record read, with how it triggered, for the exit
// report of a whole program's run.
TEST_F(Digitizer, TheStandListsEveryRecordReadWithItsTrigger) {
  open();
  configure({}, 1024);
  sim::stand().clearLog();
  acquire(0);  // trigger off: the program trigger
  plug(0, {SourceForm::Sine, 0.5, 1e6});
  triggerOn(0, sim::kEventEdge, 1, 0.1);
  acquire(1);  // the sine crosses 0.1 V rising
  triggerOn(0, sim::kEventEdge, 1, 0.9);
  ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
  EXPECT_EQ(waitReady(), 0);
  ASSERT_EQ(kivodrv_trigger_auto(s_), VI_SUCCESS);
  EXPECT_EQ(waitReady(), 1);
  read(0);
  const std::vector<std::string>& records = sim::stand().records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].substr(records[0].find(" channel")), " channel 1 samples 1024 period 4e-10 trigger program");
  EXPECT_EQ(records[1].substr(records[1].find(" channel")), " channel 2 samples 1024 period 4e-10 trigger event");
  EXPECT_EQ(records[2].substr(records[2].find(" channel")), " channel 1 samples 1024 period 4e-10 trigger forced");
}

// The transfer's progress callbacks and what it wrote.
struct Progress {
  std::vector<ViInt32> moved;
  ViInt32 total = 0;
  std::size_t abortAt = 0;  // 0: never
};

ViStatus onProgress(ViSession, void* data, ViInt32 total, ViInt32 moved) {
  auto& p = *static_cast<Progress*>(data);
  p.total = total;
  p.moved.push_back(moved);
  return p.moved.size() == p.abortAt ? DRV_WARN_TRANSFER_ABORT : VI_SUCCESS;
}

std::vector<double> contents(std::FILE* f) {
  std::fflush(f);
  std::vector<double> out(std::size_t(std::ftell(f)) / sizeof(double));
  std::rewind(f);
  EXPECT_EQ(std::fread(out.data(), sizeof(double), out.size(), f), out.size());
  return out;
}

TEST_F(Digitizer, ReadsGoInPiecesWithTheEnvelopeAndCanBeAborted) {
  open(1.0);
  constexpr int kLong = (1 << 20) + 1600;  // 1,050,176 samples
  plug(0, {SourceForm::Square, 0.4, 3.3e5});
  configure({}, kLong);
  ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
  ASSERT_EQ(waitReady(), 1);
  for (const std::size_t abortAt : {std::size_t(0), std::size_t(3)}) {
    SCOPED_TRACE(abortAt);
    std::FILE* data = std::tmpfile();
    std::FILE* envelope = std::tmpfile();
    ASSERT_TRUE(data && envelope);
    Progress progress;
    progress.abortAt = abortAt;
    ViInt32 count = kLong + 5;
    double value = -123;
    const ViStatus status =
        kivodrv_readWaveform(s_, 0, -1, 0, &count, 2, 0, &value, data, envelope, onProgress, &progress);
    const int expected = abortAt ? int(abortAt) * 65536 : kLong;
    EXPECT_EQ(status, abortAt ? DRV_WARN_TRANSFER_ABORT : VI_SUCCESS);
    EXPECT_EQ(count, expected);
    EXPECT_EQ(progress.total, kLong);
    ASSERT_EQ(progress.moved.size(), abortAt ? abortAt : std::size_t(kLong + 65535) / 65536);
    ViInt32 last = 0;
    for (ViInt32 m : progress.moved) {
      EXPECT_GT(m, last);
      EXPECT_LE(m - last, 65536);
      last = m;
    }
    EXPECT_EQ(last, expected);

    const std::vector<double> samples = contents(data);
    const std::vector<double> outline = contents(envelope);
    ASSERT_EQ(samples.size(), std::size_t(expected));
    // Block k of 1024 samples: its minimum when k is even, else its maximum.
    ASSERT_EQ(outline.size(), (samples.size() + 1023) / 1024);
    for (std::size_t k = 0; k < outline.size(); ++k) {
      const auto from = samples.begin() + std::ptrdiff_t(k * 1024);
      const auto to = samples.begin() + std::ptrdiff_t(std::min(samples.size(), k * 1024 + 1024));
      ASSERT_EQ(outline[k], k % 2 ? *std::max_element(from, to) : *std::min_element(from, to)) << k;
    }
    if (abortAt) {
      EXPECT_EQ(value, -123) << "an aborted transfer delivers no value";
    } else {
      // The file holds the record as memory gets it, and its mean.
      const std::vector<double> whole = read(0);
      EXPECT_TRUE(whole == samples);
      double sum = 0;
      for (double v : whole) sum += v;
      EXPECT_NEAR(value, sum / kLong, 1e-12);
    }
    std::fclose(data);
    std::fclose(envelope);
  }
}

}  // namespace
