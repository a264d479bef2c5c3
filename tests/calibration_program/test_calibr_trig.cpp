// The trigger-level calibration, run from the start toggle against a
// simulated unit whose comparators switch at hidden codes and slopes.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calibr_meas.h"
#include "drivers/kivodrv.h"
#include "sim/physics.h"
#include "test_calibr_fixture.h"
#include "util/clock.h"

// Declared at file scope so the window tests below can call the procedure's checks directly. By
// those cases a code passes only strictly between 0x600 and 0xB00, so 0x600 and 0xB00 themselves
// fail.
bool TrigCodeInWindow(unsigned np);
// By the cases below a slope passes from 0.6 through 1.2 with both ends included. Zero, negative
// and large slopes such as 32.0 fail.
bool TrigSlopeInWindow(double kp);

namespace {

// The wiring question that each run asks before it touches the unit. The answer hook in open()
// recognises it by its "КАЛИБР" substring.
const char* const kWiring = "Соедините кабелем \"SMA-SMA\" выход \"КАЛИБР\" и вход \"СВ\".";
// Title that the run's failure message boxes carry, checked together with their text.
const char* const kTitle = "КИВО, Калибровка уровней запуска";
// Per-source factor that turns a slope into a code step. The second code is np + kp·2048·kK[src],
// so one code step is a slope of 1/(2048·kK). For source 0 that is 1/645.12 ≈ 0.00155, and for
// source 2 it is 1/409.6 ≈ 0.00244.
constexpr double kK[3] = {0.315, 0.315, 0.2};
// Levels per source: 2 + 2 + 1 = 5 levels, and with two comparators each that gives the 10
// combinations that the call counts below are built on.
constexpr int kLevels[3] = {2, 2, 1};

// Fixture that opens the simulated unit at a chosen seed, presses the start toggle, and rebuilds
// the exact texts and table boxes that a run should produce.
class CalibrTrigTest : public CalibrSearchTest {
 protected:

  // Start-up on a unit of that seed (register 10 holding `register10` of its
  // own besides the flags), the panel open on page 6. cable: the operator
  // who says yes to the wiring question plugs the cable in.
  void open(std::uint32_t seed, bool cable = true, ViUInt16 register10 = 0) {
    sim::Stand s = sim::defaultStand();
    // Only the module at position 2 of the first resource gets the seed, so each seed gives that
    // module other hidden codes and slopes.
    s.resources[0].position(2).module.unit.seed = seed;
    // Zero means no override, so the stand keeps its own register value; only a non-zero
    // register10 is written.
    if (register10) s.resources[0].position(2).module.registers[sim::kComparatorRegister] = register10;
    startUp(std::move(s));
    setModuleMemory(nominal());
    ASSERT_TRUE(openPanel());
    // The hook sees every popup answer. Only a yes (result 1) to the wiring question, and only
    // when cable is true, joins the calibrator output to the SV input on the bench. With cable
    // false the question is still answered yes but nothing is wired.
    op.onAnswer([cable](const ui::PopupRequest& q, const ui::PopupReply& a) {
      if (a.result == 1 && cable && q.text.find("КАЛИБР") != std::string::npos) {
        sim::Bench b;
        b.kalibrToSv = true;
        sim::setBench(b);
      }
    });
    // Page 6 holds the trigger table that pagePanel(6) and box() read from.
    ASSERT_TRUE(choosePage(6));
    // Clearing the log here makes the call counts and call order in each test cover only the run
    // that start() begins.
    sim::stand().clearLog();
  }
  void start() { ASSERT_TRUE(pressToggle(uir::CALIBR_kStart)) << op.lastRefusal(); }

  // Each source has four slots, two levels times two comparators, even though source 2 uses only
  // two of them, and the slots are two controls apart. For example src 1, g 0, d 1 gives 2·(4+0+1)
  // = 10 controls past TBL7_kNP1 or TBL7_kKP1.
  static int box(int src, int g, int d, bool kp) { return (kp ? uir::TBL7_kKP1 : uir::TBL7_kNP1) + 2 * (4 * src + 2 * g + d); }

  // Asks the driver for its own message text with a null session, so the expected message boxes
  // match the text that the program shows for that status.
  static std::string driverText(ViStatus status) {
    char text[256] = {};
    kivodrv_error_message(VI_NULL, status, text);
    return text;
  }
  // Rebuilds the exact out-of-window message with the code printed in upper-case hex; for example
  // 0xFFF is printed as "0xFFF".
  static std::string npFailure(unsigned np) {
    char text[300];
    std::snprintf(text, sizeof text,
                  " Ошибка калибровки. Код Np выходит за допустимые границы.\n Допустимые значения: 0x600< Np < "
                  "0xB00.\n Расчитан. значение : 0x%X",
                  np);
    return text;
  }

};

// ---- full runs ----

class TrigSeeds : public CalibrTrigTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(TrigSeeds, FullRunStoresEveryComparatorsCodeAndSlope) {
  // Register 10 carries bits of its own next to the flags.
  open(GetParam(), true, 0x0C01);
  op.expectYes(kWiring);
  // Copies made before the run so the test can show that only the first slot of the work block
  // changes and that the driver's block stays byte for byte the same.
  const CalibrationBlock image = *DriverBlock;
  const CalibrationBlock before = *WorkBlock;
  const std::size_t lines = logLines().size();
  start();

  const sim::UnitTruth t = sim::moduleTruth();
  for (int src = 0; src < 3; ++src)
    for (int g = 0; g < kLevels[src]; ++g)
      for (int d = 0; d < 2; ++d) {
        // Indexed [comparator][source][level][slot]; the run fills slot 0 only, and slot 1 must
        // keep its earlier value.
        const auto np = WorkBlock->trigNp[d][src][g][0];
        const double kp = WorkBlock->trigKp[d][src][g][0];
        // The stored Np is the hidden switching code at 0 V, rounded down.
        EXPECT_EQ(np, unsigned(std::floor(t.trigCode(d, src, g, 0.0)))) << src << g << d;
        // The tolerance is one code step of the second search. For example, codes 0x800 and 0xA94
        // on source 0 differ by 660, which gives kp = 660 / 645.12 ≈ 1.023.
        EXPECT_NEAR(kp, t.trigSlope[d][src][g], 1.0 / (2048 * kK[src]) + 1e-9) << src << g << d;
        EXPECT_TRUE(TrigSlopeInWindow(kp));
        EXPECT_EQ(intVal(pagePanel(6), box(src, g, d, false)), np);
        EXPECT_NEAR(doubleVal(pagePanel(6), box(src, g, d, true)), kp, 1e-9);
        EXPECT_EQ(WorkBlock->trigNp[d][src][g][1], before.trigNp[d][src][g][1]);
        EXPECT_EQ(WorkBlock->trigKp[d][src][g][1], before.trigKp[d][src][g][1]);
      }
  // Source 2 has no level 1.
  for (int d = 0; d < 2; ++d) {
    EXPECT_EQ(WorkBlock->trigNp[d][2][1][0], before.trigNp[d][2][1][0]);
    EXPECT_EQ(WorkBlock->trigKp[d][2][1][0], before.trigKp[d][2][1][0]);
  }
  EXPECT_TRUE(sameBytes(image, *DriverBlock));
  EXPECT_EQ(logLines().size(), lines) << "the procedure writes no protocol lines";
  EXPECT_FALSE(sim::measuring().generator.on);

  // 10 combinations, two searches of 12 steps; every code within 12 bits.
  EXPECT_EQ(sim::stand().calls("nestdrv_m_in16"), 240u);
  const auto levels = sim::stand().log("kivodrv_configLevels");
  EXPECT_EQ(levels.size(), 240u);
  for (const sim::Call& c : levels) EXPECT_EQ(c.status, VI_SUCCESS) << c.args;
  // The first step starts both codes at 2048, the middle of the 12-bit range.
  EXPECT_EQ(levels.front().args, "0, 1, {2048, 2048}");
  // Only the comparator's own flag reaches kFL1 (the last one read is 1's).
  const int flags = intVal(pagePanel(6), uir::TBL7_kFL1);
  // The extra bits 0x0C01 are masked out. Comparator 1's flag is 0x200, so the register's 0x0E01
  // would show here as 0x200.
  EXPECT_TRUE(flags == 0 || flags == 0x200) << flags;
  // kCODE shows the last code tried: the final one with its lowest bit set.
  const int np = WorkBlock->trigNp[1][2][0][0];
  const int n2 = int(std::lround(np + WorkBlock->trigKp[1][2][0][0] * 2048 * kK[2]));
  EXPECT_EQ(intVal(pagePanel(6), uir::TBL7_kCODE), n2 | 1);
}

// Three seeds, so the stored values are checked against three different sets of hidden codes and
// slopes.
INSTANTIATE_TEST_SUITE_P(Units, TrigSeeds, ::testing::Values(1u, 77u, 0xC0FFEEu));

TEST_F(CalibrTrigTest, SourcesLevelsAndComparatorsRunInOrder) {
  open(11);
  op.expectYes(kWiring);
  start();
  std::string order;
  for (const sim::Call& c : sim::stand().log()) {
    // The first character of the arguments is the source, so each entry reads as "e" plus the
    // source number.
    if (c.operation == "kivodrv_configEvents") order += " e" + c.args.substr(0, 1);
    // Only input configurations that begin "2, 1, 0, " count here, and the character at index 9 of
    // those is the level.
    if (c.operation == "kivodrv_configInput" && c.args.rfind("2, 1, 0, ", 0) == 0) order += " g" + c.args.substr(9, 1);
    if (c.operation == "kivodrv_setGenerator") order += " o" + c.args.substr(0, 1);
  }
  // Per level: comparator 0 at 0 V and at half the reference, then comparator 1.
  const std::string level = [](char src) {
    const std::string o = std::string(" o") + src;
    return o + o + o + o;
  }('0');
  // Sources 0 and 1 each run levels 0 and 1, and source 2 runs only level 0.
  EXPECT_EQ(order, " e0 g0" + level + " g1" + level + " e1 g0 o1 o1 o1 o1 g1 o1 o1 o1 o1 e2 g0 o2 o2 o2 o2");
  // The generator levels in volts, by source and level: 0 V, half the
  // reference, for each comparator.
  std::vector<double> volts;
  for (const sim::Call& c : sim::stand().log("kivodrv_setGenerator")) {
    // After the first character, which is the source, every setGenerator call has the same fixed
    // arguments.
    EXPECT_EQ(c.args.substr(1, 11), ", 1, 0, 1, ") << c.args;
    // Reads the first number inside the braces as the level in volts.
    volts.push_back(std::stod(c.args.substr(c.args.find('{') + 1)));
  }
  // One entry per comparator run, in run order: source 0 level 0, source 0 level 1, source 1 level
  // 0, source 1 level 1, source 2 level 0. Each level appears twice, once per comparator.
  const std::vector<double> halves = {0.5, 0.5, 0.158, 0.158, 0.5, 0.5, 0.158, 0.158, 1.0, 1.0};
  ASSERT_EQ(volts.size(), 20u);
  for (std::size_t i = 0; i < halves.size(); ++i) {
    // Even indexes are the 0 V setting and odd indexes are the half-reference setting of the same
    // comparator.
    EXPECT_EQ(volts[2 * i], 0.0) << i;
    EXPECT_NEAR(volts[2 * i + 1], halves[i], 1e-12) << i;
  }
}

// ---- windows ----

TEST(TrigWindows, CodeBoundsAreExclusive) {
  const struct {
    unsigned np;
    bool ok;
  } cases[] = {{0x5FF, false}, {0x600, false}, {0x601, true}, {0x800, true},
               {0xAFF, true},  {0xB00, false}, {0xB01, false}, {0x000, false}, {0xFFF, false}};
  // The code is printed in hex on failure so it can be compared with the bounds.
  for (const auto& c : cases) EXPECT_EQ(TrigCodeInWindow(c.np), c.ok) << std::hex << c.np;
}

TEST(TrigWindows, SlopeBoundsAreInclusive) {
  const struct {
    double kp;
    bool ok;
  } cases[] = {{1.2, true},    {1.2000001, false}, {1.1999999, true}, {0.6, true}, {0.5999999, false},
               {0.6000001, true}, {1.0, true},       {0.0, false},      {-1.0, false}, {32.0, false}};
  for (const auto& c : cases) EXPECT_EQ(TrigSlopeInWindow(c.kp), c.ok) << c.kp;
}

TEST_F(CalibrTrigTest, FlagAlwaysSetGivesTopCodeAndFailsTheNpWindow) {
  // A stand whose register 10 holds comparator 0's flag at every read.
  open(12, true, 0x0100);
  op.expectYes(kWiring);
  op.expectMessage(npFailure(0xFFF), kTitle);
  const CalibrationBlock before = *WorkBlock;
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  // The first search alone takes 12 reads, and the run stops at the window check without writing
  // any part of the block.
  EXPECT_EQ(sim::stand().calls("nestdrv_m_in16"), 12u) << "nothing after the failing window";
  EXPECT_EQ(intVal(pagePanel(6), uir::TBL7_kFL1), 0x100);
  EXPECT_FALSE(sim::measuring().generator.on);
}

TEST_F(CalibrTrigTest, NoCableToSvFailsTheSlopeOfSourceTwo) {
  // Without the cable, sources 0 and 1 still calibrate, but source 2's second code comes out equal
  // to its first, so the slope is 0.00.
  open(13, false);
  op.expectYes(kWiring);
  op.expectMessage(
      " Ошибка калибровки. Значение Kp выходит за допустимые границы.\n Допустимые значения: 0.8 < Kp < 1.2.\n "
      "Расчитан. значение : 0.00",
      kTitle);
  const CalibrationBlock before = *WorkBlock;
  start();
  const sim::UnitTruth t = sim::moduleTruth();
  // Sources 0 and 1 are done; source 2's Np is stored, its slope is not.
  EXPECT_EQ(WorkBlock->trigNp[1][1][1][0], unsigned(std::floor(t.trigCode(1, 1, 1, 0.0))));
  EXPECT_EQ(WorkBlock->trigNp[0][2][0][0], unsigned(std::floor(t.trigCode(0, 2, 0, 0.0))));
  EXPECT_EQ(WorkBlock->trigKp[0][2][0][0], before.trigKp[0][2][0][0]);
  EXPECT_EQ(WorkBlock->trigNp[1][2][0][0], before.trigNp[1][2][0][0]);
  // Eight full combinations for sources 0 and 1 take 24 reads each, then comparator 0 of source 2
  // takes its own 24 before the slope check fails. Comparator 1 of source 2 never starts.
  EXPECT_EQ(sim::stand().calls("nestdrv_m_in16"), 8u * 24u + 24u);
}

// ---- refusals and failures ----

TEST_F(CalibrTrigTest, DeclinedWiringTouchesNothing) {
  open(14);
  op.expectNo(kWiring);
  const CalibrationBlock before = *WorkBlock;
  start();
  EXPECT_TRUE(sameBytes(before, *WorkBlock));
  for (const sim::Call& c : sim::stand().log())
    EXPECT_TRUE(c.operation == "kivodrv_stop") << c.operation << " " << c.args;
}

TEST_F(CalibrTrigTest, DriverFailureMidSearchIsShownAndKeepsWhatWasStored) {
  open(15);
  // The 30th read: comparator 0 of source 0 is done, comparator 1's first
  // search is half-way.
  sim::stand().failOn("nestdrv_m_in16", 30, VI_ERROR_TMO);
  op.expectYes(kWiring);
  op.expectMessage(driverText(VI_ERROR_TMO), kTitle);
  // The same driver text is shown twice, first under the calibration title and then under the
  // module's error title.
  op.expectMessage(driverText(VI_ERROR_TMO), "Ошибка КИВО");
  const CalibrationBlock before = *WorkBlock;
  start();
  const sim::UnitTruth t = sim::moduleTruth();
  EXPECT_EQ(WorkBlock->trigNp[0][0][0][0], unsigned(std::floor(t.trigCode(0, 0, 0, 0.0))));
  EXPECT_NE(WorkBlock->trigKp[0][0][0][0], before.trigKp[0][0][0][0]);
  EXPECT_EQ(WorkBlock->trigNp[1][0][0][0], before.trigNp[1][0][0][0]);
  // One level write is paired with each read, so both counts stop at 30.
  EXPECT_EQ(sim::stand().calls("nestdrv_m_in16"), 30u);
  EXPECT_EQ(sim::stand().calls("kivodrv_configLevels"), 30u);
  EXPECT_FALSE(sim::measuring().generator.on) << "a failed search leaves no generator running";
}

TEST_F(CalibrTrigTest, RefusedCodeEndsTheRunWithTheDriversText) {
  open(16);
  // The very first level write is refused, so no read follows and the run ends with the driver's
  // text.
  sim::stand().failOn("kivodrv_configLevels", 1, VI_ERROR_PARAMETER4);
  op.expectYes(kWiring);
  op.expectMessage(driverText(VI_ERROR_PARAMETER4), kTitle);
  op.expectMessage(driverText(VI_ERROR_PARAMETER4), "Ошибка КИВО");
  start();
  EXPECT_EQ(sim::stand().calls("nestdrv_m_in16"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_configLevels"), 1u);
}

}  // namespace
