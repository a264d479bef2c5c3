// The search procedures of the pages "ГНПТ", "Смещение нуля " and "Смещение
// нуля и диапазона АЦП", run from the start toggle against a simulated unit
// whose hidden imperfections the stored codes must cancel.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "adc_page_answers.h"
#include "calibr_meas.h"
#include "core_sum_order.h"
#include "drivers/kivodrv.h"
#include "sim/physics.h"
#include "test_calibr_fixture.h"
#include "ui/operator_script.h"
#include "util/clock.h"

namespace {

const char* const kCablesOff = "Отключите от КИВО все кабели.";

class CalibrProcsTest : public CalibrSearchTest {
 protected:
  // Nominal memory with the zero offsets the unit needs, as a finished
  // zero-offset calibration leaves them (the ADC page measures with them).
  static CalibrationBlock zeroCalibrated() {
    CalibrationBlock b = nominal();
    const sim::UnitTruth t = sim::moduleTruth();
    for (int c = 0; c < 2; ++c) {
      for (int l = 0; l < 2; ++l)
        for (int f = 0; f < 2; ++f) b.zeroOfs[0][c][l][f] = std::uint16_t(std::floor(t.zeroCode(0, c, l, f)));
      b.zeroOfs[1][c][0][0] = std::uint16_t(std::floor(t.zeroCode(1, c, 0, 0)));
    }
    return b;
  }

  // Start-up on a unit of that seed with that memory, the panel open.
  void open(std::uint32_t seed, const CalibrationBlock& memory) {
    sim::Stand s = sim::defaultStand();
    s.resources[0].position(2).module.unit.seed = seed;
    startUp(std::move(s));
    setModuleMemory(memory);
    ASSERT_TRUE(openPanel());
    // A person who answers a wiring question sets the bench up as it asks.
    op.onAnswer([](const ui::PopupRequest& q, const ui::PopupReply& a) {
      if (a.result != 1) return;
      sim::Bench b;
      if (q.text.find("ZFRSC-42-S+") != std::string::npos) b.device = sim::RfDevice::InPhase;
      else if (q.text.find("ZMSCQ-2-120+") != std::string::npos) b.device = sim::RfDevice::Quadrature;
      else if (q.text.find("VAT-15+") != std::string::npos) b = {sim::RfDevice::InPhase, true};
      else if (q.text.find(kCablesOff) == std::string::npos) return;
      sim::setBench(b);
    });
  }
  // The page active with one step box ticked (0: none, all steps).
  void select(int page, int box = 0) {
    ASSERT_TRUE(choosePage(page));
    if (box) {
      ASSERT_TRUE(op.edit(pagePanel(page), box, 1)) << op.lastRefusal();
    }
    sim::stand().clearLog();
  }
  void start() { ASSERT_TRUE(pressToggle(uir::CALIBR_kStart)) << op.lastRefusal(); }

  // The operator types the voltmeter's reading once per generator set-up.
  void typeReadings(int steps) {
    for (int k = 0; k < steps; ++k)
      op.when([k] { return generatorSetUps() == unsigned(k + 1) && sim::stand().calls("kivodrv_offGenerator") == unsigned(k); },
              [this] { EXPECT_TRUE(op.edit(pagePanel(0), uir::TBL5_kINPUT, sim::kalibrVolts())) << op.lastRefusal(); });
  }
  static unsigned generatorSetUps() { return sim::stand().calls("kivodrv_setGenerator"); }

  static std::string driverText(ViStatus status) {
    char text[256] = {};
    kivodrv_error_message(VI_NULL, status, text);
    return text;
  }

};

// ---- page "ГНПТ" ----

class GnptSeeds : public CalibrProcsTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(GnptSeeds, TwoRunsOfAllStepsCancelTheGeneratorsOffsetAndGains) {
  open(GetParam(), nominal());
  select(0);
  // The first run finds the gains; the zero step scales by the stored gain,
  // so the second run gets the zero right too.
  for (int run = 0; run < 2; ++run) {
    sim::stand().clearLog();
    typeReadings(6);
    start();
    EXPECT_EQ(op.pendingActions(), 0u);
    EXPECT_FALSE(sim::measuring().generator.on);
  }
  const sim::UnitTruth t = sim::moduleTruth();
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_NEAR(WorkBlock->gnptZero[slot], t.gnptZero(slot), 0.5) << slot;
    EXPECT_NEAR(WorkBlock->gnptKPlus[slot], t.gnptKPlus(slot), 1e-4) << slot;
    EXPECT_NEAR(WorkBlock->gnptKMinus[slot], t.gnptKMinus(slot), 1e-4) << slot;
    EXPECT_DOUBLE_EQ(doubleVal(pagePanel(0), uir::TBL5_kD2 + 3 * slot), WorkBlock->gnptKPlus[slot]);
  }
  EXPECT_EQ(WorkBlock->gnptZero[2], nominal().gnptZero[2]);
  EXPECT_EQ(WorkBlock->gnptKPlus[2], nominal().gnptKPlus[2]);
  for (int box = uir::TBL5_kCHECK1; box <= uir::TBL5_kCHECK6; ++box) EXPECT_EQ(intVal(pagePanel(0), box), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, GnptSeeds, ::testing::Values(1u, 77u, 0xC0FFEEu));

TEST_F(CalibrProcsTest, GnptStepsSendAndStoreTheFormulasEvaluatedLeftToRight) {
  // The expected values are written as the formulas read: 65536 × V first,
  // then / 2.5, then the rest.
  const struct {
    const char* what;
    int step;
    double zero, kPlus;  // of the step's range, as WorkBlock holds them
    double typed;
    double sent, result;
  } cases[] = {
      {"zero, range 1", 0, 9.0, 1.0, 0.0007, 32768.0, 65536.0 * 0.0007 / 2.5 * 1.0},
      {"zero, range 2", 3, 9.0, 1.0015, 0.0123, 32768.0, 65536.0 * 0.0123 / 2.5 * 1.0015},
      {"+0.3 V, range 1", 1, 12.5, 1.0, 0.3015, 65536.0 * 0.3 / 2.5 + 32768.0 - 12.5, 0.3 / 0.3015},
      {"-0.3 V, range 1", 2, -3.75, 1.0, -0.2987, 65536.0 * -0.3 / 2.5 + 32768.0 - -3.75, -0.3 / -0.2987},
      {"+1 V, range 2", 4, 0.5, 1.0, 1.0021, 65536.0 * 1.0 / 2.5 + 32768.0 - 0.5, 1.0 / 1.0021},
      {"-1 V, range 2", 5, -7.25, 1.0, -1.004, 65536.0 * -1.0 / 2.5 + 32768.0 - -7.25, -1.0 / -1.004},
  };
  // The zero reading of 0.7 mV is one that the other order (65536 / 2.5
  // first) changes in its last bit.
  ASSERT_NE(cases[0].result, 65536.0 / 2.5 * 0.0007 * 1.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetProgramState();
    open(5, nominal());
    select(0, uir::TBL5_kCHECK1 + c.step);
    const int slot = c.step / 3;
    WorkBlock->gnptZero[slot] = c.zero;
    WorkBlock->gnptKPlus[slot] = c.kPlus;
    op.when([] { return generatorSetUps() == 1; },
            [this, &c] { EXPECT_TRUE(op.edit(pagePanel(0), uir::TBL5_kINPUT, c.typed)) << op.lastRefusal(); });
    start();

    char sent[160];
    std::snprintf(sent, sizeof sent, "2, 1, %d, 3, {%.17g, %.17g, %.17g}, 0.001", slot + 1, c.sent, c.sent, c.sent);
    const auto set = sim::stand().log("kivodrv_setGenerator");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].args, sent);
    const double stored = c.step % 3 == 0   ? WorkBlock->gnptZero[slot]
                          : c.step % 3 == 1 ? WorkBlock->gnptKPlus[slot]
                                            : WorkBlock->gnptKMinus[slot];
    EXPECT_EQ(stored, c.result);
    EXPECT_EQ(doubleVal(pagePanel(0), uir::TBL5_kD1 + c.step), c.result);
  }
}

TEST_F(CalibrProcsTest, GnptLevelStepRefusesAZeroReadingAndKeepsWaiting) {
  open(5, nominal());
  select(0, uir::TBL5_kCHECK2);
  op.when([] { return generatorSetUps() == 1; }, [this] { EXPECT_TRUE(op.edit(pagePanel(0), uir::TBL5_kINPUT, 0.0)); });
  op.afterCalls(5, [this] {
    EXPECT_TRUE(sim::measuring().generator.on) << "still waiting after the zero entry";
    EXPECT_TRUE(op.edit(pagePanel(0), uir::TBL5_kINPUT, 0.3015));
  });
  start();
  EXPECT_DOUBLE_EQ(WorkBlock->gnptKPlus[0], 0.3 / 0.3015);
  // A single step sends the nominal level corrected by the stored zero.
  const auto set = sim::stand().log("kivodrv_setGenerator");
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(intVal(pagePanel(0), uir::TBL5_kCHECK2), 1);
}

TEST_F(CalibrProcsTest, GnptTheReadingIsTypedStraightIntoTheVoltageField) {
  open(5, nominal());
  select(0, uir::TBL5_kCHECK1);
  ASSERT_EQ(ui::getActiveCtrl(pagePanel(0)), uir::TBL5_kCHECK1) << "the box just ticked has the keyboard";
  // The voltmeter shows its reading in a file while the generator is on.
  const std::string volts = (dir / "volt.txt").string();
  ::setenv("KIVO_VOLTMETER", volts.c_str(), 1);
  std::string error;
  ASSERT_TRUE(ui::headless::loadOperatorScriptText(op,
                                                   "when appears " + volts + " check active TBL5 kINPUT\n"
                                                   "after 1 edit TBL5 kINPUT <" + volts + "\n",
                                                   &error))
      << error;
  start();
  ::unsetenv("KIVO_VOLTMETER");
  EXPECT_EQ(op.pendingActions(), 0u);
  EXPECT_FALSE(sim::measuring().generator.on);
  EXPECT_EQ(doubleVal(pagePanel(0), uir::TBL5_kD1), WorkBlock->gnptZero[0]);
}

TEST_F(CalibrProcsTest, GnptReleasedDuringTheWaitStoresNothing) {
  open(5, nominal());
  select(0);
  const CalibrationBlock before = *WorkBlock;
  op.when([] { return generatorSetUps() == 1; }, [this] { EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 0)); });
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  EXPECT_EQ(generatorSetUps(), 1u);
  EXPECT_FALSE(sim::measuring().generator.on);
  EXPECT_EQ(intVal(pagePanel(0), uir::TBL5_kCHECK1), 0);
}

// ---- page "Смещение нуля " ----

class ZeroOfsSeeds : public CalibrProcsTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ZeroOfsSeeds, AllDigitizerStepsFindTheCodesThatZeroTheReading) {
  open(GetParam(), nominal());
  select(1);
  op.expectYes(kCablesOff);
  start();
  const sim::UnitTruth t = sim::moduleTruth();
  const double tol[2] = {0.0012, 0.0004};
  for (int c = 0; c < 2; ++c)
    for (int l = 0; l < 2; ++l)
      for (int f = 0; f < 2; ++f) {
        const double ideal = t.zeroCode(0, c, l, f);
        EXPECT_LT(std::fabs(WorkBlock->zeroOfs[0][c][l][f] - ideal), tol[l] / t.zeroStep[c][l]) << c << l << f;
      }
  EXPECT_EQ(intVal(pagePanel(1), uir::TBL1_kNUM24), WorkBlock->zeroOfs[0][1][1][1]);
  EXPECT_EQ(DriverBlock->zeroOfs[0][0][0][0], 0x800) << "the driver's image is not touched";
}

INSTANTIATE_TEST_SUITE_P(Units, ZeroOfsSeeds, ::testing::Values(1u, 77u, 0xC0FFEEu));

TEST_F(CalibrProcsTest, ZeroOfsIfStepsSearchTheRegisterTheAdcPageLoads) {
  open(9, nominal());
  const sim::UnitTruth t = sim::moduleTruth();
  const struct {
    int box;
    const char* device;
    int channel;
    double tol;
  } cases[] = {{uir::TBL1_kCHECK31, "ZFRSC-42-S+", 0, 0.06}, {uir::TBL1_kCHECK32, "ZMSCQ-2-120+", 1, 0.2}};
  for (const auto& c : cases) {
    select(1, c.box);
    op.expectYes(c.device);
    start();
    for (const sim::Call& call : sim::stand().log("kivodrv_setRG_OFF"))
      EXPECT_EQ(call.args.substr(0, 2), std::to_string(c.channel + 2) + ",") << call.args;
    EXPECT_LT(std::fabs(WorkBlock->zeroOfs[1][c.channel][0][0] - t.zeroCode(1, c.channel, 0, 0)),
              c.tol / t.ifZeroStep[std::size_t(c.channel)]);
  }
}

TEST_F(CalibrProcsTest, ZeroOfsProtocolOfOneStep) {
  open(3, nominal());
  select(1, uir::TBL1_kCHECK14);
  op.expectYes(kCablesOff);
  const std::size_t before = logLines().size();
  start();
  const auto lines = logLines();
  ASSERT_GT(lines.size(), before + 6 + 12);
  const std::vector<std::string> head(lines.begin() + long(before), lines.begin() + long(before) + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"  ", "05-03-2024 07:08:09  ", "  ", "Калибровка Смещение нуля.", "  ",
                                            "Режим - Диджитайзер; канал 1; 0 дБм; фильтр - вкл."}));
  // One line per measurement: the reading and the code it moved to.
  const std::size_t moves = lines.size() - before - 6;
  EXPECT_EQ(moves, sim::stand().calls("kivodrv_setRG_OFF"));
  char last[64];
  std::snprintf(last, sizeof last, ". 0x%X", unsigned(WorkBlock->zeroOfs[0][0][1][1]));
  EXPECT_NE(lines.back().find(last), std::string::npos) << lines.back();
  EXPECT_EQ(lines[before + 6][0], ' ');
}

TEST_F(CalibrProcsTest, ZeroOfsStopMidSearchStoresNothing) {
  open(3, nominal());
  select(1);
  op.expectYes(kCablesOff);
  const CalibrationBlock before = *WorkBlock;
  op.when([] { return sim::stand().calls("kivodrv_setRG_OFF") == 5; },
          [this] { EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 0)); });
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  EXPECT_LE(sim::stand().calls("kivodrv_setRG_OFF"), 6u);
  EXPECT_EQ(intVal(pagePanel(1), uir::TBL1_kCHECK11), 0);
}

TEST_F(CalibrProcsTest, ZeroOfsDriverFailureMidSearchIsShownOnce) {
  open(3, nominal());
  select(1, uir::TBL1_kCHECK21);
  sim::stand().failOn("kivodrv_setRG_OFF", 7, VI_ERROR_TMO);
  op.expectYes(kCablesOff);
  op.expectMessage(driverText(VI_ERROR_TMO), "Ошибка КИВО");
  const CalibrationBlock before = *WorkBlock;
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_OFF"), 7u);
}

TEST_F(CalibrProcsTest, ZeroOfsSearchOutOfReachFailsWithinTheRegister) {
  open(3, nominal());
  select(1, uir::TBL1_kCHECK31);
  // No RF device is plugged in: the reading is no number, above every band.
  op.expectQuestion("ZFRSC-42-S+", 1);
  op.onAnswer({});
  op.expectMessage(" Ошибка калибровки Смещения нуля.\n Режим - ИРаФ;  Амплитуда.", "Ошибка калибровки");
  const CalibrationBlock before = *WorkBlock;
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_OFF"), 12u + 200u);
  for (const sim::Call& call : sim::stand().log("kivodrv_setRG_OFF")) EXPECT_EQ(call.status, VI_SUCCESS) << call.args;
}

TEST_F(CalibrProcsTest, ZeroOfsDeclinedWiringEndsWithoutAMeasurement) {
  open(3, nominal());
  select(1, uir::TBL1_kCHECK32);
  op.expectNo("ZMSCQ-2-120+");
  start();
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_OFF"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_trigger"), 0u);
}

// ---- page "Смещение нуля и диапазона АЦП" ----

// The stored words of a set-up against the ideal ones, within the band the
// search stops in (the tolerance over the reading per code) and one move.
void expectAdcCodesNear(const sim::UnitTruth& t, int path, int ch, int lvl, double tol, double rangeLever) {
  const sim::AdcIdeal ideal = t.adcCodes(path, ch, lvl, DriverBlock->zeroOfs[path][ch][lvl][0]);
  const double offsetStep = path == 0 ? sim::kOffsetStepDigitizer[std::size_t(lvl)] : sim::kOffsetStepIf[std::size_t(ch)];
  const int offsetWords[2] = {kAdcOffsetA, kAdcOffsetB}, rangeWords[2] = {kAdcRangeA, kAdcRangeB};
  for (int core = 0; core < 2; ++core) {
    const auto& reg = WorkBlock->adcReg;
    EXPECT_NEAR(sim::fromSignMagnitude(reg[offsetWords[core]][ch][lvl][path]), ideal.offset[std::size_t(core)],
                2 * tol / offsetStep + 8)
        << path << ch << lvl << core;
    EXPECT_NEAR(reg[rangeWords[core]][ch][lvl][path], ideal.range[std::size_t(core)],
                2 * tol / (sim::kRangeStep * rangeLever) + 16)
        << path << ch << lvl << core;
  }
}

class AdcSeeds : public CalibrProcsTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(AdcSeeds, AllStepsFindTheCoreWordsOfEverySetUp) {
  open(GetParam(), zeroCalibrated());
  select(2);
  op.expectMessage(kCablesOff, "Сообщение оператору");
  expectAdcPageDevices(op);
  const CalibrationBlock image = *DriverBlock;
  start();
  const sim::UnitTruth t = sim::moduleTruth();
  for (int ch = 0; ch < 2; ++ch) {
    expectAdcCodesNear(t, 0, ch, 0, 0.001, 0.9);
    expectAdcCodesNear(t, 0, ch, 1, 0.00032, 0.3);
  }
  expectAdcCodesNear(t, 1, 0, 0, 0.03, 15.0);
  expectAdcCodesNear(t, 1, 1, 0, 0.09, 90.0);
  EXPECT_TRUE(sameBytes(image, *DriverBlock));
  EXPECT_EQ(intVal(pagePanel(2), uir::TBL2_kNUM38), WorkBlock->adcReg[kAdcRangeB][1][0][1]);
  EXPECT_EQ(intVal(pagePanel(2), uir::TBL2_kCHECK32), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, AdcSeeds, ::testing::Values(1u, 77u, 0xC0FFEEu));

// The split's means differ in their last bits with the order it adds each
// core's samples in; the words the page finds do not. On units of eight
// seeds, the page's calibration in the program's partial sums and again,
// on a fresh stand, in one running sum in sample order finds every word
// alike.
class AdcSumOrderSeeds : public CalibrProcsTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  // The page's words after all its steps, the split adding in that order.
  void calibrate(CoreSumOrder order, std::uint16_t (&words)[8][2][2][2]) {
    open(GetParam(), zeroCalibrated());
    select(2);
    op.expectMessage(kCablesOff, "Сообщение оператору");
    expectAdcPageDevices(op);
    setCoreSumOrder(order);
    start();
    EXPECT_EQ(op.pendingPopups(), 0u);
    std::memcpy(words, WorkBlock->adcReg, sizeof words);
  }
};

TEST_P(AdcSumOrderSeeds, ThePlainSumFindsTheSameWords) {
  std::uint16_t partial[8][2][2][2] = {}, plain[8][2][2][2] = {};
  calibrate(CoreSumOrder::Partial, partial);
  // A fresh start: the unit's noise from its beginning again.
  TearDown();
  SetUp();
  calibrate(CoreSumOrder::Plain, plain);
  for (int w = 0; w < 8; ++w)
    for (int ch = 0; ch < 2; ++ch)
      for (int lvl = 0; lvl < 2; ++lvl)
        for (int path = 0; path < 2; ++path)
          EXPECT_EQ(partial[w][ch][lvl][path], plain[w][ch][lvl][path]) << "word " << w << ch << lvl << path;
  EXPECT_NE(std::memcmp(partial, zeroCalibrated().adcReg, sizeof partial), 0) << "the page found words";
}

INSTANTIATE_TEST_SUITE_P(Units, AdcSumOrderSeeds, ::testing::Range(1u, 9u));

TEST_F(CalibrProcsTest, AdcFirstCycleMovesOnlyCoreB) {
  open(4, zeroCalibrated());
  select(2, uir::TBL2_kCHECK12);
  op.expectMessage(kCablesOff);
  start();
  const auto sent = sim::stand().log("kivodrv_setRG_ADC");
  ASSERT_GE(sent.size(), 3u);
  // The words as text: channel, level, filter, then the eight words.
  EXPECT_EQ(sent[0].args.substr(0, 6), "0, 1, ") << sent[0].args;
  const auto word = [](const std::string& args, int w) {
    std::size_t at = args.find('{') + 1;
    for (int i = 0; i < w; ++i) at = args.find(',', at) + 1;
    return std::stoi(args.substr(at), nullptr, 0);
  };
  EXPECT_EQ(word(sent[1].args, kAdcOffsetA), word(sent[0].args, kAdcOffsetA));
  EXPECT_NE(word(sent[1].args, kAdcOffsetB), word(sent[0].args, kAdcOffsetB));
  EXPECT_NE(word(sent[2].args, kAdcOffsetA), word(sent[1].args, kAdcOffsetA));
}

TEST_F(CalibrProcsTest, AdcProtocolOfOneStep) {
  open(4, zeroCalibrated());
  select(2, uir::TBL2_kCHECK12);
  op.expectMessage(kCablesOff);
  const std::size_t before = logLines().size();
  start();
  const auto lines = logLines();
  ASSERT_GT(lines.size(), before + 8);
  const std::vector<std::string> head(lines.begin() + long(before), lines.begin() + long(before) + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"  ", "05-03-2024 07:08:09  ", "  ", "Калибровка нуля и диапазона АЦП.", "",
                                            "  "}));
  EXPECT_EQ(lines[before + 6].rfind("Режим - Диджитайзер; канал 1; 0 дБм; ", 0), 0u) << lines[before + 6];
  // Each pass starts with its mode line; between them, one line per move.
  std::size_t modes = 0, moves = 0;
  for (std::size_t i = before + 6; i < lines.size(); ++i) {
    if (lines[i].rfind("Режим - ", 0) == 0) ++modes;
    if (lines[i].rfind(" ", 0) == 0 && lines[i].find(". 0x") != std::string::npos) ++moves;
  }
  EXPECT_EQ(modes, 4u) << "two iterations of the OFFSET and RANGE passes";
  EXPECT_GT(moves, 0u);
}

TEST_F(CalibrProcsTest, AdcPassesOutOfReachFailWithTheirPopupAndTheRunGoesOn) {
  open(6, zeroCalibrated());
  // A zero offset far from the unit's in the driver's image: the cores read
  // 0.6 V with no input, beyond what the OFFSET words can take back.
  const sim::UnitTruth truth = sim::moduleTruth();
  DriverBlock->zeroOfs[0][0][0][0] = std::uint16_t(truth.zeroCode(0, 0, 0, 0) - 0.6 / truth.zeroStep[0][0]);
  select(2, uir::TBL2_kCHECK11);
  const CalibrationBlock before = *WorkBlock;
  op.expectMessage(kCablesOff);
  for (const char* pass : {"OFFSET", "RANGE", "OFFSET", "RANGE"})
    op.expectMessage(std::string(" Ошибка калибровки нуля и диапазона АЦП.\n Режим - Диджитайзер; канал 1; 10 дБм; ") +
                         pass + ".",
                     "Ошибка калибровки");
  start();
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_ADC"), 4u * 400u);
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
}

TEST_F(CalibrProcsTest, AdcDeclinedWiringEndsTheCycleOfRuns) {
  open(4, zeroCalibrated());
  select(2, uir::TBL2_kCHECK31);
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
  // A second prompt would be a popup nobody expects.
  op.expectNo("ZFRSC-42-S+");
  start();
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_ADC"), 0u);
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
}

TEST_F(CalibrProcsTest, AdcDriverFailureMidPassIsShownOnceAndStoresNothing) {
  open(4, zeroCalibrated());
  select(2, uir::TBL2_kCHECK21);
  sim::stand().failOn("kivodrv_setRG_ADC", 9, VI_ERROR_TMO);
  op.expectMessage(kCablesOff);
  op.expectMessage(driverText(VI_ERROR_TMO), "Ошибка КИВО");
  const CalibrationBlock before = *WorkBlock;
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_ADC"), 9u);
}

}  // namespace
