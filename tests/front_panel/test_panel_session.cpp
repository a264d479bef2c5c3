// An operator's whole session at the front panel, through the real host
// program with the real plug-in and driver libraries, as session/operator.txt
// tells it on the stand of session/stand.ini: records single and continuous,
// the time base and the trigger, ranges, bandwidth, coupling and the working
// mode, cursors, zoom and scroll, spectrum, histogram, the measurement table,
// the pulse window, computed signals, signal and configuration files,
// printing, the checks with their wiring, the generator, the temperatures,
// the versions, the language and the exit. A second process in the same
// folder then speaks English. The files the session wrote are read back:
// the first signal of the signal file holds what the stand fed input 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gp/panel_config.h"
#include "host_folder_fixture.h"
#include "scripted_process.h"
#include "sim/physics.h"
#include "sim/source.h"
#include "util/files.h"

namespace {

// What session/stand.ini feeds input 1, and how the session records it when
// it saves the signals: 2,048 points of 0.8 ns, 125 of them (100 ns) before
// the trigger on input 1's rising edge at 0 V, the input closed (AC), its
// bandwidth 1 GHz, the range ±1 V.
constexpr const char* kInput1 = "sine 0.5 9765625";
constexpr std::uint32_t kPoints = 2048;
constexpr double kPeriod = 8e-10;
constexpr int kPretrigger = 125;
constexpr int kClosed = 0, kWideBand = 0;
// One step of the module's 12-bit reading over ±1 V.
constexpr double kAdcStep = 2.0 / 4096;

std::string source(const std::string& name) {
  return util::readFile(std::filesystem::path(KIVO_SESSION_DIR) / name).value_or("");
}

class PanelSession : public testsupport::HostFolderTest {
 protected:
  void SetUp() override {
    makeFolder("kivo panel session");
    ASSERT_TRUE(util::writeFileAtomic(dir / "stand.ini", source("stand.ini")));
    // The print command copies the one file it is given into the folder.
    ASSERT_TRUE(util::writeFileAtomic(dir / "print job", "#!/bin/sh\ncp \"$1\" printed.pdf\n"));
    std::filesystem::permissions(dir / "print job", std::filesystem::perms::owner_all);
  }

  int run(const std::string& script, std::map<std::string, std::string> env = {}) {
    util::writeFileAtomic(dir / "operator.txt", script);
    env["XDG_CONFIG_HOME"] = (dir / "config").string();
    env["KIVO_STAND"] = "stand.ini";
    env["KIVO_BENCH"] = "bench.txt";
    env["KIVO_PRINT"] = (dir / "print job").string();
    return testsupport::runScripted(KIVO_HOST_EXE, dir, {}, env);
  }
};

// The lines of the text that start with the prefix, in order.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
    if (at == 0 || text[at - 1] == '\n') out.push_back(text.substr(at, text.find('\n', at) - at));
  return out;
}

// A signal file: its header and its blocks (range, scale, offset, colour,
// samples).
struct WfmBlock {
  double range = 0, scale = 0, offset = 0;
  std::int32_t colour = 0;
  std::vector<double> samples;
};
struct Wfm {
  std::int32_t blocks = 0, width = 0;
  std::uint32_t points = 0;
  double dt = 0;
  std::vector<WfmBlock> block;
};
bool readWfm(const std::string& bytes, Wfm& w) {
  if (bytes.size() < 20) return false;
  std::memcpy(&w.blocks, bytes.data(), 4);
  std::memcpy(&w.points, bytes.data() + 4, 4);
  std::memcpy(&w.dt, bytes.data() + 8, 8);
  std::memcpy(&w.width, bytes.data() + 16, 4);
  const std::size_t blockSize = 28 + std::size_t(w.points) * 8;
  if (w.blocks < 0 || bytes.size() != 20 + std::size_t(w.blocks) * blockSize) return false;
  for (int b = 0; b < w.blocks; ++b) {
    const char* p = bytes.data() + 20 + std::size_t(b) * blockSize;
    WfmBlock k;
    std::memcpy(&k.range, p, 8);
    std::memcpy(&k.scale, p + 8, 8);
    std::memcpy(&k.offset, p + 16, 8);
    std::memcpy(&k.colour, p + 24, 4);
    k.samples.resize(w.points);
    std::memcpy(k.samples.data(), p + 28, std::size_t(w.points) * 8);
    w.block.push_back(std::move(k));
  }
  return true;
}

// The cycle position at which what the input passes of the source, read
// with the offset c, crosses 0 V rising: the trigger of the record.
double risingZero(const sim::PassedSource& passed, double c) {
  // The rising stretch runs from the lowest to the highest point of the
  // cycle; bisect on it.
  double lo = 0, hi = 0, low = 1e9, high = -1e9;
  for (int i = 0; i < 4096; ++i) {
    const double x = i / 4096.0, v = passed.at(x);
    if (v < low) low = v, lo = x;
    if (v > high) high = v, hi = x;
  }
  if (hi < lo) hi += 1;
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2;
    (passed.at(mid) + c < 0 ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

// The English texts of the panel at its next start, and the exit.
const std::string kEnglishStart =
    "check GP :title = Waveform\n"
    "check menu MENU MENU_SUBMENU_4_ENG :checked = 1\n"
    "check menu MENU MENU_SUBMENU_4_RUS :checked = 0\n"
    "check tool MAIN Run = shown\n"
    "check tool MAIN Trigger parameters => Trigger:\n"
    "check tool MAIN Trigger mode => Program\n"
    "check tool MAIN Mode => Volts\n"
    "check ARM GO :label = RUN\n"
    "check ARM EXIT :label = EXIT\n"
    "menu MFUNC MFUNC_1_TMP\n"
    "check TMP RING1_1 :label = Controller\n"
    "check TMP OPROS_TEMPERATURY :label = Temperature poll\n"
    "check TMP TEXTMSG_2 = Channel 1\n"
    "expect no Close the panel?\n"
    "menu MENU MENU_FILE_CLOSE\n"
    "expect yes Close the panel?\n"
    "menu MENU MENU_FILE_CLOSE\n"
    "check HOST RESULT = kivo_display 0\n"
    "press HOST EXIT\n";

TEST_F(PanelSession, AnOperatorsSessionStartToFinishThenTheNextStartInEnglish) {
  ASSERT_EQ(run(source("operator.txt")), 0) << read("transcript.txt");

  // What the operator met, in order: the questions of the signal file and
  // the checks, the language message, "Нет" and then "Да" to the exit.
  const std::string transcript = read("transcript.txt");
  std::size_t at = 0;
  for (const char* line : {"file «Сохранить сигнал»  -> session.wfm", "file «Открыть сигнал»  -> session.wfm",
                           "Продолжить чтение данных? -> Да",
                           "message «КИВО» Ресурсы панели не позволяют отобразить более 2 сигналов данного типа",
                           "file «Сохранить конфигурацию панели»  -> session.cfg",
                           "file «Открыть конфигурацию панели»  -> session.cfg", "Проверка \"ОК отключен 1\"",
                           "Проверка \"ОК отключен 2\"", "Проверка  \"ОК отключен 3\"",
                           "message «КИВО» Смена языка произойдет при следующем запуске панели",
                           "question «КИВО» Завершить работу? -> Нет", "question «КИВО» Завершить работу? -> Да"}) {
    const std::size_t found = transcript.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << transcript;
    at = found;
  }
  EXPECT_EQ(transcript.find("FAILURE"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("Ошибка"), std::string::npos) << transcript;

  // The stand: nothing left open, every record as the session asked for
  // it, and the driver calls of the checks, the generator, the
  // temperatures and the versions.
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  for (const char* call : {"calls kivodrv_init 1\n", "calls kivodrv_close 1\n", "calls kivodrv_self_test 1\n",
                           "calls kivodrv_testOK_off1 1\n", "calls kivodrv_testOK_off2 1\n",
                           "calls kivodrv_testOK_off3 1\n", "calls kivodrv_setGenerator 3\n",
                           "calls kivodrv_tmp_Q 1\n", "calls kivodrv_revision_query 1\n",
                           "calls nestdrv_revision_query 1\n", "calls kivodrv_configIRAiF 1\n"})
    EXPECT_NE(report.find(call), std::string::npos) << call << report;
  std::vector<std::string> records;
  for (const std::string& r : linesStarting(report, "record "))
    if (r.find(" channel 1 ") != std::string::npos) records.push_back(r.substr(r.find(" channel")));
  const auto count = [&](const std::string& r) { return std::count(records.begin(), records.end(), r); };
  ASSERT_GE(records.size(), 13u) << report;
  EXPECT_EQ(records.front(), " channel 1 samples 1024 period 4e-10 trigger program");
  // The single record and at least two continuous ones before the time
  // base changed; one at the new time base before the trigger; then only
  // records on the trigger, one after the settings were loaded (which
  // start the point count again at 1,024), and a last one at the program
  // trigger with the function windows closed.
  EXPECT_GE(count(" channel 1 samples 1024 period 4e-10 trigger program"), 3) << report;
  EXPECT_EQ(count(" channel 1 samples 2048 period 8e-10 trigger program"), 1) << report;
  EXPECT_EQ(count(" channel 1 samples 2048 period 8e-10 trigger event"), 8) << report;
  EXPECT_EQ(count(" channel 1 samples 1024 period 8e-10 trigger event"), 1) << report;
  EXPECT_EQ(records.back(), " channel 1 samples 1024 period 8e-10 trigger program");
  EXPECT_EQ(records.size(), std::size_t(count(" channel 1 samples 1024 period 4e-10 trigger program")) + 11u);

  // session.wfm: C1, C2, M1 and M2 of the last record's time base; C1 is
  // what the stand fed input 1 through the closed input, sample for
  // sample, read by the module's interleaved ADC cores, each with an
  // offset of its own.
  Wfm w;
  ASSERT_TRUE(readWfm(read("session.wfm"), w)) << read("session.wfm").size();
  EXPECT_EQ(w.blocks, 4);
  EXPECT_EQ(w.points, kPoints);
  EXPECT_EQ(w.dt, kPeriod);
  EXPECT_EQ(w.width, 8);
  const WfmBlock& c1 = w.block[0];
  EXPECT_EQ(c1.range, 1.0);
  EXPECT_EQ(c1.scale, 1.0);
  EXPECT_EQ(c1.offset, 0.0);
  EXPECT_EQ(c1.colour, 0xFFFF00);
  const sim::Source input1 = sim::readSource(kInput1);
  const sim::PassedSource passed = sim::passSource(input1, kClosed, kWideBand);
  const double cycles = kPeriod * input1.frequency;  // cycle advance per sample
  // The cores' offsets (samples j, j + 4, ... share one sub-core) and the
  // trigger they shift: worked out together, each from the other.
  double offsets[4] = {}, mean = 0, x0 = 0;
  for (int round = 0; round < 3; ++round) {
    x0 = risingZero(passed, mean);
    for (int k = 0; k < 4; ++k) {
      std::vector<double> rest;
      for (std::uint32_t i = k; i < kPoints; i += 4)
        rest.push_back(c1.samples[i] - passed.at(x0 + (double(i) - kPretrigger) * cycles));
      std::nth_element(rest.begin(), rest.begin() + rest.size() / 2, rest.end());
      offsets[k] = rest[rest.size() / 2];
    }
    mean = (offsets[0] + offsets[1] + offsets[2] + offsets[3]) / 4;
  }
  for (double o : offsets) EXPECT_LT(std::fabs(o), 0.02) << "a module's own offset is a few millivolts";
  double worst = 0;
  for (std::uint32_t i = 0; i < kPoints; ++i)
    worst = std::max(worst, std::fabs(c1.samples[i] - offsets[i % 4] -
                                      passed.at(x0 + (double(i) - kPretrigger) * cycles)));
  EXPECT_LT(worst, kAdcStep);
  // C2 is the square wave of input 2, between its two levels.
  const auto [low, high] = std::minmax_element(w.block[1].samples.begin(), w.block[1].samples.end());
  EXPECT_NEAR(*high - *low, 0.8, 0.01);

  // session.cfg: the settings block as the session left it.
  const std::string cfg = read("session.cfg");
  ASSERT_EQ(cfg.size(), kPanelConfigSize);
  PanelConfig pc;
  std::memcpy(&pc, cfg.data(), sizeof pc);
  EXPECT_EQ(pc.triggerSource, 1);  // "Канал 1"
  EXPECT_EQ(pc.triggerSlope, 1);   // "Фронт"
  EXPECT_EQ(pc.triggerEvent, 0);   // "Перепад"
  EXPECT_EQ(pc.level1, 0.0);
  EXPECT_EQ(pc.level2, -0.3);
  EXPECT_EQ(pc.fftWindow, 6);  // flat top
  EXPECT_EQ(pc.fftUnits, 1);   // dB
  EXPECT_EQ(pc.fftReference, 0.5);
  EXPECT_EQ(pc.histBins, 20);
  EXPECT_EQ(pc.cycleMode, 0);
  EXPECT_EQ(pc.axes[0].N, std::int32_t(kPoints));
  EXPECT_EQ(pc.axes[0].dt, kPeriod);
  EXPECT_DOUBLE_EQ(pc.axes[0].T, kPoints * kPeriod);
  EXPECT_DOUBLE_EQ(pc.axes[0].pretrigger, kPretrigger * kPeriod);
  EXPECT_EQ(pc.axes[1].N, std::int32_t(kPoints / 2));
  EXPECT_DOUBLE_EQ(pc.axes[1].dt, 1 / (kPoints * kPeriod));

  // The printout: the print command copied the PDF it was given (it runs
  // on its own: wait a little for its copy).
  for (int i = 0; i < 100 && !std::filesystem::exists(dir / "printed.pdf"); ++i) ::usleep(50000);
  EXPECT_EQ(read("printed.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(read("bench.txt"), "source1=sine,0.5,9765625 source2=square,0.4,9765625,0,-90")
      << "the cables came off after the checks and the generator went back on the inputs";
  EXPECT_EQ(tempDirsLeft(), 0);

  // The next start in the same folder speaks English.
  ASSERT_EQ(run(kEnglishStart), 0) << read("transcript.txt");
  const std::string english = read("transcript.txt");
  EXPECT_NE(english.find("Close the panel? -> Cancel"), std::string::npos) << english;
  EXPECT_NE(english.find("Close the panel? -> OK"), std::string::npos) << english;
  EXPECT_EQ(english.find("Завершить"), std::string::npos) << english;
  EXPECT_NE(read("stand.txt").find("open 0\n"), std::string::npos) << read("stand.txt");
  EXPECT_EQ(tempDirsLeft(), 0);
}

// The same session in offscreen widgets: the last picture of every window it
// showed goes into the build tree, for a person to look at.
TEST_F(PanelSession, PicturesEveryWindowTheSessionShows) {
  const std::filesystem::path pictures = dir / "pictures";
  std::filesystem::create_directories(pictures);
  ASSERT_EQ(run(source("operator.txt"), {{"KIVO_PICTURES", pictures.string()}, {"QT_QPA_PLATFORM", "offscreen"}}), 0)
      << read("transcript.txt");
  const std::filesystem::path out = KIVO_TEST_OUTPUT_DIR;
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(pictures)) {
    found.insert(e.path().filename().string());
    EXPECT_GT(std::filesystem::file_size(e.path()), 1000u) << e.path();
    std::filesystem::copy_file(e.path(), out / e.path().filename());
  }
  for (const char* name : {"kivo_MAIN.png", "kivo_GP0.png", "kivo_GP1.png", "kivo_GP2.png", "kivo_MSR.png",
                           "kivo_IMP.png", "kivo_GNR.png", "kivo_TMP.png", "kivo_TST.png", "kivo_LOG.png",
                           "kivo_ABOUT.png", "kivo_CLC.png", "kivo_CLC2-1.png", "kivo_PCRS0.png",
                           "kivo_MSR_PQ0.png", "kivo_IMP_PQ1_PQ2.png"})
    EXPECT_TRUE(found.count(name)) << name;
  // Pieces of windows (toolbar strips, their boxes, containers) have no
  // pictures of their own.
  for (const char* piece : {"kivo_PT.png", "kivo_PDT.png", "kivo_TOOL.png", "kivo_TOOL2.png", "kivo_.png"})
    EXPECT_FALSE(found.count(piece)) << piece;
}

}  // namespace
