// Input ranges, the working mode and the channel settings: a signal's
// range and its button on the per-signal toolbar, the scale of the
// spectrum graph that follows the channels' ranges, the working-mode ring,
// the bandwidth menu, and the small buttons of the control panel (print,
// clear, exit, the two buttons of the amplitude-and-phase mode) with the
// measurement table's number-format boxes.
#pragma once

#include <cstdint>

struct Globals;

// Input ranges in volts, indexed by a signal's rangeIndex, and the texts
// of the range menu's items for them.
constexpr int RANGE_COUNT = 2;
constexpr double RANGE_TABLE[RANGE_COUNT] = {0.316, 1.0};
// In the amplitude-and-phase mode: the range of the first input (dB) and of
// the second (degrees), and what the range button then shows.
constexpr double RANGE_AMPLITUDE = 30.0;
constexpr double RANGE_PHASE = 90.0;
constexpr const char* RANGE_AP_TEXT = "10.0";

// Indexes from outside (a menu, the control panel's ring, a loaded file)
// brought into the table.
int rangeIndexClamp(int index);

// Applies the range of the signal in the graph's slot: the signal's range,
// its range button, the control panel's range ring, the trigger level
// bounds, the spectrum graph's scale, and a redraw of the time and spectrum
// graphs. The spectrum scale is [-100, 0] dBm when every channel signal
// that has a slot is at the lowest range, [-90, 10] otherwise, and stays
// as it is when no channel signal has a slot. -1 for a slot that holds no
// signal.
int setRange(Globals* g, int graph, int slot);
// Shows the channel's bandwidth on the slot's bandwidth button and marks
// the settings changed. -1 for a slot without a channel signal.
int setFnc(Globals* g, int graph, int slot);

// Callbacks: the range and bandwidth menus of the per-signal toolbar, the
// working-mode ring of the time graph's toolbar, the control panel's
// buttons, the measurement table's number-format boxes.
void MRNGCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MFNCCallback(int menuBar, int menuItem, void* callbackData, int panel);
int ProcREJIM(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ProcParamRejim1(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int PrintCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ClearCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ExitCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int FRMCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
