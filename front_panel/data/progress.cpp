#include "data/progress.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

#include "data/language.h"
#include "data/toolbars.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

// A control of the time graph's window, or 0 when the window is not built.
int graphCtrl(const Globals* g, const char* constant) {
  if (g->graphs[0].gpPanel <= 0) return 0;
  const int id = ui::ctrlId(g->graphs[0].gpPanel, constant);
  return id > 0 ? id : 0;
}

void showSlide(Globals* g, bool on) {
  const int panel = g->graphs[0].gpPanel;
  for (const char* c : {"SLIDE", "TEXT"})
    if (const int id = graphCtrl(g, c)) ui::setCtrlAttribute(panel, id, ui::ATTR_VISIBLE, on ? 1 : 0);
}

void setSlide(Globals* g, double percent) {
  if (const int id = graphCtrl(g, "SLIDE")) ui::setCtrlVal(g->graphs[0].gpPanel, id, percent);
}

double percentOf(const Globals* g) {
  const double expected = g->procExpected;
  return expected > 0 ? 100.0 * g->procElapsed / expected : 0.0;
}

// The start controls in their run or idle state: the run button of the
// control panel, and the "Пуск" and "Стоп" items of the trigger toolbar
// (one shown in place of the other).
void runControls(Globals* g, bool running) {
  ToolItem* trigger = g->tbTrigger;
  // The strip is laid out anew only when its run and stop buttons change:
  // every operation of a run starts here, and a layout costs far more than
  // the operation's own bookkeeping.
  const int32_t runShown = running ? 0 : 1, stopShown = running ? 1 : 0;
  if (trigger[TRG_RUN].toolbar != 0 && (trigger[TRG_RUN].shown != runShown || trigger[TRG_STOP].shown != stopShown)) {
    trigger[TRG_RUN].shown = runShown;
    trigger[TRG_STOP].shown = stopShown;
    // One button takes the other's place: only when their widths differ do
    // the items after them move, and their number boxes with them.
    if (trigger[TRG_RUN].width == trigger[TRG_STOP].width)
      tbSetPos(trigger + TRG_RUN, TRG_STOP - TRG_RUN + 1);
    else
      tbSetPos(trigger, TRG_ROWS);
  }
  if (g->armPanel > 0)
    if (const int go = ui::ctrlId(g->armPanel, "GO"); go > 0) {
      ui::setCtrlAttribute(g->armPanel, go, ui::ATTR_BACK_COLOR, running ? GO_RUNNING_COLOUR : GO_IDLE_COLOUR);
      const char* label = running ? (inLanguage(g, "СТОП", "STOP")) : (inLanguage(g, "ПУСК", "START"));
      ui::setCtrlAttribute(g->armPanel, go, ui::ATTR_LABEL_TEXT, std::string(label));
    }
  ui::processSystemEvents();
}

// What the progress thread posts: the instance itself, whose slide then
// shows what the thread last measured. Nothing is allocated for a post, so
// a post the event loop drops (an instance torn down, a loop that ends)
// leaves nothing behind; one that runs after the instance is gone, or after
// its operation ended, does nothing.
void applySlide(void* data) {
  Globals* g = static_cast<Globals*>(data);
  if (IsInstance(g) && g->progressThread != 0) setSlide(g, percentOf(g));
}

void learn(Globals* g) {
  // A count of 0 teaches nothing.
  if (g->procKind >= 0 && g->procKind < PROC_KINDS && g->procCount > 0)
    g->procUnitTime[g->procKind] = g->procElapsed / g->procCount;
}

}  // namespace

void procSTART(Globals* g, int kind, int count, const char* text, int colour) {
  if (!IsInstance(g)) return;
  // The run state comes first: a progress thread started below reads it on
  // its first pass, and must not take an idle instance for a stopped one.
  // A stop of the acquisition loop that came in the events processed since
  // its last check (a temperature poll, a redraw) is kept: the operation
  // started here is part of the stopped run and ends at its first check.
  const bool stopped = g->stopRequest != 0;
  if (!stopped) g->runBusy = 1;
  g->stopFlag = g->quitRequest != 0 || stopped ? 1 : 0;
  if (kind >= 0 && kind < PROC_KINDS) {
    learn(g);
    g->procElapsed = 0;
    g->procKind = kind;
    g->procCount = count;
    g->procStart = util::timer();
    const double unit = g->procUnitTime[kind];
    g->procExpected = std::min(unit > 0 ? count * unit : PROC_DEFAULT_TIME, PROC_MAX_TIME);
    setSlide(g, percentOf(g));
    if (const int id = graphCtrl(g, "SLIDE")) ui::setCtrlAttribute(g->graphs[0].gpPanel, id, ui::ATTR_BACK_COLOR, colour);
    if (const int id = graphCtrl(g, "TEXT")) ui::setCtrlVal(g->graphs[0].gpPanel, id, std::string(text ? text : ""));
    if (g->progressThread == 0 && g->procExpected >= PROC_DEFAULT_TIME) {
      showSlide(g, true);
      g->progressThread = 1;
      g->progressPool = std::thread(procPROGRESS, g);
    }
  } else {
    g->procKind = kind;
    if (kind == PROC_ACQUISITION) g->acquiring = 1;
  }
  if (!stopped) runControls(g, true);
}

void procRequestStop(Globals* g, bool idleNow) {
  if (!IsInstance(g)) return;
  g->runBusy = 0;
  if (idleNow) procSTOP(g);
  // Outside the loop nothing is kept: an operation there that cannot be
  // stopped (a run of checks) takes the run state again at its next step,
  // which keeps the run commands away from it.
  if (g->loopActive != 0) g->stopRequest = 1;
}

int procPROGRESS(void* data) {
  Globals* g = static_cast<Globals*>(data);
  while (g->progressThread != 0) {
    g->stopFlag = (g->quitRequest != 0 || g->runBusy == 0) ? 1 : 0;
    g->procElapsed = std::min(util::timer() - g->procStart, double(g->procExpected));
    // Only the UI thread touches controls: the slide value is posted.
    ui::postDeferredCall(applySlide, g);
    // The tick paces the thread in real time; the elapsed time comes from
    // the program's clock. procSTOP cuts the rest short, so that the end
    // of an operation never waits for the tick.
    std::unique_lock lock(g->progressMutex);
    g->progressWake.wait_for(lock, std::chrono::duration<double>(PROC_TICK), [g] { return g->progressThread == 0; });
  }
  return 0;
}

void procSTOP(Globals* g) {
  if (!IsInstance(g)) return;
  if (g->stopFlag == 0 && g->procKind >= 0) {
    if (g->procElapsed != 0) learn(g);
    g->procKind = -1;
  }
  g->procElapsed = 0;
  if (g->progressThread != 0 || g->progressPool.joinable()) {
    {
      std::lock_guard lock(g->progressMutex);
      g->progressThread = 0;
    }
    g->progressWake.notify_all();
    if (g->progressPool.joinable()) g->progressPool.join();
    showSlide(g, false);
  }
  // Continuous mode keeps the acquisition going; an operation outside it
  // ends as in single mode, or the panel would stay busy with nothing running.
  if (g->config.cycleMode != 0 && g->runBusy != 0 && g->quitRequest == 0 && g->acquiring != 0) return;
  // A run asked for whose loop has not begun (an operation was in hand)
  // stays asked for: the end of the operation leaves its run state.
  if (g->runPosted != 0 && g->runBusy != 0 && g->loopActive == 0 && g->quitRequest == 0) return;
  g->acquiring = 0;
  g->runBusy = 0;
  g->stopFlag = 1;
  runControls(g, false);
}

int procSTATUS(Globals* g) {
  if (!IsInstance(g)) return 1;
  ui::processSystemEvents();
  g->stopFlag = (g->quitRequest != 0 || g->runBusy == 0) ? 1 : 0;
  return g->stopFlag != 0;
}
