// The spectrum and the histogram of the signals: built from their records
// after each acquisition and on request, drawn on the spectrum graph and the
// histogram graph, with the spectrum's window and units chosen from their
// menus.
//
// A spectrum is the amplitude spectrum (RMS volts) of the whole time record
// under the chosen window, in volts, in dB against the reference voltage box
// or in dBm into the load box (an exact 0 stays 0), written into the
// signal's spectrum file group (group 1) and drawn from there by the
// spectrum graph.  A histogram is drawn, never stored: the relative
// frequency of each of `histBins` equal intervals between the least and the
// greatest value of the histogram interval of the time record.  The
// spectrum is built in fft.cpp, the histogram in histogram.cpp.
#pragma once

#include <cstdint>

struct Globals;
struct SignalRec;

// Records and intervals of this many points or more are refused by the
// analyses, each with a message that names it.
inline constexpr std::int64_t ANALYSIS_LIMIT = 32505856;

// Spectra of every signal of the spectrum graph (only = nullptr) or of one,
// then the spectrum graph redrawn when any was built.  A signal whose
// record does not belong to the current time base, or cannot be read, is
// passed over without a message and keeps its old spectrum.  A build ends
// when, in the events it processes, the spectrum window closes or another
// build starts (which works on arrays of its own).  The run state is left
// to the caller (procSTOP).  Returns 0.
int BuildFFT(Globals* g, SignalRec* only);
// The histogram graph redrawn (every signal, or only one) when it has a
// signal; an interval of ANALYSIS_LIMIT points or more is refused with a
// message instead.  Returns 0.
int BuildGST(Globals* g, SignalRec* only);
// The spectrum's work arrays, the transform's work array and its plans
// given back (the spectrum window closed, the instance ended); the next
// spectrum makes them anew.  A build that works on the arrays keeps them
// until it ends.
void fftReleaseWork();
// The histogram's work arrays given back, likewise; a build during which
// they were lets what it made go when it ends.
void gstReleaseWork();
// The build buttons of the spectrum and the histogram windows (the
// histogram's interval-count box too): the build, then procSTOP.
int FFTCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int GSTCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// The window and the units menus of the spectrum graph's toolbar: the
// window code / the units are menuItem - 3.  The units show the reference
// box they need: 0 none, 1 the voltage, 2 the load.
void MFFTWCallback(int menuBar, int menuItem, void* callbackData, int panel);
void MFFTYCallback(int menuBar, int menuItem, void* callbackData, int panel);

// The description the window selector shows for a window code ("" outside
// 0 to 6).
const char* fftWindowDescription(int code);
