// Marked points of found pulses drawn on a graph control.
#pragma once

#include "zul_analys.h"

// Plots marked points of records[0 .. count-1] on the graph control as one
// scatter plot in colour: point 0 the nine edge points idx[0..8] of every
// record, point 1 to 13 the single point idx[point].  A point stands at
// x = index × step + t0, y = val × yGain + yOffset (the raw sample, scaled as
// its trace is).  Returns the plot handle, or -1 when there is nothing to
// draw (count 0 or below, point outside 0 .. 13).
int zul_graphPulse(int panel, int control, const PulseRec* records, int count, double step, double t0,
                   double yGain, double yOffset, int point, int colour);
