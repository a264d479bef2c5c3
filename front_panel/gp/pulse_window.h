// The pulse measurements window (panel IMP) with its search-parameter and
// additional-measurement windows: the pulses of one time-graph signal found
// inside an interval and listed with their average, period, duty ratio,
// delay and phase against a reference signal, their markers on the time
// graph, and the peak and valley lines of traces.  Also the signal rings of
// the pulse window and of the measurement parameter window.
#pragma once

#include <cstdint>

struct Globals;
struct SignalRec;

// Two pulse starts are one period apart when their spacing differs from the
// period by at most this many samples.
constexpr int PHASE_SPACING_TOL = 2;

// The pulse measurement of the measured signal, and of the reference
// against it; fills the table and the result boxes.  A call that comes in
// while a measurement runs (from events processed during its search) is
// ignored.  Returns 0.
int BuildIMP(Globals* g);
// The pulse finder's kept storage of the windows' values given back (the
// pulse window closed, the instance ended).
void impReleaseWork();
// Toolbar callback of the three pulse windows' strips (commit only).
int IMPCallback(int toolbar, int position, int event, void* callbackData, int eventData1, int eventData2);
// The signal rings of the pulse window and of the measurement parameter
// window: each item's value is a signal's place in the pool (commit only).
int PADDCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// A signal that is removed leaves the pulse window (as its measured or
// reference signal) and every measurement row that names it: the row's
// signal cell shows what it still has ("-" for nothing) and its results are
// cleared.
void signalRingsForget(Globals* g, const SignalRec* s);
// Redraws the markers of one signal on the time graph: mode 0 the pulse
// markers, 1 the phase markers, 2 the delay markers, -1 all three; other
// modes do nothing.  Returns 0.
int grRefreshIMP(Globals* g, SignalRec* s, int mode);
// Draws a line through the peaks (kind 0) or the valleys (kind 1) of the n
// values of one slot's trace, as the trace is drawn; returns the plot
// handle (0: nothing drawn).
int PeakWave(Globals* g, int graph, int slot, const double* data, std::uint32_t n, int kind);
// The pulse period of the signal's last search, seconds: the running mean
// of the spacings of the pulse starts; NaN below 3 pulses, 0 with no
// spacing.
double impPeriod(const SignalRec* s, const Globals* g, int polarity);
// The phase of the measured pulses against the reference pulses, degrees
// in (-180, 180); NaN when the pulses cannot be paired.
double impPhase(Globals* g, const SignalRec* measured, const SignalRec* reference, double refPeriod, int polarity);
// The signals chosen in the pulse window: the measured one and the
// reference; nullptr when none is chosen, or the chosen one has left the
// time graph.
SignalRec* impMeasuredSignal(Globals* g);
SignalRec* impReferenceSignal(Globals* g);
// Releases the signal's pulse records: at once, or, while a pulse
// measurement runs (whose search may be writing them), at its end; the
// signal holds none from here on either way.
void impReleasePulses(Globals* g, SignalRec* s);
