// Routines of modules not built yet that built modules already call. Each
// stands in with the final signature, does nothing and returns 0, so that
// callers are written as they will stay. Grouped by the module that will
// own them; that module fills them in and takes them over.
#pragma once

#include <cstdint>

// The cursors, the ranges, the time base and the acquisition loop are built; their
// callers keep finding them here.
#include "gp/cursors.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/spectrum.h"
#include "gp/ranges.h"
#include "gp/run.h"
#include "gp/timebase.h"

struct Globals;
struct SignalRec;

// ---- the steps after a record (the acquisition loop's, gp/run.h) ----
// Computes the computed signal of the graph's slot anew.
int fnFormDrw(Globals* g, int graph, int slot);
// Writes the formula text of a generated form (0 sine, 1 square, 2
// triangle) into the slot's formula box, or compiles the typed formula
// (form 3).
int fnFormWave(Globals* g, int graph, int slot, int form);
