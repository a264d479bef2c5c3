// Callbacks that the panel resource and the toolbar tables name and whose
// modules are not built yet: each stands in, doing nothing and returning 0,
// so that every panel, menu bar and toolbar loads with its callbacks bound. They are grouped by the
// module that will own them; that module fills them in and takes them over.
#pragma once

// The window layout tree's callbacks are its own (bp.h), and so are the
// window assembly's (data/assembly.h), those of the ranges and the working
// mode (gp/ranges.h), the signals' (gp/signals.h), the formula entry's
// (formula/formula.h), the graphs' cursors and
// interaction (gp/cursors.h, gp/interact.h), those of the time
// base and the trigger (gp/timebase.h), the run commands' (gp/run.h) and the check
// window's (test.h).
#include "bp.h"
#include "data/assembly.h"
#include "formula/formula.h"
#include "gp/cursors.h"
#include "gp/interact.h"
#include "gp/main_menu.h"
#include "gp/measure.h"
#include "gp/analysis_menus.h"
#include "gp/msr_window.h"
#include "gp/fft.h"
#include "gp/pulse_window.h"
#include "gp/ranges.h"
#include "gp/signal_files.h"
#include "gp/run.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "test.h"
#include "kivo_util.h"

