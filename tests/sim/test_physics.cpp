// The simulated module's measuring physics against its hidden truth: the
// records an acquisition makes, the direction and size of each register's
// effect, the codes that cancel each hidden error, the comparators, the
// generators, and how acquisitions end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "drivers/kivodrv.h"
#include "drivers/nestdrv.h"
#include "sim/physics.h"
#include "sim/stand_file.h"
#include "stand_fixture.h"
#include "util/clock.h"

namespace {

// Carrier resource for both sessions; the module is at position 2, as open() connects it.
constexpr const char* kPhysicsCarrier = "VXI0::1::INSTR";
// Record length used by configure(): 32768 samples per core, which fixes the noise term in the
// slack of the ideal-codes test.
constexpr int kPhysicsSamples = 65536;

// One acquisition as acquire() returns it: the full record, the value the driver reports for it,
// and the mean of each core.
struct Shot {
  std::vector<double> samples;
  double value = 0;
  double a = 0, b = 0;  // means of the odd (core A) and even (core B) samples
};

// Fixture that routes the simulator's time through clock_, installs a stand with a chosen unit,
// and keeps the module session in s_ for every helper.
class Physics : public StandTest {
 protected:
  // Polls of kivodrv_ready_Q advance this clock, so acquisition end times are measured in fake
  // time and the tests never really wait.
  void SetUp() override { sim::useClock(&clock_); }
  void TearDown() override {
    // The simulator's clock is cleared before the base teardown, so the simulator holds no pointer
    // to clock_ once the fixture goes away.
    sim::useClock(nullptr);
    StandTest::TearDown();
  }

  // The default stand with a unit set up so, and a connected session.
  ViSession open(sim::UnitSetup unit = {}) {
    // The unit setup goes into the module before install(), so the hidden truth is drawn from its
    // seed. Its fields, as the stand-file test lists them, are seed, noise, acquisition and source
    // clock.
    sim::Stand s = sim::defaultStand();
    s.resources[0].position(2).module.unit = unit;
    install(std::move(s));
    ViSession cs = VI_NULL;
    EXPECT_EQ(nestdrv_init(kPhysicsCarrier, 1, 1, &cs), VI_SUCCESS);
    // Each call replaces s_ with the new module session, and every helper uses whichever session
    // was opened last.
    EXPECT_EQ(kivodrv_init(kPhysicsCarrier, 1, 1, &s_), VI_SUCCESS);
    EXPECT_EQ(kivodrv_connect(s_, cs, 2, 1, 1), VI_SUCCESS);
    return s_;
  }
  // The installed module's measuring state, used to check what the driver actually sent.
  static sim::ModuleState& state() { return sim::measuring(); }

  // Path, input and a record of kPhysicsSamples samples.
  void configure(int path, int channel, int level = 0, int filter = 0) {
    // A record time of kPhysicsSamples base periods gives exactly 65536 samples. configTime takes
    // pointers because it writes back the values it adjusted.
    double aux = 0, dt = sim::kBasePeriod, time = kPhysicsSamples * sim::kBasePeriod;
    // Mode, then path, then input, then time base, all before any acquisition.
    ASSERT_EQ(kivodrv_configMode(s_, 0), VI_SUCCESS);
    ASSERT_EQ(kivodrv_configModeMeas(s_, ViInt16(path)), VI_SUCCESS);
    ASSERT_EQ(kivodrv_configInput(s_, ViInt16(channel), 1, 0, ViInt16(level),
                                  ViInt16(filter), &aux),
              VI_SUCCESS);
    ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, &aux), VI_SUCCESS);
  }
  void zero(int reg, int code) {
    ASSERT_EQ(kivodrv_setRG_OFF(s_, ViInt16(reg), ViInt16(code)), VI_SUCCESS);
  }
  // ADC words of core A and B: signed OFFSET values and RANGE codes.
  void adc(int channel, int level, int offA, int rangeA, int offB, int rangeB) {
    // Eight words per channel and level: OFFSET, RANGE and 0 for core A, the same three for core
    // B, then two zeros. OFFSET values are given as sign and magnitude.
    const ViUInt16 w[8] = {sim::toSignMagnitude(offA),
                           ViUInt16(rangeA),
                           0,
                           sim::toSignMagnitude(offB),
                           ViUInt16(rangeB),
                           0,
                           0,
                           0};
    ASSERT_EQ(kivodrv_setRG_ADC(s_, ViInt16(channel), ViInt16(level), 0, w),
              VI_SUCCESS);
  }
  void dc(int output, double volts) {
    // Mode 1 with one value holds output `output` at a steady `volts`.
    ASSERT_EQ(kivodrv_setGenerator(s_, ViInt16(output), 1, 0, 1, &volts, 0.001),
              VI_SUCCESS);
  }
  // stop, config, trigger, poll until ready, read the whole record.
  Shot acquire(int channel) {
    Shot shot;
    // Stopping first drops any earlier record, so the read cannot return a record made before the
    // latest configuration.
    EXPECT_EQ(kivodrv_stop(s_), VI_SUCCESS);
    EXPECT_EQ(kivodrv_config(s_), VI_SUCCESS);
    EXPECT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
    ViInt16 ready = 0;
    // At most 100 polls. A unit that never finishes leaves ready at 0 here, and the expectation
    // below fails instead of the loop hanging.
    for (int i = 0; i < 100 && !ready; ++i) kivodrv_ready_Q(s_, &ready);
    EXPECT_EQ(ready, 1);
    shot.samples.assign(kPhysicsSamples, 0.0);
    ViInt32 count = kPhysicsSamples;
    EXPECT_EQ(kivodrv_readWaveform(s_, ViInt16(channel), -1, 0, &count, 1, 0,
                                   &shot.value, shot.samples.data(), nullptr,
                                   nullptr, nullptr),
              VI_SUCCESS);
    EXPECT_EQ(count, kPhysicsSamples);
    // Sample j goes to sum[j % 2]: odd samples are core A and even ones core B, 32768 of each.
    double sum[2] = {0, 0};
    for (std::size_t j = 0; j < shot.samples.size(); ++j)
      sum[j % 2] += shot.samples[j];
    shot.a = sum[1] / (kPhysicsSamples / 2);
    shot.b = sum[0] / (kPhysicsSamples / 2);
    return shot;
  }
  // Reads register 10 of the module through the carrier driver on the module session; the
  // comparator test masks its bits 0x100 and 0x200.
  ViUInt16 reg10() {
    ViUInt16 v = 0;
    EXPECT_EQ(nestdrv_m_in16(s_, 10, &v), VI_SUCCESS);
    return v;
  }

  util::FakeClock clock_{2026, 1, 1};
  ViSession s_ = VI_NULL;
};

// One calibration set-up: what it measures, the inputs of its offset and
// range passes, their targets and the band a search must be able to hit.
struct MeasSetup {
  const char* name;
  // Path 0 is the digitizer and path 1 serves amplitude and phase; the level picks between the two
  // digitizer input levels named in kSetups.
  int path, channel, level;
  // The targets are the readings the offset pass and the range pass aim at. The tolerances are
  // half-widths of the bands a search accepts for the zero code and for the ADC codes.
  double offsetTarget, rangeTarget, zeroTol, adcTol;
};
// Four digitizer set-ups, one for each channel at each level, then path 1 on channel 0 for
// amplitude and on channel 1 for phase.
const MeasSetup kSetups[] = {
    {"digitizer ch1 10 dBm", 0, 0, 0, 0.0, 0.9, 0.0012, 0.001},
    {"digitizer ch1 0 dBm", 0, 0, 1, 0.0, 0.3, 0.0004, 0.00032},
    {"digitizer ch2 10 dBm", 0, 1, 0, 0.0, 0.9, 0.0012, 0.001},
    {"digitizer ch2 0 dBm", 0, 1, 1, 0.0, 0.3, 0.0004, 0.00032},
    {"amplitude", 1, 0, 0, 0.0, 15.0, 0.06, 0.03},
    {"phase", 1, 1, 0, -88.0, 0.0, 0.2, 0.09},
};

// Adds to Physics what each set-up needs: its inputs, its starting range code and its zero
// register.
class Setups : public Physics {
 protected:
  // The offset pass's input (range = false) or the range pass's.
  void input(const MeasSetup& u, bool range) {
    // Digitizer set-ups drive their own channel from the DC generator: 0 V for the offset pass and
    // the range target for the range pass.
    if (u.path == 0) {
      dc(u.channel, range ? u.rangeTarget : 0.0);
      return;
    }
    sim::Bench b;
    // Path 1 uses the bench instead. The quadrature device is used only for the phase offset pass,
    // and the attenuator only for the amplitude range pass.
    b.device = u.channel == 1 && !range ? sim::RfDevice::Quadrature
                                        : sim::RfDevice::InPhase;
    b.attenuator = u.channel == 0 && range;
    sim::setBench(b);
  }
  static double rangeStart(const MeasSetup& u) {
    // The digitizer's starting code depends on the level, while path 1's depends on the channel.
    return u.path == 0 ? sim::kRangeStartDigitizer[std::size_t(u.level)]
                       : sim::kRangeStartIf[std::size_t(u.channel)];
  }
  // Registers 0 and 1 serve the digitizer channels, and 2 and 3 serve path 1. For example, phase
  // (path 1, channel 1) maps to 1 + 2 × 1 = 3.
  static int zeroRegister(const MeasSetup& u) { return u.channel + 2 * u.path; }
};

TEST_F(Setups, IdealCodesMakeBothCoresReadTrue) {
  // Each pass reopens the stand with seed 7, once without noise and once with it, so both passes
  // share one hidden truth.
  for (double noise : {0.0, 1.0}) {
    open({7, noise});
    const sim::UnitTruth t = sim::moduleTruth();
    for (const MeasSetup& u : kSetups) {
      SCOPED_TRACE(std::string(u.name) + (noise ? ", noisy" : ""));
      configure(u.path, u.channel, u.level);
      // The zero code is rounded first, and the ADC codes are computed for that rounded code,
      // since the ideal ADC codes depend on the zero actually sent.
      const int z = int(std::lround(t.zeroCode(u.path, u.channel, u.level, 0)));
      const sim::AdcIdeal ideal = t.adcCodes(u.path, u.channel, u.level, z);
      zero(zeroRegister(u), z);
      adc(u.channel, u.level, int(std::lround(ideal.offset[0])),
          int(std::lround(ideal.range[0])), int(std::lround(ideal.offset[1])),
          int(std::lround(ideal.range[1])));
      const double offsetStep =
          u.path == 0 ? sim::kOffsetStepDigitizer[std::size_t(u.level)]
                      : sim::kOffsetStepIf[std::size_t(u.channel)];
      for (bool range : {false, true}) {
        input(u, range);
        const double target = range ? u.rangeTarget : u.offsetTarget;
        // Half a code of each word, and six sigma of the noise of a mean of
        // 32768 samples.
        const double pivot =
            u.path == 0 ? 0.0 : sim::kIfPivot[std::size_t(u.channel)];
        const double lsb = u.path == 0
                               ? sim::kInputScale[std::size_t(u.level)] / 2048
                               : (u.channel == 0 ? 0.01 : 0.05);
        // The slack adds three terms. First, half a step of the offset word. Second, half a step
        // of the range word scaled by the target's distance from the pivot plus one. Third, six
        // sigma of a 32768-sample mean, that is noise × lsb / √32768.
        const double slack =
            0.5 * offsetStep +
            0.5 * sim::kRangeStep * (std::fabs(target - pivot) + 1) +
            6 * noise * lsb / std::sqrt(kPhysicsSamples / 2.0);
        const Shot shot = acquire(u.channel);
        EXPECT_NEAR(shot.a, target, slack) << "core A, range " << range;
        EXPECT_NEAR(shot.b, target, slack) << "core B, range " << range;
        // Both cores contribute equal sample counts, so the record's value is the plain average of
        // the two core means.
        EXPECT_NEAR(shot.value, (shot.a + shot.b) / 2, 1e-9);
        if (noise && u.path == 0) {
          // The samples scatter by about one step of 1/2048 of full scale.
          double sq = 0;
          // Uses only core A's samples, measured against core A's mean; with noise 1 their spread
          // must come out at one lsb.
          for (std::size_t j = 1; j < shot.samples.size(); j += 2)
            sq += std::pow(shot.samples[j] - shot.a, 2);
          const double rms = std::sqrt(sq / (kPhysicsSamples / 2));
          EXPECT_NEAR(rms, sim::kInputScale[std::size_t(u.level)] / 2048, 1e-5);
        }
      }
    }
  }
}

// The zero-offset search keeps the largest code reading at or above the
// target, and its band must hold that code.
TEST_F(Setups, ZeroCodeStraddlesTheTargetWithinTheBand) {
  // Seed 11. Digitizer set-ups are tried with filter 0 and filter 1, path 1 with filter 0 only.
  open({11});
  const sim::UnitTruth t = sim::moduleTruth();
  for (const MeasSetup& u : kSetups)
    for (int filter = 0; filter <= (u.path == 0 ? 1 : 0); ++filter) {
      SCOPED_TRACE(std::string(u.name) + ", filter " + std::to_string(filter));
      configure(u.path, u.channel, u.level, filter);
      const double start = rangeStart(u);
      // Both cores hold OFFSET 0 and the set-up's starting RANGE code, the state the zero search
      // starts from.
      adc(u.channel, u.level, 0, int(start), 0, int(start));
      input(u, false);
      const double ideal = t.zeroCode(u.path, u.channel, u.level, filter);
      // The floor of the ideal code reads at or above the target, and the next code reads below
      // it, so the reading falls as the zero code rises.
      const int code = int(std::floor(ideal));
      zero(zeroRegister(u), code);
      const double at = acquire(u.channel).value;
      zero(zeroRegister(u), code + 1);
      const double above = acquire(u.channel).value;
      EXPECT_GE(at, u.offsetTarget);
      EXPECT_LT(above, u.offsetTarget);
      // If one code moved the reading by 2 × zeroTol or more, a band of ±zeroTol could fall
      // between two codes and no code would land in it.
      EXPECT_LT(at - above, 2 * u.zeroTol) << "one code is wider than the band";
      if (u.path == 1) {
        // Only the path's own register (channel + 2) moves its reading.
        zero(u.channel, 0);
        // Register u.channel belongs to the digitizer channel of the same number. Clearing it must
        // leave the path-1 reading exactly unchanged.
        EXPECT_EQ(acquire(u.channel).value, above);
      }
    }
}

TEST_F(Setups, AdcCodesStraddleTheTargetsWithinTheBand) {
  open({23});
  const sim::UnitTruth t = sim::moduleTruth();
  for (const MeasSetup& u : kSetups) {
    SCOPED_TRACE(u.name);
    configure(u.path, u.channel, u.level);
    const int z = int(std::floor(t.zeroCode(u.path, u.channel, u.level, 0)));
    zero(zeroRegister(u), z);
    const sim::AdcIdeal ideal = t.adcCodes(u.path, u.channel, u.level, z);
    const auto floorOf = [](double v) { return int(std::floor(v)); };
    // RANGE codes are rounded and OFFSET codes floored, so each OFFSET check starts on the code
    // just below the ideal one.
    const int rA = int(std::lround(ideal.range[0]));
    const int rB = int(std::lround(ideal.range[1]));
    const int oA = floorOf(ideal.offset[0]), oB = floorOf(ideal.offset[1]);

    // OFFSET: the reading rises with the signed value, and the ideal value
    // lies between two neighbouring codes; 8 codes (one search step) are
    // narrower than the band.
    input(u, false);
    adc(u.channel, u.level, oA, rA, oB, rB);
    const Shot low = acquire(u.channel);
    adc(u.channel, u.level, oA + 1, rA, oB + 1, rB);
    const Shot high = acquire(u.channel);
    // Eight codes make one search step. The change they cause must be positive and narrower than
    // the band 2 × adcTol.
    adc(u.channel, u.level, oA + 8, rA, oB + 8, rB);
    const Shot eight = acquire(u.channel);
    EXPECT_LE(low.a, u.offsetTarget);
    EXPECT_GT(high.a, u.offsetTarget);
    EXPECT_LE(low.b, u.offsetTarget);
    EXPECT_GT(high.b, u.offsetTarget);
    EXPECT_GT(eight.a - low.a, 0.0);
    EXPECT_LT(eight.a - low.a, 2 * u.adcTol);

    // RANGE: the gain falls as the code rises; the ideal code makes the
    // range input read exactly its distance from the offset input above it.
    const double span = u.rangeTarget - u.offsetTarget;
    // For one RANGE code set on both cores, returns each core's difference between the range-pass
    // and offset-pass readings.
    const auto gainSpan = [&](int range) {
      adc(u.channel, u.level, oA, range, oB, range);
      input(u, false);
      const Shot off = acquire(u.channel);
      input(u, true);
      const Shot on = acquire(u.channel);
      return std::array<double, 2>{on.a - off.a, on.b - off.b};
    };
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "core A" : "core B");
      // The floor of the ideal RANGE code still gives at least the target span, while one code
      // more gives less, so gain falls as the code rises. A 16-code move must change the span by a
      // positive amount below 2 × adcTol.
      const int r = floorOf(ideal.range[std::size_t(k)]);
      EXPECT_GE(gainSpan(r)[std::size_t(k)], span);
      EXPECT_LT(gainSpan(r + 1)[std::size_t(k)], span);
      const double step =
          gainSpan(r)[std::size_t(k)] - gainSpan(r + 16)[std::size_t(k)];
      EXPECT_GT(step, 0.0);
      EXPECT_LT(step, 2 * u.adcTol);
    }
  }
}

TEST_F(Physics, SameSeedSameUnitOtherSeedOtherUnit) {
  // unitTruth depends only on the seed: seed 5 twice gives the same hidden errors, and seed 6
  // gives different ones.
  const sim::UnitTruth a = sim::unitTruth(5), b = sim::unitTruth(5),
                       c = sim::unitTruth(6);
  EXPECT_EQ(a.inputOffset, b.inputOffset);
  EXPECT_EQ(a.trigZero, b.trigZero);
  EXPECT_NE(a.inputOffset, c.inputOffset);
  EXPECT_NE(a.gipf[1].zeroCode, c.gipf[1].zeroCode);

  // The module follows its unit's seed, noise included.
  std::vector<double> readings;
  // Each pass reinstalls the stand with noise 1. Identical readings for the two seed-5 passes show
  // that the noise is drawn from the seed too.
  for (std::uint32_t seed : {5u, 5u, 6u}) {
    open({seed, 1.0});
    EXPECT_EQ(sim::moduleTruth().zeroStep, sim::unitTruth(seed).zeroStep);
    configure(0, 0);
    readings.push_back(acquire(0).value);
  }
  EXPECT_EQ(readings[0], readings[1]);
  EXPECT_NE(readings[0], readings[2]);
}

TEST_F(Physics, DcGeneratorFormulasGiveBackTheTruth) {
  open({3});
  const sim::UnitTruth t = sim::moduleTruth();
  for (int slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    const double u = slot == 0 ? 0.3 : 1.0;
    // Drives output 2 in mode 1 with slot + 1 as the third argument and three equal codes; the
    // return value is what the simulated voltmeter reads.
    const auto send = [&](double code) {
      const double v[3] = {code, code, code};
      EXPECT_EQ(kivodrv_setGenerator(s_, 2, 1, ViInt16(slot + 1), 3, v, 0.001),
                VI_SUCCESS);
      return sim::kalibrVolts();
    };
    // Zero: the voltmeter's reading in codes, with the true gain.
    const double z = 65536 * send(32768) / 2.5 * t.gnptKPlus(slot);
    EXPECT_NEAR(z, t.gnptZero(slot), 1e-9);
    // The code for +u volts is 65536 × u / 2.5 above mid, less the zero; for u = 0.3 that is
    // 7864.32 + 32768 − z. The minus code mirrors it below mid.
    const double plus = send(65536 * u / 2.5 + 32768 - z);
    const double minus = send(-65536 * u / 2.5 + 32768 - z);
    // Codes are whole: half a code of 38 uV is all that is left.
    EXPECT_NEAR(u / plus, t.gnptKPlus(slot), 2e-4);
    EXPECT_NEAR(u / -minus, t.gnptKMinus(slot), 2e-4);
    // Switching the generator off brings the voltmeter to exactly 0.
    ASSERT_EQ(kivodrv_offGenerator(s_), VI_SUCCESS);
    EXPECT_EQ(sim::kalibrVolts(), 0.0);
  }
  // 70000 is above 65535, the largest 16-bit code, and is refused as the values parameter.
  const double bad[1] = {70000};
  EXPECT_EQ(kivodrv_setGenerator(s_, 2, 1, 1, 1, bad, 0.001),
            VI_ERROR_PARAMETER6);
}

TEST_F(Physics, PulseGeneratorCodesTakeEffectAtConfigGen) {
  open({9});
  const sim::UnitTruth t = sim::moduleTruth();
  configure(0, 0);
  // Sends the offset code to CAL register 1 and the gain code to register 2, applies both with
  // configGen, and returns one acquisition's reading.
  const auto read = [&](ViUInt16 offset, ViUInt16 gain) {
    EXPECT_EQ(kivodrv_setRG_CAL(s_, 1, offset), VI_SUCCESS);
    EXPECT_EQ(kivodrv_setRG_CAL(s_, 2, gain), VI_SUCCESS);
    EXPECT_EQ(kivodrv_configGen(s_), VI_SUCCESS);
    return acquire(0).value;
  };
  for (int slot = 1; slot <= 2; ++slot) {
    SCOPED_TRACE(slot);
    // A flat pulse waveform of 512s, so only the offset code moves the reading.
    const double flat[3] = {512, 512, 512};
    ASSERT_EQ(kivodrv_setGenerator(s_, 0, 2, ViInt16(slot + 1), 3, flat, 8e-8),
              VI_SUCCESS);
    // The offset search: the reading rises with the code.
    const auto s0 = ViUInt16(std::floor(t.gipfOffsetCode(slot)));
    EXPECT_LT(read(s0, 0x2CFE), 0.0);
    EXPECT_GT(read(ViUInt16(s0 + 1), 0x2CFE), 0.0);
    // A code sent without configGen changes nothing.
    EXPECT_EQ(kivodrv_setRG_CAL(s_, 1, 0), VI_SUCCESS);
    EXPECT_GT(acquire(0).value, 0.0);

    // A waveform with one nonzero point whose height depends on the slot. The gain code is
    // computed for s0 + 1, the offset code the test uses from here on.
    const double wave[3] = {slot == 1 ? 62.0 : 332.0, 0, 0};
    ASSERT_EQ(kivodrv_setGenerator(s_, 0, 2, ViInt16(slot + 1), 3, wave, 8e-8),
              VI_SUCCESS);
    const auto g0 = ViUInt16(std::floor(t.gipfGainCode(slot, s0 + 1)));
    EXPECT_LT(read(ViUInt16(s0 + 1), g0), 0.9);
    EXPECT_GT(read(ViUInt16(s0 + 1), ViUInt16(g0 + 1)), 0.9);
  }

  // KD: the volts output takes slot 0's codes from the driver's image.
  const auto s1 = ViUInt16(std::lround(t.gipfOffsetCode(1)));
  const auto g1 = ViUInt16(std::lround(t.gipfGainCode(1, s1)));
  sim::RpzuImage* image = st().driverImage(s_);
  ASSERT_NE(image, nullptr);
  std::memcpy(image->bytes.data() + 0x048, &s1, 2);
  std::memcpy(image->bytes.data() + 0x04E, &g1, 2);
  double aux = 0;
  // Input 0 at level 1, with a steady 0.175 on slot 0 of the pulse generator. The reading scaled
  // by 500 / 0.175 must match the hidden KD value within 0.2.
  ASSERT_EQ(kivodrv_configInput(s_, 0, 1, 0, 1, 0, &aux), VI_SUCCESS);
  const double level[3] = {0.175, 0.175, 0.175};
  ASSERT_EQ(kivodrv_setGenerator(s_, 0, 2, 0, 3, level, 8e-8), VI_SUCCESS);
  ASSERT_EQ(kivodrv_configGen(s_), VI_SUCCESS);
  EXPECT_NEAR(500 * acquire(0).value / 0.175, t.kdValue(), 0.2);
}

TEST_F(Physics, ComparatorFlagsFlipAtTheHiddenThreshold) {
  open({13});
  const sim::UnitTruth t = sim::moduleTruth();
  sim::Bench b;
  // Sets kalibrToSv on the bench. Without it the third source sees no generator, as the end of
  // this test shows.
  b.kalibrToSv = true;
  sim::setBench(b);
  double aux = 0, pair[2] = {0, 0};
  // Sources 0 and 1 at both input levels, source 2 at level 0 only, each at 0 V and at half its
  // reference voltage.
  for (int src = 0; src < 3; ++src)
    for (int g = 0; g < (src == 2 ? 1 : 2); ++g)
      for (double share : {0.0, 0.5}) {
        SCOPED_TRACE("source " + std::to_string(src) + ", level " +
                     std::to_string(g) + ", share " + std::to_string(share));
        ASSERT_EQ(
            kivodrv_configEvents(s_, ViInt16(src), 0, 0, 0, pair, pair, pair),
            VI_SUCCESS);
        ASSERT_EQ(kivodrv_configInput(s_, 2, 1, 0, ViInt16(g), 0, &aux),
                  VI_SUCCESS);
        const double volts =
            share * sim::kTrigRef[std::size_t(src)][std::size_t(g)];
        ASSERT_EQ(kivodrv_setGenerator(s_, ViInt16(src), 1, 0, 1, &volts, 0.0),
                  VI_SUCCESS);
        // c0 and c1 are the floors of the two comparators' hidden threshold codes at this voltage.
        const double c0 = std::floor(t.trigCode(0, src, g, volts));
        const double c1 = std::floor(t.trigCode(1, src, g, volts));
        // Sends the two codes, applies them with kivodrv_config, and returns bits 0x100 and 0x200
        // of register 10.
        const auto flags = [&](double d0, double d1) {
          const double levels[4] = {d0, d1, 0, 0};
          EXPECT_EQ(kivodrv_configLevels(s_, ViInt16(src), 1, levels),
                    VI_SUCCESS);
          EXPECT_EQ(kivodrv_config(s_), VI_SUCCESS);
          return reg10() & 0x300;
        };
        EXPECT_EQ(flags(c0, c1), 0x300);  // a code below the threshold
        // Raising the first code by one clears bit 0x100 only, and raising the second clears bit
        // 0x200 only.
        EXPECT_EQ(flags(c0 + 1, c1), 0x200);
        EXPECT_EQ(flags(c0, c1 + 1), 0x100);
        // Codes take effect at kivodrv_config only.
        const double top[4] = {0xFFF, 0xFFF, 0, 0};
        ASSERT_EQ(kivodrv_configLevels(s_, ViInt16(src), 1, top), VI_SUCCESS);
        // The flags still show the last applied pair, (c0, c1 + 1), which left 0x100.
        EXPECT_EQ(reg10() & 0x300, 0x100);
      }

  // Without the cable the third source sees no generator; the stand's own
  // bits of register 10 stay.
  sim::setBench({});
  // Register 10 is preset to 0x0401, whose bits 0x100 and 0x200 are both clear.
  st().resources[0].position(2).module.registers[10] = 0x0401;
  const double volts = 1.0;
  ASSERT_EQ(kivodrv_setGenerator(s_, 2, 1, 0, 1, &volts, 0.0), VI_SUCCESS);
  // The codes are set for a comparator input of 0 V, not the 1 V output 2 is driving. Register 10
  // must come back exactly 0x0401.
  const double c0 = std::floor(t.trigCode(0, 2, 0, 0.0));
  const double levels[4] = {c0 + 1, 0xFFF, 0, 0};
  ASSERT_EQ(kivodrv_configLevels(s_, 2, 1, levels), VI_SUCCESS);
  ASSERT_EQ(kivodrv_config(s_), VI_SUCCESS);
  EXPECT_EQ(reg10(), 0x0401);
}

TEST_F(Physics, DesSubCoresFollowTheImageCodesAndValues) {
  open({17});
  const sim::UnitTruth t = sim::moduleTruth();
  configure(0, 0);
  sim::RpzuImage* image = st().driverImage(s_);
  ASSERT_NE(image, nullptr);
  // adcReg words of channel 1, level 0, digitizer: OFFSET of both cores +200.
  for (std::size_t w : {0u, 3u}) {
    const ViUInt16 v = 200;
    std::memcpy(image->bytes.data() + 0x240 + w * 16, &v, 2);
  }
  // Each sub-core has a 12-bit code at 0x360 + 2i and a double value at 0x370 + 8i of the image.
  const auto desCode = [&](int i, double code) {
    const auto v = ViUInt16(int(std::lround(code)) & 0xFFF);
    std::memcpy(image->bytes.data() + 0x360 + std::size_t(i) * 2, &v, 2);
  };
  const auto desValue = [&](int i, double v) {
    std::memcpy(image->bytes.data() + 0x370 + std::size_t(i) * 8, &v, 8);
  };
  // All four sub-cores start at their hidden zero code with value 1.0.
  for (int i = 0; i < 4; ++i) {
    desCode(i, t.desZero[0][std::size_t(i)]);
    desValue(i, 1.0);
  }
  ASSERT_EQ(kivodrv_setRG_ADC(s_, 0, 0, 0, nullptr), VI_SUCCESS);
  EXPECT_EQ(state().sent.adc[0][0], 200);
  // Sample j goes to sub-core 3 − j % 4, so samples 0, 1, 2, 3 feed sub-cores 3, 2, 1, 0; each
  // mean covers 16384 samples.
  const auto subCores = [&] {
    const Shot shot = acquire(0);
    std::array<double, 4> mean{};
    for (std::size_t j = 0; j < shot.samples.size(); ++j)
      mean[3 - j % 4] += shot.samples[j] / (kPhysicsSamples / 4);
    return mean;
  };
  const auto base = subCores();
  // Sub-cores 0 and 2 are core A, 1 and 3 core B; codes at the hidden zero
  // leave each as its core reads, within half a code.
  EXPECT_NEAR(base[0], base[2], sim::kDesStep[0]);
  EXPECT_NEAR(base[1], base[3], sim::kDesStep[0]);

  // Sub-core 2 moves by exactly ten code steps. Sub-core 3's value of 1.2 raises it by 0.2 of its
  // level, taken from sub-core 1, which matches it within a step.
  desCode(2, t.desZero[0][2] + 10);
  desValue(3, 1.2);
  desValue(1, std::nan(""));  // not a value the module can take: 1
  const auto moved = subCores();
  EXPECT_NEAR(moved[2] - base[2], 10 * sim::kDesStep[0], 1e-12);
  EXPECT_NEAR(moved[3] - base[3], 0.2 * base[1], sim::kDesStep[0]);
  // Sub-core 1's NaN value leaves it exactly as before, and sub-core 0 was never touched.
  EXPECT_EQ(moved[1], base[1]);
  EXPECT_EQ(moved[0], base[0]);
}

TEST_F(Physics, AcquisitionsEndAsTheUnitSays) {
  // The expected ready state per mode: Normal gives 1, NoRecord gives 2, and Never stays at 0.
  struct Case {
    sim::Acquisition acquisition;
    ViInt16 readyAfter;  // ready state once the record time has passed
  };
  for (const Case& c :
       {Case{sim::Acquisition::Normal, 1}, Case{sim::Acquisition::NoRecord, 2},
        Case{sim::Acquisition::Never, 0}}) {
    SCOPED_TRACE(int(c.acquisition));
    sim::UnitSetup unit;
    unit.acquisition = c.acquisition;
    open(unit);
    configure(0, 0);
    // A 1 ms record replaces the 65536-sample one, and the trigger follows without a
    // kivodrv_config call.
    double dt = sim::kBasePeriod, time = 1e-3;
    ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, nullptr), VI_SUCCESS);
    ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
    // Each poll that finds nothing takes kPollTime of the stand's clock.
    ViInt16 ready = 0;
    int polls = 0;
    const double t0 = clock_.monotonic();
    // The loop is bounded by 10 s of fake clock so that the Never case still ends.
    while (!ready && clock_.monotonic() - t0 < 10.0) {
      ASSERT_EQ(kivodrv_ready_Q(s_, &ready), VI_SUCCESS);
      ++polls;
    }
    EXPECT_EQ(ready, c.readyAfter);
    if (ready) {
      // The number of polls times kPollTime must match the 1 ms record to within two polls.
      EXPECT_NEAR(polls * sim::kPollTime, time, 2 * sim::kPollTime);
    }
    std::vector<double> buf(16, -5.0);
    ViInt32 count = 16;
    double value = -5;
    // Only state 1 leaves a record. The other states time out, set count to 0 and leave the buffer
    // alone.
    EXPECT_EQ(kivodrv_readWaveform(s_, 0, -1, 0, &count, 1, 0, &value,
                                   buf.data(), nullptr, nullptr, nullptr),
              c.readyAfter == 1 ? VI_SUCCESS : VI_ERROR_TMO);
    if (c.readyAfter != 1) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(buf[0], -5.0);
    }
  }
  // A stop drops the record.
  open();
  configure(0, 0);
  Shot shot = acquire(0);
  // A stop after a finished acquisition drops its record, so reading it afterwards times out.
  ASSERT_EQ(kivodrv_stop(s_), VI_SUCCESS);
  ViInt32 count = 4;
  EXPECT_EQ(
      kivodrv_readWaveform(s_, 0, -1, 0, &count, 1, 0, nullptr,
                           shot.samples.data(), nullptr, nullptr, nullptr),
      VI_ERROR_TMO);
}

TEST_F(Physics, ReadWaveformNeverPassesTheAskedCount) {
  open({1, 1.0});
  configure(0, 0);
  // Core A's words (0 and 1) act on the odd samples.
  adc(0, 0, 0, 0x2400, 0, 0x2400);
  const Shot plain = acquire(0);
  adc(0, 0, 1000, 0x2400, 0, 0x2400);
  const Shot whole = acquire(0);
  EXPECT_NEAR(whole.a - plain.a, 1000 * sim::kOffsetStepDigitizer[0], 1e-4);
  EXPECT_NEAR(whole.b, plain.b, 1e-4);

  // The same record is read again at several sizes, including 0, without a new trigger.
  for (ViInt32 asked : {0, 1, 100, kPhysicsSamples - 1}) {
    std::vector<double> buf(std::size_t(asked) + 8, -5.0);
    ViInt32 count = asked;
    double value = 0;
    ASSERT_EQ(kivodrv_readWaveform(s_, 0, -1, 0, &count, 1, 0, &value,
                                   buf.data(), nullptr, nullptr, nullptr),
              VI_SUCCESS);
    EXPECT_EQ(count, asked);
    EXPECT_TRUE(
        std::equal(buf.begin(), buf.begin() + asked, whole.samples.begin()));
    EXPECT_TRUE(std::all_of(buf.begin() + asked, buf.end(),
                            [](double v) { return v == -5.0; }));
    EXPECT_EQ(value, whole.value);  // the record's value, whatever was read
  }

  // More room than the record: the record's samples only.
  double dt = sim::kBasePeriod, time = 16 * sim::kBasePeriod;
  // A 16-sample record read with room for 32: count comes back 16, slot 15 is written and slot 16
  // keeps −5.
  ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, nullptr), VI_SUCCESS);
  ASSERT_EQ(kivodrv_trigger(s_), VI_SUCCESS);
  ViInt16 ready = 0;
  while (!ready) ASSERT_EQ(kivodrv_ready_Q(s_, &ready), VI_SUCCESS);
  std::vector<double> buf(40, -5.0);
  ViInt32 count = 32;
  ASSERT_EQ(kivodrv_readWaveform(s_, 0, -1, 0, &count, 1, 0, nullptr,
                                 buf.data(), nullptr, nullptr, nullptr),
            VI_SUCCESS);
  EXPECT_EQ(count, 16);
  EXPECT_NE(buf[15], -5.0);
  EXPECT_EQ(buf[16], -5.0);

  // Into files: the samples as doubles, one envelope value per 1024
  // samples; a callback that asks to stop ends the transfer with a warning.
  std::FILE* data = std::tmpfile();
  std::FILE* envelope = std::tmpfile();
  ASSERT_TRUE(data && envelope);
  count = 16;
  // The callback counts its calls through the user pointer and asks to stop at once.
  const auto stop = [](ViSession, void* calls, ViInt32, ViInt32) -> ViStatus {
    ++*static_cast<int*>(calls);
    return DRV_WARN_TRANSFER_ABORT;
  };
  int calls = 0;
  // Mode 2 writes to the two files instead of the buffer, and the callback's abort warning becomes
  // the call's status.
  EXPECT_EQ(kivodrv_readWaveform(s_, 0, -1, 0, &count, 2, 0, nullptr, data,
                                 envelope, stop, &calls),
            DRV_WARN_TRANSFER_ABORT);
  EXPECT_EQ(calls, 1);
  // 16 doubles of 8 bytes each. With 16 samples, fewer than 1024, the envelope holds a single
  // 8-byte value.
  EXPECT_EQ(std::ftell(data), 16 * 8);
  EXPECT_EQ(std::ftell(envelope), 8);
  std::fclose(data);
  std::fclose(envelope);
}

TEST_F(Physics, TimeBaseIsAdjustedToWhatTheModuleCanDo) {
  open();
  // The panel's period table: each entry is kept, anything between two
  // entries takes the longer one.
  const auto entry = [](int k) {
    // Entries 0–3 are the fast periods, followed by multiples of 6.4e-9 starting at 1 × 6.4e-9;
    // entry 65533 is 65531 × 6.4e-9.
    return k < 4 ? sim::kFastPeriods[std::size_t(k)] : (k - 3) * 6.4e-9;
  };
  constexpr int kEntries = 65534;
  for (int k = 0; k < kEntries; ++k) {
    ASSERT_EQ(sim::tablePeriod(entry(k)), entry(k)) << k;
    if (k + 1 < kEntries) {
      // A period a hair above an entry goes to the next entry, never back to the lower one.
      ASSERT_EQ(sim::tablePeriod(entry(k) * (1 + 1e-7)), entry(k + 1)) << k;
    }
  }
  struct Case {
    double dt, time, pretrigger;
    double dtOut;
    int samples;
    double pretriggerOut;
  };
  const double longest = entry(kEntries - 1);
  // Samples come out as time / period rounded up to a multiple of 16 (1250 → 1264, 156.25 → 160,
  // 2384.4 → 2400, 2.5 → 16), limited by the memory depth. The pretrigger is held between 0 and
  // the record time, then made whole samples (15.625 → 16, 1192.2 → 1192).
  const Case cases[] = {
      // The calibration program's record.
      {4e-10, 2.62144e-5, 0, 4e-10, 65536, 0},
      // 1250 samples: up to 1264; the pretrigger held within the record.
      {5e-10, 1e-6, 1.0, 8e-10, 1264, 1264 * 8e-10},
      {1e-12, 1e-9, -1, 4e-10, 16, 0},
      // 156.25 samples: up to 160; a pretrigger of 15.625 samples: 16.
      {3.3e-9, 1e-6, 1e-7, 6.4e-9, 160, 16 * 6.4e-9},
      {1.92e-8, 1.92e-8 * 4096, 0, 3 * 6.4e-9, 4096, 0},
      {1.0, 1.0, 0.5, longest, 2400, 1192 * longest},
      // Longer than the memory: cut to its depth.
      {4e-10, 1.0, 0, 4e-10, sim::kDefaultDepth, 0},
  };
  for (const Case& c : cases) {
    double dt = c.dt, time = c.time, pre = c.pretrigger;
    ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, &pre), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(dt, c.dtOut) << c.dt;
    EXPECT_EQ(state().samples, c.samples) << c.dt;
    // The time written back is the sample count times the adjusted period.
    EXPECT_DOUBLE_EQ(time, c.samples * c.dtOut) << c.dt;
    EXPECT_DOUBLE_EQ(pre, c.pretriggerOut) << c.dt;
  }
  // Every multiple of 16 up to the depth is kept.
  for (int n : {16, 32, 1008, 1 << 20, sim::kDefaultDepth - 16,
                sim::kDefaultDepth}) {
    // Each of these multiples of 16, up to and including the depth, comes back unchanged.
    double dt = 4e-10, time = n * 4e-10;
    ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, nullptr), VI_SUCCESS);
    EXPECT_EQ(state().samples, n);
  }
  double zero = 0, time = 1e-6;
  // A zero period is refused as parameter 2, and a null time pointer as parameter 3.
  EXPECT_EQ(kivodrv_configTime(s_, &zero, &time, nullptr), VI_ERROR_PARAMETER2);
  EXPECT_EQ(kivodrv_configTime(s_, &time, nullptr, nullptr),
            VI_ERROR_PARAMETER3);

  // A module of a smaller memory cuts there.
  sim::Stand stand = sim::defaultStand();
  // At 0.4 ns, 1 ms would be 2.5 million samples; this module cuts it to its own 65536, not to
  // kDefaultDepth.
  stand.resources[0].position(2).module.depth = 1 << 16;
  install(std::move(stand));
  ViSession cs = VI_NULL;
  ASSERT_EQ(nestdrv_init(kPhysicsCarrier, 1, 1, &cs), VI_SUCCESS);
  ASSERT_EQ(kivodrv_init(kPhysicsCarrier, 1, 1, &s_), VI_SUCCESS);
  ASSERT_EQ(kivodrv_connect(s_, cs, 2, 1, 1), VI_SUCCESS);
  double dt = 4e-10;
  time = 1e-3;
  ASSERT_EQ(kivodrv_configTime(s_, &dt, &time, nullptr), VI_SUCCESS);
  EXPECT_EQ(state().samples, 1 << 16);
  EXPECT_DOUBLE_EQ(time, (1 << 16) * 4e-10);
}

TEST_F(Physics, BadArgumentsFaultsAndSessionsAreRefusedWithoutEffect) {
  const ViSession s = open();
  // Word 0 is core A's OFFSET, and 0x2000 is refused there, while RANGE words of 0x2400 are
  // accepted elsewhere in this file.
  const ViUInt16 wideOffset[8] = {0x2000, 0x2400, 0, 0, 0x2400, 0, 0, 0};
  const double levels[4] = {4096, 0, 0, 0}, raw[1] = {1024}, ok[1] = {0};
  double aux = 0;
  ViInt32 count = 4;
  double buf[4];
  struct Case {
    const char* what;
    ViStatus got, expected;
  };
  // Every call runs when the array is built, in order, before any expectation is checked. The
  // refused values include comparator code 4096, above the 0xFFF used as top code, and pulse value
  // 1024, where 512 is accepted.
  const Case cases[] = {
      {"zero register 4", kivodrv_setRG_OFF(s, 4, 0), VI_ERROR_PARAMETER2},
      {"zero code 0x1000", kivodrv_setRG_OFF(s, 0, 0x1000),
       VI_ERROR_PARAMETER3},
      {"OFFSET word 0x2000", kivodrv_setRG_ADC(s, 0, 0, 0, wideOffset),
       VI_ERROR_PARAMETER5},
      {"cal register 3", kivodrv_setRG_CAL(s, 3, 0), VI_ERROR_PARAMETER2},
      {"comparator code 4096", kivodrv_configLevels(s, 0, 1, levels),
       VI_ERROR_PARAMETER4},
      {"input channel 3", kivodrv_configInput(s, 3, 1, 0, 0, 0, &aux),
       VI_ERROR_PARAMETER2},
      {"path 2", kivodrv_configModeMeas(s, 2), VI_ERROR_PARAMETER2},
      {"output 4", kivodrv_setGenerator(s, 4, 1, 0, 1, ok, 0),
       VI_ERROR_PARAMETER2},
      {"mode 0", kivodrv_setGenerator(s, 0, 0, 0, 1, ok, 0),
       VI_ERROR_PARAMETER3},
      {"pulse waveform 1024", kivodrv_setGenerator(s, 0, 2, 2, 1, raw, 0),
       VI_ERROR_PARAMETER6},
      {"read channel 2",
       kivodrv_readWaveform(s, 2, -1, 0, &count, 1, 0, nullptr, buf, nullptr,
                            nullptr, nullptr),
       VI_ERROR_PARAMETER2},
      {"no sample buffer",
       kivodrv_readWaveform(s, 0, -1, 0, &count, 1, 0, nullptr, nullptr,
                            nullptr, nullptr, nullptr),
       VI_ERROR_USER_BUF},
      {"not a module session", kivodrv_config(12345), VI_ERROR_INV_OBJECT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // None of the refused calls changed the module: register 0 still holds kZeroMid, the first ADC
  // word is 0 and the generator is off.
  EXPECT_EQ(state().sent.zero[0], sim::kZeroMid);
  EXPECT_EQ(state().sent.adc[0][0], 0);
  EXPECT_FALSE(state().generator.on);

  // An injected failure: nothing changes; a session not yet bound to a
  // position has no module.
  st().failOn("kivodrv_setRG_OFF", st().calls("kivodrv_setRG_OFF") + 1,
              VI_ERROR_IO);
  // calls + 1 aims the failure at the very next setRG_OFF call. After it, the retry with the same
  // arguments succeeds.
  EXPECT_EQ(kivodrv_setRG_OFF(s, 1, 0x123), VI_ERROR_IO);
  EXPECT_EQ(state().sent.zero[1], sim::kZeroMid);
  EXPECT_EQ(kivodrv_setRG_OFF(s, 1, 0x123), VI_SUCCESS);
  // Arguments are logged in decimal, so 0x123 appears as 291.
  EXPECT_EQ(st().log("kivodrv_setRG_OFF").back().args, "1, 291");
  ViSession unbound = VI_NULL;
  ASSERT_EQ(kivodrv_init(kPhysicsCarrier, 1, 1, &unbound), VI_SUCCESS);
  EXPECT_EQ(kivodrv_trigger(unbound), DRV_ERROR_NOT_CONNECTED);
  // No logged call ended with a status of -1.
  for (const sim::Call& call : st().log()) EXPECT_NE(call.status, -1);
}

TEST_F(Physics, StandFilesKeepTheUnit) {
  std::string error;
  // CRLF line ends are accepted, and Seed 0x10 is read as 16.
  const auto stand = sim::readStandText(
      "[VXI0::1::INSTR]\r\nCarrier = yes\r\nPosition2 = 0x39\r\n"
      "Position2.Seed = 0x10\r\nPosition2.Noise = 0.25\r\n"
      "Position2.Acquisition = Never\r\nPosition2.SourceClock = Arming\r\n",
      &error);
  ASSERT_TRUE(stand) << error;
  const sim::UnitSetup& unit = stand->resources[0].position(2).module.unit;
  EXPECT_EQ(unit, (sim::UnitSetup{16, 0.25, sim::Acquisition::Never, sim::SourceClock::Arming}));
  const auto text = sim::standText(*stand);
  ASSERT_TRUE(text);
  // Writing the stand back to text and reading that text again gives an equal stand.
  EXPECT_EQ(sim::readStandText(*text), stand);

  // A seed beyond 32 bits, a negative noise, and unknown names for either enum are each rejected
  // with an error that names the key.
  for (const char* bad :
       {"Position2.Seed = 0x100000000", "Position2.Noise = -1",
        "Position2.Acquisition = sometimes", "Position2.SourceClock = wall"}) {
    error.clear();
    EXPECT_FALSE(sim::readStandText(
        std::string("[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\n") +
            bad,
        &error))
        << bad;
    EXPECT_NE(error.find("Position2."), std::string::npos) << error;
  }
}

}  // namespace
