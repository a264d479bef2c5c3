// The calibration pages: every field shows its element of the working
// block, the result fields and the colour legend, and the masks and limits
// of the fields the operator edits.
#include <gtest/gtest.h>

#include <variant>

#include "test_calibr_fixture.h"

namespace {

// A block whose every word holds its own byte offset and every double its
// byte offset plus 8, in thousandths: a field that shows the wrong element
// shows the wrong number.
CalibrationBlock offsetBlock() {
  // Value-initialised, so every byte not filled below stays zero and cannot be mistaken for a
  // filled element.
  CalibrationBlock b{};
  // Offsets are taken from the start of the block, so each expected number on the pages gives the
  // byte position of the element a field reads.
  const auto* base = reinterpret_cast<const char*>(&b);
  auto words = [&](std::uint16_t* first, std::size_t n) {
    // Each word holds its own byte offset cut to 16 bits; for example, the first zero-offset word
    // that page 1 shows in TBL1_kNUM11 holds 0x340.
    for (std::size_t i = 0; i < n; ++i) first[i] = static_cast<std::uint16_t>(reinterpret_cast<char*>(first + i) - base);
  };
  auto doubles = [&](double* first, std::size_t n) {
    // Each double holds (offset + 8) / 1000, so the element at offset 0 holds 0.008 rather than
    // zero; gnptZero[0] therefore shows 0.008 in TBL5_kD1, and the double at offset 880 shows
    // 0.888 in TBL3_kNUM15.
    for (std::size_t i = 0; i < n; ++i) first[i] = double(reinterpret_cast<char*>(first + i) - base + 8) / 1000.0;
  };
  // Only these arrays are filled; each count must equal the array's total number of elements, or
  // its tail keeps zeros.
  doubles(b.gnptZero, 3);
  doubles(b.gnptKPlus, 3);
  doubles(b.gnptKMinus, 3);
  words(b.gipfDacS, 3);
  words(b.gipfDacGn, 3);
  doubles(b.gipfKd, 3);
  // Multi-dimensional arrays are walked as one contiguous run of elements, starting at their first
  // element.
  words(&b.trigNp[0][0][0][0], 24);
  doubles(&b.trigKp[0][0][0][0], 24);
  words(&b.adcReg[0][0][0][0], 64);
  words(&b.zeroOfs[0][0][0][0], 16);
  words(&b.desCode[0][0], 8);
  doubles(&b.desValue[0][0], 8);
  return b;
}

using Shown = std::variant<int, double>;
// One expected control value; the variant's alternative decides whether it is read and compared as
// an int or as a double.
struct Field {
  int ctrl;
  Shown value;
};

class CalibrPages : public CalibrTest {
 protected:
  // Every test here starts with the program started and the calibration panel open.
  void SetUp() override {
    CalibrTest::SetUp();
    startUp();
    ASSERT_TRUE(openPanel());
  }
  // Doubles are compared exactly, which works because the panel shows the block's values without
  // any arithmetic.
  void expectFields(int page, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
      if (std::holds_alternative<int>(f.value))
        EXPECT_EQ(intVal(pagePanel(page), f.ctrl), std::get<int>(f.value)) << "page " << page << " control " << f.ctrl;
      else
        EXPECT_EQ(doubleVal(pagePanel(page), f.ctrl), std::get<double>(f.value))
            << "page " << page << " control " << f.ctrl;
    }
  }
  // Scans every control id from CALIBR_kRngMEAS1 to CALIBR_kCLR4 inclusive and returns the visible
  // ones in id order, so the expected lists must follow the same order.
  std::vector<int> visibleResults() {
    std::vector<int> out;
    for (int c = uir::CALIBR_kRngMEAS1; c <= uir::CALIBR_kCLR4; ++c)
      if (attr(CALIBR, c, ui::ATTR_VISIBLE)) out.push_back(c);
    return out;
  }
};

TEST_F(CalibrPages, EveryFieldShowsItsElementOfTheWorkingBlock) {
  *WorkBlock = offsetBlock();
  using namespace uir;
  // Indexed by page number; page 5 is empty because its fields depend on the range slot, which is
  // checked at the end. TBL2's order (0x240, 0x250, 0x270, 0x280, then 0x244…) shows how page 2
  // interleaves the ADC register words.
  const std::vector<Field> pages[7] = {
      {{TBL5_kD1, 0.008}, {TBL5_kD2, 0.032}, {TBL5_kD3, 0.056}, {TBL5_kD4, 0.016}, {TBL5_kD5, 0.040},
       {TBL5_kD6, 0.064}},
      {{TBL1_kNUM11, 0x340}, {TBL1_kNUM12, 0x342}, {TBL1_kNUM13, 0x344}, {TBL1_kNUM14, 0x346}, {TBL1_kNUM21, 0x348},
       {TBL1_kNUM22, 0x34A}, {TBL1_kNUM23, 0x34C}, {TBL1_kNUM24, 0x34E}, {TBL1_kNUM31, 0x350}, {TBL1_kNUM32, 0x358}},
      {{TBL2_kNUM11, 0x240}, {TBL2_kNUM12, 0x250}, {TBL2_kNUM13, 0x270}, {TBL2_kNUM14, 0x280},
       {TBL2_kNUM15, 0x244}, {TBL2_kNUM16, 0x254}, {TBL2_kNUM17, 0x274}, {TBL2_kNUM18, 0x284},
       {TBL2_kNUM21, 0x248}, {TBL2_kNUM22, 0x258}, {TBL2_kNUM23, 0x278}, {TBL2_kNUM24, 0x288},
       {TBL2_kNUM25, 0x24C}, {TBL2_kNUM26, 0x25C}, {TBL2_kNUM27, 0x27C}, {TBL2_kNUM28, 0x28C},
       {TBL2_kNUM31, 0x242}, {TBL2_kNUM32, 0x252}, {TBL2_kNUM33, 0x272}, {TBL2_kNUM34, 0x282},
       {TBL2_kNUM35, 0x24A}, {TBL2_kNUM36, 0x25A}, {TBL2_kNUM37, 0x27A}, {TBL2_kNUM38, 0x28A}},
      {{TBL3_kNUM11, 0x360}, {TBL3_kNUM12, 0x362}, {TBL3_kNUM13, 0x364}, {TBL3_kNUM14, 0x366},
       {TBL3_kNUM21, 0x368}, {TBL3_kNUM22, 0x36A}, {TBL3_kNUM23, 0x36C}, {TBL3_kNUM24, 0x36E},
       {TBL3_kNUM15, 0.888}, {TBL3_kNUM16, 0.896}, {TBL3_kNUM17, 0.904}, {TBL3_kNUM18, 0.912},
       {TBL3_kNUM25, 0.920}, {TBL3_kNUM26, 0.928}, {TBL3_kNUM27, 0.936}, {TBL3_kNUM28, 0.944}},
      {{TBL4_kNUM1, 0x260}, {TBL4_kNUM2, 0x268}, {TBL4_kNUM3, 0x290}, {TBL4_kNUM4, 0x2B0}, {TBL4_kNUM3_2, 0x298},
       {TBL4_kNUM4_2, 0x2B8}},
      {},
      {{TBL7_kNP1, 0x150}, {TBL7_kKP1, 0.392}, {TBL7_kNP2, 0x168}, {TBL7_kKP2, 0.488}, {TBL7_kNP3, 0x154},
       {TBL7_kKP3, 0.408}, {TBL7_kNP4, 0x16C}, {TBL7_kKP4, 0.504}, {TBL7_kNP5, 0x158}, {TBL7_kKP5, 0.424},
       {TBL7_kNP6, 0x170}, {TBL7_kKP6, 0.520}, {TBL7_kNP7, 0x15C}, {TBL7_kKP7, 0.440}, {TBL7_kNP8, 0x174},
       {TBL7_kKP8, 0.536}, {TBL7_kNP9, 0x160}, {TBL7_kKP9, 0.456}, {TBL7_kNP10, 0x178}, {TBL7_kKP10, 0.552}},
  };
  // All twelve result and legend controls, in ascending id order as visibleResults returns them.
  const std::vector<int> all = {CALIBR_kRngMEAS1, CALIBR_kRngMEAS2, CALIBR_kRngMEAS3, CALIBR_kRngMEAS4,
                                CALIBR_kRngMS5,   CALIBR_kRngMS6,   CALIBR_TXT1,      CALIBR_TXT2,
                                CALIBR_kCLR1,     CALIBR_kCLR2,     CALIBR_kCLR3,     CALIBR_kCLR4};
  // The visible result controls for each page: none on pages 0, 5 and 6, and all of them on page
  // 3.
  const std::vector<int> results[7] = {
      {}, {CALIBR_kRngMEAS1}, {CALIBR_kRngMEAS1, CALIBR_kRngMEAS2, CALIBR_kCLR1, CALIBR_kCLR2}, all,
      {CALIBR_kRngMEAS1, CALIBR_kRngMEAS2}, {}, {},
  };
  // Page 0 comes last, so it is checked after a change away from it and not only as the opening
  // page.
  for (int page : {1, 2, 3, 4, 5, 6, 0}) {
    ASSERT_TRUE(choosePage(page));
    expectFields(page, pages[page]);
    EXPECT_EQ(visibleResults(), results[page]) << "page " << page;
  }
  // Page code 8 shows what page 4 does.
  ASSERT_TRUE(choosePage(4));
  // Ticking the third box of page 4 sets page code 8.
  ASSERT_TRUE(op.edit(pagePanel(4), TBL4_kCHECK3, 1));
  // Called directly with code 8; the fields and results it shows must be those of page 4.
  ShowCalibrPage(pagePanel(4), 8);
  expectFields(4, pages[4]);
  EXPECT_EQ(visibleResults(), results[4]);

  // Page 5 shows a range slot when one is chosen.
  ASSERT_TRUE(choosePage(5));
  // Slot 2 shows element 2 of each array: slot 0 shows gipfDacS at 0x48, and two words further on
  // is 0x4C.
  ASSERT_TRUE(op.choose(pagePanel(5), TBL6_kDI, 2));
  expectFields(5, {{TBL6_kDACS, 0x4C}, {TBL6_kDACGN, 0x52}, {TBL6_kKD, 0.112}});
  // Going back to slot 0 shows that the fields follow each new choice instead of keeping the last
  // one.
  ASSERT_TRUE(op.choose(pagePanel(5), TBL6_kDI, 0));
  expectFields(5, {{TBL6_kDACS, 0x48}, {TBL6_kDACGN, 0x4E}, {TBL6_kKD, 0.096}});
}

TEST_F(CalibrPages, CodesBeyondAFieldsRangeShowAsTheField16BitsAllow) {
  // Signed fields show the word's 16 bits as a signed number.
  WorkBlock->desCode[0][1] = 0xFFFF;
  WorkBlock->trigNp[0][0][0][0] = 0xFFFF;
  ASSERT_TRUE(choosePage(3));
  EXPECT_EQ(intVal(pagePanel(3), uir::TBL3_kNUM12), -1);
  ASSERT_TRUE(choosePage(6));
  EXPECT_EQ(intVal(pagePanel(6), uir::TBL7_kNP1), 0xFFFF);
}

TEST_F(CalibrPages, ResultsShowTheCoreMeansAndAreClearedUnlessCycling) {
  ASSERT_TRUE(choosePage(3));
  // The first four result fields show these means as they are; the last two show 0.75 and 2.5,
  // which the display derives from them.
  const double means[4] = {0.25, -0.5, 1.0, 2.0};
  std::copy(std::begin(means), std::end(means), CalibState->coreMean);
  ShowMeasResults(1);
  const int fields[] = {uir::CALIBR_kRngMEAS1, uir::CALIBR_kRngMEAS2, uir::CALIBR_kRngMEAS3,
                        uir::CALIBR_kRngMEAS4, uir::CALIBR_kRngMS5,   uir::CALIBR_kRngMS6};
  const double shown[] = {0.25, -0.5, 1.0, 2.0, 0.75, 2.5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doubleVal(CALIBR, fields[i]), shown[i]) << i;

  // With cycling on, a page change away and back keeps the results.
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 1));
  ASSERT_TRUE(choosePage(2));
  ASSERT_TRUE(choosePage(3));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doubleVal(CALIBR, fields[i]), shown[i]) << "kept while cycling";

  // With cycling off, a page change alone clears all six result fields to zero.
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCIKL, 0));
  ASSERT_TRUE(choosePage(2));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(doubleVal(CALIBR, fields[i]), 0.0) << i;
}

TEST_F(CalibrPages, HandEditedFieldsKeepTheirMasksAndLimits) {
  // A snapshot to show that edits on the pages never reach the working block.
  const CalibrationBlock before = *WorkBlock;
  using namespace uir;
  // typed is what the operator enters and kept is what the field then holds: 0x2345 is masked to
  // 12 bits as 0x0345, -1 becomes 0x0FFF, and 0.4 is raised to 0.5.
  const struct {
    int page, ctrl;
    Shown typed, kept;
  } cases[] = {
      {3, TBL3_kNUM12, 0x2345, 0x0345},  // DES codes are 12-bit
      {3, TBL3_kNUM21, -1, 0x0FFF},
      {3, TBL3_kNUM15, 0.4, 0.5},  // DES values stay within 0.5 and 1.5
      {3, TBL3_kNUM28, 2.0, 1.5},
      {3, TBL3_kNUM26, 1.2, 1.2},
      {1, TBL1_kNUM24, 0x5000, 0x0FFF},  // the field's limit
      {2, TBL2_kNUM13, 0x1FFF, 0x1FFF},
      {2, TBL2_kNUM14, 0x7FFF, 0x7FFF},
      {4, TBL4_kNUM2, 0xFFFF, 0xFFFF},
      {5, TBL6_kKD, 20000.0, 10000.5},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(choosePage(c.page));
    // The ui::Value is built from whichever alternative the case holds, so int fields get ints and
    // double fields get doubles.
    const ui::Value typed = std::holds_alternative<int>(c.typed) ? ui::Value(std::get<int>(c.typed))
                                                                 : ui::Value(std::get<double>(c.typed));
    ASSERT_TRUE(op.edit(pagePanel(c.page), c.ctrl, typed));
    expectFields(c.page, {{c.ctrl, c.kept}});
  }
  // sameBytes compares the whole block with the snapshot.
  EXPECT_TRUE(sameBytes(*WorkBlock, before)) << "fields change nothing in the working block";
}

TEST_F(CalibrPages, TheLegendColoursPaintTheCoreIndicators) {
  ASSERT_TRUE(choosePage(3));
  // Legend colour 3 is stored zero-based, in colors[2].
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCLR3, 0x112233));
  EXPECT_EQ(CalibState->colors[2], 0x112233);
  const int p3 = pagePanel(3);
  // The indicators of colour 3 take it both as their value and as their background.
  for (int c : {uir::TBL3_kCLR12_3, uir::TBL3_kCLR12_6}) {
    EXPECT_EQ(intVal(p3, c), 0x112233);
    EXPECT_EQ(attr(p3, c, ui::ATTR_BACK_COLOR), 0x112233);
  }
  // 0x9933CC is the resource's colour 4, which page 3 still shows.
  EXPECT_EQ(intVal(p3, uir::TBL3_kCLR12_4), 0x9933CC) << "colour 4 as it was";

  ASSERT_TRUE(choosePage(2));
  ASSERT_TRUE(op.edit(CALIBR, uir::CALIBR_kCLR2, 0x445566));
  const int p2 = pagePanel(2);
  // On page 2, the indicators ending in 2 or 4 take colour 2.
  for (int c : {uir::TBL2_kCLR12, uir::TBL2_kCLR14, uir::TBL2_kCLR22, uir::TBL2_kCLR24, uir::TBL2_kCLR32,
                uir::TBL2_kCLR34})
    EXPECT_EQ(intVal(p2, c), 0x445566) << c;
  // Those ending in 1 or 3 keep colour 1, 0xFF0033 from the resource.
  for (int c : {uir::TBL2_kCLR11, uir::TBL2_kCLR13, uir::TBL2_kCLR21, uir::TBL2_kCLR23, uir::TBL2_kCLR31,
                uir::TBL2_kCLR33})
    EXPECT_EQ(intVal(p2, c), 0xFF0033) << c;
  // Page 3 was not shown when colour 2 changed, so its indicator still holds the resource's
  // 0x0000FF.
  EXPECT_EQ(intVal(p3, uir::TBL3_kCLR12), 0x0000FF) << "page 3 is painted when it is shown";
}

}  // namespace
