// An operator's long continuous run through the real kivo_host and
// libkivo.so, headless on a stand file with a sine on input 1 and a square
// on input 2: both channels, the spectrum and histogram windows on both,
// the measurement window with every measurement of its parameter ring
// (the phases of C2 against C1), and the pulse window on C2. The program's
// resident memory after the 1,000th record stands at most 16 MiB above
// what it was after the 10th: a session of hours holds flat. The stand
// says how many records it has given (its progress file); the test reads
// the program's memory from /proc as a person would watch it.
//
// The same at the operator's records of 1,048,576 samples and of
// 1,000,448 ("edit ARM TIME 4e-4"), whose spectra and phase rows take
// transform roads of lengths that are not powers of two (the chirp's
// arrays, FFTW's own plans that take buffers at each execution): the
// spectrum and measurement windows on both channels, the windows whose
// transforms these lengths change (a record of theirs takes about a third
// of a second here, the histogram and pulse windows another sixth, which
// the short records' run already holds flat). 1,000 records at each; a run
// taken by hand to fewer records (KIVO_LONG_RUN_RECORDS) may grow by its
// share of the 16 MiB.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "host_folder_fixture.h"
#include "measurement_items.h"
#include "scripted_process.h"
#include "util/files.h"

namespace {

// Records of 32,768 samples at 0.4 ns: each buffer of a record is a large
// block, and a thousand of them fit the test's time. KIVO_LONG_RUN_TIME
// (seconds of a record) and KIVO_LONG_RUN_RECORDS take the run by hand to
// the operator's 1,048,576-sample records (4.194304e-4) or further.
constexpr const char* kRecordTime = "1.31072e-5";
constexpr int kRecords = 1000;
constexpr int kFirst = 10;
constexpr double kGrowthMiB = 16;

using testsupport::kMeasurementCount;
using testsupport::kMeasurementItems;

// A run: the record time typed into the time box, the records taken, and
// whether the histogram and pulse windows are open too.
struct RunCase {
  const char* name;
  const char* recordTime;
  int records;
  bool allWindows;
};
const RunCase kCases[] = {
    {"ShortRecords", kRecordTime, kRecords, true},
    {"Records1048576", "4.194304e-4", kRecords, false},
    {"Records1000448", "4e-4", kRecords, false},
};

// The resident memory of the process in KiB; -1 when it cannot be read.
long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// The records the stand has given, as its progress file says; 0 before the first.
long recordsTaken(const std::filesystem::path& progress) {
  const std::string text = util::readFile(progress).value_or("");
  return std::strtol(text.c_str(), nullptr, 10);
}

// The script: both channels, the four windows (or the spectrum and the
// measurement windows alone), a row of every measurement, a continuous run stopped when
// stop.txt appears, the panel closed.
std::string script(const std::string& recordTime, bool allWindows) {
  std::string s =
      "press ARM CH:1\n"
      "press ARM CH:2\n"
      "edit ARM TIME " + recordTime + "\n"
      "menu MFUNC MFUNC_1_FFT\n"
      "menu MADD1:1 MADD1_CH_ALL\n";
  if (allWindows)
    s += "menu MFUNC MFUNC_1_GST\n"
         "menu MADD1:2 MADD1_CH_ALL\n";
  s += "menu MFUNC MFUNC_1_MSR\n";
  // Every item of the parameter ring but "-", each on C1; the phases on C2
  // against C1.
  int firstPhase = 0;
  for (int item = 1; item <= kMeasurementCount; ++item) {
    const bool phase = std::strstr(kMeasurementItems[item - 1].russian, "Фаза") != nullptr;
    if (phase && firstPhase == 0) firstPhase = item;
    s += "tool MSR Добавить\n";
    if (item == 1) s += "tool MSR Параметры измерения\n";
    s += "choose PMSRP MSRP " + std::to_string(item) + "\n";
    s += std::string("choose PADD:1 PADD ") + (phase ? "2" : "1") + "\n";
    if (phase) s += "choose PADD:2 PADD 1\n";
  }
  s += "check MSR TABLE cell 2 " + std::to_string(firstPhase) + " = C2(C1)\n";
  if (allWindows)
    s += "menu MFUNC MFUNC_1_IMP\n"
         "choose PADD:3 PADD 1\n";
  s += "edit ARM AUTO 1\n"
       "tool MAIN Пуск\n"
       "when appears stop.txt tool MAIN Стоп\n"
       "check tool MAIN Пуск = shown\n"
       "check MSR TABLE cell 1 " + std::to_string(kMeasurementCount) + " = " +
       kMeasurementItems[kMeasurementCount - 1].russian + "\n";
  if (allWindows) s += "check IMP TABLE cell 2 3 contains E-9\n";
  s += "expect yes Завершить работу?\n"
       "press ARM EXIT\n"
       "check HOST RESULT = kivo_display 0\n"
       "press HOST EXIT\n";
  return s;
}

class LongRun : public testsupport::HostFolderTest, public ::testing::WithParamInterface<RunCase> {
 protected:
  void SetUp() override { makeFolder("kivo long run"); }
};

// KIVO_LONG_RUN_TIME takes the short records' run to another record time,
// KIVO_LONG_RUN_RECORDS every run to another count.
TEST_P(LongRun, AThousandRecordsWithTheFourWindowsOpenHoldTheResidentMemoryFlat) {
  const RunCase& c = GetParam();
  const char* timeBox = std::getenv("KIVO_LONG_RUN_TIME");
  const char* recordsText = std::getenv("KIVO_LONG_RUN_RECORDS");
  const std::string recordTime = timeBox && *timeBox && c.allWindows ? timeBox : c.recordTime;
  const long records = recordsText && *recordsText ? std::strtol(recordsText, nullptr, 10) : c.records;
  ASSERT_GT(records, kFirst);
  ASSERT_TRUE(util::writeFileAtomic(dir / "stand.ini",
                                    "[VXI0::1::INSTR]\nCarrier = yes\nPosition2 = 0x39\n"
                                    "Position2.Source1 = sine 0.8 1e6\nPosition2.Source2 = square 0.5 1e6\n"));
  ASSERT_TRUE(util::writeFileAtomic(dir / "operator.txt", script(recordTime, c.allWindows)));
  const std::filesystem::path progress = dir / "records.txt";
  const pid_t pid = testsupport::startScripted(KIVO_HOST_EXE, dir, {},
                                               {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                                {"KIVO_STAND", (dir / "stand.ini").string()},
                                                {"KIVO_STAND_PROGRESS", progress.string()}});
  // Each channel's record counts once at the stand: two a record of the panel.
  long atFirst = -1, atLast = -1;
  // The resident memory every tenth of the run, for the report.
  std::string course;
  long nextMark = std::max<long>(kFirst, records / 10);
  const auto start = std::chrono::steady_clock::now();
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    const long taken = recordsTaken(progress) / 2;
    if (atFirst < 0 && taken >= kFirst) atFirst = residentKiB(pid);
    if (taken >= nextMark && taken < records) {
      course += " " + std::to_string(taken) + ": " + std::to_string(residentKiB(pid) / 1024) + " MiB;";
      nextMark += std::max<long>(1, records / 10);
    }
    if (taken >= records) {
      atLast = residentKiB(pid);
      break;
    }
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(10)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(util::writeFileAtomic(dir / "stop.txt", "stop\n"));
  const int rc = testsupport::waitScripted(pid, 120);
  EXPECT_EQ(rc, 0) << read("transcript.txt");
  ASSERT_GT(atFirst, 0) << "the run never took " << kFirst << " records\n" << read("transcript.txt");
  ASSERT_GT(atLast, 0) << "the run did not take " << records << " records in ten minutes\n"
                       << read("transcript.txt");
  const double grownMiB = double(atLast - atFirst) / 1024.0;
  std::printf("%s: resident memory after record %d: %.1f MiB, after record %ld: %.1f MiB (after records%s)\n",
              recordTime.c_str(), kFirst, atFirst / 1024.0, records, atLast / 1024.0, course.c_str());
  // A run shorter than a thousand records may grow its share of the 16 MiB.
  const double allowed = kGrowthMiB * std::min(1.0, double(records - kFirst) / double(kRecords - kFirst));
  EXPECT_LE(grownMiB, allowed) << "grown by " << grownMiB << " MiB from record " << kFirst << " to " << records;
  EXPECT_EQ(read("transcript.txt").find("FAILURE"), std::string::npos) << read("transcript.txt");
  const std::string report = read("stand.txt");
  EXPECT_NE(report.find("open 0\n"), std::string::npos) << report;
  EXPECT_EQ(tempDirsLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LongRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

}  // namespace
