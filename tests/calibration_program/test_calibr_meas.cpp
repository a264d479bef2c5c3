// The measurement engine of the calibration panel: the start toggle in
// single and cycle mode, one measurement on the DES pages against the
// simulated module's hidden truth, what the DES pages store and send, the
// failures of a step, the split by ADC core and the code adjustment lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calibr_code.h"
#include "calibr_meas.h"
#include "core_sum_order.h"
#include "sim/physics.h"
#include "test_calibr_fixture.h"
#include "util/clock.h"

namespace {

const char* const kErrorTitle = "Ошибка КИВО";

class CalibrMeas : public CalibrTest {
 protected:
  void TearDown() override {
    util::setClock(nullptr);
    sim::useClock(nullptr);
    CalibrTest::TearDown();
  }
  static sim::Stand stand(double noise = 1.0, sim::Acquisition acquisition = sim::Acquisition::Normal) {
    sim::Stand s = sim::defaultStand();
    sim::Module& m = s.resources[0].position(2).module;
    m.unit.noise = noise;
    m.unit.acquisition = acquisition;
    return s;
  }
  // The panel open on a page (page code 8: page 4's third box), its step box
  // ticked (box < 0: none).
  void openOn(int page, int box, sim::Stand s = stand()) {
    startUp(std::move(s));
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(choosePage(page == 8 ? 4 : page));
    if (box >= 0) {
      ASSERT_TRUE(op.edit(pagePanel(page == 8 ? 4 : page), box, 1));
    }
    ASSERT_EQ(CalibState->page, page);
    sim::stand().clearLog();
  }
  // A fake clock that the program and the stand share: waits take no time.
  void fakeTime() {
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  static unsigned calls(const char* op) { return sim::stand().calls(op); }
  static std::vector<std::string> args(const char* op) {
    std::vector<std::string> out;
    for (const sim::Call& c : sim::stand().log(op)) out.push_back(c.args);
    return out;
  }
  util::FakeClock clock{2026, 3, 2, 10, 0, 0};
};

// What the two ADC cores of a digitizer channel read at level 0 without
// filter and without input, with the ADC words and zero-offset code given.
std::array<double, 2> trueCores(int ch, const std::uint16_t words[8], std::uint16_t zero) {
  const sim::UnitTruth t = sim::moduleTruth();
  const double a = t.inputOffset[ch][0][0] - t.zeroStep[ch][0] * (zero - double(sim::kZeroMid));
  std::array<double, 2> out{};
  for (int k = 0; k < 2; ++k) {
    const sim::CoreTruth& c = t.core[0][ch][0][k];
    const double s = sim::fromSignMagnitude(words[k == 0 ? 0 : 3]);
    const double r = words[k == 0 ? 1 : 4];
    out[k] = c.gain * (1 - sim::kRangeStep * (r - sim::kRangeStartDigitizer[0])) * a + c.offset +
             sim::kOffsetStepDigitizer[0] * s;
  }
  return out;
}

std::array<std::uint16_t, 8> blockWords(const CalibrationBlock& b, int ch) {
  std::array<std::uint16_t, 8> w{};
  for (int i = 0; i < 8; ++i) w[i] = b.adcReg[i][ch][0][0];
  return w;
}

// Per-core means of a record of 65536 samples with noise of one step are
// good to a few microvolts.
constexpr double kTolerance = 5e-5;

// ---- one measurement on the DES pages ----

TEST_F(CalibrMeas, EachDesPageMeasuresWhatTheModuleTrulyReadsOnceOrInACycle) {
  struct Case {
    int page, box, channel;
  };
  const Case cases[] = {{3, uir::TBL3_kCHECK1, 0}, {3, uir::TBL3_kCHECK2, 1}, {4, uir::TBL4_kCHECK2, 1},
                        {8, uir::TBL4_kCHECK3, 0}};
  for (const bool cycle : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE("page " + std::to_string(c.page) + " channel " + std::to_string(c.channel) +
                   (cycle ? " cycle" : " single"));
      ResetProgramState();
      openOn(c.page, c.box);
      const int pp = CalibState->pagePanel;
      // Codes and values typed on page 3 (the field keeps 12 bits).
      const int codes[4] = {0x010, 0xFF0, 0x123, 0x000};
      const double values[4] = {1.2, 0.8, 1.0, 1.5};
      if (c.page == 3) {
        const int base = c.channel == 0 ? uir::TBL3_kNUM11 : uir::TBL3_kNUM21;
        for (int i = 0; i < 4; ++i) {
          ASSERT_TRUE(op.edit(pp, base + i, codes[i]));
          ASSERT_TRUE(op.edit(pp, base + 4 + i, values[i]));
        }
      }
      if (cycle) {
        ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
        // Released once the third record is in: the cycle ends at its next look.
        op.when([] { return sim::stand().calls("kivodrv_readWaveform") >= 3; },
                [this] {
                  EXPECT_EQ(CalibState->stepActive, 1);
                  EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 0));
                });
      }
      const CalibrationBlock image = *DriverBlock;
      ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));

      EXPECT_EQ(calls("kivodrv_readWaveform"), cycle ? 3u : 1u);
      EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
      EXPECT_EQ(CalibState->stepActive, 0);
      EXPECT_EQ(op.pendingActions(), 0u);
      const std::uint16_t zero = image.zeroOfs[0][c.channel][0][0];
      const std::array<std::uint16_t, 8> words = blockWords(image, c.channel);
      const std::array<double, 2> core = trueCores(c.channel, words.data(), zero);
      if (c.page == 3) {
        const sim::UnitTruth t = sim::moduleTruth();
        for (int i = 0; i < 4; ++i) {
          const double code = codes[i] >= 0x800 ? codes[i] - 0x1000 : codes[i];
          const double expected = values[i] * core[i % 2] + sim::kDesStep[0] * (code - t.desZero[c.channel][i]);
          EXPECT_NEAR(CalibState->coreMean[i], expected, kTolerance) << "core " << i;
          EXPECT_NEAR(doubleVal(CALIBR, uir::CALIBR_kRngMEAS1 + i), expected, kTolerance) << "core " << i;
        }
        EXPECT_DOUBLE_EQ(doubleVal(CALIBR, uir::CALIBR_kRngMS5), CalibState->coreMean[2] - CalibState->coreMean[0]);
        EXPECT_DOUBLE_EQ(doubleVal(CALIBR, uir::CALIBR_kRngMS6), CalibState->coreMean[3] - CalibState->coreMean[1]);
      } else {
        // DES_TIME, AP_DELAY and AUTOSYNC leave the level alone: the value
        // the driver returns is the mean of both cores.
        EXPECT_NEAR(CalibState->coreMean[0], (core[0] + core[1]) / 2, kTolerance);
      }
    }
}

// ---- what the DES pages send and store ----

TEST_F(CalibrMeas, PageThreeSendsAndStoresTheTypedCodesOfItsChannel) {
  openOn(3, uir::TBL3_kCHECK2);
  const int pp = CalibState->pagePanel;
  ASSERT_TRUE(op.edit(pp, uir::TBL3_kNUM21, 0x7FF));
  ASSERT_TRUE(op.edit(pp, uir::TBL3_kNUM22, -1));  // the field keeps 0xFFF
  ASSERT_TRUE(op.edit(pp, uir::TBL3_kNUM26, 0.75));
  const CalibrationBlock before = *WorkBlock;
  ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));

  EXPECT_EQ(args("kivodrv_setRG_ADC"), (std::vector<std::string>{"1, 0, 0, NULL"}));
  const std::uint16_t codes[4] = {0x7FF, 0xFFF, before.desCode[1][2], before.desCode[1][3]};
  const double values[4] = {before.desValue[1][0], 0.75, before.desValue[1][2], before.desValue[1][3]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(WorkBlock->desCode[1][i], codes[i]) << i;
    EXPECT_EQ(WorkBlock->desValue[1][i], values[i]) << i;
    EXPECT_EQ(DriverBlock->desCode[1][i], codes[i]) << "the driver measured with it";
    EXPECT_EQ(DriverBlock->desValue[1][i], values[i]);
    EXPECT_EQ(WorkBlock->desCode[0][i], before.desCode[0][i]) << "the other channel";
  }
}

TEST_F(CalibrMeas, PageFourSendsTheDriversWordsOfItsChannelWithOnlyDesTimeReplaced) {
  const struct {
    int channel, box, field;
  } cases[] = {{0, uir::TBL4_kCHECK1, uir::TBL4_kNUM1}, {1, uir::TBL4_kCHECK2, uir::TBL4_kNUM2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel));
    ResetProgramState();
    openOn(4, c.box);
    // The driver's words differ between the channels and from the working copy.
    for (int w = 0; w < 8; ++w) {
      DriverBlock->adcReg[w][0][0][0] = std::uint16_t(0x1100 + w);
      DriverBlock->adcReg[w][1][0][0] = std::uint16_t(0x0A00 + w);
    }
    ASSERT_TRUE(op.edit(CalibState->pagePanel, c.field, 0xBEEF));
    const CalibrationBlock before = *WorkBlock;
    std::array<std::uint16_t, 8> sent = blockWords(*DriverBlock, c.channel);
    sent[kAdcDesTime] = 0xBEEF;
    ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));

    char expected[120];
    std::snprintf(expected, sizeof expected, "%d, 0, 0, {0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X}", c.channel,
                  sent[0], sent[1], sent[2], sent[3], sent[4], sent[5], sent[6], sent[7]);
    EXPECT_EQ(args("kivodrv_setRG_ADC"), (std::vector<std::string>{expected}));
    CalibrationBlock after = before;
    after.adcReg[kAdcDesTime][c.channel][0][0] = 0xBEEF;
    EXPECT_TRUE(sameBytes(*WorkBlock, after)) << "one word stored, nothing else";
  }
}

TEST_F(CalibrMeas, PageCodeEightSendsTheFirstChannelAndStoresTheDelaysOfBoth) {
  openOn(8, uir::TBL4_kCHECK3);
  const int pp = CalibState->pagePanel;
  ASSERT_TRUE(op.edit(pp, uir::TBL4_kNUM3, 0x0011));
  ASSERT_TRUE(op.edit(pp, uir::TBL4_kNUM4, 0x0022));
  ASSERT_TRUE(op.edit(pp, uir::TBL4_kNUM3_2, 0x0033));
  ASSERT_TRUE(op.edit(pp, uir::TBL4_kNUM4_2, 0x0044));
  MeasSelector::channel = 1;
  const CalibrationBlock before = *WorkBlock;
  ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));

  std::array<std::uint16_t, 8> sent = blockWords(*DriverBlock, 0);
  sent[kAdcApDelay] = 0x11;
  sent[kAdcAutosync] = 0x22;
  char expected[120];
  std::snprintf(expected, sizeof expected, "0, 0, 0, {0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X, 0x%X}", sent[0],
                sent[1], sent[2], sent[3], sent[4], sent[5], sent[6], sent[7]);
  EXPECT_EQ(args("kivodrv_setRG_ADC"), (std::vector<std::string>{expected}));
  EXPECT_EQ(MeasSelector::channel, 0);
  CalibrationBlock after = before;
  after.adcReg[kAdcApDelay][0][0][0] = 0x11;
  after.adcReg[kAdcAutosync][0][0][0] = 0x22;
  after.adcReg[kAdcApDelay][1][0][0] = 0x33;
  after.adcReg[kAdcAutosync][1][0][0] = 0x44;
  EXPECT_TRUE(sameBytes(*WorkBlock, after));
}

// ---- failures ----

TEST_F(CalibrMeas, AMeasurementWithoutARecordShowsTheDriverTextAndStoresNothing) {
  struct Case {
    const char* name;
    sim::Acquisition acquisition;
    const char* failing;  // an operation that fails, or none
    unsigned reads;       // records read
  };
  const Case cases[] = {{"never ready", sim::Acquisition::Never, nullptr, 0},
                        {"ready without a record", sim::Acquisition::NoRecord, nullptr, 0},
                        {"ADC words refused", sim::Acquisition::Normal, "kivodrv_setRG_ADC", 0},
                        {"read fails", sim::Acquisition::Normal, "kivodrv_readWaveform", 1}};
  // A cycle that went on after the failure is stopped here, and fails.
  op.when([] { return sim::stand().calls("kivodrv_trigger") >= 2; },
          [this] {
            ADD_FAILURE() << "the cycle went on";
            op.edit(CALIBR, uir::CALIBR_kStart, 0);
          });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramState();
    fakeTime();
    sim::Stand s = stand(1.0, c.acquisition);
    if (c.failing) s.failAlways(c.failing, VI_ERROR_TMO);
    openOn(3, uir::TBL3_kCHECK1, std::move(s));
    ASSERT_TRUE(op.edit(CalibState->pagePanel, uir::TBL3_kNUM11, 0x321));
    ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
    const CalibrationBlock before = *WorkBlock;
    const double started = clock.monotonic();
    op.expectMessage("Истекло время ожидания", kErrorTitle);
    ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));

    EXPECT_EQ(op.pendingPopups(), 0u) << "shown once, and the cycle ended";
    EXPECT_TRUE(sameBytes(*WorkBlock, before));
    EXPECT_EQ(calls("kivodrv_readWaveform"), c.reads);
    EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
    EXPECT_EQ(CalibState->stepActive, 0);
    EXPECT_GE(calls("kivodrv_stop"), 1u);
    if (c.acquisition == sim::Acquisition::Never) {
      EXPECT_GE(clock.monotonic() - started, kRecordWait) << "the wait is bounded, not cut short";
    }
    util::setClock(nullptr);
    sim::useClock(nullptr);
  }
}

TEST_F(CalibrMeas, ADesPageWithoutAStepBoxMeasuresNothing) {
  openOn(3, -1);
  ASSERT_EQ(CalibState->step, -1);
  op.expectMessage("Выберите режим калибровки!", "Сообщение оператору");
  ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));
  EXPECT_EQ(calls("kivodrv_configMode"), 0u);
  EXPECT_EQ(calls("kivodrv_trigger"), 0u);
  EXPECT_EQ(calls("kivodrv_stop"), 1u);
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
}

TEST_F(CalibrMeas, ASecondStartWhileAStepRunsStartsNothing) {
  openOn(4, uir::TBL4_kCHECK1);
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
  // The operator releases the toggle and presses it again before the step
  // looks at it.
  op.when([] { return sim::stand().calls("kivodrv_readWaveform") >= 1; },
          [this] {
            EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 0));
            EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 1));
          });
  // A nested cycle would run on: it is stopped here.
  op.when([] { return sim::stand().calls("kivodrv_trigger") >= 3; },
          [this] { op.edit(CALIBR, uir::CALIBR_kStart, 0); });
  ASSERT_TRUE(pressToggle(uir::CALIBR_kStart));
  EXPECT_EQ(calls("kivodrv_trigger"), 1u) << "no nested step, and the cycle ended";
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
  EXPECT_EQ(CalibState->stepActive, 0);
}

TEST_F(CalibrMeas, SelectorsOutsideTheBlockIndexNothing) {
  openOn(4, uir::TBL4_kCHECK1);
  const CalibrationBlock before = *WorkBlock;
  MeasSelector::channel = 2;  // as the ГНПТ search leaves it
  EXPECT_EQ(ConfigCalibrMeas(), -1);
  EXPECT_EQ(calls("kivodrv_setRG_OFF"), 0u);
  EXPECT_EQ(AcquireCalibrWave(1), -1);
  EXPECT_EQ(calls("kivodrv_trigger"), 0u);
  EXPECT_TRUE(sameBytes(*WorkBlock, before));
}

// ---- the split by ADC core ----

// The split of a record that trades its storage with the scratch array
// leaves the very values, counts and means the copying split does, record
// after record, whatever the scratch array held before.
TEST(CalibrSplit, TradingStorageSplitsAsCopyingDoes) {
  for (const int page : {2, 3, 2}) {
    SCOPED_TRACE(page);
    CalibState = std::make_unique<CalibStateRecord>();
    CalibState->page = page;
    CalibState->nSamples = 65533;  // an incomplete last group of samples
    std::vector<double> record(65533 + 1024, -7.0);
    for (int j = 0; j < 65533; ++j) record[j] = std::sin(0.37 * j + page);
    std::vector<double> copied = record;
    SplitAdcCores(copied.data());
    const CalibStateRecord byCopy = *CalibState;
    SplitAdcCores(record);
    EXPECT_EQ(record, copied);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(CalibState->coreCount[i], byCopy.coreCount[i]) << i;
      EXPECT_EQ(CalibState->coreMean[i], byCopy.coreMean[i]) << i;
    }
    CalibState.reset();
  }
}

// Records of every kind of length (a whole number of the split's blocks of
// four groups, groups left over, an incomplete last group, too short for a
// block): the record ends as the rule lays it out, built here plainly in a
// zero-filled array, and each mean is within rounding of the exact mean.
TEST(CalibrSplit, EveryLengthIsLaidOutByTheRuleAndAveragedClosely) {
  for (const int page : {2, 3})
    for (const int n : {65536, 65533, 65530, 1031, 13, 3}) {
      SCOPED_TRACE(testing::Message() << "page " << page << " n " << n);
      CalibState = std::make_unique<CalibStateRecord>();
      CalibState->page = page;
      CalibState->nSamples = n;
      const int k = page == 2 ? 2 : 4;
      std::vector<double> record(std::size_t(n) + 1024, -7.0);
      for (int j = 0; j < n; ++j) record[j] = 0.25 + 1e-3 * std::sin(0.37 * j) + (j % 5 == 0 ? 1e6 : 0);
      const int partLen = n / k + 20;
      std::vector<double> laid(std::size_t(n) + 1024, 0.0);
      long double exact[4] = {};
      int count[4] = {};
      for (int j = 0; j < n; ++j) {
        const int core = (k - 1) - j % k;
        const std::size_t at = std::size_t(core) * std::size_t(partLen) + std::size_t(count[core]++);
        if (at < laid.size()) laid[at] = record[j];
        exact[core] += record[j];
      }
      std::vector<double> want(laid.begin(), laid.begin() + n);
      want.insert(want.end(), record.begin() + n, record.end());
      SplitAdcCores(record.data());
      EXPECT_EQ(record, want);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CalibState->coreCount[i], count[i]) << i;
        const double mean = count[i] ? double(exact[i] / count[i]) : 0.0;
        EXPECT_NEAR(CalibState->coreMean[i], mean, 1e-13 * std::max(1.0, std::fabs(mean))) << i;
      }
      CalibState.reset();
    }
}

// In the plain order each core's mean is its one running sum in sample
// order over its count, to the bit; the program's partial sums round
// otherwise on such a record.
TEST(CalibrSplit, ThePlainOrderIsOneRunningSumInSampleOrder) {
  for (const int page : {2, 3})
    for (const int n : {65533, 13}) {
      SCOPED_TRACE(testing::Message() << "page " << page << " n " << n);
      CalibState = std::make_unique<CalibStateRecord>();
      CalibState->page = page;
      CalibState->nSamples = n;
      const int k = page == 2 ? 2 : 4;
      std::vector<double> record(std::size_t(n) + 1024, 0.0);
      for (int j = 0; j < n; ++j) record[j] = 0.1 + 1e-3 * std::sin(0.37 * j) + (j % 7 == 0 ? 3e5 : 0);
      double running[4] = {};
      int count[4] = {};
      for (int j = 0; j < n; ++j) {
        running[(k - 1) - j % k] += record[j];
        ++count[(k - 1) - j % k];
      }
      std::vector<double> partial = record;
      SplitAdcCores(partial.data());
      const CalibStateRecord byParts = *CalibState;
      setCoreSumOrder(CoreSumOrder::Plain);
      SplitAdcCores(record.data());
      setCoreSumOrder(CoreSumOrder::Partial);
      EXPECT_EQ(record, partial) << "the same layout";
      bool differs = false;
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CalibState->coreMean[i], count[i] ? running[i] / count[i] : 0.0) << i;
        differs = differs || CalibState->coreMean[i] != byParts.coreMean[i];
      }
      if (n > 1000) {
        EXPECT_TRUE(differs) << "the record tells the orders apart";
      }
      CalibState.reset();
    }
}

TEST(CalibrSplit, SamplesGoToTheirCoresAndEmptyCoresShowZero) {
  struct Case {
    int page, cores, partLen;
  };
  for (const Case c : {Case{2, 2, 32788}, Case{3, 4, 16404}}) {
    SCOPED_TRACE(c.page);
    CalibState = std::make_unique<CalibStateRecord>();
    CalibState->page = c.page;
    CalibState->nSamples = 65536;
    std::vector<double> record(65536 + 1024);
    for (int j = 0; j < 65536; ++j) record[j] = j + 1;  // the sample's number, from 1
    SplitAdcCores(record.data());

    const int per = 65536 / c.cores;
    EXPECT_EQ(CalibState->corePartLen, c.partLen);
    for (int i = 0; i < 4; ++i) {
      const bool used = i < c.cores;
      EXPECT_EQ(CalibState->coreCount[i], used ? per : 0) << i;
      // Core i holds the samples j with (cores - 1) - j mod cores == i.
      const double first = (c.cores - 1 - i) + 1;
      EXPECT_EQ(CalibState->coreMean[i], used ? first + c.cores * (per - 1) / 2.0 : 0.0) << i;
      if (!used) continue;
      const std::size_t at = std::size_t(i) * c.partLen;
      EXPECT_EQ(record[at], first) << "core " << i << " starts its part";
      if (at + per <= 65536) {
        EXPECT_EQ(record[at + per - 1], first + c.cores * (per - 1)) << "core " << i << " ends its part";
        EXPECT_EQ(record[at + per], 0.0) << "then the gap";
      }
    }
    // The last core loses its tail off the record's end.
    EXPECT_EQ(record[65535], (c.cores - 1 - (c.cores - 1)) + 1 + c.cores * double(65535 - (c.cores - 1) * c.partLen));
    CalibState.reset();
  }
}

// ---- the code adjustment lines ----

class CalibrStepLines : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
    CalibState = std::make_unique<CalibStateRecord>();
    CalibState->sarTopBit = 11;
  }
};

TEST_F(CalibrStepLines, EachMoveWritesTheValueAndTheNewCode) {
  std::uint16_t sar = 0x800, band = 0xFFF0, kept = 0x1004;
  StepCalibrCode(kSarFalling, 0, 0.25, 0.0, 0.0, &sar);
  StepCalibrCode(kStepBand16, 0, 2.5, 0.001, 0.9, &band);
  StepCalibrCode(9, 0, -0.0123456, 0.0, 0.0, &kept);
  EXPECT_EQ(sar, 0xC00);
  EXPECT_EQ(band, 0x0000);
  EXPECT_EQ(kept, 0x1004);
  EXPECT_EQ(logLines(), (std::vector<std::string>{" 0.250000. 0xC00", " 2.500000. 0x0", " -0.012346. 0x1004"}));
  EXPECT_STREQ(CalibLine, " -0.012346. 0x1004");
}

}  // namespace
