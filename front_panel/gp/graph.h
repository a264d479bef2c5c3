// The redraw of the graphs from the sample store (the histogram's is in
// gp/histogram.cpp, declared here); the deletion of plots, the zoom and
// offset resets, the vertical scroll bar that follows them, and the text of
// the spectrum maximum's annotation. Graphs are numbered 0 time, 1
// spectrum, 2 histogram; their records are in data/records.h.
#pragma once

#include <cstdint>
#include <string>

struct Globals;
struct SignalRec;
struct GraphSlot;

// Process-wide: 1 while the sample display of the graph tools is on (every
// instance's graphs mark the values they read).
extern int32_t grShowSamples;

// Redraws the graph: with no signal every trace, with a signal only its own.
int grRefresh(Globals* g, int graph, SignalRec* s);
// One signal on the time graph / the spectrum graph / the histogram graph.
int grRefreshOSC(Globals* g, SignalRec* s);
int grRefreshFFT(Globals* g, SignalRec* s);
int grRefreshGST(Globals* g, SignalRec* s);
// Deletes the plots of one slot, or with slot -1 every plot of the graph.
int grDelete(Globals* g, int graph, int slot);
// Deletes one plot record of the signal's time-graph slot.
int ptDelete(Globals* g, SignalRec* s, int record);
// The height, in graph units, of the slot's zero line as its trace is
// drawn: vOffset steps, and on the time graph one unit more for a channel
// signal of the module's second input (its phase) outside the volt mode.
double grTraceBase(const Globals* g, int graph, const GraphSlot& slot);
// Zoom and scroll reset; all vertical offsets to 0.
int grRscr(Globals* g, int graph);
int grMove0(Globals* g, int graph);
// The vertical scroll bar follows the graph's vertical position and zoom.
int grSetY(Globals* g, int graph);

// The two lines of the spectrum maximum's annotation: the level in dBm and
// the frequency, in Hz as it is from 1 to 1000 Hz, otherwise as a mantissa
// with an exponent of 12, 9, 6, 3, -3, -6, -9 or -12 (the first rule that
// fits, from the largest).  The unit is dBm whatever the spectrum's units;
// the words are English in an English session.
std::string grMaxText(double level, double frequency, bool english);
