// The real kivo_host with the real libkivo.so, headless on the default
// stand, in a folder whose path holds "%" and blanks: the front panel must
// never take a path for a format, and leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "scripted_process.h"
#include "util/files.h"

namespace {

class KivoHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("kivo host %s %d " + std::to_string(::getpid()) + " " +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  int run(const std::string& script, const std::vector<std::string>& args = {}) {
    util::writeFileAtomic(dir / "operator.txt", script);
    return testsupport::runScripted(KIVO_HOST_EXE, dir, args, {{"XDG_CONFIG_HOME", (dir / "config").string()}});
  }
  std::string read(const char* name) { return util::readFile(dir / name).value_or(""); }
  // Temporary directories an instance left in the project directory.
  int tempDirsLeft() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind("tmp", 0) == 0) ++n;
    return n;
  }

  std::filesystem::path dir;
};

TEST_F(KivoHost, OpensThePanelHidesShowsAndClosesItAndLeavesNothingOpen) {
  EXPECT_EQ(run("check HOST :title = Хост панели КИВО\n"
                "check HOST RESULT = kivo_init 0\n"
                "check MAIN :title = КИВО мез.№ 2 на VXI0::1::INSTR\n"
                "check MAIN :shown = 1\n"
                "press HOST HIDE\n"
                "check HOST RESULT = kivo_hide 0\n"
                "check MAIN :shown = 0\n"
                "press HOST OPEN\n"
                "check HOST RESULT = kivo_display 0\n"
                "check MAIN :shown = 1\n"
                "expect no Завершить работу?\n"
                "close MAIN\n"
                "check MAIN :shown = 1\n"
                "press HOST CLOSE\n"
                // the first display returns once the panel is torn down
                "check HOST RESULT = kivo_display 0\n"
                "check HOST :shown = 1\n"
                "press HOST EXIT\n"),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("calls kivodrv_close 1\n"), std::string::npos) << report;
  EXPECT_EQ(tempDirsLeft(), 0);
}

TEST_F(KivoHost, AConfirmedCloseEndsThePanelAndOpenMakesANewOne) {
  EXPECT_EQ(run("expect yes Завершить работу?\n"
                "close MAIN\n"
                "check HOST RESULT = kivo_display 0\n"
                "press HOST OPEN\n"
                "check MAIN :title = КИВО мез.№ 2 на VXI0::1::INSTR\n"
                "check MAIN@2 :shown = 0\n"  // the first instance's window is gone
                "press HOST EXIT\n"),
            3)
      << "only the check of the gone window fails";
  const std::string transcript = read("transcript.txt");
  EXPECT_NE(transcript.find("FAILURE scripted check failed: check MAIN@2"), std::string::npos) << transcript;
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("calls kivodrv_init 2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("calls kivodrv_close 2\n"), std::string::npos) << report;
  EXPECT_EQ(tempDirsLeft(), 0);
}

TEST_F(KivoHost, AnEmptyPositionIsNoModule) {
  EXPECT_EQ(run("expect message Модуль КИВО не найден\n", {"VXI0::1::INSTR", "3"}), 1);
  EXPECT_NE(read("stand.txt").find("open 0\n"), std::string::npos);
}

}  // namespace
