// The acquisition loop and run control: the run and stop commands of the
// trigger toolbar and the control panel, continuous mode, the read-only
// command, the loop that arms, waits, reads and processes record after
// record, the processing after a record and the clearing before a run.
//
// A run command posts the loop as a deferred call to the panel's thread, so
// the command returns at once and the loop runs from the event loop. One
// loop runs at a time, and one run is asked for at a time: a second run
// command before the loop has begun is ignored; one while a loop ends (its
// controls idle again: stopped, or a single run's record processed) begins
// a new run once that loop has ended.
#pragma once

#include <functional>

struct Globals;
struct SignalRec;

// The operator's operations: the measurement table's evaluation, the
// spectrum, histogram, pulse and formula builds, the save and the load of
// signals. They run one at a time and never inside a pass of the
// acquisition loop, whose record they would read while it is written and
// whose run state their end (procSTOP) would clear. One asked for while
// another is in hand, or while the loop runs, waits its turn: it runs, in
// the order asked, when the one in hand has ended, between two passes of a
// continuous run, or once the loop has ended. A stop ends what is in hand,
// never what the operator asks for after it. A run command given while an
// operation is in hand has its loop begin when that has ended.
//
// The callback that starts one makes a guard; when it is not taken the
// callback returns at once, and `again` (the same callback, as its control
// called it) runs at the operation's turn.
class OperatorOperation {
 public:
  OperatorOperation(Globals* g, std::function<void()> again);
  ~OperatorOperation();
  OperatorOperation(const OperatorOperation&) = delete;
  OperatorOperation& operator=(const OperatorOperation&) = delete;

  const bool taken;

 private:
  Globals* const g_;
};

// The acquisition loop: records until a stop, a failure or, in single mode,
// the first record; ends in the idle state, then runs the operations that
// waited for it and begins a run asked for meanwhile.
void gpStart(Globals* g);
// Processing after a record: the time graph's signals redrawn in slot order
// (a computed one computed anew first), then the spectrum, histogram,
// measurement and pulse windows that are shown; only one signal when `only`
// is not null. Ends with procSTOP; returns 0.
int afterStart(Globals* g, SignalRec* only);
// Clearing before a run: the graphs' plots (not in continuous mode, where
// the old traces stay until redrawn), the pulse table's rows and the
// measurement table's results.
void gpClearResults(Globals* g);
// True while the acquisition loop of g runs.
bool gpLoopActive(const Globals* g);

// "Пуск" and "Стоп" of the trigger toolbar.
int StartCallback(int toolbar, int item, int event, void* callbackData, int eventData1, int eventData2);
// "Цикл" of the trigger toolbar: continuous mode.
int CiklCallback(int toolbar, int item, int event, void* callbackData, int eventData1, int eventData2);
// GO of the control panel: run or stop, told apart by the button's colour.
int GOCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// GO_3 ("Чтение") of the control panel: the module's record read without
// arming it.
int GO2Callback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The steps after a record that other modules provide, called by the loop
// and afterStart only for the windows that are shown. Tests put their own
// in place to see which steps run and in what order (nullptr: back to the
// panel's own).
struct RunSteps {
  int (*spectrum)(Globals* g, SignalRec* only);
  int (*histogram)(Globals* g, SignalRec* only);
  int (*measurements)(Globals* g, int mode);
  int (*pulses)(Globals* g);
  int (*formula)(Globals* g, int graph, int slot);
  int (*temperatures)(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
};
void setRunStepsForTests(const RunSteps* steps);
