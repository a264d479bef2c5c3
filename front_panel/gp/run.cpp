// The acquisition loop and run control.
#include "gp/run.h"

#include <string>

#include "data/globals.h"
#include "data/progress.h"
#include "formula/formula.h"
#include "gp/fft.h"
#include "gp/graph.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo_osc.h"
#include "kivo_util.h"
#include "toolbar/toolbar.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

// The pause of the toolbar's stop before the module is stopped, s.
constexpr double kStopPause = 1.0;

// The measurement table's result columns, cleared before a run.
constexpr int kMsrCurrentColumn = 3;
constexpr int kMsrMeanColumn = 4;

const RunSteps kBuiltSteps = {BuildFFT, BuildGST, BuildMSR, BuildIMP, fnFormDrw, CollbakTemper};
const RunSteps* steps = &kBuiltSteps;

void setIndicator(Globals* g, int control, int on) {
  if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, control, on);
}

void pollTemperatures(Globals* g) {
  if (g->fnShown[FN_TEMPERATURE] != 0)
    steps->temperatures(g->tmpPanel, gp_uir::TMP_OPROS_TEMPERATURY, ui::EVENT_COMMIT, g, 0, 0);
}

void postLoop(Globals* g) {
  ui::postDeferredCall([](void* data) { gpStart(static_cast<Globals*>(data)); }, g);
}

// Posts the loop of a run asked for, unless one is asked for already. While
// a loop of the instance is active (it is ending: its controls are idle)
// the run waits for it to end, since a second loop run inside the first
// one's event processing would arm and read the module under it; its run
// state is set only then, so that it does not undo a stop of the loop in
// hand.
void postRun(Globals* g) {
  if (g->runPosted) return;
  g->runPosted = 1;
  if (g->loopActive) return;
  g->runBusy = 1;
  postLoop(g);
}

// The run asked for while a loop ended or an operation was in hand begins,
// once neither is.
void beginPostedRun(Globals* g) {
  if (!IsInstance(g) || !g->runPosted || g->loopActive || g->operations > 0) return;
  g->runBusy = 1;
  postLoop(g);
}

// The operations that waited their turn, in the order asked, while nothing
// else is in hand (between two passes of a continuous run, the loop is
// not). An instance that is being closed runs none.
void runWaiting(Globals* g) {
  if (!IsInstance(g) || g->runningWaiting) return;
  g->runningWaiting = 1;
  while (IsInstance(g) && !g->waitingOperations.empty() && g->operations == 0 && g->quitRequest == 0 &&
         (!g->loopActive || g->loopBetweenPasses)) {
    const std::function<void()> next = std::move(g->waitingOperations.front());
    g->waitingOperations.pop_front();
    next();
  }
  if (IsInstance(g)) g->runningWaiting = 0;
}

// The time base of the last record is the current one: "Вернуть время"
// has nothing to return to until the time base changes.
void noteLastRecord(Globals* g) {
  GraphRec& time = g->graphs[GRAPH_TIME];
  const GraphAxis& axis = g->config.axes[GRAPH_TIME];
  time.lastN = axis.N;
  time.lastDt = axis.dt;
  time.lastT = axis.T;
  ToolItem& undo = time.toolbar[GRAPH_TB_UNDO_TIME];
  undo.enabled = 0;
  if (undo.toolbar != 0) tbSetPos(&undo, 1);
}

}  // namespace

void setRunStepsForTests(const RunSteps* s) { steps = s ? s : &kBuiltSteps; }

OperatorOperation::OperatorOperation(Globals* g, std::function<void()> again)
    : taken(IsInstance(g) && g->operations == 0 && (!g->loopActive || g->loopBetweenPasses)), g_(g) {
  if (taken)
    ++g->operations;
  else if (IsInstance(g) && again)
    g->waitingOperations.push_back(std::move(again));
}

OperatorOperation::~OperatorOperation() {
  if (!taken || !IsInstance(g_)) return;
  if (--g_->operations > 0) return;
  runWaiting(g_);
  beginPostedRun(g_);
}

bool gpLoopActive(const Globals* g) { return IsInstance(g) && g->loopActive != 0; }

void gpClearResults(Globals* g) {
  if (!IsInstance(g)) return;
  if (g->config.cycleMode == 0)
    for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM}) grDelete(g, graph, -1);
  if (g->impPanel > 0) ui::deleteTableRows(g->impPanel, gp_uir::IMP_TABLE, 1, -1);
  if (g->msrPanel > 0) {
    int rows = 0;
    ui::getNumTableRows(g->msrPanel, gp_uir::MSR_TABLE, rows);
    for (int row = 1; row <= rows; ++row)
      for (int column : {kMsrCurrentColumn, kMsrMeanColumn})
        ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, column, row, std::string("-"));
  }
}

int afterStart(Globals* g, SignalRec* only) {
  if (!IsInstance(g)) return 0;
  const auto finish = [g] {
    procSTOP(g);
    return 0;
  };
  GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k) {
    SignalRec* s = time.slots[k].signal;
    if (!s || (only && s != only)) continue;
    if (s->kind == SIGNAL_COMPUTED) steps->formula(g, GRAPH_TIME, k);
    grRefresh(g, GRAPH_TIME, s);
    if (procSTATUS(g)) return finish();
  }
  g->dataStale = 0;
  if (g->fnShown[FN_SPECTRUM]) {
    steps->spectrum(g, only);
    if (procSTATUS(g)) return finish();
  }
  if (g->fnShown[FN_HISTOGRAM]) {
    steps->histogram(g, only);
    if (procSTATUS(g)) return finish();
  }
  if (g->fnShown[FN_MEASURE]) {
    steps->measurements(g, 1);
    if (procSTATUS(g)) return finish();
  }
  if (g->fnShown[FN_PULSE]) steps->pulses(g);
  return finish();
}

void gpStart(Globals* g) {
  // A loop that is active, or an operation in hand, begins the run when it
  // has ended.
  if (!IsInstance(g) || g->loopActive || g->operations > 0 || !g->runPosted) return;
  g->runPosted = 0;
  g->loopActive = 1;
  // A run the operator asked for now starts with no stop of its own, and
  // shows its run state from its start: a stop is at hand while it arms. A
  // run stopped before its loop began (a failed poll of the run command)
  // ends at the loop's first check.
  g->stopRequest = 0;
  if (g->runBusy != 0) procSTART(g, PROC_ACQUISITION, 0, "", 0);
  gpClearResults(g);
  for (;;) {
    if (oscStart(g) != 0 || procSTATUS(g)) break;
    setIndicator(g, gp_uir::ARM_WAIT, 1);
    setIndicator(g, gp_uir::ARM_TRG, 0);
    procSTART(g, PROC_ACQUISITION, 0, "", 0);
    if (oscWait(g, -1) != 0 || procSTATUS(g)) break;
    setIndicator(g, gp_uir::ARM_WAIT, 0);
    setIndicator(g, gp_uir::ARM_TRG, 0);
    afterStart(g, nullptr);
    pollTemperatures(g);
    if (procSTATUS(g)) break;
    if (!(g->config.cycleMode != 0 && g->runBusy != 0)) break;
    // Between two passes: the operations that waited for the pass.
    if (!g->waitingOperations.empty()) {
      g->loopBetweenPasses = 1;
      runWaiting(g);
      if (!IsInstance(g)) return;
      g->loopBetweenPasses = 0;
      if (procSTATUS(g) || !(g->config.cycleMode != 0 && g->runBusy != 0)) break;
    }
  }
  // The events processed inside the loop may have ended the instance.
  if (!IsInstance(g)) return;
  setIndicator(g, gp_uir::ARM_WAIT, 0);
  setIndicator(g, gp_uir::ARM_TRG, 0);
  noteLastRecord(g);
  // The loop has ended, whatever ended it (a stop, the driver's failure or
  // warning, a time-out, a single run's record): so has the run, also in
  // continuous mode, whose procSTOP would otherwise keep it going.
  g->runBusy = 0;
  procSTOP(g);
  g->loopActive = 0;
  g->stopRequest = 0;
  // What waited for the loop runs now, not stopped by the loop's stop; a run
  // asked for while the loop ended begins after it.
  runWaiting(g);
  beginPostedRun(g);
}

int StartCallback(int toolbar, int item, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g || g->graphs[GRAPH_TIME].slotCount == 0) return 0;
  const ToolItem& run = g->tbTrigger[TRG_RUN];
  if (toolbar == run.toolbar && item == run.position) {
    postRun(g);
  } else {
    procRequestStop(g, true);
    // The module is stopped after a pause; the running loop leaves at its
    // next stop check.
    util::delay(kStopPause);
    oscStop(g);
  }
  pollTemperatures(g);
  return 0;
}

int CiklCallback(int toolbar, int item, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  int value = 0;
  toolbar::getItemVal(toolbar, item, value);
  value = value ? 1 : 0;
  g->config.cycleMode = value;
  g->tbTrigger[TRG_CYCLE].value = value;
  if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, gp_uir::ARM_AUTO, value);
  return 0;
}

int GOCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  int colour = 0;
  ui::getCtrlAttribute(panel, control, ui::ATTR_BACK_COLOR, colour);
  if (colour == GO_IDLE_COLOUR) {
    postRun(g);
  } else {
    procRequestStop(g, false);
    oscStop(g);
    procSTOP(g);
  }
  return 0;
}

int GO2Callback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  // Only from the idle state: inside a run or another operation the read
  // would start a second transfer into the files being written.
  if (!g || g->loopActive || g->runBusy) return 0;
  oscWait(g, -1);
  afterStart(g, nullptr);
  return 0;
}
