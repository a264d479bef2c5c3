// Routines of modules not built yet that built modules already call. Each
// stands in with the final signature, does nothing and returns 0, so that
// callers are written as they will stay. Grouped by the module that will
// own them; that module fills them in and takes them over.
#pragma once

struct Globals;

// ---- time base and trigger settings ----
// Show the trigger master, the trigger source and event, the reference
// master and the reference mode on the trigger toolbar.
int setMaster(Globals* g);
int setSource(Globals* g);
int setMasteG(Globals* g);
int setSourcG(Globals* g);
// Applies the time base to the time and spectrum graphs.
int setTime(Globals* g);

// ---- graph records and rendering ----
// The vertical scroll bar follows the graph's vertical position and zoom.
int grSetY(Globals* g, int graph);

// ---- cursors ----
// Re-places the graph's cursors and their readouts.
int crRefresh(Globals* g, int graph);
// The level cursor after an axis set-up.
int crLvlmod();
