// The front panel's run-state poll and its idle loop.
//
// BM_procSTATUS_idle: one procSTATUS with nothing pending, with the
// instance's windows assembled, against BM_copy_1024_doubles, the copy of
// 1,024 doubles that a long loop does between two polls. The goal, as the
// median of nine interleaved pairs of 20,000 of each: at most 1.
//
// BM_MainResize: one operator resize of the assembled main window (its
// size event, the tree laid out anew, the time graph fitted to its new
// size), alternating between two sizes, headless; against BM_MainRepaint,
// one painting of the same window, assembled in offscreen Qt widgets. The
// goal: at most 0.5.
//
// BM_TreeLayout: a layout of a window tree shaped as the instance's (the
// main window side by side with the control panel, the stacked graphs, two
// function windows of eight shown, the trigger toolbar), the main window
// alternating between two sizes, against BM_TreeLayoutReference, the same
// size and position calls made directly on panels of no tree. The goal, as
// the median of nine interleaved pairs of 2,000 of each: at most 2.
//
// The acquisition lines: records of 1 M and 32 M samples on the simulated
// module drawn on the time graph and painted (bench_acquire.cpp).
//
// The acquisition loop's lines (loopLines, stopLine below): the 1 M record
// taken by pressing GO in-process, through the loop and its processing to
// the painted time graph; and a GO stop in the middle of a 32 M transfer of
// a continuous run until the loop has left and the controls are idle.
//
// The scroll lines (scrollLines below): one continuous-scroll step of the
// time graph holding two 32 M records with 1 M samples visible, painted;
// and that step against reading the same two windows from the store alone.
//
// The idle loop: a built panel's own event loop (events, 20 ms rest) in
// offscreen windows for two seconds; the processor time it takes, as a
// share of the wall time. The goal: under 2 %.
//
// Google Benchmark's flags hold for the whole program: --benchmark_format
// forms the benchmarks' report, and --benchmark_filter selects the
// benchmarks and the timed parts, which go by these names: "procSTATUS
// idle", "tree layout", "scroll-bar line step", "acquisition", "acquisition
// loop", "scroll step", "stop during a 32M transfer" and "idle loop" (the
// resize's ratio to the painting comes when both its benchmarks ran). The
// exit code is 1 when a goal printed was missed or could not be measured.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_panel.h"
#include "bench_acquire.h"
#include "bare_read.h"
#include "bp.h"
#include "data/assembly.h"
#include "data/progress.h"
#include "drivers/nestdrv.h"
#include "gp/gp.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/interact.h"
#include "gp/run.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "paired.h"
#include "ratio_reporter.h"
#include "scrollbar.h"
#include "slot_fixture.h"
#include "sim/stand.h"
#include "ui/graph.h"
#include "ui/headless.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "ui_qt/qt_backend.h"
#include "util/clock.h"

namespace {

Globals* instance = nullptr;
ViSession carrier = VI_NULL;

Globals* openInstance() {
  intptr_t handle = 0;
  if (kivo_init(carrier, 2, 1, 0, &handle) != 0 || handle == 0) return nullptr;
  return reinterpret_cast<Globals*>(handle);
}

void BM_procSTATUS_idle(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(procSTATUS(instance));
}

void BM_copy_1024_doubles(benchmark::State& state) {
  std::vector<double> from(1024, 0.5), to(1024);
  for (auto _ : state) {
    std::copy(from.begin(), from.end(), to.begin());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_procSTATUS_idle);
BENCHMARK(BM_copy_1024_doubles);

// The poll's goal: pairs of 20,000 polls and 20,000 copies, interleaved,
// the median of the pairs' ratios (paired.h).
void procStatusLine() {
  constexpr int kCalls = 20000;
  std::vector<double> from(1024, 0.5), to(1024);
  const auto polls = [] {
    const double t0 = bench::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(procSTATUS(instance));
    return bench::now() - t0;
  };
  const auto copies = [&] {
    const double t0 = bench::now();
    for (int i = 0; i < kCalls; ++i) {
      std::copy(from.begin(), from.end(), to.begin());
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    return bench::now() - t0;
  };
  const bench::Paired p = bench::interleaved(9, polls, copies);
  bench::ratioLine("procSTATUS idle / copy of 1024 doubles", p.ok ? p.ratio : -1, 1);
}

// The two sizes the operator drags the main window to.
const int mainSizes[2][2] = {{800, 1280}, {700, 1100}};

void BM_MainResize(benchmark::State& state) {
  const int main = instance->mainPanel;
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    ui::operatorResize(main, 0, 0, mainSizes[k][0], mainSizes[k][1]);
    ui::processSystemEvents();
  }
}

// The assembled main window in offscreen Qt widgets.
QWidget* paintedWindow = nullptr;

void BM_MainRepaint(benchmark::State& state) {
  if (!paintedWindow) {
    state.SkipWithError("no offscreen windows");
    return;
  }
  QImage image(paintedWindow->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    paintedWindow->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_MainResize);
BENCHMARK(BM_MainRepaint);

// The tree and, per main-window size, the geometry calls its layout makes:
// a size for every window it places, and a place for every window but the
// main window, which the layout sizes and never moves.
struct Placement {
  int panel, height, width, top, left;
  bool moves;
};
BasePanel* treeRoot = nullptr;
const int treeSizes[2][2] = {{700, 1100}, {640, 1000}};
std::vector<Placement> placements[2];

void buildTree(Globals* g) {
  auto add = [&](BasePanel* parent, int kind, double weight, int visible, int fh, int fw) {
    return bp_createBP(g, treeRoot, parent, 0, kind, -1, fh, fw, weight, visible, 0, 0, 0, kind == BP_FLOATING,
                       nullptr);
  };
  treeRoot = add(nullptr, BP_SIDE_BY_SIDE, 1.0, 1, 0, 0);
  treeRoot->topInset = 28;
  BasePanel* stack = add(treeRoot, BP_STACKED, 1.0, 1, 0, 0);
  BasePanel* arm = add(treeRoot, BP_PLAIN, 0.27, 1, 1, 1);
  arm->width = 120;
  BasePanel* graph = add(stack, BP_PLAIN, 1.0, 1, 0, 0);
  add(graph, BP_FLOATING, 1.0, 0, 144, 216);
  BasePanel* func = add(stack, BP_SIDE_BY_SIDE, 0.6, 1, 0, 0);
  for (int i = 0; i < 8; ++i) add(func, i == 4 ? BP_PLAIN : BP_SIDE_BY_SIDE, 1.0, i < 2, i == 4, 0);
  BasePanel* trg = add(stack, BP_PLAIN, 1.2, 1, 1, 1);
  trg->height = 48;
  bp_loadBP(trg);
  bp_loadBP(arm);
  bp_loadBP(func->children[0]);
  // What the layout does at each size, recorded to be replayed directly.
  std::function<void(BasePanel*, std::vector<Placement>&)> walk = [&](BasePanel* n, std::vector<Placement>& out) {
    for (int i = 0; i < n->nChildren; ++i) {
      BasePanel* c = n->children[i];
      if (!c->visible) continue;
      out.push_back({0, c->height, c->width, c->top, c->left, true});
      walk(c, out);
    }
  };
  const int top = ui::newPanel(0, "", 0, 0, 10, 10);
  for (int k = 0; k < 2; ++k) {
    treeRoot->height = treeSizes[k][0];
    treeRoot->width = treeSizes[k][1];
    bp_setPosBP(treeRoot);
    placements[k].push_back({0, treeRoot->height, treeRoot->width, 0, 0, false});
    walk(treeRoot, placements[k]);
  }
  // Panels of no tree for the reference, one per placed window.
  for (std::size_t i = 0; i < placements[0].size(); ++i) {
    const int panel = ui::newPanel(i == 0 ? 0 : top, "", 0, 0, 10, 10);
    ui::displayPanel(panel);
    placements[0][i].panel = placements[1][i].panel = panel;
  }
}

void BM_TreeLayout(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    treeRoot->height = treeSizes[k][0];
    treeRoot->width = treeSizes[k][1];
    bp_setPosBP(treeRoot);
  }
}

void BM_TreeLayoutReference(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    for (const Placement& p : placements[k]) {
      ui::setPanelSize(p.panel, p.height, p.width);
      if (p.moves) ui::setPanelPos(p.panel, p.top, p.left);
    }
  }
}

BENCHMARK(BM_TreeLayout);
BENCHMARK(BM_TreeLayoutReference);

// The goal's line: 2,000 layouts at the two sizes against the same calls
// made directly, the median of nine interleaved pairs.
void treeLayoutLine() {
  constexpr int kLayouts = 2000;
  int k = 0;
  const auto layouts = [&] {
    const double t0 = util::timer();
    for (int i = 0; i < kLayouts; ++i) {
      k ^= 1;
      treeRoot->height = treeSizes[k][0];
      treeRoot->width = treeSizes[k][1];
      bp_setPosBP(treeRoot);
    }
    return util::timer() - t0;
  };
  const auto direct = [&] {
    const double t0 = util::timer();
    for (int i = 0; i < kLayouts; ++i) {
      k ^= 1;
      for (const Placement& p : placements[k]) {
        ui::setPanelSize(p.panel, p.height, p.width);
        if (p.moves) ui::setPanelPos(p.panel, p.top, p.left);
      }
    }
    return util::timer() - t0;
  };
  const bench::Paired p = bench::interleaved(9, layouts, direct);
  bench::goal(p.ok && p.ratio <= 2, "tree layout / the same calls made directly: %.2f (goal: at most 2)\n", p.ratio);
}

// BM_ScrollBarStep: one line step of a 400-px horizontal scroll bar through
// its control callback (the Down key, then Up, alternately), the whole bar
// drawn again; against BM_ScrollBarStepReference, the same plots of both
// states made directly on a graph of their own. The goal: at most 1.5.
int barPanel = 0, bar = 0, plainGraph = 0;
std::vector<ui::GraphPlot> barStates[2];

void makeBar() {
  barPanel = ui::newPanel(0, "bench", 0, 0, 100, 500);
  bar = ScrollBar_Create(barPanel, 10, 10, 0, nullptr, nullptr);
  ScrollBar_SetAttribute(barPanel, bar, ATTR_SCROLLBAR_WIDTH, 400);
  ScrollBar_SetAttribute(barPanel, bar, ATTR_SCROLLBAR_VALUE, 50);
  for (int k = 0; k < 2; ++k) {
    ScrollBarGraphCallback(barPanel, bar, ui::EVENT_KEYPRESS, ui::ctrlCallbackData(barPanel, bar),
                           k == 0 ? ui::VAL_DOWN_ARROW_VKEY : ui::VAL_UP_ARROW_VKEY, 0);
    barStates[k] = ui::graphOf(barPanel, bar)->plots;
  }
  plainGraph = ui::newCtrl(barPanel, ui::Kind::Graph, "", 40, 10);
  ui::setAxisRange(barPanel, plainGraph, 0, 397, 1, 14);
  ui::setCtrlAttribute(barPanel, plainGraph, ui::ATTR_REFRESH_GRAPH, 0);
}

void BM_ScrollBarStep(benchmark::State& state) {
  void* data = ui::ctrlCallbackData(barPanel, bar);
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScrollBarGraphCallback(barPanel, bar, ui::EVENT_KEYPRESS, data,
                                                    k ? ui::VAL_UP_ARROW_VKEY : ui::VAL_DOWN_ARROW_VKEY, 0));
    k ^= 1;
  }
}

void BM_ScrollBarStepReference(benchmark::State& state) {
  int k = 0;
  for (auto _ : state) {
    ui::deleteGraphPlot(barPanel, plainGraph, -1, ui::VAL_NO_DRAW);
    for (const ui::GraphPlot& p : barStates[k]) {
      if (p.type == ui::GraphPlot::Type::Rectangle)
        ui::plotRectangle(barPanel, plainGraph, p.x1, p.y1, p.x2, p.y2, p.color, p.fillColor);
      else
        ui::plotLine(barPanel, plainGraph, p.x1, p.y1, p.x2, p.y2, p.color);
    }
    benchmark::DoNotOptimize(ui::refreshGraph(barPanel, plainGraph));
    k ^= 1;
  }
}

BENCHMARK(BM_ScrollBarStep);
BENCHMARK(BM_ScrollBarStepReference);

// The scroll-bar goal: pairs of 2,000 steps of each, interleaved, the
// median of the pairs' ratios (paired.h).
void scrollBarLine() {
  void* data = ui::ctrlCallbackData(barPanel, bar);
  constexpr int kSteps = 2000;
  const auto steps = [&] {
    const double t0 = bench::now();
    for (int i = 0; i < kSteps; ++i)
      benchmark::DoNotOptimize(ScrollBarGraphCallback(barPanel, bar, ui::EVENT_KEYPRESS, data,
                                                      i % 2 ? ui::VAL_UP_ARROW_VKEY : ui::VAL_DOWN_ARROW_VKEY, 0));
    return bench::now() - t0;
  };
  const auto reference = [&] {
    const double t0 = bench::now();
    for (int i = 0; i < kSteps; ++i) {
      ui::deleteGraphPlot(barPanel, plainGraph, -1, ui::VAL_NO_DRAW);
      for (const ui::GraphPlot& p : barStates[i % 2]) {
        if (p.type == ui::GraphPlot::Type::Rectangle)
          ui::plotRectangle(barPanel, plainGraph, p.x1, p.y1, p.x2, p.y2, p.color, p.fillColor);
        else
          ui::plotLine(barPanel, plainGraph, p.x1, p.y1, p.x2, p.y2, p.color);
      }
      benchmark::DoNotOptimize(ui::refreshGraph(barPanel, plainGraph));
    }
    return bench::now() - t0;
  };
  const bench::Paired p = bench::interleaved(9, steps, reference);
  bench::ratioLine("scroll-bar line step / the same plots made directly", p.ok ? p.ratio : -1, 1.5);
}


// The process's own processor time (getrusage): other processes' load does
// not lengthen it.
double cpuSeconds() { return bench::processorSeconds(); }

// A built panel left alone for two seconds in offscreen windows; a second
// thread asks it to close, as a host would.
void idleLoop() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!ui::qt::install()) {
    bench::unmeasured("idle loop: no offscreen windows\n");
    return;
  }
  Globals* g = openInstance();
  if (!g) {
    bench::unmeasured("idle loop: no instance\n");
    return;
  }
  constexpr double kSeconds = 2.0;
  intptr_t handle = reinterpret_cast<intptr_t>(g);
  // The first half second builds the windows; the idle span counts from
  // then up to the close request (the teardown that follows is no idling).
  double cpu0 = 0, wall0 = 0, cpu1 = 0, wall1 = 0;
  const auto wallNow = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cpu0 = cpuSeconds();
    wall0 = wallNow();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    cpu1 = cpuSeconds();
    wall1 = wallNow();
    kivo_close(&handle);
  });
  kivo_display(g);
  closer.join();
  const double share = 100.0 * (cpu1 - cpu0) / (wall1 - wall0);
  bench::goal(share < 2, "idle loop: %.2f %% of a processor over %.1f s (goal: under 2 %%)\n", share, wall1 - wall0);
}

// ---- The acquisition loop ----

// GO pressed in-process: its callback posts the loop, which the next event
// processing runs to its end.
void pressGo(Globals* g) {
  GOCallback(g->armPanel, gp_uir::ARM_GO, ui::EVENT_COMMIT, nullptr, 0, 0);
  ui::processSystemEvents();
}

// "acquire 1M through the loop to redrawn graph": the program trigger at
// dt 4e-10 s, a 1,048,576-sample sine on input 1, from GO pressed
// in-process through gpStart (arming, waiting, reading) and afterStart (the
// redraw) to the painted time graph; the median of many records.
// "program's own work through the loop / generating the record": that time
// less the same record taken through the driver alone (arm, wait, read into
// the same files, made anew as the program makes them), over the latter.
// g: the instance in offscreen Qt widgets, idle, with a channel signal of
// input 1 on the time graph (or none yet).
void loopLines(Globals* g) {
  GraphRec& time = g->graphs[0];
  SignalRec* c1 = time.slotCount > 0 ? time.slots[0].signal : addChannelSignalForTest(g, 0);
  if (!c1) {
    bench::unmeasured("acquisition loop: no channel signal\n");
    return;
  }
  constexpr uint32_t kMillion = 1048576;
  bench::setRecord(g, kMillion, 4e-10);
  g->config.cycleMode = 0;
  procSTOP(g);  // the run button in its idle colour
  const auto took = [&] { return c1->files[0].valid == 1 && c1->files[0].count == int32_t(kMillion); };
  pressGo(g);  // the first record configures the module
  std::vector<double> full, driver;
  for (int i = 0; i < 31 && took(); ++i) {
    const double t0 = bench::now();
    pressGo(g);
    bench::paintGraph(g);
    const double f = bench::now() - t0;
    if (!took() || gpLoopActive(g)) break;
    const double d = bench::driverRecord(g, c1, kMillion);
    if (d < 0) break;
    full.push_back(f);
    driver.push_back(d);
  }
  if (full.size() < 31) {
    bench::unmeasured("acquisition loop: a record failed (status %d)\n", int(g->drvStatus));
    return;
  }
  // The ratio is the median of the pairs' own ratios, each record against
  // the driver's record that followed it.
  const double f = bench::median(full);
  bench::goal(f * 1e3 <= 30, "acquire 1M through the loop to redrawn graph: %.1f ms (goal: at most 30)\n", f * 1e3);
  const double own = bench::medianOfRatios(full, driver) - 1;
  bench::goal(own <= 1, "program's own work through the loop / generating the record: %.2f (goal: at most 1)\n", own);
}

// "stop during a 32M transfer to idle": a continuous run of 33,554,432-
// sample records, headless; GO pressed in-process once the first record's
// transfer has written half its file, until the loop has left and the
// controls are idle; the median of several stops.
void stopLine() {
  ui::headless::Operator op;
  Globals* g = openInstance();
  if (!g || kivoStartPanel(g) != 0) {
    bench::unmeasured("stop during a 32M transfer: no instance\n");
    return;
  }
  constexpr uint32_t k32M = 33554432;
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  if (!c1) {
    bench::unmeasured("stop during a 32M transfer: no channel signal\n");
    oscFree(g);
    return;
  }
  bench::setRecord(g, k32M, 4e-10);
  g->config.cycleMode = 1;
  const std::string file = c1->files[0].dataPath;
  std::vector<double> stops;
  for (int i = 0; i < 5; ++i) {
    double pressed = -1;
    // The record of the last run goes first, so that only this run's
    // transfer is watched.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    op.when(
        [&] {
          std::error_code ec;
          return gpLoopActive(g) && std::filesystem::file_size(file, ec) >= k32M / 2 * sizeof(double) && !ec;
        },
        [&] {
          pressed = bench::now();
          GOCallback(g->armPanel, gp_uir::ARM_GO, ui::EVENT_COMMIT, nullptr, 0, 0);
        });
    // The aborted transfer is reported.
    op.expectMessage("kivodrv_readWaveform");
    pressGo(g);
    const double idle = bench::now();
    if (pressed < 0 || gpLoopActive(g) || g->runBusy != 0 || op.pendingPopups() != 0) {
      bench::unmeasured("stop during a 32M transfer: the run did not stop as expected\n");
      oscFree(g);
      return;
    }
    stops.push_back(idle - pressed);
  }
  const double stop = bench::median(stops) * 1e3;
  bench::goal(stop <= 50, "stop during a 32M transfer to idle: %.1f ms (goal: at most 50)\n", stop);
  oscFree(g);
}

// "scroll step, two traces of 1M visible samples": the time graph holding
// two 33,554,432-sample records (inputs 1 and 2, each with its record and
// envelope in the store), 1,048,576 samples visible; one step of its
// continuous scroll to the right (one pixel's worth), redrawn and painted;
// the median of many steps.  "scroll step / reading the same windows": that
// time over reading the windows of the same steps with a bare read of the
// sample files (bare_read.h: pread, nothing of the panel's store), into
// buffers kept from one step to the next; the median of the pairs' ratios.
// g: the instance in offscreen Qt widgets, idle, with the channel signal of
// input 1 on the time graph.
void scrollLines(Globals* g) {
  GraphRec& time = g->graphs[GRAPH_TIME];
  SignalRec* c1 = time.slotCount > 0 ? time.slots[0].signal : addChannelSignalForTest(g, 0);
  SignalRec* c2 = c1 ? addChannelSignalForTest(g, 1) : nullptr;
  if (!c1 || !c2 || !c2->files[0].dataPath[0]) {
    bench::unmeasured("scroll step: no channel signals\n");
    return;
  }
  constexpr uint32_t k32M = 33554432, kMillion = 1048576;
  bench::setRecord(g, k32M, 4e-10);
  g->config.cycleMode = 0;
  g->runBusy = 1;  // as inside the acquisition loop
  const bool taken = oscStart(g) == 0 && oscWait(g, -1) == 0;
  g->runBusy = 0;
  SignalRec* signals[2] = {c1, c2};
  for (SignalRec* s : signals)
    if (!taken || s->files[0].count != int32_t(k32M) || !s->files[0].envValid) {
      bench::unmeasured("scroll step: the records failed (status %d)\n", int(g->drvStatus));
      return;
    }
  // The window a quarter into the record, as a zoom in X leaves it.
  constexpr uint32_t kFirst = k32M / 4;
  const auto place = [&] {
    time.winSpan = kMillion;
    time.winStart = kFirst;
    time.xZoom = int32_t(k32M / kMillion);
    grSetX(g, GRAPH_TIME);
  };
  place();
  grRefresh(g, GRAPH_TIME, nullptr);
  bench::paintGraph(g);
  std::vector<double> buffers[2] = {std::vector<double>(kMillion), std::vector<double>(kMillion)};
  std::vector<double> steps, reads;
  for (int i = 0; i < 61; ++i) {
    if (uint64_t(time.winStart) + 2 * uint64_t(time.winSpan) > k32M) place();
    const uint32_t before = time.winStart;
    time.scrollRun = 1;
    const double t0 = bench::now();
    grScrollStep(g, GRAPH_TIME, gp_uir::GP_ENDW2);
    grRefresh(g, GRAPH_TIME, nullptr);
    bench::paintGraph(g);
    const double t1 = bench::now();
    if (time.winStart <= before || time.winStart - before > kMillion / 100 || time.winSpan != kMillion ||
        time.readCount != kMillion) {
      bench::unmeasured("scroll step: the window did not move one step (start %u, span %u, read %u)\n",
                        unsigned(time.winStart), unsigned(time.winSpan), unsigned(time.readCount));
      return;
    }
    for (int k = 0; k < 2; ++k) {
      if (!bench::bareRead(signals[k]->files[0].dataPath, time.winStart, buffers[k].data(), time.winSpan)) {
        bench::unmeasured("scroll step: the window's read failed\n");
        return;
      }
      benchmark::DoNotOptimize(buffers[k].data());
    }
    const double t2 = bench::now();
    steps.push_back(t1 - t0);
    reads.push_back(t2 - t1);
  }
  time.scrollRun = 0;
  // The ratio is the median of the pairs' own ratios, each step against the
  // reads that followed it.
  const double step = bench::median(steps);
  bench::goal(step * 1e3 <= 33, "scroll step, two traces of 1M visible samples: %.1f ms (goal: at most 33)\n", step * 1e3);
  const double toReads = bench::medianOfRatios(steps, reads);
  bench::goal(toReads <= 4, "scroll step / reading the same windows: %.2f (goal: at most 4)\n", toReads);
}
}  // namespace

int main(int argc, char** argv) {
  bench::initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // What --benchmark_filter selects: the benchmarks of the headless
  // instance, the painting in offscreen widgets, and the timed parts by the
  // names of their lines.
  const std::string headlessFilter =
      bench::selectedFilter({"BM_procSTATUS_idle", "BM_copy_1024_doubles", "BM_TreeLayout", "BM_TreeLayoutReference",
                           "BM_ScrollBarStep", "BM_ScrollBarStepReference", "BM_MainResize"});
  const std::string paintFilter = bench::selectedFilter({"BM_MainRepaint"});
  const bool scrollBar = bench::timed("scroll-bar line step"), treeLayout = bench::timed("tree layout"),
             poll = bench::timed("procSTATUS idle"), acquisition = bench::timed("acquisition"),
             loop = bench::timed("acquisition loop"), scroll = bench::timed("scroll step"),
             stop = bench::timed("stop during a 32M transfer"), idle = bench::timed("idle loop");
  // Input 1 of the module at position 2 carries a 1 MHz sine of 0.8 V,
  // input 2 a 3 MHz sine of 0.5 V.
  if (!bench::installTwoSineStand()) return 2;
  RatioReporter reporter;
  if (nestdrv_init("VXI0::1::INSTR", VI_FALSE, VI_FALSE, &carrier) < 0) return 2;
  if (!headlessFilter.empty() || scrollBar || treeLayout || poll) {
    ui::headless::Operator op;
    instance = openInstance();
    if (!instance || gpLoad(instance) != 0) return 2;
    instance->panelState = 1;  // its teardown discards the windows
    buildTree(instance);
    makeBar();
    if (!headlessFilter.empty()) benchmark::RunSpecifiedBenchmarks(&reporter, headlessFilter);
    if (scrollBar) scrollBarLine();
    if (treeLayout) treeLayoutLine();
    if (poll) procStatusLine();
    bp_delBP(treeRoot);
    oscFree(instance);
  }
  // The same window in offscreen Qt widgets.
  instance = nullptr;
  if (!paintFilter.empty() || acquisition || loop || scroll) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (ui::qt::install()) {
      instance = openInstance();
      // The first display's start, without its event loop.
      if (instance && kivoStartPanel(instance) == 0) {
        ui::processDrawEvents();
        paintedWindow = ui::qt::widgetForPanel(instance->mainPanel);
      }
    }
    if (!paintFilter.empty()) benchmark::RunSpecifiedBenchmarks(&reporter, paintFilter);
    paintedWindow = nullptr;
    if (IsInstance(instance) && instance->mainPanel > 0) {
      instance->runBusy = 1;  // as inside the acquisition loop
      if (acquisition) acquisitionLines(instance);
      instance->runBusy = 0;
      if (loop) loopLines(instance);
      if (scroll) scrollLines(instance);
    } else if (acquisition || loop || scroll) {
      bench::unmeasured("acquisition: no instance in offscreen windows\n");
    }
    if (IsInstance(instance)) oscFree(instance);
  }
  ui::resetAll();
  if (stop) stopLine();
  reporter.printRatio("BM_MainResize", "BM_MainRepaint", "main window resize / its painting", 0.5);
  if (idle) idleLoop();
  nestdrv_close(carrier);
  benchmark::Shutdown();
  return bench::goalsExitCode();
}
