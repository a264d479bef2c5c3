// gp/ holds the graph windows and everything drawn on them or built from
// their records, one topic a file: the signals and their graph slots
// (signals.h), the temporary sample store (store.h), the windows' layout
// and a graph's visible window (graph_geometry.h), the redraw (graph.h),
// the cursors and the mouse and keys on a graph (cursors.h, interact.h),
// the time base and trigger, the ranges and the acquisition loop
// (timebase.h, ranges.h, run.h), the spectrum and histogram and what both
// builds ask of their records (fft.h, analysis_inputs.h), the measurement
// table and the pulse window (measure.h, msr_window.h, pulse_window.h,
// analysis_menus.h), the signal files, the settings block, the main menu
// and printing (signal_files.h, panel_config.h, main_menu.h, print.h). The
// reading order and the rules the topics keep are in front_panel/README.md.
//
// This header, the last of them, closes an instance's windows and removes
// its temporary directory; the windows are built by the window assembly
// (data/assembly.h).
#pragma once

#include "data/globals.h"
#include "gp/graph_geometry.h"

// Deletes every live signal's temporary files, closes the module sessions
// and raises the quit request.
int gpClose(Globals* g);

// Deletes the files and links in the instance's own temporary directory,
// never following a link or entering a subdirectory, then the directory
// itself. Nothing happens when the instance did not make one.
void gpRemoveTempDir(Globals* g);
