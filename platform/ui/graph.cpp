// Graph controls, controls made and discarded at run time, and keys typed
// into controls.
#include "ui/graph.h"

#include <algorithm>

#include "ui/model_internal.h"

namespace ui {

using namespace detail;

namespace {

int locateGraph(int panel, int ctrl, Panel*& p, Control*& c) {
  if (int rc = locate(panel, ctrl, p, c); rc < 0) return rc;
  return c->kind == Kind::Graph ? UI_OK : UI_ERR_CONTROL;
}

#define LOCATE_GRAPH(panel, ctrl) \
  Panel* p = nullptr;             \
  Control* c = nullptr;           \
  if (int rc_ = locateGraph(panel, ctrl, p, c); rc_ < 0) return rc_

// The views learn of a change of the shown plots.
void show(int panel, Control& c) {
  c.graph.shown = c.graph.plots;
  ++c.graph.refreshes;
  notifyCtrl(panel, c.id, Change::Value);
}

bool refreshesItself(const Control& c) { return c.intAttr(ATTR_REFRESH_GRAPH, 1) != 0; }

int addPlot(int panel, int ctrl, GraphPlot plot) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  plot.handle = c->graph.nextHandle++;
  c->graph.plots.push_back(plot);
  if (refreshesItself(*c)) show(panel, *c);
  return plot.handle;
}

void clampToAxes(const Graph& g, double& x, double& y) {
  x = std::clamp(x, std::min(g.xMin, g.xMax), std::max(g.xMin, g.xMax));
  y = std::clamp(y, std::min(g.yMin, g.yMax), std::max(g.yMin, g.yMax));
}

// Default sizes of controls made at run time.
void defaultSize(Control& c) {
  int w = 80, h = 20;
  switch (c.kind) {
    case Kind::Graph: w = 300, h = 200; break;
    case Kind::Table: w = 300, h = 150; break;
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::Tree: w = 200, h = 100; break;
    default: break;
  }
  c.attrs[ATTR_WIDTH] = w;
  c.attrs[ATTR_HEIGHT] = h;
}

}  // namespace

int makeColor(int red, int green, int blue) {
  return (std::clamp(red, 0, 255) << 16) | (std::clamp(green, 0, 255) << 8) | std::clamp(blue, 0, 255);
}

int setAxisRange(int panel, int ctrl, double xMin, double xMax, double yMin, double yMax) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (!(xMin < xMax) || !(yMin < yMax)) return UI_ERR_VALUE;
  Graph& g = c->graph;
  g.xMin = xMin, g.xMax = xMax, g.yMin = yMin, g.yMax = yMax;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getAxisRange(int panel, int ctrl, double& xMin, double& xMax, double& yMin, double& yMax) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  const Graph& g = c->graph;
  xMin = g.xMin, xMax = g.xMax, yMin = g.yMin, yMax = g.yMax;
  return UI_OK;
}

int plotRectangle(int panel, int ctrl, double x1, double y1, double x2, double y2, int color, int fillColor) {
  GraphPlot plot;
  plot.type = GraphPlot::Type::Rectangle;
  plot.x1 = x1, plot.y1 = y1, plot.x2 = x2, plot.y2 = y2;
  plot.color = color;
  plot.fillColor = fillColor;
  return addPlot(panel, ctrl, plot);
}

int plotLine(int panel, int ctrl, double x1, double y1, double x2, double y2, int color) {
  GraphPlot plot;
  plot.type = GraphPlot::Type::Line;
  plot.x1 = x1, plot.y1 = y1, plot.x2 = x2, plot.y2 = y2;
  plot.color = color;
  return addPlot(panel, ctrl, plot);
}

int deleteGraphPlot(int panel, int ctrl, int plot, int refresh) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (refresh < VAL_IMMEDIATE_DRAW || refresh > VAL_NO_DRAW) return UI_ERR_VALUE;
  auto& plots = c->graph.plots;
  if (plot == -1) {
    plots.clear();
  } else {
    auto it = std::find_if(plots.begin(), plots.end(), [plot](const GraphPlot& g) { return g.handle == plot; });
    if (it == plots.end()) return UI_ERR_INDEX;
    plots.erase(it);
  }
  if (refresh == VAL_IMMEDIATE_DRAW || (refresh == VAL_DELAYED_DRAW && refreshesItself(*c))) show(panel, *c);
  return UI_OK;
}

int refreshGraph(int panel, int ctrl) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  show(panel, *c);
  return UI_OK;
}

int setGraphCursor(int panel, int ctrl, int cursor, double x, double y) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (cursor != 1) return UI_ERR_INDEX;
  clampToAxes(c->graph, x, y);
  c->graph.cursor.x = x;
  c->graph.cursor.y = y;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

int getGraphCursor(int panel, int ctrl, int cursor, double& x, double& y) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (cursor != 1) return UI_ERR_INDEX;
  x = c->graph.cursor.x;
  y = c->graph.cursor.y;
  return UI_OK;
}

int setCursorColor(int panel, int ctrl, int cursor, int color) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (cursor != 1) return UI_ERR_INDEX;
  if (color < 0 || color > VAL_TRANSPARENT) return UI_ERR_VALUE;
  c->graph.cursor.color = color;
  notifyCtrl(panel, ctrl, Change::Attribute);
  return UI_OK;
}

const Graph* graphOf(int panel, int ctrl) {
  Panel* p = nullptr;
  Control* c = nullptr;
  return locateGraph(panel, ctrl, p, c) == UI_OK ? &c->graph : nullptr;
}

int operatorGraphPress(int panel, int ctrl, double x, double y) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  clampToAxes(c->graph, x, y);
  c->graph.held = true;
  c->graph.cursor.x = x;
  c->graph.cursor.y = y;
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  return UI_OK;
}

int operatorGraphMove(int panel, int ctrl, double x, double y) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (!c->graph.held) return UI_ERR_STATE;
  clampToAxes(c->graph, x, y);
  c->graph.cursor.x = x;
  c->graph.cursor.y = y;
  queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
  return UI_OK;
}

int operatorGraphRelease(int panel, int ctrl) {
  LOCATE_GRAPH(panel, ctrl);
  (void)p;
  if (!c->graph.held) return UI_ERR_STATE;
  c->graph.held = false;
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
  return UI_OK;
}

// ---- controls made at run time ----

int newCtrl(int panel, Kind kind, std::string_view label, int top, int left) {
  if (kind == Kind::Tab) return UI_ERR_VALUE;  // pages come from the resource only
  Control probe;
  probe.kind = kind;
  defaultSize(probe);
  const int id = newCtrl(panel, kind, label, top, left, probe.intAttr(ATTR_WIDTH), probe.intAttr(ATTR_HEIGHT));
  // A timer made at run time starts when it is enabled.
  if (id > 0 && kind == Kind::Timer) setCtrlAttribute(panel, id, ATTR_ENABLED, 0);
  return id;
}

int discardCtrl(int panel, int ctrl) {
  {
    LOCATE(panel, ctrl);
    (void)p;
    if (c->callback) c->callback(panel, ctrl, EVENT_DISCARD, c->callbackData, 0, 0);
  }
  // The callback may have discarded the control or its panel itself.
  LOCATE(panel, ctrl);
  if (p->activeCtrl == ctrl) p->activeCtrl = 0;
  notifyCtrl(panel, ctrl, Change::Discarded);
  if (c->kind == Kind::Timer) --S().timerControls;
  c->discarded = true;
  c->constant.clear();
  c->callback = nullptr;
  c->callbackData = nullptr;
  c->graph = Graph();
  c->items.clear();
  c->lines.clear();
  return UI_OK;
}

// ---- keys ----

int operatorKey(int panel, int ctrl, int code) {
  LOCATE(panel, ctrl);
  p->activeCtrl = ctrl;
  int result = 0;
  if (c->callback) result = c->callback(panel, ctrl, EVENT_KEYPRESS, c->callbackData, code, 0);
  if (result == 1) return 1;
  if ((code & ~VAL_SHIFT_MODIFIER) == VAL_TAB_VKEY) {
    // The keyboard goes on to the next (previous) control that takes input.
    p = findPanel(panel);
    if (!p) return 0;
    const int n = static_cast<int>(p->controls.size());
    const int step = code & VAL_SHIFT_MODIFIER ? -1 : 1;
    for (int k = 1; k < n; ++k) {
      const int id = ((ctrl - 2 + step * k) % n + n) % n + 2;
      if (operable(panel, id)) {
        p->activeCtrl = id;
        break;
      }
    }
  }
  return 0;
}

}  // namespace ui
