// The measuring cursors of the time and spectrum graphs: placing a cursor
// on the nearest trace or the signal its binding list marks, its readout
// and the difference readout, the deferred keepers that bring the cursors
// back into view, and the binding lists' callback.
#pragma once

#include <cstdint>

struct Globals;
struct GraphRec;

// The graph tools of a graph window, by row (the graph's `tools`).
enum GraphTool {
  TOOL_NAVIGATOR = 0,
  TOOL_ZOOM_X = 1,
  TOOL_ZOOM_Y = 2,
  TOOL_ZOOM_RECT = 3,
  TOOL_ZOOM_RESET = 4,
  TOOL_OFFSETS_RESET = 5,
  TOOL_CURSORS = 6,
  TOOL_BINDING = 7,
  TOOL_SAMPLES = 8,
};
// A tool is present where its row is shown on the graph, on while its
// toggle's last value is set.
bool grToolPresent(const GraphRec& gr, int tool);
bool grToolOn(const GraphRec& gr, int tool);

// Process-wide: the panel of the last graph event, which the keepers work
// on (0: none yet).
extern int crDeferPanel;

// Places cursor 0 or 1 of graph 0 or 1 at (x, y) in graph units: snapped to
// the visible window's samples, referring to the nearest trace or bound to
// the signal its binding list marks; then shows it and its readouts. Acts
// only while the graph's cursor tool is on or, on the time graph, while the
// trigger source is a module input or the external input. The last argument
// is not used.
int crXY(Globals* g, int graph, int cursor, double x, double y, int unused);
// Shows cursor 0 or 1 of the graph at its recorded position (held inside
// the view) and rewrites its readouts and the difference readout; for
// cursor 2, the trigger-level cursor, only the readouts.
int crI(Globals* g, int graph, int cursor);
// Re-places the graph's cursors and readouts after a redraw or a resize.
int crRefresh(Globals* g, int graph);
// Deferred calls: both cursors of the time (OSC) or spectrum (FFT) graph of
// the panel in crDeferPanel back inside the visible area, the active cursor
// selected again. The data is not used.
void crKeepOSC(void* data);
void crKeepFFT(void* data);
// Called at the end of the spectrum and histogram axis set-up; does nothing.
int crLvlmod();

// The binding lists of the cursor-binding window: a mark on a signal that is
// on no graph moves to the only signal shown, or to "Экран".
int CollbakPriwjazCursor(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
