// The graph windows' own layout (graph, handle strip, scroll bars and their
// arrow buttons, scale texts), the visible window of a graph inside its
// record, the function windows' fitting, the parameter windows' size. The
// graphs' axes and the start-up settings are in data/startup.h.
#pragma once

#include <cstdint>
#include <string>

#include "data/globals.h"

// The font of every text on the graphs and of their axis names.
constexpr const char* GRAPH_FONT = "NIAppMetaFont";

// Sampling periods, s: entries 0 to 3 are 4e-10, 8e-10, 1.6e-9, 3.2e-9; entry
// k from 4 on is (k - 3) × 6.4e-9.  Shared by every instance and rebuilt by
// the time graph's axis set-up with the same values.
constexpr int DT_ROW_SIZE = 65534;
extern double dt_row[DT_ROW_SIZE];
// Builds the table.
void gpBuildDtRow();

// Lays out a graph window after a size change.
int grSize(Globals* g, int graph);
// Reads the plot area the graph lays out now into the graph's record.
void grReadPlotArea(GraphRec& gr);
// Pixels from the top of the plot area down to the zero line of the slot's
// trace: (P - vOffset / Z) × plotHeight / S.  0 when Z, S or plotHeight is
// 0, so that a graph not yet measured puts its handles at the top.  The
// resize and the redraw both place the position handles by it.
double grZeroLine(const GraphRec& gr, const GraphSlot& slot);
// The scale text of a time-graph trace: the value of one division
// (range / 5 × zoom) and its unit, "%.3f %s".  Volts in working mode 0;
// otherwise degrees for a channel signal of the module's second input and
// decibels for every other signal.
std::string grScaleText(const Globals* g, const SignalRec& signal, double zoom);
// Draws the scale text of slot k of the time graph at the right edge of the
// visible window, one line of 12 pixels per slot from two lines below the
// top, in the signal's colour on the plot area's colour, and keeps its
// handle in the slot's plot record 1 (0 when nothing was drawn).  The resize
// and the redraw both draw it.
int grDrawScaleText(Globals* g, int slot);
// Rebuilds the vertical (H) or horizontal (W) scroll bar of a graph and
// places its arrow buttons and their frames.
int grPlaceScrollH(Globals* g, int graph, int y, int x, int bottom);
int grPlaceScrollW(Globals* g, int graph, int x, int y, int width);
// Keeps the visible window inside the record; updates the scroll bar and
// the time boxes.
int grSetX(Globals* g, int graph);
// Index of the record's first sample counted from the trigger: 0 with the
// program trigger, else -pretrigger / dt rounded up.  A quotient within a
// billionth of a whole number is that number, so that a pretrigger typed as
// a whole number of steps (1.6e-6 s at 8e-10 s) is not one step short.  A
// step that is not positive gives 0.
int64_t grFirstSample(const Globals* g, int graph);
// The index in the time graph's record of the sample at time t (seconds):
// round(t / dt) - k0, k0 from grFirstSample. False, *index untouched, when
// t or the quotient is no finite number or the index lies outside 0 .. N
// (N itself is the end of the record, a valid end of an interval).
bool gpTimeIndex(const Globals* g, double t, int64_t* index);
// Gives a time box the range and step of a graph's time axis.
int grSetXRange(Globals* g, int graph, int panel, int control);
// Fits control 2 of a function window to the window.
int mpSize(Globals* g, int panel);
// Sizes a parameter window and its toolbar host for rows of items.
int gpSetPQSize(Globals* g, int pqPanel, int hostPanel, int rows, int width, const char* title);
