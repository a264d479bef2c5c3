// Every callback the panel resource and the toolbar tables bind by name,
// through the headers of the modules that own them. Only the two binding
// files include it: gp_uir.cpp (the panels and menu bars) and
// data/tool_tables.cpp (the toolbar strips); every other file includes the
// header of the topic it calls.
#pragma once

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

