// The graph control: a plotting surface with manually ranged axes, plots
// that keep a handle each, and cursor 1 that follows the pointer while the
// mouse button is held on the graph.
//
// The plots live in the model, so tests read back what a program drew; the
// views paint what the model shows.  Axes are drawn by no view yet: a graph
// is a bare surface with no frame, labels or grid, one axis unit scaled to
// the control's size.  A graph takes the keyboard focus like any control.
//
// Mouse input: the button pressed on the graph moves cursor 1 there and
// raises EVENT_VAL_CHANGED; each move while it is held does the same; the
// release raises EVENT_COMMIT.
#pragma once

#include <vector>

#include "ui/ui.h"

namespace ui {

// A colour no plot or cursor shows: drawing in it draws nothing.
constexpr int VAL_TRANSPARENT = 0x1000000;

// How deleteGraphPlot updates what the views show.
enum GraphRefresh {
  VAL_IMMEDIATE_DRAW = 0,  // at once
  VAL_DELAYED_DRAW = 1,    // with the next refresh (at once when the graph refreshes itself)
  VAL_NO_DRAW = 2,         // only with the next refreshGraph
};

// Graph attributes, beside those of every control.
enum GraphAttr {
  // int 0/1, default 1: every plot change is shown at once; 0 shows changes
  // only on refreshGraph (a program that draws many plots in one pass).
  ATTR_REFRESH_GRAPH = 200,
};

struct GraphPlot {
  enum class Type { Rectangle, Line };
  int handle = 0;
  Type type = Type::Line;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int color = 0;                     // 0xRRGGBB, or VAL_TRANSPARENT
  int fillColor = VAL_TRANSPARENT;   // rectangles
  bool operator==(const GraphPlot&) const = default;
};

struct GraphCursor {
  double x = 0, y = 0;
  int color = 0xFFFF00;
};

// What the model keeps of a graph.
struct Graph {
  double xMin = 0, xMax = 10, yMin = 0, yMax = 10;
  std::vector<GraphPlot> plots;  // in drawing order, oldest first
  std::vector<GraphPlot> shown;  // what the views show: the plots as of the last refresh
  GraphCursor cursor;            // cursor 1
  bool held = false;             // the mouse button is down on the graph
  int nextHandle = 1;
  long refreshes = 0;            // times the shown plots were brought up to date
};

int makeColor(int red, int green, int blue);

// Manual scaling of both axes; a range whose ends are not in order is refused.
int setAxisRange(int panel, int ctrl, double xMin, double xMax, double yMin, double yMax);
int getAxisRange(int panel, int ctrl, double& xMin, double& xMax, double& yMin, double& yMax);

// Each returns the new plot's handle (1 or more) or a negative error.
// fillColor VAL_TRANSPARENT leaves the rectangle's inside open.
int plotRectangle(int panel, int ctrl, double x1, double y1, double x2, double y2, int color, int fillColor);
int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color);
// One plot by its handle, or every plot (plot -1).
int deleteGraphPlot(int panel, int ctrl, int plot, int refresh);
// The views show the plots as they are now.
int refreshGraph(int panel, int ctrl);

// Cursor 1 (the only cursor so far): its position in axis units and colour.
int setGraphCursor(int panel, int ctrl, int cursor, double x, double y);
int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y);
int setCursorColor(int panel, int ctrl, int cursor, int color);

// The model's record of a graph control, nullptr for any other control.
const Graph* graphOf(int panel, int ctrl);

// Operator input, as a backend delivers it (axis coordinates; a point
// outside the axes is brought to their edge).  Press and move set cursor 1
// and queue EVENT_VAL_CHANGED, release queues EVENT_COMMIT; a move or a
// release without a press is refused with UI_ERR_STATE.
int operatorGraphPress(int panel, int ctrl, double x, double y);
int operatorGraphMove(int panel, int ctrl, double x, double y);
int operatorGraphRelease(int panel, int ctrl);

}  // namespace ui
