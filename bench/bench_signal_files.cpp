// The time graph's two signals saved into a signal file and loaded again.
//
// C1 and C2 each take a record of 33,554,432 samples from the simulated
// module (the time base's N that size, the program trigger); "Сохранить
// все сигналы" writes both into one file and "Добавить сигнал из файла"
// loads it into two file signals, the file dialog answered by the headless
// operator; against a bare read plus a bare write of the file's number of
// bytes in the same folder, five interleaved pairs (signal_files_bench.h).
// The goals: the save and the load each at most 1.5 times the bare read
// plus the bare write.
//
// Headless, in-process, on the assembled panel; the panel's folder (its
// sample store) and the signal file in one folder under /dev/shm where the
// machine has it.  Exits with 1 when a goal is missed.
#include <cstdio>
#include <filesystem>

#include "bench_panel.h"
#include "bench_acquire.h"
#include "flags.h"
#include "drivers/nestdrv.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "signal_files_bench.h"
#include "sim/stand.h"

int main(int argc, char** argv) {
  const bench::Cases cases(argc, argv, {"signal_files"});
  if (const auto rc = cases.done()) return *rc;
  constexpr uint32_t k32M = 33554432;
  if (!bench::installTwoSineStand()) return 2;

  const bench::ScratchFolder folder("bench_signal_files");
  const std::filesystem::path& dir = folder.path();
  if (dir.empty()) return 2;

  ViSession carrier = VI_NULL;
  bool met = false;
  {
    ui::headless::Operator op;
    Globals* g = bench::openPanel(carrier);
    if (!g) return 2;
    SignalRec* c1 = bench::showChannel(g, 0);
    SignalRec* c2 = c1 ? bench::showChannel(g, 1) : nullptr;
    if (!c2 || g->graphs[GRAPH_TIME].slotCount != 2) {
      std::printf("signal files: no channel signals\n");
      return 2;
    }
    bench::setRecord(g, k32M, 4e-10);
    if (!bench::acquireRecord(g, {c1, c2}, k32M)) {
      std::printf("signal files: the records failed (status %d)\n", int(g->drvStatus));
      return 2;
    }
    const bench::SignalFileTimes t = bench::signalFileTimes(g, op, dir, k32M, 5);
    met = bench::signalFileLines(t, 2, k32M);
    oscFree(g);
  }
  nestdrv_close(carrier);
  return met ? 0 : 1;
}
