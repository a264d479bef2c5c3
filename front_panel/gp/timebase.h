// The time base (point count N, sampling period dt, measuring time T, the
// chosen pretrigger) and the trigger settings (source, master, event,
// slope, levels, duration thresholds, reference frequency, automatic
// trigger, continuous mode), kept consistent with one another and with
// every control that shows them: the time and spectrum graphs' toolbar
// boxes, the trigger toolbar, the control panel and the trigger menus.
// Every change marks the settings changed, so that the next run configures
// the module anew.
//
// N is a whole number of 1,024-sample blocks, from one block up to
// 4,294,966,272 points: an unsigned 32-bit count kept in the axis record's
// 32-bit field (its bit image), with every product taken in 64 bits or in
// doubles.
#pragma once

#include <cstdint>

struct Globals;
struct GraphAxis;

// Samples per block, and the most points a record can hold.
constexpr std::uint32_t TB_BLOCK = 1024;
constexpr std::uint32_t TB_MAX_POINTS = 4294966272u;

// The axis record's point count as the unsigned count it stands for, and
// the count stored back into it.
std::uint32_t tbPoints(const GraphAxis& axis);
void tbSetPoints(GraphAxis& axis, std::uint32_t n);

// Applies the time base to the time graph (setTimeOSC) and the spectrum
// graph (setTimeFFT), deletes the histogram's plots and sets the data-stale
// state: stale while N or dt differ from those of the last record, shown by
// an enabled "Вернуть время"; a stale state marks the settings changed.
int setTime(Globals* g);
// The chosen pretrigger clamped into the record (0 with the program
// trigger), the time boxes, the pretrigger box and knob, the option items of
// the utilities menu, the time slide and knob, and the time graph's window.
int setTimeOSC(Globals* g);
// The spectrum axis: N/2 points, df = 1/(N·dt), up to (N/2)·df.
int setTimeFFT(Globals* g);
// The point count from the measuring time in the time box: the nearest
// whole number of blocks at dt (at least one), T = N·dt shown again; then
// setTime.
int setT(Globals* g);
// Applies the trigger source and event: level ranges, the control panel's
// knobs and source ring, the trigger toolbar's texts, which of its items
// are active, and its height (one strip with the program trigger, two
// otherwise).
int setSource(Globals* g);
// The trigger master, the reference master and the reference mode on the
// trigger toolbar.
int setMaster(Globals* g);
int setMasteG(Globals* g);
int setSourcG(Globals* g);
// The utilities menu's "Фильтр" and "Интерполяция": enabled only at the
// fastest sampling period outside the test mode, and then the filter and
// interpolation follow their check marks; otherwise both are off.
int setFlagi(Globals* g);

// The entry of the sampling-period table nearest to x (the upper one of
// two equally near); a value that is not a finite positive number gives the
// first entry.
double dtRowNearest(double x);
// The index of the first table entry not below dt (the last when none is).
int dtRowIndex(double dt);
// value clamped to [min, max] and rounded to a whole number of steps; the
// box (panel, control; panel 0: none) takes step as its increment.  A value
// that is not a number gives min.
double gpRoundStep(int panel, int control, double value, double min, double max, double step);
// value below step gives min, above max gives max, otherwise value itself.
// A value that is not a number gives min.
double gpClampStep(double value, double step, double min, double max);

// The rounding step of a trigger duration threshold of that value.
double tbDurationStep(double value);

// Callbacks: the time-base boxes of the time graph and the trigger toolbar
// (and "Вернуть время"), the control panel's knobs, slide and rings, the
// trigger toolbar's level boxes and slope pair, and the trigger menus.
int TimeCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ARMCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LevelCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int SlopeCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int RejimCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AutoCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int AutoTrigCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void MSRCCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MSRCMCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MTRGCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MMSTRCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MMSTRGCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MSRCGCallback(int menuBar, int menuItem, void* callbackData, int panel);
