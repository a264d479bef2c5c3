// The acquisition loop and run control: the run and stop commands of the
// trigger toolbar and the control panel, continuous mode, the read-only
// command, the loop that arms, waits, reads and processes record after
// record, the processing after a record and the clearing before a run.
//
// A run command posts the loop as a deferred call to the panel's thread, so
// the command returns at once and the loop runs from the event loop; one
// loop runs at a time, and a run command while one is active is ignored.
#pragma once

struct Globals;
struct SignalRec;

// The acquisition loop: records until a stop, a failure or, in single mode,
// the first record; ends in the idle state.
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
