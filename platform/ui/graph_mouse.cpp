// The mouse on a graph (presses, moves and releases, the operator's and
// the automatic release of a click) and the keys typed into controls (an
// arrow key moves a graph's active cursor, Tab the focus).
#include <algorithm>
#include <cmath>

#include "ui/graph.h"
#include "ui/graph_internal.h"
#include "ui/model_internal.h"

namespace ui {

using namespace detail;

// ---- the mouse on a graph ----

namespace {

constexpr int kLeftButton = 1, kRightButton = 2;

// A mouse event to the graph's callback, the pointer in the panel's client
// area: eventData1 vertical, eventData2 horizontal.
void queueMouseEvent(int panel, int ctrl, int event, int x, int y) { queueCtrlEvent(panel, ctrl, event, y, x); }

// A click whose button comes up by itself: armed as its event goes to the
// callback; up when the program next processes events, or when the
// callback returns without having done so.
void queueClick(int panel, int ctrl, int event, int x, int y) {
  queueCall([=] {
    State& s = S();
    if (s.click.pending) s.click.armed = true;
    Panel* p = findPanel(panel);
    Control* c = p ? p->control(ctrl) : nullptr;
    if (c && c->callback) c->callback(panel, ctrl, event, c->callbackData, y, x);
    if (S().click.armed) releaseClick();
  });
}

// The active cursor at the point (axis units), inside the axes.
void moveActiveCursor(int panel, Control& c, double x, double y) {
  Graph& g = c.graph;
  clampToAxes(g, x, y);
  GraphCursor& k = g.cursors[static_cast<std::size_t>(std::clamp(g.activeCursor, 1, 2) - 1)];
  k.x = x;
  k.y = y;
  notifyCtrl(panel, c.id, Change::Attribute);
}

void leftUp(int panel, int ctrl) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c || c->kind != Kind::Graph || !c->graph.held) return;
  c->graph.held = false;
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

// The mouse at (px, py) of the control, and at (x, y) in axis units.
int graphMouse(int panel, int ctrl, GraphMouse what, double x, double y, double px, double py, int keys,
               bool autoRelease) {
  LOCATE_GRAPH(panel, ctrl);
  State& s = S();
  const int atX = c->intAttr(ATTR_LEFT) + static_cast<int>(std::lround(px));
  const int atY = c->intAttr(ATTR_TOP) + static_cast<int>(std::lround(py));
  const bool pressing = what == GraphMouse::Press || what == GraphMouse::RightPress ||
                        what == GraphMouse::LeftDouble || what == GraphMouse::RightDouble;
  if (what == GraphMouse::Release && !c->graph.held) return UI_ERR_STATE;
  // A click still on its way comes up before the next one goes down.
  if (pressing && s.click.pending) {
    releaseClick();
    // The release's callback may have taken the graph away.
    if (int rc = locateGraph(panel, ctrl, p, c); rc < 0) return rc;
  }
  notePointer(panel, atX, atY);
  State::Pointer& m = s.pointer;
  if (pressing) {
    m.keys = keys;
    if (autoRelease) s.click = {true, false, panel, ctrl};
  }
  switch (what) {
    case GraphMouse::Press:
    case GraphMouse::LeftDouble:
      m.buttons |= kLeftButton;
      c->graph.held = true;
      if (what == GraphMouse::Press) {
        queueClick(panel, ctrl, EVENT_LEFT_CLICK, atX, atY);
        moveActiveCursor(panel, *c, x, y);
        queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
      } else {
        queueClick(panel, ctrl, EVENT_LEFT_DOUBLE_CLICK, atX, atY);
      }
      break;
    case GraphMouse::Move:
      if (c->graph.held) {
        moveActiveCursor(panel, *c, x, y);
        queueCtrlEvent(panel, ctrl, EVENT_VAL_CHANGED);
      } else {
        queueMouseEvent(panel, ctrl, EVENT_MOUSE_POINTER_MOVE, atX, atY);
      }
      break;
    case GraphMouse::Release:
      m.buttons &= ~kLeftButton;
      if (!m.buttons) m.keys = 0;
      leftUp(panel, ctrl);
      break;
    case GraphMouse::RightPress:
    case GraphMouse::RightDouble:
      m.buttons |= kRightButton;
      queueClick(panel, ctrl, what == GraphMouse::RightPress ? EVENT_RIGHT_CLICK : EVENT_RIGHT_DOUBLE_CLICK, atX,
                 atY);
      break;
    case GraphMouse::RightRelease:
      m.buttons &= ~kRightButton;
      if (!m.buttons) m.keys = 0;
      break;
  }
  return UI_OK;
}

// The control's pixel of an axis point.
void pixelOfPoint(int panel, int ctrl, double x, double y, double& px, double& py) {
  px = py = 0;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c || c->kind != Kind::Graph) return;
  const PlotArea a = plotAreaOf(c->graph, c->intAttr(ATTR_WIDTH), c->intAttr(ATTR_HEIGHT));
  graphToPixel(c->graph, a, x, y, px, py);
  if (!std::isfinite(px)) px = 0;
  if (!std::isfinite(py)) py = 0;
}

}  // namespace

void detail::releaseClick() {
  State& s = S();
  const State::Click click = s.click;
  s.click = {};
  s.pointer.buttons = 0;
  s.pointer.keys = 0;
  if (click.panel > 0) leftUp(click.panel, click.ctrl);
}

bool mouseButtonHeld() { return S().pointer.buttons != 0 && !S().click.pending; }

long mouseStateReads() { return S().pointer.reads; }

void releaseMouseButtons() {
  State& s = S();
  if (s.click.pending) return releaseClick();
  s.pointer.buttons = 0;
  s.pointer.keys = 0;
  for (int h : panelHandles())
    if (Panel* p = findPanel(h))
      for (Control& c : p->controls)
        if (c.kind == Kind::Graph && c.graph.held) leftUp(h, c.id);
}

int operatorGraphMouse(int panel, int ctrl, GraphMouse what, double px, double py, int modifiers,
                       bool autoRelease) {
  LOCATE_GRAPH(panel, ctrl);
  const PlotArea a = plotAreaOf(c->graph, c->intAttr(ATTR_WIDTH), c->intAttr(ATTR_HEIGHT));
  double x = 0, y = 0;
  graphFromPixel(c->graph, a, px, py, x, y);
  return graphMouse(panel, ctrl, what, x, y, px, py, modifiers, autoRelease);
}

int operatorGraphPress(int panel, int ctrl, double x, double y) {
  double px, py;
  pixelOfPoint(panel, ctrl, x, y, px, py);
  return graphMouse(panel, ctrl, GraphMouse::Press, x, y, px, py, 0, false);
}

int operatorGraphMove(int panel, int ctrl, double x, double y) {
  const Graph* g = graphOf(panel, ctrl);
  if (g && !g->held) return UI_ERR_STATE;
  double px, py;
  pixelOfPoint(panel, ctrl, x, y, px, py);
  return graphMouse(panel, ctrl, GraphMouse::Move, x, y, px, py, 0, false);
}

int operatorGraphRelease(int panel, int ctrl) {
  const State::Pointer m = S().pointer;
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  const double px = c ? m.x - c->intAttr(ATTR_LEFT) : 0, py = c ? m.y - c->intAttr(ATTR_TOP) : 0;
  return graphMouse(panel, ctrl, GraphMouse::Release, 0, 0, px, py, 0, false);
}

// An arrow key the graph's callback left: the active cursor one pixel that
// way (inside the axes), then EVENT_COMMIT.
static void graphArrowKey(int panel, int ctrl, int code) {
  Panel* p = findPanel(panel);
  Control* c = p ? p->control(ctrl) : nullptr;
  if (!c || c->kind != Kind::Graph) return;
  int dx = 0, dy = 0;
  switch (code & ~(VAL_SHIFT_MODIFIER | VAL_MENUKEY_MODIFIER)) {
    case VAL_LEFT_ARROW_VKEY: dx = -1; break;
    case VAL_RIGHT_ARROW_VKEY: dx = 1; break;
    case VAL_UP_ARROW_VKEY: dy = -1; break;
    case VAL_DOWN_ARROW_VKEY: dy = 1; break;
    default: return;
  }
  Graph& g = c->graph;
  const PlotArea a = plotAreaOf(g, c->intAttr(ATTR_WIDTH), c->intAttr(ATTR_HEIGHT));
  const GraphCursor& k = g.cursors[static_cast<std::size_t>(std::clamp(g.activeCursor, 1, 2) - 1)];
  double px, py, x, y;
  graphToPixel(g, a, k.x, k.y, px, py);
  graphFromPixel(g, a, px + dx, py + dy, x, y);
  // Only the axis the key moves along changes.
  if (dx == 0) x = k.x;
  if (dy == 0) y = k.y;
  moveActiveCursor(panel, *c, x, y);
  queueCtrlEvent(panel, ctrl, EVENT_COMMIT);
}

// ---- keys ----

int operatorKey(int panel, int ctrl, int code) {
  LOCATE(panel, ctrl);
  takeFocus(*p, ctrl);
  int result = 0;
  if (c->callback) result = c->callback(panel, ctrl, EVENT_KEYPRESS, c->callbackData, code, 0);
  if (result == 1) return 1;
  graphArrowKey(panel, ctrl, code);
  if ((code & ~VAL_SHIFT_MODIFIER) == VAL_TAB_VKEY) {
    // The keyboard goes on to the next (previous) control that takes input.
    p = findPanel(panel);
    if (!p) return 0;
    const int n = static_cast<int>(p->controls.size());
    const int step = code & VAL_SHIFT_MODIFIER ? -1 : 1;
    for (int k = 1; k < n; ++k) {
      const int id = ((ctrl - 2 + step * k) % n + n) % n + 2;
      if (operable(panel, id)) {
        takeFocus(*p, id);
        break;
      }
    }
  }
  return 0;
}

}  // namespace ui
