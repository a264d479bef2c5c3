// Saving and restoring a panel's control values.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "test_resource.h"
#include "util/files.h"

using namespace ui;

// Fixture that gives each test its own scratch directory and a freshly loaded MAIN panel, so NUM
// starts at 5 and CHK at 0 as the test resource declares.
class PanelState : public HeadlessTest {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps test processes running side by side from writing
    // into each other's state file.
    dir = std::filesystem::temp_directory_path() / ("kivo_state_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = dir / "state.cfg";
    main = loadPanel(0, uitest::resource(), "MAIN");
  }
  // remove_all deletes the directory together with every file a test wrote into it.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, file;
  int main = 0;
};

// The values are recalled onto a second, separately loaded MAIN panel, so matching values can only
// have come through the file.
TEST_F(PanelState, ValuesSurviveASaveAndRecall) {
  setCtrlVal(main, uitest::NUM, 9);
  setCtrlVal(main, uitest::DBL, -0.125);
  setCtrlVal(main, uitest::CHK, 1);
  setCtrlVal(main, uitest::RING, 5);
  setCtrlVal(main, uitest::STR, std::string("Тест"));
  ASSERT_EQ(savePanelState(main, file), 0);
  const int other = loadPanel(0, uitest::resource(), "MAIN");
  // A return of 0 means every entry was taken; later tests show 1 when one entry is rejected and
  // UI_ERR_FILE when the file is not this panel's state.
  ASSERT_EQ(recallPanelState(other, file), 0);
  int n = 0, chk = 0, ring = 0;
  double d = 0;
  std::string s;
  getCtrlVal(other, uitest::NUM, n);
  getCtrlVal(other, uitest::DBL, d);
  getCtrlVal(other, uitest::CHK, chk);
  getCtrlVal(other, uitest::RING, ring);
  getCtrlVal(other, uitest::STR, s);
  EXPECT_EQ(n, 9);
  // -0.125 is exact in binary floating point, so exact equality is a fair check of the round trip.
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(chk, 1);
  EXPECT_EQ(ring, 5);
  EXPECT_EQ(s, "Тест");
  // The file is text in the panel's own section, one entry per value.
  const auto text = util::readFile(file);
  ASSERT_TRUE(text);
  // The section is named after the panel's constant, which is why a file holding only a [DLG]
  // section is refused for MAIN in the next test.
  EXPECT_NE(text->find("[MAIN]"), std::string::npos);
  EXPECT_NE(text->find("NUM=9"), std::string::npos);
}

// Every case must be refused as a whole: NUM keeps its loaded 5 and CHK its 0.
TEST_F(PanelState, AFileThatIsNoStateOfThePanelChangesNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"missing", ""},
      {"not ini", "garbage without sections\nCHK=1\n"},
      {"an item before the first section", "CHK=1\n[MAIN]\nNUM=7\n"},
      {"another panel", "[DLG]\nNUM=3\n"},
  };
  for (const auto& [what, content] : cases) {
    // Removing first keeps the previous case's file from leaking into this one.
    std::filesystem::remove(file);
    // Only the "missing" case starts with 'm', so it is the only one that leaves no file behind.
    if (*what != 'm') std::ofstream(file, std::ios::binary) << content;
    EXPECT_EQ(recallPanelState(main, file), UI_ERR_FILE) << what;
    int n = 0, chk = 0;
    getCtrlVal(main, uitest::NUM, n);
    getCtrlVal(main, uitest::CHK, chk);
    // In the stray-item case the file does hold NUM=7 under [MAIN], yet NUM stays 5: one item
    // before any section rejects the whole file.
    EXPECT_EQ(n, 5) << what;
    EXPECT_EQ(chk, 0) << what;
  }
}

// Unlike an operator's typed edit, which is brought into range, a recalled value the control
// cannot take is dropped and counted.
TEST_F(PanelState, AValueItsControlCannotTakeLeavesThatControlAndTheOthersAreRecalled) {
  // Each file holds one bad entry among good ones for NUM, DBL, CHK and RING.
  const struct {
    const char* what;
    const char* file;
    // The values each control must hold after the recall, either the file's good entry or the
    // value the panel had on loading.
    int num, chk, ring;
    double dbl;
  } cases[] = {
      {"number above its range", "NUM=11\nDBL=-0.25\nCHK=1\nRING=2\n", 5, 1, 2, -0.25},
      {"number below its range", "NUM=0\nDBL=-0.25\nCHK=1\nRING=2\n", 5, 1, 2, -0.25},
      {"not a number", "NUM=abc\nDBL=-0.25\nCHK=1\nRING=2\n", 5, 1, 2, -0.25},
      {"a fraction for an integer", "NUM=7.5\nDBL=-0.25\nCHK=1\nRING=2\n", 5, 1, 2, -0.25},
      {"real out of range", "NUM=7\nDBL=1.5\nCHK=1\nRING=2\n", 7, 1, 2, 0.5},
      {"box not 0 or 1", "NUM=7\nDBL=-0.25\nCHK=7\nRING=2\n", 7, 0, 2, -0.25},
      {"no such ring value", "NUM=7\nDBL=-0.25\nCHK=1\nRING=3\n", 7, 1, 1, -0.25},
  };
  for (const auto& c : cases) {
    // A fresh panel for each case keeps one case's recalled values from becoming the next case's
    // starting values.
    const int p = loadPanel(0, uitest::resource(), "MAIN");
    // The [MAIN] header is written ahead of each case so that every case differs only in its
    // entries.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[MAIN]\n" << c.file;
    // For example, NUM=11 lies above NUM's range of 1 to 10, so NUM keeps 5, the other three
    // entries are taken, and the count is 1.
    EXPECT_EQ(recallPanelState(p, file), 1) << c.what << ": one entry not taken";
    int n = 0, chk = 0, ring = 0;
    double d = 0;
    getCtrlVal(p, uitest::NUM, n);
    getCtrlVal(p, uitest::DBL, d);
    getCtrlVal(p, uitest::CHK, chk);
    getCtrlVal(p, uitest::RING, ring);
    EXPECT_EQ(n, c.num) << c.what;
    EXPECT_EQ(d, c.dbl) << c.what;
    EXPECT_EQ(chk, c.chk) << c.what;
    EXPECT_EQ(ring, c.ring) << c.what;
  }
  // Entries the file lacks keep their values; unknown entries are ignored.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "[MAIN]\r\nCHK=1\r\nOLD=7\r\n";
  // CRLF line endings are read like LF; OLD names no control and is skipped without counting, so
  // the result is 0; NUM is absent and keeps 5.
  EXPECT_EQ(recallPanelState(main, file), 0);
  int n = 0, chk = 0;
  getCtrlVal(main, uitest::NUM, n);
  getCtrlVal(main, uitest::CHK, chk);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(chk, 1);
}
