// What the graph control's files (graph.cpp: plots, axes, cursors and
// annotations; graph_layout.cpp: the plot area and what is laid out in it;
// graph_mouse.cpp: the mouse and the keys) share inside the UI layer.
#pragma once

#include "ui/model_internal.h"

namespace ui::detail {

// The panel and the graph control of a handle pair: UI_OK, or the error of
// the lookup (UI_ERR_CONTROL for a control that is no graph).
int locateGraph(int panel, int ctrl, Panel*& p, Control*& c);

// A point (axis units) moved inside the graph's axes.
void clampToAxes(const Graph& g, double& x, double& y);

}  // namespace ui::detail

// In a function returning int: p and c of a graph control, or a return
// with the lookup's error.
#define LOCATE_GRAPH(panel, ctrl) \
  Panel* p = nullptr;             \
  Control* c = nullptr;           \
  if (int rc_ = locateGraph(panel, ctrl, p, c); rc_ < 0) return rc_; \
  (void)p
