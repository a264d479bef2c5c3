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

// Posts the loop; ignored while a loop of the instance is active, since a
// second loop run inside the first one's event processing would arm and
// read the module under it. The run state is set only for a loop that
// will run.
void postRun(Globals* g) {
  if (g->loopActive) return;
  g->runBusy = 1;
  ui::postDeferredCall([](void* data) { gpStart(static_cast<Globals*>(data)); }, g);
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
  if (!IsInstance(g) || g->loopActive) return;
  g->loopActive = 1;
  // A run the operator asked for now starts with no stop of its own.
  g->stopRequest = 0;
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
