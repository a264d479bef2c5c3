// The real kivo_host with the real libkivo.so, headless on the default
// stand, in a folder whose path holds "%" and blanks: the front panel must
// never take a path for a format, and leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_folder_fixture.h"
#include "pictures.h"
#include "scripted_process.h"
#include "util/files.h"
#include "util/leftovers.h"

namespace {

class KivoHost : public testsupport::HostFolderTest {
 protected:
  void SetUp() override { makeFolder("kivo host %s %d"); }

  int run(const std::string& script, const std::vector<std::string>& args = {}) {
    util::writeFileAtomic(dir / "operator.txt", script);
    return testsupport::runScripted(KIVO_HOST_EXE, dir, args, {{"XDG_CONFIG_HOME", (dir / "config").string()}});
  }
  // The same on the stand the text describes (a stand file beside the
  // script).
  int runOnStand(const std::string& stand, const std::string& script) {
    EXPECT_TRUE(util::writeFileAtomic(dir / "stand.ini", stand));
    util::writeFileAtomic(dir / "operator.txt", script);
    return testsupport::runScripted(KIVO_HOST_EXE, dir, {},
                                    {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                     {"KIVO_STAND", (dir / "stand.ini").string()}});
  }
  // The same with pictures of the windows in offscreen widgets, each time
  // the program waits for the operator; the last one of the main window is
  // kept in the test's output folder as picture. On the stand the text
  // describes, when there is one.
  int runPictured(const std::string& script, const std::string& picture, const std::string& stand = "") {
    util::writeFileAtomic(dir / "operator.txt", script);
    std::filesystem::create_directories(dir / "pictures");
    std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                              {"KIVO_PICTURES", (dir / "pictures").string()},
                                              {"QT_QPA_PLATFORM", "offscreen"}};
    if (!stand.empty()) {
      EXPECT_TRUE(util::writeFileAtomic(dir / "stand.ini", stand));
      env["KIVO_STAND"] = (dir / "stand.ini").string();
    }
    const int rc = testsupport::runScripted(KIVO_HOST_EXE, dir, {}, env);
    std::error_code ec;
    std::filesystem::copy_file(dir / "pictures" / "kivo_MAIN.png", std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / picture,
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "no picture of the main window";
    return rc;
  }
  // Width and height of a PNG picture (0, 0 when it is none).
  static std::pair<int, int> pictureSize(const std::string& picture) {
    const std::string png = util::readFile(std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / picture).value_or("");
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
      return int((unsigned char)png[at]) << 24 | int((unsigned char)png[at + 1]) << 16 |
             int((unsigned char)png[at + 2]) << 8 | int((unsigned char)png[at + 3]);
    };
    return {word(16), word(20)};
  }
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

// The assembled window as the operator meets it: only the time graph, the
// control panel and the trigger toolbar shown; a function window shown from
// the graph's menu and closed by its close button; the control panel
// collapsed and expanded; a close declined, then confirmed.
TEST_F(KivoHost, TheAssembledWindowShowsHidesAndCloses) {
  EXPECT_EQ(run("check MAIN :title = КИВО мез.№ 2 на VXI0::1::INSTR\n"
                "check MAIN :width = 1280\n"
                "check MAIN :height = 800\n"
                "check GP :title = Осциллограммa\n"
                "check GP :shown = 1\n"
                "check ARM :shown = 1\n"
                "check tool MAIN Параметры запуска = shown\n"
                "check tool MAIN Пуск = shown\n"
                "check tool MAIN Стоп = hidden\n"
                "check GP@2 :shown = 0\n"
                "check GP@3 :shown = 0\n"
                "check MSR :shown = 0\n"
                "check IMP :shown = 0\n"
                "check TMP :shown = 0\n"
                "check GNR :shown = 0\n"
                "check TST :shown = 0\n"
                "check LOG :shown = 0\n"
                "menu MFUNC MFUNC_1_FFT\n"
                "check GP@2 :shown = 1\n"
                "check GP@2 :title = Спектрограмма\n"
                "check menu MFUNC MFUNC_1_FFT :checked = 1\n"
                "press GP@2 EXIT\n"
                "check GP@2 :shown = 0\n"
                "check menu MFUNC MFUNC_1_FFT :checked = 0\n"
                "press ARM mRIGHT\n"
                "check ARM :width = 10\n"
                "press ARM mLEFT\n"
                "check ARM :width = 120\n"
                "expect no Завершить работу?\n"
                "close MAIN\n"
                "check MAIN :shown = 1\n"
                "expect yes Завершить работу?\n"
                "close MAIN\n"
                "check HOST RESULT = kivo_display 0\n"
                "press HOST EXIT\n"),
            0)
      << read("transcript.txt");
  EXPECT_EQ(tempDirsLeft(), 0);
}

// The same in English, chosen in the language file, ending with every
// function window shown: the picture of the main window in English with all
// its windows. The actions after the first come while the panel works, so
// that few pictures are taken.
TEST_F(KivoHost, TheAssembledWindowInEnglish) {
  std::filesystem::create_directories(dir / "config" / "kivo");
  ASSERT_TRUE(util::writeFileAtomic(dir / "config" / "kivo" / "language.ini", "[DEFINES]\nLanguage = 1\n"));
  std::string shows;
  for (const char* w : {"FFT", "GST", "MSR", "IMP", "GNR", "TMP", "TST", "LOG"})
    shows += std::string("after 0 menu MFUNC MFUNC_1_") + w + "\n";
  EXPECT_EQ(runPictured("check GP :title = Waveform\n"
                        "after 0 check tool MAIN Run = shown\n"
                        "after 0 check tool MAIN Stop = hidden\n"
                        "after 0 menu MFUNC MFUNC_1_FFT\n"
                        "after 0 check GP@2 :title = Spectrum\n"
                        "after 0 check menu MFUNC MFUNC_1_FFT :checked = 1\n"
                        "after 0 press GP@2 EXIT\n"
                        "after 0 check GP@2 :shown = 0\n"
                        "after 0 check menu MFUNC MFUNC_1_FFT :checked = 0\n"
                        "expect no Close panel?\n"
                        "after 0 close MAIN\n"
                        "after 0 check MAIN :shown = 1\n" +
                            shows +
                            "after 0 check LOG :shown = 1\n"
                            "expect yes Close panel?\n"
                            "close MAIN\n"
                            "check HOST RESULT = kivo_display 0\n"
                            "press HOST EXIT\n",
                        "host_main_english.png"),
            0)
      << read("transcript.txt");
  EXPECT_EQ(tempDirsLeft(), 0);
  const auto [width, height] = pictureSize("host_main_english.png");
  EXPECT_EQ(width, 1280);
  EXPECT_GE(height, 800);
}

// A picture of the whole main window at the start.
TEST_F(KivoHost, APictureOfTheMainWindowAtTheStart) {
  EXPECT_EQ(runPictured("check MAIN :shown = 1\n"
                        "press HOST CLOSE\n"
                        "press HOST EXIT\n",
                        "host_main.png"),
            0)
      << read("transcript.txt");
  const auto [width, height] = pictureSize("host_main.png");
  EXPECT_EQ(width, 1280);
  EXPECT_GE(height, 800);
}

// Two runs that take the same record draw the same main window, to the
// pixel as the documents' pictures are held against their drawings: the
// sources of the stand count their phase from each arming, as on the stands
// of the operator sessions that draw those pictures.
TEST_F(KivoHost, TwoRunsOfOneRecordDrawTheSameMainWindow) {
  const std::string stand =
      "[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\n"
      "Position2.Source1 = sine 0.5 9765625\nPosition2.Source2 = square 0.4 9765625 0 -90\n"
      "Position2.SourceClock = arming\n";
  const std::string script =
      "press ARM CH:1\npress ARM CH:2\npress ARM GO\ncheck GP GRAPH traces = 2\n"
      "press HOST CLOSE\npress HOST EXIT\n";
  const std::filesystem::path out = KIVO_TEST_OUTPUT_DIR;
  ASSERT_EQ(runPictured(script, "host_record_1.png", stand), 0) << read("transcript.txt");
  ASSERT_EQ(runPictured(script, "host_record_2.png", stand), 0) << read("transcript.txt");
  EXPECT_EQ(pictures::whyNotTheSame(out / "host_record_1.png", out / "host_record_2.png"), "");
}

// The operator's last steps: "ВЫХОД", "Да" to the question, the host's
// result read, the host closed.
const std::string kCloseThePanel =
    "expect yes Завершить работу?\n"
    "press ARM EXIT\n"
    "check HOST RESULT = kivo_display 0\n"
    "press HOST EXIT\n";

// One carrier holding a module at position 2, a 0.5 V sine of 1 MHz on its
// input 1.
constexpr const char* kSineStand =
    "[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\nPosition2.Source1 = sine 0.5 1e6\n";

// The panel as a digitizer, end to end: a 0.5 V sine on input 1 of the
// module's stand; C1 put onto the time graph by its button and acquired
// once; the time slide set to 1.5e-6 s takes 4,096 points; a continuous run
// stopped by the run button; a trigger on channel 1 at 0.9 V, above the
// sine, forced once by the automatic trigger; the panel closed by its exit
// button. The stand's report lists each record and no open session.
TEST_F(KivoHost, ActsAsADigitizerOfTheModulesInputs) {
  EXPECT_EQ(runOnStand(kSineStand,
                       "check MAIN :shown = 1\n"
                       "press ARM CH:1\n"
                       "check GP CHH:1 :label = C1\n"
                       "check ARM CH:1 :offcolor = 0xFFFFC0\n"
                       "press ARM GO\n"
                       "check ARM TIME = 4.096e-07\n"
                       "edit ARM TIME 1.5e-6\n"
                       "check ARM TIME = 1.6384e-06\n"
                       "press ARM GO\n"
                        // continuous: the run button stops it while it runs
                       "edit ARM AUTO 1\n"
                       "check tool MAIN Цикл = on\n"
                       "press ARM GO\n"
                       "after 20 press ARM GO\n"
                       "check tool MAIN Пуск = shown\n"
                       "edit ARM AUTO 0\n"
                        // a level the sine never reaches, and the automatic trigger
                       "menu MSRC MSRC_SRCE_1\n"
                       "edit ARM LEVEL 0.9\n"
                       "edit ARM AUTOTRIG 1\n"
                       "press ARM GO\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  std::vector<std::string> records;
  for (std::size_t at = report.find("record "); at != std::string::npos; at = report.find("record ", at + 1))
    records.push_back(report.substr(at, report.find('\n', at) - at));
  ASSERT_GE(records.size(), 5u) << report;
  auto tail = [](const std::string& r) { return r.substr(r.find(" channel")); };
  EXPECT_EQ(tail(records[0]), " channel 1 samples 1024 period 4e-10 trigger program") << report;
  EXPECT_EQ(tail(records[1]), " channel 1 samples 4096 period 4e-10 trigger program") << report;
  // The continuous run took at least two records before it was stopped.
  const std::size_t forced = std::count_if(records.begin(), records.end(),
                                           [](const std::string& r) { return r.find("trigger forced") != std::string::npos; });
  EXPECT_EQ(forced, 1u) << report;
  EXPECT_EQ(tail(records.back()), " channel 1 samples 4096 period 4e-10 trigger forced") << report;
  EXPECT_GE(records.size() - 3, 2u) << report;
  for (const std::string& r : records) EXPECT_NE(r.find("channel 1"), std::string::npos) << r;
  EXPECT_EQ(tempDirsLeft(), 0);
}

// kivo_host started headless as runScripted starts it, in its own folder,
// without waiting for it: several run side by side.
pid_t startScripted(const std::filesystem::path& folder) {
  const std::string script = (folder / "operator.txt").string(), transcript = (folder / "transcript.txt").string(),
                    report = (folder / "stand.txt").string(), config = (folder / "config").string();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    setenv("KIVO_UI", "headless", 1);
    setenv("KIVO_OPERATOR_SCRIPT", script.c_str(), 1);
    setenv("KIVO_TRANSCRIPT", transcript.c_str(), 1);
    setenv("KIVO_STAND_REPORT", report.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    execl(KIVO_HOST_EXE, "kivo_host", static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

// "Стоп" pressed at 40 moments of a continuous run of both channels, 3 to
// 42 rounds of event processing into it (a round takes about a millisecond
// while the panel waits for a record): in the wait, as a read begins,
// during a transfer, in the processing. A stop is never a driver failure:
// the run controls back at rest with continuous mode still chosen, and the
// next "Пуск" runs again. The only popup a stop may bring is the driver's
// warning of a transfer it aborted (the script expects no popup, so each
// such one shows as the script's failure, and nothing else may). Five
// panels share the moments, side by side.
TEST_F(KivoHost, AStopAtAnyMomentOfAContinuousRunOfBothChannelsIsNoDriverFailure) {
  constexpr int kPanels = 5;
  const std::string aborted = "FAILURE popup nobody expected: message «КИВО» kivodrv_readWaveform: Передача данных прервана";
  std::vector<std::pair<std::filesystem::path, pid_t>> panels;
  for (int p = 0; p < kPanels; ++p) {
    const std::filesystem::path folder = dir / ("panel " + std::to_string(p));
    std::filesystem::create_directories(folder / "config");
    std::string script = "press ARM CH:1\npress ARM CH:2\nedit ARM AUTO 1\n";
    for (int rounds = 3 + p; rounds <= 42; rounds += kPanels)
      script += "tool MAIN Пуск\nafter " + std::to_string(rounds) +
                " tool MAIN Стоп\ncheck tool MAIN Пуск = shown\ncheck tool MAIN Цикл = on\n";
    ASSERT_TRUE(util::writeFileAtomic(folder / "operator.txt", script + "press HOST CLOSE\npress HOST EXIT\n"));
    panels.emplace_back(folder, startScripted(folder));
  }
  for (const auto& [folder, pid] : panels) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string transcript = util::readFile(folder / "transcript.txt").value_or("");
    EXPECT_TRUE(WIFEXITED(status)) << folder;
    EXPECT_EQ(transcript.find("Истекло время ожидания"), std::string::npos) << transcript;
    for (std::size_t at = transcript.find("FAILURE"); at != std::string::npos; at = transcript.find("FAILURE", at + 1))
      EXPECT_EQ(transcript.substr(at, transcript.find('\n', at) - at), aborted) << transcript;
    EXPECT_NE(transcript.find("hide MAIN"), std::string::npos) << "the panel closed at the script's end\n" << transcript;
    const std::string report = util::readFile(folder / "stand.txt").value_or("");
    EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" channel 2 "), std::string::npos) << "both channels read: " << report;
  }
}

// The time graph worked with the mouse and the keys: one record of C1
// triggered on channel 1; a Ctrl-click at the graph's left edge halves the
// visible window there and a Ctrl-right-click doubles it back; a click puts
// cursor 1 on the first sample of the window, and the arrow keys step it
// one sample right and back.
TEST_F(KivoHost, ZoomsTheTimeGraphAndStepsItsCursorByTheKeys) {
  EXPECT_EQ(runOnStand(kSineStand,
                       "press ARM CH:1\n"
                       "menu MSRC MSRC_SRCE_1\n"
                       "press ARM GO\n"
                       "check GP GRAPH xrange = -6.8096e-09 4.032e-07\n"
                       "mouse GP GRAPH left 0 50% ctrl\n"
                       "check GP GRAPH xrange = -6.6048e-09 1.984e-07\n"
                       "mouse GP GRAPH right 0 50% ctrl\n"
                       "check GP GRAPH xrange = -6.8096e-09 4.032e-07\n"
                       "mouse GP GRAPH left 0 50%\n"
                       "check GP GRAPH annotation 1 contains x1 = -6.400e-09\n"
                       "key GP GRAPH right\n"
                       "check GP GRAPH annotation 1 contains x1 = -6.000e-09\n"
                       "key GP GRAPH left\n"
                       "check GP GRAPH annotation 1 contains x1 = -6.400e-09\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find(" channel 1 samples 1024 period 4e-10 trigger event"), std::string::npos) << report;
}

// The analyses of a record, end to end: a sine of 0.5 V on input 1 whose
// frequency is a whole number of spectral lines of a 4,096-point record;
// C1 shown on the spectrum and histogram graphs, two measurement rows
// ("Частота, Гц" and "Действ.знач.U, В") on C1; one record, the spectrum,
// the histogram and the table built by their buttons. The table reads the
// stand's frequency and RMS, the spectrum's maximum stands at the
// frequency.
TEST_F(KivoHost, BuildsTheSpectrumTheHistogramAndTheMeasurementTableOfARecord) {
  EXPECT_EQ(runOnStand("[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\nPosition2.Source1 = sine 0.5 9765625\n",
                       "press ARM CH:1\n"
                       "edit ARM TIME 1.5e-6\n"
                       "menu MFUNC MFUNC_1_FFT\n"
                       "menu MADD1:1 MADD1_CH_ALL\n"
                       "check GP:2 CHH:1 :label = C1\n"
                       "menu MFUNC MFUNC_1_GST\n"
                       "menu MADD1:2 MADD1_CH_ALL\n"
                       "check GP:3 CHH:1 :label = C1\n"
                       "menu MFUNC MFUNC_1_MSR\n"
                       "tool MSR Добавить\n"
                       "tool MSR Параметры измерения\n"
                       "choose PMSRP MSRP 8\n"
                       "choose PADD:1 PADD 1\n"
                       "tool MSR Добавить\n"
                       "choose PMSRP MSRP 16\n"
                       "choose PADD:1 PADD 1\n"
                       "press ARM GO\n"
                       "tool GP:2 Построить спектрограмму\n"
                       "tool GP:3 Построить гистограмму\n"
                       "tool MSR Измерить\n"
                       "check GP:2 GRAPH annotation 4 contains 9.766e6 Гц\n"
                       "check MSR TABLE cell 1 1 contains Частота, Гц\n"
                       "check MSR TABLE cell 2 1 contains C1\n"
                       "check MSR TABLE cell 3 1 contains 9.766E+6\n"
                       "check MSR TABLE cell 1 2 contains Действ.знач.U, В\n"
                       "check MSR TABLE cell 3 2 contains 353.5\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find(" channel 1 samples 4096 period 4e-10 trigger program"), std::string::npos) << report;
  EXPECT_EQ(tempDirsLeft(), 0);
}

// The pulse window, end to end: a square wave of ±0.4 V at 5 MHz on input
// 1, triggered on channel 1 at 0.1 V, so that every record starts at the
// same phase: a 1-sample pulse at the start, then full pulses of 100 ns
// (99.6 ns between the samples of their 50 % crossings) every 200 ns. The
// search fills the table and the period and duty ratio boxes; a "Стоп"
// fired inside a second search keeps the pulses found before it.
TEST_F(KivoHost, FindsAndMeasuresThePulsesOfASquareWaveAndKeepsThemOnAStop) {
  EXPECT_EQ(runOnStand("[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\nPosition2.Source1 = square 0.4 5e6\n",
                       "press ARM CH:1\n"
                       "edit ARM TIME 1.5e-6\n"
                       "menu MFUNC MFUNC_1_IMP\n"
                       "choose PADD:3 PADD 0\n"
                       "menu MSRC MSRC_SRCE_1\n"
                       "edit ARM LEVEL 0.1\n"
                       "press ARM GO\n"
                       "tool IMP Поиск импульсов\n"
                       "check IMP TABLE cell 2 3 contains 99.600E-9\n"
                       "check IMP TABLE cell 2 6 contains 99.600E-9\n"
                       "tool IMP Дополнительные параметры измерения\n"
                       "check PIMP:1 IMP = 2e-07\n"
                       "check PIMP:2 IMP = 2.00803\n"
                       "tool IMP Поиск импульсов\n"
                       "after 3 tool MAIN Стоп\n"
                       "check IMP TABLE cell 2 3 contains 99.600E-9\n"
                       "check IMP TABLE cell 2 4 = \n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_EQ(tempDirsLeft(), 0);
}

// A computed signal, end to end: M1 added from the time graph's signal
// menu, "Введите формулу" chosen from its waveform menu, "C1*2+1" typed
// into its formula box and built. The measurement table's means of C1 and
// M1 (a constant on input 1, read through the closed input as the module's
// own small offset of -6.096 mV) show M1 = 2·C1 + 1 to the digits shown. A
// formula with an open parenthesis gets the popup "КИВО" with its text.
TEST_F(KivoHost, BuildsAComputedSignalFromATypedFormula) {
  EXPECT_EQ(runOnStand("[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\nPosition2.Source1 = dc 0 0 0.25\n",
                       "press ARM CH:1\n"
                       "press ARM GO\n"
                       "menu MADD MADD_CH_OS\n"
                       "check GP CHH:2 :label = M1\n"
                       "press GP CHH:2\n"
                       "menu MMT:1 MMT_MENU_4\n"
                       "tool GP Введите формулу => C1*2+1\n"
                       "tool GP Построить сигнал\n"
                       "menu MFUNC MFUNC_1_MSR\n"
                       "tool MSR Добавить\n"
                       "tool MSR Параметры измерения\n"
                       "choose PMSRP MSRP 1\n"
                       "choose PADD:1 PADD 1\n"
                       "tool MSR Добавить\n"
                       "choose PMSRP MSRP 1\n"
                       "choose PADD:1 PADD 2\n"
                       "tool MSR Измерить\n"
                       "check MSR TABLE cell 2 1 = C1\n"
                       "check MSR TABLE cell 3 1 = -6.096E-3\n"
                       "check MSR TABLE cell 2 2 = M1\n"
                       "check MSR TABLE cell 3 2 = 987.808E-3\n"
                       "tool GP Введите формулу => (C1\n"
                       "expect message Количество открывающихся скобок не соответствует\n"
                       "tool GP Построить сигнал\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string transcript = read("transcript.txt");
  EXPECT_NE(transcript.find("«КИВО» Ошибка задания формулы."), std::string::npos) << transcript;
  EXPECT_EQ(tempDirsLeft(), 0);
}

// A signal file as the panel writes it: the header (block count, points,
// sample period, sample width 8) and per block its head (range, scale,
// offset, colour) and the samples.
struct WfmBlock {
  double range;
  std::int32_t colour;
  std::vector<double> samples;
};
std::string wfmFile(std::uint32_t n, double dt, const std::vector<WfmBlock>& blocks) {
  std::string out;
  auto raw = [&](const void* p, std::size_t size) { out.append(static_cast<const char*>(p), size); };
  const std::int32_t count = static_cast<std::int32_t>(blocks.size()), width = 8;
  raw(&count, 4);
  raw(&n, 4);
  raw(&dt, 8);
  raw(&width, 4);
  for (const WfmBlock& b : blocks) {
    const double scale = 1.0, offset = 0.0;
    raw(&b.range, 8);
    raw(&scale, 8);
    raw(&offset, 8);
    raw(&b.colour, 4);
    raw(b.samples.data(), b.samples.size() * 8);
  }
  return out;
}

// Signals saved and loaded through the menus of the time graph's toolbar:
// after one record of C1 and C2, "Сохранить все сигналы" writes both blocks
// and C2's own item C2 alone; the file loaded back gives F1 and F2 in the
// third and fourth slots; F2 saved from its own item is C2's file again,
// byte for byte (samples, range and colour).
TEST_F(KivoHost, SavesAndLoadsSignalFilesFromTheTimeGraphsMenus) {
  const std::string all = (dir / "all.wfm").string(), c2 = (dir / "c2.wfm").string(),
                    f2 = (dir / "f2.wfm").string();
  EXPECT_EQ(runOnStand("[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\nPosition2.Source1 = sine 0.5 1e6\n"
                       "Position2.Source2 = dc 0.125 0 0.25\n",
                       "press ARM CH:1\n"
                       "press ARM CH:2\n"
                       "press ARM GO\n"
                       "expect file Сохранить сигнал => " + all + "\n"
                       "menu MSAVE MSAVE_CH_ALL\n"
                       "expect file Сохранить сигнал => " + c2 + "\n"
                       "menu MSAVE C2\n"
                       "expect file Открыть сигнал => " + all + "\n"
                       "menu MADD MADD_CH_FL\n"
                       "check GP CHH:3 :label = F1\n"
                       "check GP CHH:4 :label = F2\n"
                       "expect file Сохранить сигнал => " + f2 + "\n"
                       "menu MSAVE F2\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  constexpr std::size_t kN = 1024, kBlock = 28 + 8 * kN;
  const std::string allBytes = read("all.wfm"), c2Bytes = read("c2.wfm");
  ASSERT_EQ(allBytes.size(), 20 + 2 * kBlock);
  ASSERT_EQ(c2Bytes.size(), 20 + kBlock);
  std::int32_t count = 0;
  std::memcpy(&count, c2Bytes.data(), 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(allBytes.substr(4, 16), c2Bytes.substr(4, 16));  // N, step and width
  EXPECT_EQ(allBytes.substr(20 + kBlock), c2Bytes.substr(20));
  EXPECT_NE(allBytes.substr(20, kBlock), allBytes.substr(20 + kBlock));
  EXPECT_EQ(read("f2.wfm"), c2Bytes);
  EXPECT_EQ(tempDirsLeft(), 0);
}

// A file of another time base (2,048 points of 8e-10 s, three blocks) asks
// first: "Нет" changes nothing (the next record keeps 1,024 points of
// 4e-10 s); "Да" reads two of its blocks into F1 and F2 and sets the time
// base (the third block finds no free file signal, which the panel says).
// C1, recorded at the old time base, is then not saved under the new one;
// after a new record all three signals are.
TEST_F(KivoHost, AFileOfAnotherTimeBaseAsksBeforeItChangesIt) {
  std::vector<WfmBlock> blocks;
  for (int b = 0; b < 3; ++b) {
    std::vector<double> samples(2048);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.001 * double(i % 100) - 0.05 * b;
    blocks.push_back({b == 0 ? 1.0 : 0.316, 0x102030 * (b + 1), samples});
  }
  ASSERT_TRUE(util::writeFileAtomic(dir / "n2048.wfm", wfmFile(2048, 8e-10, blocks)));
  const std::string file = (dir / "n2048.wfm").string(), saved = (dir / "saved.wfm").string();
  EXPECT_EQ(runOnStand(kSineStand,
                       "press ARM CH:1\n"
                       "press ARM GO\n"
                       "expect file Открыть сигнал => " + file + "\n"
                       "expect no время измерения: 1.638E-6 c\n"
                       "menu MADD MADD_CH_FL\n"
                       "check ARM TIME = 4.096e-07\n"
                       "press ARM GO\n"
                       "expect file Открыть сигнал => " + file + "\n"
                       "expect yes период дискретизации: 800.000E-12 c\n"
                       "expect message Ресурсы панели не позволяют отобразить более 2 сигналов данного типа\n"
                       "menu MADD MADD_CH_FL\n"
                       "check ARM TIME = 1.6384e-06\n"
                       "check GP CHH:2 :label = F1\n"
                       "check GP CHH:3 :label = F2\n"
                       "expect file Сохранить сигнал => " + saved + "\n"
                       "expect message Ошибка записи данных\n"
                       "menu MSAVE MSAVE_CH_ALL\n"
                       "press ARM GO\n"
                       "expect file Сохранить сигнал => " + saved + "\n"
                       "menu MSAVE MSAVE_CH_ALL\n"
                           + kCloseThePanel),
            0)
      << read("transcript.txt");
  const std::string report = read("stand.txt");
  std::vector<std::string> records;
  for (std::size_t at = report.find("record "); at != std::string::npos; at = report.find("record ", at + 1))
    records.push_back(report.substr(at, report.find('\n', at) - at));
  ASSERT_EQ(records.size(), 3u) << report;
  EXPECT_NE(records[1].find("samples 1024 period 4e-10"), std::string::npos) << records[1];
  EXPECT_NE(records[2].find("samples 2048 period 8e-10"), std::string::npos) << records[2];
  const std::string bytes = read("saved.wfm");
  constexpr std::size_t kBlock = 28 + 8 * 2048;
  ASSERT_EQ(bytes.size(), 20 + 3 * kBlock);
  const std::string source = read("n2048.wfm");
  // F1 and F2 are the file's first two blocks as they were.
  EXPECT_EQ(bytes.substr(20 + kBlock, 2 * kBlock), source.substr(20, 2 * kBlock));
  EXPECT_EQ(tempDirsLeft(), 0);
}

// The language chosen from the main menu takes effect at the next start of
// the host: a malformed choice file is reported and replaced; English
// chosen, the panel stays Russian ("Завершить работу?") until it is started
// again, then asks "Close the panel?" with "OK" and "Cancel". A missing file
// is Russian without a word; a choice that cannot be stored (a file stands
// where its folder must be) is reported, with no restart message, and the
// file in the way is left as it is.
TEST_F(KivoHost, TheLanguageChosenTakesEffectAtTheNextStart) {
  const std::filesystem::path choice = dir / "config" / "kivo" / "language.ini";
  std::filesystem::create_directories(choice.parent_path());
  ASSERT_TRUE(util::writeFileAtomic(choice, "Language = English\n\x01\x02"));
  const std::string leave = "check HOST RESULT = kivo_display 0\npress HOST EXIT\n";
  EXPECT_EQ(run("expect message Ошибка файла конфигурации " + choice.string() + "\n"
                "expect message Смена языка произойдет при следующем запуске панели\n"
                "menu MENU MENU_SUBMENU_4_ENG\n"
                "check menu MENU MENU_SUBMENU_4_RUS :checked = 1\n"
                "check menu MENU MENU_SUBMENU_4_ENG :checked = 0\n"
                "expect yes Завершить работу?\n"
                "menu MENU MENU_FILE_CLOSE\n" + leave),
            0)
      << read("transcript.txt");
  EXPECT_NE(read("transcript.txt").find("Завершить работу? -> Да"), std::string::npos) << read("transcript.txt");

  EXPECT_EQ(run("check menu MENU MENU_SUBMENU_4_ENG :checked = 1\n"
                "check menu MENU MENU_SUBMENU_4_RUS :checked = 0\n"
                "expect no Close the panel?\n"
                "menu MENU MENU_FILE_CLOSE\n"
                "check MAIN :shown = 1\n"
                "expect yes Close the panel?\n"
                "menu MENU MENU_FILE_CLOSE\n" + leave),
            0)
      << read("transcript.txt");
  const std::string english = read("transcript.txt");
  EXPECT_NE(english.find("Close the panel? -> Cancel"), std::string::npos) << english;
  EXPECT_NE(english.find("Close the panel? -> OK"), std::string::npos) << english;
  EXPECT_EQ(english.find("Завершить"), std::string::npos) << english;

  std::filesystem::remove_all(dir / "config");
  std::filesystem::create_directories(dir / "config");
  ASSERT_TRUE(util::writeFileAtomic(dir / "config" / "kivo", "not a folder"));
  EXPECT_EQ(run("check menu MENU MENU_SUBMENU_4_RUS :checked = 1\n"
                "expect message Ошибка файла конфигурации " + choice.string() + "\n"
                "menu MENU MENU_SUBMENU_4_ENG\n"
                "expect yes Завершить работу?\n"
                "menu MENU MENU_FILE_CLOSE\n" + leave),
            0)
      << read("transcript.txt");
  const std::string unwritable = read("transcript.txt");
  EXPECT_EQ(unwritable.find("Смена языка"), std::string::npos) << unwritable;
  EXPECT_EQ(read("config/kivo"), "not a folder");

  std::filesystem::remove_all(dir / "config");
  EXPECT_EQ(run("check menu MENU MENU_SUBMENU_4_RUS :checked = 1\n"
                "expect yes Завершить работу?\n"
                "menu MENU MENU_FILE_CLOSE\n" + leave),
            0)
      << read("transcript.txt");
  EXPECT_EQ(read("transcript.txt").find("message"), std::string::npos) << read("transcript.txt");
}

// The main menu's service items, named by their constants: the panel
// configuration saved to a ".cfg" file and loaded back over a changed time
// base; the time graph printed and the guide opened by the programs the
// settings name (each gets one path); the self-test from "Утилиты"; the
// temperature window polled.
TEST_F(KivoHost, TheMainMenusFilesPrintingHelpChecksAndTemperatures) {
  const std::filesystem::path printer = dir / "print job", viewer = dir / "view help";
  ASSERT_TRUE(util::writeFileAtomic(printer, "#!/bin/sh\ncp \"$1\" printed.pdf\n"));
  ASSERT_TRUE(util::writeFileAtomic(viewer, "#!/bin/sh\ncp \"$1\" opened.html\n"));
  std::filesystem::permissions(printer, std::filesystem::perms::owner_all);
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  const std::string cfg = (dir / "panel.cfg").string();
  ASSERT_TRUE(util::writeFileAtomic(dir / "stand.ini", std::string(kSineStand) +
                                                          "Position2.Temperatures = 41.5, 38, 45.25, 36, 44, 35.5\n"));
  util::writeFileAtomic(dir / "operator.txt",
                        "press ARM CH:1\n"
                        "press ARM GO\n"
                        "expect file Сохранить конфигурацию панели => " + cfg + "\n"
                        "menu MENU MENU_FILE_SAVE\n"
                        "edit ARM TIME 1.5e-6\n"
                        "check ARM TIME = 1.6384e-06\n"
                        "expect file Открыть конфигурацию панели => " + cfg + "\n"
                        "menu MENU MENU_FILE_OPEN\n"
                        "check ARM TIME = 4.096e-07\n"
                        "menu MENU MENU_SUBMENU_OSC\n"
                        "menu MENU MENU_HLP_HLP\n"
                        "expect message Самоконтроль: норма\n"
                        "menu MENU MENU_SUBMENU_2_SELF\n"
                        "menu MFUNC MFUNC_1_TMP\n"
                        "press TMP OPROS_TEMPERATURY\n"
                        "check TMP RING1_1 = 41.5\n"
                        "check TMP RING2_1 = 45.25\n"
                        "check TMP RING3_2 = 35.5\n" +
                            kCloseThePanel);
  EXPECT_EQ(testsupport::runScripted(KIVO_HOST_EXE, dir, {},
                                     {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                      {"KIVO_STAND", (dir / "stand.ini").string()},
                                      {"KIVO_PRINT", printer.string()},
                                      {"KIVO_VIEWER", viewer.string()}}),
            0)
      << read("transcript.txt");
  EXPECT_EQ(read("panel.cfg").size(), 296u);
  // The two programs run on their own: wait a little for their copies.
  for (int i = 0; i < 100 && (!std::filesystem::exists(dir / "printed.pdf") ||
                              !std::filesystem::exists(dir / "opened.html"));
       ++i)
    ::usleep(50000);
  EXPECT_EQ(read("printed.pdf").substr(0, 5), "%PDF-");
  EXPECT_NE(read("opened.html").find("<html"), std::string::npos);
  const std::string transcript = read("transcript.txt");
  EXPECT_NE(transcript.find("«Результат самоконтроля» Самоконтроль: норма"), std::string::npos) << transcript;
  EXPECT_EQ(tempDirsLeft(), 0);
}

// SIGTERM, SIGINT and SIGHUP end the host as the panel's "Выход" answered
// "Да" does: the panel's temporary folder goes and every session closes.
TEST_F(KivoHost, AQuitSignalEndsThePanelAsItsExitDoes) {
  util::writeFileAtomic(dir / "operator.txt",
                        "check MAIN :shown = 1\n"
                        "write ready.txt 1\n"
                        "sleep 120\n"
                        "press HOST EXIT\n");
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir / "ready.txt");
    const pid_t pid =
        testsupport::startScripted(KIVO_HOST_EXE, dir, {}, {{"XDG_CONFIG_HOME", (dir / "config").string()}});
    ASSERT_TRUE(testsupport::waitForFile(dir / "ready.txt", 60));
    EXPECT_EQ(tempDirsLeft(), 1) << "the panel runs with its temporary folder";
    ::kill(pid, sig);
    EXPECT_EQ(testsupport::waitScripted(pid, 60), 0);
    EXPECT_EQ(tempDirsLeft(), 0);
    const std::string report = read("stand.txt");
    EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("calls kivodrv_close 1\n"), std::string::npos) << report;
    EXPECT_NE(read("transcript.txt").find("quit signal\n"), std::string::npos);
  }
}

// Names in the folder that are temporary files of a save or temporary
// folders.
std::vector<std::string> temporariesIn(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("tmp", 0) == 0 || name.find(util::kTemporaryMark) != std::string::npos) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A host killed outright while it saves a long record leaves its temporary
// folder and the save's temporary file; the next host started in the folder
// removes them as it starts, and its own save leaves nothing either.
TEST_F(KivoHost, WhatAHostKilledDuringASaveLeftGoesWithTheNextStart) {
  const std::string wfm = (dir / "long.wfm").string();
  const std::string save = "expect file Сохранить сигнал => " + wfm + "\n"
                           "menu MSAVE MSAVE_CH_ALL\n";
  const std::map<std::string, std::string> env = {{"XDG_CONFIG_HOME", (dir / "config").string()}};
  // The kill lands as the save's temporary file appears; a save that was
  // done before it is tried again.
  bool killedInSave = false;
  for (int attempt = 0; attempt < 5 && !killedInSave; ++attempt) {
    util::writeFileAtomic(dir / "operator.txt",
                          "press ARM CH:2\n"
                          "tool MAIN Время измерения, с => 1e-3\n"
                          "press ARM GO\n" +
                              save + "sleep 120\n"
                                     "press HOST EXIT\n");
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    const pid_t pid = testsupport::startScripted(KIVO_HOST_EXE, dir, {}, env);
    alignas(struct inotify_event) char buffer[4096];
    bool seen = false;
    for (int waited = 0; !seen && waited < 60000; waited += 10) {
      // Ended without a save: nothing to wait for.
      siginfo_t info{};
      if (::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
      struct pollfd p {watch, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (char* at = buffer; n > 0 && at < buffer + n;) {
        const auto* e = reinterpret_cast<const struct inotify_event*>(at);
        if (e->len && std::string(e->name).find(".wfm.kivo-tmp.") != std::string::npos) seen = true;
        at += sizeof(struct inotify_event) + e->len;
      }
    }
    ::kill(pid, SIGKILL);
    ::close(watch);
    EXPECT_EQ(testsupport::waitScripted(pid, 60), -1);
    const auto left = temporariesIn(dir);
    killedInSave = std::any_of(left.begin(), left.end(),
                               [](const std::string& n) { return n.find(".wfm.kivo-tmp.") != std::string::npos; });
  }
  ASSERT_TRUE(killedInSave);
  const std::vector<std::string> dead = temporariesIn(dir);
  ASSERT_GE(dead.size(), 2u) << "a temporary folder and the save's file";
  for (const std::string& name : dead) {
    if (std::filesystem::is_directory(dir / name)) {
      EXPECT_GT(std::distance(std::filesystem::directory_iterator(dir / name), std::filesystem::directory_iterator()), 1)
          << "the dead host's folder holds its samples";
    }
  }

  util::writeFileAtomic(dir / "operator.txt",
                        "write started.txt 1\n"
                        "press ARM CH:1\n"
                        "press ARM GO\n" +
                            save + "write saved.txt 1\n" + kCloseThePanel);
  const pid_t pid = testsupport::startScripted(KIVO_HOST_EXE, dir, {}, env);
  ASSERT_TRUE(testsupport::waitForFile(dir / "started.txt", 60));
  // Only the new host's own temporary folder, still empty but for its lock
  // (the dead one's held the samples of its record).
  const std::vector<std::string> atStart = temporariesIn(dir);
  ASSERT_EQ(atStart.size(), 1u) << atStart.size() << " temporaries at the start";
  std::vector<std::string> inside;
  for (const auto& e : std::filesystem::directory_iterator(dir / atStart[0])) inside.push_back(e.path().filename());
  EXPECT_EQ(inside, std::vector<std::string>{util::kFolderLockName});
  EXPECT_EQ(testsupport::waitScripted(pid, 60), 0) << read("transcript.txt");
  EXPECT_TRUE(temporariesIn(dir).empty());
  EXPECT_GT(read("long.wfm").size(), 20u) << "the new save is there";
}

TEST_F(KivoHost, AnEmptyPositionIsNoModule) {
  EXPECT_EQ(run("expect message Модуль КИВО не найден\n", {"VXI0::1::INSTR", "3"}), 1);
  EXPECT_NE(read("stand.txt").find("open 0\n"), std::string::npos);
}

}  // namespace
