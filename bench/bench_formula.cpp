// A computed signal built from a formula against the same values computed
// in plain C++.
//
// "formula build / plain loop": M1 = "sin(2*Pi*t*1e6)*C1+1" over a record
// of 2,097,152 points at 4e-10 s (two chunks), C1 a stored sine: fnFormDrw
// reads C1 from the sample store chunk by chunk, compiles and evaluates the
// formula point by point and writes M1's record with its envelope; against
// a loop over C1 in memory computing sin(2 pi t 1e6) C1 + 1 into an array
// of its own.  The median of five interleaved pairs (paired.h), so that
// the goal holds on a busy machine.  The goal: at most 10.
//
// Headless, on the simulated stand, in a scratch folder of its own that
// goes at the end (scratch_folder.h).  The last line gives the ratio
// alone.  Its case, "formula", takes the flags of bench/flags.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_panel.h"
#include "flags.h"
#include "paired.h"
#include "scratch_folder.h"
#include "data/globals.h"
#include "data/progress.h"
#include "drivers/nestdrv.h"
#include "formula/formula.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "sim/stand.h"
#include "slot_fixture.h"
#include "ui/headless.h"
#include "util/clock.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr std::uint32_t kN = 2097152;
constexpr double kDt = 4e-10;
const char* const kFormula = "sin(2*Pi*t*1e6)*C1+1";

double now() { return util::timer(); }

}  // namespace

int main(int argc, char** argv) {
  const bench::Cases cases(argc, argv, {"formula"});
  if (const auto rc = cases.done()) return *rc;
  const bench::ScratchFolder folder("bench_formula");
  if (folder.path().empty()) return 2;
  sim::installStand(sim::defaultStand());
  ui::headless::Operator op;
  ViSession carrier = VI_NULL;
  Globals* g = bench::openPanel(carrier);
  if (!g) return 2;
  g->config.interpOn = 0;
  g->config.triggerSource = 0;
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  ax.N = int32_t(kN);
  ax.dt = kDt;
  ax.T = kN * kDt;
  ax.pretrigger = 0;
  g->graphs[GRAPH_TIME].winStart = 0;
  g->graphs[GRAPH_TIME].winSpan = kN;

  SignalRec* c1 = addChannelSignalForTest(g, 0);
  if (!c1 || !c1->files[0].dataPath[0]) {
    std::printf("no channel signal\n");
    return 2;
  }
  std::vector<double> x(kN);
  for (std::uint32_t i = 0; i < kN; ++i) x[i] = 0.5 * std::sin(2 * kPi * 3.3e6 * kDt * double(i));
  SampleFileRec& f = c1->files[0];
  procSTART(g, PROC_READ_RECORD, int(kN), "", 0);
  const int written = dtWrite(g, f.dataPath, f.envPath, 0, kN, x.data());
  procSTOP(g);
  if (written != 1) {
    std::printf("C1 could not be stored\n");
    return 2;
  }
  f.valid = 1;
  f.envValid = 1;
  f.count = int32_t(kN);
  f.step = kDt;
  f.span = ax.T;

  SignalRec* m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
  if (!m1 || sgCreate(g, GRAPH_TIME, m1) != 0) {
    std::printf("no computed signal\n");
    return 2;
  }
  const int k = m1->slotNo[GRAPH_TIME] - 1;
  GraphSlot& slot = g->graphs[GRAPH_TIME].slots[k];
  // The formula chosen from the waveform menu and typed into the box.
  const ToolItem& menu = slot.slotToolbar[4];
  if (const ui::MenuNode* n = ui::findMenuBar(menu.menuHandle) ? ui::findMenuBar(menu.menuHandle)->node(3 + FORM_FORMULA)
                                                              : nullptr;
      n && n->callback)
    n->callback(menu.menuHandle, 3 + FORM_FORMULA, n->callbackData, slot.paramPanel);
  const ToolItem& box = slot.slotToolbar[7];
  ui::setCtrlVal(box.valuePanel, box.valueCtrl, std::string(kFormula));

  bool failed = false;
  const auto build = [&] {
    m1->files[0].valid = 0;
    const double t0 = now();
    const int r = fnFormDrw(g, GRAPH_TIME, k);
    const double seconds = now() - t0;
    procSTOP(g);
    if (r != 0 || m1->files[0].valid != 1) failed = true;
    return failed ? -1.0 : seconds;
  };
  // The build's record against the plain values.
  std::vector<double> plain(kN);
  const auto bare = [&] {
    const double t0 = now();
    for (std::uint32_t n = 0; n < kN; ++n) plain[n] = std::sin(2 * kPi * (double(n) * kDt) * 1e6) * x[n] + 1;
    return now() - t0;
  };
  const bench::Paired p = bench::interleaved(bench::kLeastPairs, build, bare);
  if (failed || !p.ok) {
    std::printf("the formula build failed\n");
    return 2;
  }
  double worst = 0;
  if (std::FILE* in = std::fopen(m1->files[0].dataPath, "rb")) {
    std::vector<double> got(kN);
    const std::size_t n = std::fread(got.data(), sizeof(double), kN, in);
    std::fclose(in);
    if (n != kN) worst = INFINITY;
    for (std::size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(got[i] - plain[i]));
  }
  char what[64];
  std::snprintf(what, sizeof what, "formula build / plain loop, %u points", unsigned(kN));
  const bool met = bench::ratioLine(what, p.ratio, 10);
  std::printf("  (medians: the build %.3f s, the plain loop %.3f s; largest difference %.3g)\n", p.path, p.reference,
              worst);
  std::printf("ratio formula_native %.2f\n", p.ratio);
  return met ? 0 : 1;
}
