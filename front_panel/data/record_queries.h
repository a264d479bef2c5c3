// Small questions the panel's modules ask of the records (data/records.h):
// how many of a graph's slots are in use, whether a number names a graph,
// whether a toolbar item has its value box, where a graph's visible window
// lies on its X axis and its view in Y; and the conversion of a computed
// position to int.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "data/records.h"
#include "data/toolbars.h"
#include "gp/panel_config.h"

// The slots of a graph that hold a signal's place, within the record's room.
inline int slotsInUse(const GraphRec& gr) { return std::clamp(gr.slotCount, 0, SLOTS_PER_GRAPH); }

// Whether graph is the time, spectrum or histogram graph.
inline bool validGraph(int graph) { return graph >= GRAPH_TIME && graph <= GRAPH_HISTOGRAM; }

// Toward zero, into the int range: a NaN gives 0, values past the range its
// ends (a converted double outside int is undefined).
inline int truncInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Whether a toolbar item's value box exists: both its panel and its control.
inline bool hasValueBox(const ToolItem& it) { return it.valuePanel > 0 && it.valueCtrl > 0; }

// Whether a toolbar item's value box has its panel; the time base's items
// are worked through the panel alone, whatever their control number.
inline bool hasValuePanel(const ToolItem& it) { return it.valuePanel > 0; }

// The visible window of a graph in its X axis units: point i lies at
// i·dt − pretrigger, and the window holds winSpan points from winStart.
struct VisibleWindow {
  double left, right;
};
inline VisibleWindow visibleWindow(const GraphRec& gr, const GraphAxis& ax) {
  return {gr.winStart * ax.dt - ax.pretrigger, double(uint64_t(gr.winStart) + gr.winSpan) * ax.dt - ax.pretrigger};
}

// A graph's view in its axes' units: the visible window in X, and in Y the
// vertical view from yPos steps at the top down by ySteps.
struct GraphView {
  double left, right, bottom, top;
};
inline GraphView graphView(const GraphRec& gr, const GraphAxis& ax) {
  const VisibleWindow x = visibleWindow(gr, ax);
  return {x.left, x.right, (gr.yPos - gr.ySteps) * gr.yZoom * gr.yUnit, gr.yPos * gr.yZoom * gr.yUnit};
}
