// The search rules that move register codes, and the procedures' entries.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "calibr_code.h"
#include "pkivo_fixture.h"
#include "util/clock.h"

namespace {

// NaN compares false with everything, so each rule's table row shows which way that rule moves on
// an unreadable value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each row gives the measured value, ref, centre, code before and code after; top defaults to bit
// 11. Track moves down when the value is above ref, otherwise up. Band moves down at or below
// centre−ref, up at or above centre+ref, and holds inside. For the rising successive-approximation
// rule with bitIndex 0, 0x0800 below ref keeps bit 11 and sets bit 10, giving 0x0C00; above ref it
// gives 0x0400. An unknown kind leaves the code unchanged.
TEST(CalibrCode, EveryRuleAsOneTable) {
  struct Case {
    const char* what;
    int kind, bitIndex;
    double value, ref, centre;
    std::uint16_t code, expected;
    int top = 11;
  };
  const Case cases[] = {
      {"track above ref", kStepTrack, 0, 1.5, 1.0, 0, 0x0100, 0x00FF},
      {"track at ref", kStepTrack, 0, 1.0, 1.0, 0, 0x0100, 0x0101},
      {"track wraps down", kStepTrack, 0, 2.0, 1.0, 0, 0x0000, 0xFFFF},
      {"track not a number", kStepTrack, 0, kNaN, 1.0, 0, 0x0100, 0x00FF},
      {"band below", kStepBand, 0, 0.8, 0.1, 1.0, 0x0100, 0x00FF},
      {"band lower edge", kStepBand, 0, 0.9, 0.1, 1.0, 0x0100, 0x00FF},
      {"band inside", kStepBand, 0, 1.05, 0.1, 1.0, 0x0100, 0x0100},
      {"band upper edge", kStepBand, 0, 1.1, 0.1, 1.0, 0x0100, 0x0101},
      {"band wraps up", kStepBand, 0, 2.0, 0.1, 1.0, 0xFFFF, 0x0000},
      {"band not a number", kStepBand, 0, kNaN, 0.1, 1.0, 0x0100, 0x0101},
      {"rising below ref sets the bit", kSarRising, 0, 0.5, 1.0, 0, 0x0800, 0x0C00},
      {"rising above ref clears it", kSarRising, 0, 1.5, 1.0, 0, 0x0800, 0x0400},
      {"falling at ref", kSarFalling, 0, 1.0, 1.0, 0, 0x0800, 0x0C00},
      {"falling below ref", kSarFalling, 0, 0.5, 1.0, 0, 0x0800, 0x0400},
      {"falling last bit", kSarFalling, 11, 0.5, 1.0, 0, 0x0801, 0x0800},
      {"falling not a number sets", kSarFalling, 11, kNaN, 1.0, 0, 0x0800, 0x0801},
      {"falling 16-bit search", kSarFalling, 0, 0.5, 1.0, 0, 0x8000, 0x4000, 15},
      {"sign-magnitude -0 below", kStepSignMag8, 0, 0.0, 0.1, 1.0, 0x1000, 0x0000},
      {"sign-magnitude 0 above", kStepSignMag8, 0, 2.0, 0.1, 1.0, 0x0000, 0x1000},
      {"sign-magnitude 8 above", kStepSignMag8, 0, 2.0, 0.1, 1.0, 0x0008, 0x0000},
      {"sign-magnitude -8 below", kStepSignMag8, 0, 0.0, 0.1, 1.0, 0x1008, 0x1000},
      {"sign-magnitude crosses into the sign bit", kStepSignMag8, 0, 0.0, 0.1, 1.0, 0x0FF8, 0x1000},
      {"sign-magnitude raw step", kStepSignMag8, 0, 0.0, 0.1, 1.0, 0x1004, 0x0FFC},
      {"sign-magnitude inside", kStepSignMag8, 0, 1.0, 0.1, 1.0, 0x1004, 0x1004},
      {"band16 below", kStepBand16, 0, 0.0, 0.1, 1.0, 0x0100, 0x00F0},
      {"band16 wraps", kStepBand16, 0, 2.0, 0.1, 1.0, 0xFFF0, 0x0000},
      {"unknown kind", 6, 0, 0.0, 0.1, 1.0, 0x1234, 0x1234},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextCalibrCode(c.kind, c.bitIndex, c.value, c.ref, c.centre, c.code, c.top), c.expected) << c.what;
}

class CalibrLines : public PkivoTest {
 protected:
  void SetUp() override {
    PkivoTest::SetUp();
    ASSERT_EQ(LoadPanels(), 0);
    // A fake clock is installed so the protocol's time stamp is fixed.
    util::setClock(&clock);
  }
  void TearDown() override {
    util::setClock(nullptr);
    PkivoTest::TearDown();
  }
  util::FakeClock clock{2025, 12, 31, 14, 5, 9};
};

// A title (first argument 1) writes a blank line, the day-first stamp from the fake clock, a blank
// line, then the text. Its "%s" stays literal, so the text is not used as a format. A plain line
// (0) writes only a blank line and the text.
TEST_F(CalibrLines, AStampedTitleHasTheDayFirstDateAndTheTextOnce) {
  prot_step(1, "Калибровка 100% %s");
  prot_step(0, "Режим: осциллограф");
  EXPECT_EQ(logLines(), (std::vector<std::string>{"  ", "31-12-2025 14:05:09  ", "  ", "Калибровка 100% %s", "  ",
                                                  "Режим: осциллограф"}));
}

}  // namespace
