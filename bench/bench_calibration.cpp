// A full calibration of the "ГНПТ", zero-offset and ADC zero-and-range pages
// on the simulated module, with a fake clock so that only computation counts.
// Prints the time per acquired sample of the whole run, and the ratio of the
// program's own work to generating the simulated records alone: the median
// of five interleaved pairs of a calibration and its records.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "P_kivo_uir.h"
#include "adc_page_answers.h"
#include "flags.h"
#include "paired.h"
#include "calibration.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "ui/headless.h"
#include "ui/model.h"
#include "util/clock.h"
#include "util/dirs.h"
#include "util/text.h"
#include "vux.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kIni =
    "[DEFINES]\nNumOfInstrVXI=1\n[INSTRVXI1]\nModelCode=0x39\nName=KIVO\nPrefix=kivodrv\nDriver=kivodrv_32.dll\n"
    "Mezonin=1\nPrefixb=nestdrv\nDriverb=nestdrv_32.dll\n";

int pagePanel(int page) {
  int h = 0;
  ui::getPanelHandleFromTabPage(CALIBR, uir::CALIBR_TAB, page, h);
  return h;
}

// One page's procedure with all its steps, as the operator starts it.
void runPage(ui::headless::Operator& op, int page) {
  op.choose(CALIBR, uir::CALIBR_TAB, page);
  op.edit(CALIBR, uir::CALIBR_kStart, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Cases cases(argc, argv, {"calibration"});
  if (const auto rc = cases.done()) return *rc;
  const auto dir = std::filesystem::temp_directory_path() / ("kivo_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  util::setProgramDir(dir);
  std::ofstream(dir / "vux.ini", std::ios::binary) << kIni;

  util::FakeClock fake(2026, 12, 16, 10, 0, 0);
  util::setClock(&fake);
  sim::useClock(&fake);
  ui::headless::Operator op;
  op.onFailure([](const std::string&) {});  // surprise popups get the safe answer
  op.onAnswer([](const ui::PopupRequest& q, const ui::PopupReply& a) {
    if (a.result != 1) return;
    sim::Bench b;
    if (q.text.find("ZFRSC-42-S+") != std::string::npos) b.device = sim::RfDevice::InPhase;
    else if (q.text.find("ZMSCQ-2-120+") != std::string::npos) b.device = sim::RfDevice::Quadrature;
    else if (q.text.find("VAT-15+") != std::string::npos) b = {sim::RfDevice::InPhase, true};
    sim::setBench(b);
  });

  sim::installStand(sim::defaultStand());
  LoadPanels();
  ReadInstrConfig("vux.ini");
  FindInstruments();
  ui::displayPanel(MP);
  WorkBlock = std::make_unique<CalibrationBlock>();
  prot_file(0, 0, nullptr, 0);
  op.pickMenu(MNU, uir::MNU_Calibr);

  // One calibration of the three pages as the operator runs it: its
  // processor seconds and wall seconds, and how many records it read.
  struct Run {
    double cpu = -1, wall = 0;
    unsigned reads = 0;
  };
  const auto calibrate = [&op] {
    Run r;
    const unsigned reads0 = sim::stand().calls("kivodrv_readWaveform");
    const unsigned levels0 = sim::stand().calls("kivodrv_setGenerator");
    const auto t0 = Clock::now();
    const double cpu0 = bench::processorSeconds();
    // "ГНПТ": the operator types the voltmeter's reading at every level.
    for (int k = 0; k < 6; ++k)
      op.when([k, levels0] { return sim::stand().calls("kivodrv_setGenerator") == levels0 + unsigned(k + 1); },
              [&op] { op.edit(pagePanel(0), uir::TBL5_kINPUT, sim::kalibrVolts()); });
    runPage(op, 0);
    op.expectYes("Отключите");
    runPage(op, 1);
    op.expectMessage("Отключите");
    expectAdcPageDevices(op);
    runPage(op, 2);
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = bench::processorSeconds() - cpu0;
    r.reads = sim::stand().calls("kivodrv_readWaveform") - reads0;
    return r;
  };
  // The records alone: as many reads of the same length through the driver.
  const ViSession s = InstrTable[0].session;
  std::vector<double> buf(static_cast<std::size_t>(CalibState->nSamples) + 1024);
  const auto records = [&](unsigned reads) {
    const double cpu1 = bench::processorSeconds();
    for (unsigned i = 0; i < reads; ++i) {
      kivodrv_config(s);
      kivodrv_trigger(s);
      ViInt16 ready = 0;
      while (!(ready & 1)) kivodrv_ready_Q(s, &ready);
      ViInt32 count = CalibState->nSamples;
      ViReal64 value = 0;
      kivodrv_readWaveform(s, 0, -1, 0, &count, 1, 0, &value, buf.data(), nullptr, nullptr, nullptr);
    }
    return bench::processorSeconds() - cpu1;
  };

  // Pairs of a calibration and its records alone, interleaved; the ratio in
  // the process's own processor time: both sides run on this process alone,
  // and other processes' load lengthens neither.
  std::vector<double> ratios, own, alone, walls;
  unsigned reads = 0;
  bool ran = true;
  for (int i = 0; i < bench::kLeastPairs; ++i) {
    const Run r = calibrate();
    if (r.reads == 0) {
      ran = false;
      break;
    }
    const double cpuRecords = records(r.reads);
    reads = r.reads;
    own.push_back(r.cpu - cpuRecords);
    alone.push_back(cpuRecords);
    ratios.push_back((r.cpu - cpuRecords) / cpuRecords);
    walls.push_back(r.wall);
  }
  bool met = ran;
  if (ran) {
    const double samples = double(reads) * CalibState->nSamples;
    std::printf("records acquired: %u of %d samples a calibration\n", reads, CalibState->nSamples);
    std::printf("whole calibration: %.3f s, %.2f ns per acquired sample (median)\n", bench::middle(walls),
                bench::middle(walls) / samples * 1e9);
    std::printf("  (medians of %d interleaved pairs, processor time: the program's own work %.3f s, the records "
                "alone %.3f s)\n",
                bench::kLeastPairs, bench::middle(own), bench::middle(alone));
    met = bench::ratioLine("program's own work / generating the records", bench::middle(ratios), 1);
  } else {
    bench::unmeasured("program's own work / generating the records: the calibration read no record\n");
  }

  ResetProgramState();
  sim::useClock(nullptr);
  util::setClock(nullptr);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
