// Tests of the ГИПФ calibration: the procedure of the page "ГИПФ" run from
// the start toggle against a simulated unit whose pulse generator's offset,
// gain and divider the stored codes and KD must match.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "calibr_meas.h"
#include "drivers/kivodrv.h"
#include "sim/physics.h"
#include "test_calibr_fixture.h"
#include "util/clock.h"

namespace {

constexpr int kGipfPage = 5;
constexpr unsigned kCallsPerRegister = 16 + 5;  // the bits, then five tracking steps

class CalibrGipfTest : public CalibrSearchTest {
 protected:
  void open(std::uint32_t seed) {
    sim::Stand s = sim::defaultStand();
    s.resources[0].position(2).module.unit.seed = seed;
    startUp(std::move(s));
    setModuleMemory(nominal());
    ASSERT_TRUE(openPanel());
    ASSERT_TRUE(choosePage(kGipfPage));
    sim::stand().clearLog();
  }
  void start() { ASSERT_TRUE(pressToggle(uir::CALIBR_kStart)) << op.lastRefusal(); }
  static int page() { return pagePanel(kGipfPage); }

  // The page's range selector and value fields: all operable, or all
  // indicators.
  static void expectCtrlMode(int mode) {
    for (int ctrl : {uir::TBL6_kDI, uir::TBL6_kDACS, uir::TBL6_kDACGN, uir::TBL6_kKD})
      EXPECT_EQ(attr(page(), ctrl, ui::ATTR_CTRL_MODE), mode) << ctrl;
  }
  // The code of each kivodrv_setRG_CAL call of a register (1 offset, 2 gain).
  static std::vector<unsigned> sentCodes(int reg) {
    std::vector<unsigned> out;
    for (const sim::Call& c : sim::stand().log("kivodrv_setRG_CAL"))
      if (c.args.rfind(std::to_string(reg) + ", ", 0) == 0) out.push_back(unsigned(std::stoul(c.args.substr(3))));
    return out;
  }
  static std::string driverText(ViStatus status) {
    char text[256] = {};
    kivodrv_error_message(VI_NULL, status, text);
    return text;
  }

};

class GipfSeeds : public CalibrGipfTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(GipfSeeds, FullRunStoresCodesOfBothRangesAndKd) {
  open(GetParam());
  // A core mean another page's measurement left above the target: no
  // tracking counts a crossing from a reading it did not make itself.
  CalibState->coreMean[1] = 0.5;
  const CalibrationBlock before = *WorkBlock;
  start();

  const sim::UnitTruth t = sim::moduleTruth();
  // Each register: sixteen bits from 0x8000, then a tracking that needs its
  // own five readings for four crossings.
  const auto offsets = sentCodes(1), gains = sentCodes(2);
  ASSERT_EQ(offsets.size(), 2 * kCallsPerRegister);
  ASSERT_EQ(gains.size(), 2 * kCallsPerRegister);
  EXPECT_EQ(offsets[0], 0x8000u);
  EXPECT_EQ(offsets[kCallsPerRegister], 0x8000u);
  EXPECT_EQ(gains[0], 0x8000u);
  for (int r = 1; r <= 2; ++r) {
    // The tracking settles on the first code that reads at or above the
    // target, the same for every register. The gain is searched with the
    // offset register at the last code the offset tracking sent.
    const unsigned offsetHeld = offsets[std::size_t(r) * kCallsPerRegister - 1];
    EXPECT_EQ(WorkBlock->gipfDacS[r], std::uint16_t(std::ceil(t.gipfOffsetCode(r)))) << r;
    EXPECT_EQ(WorkBlock->gipfDacGn[r], std::uint16_t(std::ceil(t.gipfGainCode(r, offsetHeld)))) << r;
    EXPECT_EQ(DriverBlock->gipfDacS[r], WorkBlock->gipfDacS[r]) << r;
    EXPECT_EQ(DriverBlock->gipfDacGn[r], WorkBlock->gipfDacGn[r]) << r;
    EXPECT_EQ(WorkBlock->gipfKd[r], before.gipfKd[r]) << r;
  }
  for (const CalibrationBlock* b : {WorkBlock.get(), DriverBlock}) {
    EXPECT_EQ(b->gipfDacS[0], b->gipfDacS[1]);
    EXPECT_EQ(b->gipfDacGn[0], b->gipfDacGn[1]);
  }
  EXPECT_NEAR(WorkBlock->gipfKd[0], t.kdValue(), 0.2);
  EXPECT_EQ(DriverBlock->gipfKd[0], before.gipfKd[0]) << "KD goes to the working block only";

  // "1 В" offset and gain, "2.5 В" offset and gain, then the KD level.
  std::vector<std::string> programs;
  for (const sim::Call& c : sim::stand().log("kivodrv_setGenerator")) programs.push_back(c.args);
  ASSERT_EQ(programs.size(), 5u);
  EXPECT_EQ(programs, (std::vector<std::string>{"0, 2, 2, 3, {512, 512, 512}, 8e-08", "0, 2, 2, 3, {62, 62, 62}, 8e-08",
                                                "0, 2, 3, 3, {512, 512, 512}, 8e-08", "0, 2, 3, 3, {332, 332, 332}, 8e-08",
                                                "0, 2, 0, 3, {0.17499999999999999, 0.17499999999999999, "
                                                "0.17499999999999999}, 8e-08"}));

  EXPECT_EQ(intVal(page(), uir::TBL6_kDI), 0);
  EXPECT_EQ(intVal(page(), uir::TBL6_kDACS), WorkBlock->gipfDacS[0]);
  EXPECT_EQ(intVal(page(), uir::TBL6_kDACGN), WorkBlock->gipfDacGn[0]);
  EXPECT_DOUBLE_EQ(doubleVal(page(), uir::TBL6_kKD), WorkBlock->gipfKd[0]);
  expectCtrlMode(ui::VAL_HOT);
}

INSTANTIATE_TEST_SUITE_P(Units, GipfSeeds, ::testing::Values(1u, 77u, 0xC0FFEEu));

TEST_F(CalibrGipfTest, ProtocolOfOneRun) {
  open(3);
  const std::size_t before = logLines().size();
  start();
  const auto lines = logLines();
  const std::vector<std::string> title{"  ", "05-03-2024 07:08:09  ", "  ", "ГИПФ.", ""};
  const auto mode = [](const char* reg, const char* range) {
    return std::vector<std::string>{"  ", std::string("Калибровка ") + reg + "; диапазон " + range + "."};
  };
  // Title, then per register its line and one line per measurement, the
  // last one ending with the code stored.
  std::size_t at = before;
  const auto expectBlock = [&](const std::vector<std::string>& want) {
    ASSERT_LE(at + want.size(), lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(at), lines.begin() + long(at + want.size())), want);
    at += want.size();
  };
  const auto expectMoves = [&](unsigned stored) {
    ASSERT_LE(at + kCallsPerRegister, lines.size());
    for (unsigned k = 0; k < kCallsPerRegister; ++k)
      EXPECT_EQ(lines[at + k].rfind(" ", 0), 0u) << lines[at + k];
    char last[32];
    std::snprintf(last, sizeof last, ". 0x%X", stored);
    const std::string& line = lines[at + kCallsPerRegister - 1];
    EXPECT_EQ(line.substr(line.size() - std::strlen(last)), last);
    at += kCallsPerRegister;
  };
  const char* ranges[3] = {"", "1 В", "2.5 В"};
  for (int r = 1; r <= 2; ++r) {
    expectBlock(title);
    expectBlock(mode("смещения", ranges[r]));
    expectMoves(WorkBlock->gipfDacS[r]);
    expectBlock(mode("усиления", ranges[r]));
    expectMoves(WorkBlock->gipfDacGn[r]);
  }
  EXPECT_EQ(at, lines.size()) << "the KD measurement writes no line";
  // The first bit of the offset search: 0x8000 reads on one side of zero.
  EXPECT_TRUE(lines[before + 7].ends_with(". 0xC000") || lines[before + 7].ends_with(". 0x4000")) << lines[before + 7];
}

TEST_F(CalibrGipfTest, StopMidSearchStoresNothingAndFreesTheControls) {
  open(3);
  const CalibrationBlock work = *WorkBlock, image = *DriverBlock;
  op.when([] { return sim::stand().calls("kivodrv_setRG_CAL") == 5; }, [this] {
    expectCtrlMode(ui::VAL_INDICATOR);
    EXPECT_TRUE(op.edit(CALIBR, uir::CALIBR_kStart, 0));
  });
  start();
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_CAL"), 5u);
  EXPECT_TRUE(sameBytes(work, *WorkBlock));
  EXPECT_TRUE(sameBytes(image, *DriverBlock));
  expectCtrlMode(ui::VAL_HOT);
}

TEST_F(CalibrGipfTest, GainOutOfReachFailsThatRegisterAndKeepsWhatWasFound) {
  open(8);
  const CalibrationBlock before = *WorkBlock;
  // Once the "2.5 В" offset is found, the input clips at the lower level's
  // full scale, far below the gain target.
  op.when([] { return sim::stand().calls("kivodrv_setRG_CAL") == 3 * kCallsPerRegister; },
          [] { sim::measuring().inputs[0].level = 1; });
  op.expectMessage("Ошибка калибровки. Регистр усиления; диапазон 2.5 В.", "Ошибка калибровки");
  start();

  const sim::UnitTruth t = sim::moduleTruth();
  for (const CalibrationBlock* b : {WorkBlock.get(), DriverBlock}) {
    EXPECT_EQ(b->gipfDacS[1], std::uint16_t(std::ceil(t.gipfOffsetCode(1))));
    EXPECT_NEAR(b->gipfDacGn[1], t.gipfGainCode(1, b->gipfDacS[1]), 2.0);
    EXPECT_EQ(b->gipfDacS[2], std::uint16_t(std::ceil(t.gipfOffsetCode(2))));
    EXPECT_EQ(b->gipfDacGn[2], before.gipfDacGn[2]);
    EXPECT_EQ(b->gipfDacS[0], before.gipfDacS[0]);
    EXPECT_EQ(b->gipfDacGn[0], before.gipfDacGn[0]);
  }
  EXPECT_EQ(WorkBlock->gipfKd[0], before.gipfKd[0]);
  // The search ran to the top of the register and stayed there: the
  // tracking never wrapped round to 0x0000.
  const auto gains = sentCodes(2);
  ASSERT_EQ(gains.size(), kCallsPerRegister + 16 + 100);
  for (std::size_t k = kCallsPerRegister + 16; k < gains.size(); ++k) EXPECT_EQ(gains[k], 0xFFFFu) << k;
  EXPECT_EQ(sim::stand().calls("kivodrv_setGenerator"), 4u);
  expectCtrlMode(ui::VAL_HOT);
}

TEST_F(CalibrGipfTest, DriverFailureEndsAtOnceAndIsShown) {
  open(3);
  const CalibrationBlock before = *WorkBlock;
  // The gain search of "1 В" fails at its third measurement.
  sim::stand().failOn("kivodrv_configGen", kCallsPerRegister + 3, VI_ERROR_TMO);
  op.expectMessage(driverText(VI_ERROR_TMO), "Ошибка КИВО");
  start();
  const sim::UnitTruth t = sim::moduleTruth();
  EXPECT_EQ(WorkBlock->gipfDacS[1], std::uint16_t(std::ceil(t.gipfOffsetCode(1))));
  EXPECT_EQ(DriverBlock->gipfDacS[1], WorkBlock->gipfDacS[1]);
  EXPECT_EQ(WorkBlock->gipfDacGn[1], before.gipfDacGn[1]);
  EXPECT_EQ(sim::stand().calls("kivodrv_setRG_CAL"), kCallsPerRegister + 3);
  EXPECT_EQ(sim::stand().calls("kivodrv_trigger"), kCallsPerRegister + 2);
  expectCtrlMode(ui::VAL_HOT);
  EXPECT_EQ(intVal(CALIBR, uir::CALIBR_kStart), 0);
}

}  // namespace
