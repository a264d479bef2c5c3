// Routines of modules not built yet that built modules already call. Each
// stands in with the final signature, does nothing and returns 0, so that
// callers are written as they will stay. Grouped by the module that will
// own them; that module fills them in and takes them over.
#pragma once

#include <cstdint>

// The cursors, the ranges, the time base, the acquisition loop and the computed signals are built; their
// callers keep finding them here.
#include "formula/formula.h"
#include "gp/cursors.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/fft.h"
#include "gp/ranges.h"
#include "gp/run.h"
#include "gp/timebase.h"

struct Globals;
struct SignalRec;
