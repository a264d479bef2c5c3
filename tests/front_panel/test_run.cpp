// The acquisition loop and its run controls on an assembled panel, headless,
// with the simulated module on a fake clock: what a pass draws and
// processes and in what order, stops from the toolbar and the run button,
// continuous mode left while waiting, the read-only command, run commands
// while a loop is active, a run without signals, a failing arming and the
// clearing before a run.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/run.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "kivo_util.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "sim/status_text.h"
#include "slot_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

constexpr int kGoIdle = 0x66CC;
constexpr int32_t kN = 1024;

// The steps other modules provide, as the loop calls them.
std::vector<std::string> steps;
std::function<void(Globals*, int)> onFormula;
std::function<void()> onTemperatures;

const RunSteps kSpySteps = {
    [](Globals*, SignalRec* only) { return steps.push_back(only ? "spectrum one" : "spectrum"), 0; },
    [](Globals*, SignalRec* only) { return steps.push_back(only ? "histogram one" : "histogram"), 0; },
    [](Globals*, int mode) { return steps.push_back("measurements " + std::to_string(mode)), 0; },
    [](Globals*) { return steps.push_back("pulses"), 0; },
    [](Globals* g, int graph, int slot) {
      steps.push_back("formula " + std::to_string(graph) + " " + std::to_string(slot));
      if (onFormula) onFormula(g, slot);
      return 0;
    },
    [](int, int, int, void*, int, int) {
      steps.push_back("temperatures");
      if (onTemperatures) onTemperatures();
      return 0;
    },
};

// A fake clock that reports the long pauses (a second or so) as they begin.
class PauseClock : public util::FakeClock {
 public:
  using FakeClock::FakeClock;
  void sleep(double seconds) override {
    if (seconds >= 0.5 && onPause) onPause(seconds);
    FakeClock::sleep(seconds);
  }
  std::function<void(double)> onPause;
};

class Run : public PanelTest {
 protected:
  Run() {
    util::setClock(&clock);
    sim::useClock(&clock);
    setRunStepsForTests(&kSpySteps);
    steps.clear();
  }
  ~Run() override {
    setRunStepsForTests(nullptr);
    onFormula = nullptr;
    onTemperatures = nullptr;
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }

  // An assembled, shown panel on a record of kN samples at the program
  // trigger; with its channel signal C1 on the time graph unless told not.
  Globals* panel(bool withSignal = true) {
    Globals* g = instance();
    if (!g || kivoStartPanel(g) != 0) return nullptr;
    ui::displayPanel(g->mainPanel);
    GraphAxis& a = g->config.axes[GRAPH_TIME];
    a.N = kN;
    a.dt = 4e-10;
    a.T = kN * a.dt;
    g->graphs[GRAPH_TIME].winStart = 0;
    g->graphs[GRAPH_TIME].winSpan = kN;
    g->config.triggerSource = 0;
    g->settingsDirty = 1;
    if (withSignal) c1 = addChannelSignalForTest(g, 0);
    sim::stand().clearLog();
    return g;
  }

  bool pressItem(const ToolItem& item) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }
  bool run(Globals* g) { return pressItem(g->tbTrigger[2]); }
  bool stop(Globals* g) { return pressItem(g->tbTrigger[3]); }
  bool cycle(Globals* g, int on) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(g->tbTrigger[4].toolbar, g->tbTrigger[4].position, p, c);
    return op.edit(p, c, on);
  }
  bool go(Globals* g) { return op.press(g->armPanel, gp_uir::ARM_GO); }
  bool read(Globals* g) { return op.press(g->armPanel, gp_uir::ARM_GO_3); }

  static int value(Globals* g, int ctrl) {
    int v = -1;
    ui::getCtrlVal(g->armPanel, ctrl, v);
    return v;
  }
  static int goColour(Globals* g) {
    int c = -1;
    ui::getCtrlAttribute(g->armPanel, gp_uir::ARM_GO, ui::ATTR_BACK_COLOR, c);
    return c;
  }
  static unsigned count(const char* operation) { return sim::stand().calls(operation); }
  static bool waiting(Globals* g) { return value(g, gp_uir::ARM_WAIT) == 1; }

  // The panel at rest: no loop, no run, the start controls in their idle
  // state and the indicators off.
  static void expectIdle(Globals* g, int trg = 0) {
    EXPECT_FALSE(gpLoopActive(g));
    EXPECT_EQ(g->runBusy, 0);
    EXPECT_EQ(goColour(g), kGoIdle);
    EXPECT_EQ(g->tbTrigger[2].shown, 1) << "\"Пуск\" shown";
    EXPECT_EQ(g->tbTrigger[3].shown, 0) << "\"Стоп\" hidden";
    EXPECT_EQ(value(g, gp_uir::ARM_WAIT), 0);
    EXPECT_EQ(value(g, gp_uir::ARM_TRG), trg);
  }

  // The colours of the waveforms on a graph, in drawing order.
  static std::vector<int> traces(Globals* g, int graph) {
    std::vector<int> out;
    if (const ui::Graph* gr = ui::graphOf(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH))
      for (const ui::GraphPlot& p : gr->plots)
        if (p.type == ui::GraphPlot::Type::Waveform) out.push_back(p.color);
    return out;
  }

  PauseClock clock{2026, 12, 16, 9};
  SignalRec* c1 = nullptr;
};

TEST_F(Run, ARunDrawsTheRecordInSlotOrderThenProcessesTheShownWindowsInOrder) {
  const struct {
    const char* what;
    std::vector<int> shown;  // function windows shown
    std::vector<std::string> expected;
  } cases[] = {
      {"every window",
       {0, 1, 2, 3, 5},
       // The run command polls the temperatures, then the loop runs.
       {"temperatures", "formula 0 1", "spectrum", "histogram", "measurements 1", "pulses", "temperatures"}},
      {"none", {}, {"formula 0 1"}},
      {"the histogram alone: the spectra stay as they are", {1}, {"formula 0 1", "histogram"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    steps.clear();
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    // C1, a computed M1 and C2, in that slot order.
    SignalRec* m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
    ASSERT_NE(m1, nullptr);
    addSlotForTest(g, GRAPH_TIME, m1);
    m1->range = 1;
    SignalRec* c2 = addChannelSignalForTest(g, 1);
    ASSERT_NE(c2, nullptr);
    for (int w : c.shown) g->fnShown[w] = 1;
    g->dataStale = 1;
    ToolItem& undo = g->graphs[GRAPH_TIME].toolbar[10];
    undo.enabled = 1;
    toolbar::setItemAttribute(undo.toolbar, undo.position, toolbar::ITEM_ATTR_DIMMED, 0);
    // The formula writes M1's record; C1 is drawn by then, M1 not yet.
    std::vector<int> drawnAtFormula;
    onFormula = [&](Globals* gg, int) {
      drawnAtFormula = traces(gg, GRAPH_TIME);
      std::vector<double> v(kN, 0.25);
      SampleFileRec& f = m1->files[0];
      ASSERT_EQ(dtWrite(gg, f.dataPath, f.envPath, 0, kN, v.data()), 1);
      f.valid = 1;
      f.count = kN;
      f.step = gg->config.axes[GRAPH_TIME].dt;
      f.span = gg->config.axes[GRAPH_TIME].T;
    };

    ASSERT_TRUE(run(g));
    EXPECT_TRUE(g->runBusy) << "the run state is set at once";
    EXPECT_EQ(count("kivodrv_trigger"), 0u) << "the loop runs from the event loop";
    ui::processSystemEvents();

    EXPECT_EQ(count("kivodrv_trigger"), 1u) << "one record in single mode";
    EXPECT_EQ(count("kivodrv_readWaveform"), 2u);
    EXPECT_EQ(steps, c.expected);
    EXPECT_EQ(drawnAtFormula, std::vector<int>{c1->colour});
    EXPECT_EQ(traces(g, GRAPH_TIME), (std::vector<int>{c1->colour, m1->colour, c2->colour}));
    EXPECT_EQ(g->dataStale, 0);
    const GraphRec& time = g->graphs[GRAPH_TIME];
    EXPECT_EQ(time.lastN, kN);
    EXPECT_DOUBLE_EQ(time.lastDt, 4e-10);
    EXPECT_DOUBLE_EQ(time.lastT, kN * 4e-10);
    EXPECT_EQ(undo.enabled, 0);
    ui::Value dimmed;
    toolbar::getItemAttribute(undo.toolbar, undo.position, toolbar::ITEM_ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, ui::Value(1)) << "\"Вернуть время\" dimmed";
    expectIdle(g);
    onFormula = nullptr;
  }
}

TEST_F(Run, AStopInAContinuousRunIdlesTheControlsAtOnceAndTheLoopLeavesAtItsNextCheck) {
  for (bool fromToolbar : {true, false}) {
    SCOPED_TRACE(fromToolbar ? "\"Стоп\": the module stopped a second later" : "GO: no pause");
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    ASSERT_TRUE(cycle(g, 1));
    ASSERT_EQ(g->config.cycleMode, 1);
    ASSERT_EQ(value(g, gp_uir::ARM_AUTO), 1) << "the switch mirrors the toggle";

    struct {
      double pressedAt = -1, doneAt = -1, pause = 0;
      unsigned stopsBefore = 0, stopsAtPause = 0, stopsAfter = 0, reads = 0, arms = 0;
      int colourAtPause = -1, busyAtPause = -1;
    } seen;
    clock.onPause = [&](double s) {
      seen.pause = s;
      seen.stopsAtPause = count("kivodrv_stop");
      seen.colourAtPause = goColour(g);
      seen.busyAtPause = g->runBusy;
    };
    // Waiting for the third record.
    op.when([&] { return count("kivodrv_readWaveform") == 2 && waiting(g); },
            [&] {
              seen.pressedAt = util::timer();
              seen.stopsBefore = count("kivodrv_stop");
              seen.reads = count("kivodrv_readWaveform");
              seen.arms = count("kivodrv_trigger");
              EXPECT_NE(goColour(g), kGoIdle) << "running";
              EXPECT_TRUE(fromToolbar ? stop(g) : go(g));
              seen.doneAt = util::timer();
              seen.stopsAfter = count("kivodrv_stop");
            });
    ASSERT_TRUE(run(g));
    ui::processSystemEvents();
    clock.onPause = nullptr;

    ASSERT_GE(seen.pressedAt, 0) << "the stop came";
    if (fromToolbar) {
      EXPECT_EQ(seen.pause, 1.0);
      EXPECT_EQ(seen.colourAtPause, kGoIdle) << "the controls idle before the pause";
      EXPECT_EQ(seen.busyAtPause, 0);
      EXPECT_EQ(seen.stopsAtPause, seen.stopsBefore) << "the module not stopped yet";
      EXPECT_DOUBLE_EQ(seen.doneAt - seen.pressedAt, 1.0);
    } else {
      EXPECT_EQ(seen.pause, 0.0);
      EXPECT_EQ(seen.doneAt, seen.pressedAt);
    }
    EXPECT_EQ(seen.stopsAfter, seen.stopsBefore + 1) << "the module stopped by the command";
    EXPECT_EQ(count("kivodrv_readWaveform"), seen.reads) << "no record after the stop";
    EXPECT_EQ(count("kivodrv_trigger"), seen.arms) << "not armed again";
    EXPECT_EQ(g->config.cycleMode, 1) << "continuous mode stays chosen";
    expectIdle(g);
  }
}

// A stop at every round of event processing of a continuous run of two
// channels, over its first passes, from the toolbar and from the run
// button: the rounds of the wait, of each read's start, of the transfers
// and of the processing; without windows, and with every window open that
// polls the module or processes events during a run (the temperatures are
// polled after the ready answer and after each pass, and the stop may be
// handled inside that poll; the generator, the checks and their log). The
// operator's stop is never a driver failure: no popup (an unexpected one,
// the transfer's time-out among them, fails the test), the module stopped,
// the panel idle, and the next "Пуск" takes both records.
TEST_F(Run, AStopAtAnyRoundOfARunEndsItWithoutADriverMessage) {
  const struct {
    const char* what;
    std::vector<int> windows;  // items of the function menu
    long rounds;  // the first passes of the run, with their polls
  } cases[] = {
      {"no window", {}, 40},
      {"the temperatures, the generator, the checks and their log",
       {gp_uir::MFUNC_1_TMP, gp_uir::MFUNC_1_GNR, gp_uir::MFUNC_1_TST, gp_uir::MFUNC_1_LOG},
       48},
  };
  for (const auto& c : cases)
    for (bool fromToolbar : {true, false}) {
      // Every round on one panel, which each round leaves idle.
      Globals* g = panel();
      ASSERT_TRUE(IsInstance(g));
      ASSERT_NE(addChannelSignalForTest(g, 1), nullptr);
      for (int item : c.windows) ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, item)) << op.lastRefusal();
      for (long round = 1; round <= c.rounds; ++round) {
        SCOPED_TRACE(testing::Message() << c.what << ", " << (fromToolbar ? "\"Стоп\"" : "GO") << " at round "
                                        << round);
        // Each run configures the module first, as the first one does.
        g->settingsDirty = 1;
        // The loop's own poll after each pass, as the built step does it.
        onTemperatures = [g] { CollbakTemper(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0); };
        ASSERT_TRUE(cycle(g, 1));
        sim::stand().clearLog();
        // Rounds counted from the controls' switch to their run state.
        op.when([&] { return g->tbTrigger[3].shown == 1; }, [] {});
        op.afterCalls(round, [&] {
          if (fromToolbar ? stop(g) : go(g)) return;
          ADD_FAILURE() << "the stop refused: " << op.lastRefusal();
          g->config.cycleMode = 0;  // the pass in hand ends the run
        });
        ASSERT_TRUE(run(g));
        ui::processSystemEvents();
        ASSERT_EQ(op.pendingActions(), 0u) << "the stop came during the run";
        EXPECT_GE(count("kivodrv_stop"), count("kivodrv_trigger") + 1) << "the module stopped after its last arming";
        EXPECT_EQ(g->config.cycleMode, 1) << "no failure ended continuous mode";
        expectIdle(g);

        ASSERT_TRUE(cycle(g, 0));
        const unsigned reads = count("kivodrv_readWaveform");
        ASSERT_TRUE(run(g));
        ui::processSystemEvents();
        EXPECT_EQ(count("kivodrv_readWaveform"), reads + 2) << "the next run takes both records";
        EXPECT_EQ(c1->files[0].valid, 1);
        expectIdle(g);
        onTemperatures = nullptr;
        if (HasFailure()) return;
      }
    }
}

TEST_F(Run, LeavingContinuousModeWhileWaitingTakesAndProcessesThatRecordThenEnds) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  g->fnShown[0] = 1;
  ASSERT_TRUE(cycle(g, 1));
  op.when([&] { return count("kivodrv_readWaveform") == 1 && waiting(g); }, [&] { EXPECT_TRUE(cycle(g, 0)); });
  ASSERT_TRUE(run(g));
  ui::processSystemEvents();
  EXPECT_EQ(op.pendingActions(), 0u);
  EXPECT_EQ(count("kivodrv_trigger"), 2u);
  EXPECT_EQ(count("kivodrv_readWaveform"), 2u) << "the awaited record is still taken";
  EXPECT_EQ(steps, (std::vector<std::string>{"spectrum", "spectrum"})) << "and processed";
  EXPECT_EQ(g->config.cycleMode, 0);
  EXPECT_EQ(value(g, gp_uir::ARM_AUTO), 0);
  expectIdle(g);
}

TEST_F(Run, ReadingTakesARecordTheModuleHoldsAndOtherwiseStopsItAndOnlyRedraws) {
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "a record in the module" : "none");
    steps.clear();
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    g->fnShown[0] = 1;
    if (held) {
      ASSERT_EQ(oscStart(g), 0);
      clock.advance(0.01);  // the record time has passed
    }
    sim::stand().clearLog();
    ASSERT_TRUE(read(g));
    EXPECT_EQ(count("kivodrv_trigger"), 0u) << "never armed";
    EXPECT_EQ(count("kivodrv_readWaveform"), held ? 1u : 0u);
    EXPECT_EQ(count("kivodrv_stop"), held ? 0u : 1u);
    EXPECT_EQ(c1->files[0].valid, held ? 1 : 0);
    EXPECT_EQ(traces(g, GRAPH_TIME), held ? std::vector<int>{c1->colour} : std::vector<int>{});
    // Without a record no operation runs: the processing stops at its first
    // check, after the redraw.
    EXPECT_EQ(steps, held ? std::vector<std::string>{"spectrum"} : std::vector<std::string>{});
    expectIdle(g, held ? 1 : 0);
  }
}

TEST_F(Run, RunCommandsWhileALoopIsActiveAreIgnored) {
  {
    SCOPED_TRACE("two run commands before the loop starts");
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    ASSERT_TRUE(run(g));
    ASSERT_TRUE(go(g)) << "still idle-coloured: a run";
    ui::processSystemEvents();
    ui::processSystemEvents();
    EXPECT_EQ(count("kivodrv_trigger"), 1u) << "one loop, armed once";
    EXPECT_EQ(count("kivodrv_readWaveform"), 1u);
    expectIdle(g);
  }
  {
    SCOPED_TRACE("\"Пуск\" after the processing, while the loop finishes");
    steps.clear();
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    g->fnShown[5] = 1;
    bool pressed = false;
    onTemperatures = [&] {
      if (pressed) return;
      pressed = true;
      EXPECT_EQ(goColour(g), kGoIdle) << "the processing ended the run";
      EXPECT_TRUE(run(g));
    };
    ASSERT_TRUE(run(g));
    ui::processSystemEvents();
    ui::processSystemEvents();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(count("kivodrv_trigger"), 1u);
    expectIdle(g);
    onTemperatures = nullptr;
  }
  {
    SCOPED_TRACE("\"Чтение\" while a continuous run waits");
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    ASSERT_TRUE(cycle(g, 1));
    op.when([&] { return count("kivodrv_readWaveform") == 1 && waiting(g); }, [&] { EXPECT_TRUE(read(g)); });
    op.when([&] { return count("kivodrv_readWaveform") == 3; }, [&] { EXPECT_TRUE(go(g)); });
    ASSERT_TRUE(run(g));
    ui::processSystemEvents();
    EXPECT_EQ(op.pendingActions(), 0u);
    EXPECT_EQ(count("kivodrv_readWaveform"), count("kivodrv_trigger")) << "one read per arming";
    expectIdle(g);
  }
}

TEST_F(Run, WithoutSignalsTheToolbarDoesNothingAndGoRunsALoopThatArmsNothing) {
  Globals* g = panel(false);
  ASSERT_TRUE(IsInstance(g));
  g->fnShown[0] = 1;
  g->graphs[GRAPH_TIME].lastN = 0;
  const double t0 = util::timer();
  ASSERT_TRUE(run(g));
  EXPECT_EQ(g->runBusy, 0);
  ui::processSystemEvents();
  EXPECT_TRUE(steps.empty());
  EXPECT_EQ(g->graphs[GRAPH_TIME].lastN, 0) << "no loop ran";
  EXPECT_TRUE(sim::stand().log().empty()) << "the module untouched";
  EXPECT_EQ(util::timer(), t0);

  ASSERT_TRUE(go(g));
  ui::processSystemEvents();
  EXPECT_EQ(steps, std::vector<std::string>{"spectrum"}) << "the loop processed the other windows";
  EXPECT_EQ(g->graphs[GRAPH_TIME].lastN, kN);
  EXPECT_EQ(count("kivodrv_trigger") + count("kivodrv_ready_Q") + count("kivodrv_readWaveform"), 0u);
  expectIdle(g);
}

TEST_F(Run, AFailedArmingEndsTheLoopAndContinuousMode) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  ASSERT_TRUE(cycle(g, 1));
  sim::stand().failOn("kivodrv_trigger", 2, VI_ERROR_TMO);
  op.expectMessage("kivodrv_trigger: " + sim::statusText(VI_ERROR_TMO).value_or(""));
  ASSERT_TRUE(run(g));
  ui::processSystemEvents();
  EXPECT_EQ(count("kivodrv_readWaveform"), 1u) << "the first record only";
  EXPECT_EQ(g->config.cycleMode, 0);
  expectIdle(g);
}

TEST_F(Run, TheClearingBeforeARunKeepsTheTracesOnlyInContinuousMode) {
  for (int32_t continuous : {0, 1}) {
    SCOPED_TRACE(continuous ? "continuous" : "single");
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    // An old histogram, three pulse rows and two measured rows.
    const int hist = g->graphs[GRAPH_HISTOGRAM].gpPanel;
    ASSERT_GT(hist, 0);
    ASSERT_GT(ui::plotLine(hist, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFF0000), 0);
    ASSERT_GT(ui::insertTableRows(g->impPanel, gp_uir::IMP_TABLE, -1, 3), 0);
    ASSERT_GT(ui::insertTableRows(g->msrPanel, gp_uir::MSR_TABLE, -1, 2), 0);
    for (int row : {1, 2})
      for (int column : {1, 3, 4})
        ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, column, row, std::string("0.5"));
    g->config.cycleMode = continuous;
    if (continuous) op.when([&] { return count("kivodrv_readWaveform") == 1; }, [&] { EXPECT_TRUE(go(g)); });
    ASSERT_TRUE(run(g));
    ui::processSystemEvents();
    EXPECT_EQ(ui::graphOf(hist, gp_uir::GP_GRAPH)->plots.size(), continuous ? 1u : 0u);
    int rows = -1;
    ui::getNumTableRows(g->impPanel, gp_uir::IMP_TABLE, rows);
    EXPECT_EQ(rows, 0);
    for (int row : {1, 2}) {
      std::string name, current, mean;
      ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 1, row, name);
      ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 3, row, current);
      ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 4, row, mean);
      EXPECT_EQ(name, "0.5");
      EXPECT_EQ(current, "-");
      EXPECT_EQ(mean, "-");
    }
    expectIdle(g);
  }
}

}  // namespace

namespace {

// What the process holds: open descriptors and resident pages.
int openFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
long residentKb() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}
// Heap memory the program holds, in the arena and in blocks of their own.
long heapKb() {
  const struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}
int entries(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

// A long continuous run with the analysis windows shown: after its records
// the process holds no more open files, the instance's temporary folder no
// more files and (without the address checker, whose quarantine keeps freed
// memory) no more heap memory or resident pages than after the first 10.
// 1,000 short records through the loop alone, then 60 records of 1 M
// samples with the windows' own work done, whose arrays are had once.
struct LongRunCase {
  int32_t n;
  unsigned records;
  bool windowsWork;
  long heapSlackKb, residentSlackKb;  // heap: -1 not checked
};
class LongRun : public Run {
 protected:
  void longRun(const LongRunCase& c) {
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    GraphAxis& a = g->config.axes[GRAPH_TIME];
    a.N = c.n;
    a.T = c.n * a.dt;
    g->graphs[GRAPH_TIME].winSpan = c.n;
    if (c.windowsWork) setRunStepsForTests(nullptr);
    for (int item : {gp_uir::MFUNC_1_FFT, gp_uir::MFUNC_1_GST, gp_uir::MFUNC_1_MSR, gp_uir::MFUNC_1_IMP})
      ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, item));
    if (c.windowsWork) {
      ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, c1), 0);
      ASSERT_EQ(sgCreate(g, GRAPH_HISTOGRAM, c1), 0);
      g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, a.T};
    }
    ASSERT_TRUE(cycle(g, 1));
    struct Snapshot {
      int files = 0, temps = 0;
      long kb = 0, heap = 0;
    } early, late;
    auto take = [&](Snapshot& s) {
      s.files = openFiles();
      s.temps = entries(g->tempDir);
      s.kb = residentKb();
      s.heap = heapKb();
    };
    // The stand's call log, which grows with every call, is emptied as the
    // records are counted: it belongs to the test, not to the panel.
    unsigned records = 0;
    bool earlyTaken = false;
    op.when(
        [&] {
          records += count("kivodrv_readWaveform");
          sim::stand().clearLog();
          if (!earlyTaken && records >= 10 && waiting(g)) {
            take(early);
            earlyTaken = true;
          }
          return records >= c.records && waiting(g);
        },
        [&] {
          take(late);
          EXPECT_TRUE(stop(g));
        });
    ASSERT_TRUE(run(g));
    ui::processSystemEvents();
    records += count("kivodrv_readWaveform");
    setRunStepsForTests(&kSpySteps);
    ASSERT_TRUE(earlyTaken);
    ASSERT_EQ(records, c.records);
    EXPECT_LE(late.files, early.files);
    EXPECT_LE(late.temps, early.temps);
#if !defined(__SANITIZE_ADDRESS__)
    // Heap and resident pages may differ by the allocator's slack (pages it
    // touched once and keeps, a large buffer alive at the moment of the
    // count), never by a growth per record: a leak of a record's buffers or
    // texts would be megabytes by now.
    if (c.heapSlackKb >= 0) {
      EXPECT_LE(late.heap, early.heap + c.heapSlackKb)
          << "after 10: " << early.heap << " KB, after " << c.records << ": " << late.heap << " KB";
    }
    EXPECT_LE(late.kb, early.kb + c.residentSlackKb)
        << "after 10: " << early.kb << " KB, after " << c.records << ": " << late.kb << " KB";
#endif
    expectIdle(g);
  }
};

TEST_F(LongRun, AThousandContinuousRecordsHoldNoMoreFilesOrMemoryThanTheFirstTen) {
  longRun({kN, 1000, false, 512, 2048});
}
TEST_F(LongRun, SixtyContinuousRecordsOf1MWithTheWindowsWorkHoldNoMoreResidentMemoryThanTheFirstTen) {
  longRun({1048576, 60, true, -1, 16384});
}

}  // namespace
