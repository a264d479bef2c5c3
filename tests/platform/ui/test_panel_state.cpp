// Saving and restoring a panel's control values.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "test_resource.h"
#include "util/files.h"

using namespace ui;

class PanelState : public HeadlessTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kivo_state_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = dir / "state.cfg";
    main = loadPanel(0, uitest::resource(), "MAIN");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir, file;
  int main = 0;
};

TEST_F(PanelState, ValuesSurviveASaveAndRecall) {
  setCtrlVal(main, uitest::NUM, 9);
  setCtrlVal(main, uitest::DBL, -0.125);
  setCtrlVal(main, uitest::CHK, 1);
  setCtrlVal(main, uitest::RING, 5);
  setCtrlVal(main, uitest::STR, std::string("Тест"));
  ASSERT_EQ(savePanelState(main, file), 0);
  const int other = loadPanel(0, uitest::resource(), "MAIN");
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
  EXPECT_EQ(d, -0.125);
  EXPECT_EQ(chk, 1);
  EXPECT_EQ(ring, 5);
  EXPECT_EQ(s, "Тест");
  // The file is text in the panel's own section, one entry per value.
  const auto text = util::readFile(file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[MAIN]"), std::string::npos);
  EXPECT_NE(text->find("NUM=9"), std::string::npos);
}

TEST_F(PanelState, ABadFileChangesNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"missing", ""},
      {"not ini", "garbage without sections\n"},
      {"another panel", "[DLG]\nNUM=3\n"},
      {"out of range", "[MAIN]\nCHK=1\nNUM=11\n"},
      {"not a number", "[MAIN]\nCHK=1\nNUM=abc\n"},
      {"box not 0 or 1", "[MAIN]\nCHK=2\n"},
      {"no such ring value", "[MAIN]\nRING=3\n"},
  };
  for (const auto& [what, content] : cases) {
    std::filesystem::remove(file);
    if (*what != 'm') std::ofstream(file, std::ios::binary) << content;
    EXPECT_EQ(recallPanelState(main, file), UI_ERR_FILE) << what;
    int n = 0, chk = 0;
    getCtrlVal(main, uitest::NUM, n);
    getCtrlVal(main, uitest::CHK, chk);
    EXPECT_EQ(n, 5) << what;
    EXPECT_EQ(chk, 0) << what;
  }
  // Entries the file lacks keep their values; unknown entries are ignored.
  std::ofstream(file, std::ios::binary) << "[MAIN]\r\nCHK=1\r\nOLD=7\r\n";
  EXPECT_EQ(recallPanelState(main, file), 0);
  int n = 0, chk = 0;
  getCtrlVal(main, uitest::NUM, n);
  getCtrlVal(main, uitest::CHK, chk);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(chk, 1);
}
