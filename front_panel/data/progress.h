// Run state and progress of long operations. procSTART marks an operation
// as running and, when it is expected to take 3 s or more, starts a
// progress thread that moves the progress slide; procSTATUS processes
// pending events and says whether to stop; procSTOP ends the operation and
// learns how long one unit of it took, which gives the next operation of
// that kind its expected duration.
#pragma once

#include "data/globals.h"

// Expected duration when nothing is learnt, and the threshold from which
// the progress thread runs; the cap of the expected duration; the tick.
constexpr double PROC_DEFAULT_TIME = 3.0;
constexpr double PROC_MAX_TIME = 100.0;
constexpr double PROC_TICK = 0.1;

// The colours of the control panel's run button GO: running, and idle
// (the colour by which its callback tells a run command from a stop).
constexpr int GO_RUNNING_COLOUR = 0xFF0000;
constexpr int GO_IDLE_COLOUR = 0x66CC;

// Operation kinds (the unit count the callers pass is in brackets).
enum ProcKind {
  PROC_ACQUISITION = -1,  // the acquisition loop (0, untimed)
  PROC_READ_FILE = 1,     // reading a signal file (record length)
  PROC_WRITE_FILE = 2,    // writing a signal file (record length)
  PROC_SPECTRUM = 5,      // building a spectrum (record or analysed length)
  PROC_HISTOGRAM = 6,     // building a histogram (samples)
  PROC_MEASURE = 7,       // the measurement table (analysed length)
  PROC_PULSES = 8,        // pulse analysis (analysed length)
  PROC_READ_RECORD = 9,   // one record from the module (record length)
  PROC_FORMULA = 10,      // a signal from a formula (record length)
  PROC_CHECK = 11,        // a check (record length)
};

void procSTART(Globals* g, int kind, int count, const char* text, int colour);
// Ends the operation; in continuous mode an acquisition run (one that
// procSTART marked with PROC_ACQUISITION) stays busy, and so does a run
// asked for whose loop has not begun yet (gp/run.h); any other operation (a
// check, a read, an analysis outside a run) returns to idle.
void procSTOP(Globals* g);
// A stop of the run or operation in hand, by the operator or by a failed
// driver call: the run state is cleared; during the acquisition loop every
// procSTART leaves it cleared until the loop has ended, so that the stop
// is never lost, wherever its event was processed (a temperature poll, a
// redraw). With idleNow the controls go to their idle state at once
// (procSTOP).
void procRequestStop(Globals* g, bool idleNow);
// 1 when the running operation must stop (a quit request, or the run
// state cleared), else 0.
int procSTATUS(Globals* g);
// The progress thread's body: runs until procSTOP clears progressThread.
int procPROGRESS(void* g);
