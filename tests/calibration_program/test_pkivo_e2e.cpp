// The real P_kivo binary in a folder of its own, run by a scripted operator
// without windows, as a service engineer's session would go.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pkivo_process.h"
#include "strangers_files.h"
#include "util/leftovers.h"
#include "util/text.h"

namespace {

std::string read_source(const char* path) { return util::readFile(path).value_or(""); }

const char* const kDemoRun =
    "expect message Модуль КИВО не найден, панель запускается в демо режиме\n"
    "press MP QUITBUTTON\n";
const char* const kNoModule = "[DEFINES]\r\nNumOfInstrVXI=0\r\n";

TEST_F(PkivoProcess, StartsInDemoModeAndQuitsCleanly) {
  write("vux.ini", util::utf8ToCp1251("[DEFINES]\r\nNumOfInstrVXI=0\r\n; стенд без модуля\r\n"));
  EXPECT_EQ(run("expect message Модуль КИВО не найден, панель запускается в демо режиме\n"
                "press MP QUITBUTTON\n"),
            0);
  EXPECT_EQ(transcript(),
            (std::vector<std::string>{"show MP", "install MSGP", "remove MSGP",
                                      "message «Сообщение оператору» Модуль КИВО не найден, панель запускается в "
                                      "демо режиме",
                                      "install MSGP", "remove MSGP"}));
  const std::string cfg = read("vux.cfg");
  EXPECT_NE(cfg.find("[CFGP]"), std::string::npos);
  EXPECT_NE(cfg.find("RESET_STATE=1"), std::string::npos);
}

TEST_F(PkivoProcess, FindsTheModuleOfTheDefaultStandAndOpensItsProtocol) {
  write("vux.ini", read_source(KIVO_DEFAULT_VUX_INI));
  EXPECT_EQ(run("menu MNU MNU_INSTR_SELECT\n"
                "check SELM SELM #0 = VXI0::1::INSTR:2\n"
                "menu MNU MNU_HELP_MENU_2\n"
                "check INFOP LIST #0 = KIVO\\tkivodrv 1.0\\tопределен\n"
                "check INFOP PRG = 1.0.4\n"
                "press MP QUITBUTTON\n"),
            0);
  EXPECT_TRUE(std::filesystem::exists(dir / "vux.log")) << "opened in the program's directory";
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("calls kivodrv_connect 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("calls kivodrv_close 1\n"), std::string::npos) << report;
  const auto t = transcript();
  EXPECT_EQ(std::count(t.begin(), t.end(), "show SELP"), 1);
}

TEST_F(PkivoProcess, TheCalibrationBlockWrittenIntoTheModuleIsThereForTheNextProcess) {
  write("vux.ini", read_source(KIVO_DEFAULT_VUX_INI));
  // First run: open the calibration panel and write the block into the module.
  ASSERT_EQ(run("menu MNU MNU_Calibr\n"
                "edit CALIBR kWRITE 1\n"
                "press CALIBR CLOSE\n"
                "press MP QUITBUTTON\n"),
            0);
  std::string state = read("kivo_stand.nvm");
  // The module's memory as hex: change the first trigger comparator code
  // (byte 0x150, little-endian) to 0x1234, as if an earlier session had
  // calibrated it.
  const auto start = state.find_first_of("0123456789abcdefABCDEF", state.find('='));
  ASSERT_NE(start, std::string::npos) << state;
  ASSERT_EQ(state.substr(start + 2 * 0x150, 4), "0008") << "the nominal code 0x800";
  state.replace(start + 2 * 0x150, 4, "3412");
  write("kivo_stand.nvm", state);
  // Second run: the panel reads the module's memory as the first run left it.
  EXPECT_EQ(run("menu MNU MNU_Calibr\n"
                "choose CALIBR TAB 6\n"
                "check TBL7 kNP1 = 4660\n"
                "press CALIBR CLOSE\n"
                "press MP QUITBUTTON\n"),
            0);
}

// SIGTERM, SIGINT and SIGHUP end the program as "Выход" does: the options
// saved, the protocol file and the instruments closed. What a killed save
// left in the folder is gone once the program has started.
TEST_F(PkivoProcess, AQuitSignalEndsTheProgramAsItsExitDoes) {
  write("vux.ini", read_source(KIVO_DEFAULT_VUX_INI));
  write("operator.txt",
        "write ready.txt 1\n"
        "sleep 120\n"
        "press MP QUITBUTTON\n");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir / "ready.txt");
    std::filesystem::remove(dir / "vux.cfg");
    const std::filesystem::path left = util::temporaryFileFor(dir / "vux.cfg");
    write(left.filename().string(), "[CFGP]\n");
    const pid_t pid = testsupport::startScripted(dir / "P_kivo", dir);
    ASSERT_TRUE(testsupport::waitForFile(dir / "ready.txt", 60));
    EXPECT_FALSE(std::filesystem::exists(left));
    ::kill(pid, sig);
    EXPECT_EQ(testsupport::waitScripted(pid, 60), 0);
    EXPECT_NE(read("vux.cfg").find("[CFGP]"), std::string::npos) << "the options are saved";
    EXPECT_EQ(transcript().back(), "quit signal");
    const std::string report = read("stand.txt");
    EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
    EXPECT_TRUE(std::filesystem::exists(dir / "vux.log"));
  }
}

// A folder for the pictures that is not there yet is made, with its
// parents; one that cannot be made is named on stderr with the reason, and
// the run does not start.
TEST_F(PkivoProcess, ThePicturesFolderIsMadeOrTheReasonIsSaid) {
  write("vux.ini", kNoModule);
  const std::filesystem::path made = dir / "new" / "pictures";
  EXPECT_EQ(run(kDemoRun, {{"KIVO_PICTURES", made.string()}, {"QT_QPA_PLATFORM", "offscreen"}}), 0);
  EXPECT_TRUE(std::filesystem::exists(made / "P_kivo_MP.png"));

  write("taken", "a file where the folder would go");
  std::filesystem::remove(dir / "transcript.txt");
  const std::filesystem::path blocked = dir / "taken" / "pictures";
  // The program's stderr into a file of the folder.
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int errors = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(errors, 0);
  ::dup2(errors, 2);
  ::close(errors);
  const int rc = run(kDemoRun, {{"KIVO_PICTURES", blocked.string()}, {"QT_QPA_PLATFORM", "offscreen"}});
  ::dup2(saved, 2);
  ::close(saved);
  EXPECT_EQ(rc, 2);
  const std::string said = read("stderr.txt");
  const auto reason = said.find(blocked.string() + ": ");
  ASSERT_NE(reason, std::string::npos) << said;
  EXPECT_GT(said.find('\n', reason), reason + blocked.string().size() + 2) << "and why: " << said;
  EXPECT_FALSE(std::filesystem::exists(dir / "transcript.txt")) << "the run did not start";
}

// The program's start and its end remove what a killed run of it left in
// its folder, and nothing an operator or another program made there.
TEST_F(PkivoProcess, ItsStartAndItsEndRemoveOnlyWhatItsOwnRunsLeft) {
  write("vux.ini", read_source(KIVO_DEFAULT_VUX_INI));
  write("operator.txt",
        "write ready.txt 1\n"
        "sleep 120\n"
        "press MP QUITBUTTON\n");
  const std::vector<std::string> none;
  testsupport::StrangersFiles atStart(dir);
  const pid_t pid = testsupport::startScripted(dir / "P_kivo", dir);
  ASSERT_TRUE(testsupport::waitForFile(dir / "ready.txt", 60));
  EXPECT_EQ(atStart.strangersGone(), none);
  EXPECT_EQ(atStart.oursLeft(), none);
  testsupport::StrangersFiles atEnd(dir);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(testsupport::waitScripted(pid, 60), 0);
  EXPECT_EQ(atEnd.strangersGone(), none);
  EXPECT_EQ(atEnd.oursLeft(), none);
}

TEST_F(PkivoProcess, AFaultyConfigurationEndsWithMinusOne) {
  write("vux.ini", "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=39\n");
  EXPECT_EQ(run("expect message Ошибка файла конфигурации INSTRVXI1\n"), 255);
  EXPECT_FALSE(std::filesystem::exists(dir / "vux.cfg"));
}

TEST_F(PkivoProcess, AScriptThatDisagreesWithTheProgramFailsTheRun) {
  write("vux.ini", "[DEFINES]\n");
  // The demo message comes, but the script expects none and never quits.
  EXPECT_EQ(run("expect message something else\n"), 3);
}

}  // namespace
