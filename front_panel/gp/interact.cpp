// How the operator works a graph window.
//
// Zooms and scrolls change the graph record's visible window (winStart,
// winSpan) and vertical view (yPos, yZoom); each ends in a redraw of the
// whole graph and, where a cursor may have been left outside the view, a
// deferred keeper that puts the cursors back inside (gp/cursors.h).
//
// Notation: N, dt and pre of the graph's axis; S = ySteps, Z = yZoom, u =
// yUnit, P = yPos, H = yHome.  The pointer inside the plot area is (dx, dy)
// pixels from its top-left corner.
#include "gp/interact.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "gp/cursors.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp_uir.h"
#include "scrollbar.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "util/clock.h"

// Set to 1 by gpGraphCallback on a key press and set back to 0 only by keyboardStep, so a commit
// with the flag still at 0 moves no cursor.
int32_t grKeyPressed = 0;

namespace {

constexpr int kWhite = 0xFFFFFF;
// The X zoom tool switches itself off below this many visible samples, the
// Y zoom tool below this zoom factor.
constexpr uint32_t kXToolLimit = 10;
constexpr double kYToolLimit = 0.001;
// No zoom goes below one visible sample, nor below half the Y tool's limit:
// past that the vertical scroll bar's values (S / Z, H / Z) would not fit.
constexpr double kYZoomFloor = kYToolLimit / 2;
// The hover tip reads at most this many bins of a histogram.
constexpr int kTipBins = 100;

// The axis length N as unsigned; every window bound below keeps winStart + winSpan within it.
uint32_t recordLength(const Globals* g, int graph) { return static_cast<uint32_t>(g->config.axes[graph].N); }

// The instance and graph of a graph window's panel; false when either is
// missing (the navigator's graph belongs to no graph record).
bool windowOf(void* data, int panel, Globals*& g, int& graph) {
  g = GetGlobals(data, panel);
  graph = g ? GetGraphs(g, panel) : -1;
  // Every callback that uses this ignores panels whose graph index falls outside GRAPH_TIME to
  // GRAPH_HISTOGRAM.
  return g && graph >= GRAPH_TIME && graph <= GRAPH_HISTOGRAM;
}

// The mouse as the platform reports it on the graph control.
struct Mouse {
  int x = 0, y = 0, left = 0, right = 0, keys = 0;
  bool seen = false;
};
Mouse mouseOn(int panel, int control) {
  Mouse m;
  m.seen = ui::getRelativeMouseState(panel, control, m.x, m.y, m.left, m.right, m.keys) == 0;
  // When the state can't be read, both buttons count as up, so cursorDrag's loop ends instead of
  // running on stale values.
  if (!m.seen) m.left = m.right = 0;
  return m;
}

// A tool switched off by the program: its value and its strip.
void toolOff(GraphRec& gr, int tool) {
  ToolItem& it = gr.tools[tool];
  it.value = 0;
  // The toolbar item is written only when the tool has a toolbar handle; the value is cleared
  // either way.
  if (it.toolbar > 0) toolbar::setItemVal(it.toolbar, it.position, 0);
}

// Deferred, so the keeper runs after the current callback returns; the time graph uses crKeepOSC
// and every other graph crKeepFFT.
void postKeeper(int graph) { ui::postDeferredCall(graph == GRAPH_TIME ? crKeepOSC : crKeepFFT, nullptr); }

// The scroll bars follow the visible window and the vertical view.
void setHorizontalBar(const Globals* g, const GraphRec& gr, int graph) {
  if (gr.hScrollBar <= 0) return;
  // Bar range is the whole record (N), its value the window start and its page the window length,
  // all in samples.
  ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_MAX, static_cast<int>(recordLength(g, graph)));
  ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(gr.winStart));
  ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_PAGE_SIZE, static_cast<int>(gr.winSpan));
}
// The bar value (H − P) + H / Z. With H = 5 and Z = 1, the top view P = 10 gives 0, and the bottom
// view P = H + (H − S) / Z = 0 (S = 10) gives 10, the bar's maximum S / Z.
int verticalValue(const GraphRec& gr) { return truncInt((gr.yHome - gr.yPos) + gr.yHome / gr.yZoom); }
void setVerticalValue(const GraphRec& gr) {
  if (gr.vScrollBar > 0) ScrollBar_SetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_VALUE, verticalValue(gr));
}
void setVerticalBar(const GraphRec& gr) {
  if (gr.vScrollBar <= 0) return;
  // Range S / Z with a page of S steps, so a halved zoom doubles the scrollable range.
  ScrollBar_SetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_MAX, truncInt(gr.ySteps / gr.yZoom));
  setVerticalValue(gr);
  ScrollBar_SetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_PAGE_SIZE, gr.ySteps);
}

// The rubber band's last drag point, in samples and steps from the window's
// top-left corner.
struct BandPoint {
  // The graph of the last press or drag, so a release over another graph zooms nothing.
  const GraphRec* graph = nullptr;
  int x = 0, y = 0;
};
BandPoint bandPoint;

// ---- zoom ----

// The rubber band: pressed, dragged, released.
void rubberBand(Globals* g, int graph, int event, int dx, int dy) {
  GraphRec& gr = g->graphs[graph];
  const GraphAxis& ax = g->config.axes[graph];
  const int panel = gr.gpPanel;
  // Samples and steps per pixel: a 1000-sample window over 500 pixels gives 2, so dx = 100 is
  // sample 200 from the window start; zoomHandling guards the zero width and height.
  const double perPixelX = double(gr.winSpan) / gr.plotWidth;
  const double perPixelY = double(gr.ySteps) / gr.plotHeight;
  switch (event) {
    case ui::EVENT_LEFT_CLICK:
      gr.zoomX0 = truncInt(perPixelX * dx);
      gr.zoomY0 = truncInt(perPixelY * dy);
      bandPoint = {&gr, gr.zoomX0, gr.zoomY0};
      break;
    case ui::EVENT_VAL_CHANGED: {
      // A negative zoomY0 means no band is pressed; the commit sets it to -1.
      if (gr.zoomY0 < 0) break;
      const int ix = truncInt(perPixelX * dx), iy = truncInt(perPixelY * dy);
      bandPoint = {&gr, ix, iy};
      gr.zoomW = std::abs(gr.zoomX0 - ix);
      gr.zoomH = std::abs(gr.zoomY0 - iy);
      // The previous rectangle goes before the new one is drawn, so one rectangle shows at a time.
      if (gr.zoomRect > 0) ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, gr.zoomRect, ui::VAL_IMMEDIATE_DRAW);
      const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);
      const double zu = gr.yZoom * gr.yUnit;
      // Corners in graph units: x from v.left by samples × dt, y down from v.top by steps × yZoom
      // × yUnit.
      const int rect = ui::plotRectangle(panel, gp_uir::GP_GRAPH, v.left + gr.zoomX0 * ax.dt, v.top - gr.zoomY0 * zu,
                                         v.left + ix * ax.dt, v.top - iy * zu, kWhite, ui::VAL_TRANSPARENT);
      gr.zoomRect = rect > 0 ? rect : 0;
      break;
    }
    case ui::EVENT_COMMIT: {
      if (gr.zoomRect > 0) ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, gr.zoomRect, ui::VAL_IMMEDIATE_DRAW);
      gr.zoomRect = 0;
      // Nothing to zoom with a zero-width or zero-height band, with no press, or when the press
      // was on another graph.
      if (gr.zoomW == 0 || gr.zoomH == 0 || gr.zoomY0 < 0 || bandPoint.graph != &gr) break;
      // New zoom Z × zoomH / S: with Z = 1, S = 10 and a band 5 steps tall it becomes 0.5, half
      // the vertical range.
      const double zoom = gr.yZoom * gr.zoomH / gr.ySteps;
      // A rectangle that would take the view below the zoom floor is refused.
      if (!(zoom >= kYZoomFloor)) break;
      // The band's top-left corner, whichever way it was dragged.
      const int x0 = std::min(gr.zoomX0, bandPoint.x), y0 = std::min(gr.zoomY0, bandPoint.y);
      gr.winStart = static_cast<uint32_t>(std::clamp<int64_t>(int64_t(gr.winStart) + x0, 0, UINT32_MAX));
      gr.winSpan = static_cast<uint32_t>(gr.zoomW);
      gr.yZoom = zoom;
      // Rescales the vertical position to the band: S = 10, P = 5, y0 = 2, zoomH = 5 gives P = 6.
      gr.yPos = truncInt(double(gr.ySteps) * (gr.yPos - y0) / gr.zoomH);
      setHorizontalBar(g, gr, graph);
      grSetY(g, graph);
      grRefresh(g, graph, nullptr);
      grSetX(g, graph);
      // Ends the band; later drag events are ignored until the next press.
      gr.zoomY0 = -1;
      break;
    }
    default: break;
  }
}

// The click zoom in X and in Y, around the pointer; true when it changed
// the view.
bool clickZoom(Globals* g, int graph, int event, int dx, int dy, bool inX, bool inY) {
  GraphRec& gr = g->graphs[graph];
  const uint32_t n = recordLength(g, graph);
  const bool zoomIn = event == ui::EVENT_LEFT_CLICK || event == ui::EVENT_LEFT_DOUBLE_CLICK;
  const bool zoomOut = event == ui::EVENT_RIGHT_CLICK || event == ui::EVENT_RIGHT_DOUBLE_CLICK;
  if (!zoomIn && !zoomOut) return false;
  // The pointer's row in vertical steps, the fixed point of a Y zoom.
  const int py = truncInt(double(gr.ySteps) / gr.plotHeight * dy);
  bool changed = false;
  if (inX && zoomIn && gr.winSpan >= 2) {
    gr.winSpan /= 2;
    gr.xZoom /= 2;
    // The offset into the halved window from the pointer column: 1000 samples halved to 500,
    // pointer at 250 of 500 pixels, gives a = 250.
    const int64_t a = int64_t(double(gr.winSpan) * dx / gr.plotWidth);
    // A window that would pass the record's end is set to the last full window instead.
    if (int64_t(gr.winStart) + a > int64_t(n) - int64_t(gr.winSpan))
      gr.winStart = n >= gr.winSpan ? n - gr.winSpan : 0;
    else
      gr.winStart = static_cast<uint32_t>(int64_t(gr.winStart) + a);
    setHorizontalBar(g, gr, graph);
    if (gr.winSpan < kXToolLimit) toolOff(gr, TOOL_ZOOM_X);
    changed = true;
  } else if (inX && zoomOut && gr.winSpan <= n) {
    const int64_t a = int64_t(double(gr.winSpan) * dx / gr.plotWidth);
    const int64_t start = std::max<int64_t>(0, int64_t(gr.winStart) - a);
    gr.winStart = static_cast<uint32_t>(start);
    // The span doubles only if the doubled window fits from the new start; otherwise it becomes
    // the whole record.
    if (start + 2 * int64_t(gr.winSpan) <= int64_t(n)) {
      gr.winSpan *= 2;
      gr.xZoom *= 2;
    } else {
      gr.winSpan = n;
    }
    // A window of the whole record always starts at sample 0.
    if (gr.winSpan == n) gr.winStart = 0;
    setHorizontalBar(g, gr, graph);
    changed = true;
  }
  // Halving the zoom is refused when it would go below kYZoomFloor.
  if (inY && zoomIn && gr.yZoom / 2 >= kYZoomFloor) {
    gr.yZoom /= 2;
    // P' = 2(P − py) + py keeps the row under the pointer in place: P = 5, py = 3 gives 7.
    gr.yPos = truncInt(2.0 * (gr.yPos - py) + py);
    setVerticalBar(gr);
    if (gr.yZoom < kYToolLimit) toolOff(gr, TOOL_ZOOM_Y);
    changed = true;
  } else if (inY && zoomOut) {
    gr.yZoom *= 2;
    // The inverse of the zoom in: P = 7, py = 3 gives 5.
    gr.yPos = truncInt((gr.yPos - py) / 2.0 + py);
    setVerticalBar(gr);
    changed = true;
  }
  return changed;
}

void zoomHandling(Globals* g, int graph, int event, const Mouse& m, bool inX, bool inY) {
  GraphRec& gr = g->graphs[graph];
  const int dx = m.x - gr.plotLeft, dy = m.y - gr.plotTop;
  // Clicks outside the plot area are ignored, which also keeps the divisions by plot size away
  // from zero.
  if (gr.plotWidth <= 0 || gr.plotHeight <= 0 || dx < 0 || dx >= gr.plotWidth || dy < 0 || dy >= gr.plotHeight)
    return;
  // The rubber band and the click zoom both see the same event; the click zoom acts only when inX
  // or inY holds.
  if (grToolOn(gr, TOOL_ZOOM_RECT)) rubberBand(g, graph, event, dx, dy);
  if (clickZoom(g, graph, event, dx, dy, inX, inY)) {
    grRefresh(g, graph, nullptr);
    grSetX(g, graph);
    postKeeper(graph);
  }
}

// ---- cursors ----

// The graph point under the pointer, held inside the plot area.
void pointOf(const Globals* g, int graph, const Mouse& m, double& x, double& y) {
  const GraphRec& gr = g->graphs[graph];
  const GraphAxis& ax = g->config.axes[graph];
  const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);
  // The pointer is clamped to the plot area, so a drag past its edge holds the cursor at the edge.
  const int dx = std::clamp(m.x - gr.plotLeft, 0, std::max(0, gr.plotWidth - 1));
  const int dy = std::clamp(m.y - gr.plotTop, 0, std::max(0, gr.plotHeight - 1));
  // x = v.left + dx × winSpan / plotWidth × dt; with no plot area the view's top-left corner.
  x = gr.plotWidth > 0 ? v.left + dx * double(gr.winSpan) / gr.plotWidth * ax.dt : v.left;
  y = gr.plotHeight > 0 ? v.top - dy * double(gr.ySteps) / gr.plotHeight * gr.yZoom * gr.yUnit : v.top;
}

// The nearer cursor follows the pointer while the left button is down.
void cursorDrag(Globals* g, int graph, int panel, int control) {
  GraphRec& gr = g->graphs[graph];
  Mouse m = mouseOn(panel, control);
  double x, y;
  pointOf(g, graph, m, x, y);
  const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);
  // Cursor positions are clamped to the view, so a cursor outside it counts as standing at the
  // nearer edge.
  const auto inside = [&](double cx) { return std::clamp(cx, std::min(v.left, v.right), std::max(v.left, v.right)); };
  const double x1 = inside(gr.cursors[0].x), x2 = inside(gr.cursors[1].x);
  // The nearer cursor becomes active; a tie goes to cursor 1.
  g->activeCursor = std::fabs(x - x2) < std::fabs(x - x1) ? 2 : 1;
  ui::setActiveGraphCursor(gr.gpPanel, gp_uir::GP_GRAPH, g->activeCursor);
  while (m.left) {
    crXY(g, graph, g->activeCursor - 1, x, y, 1);
    // The loop keeps events flowing while it polls the mouse; the instance may close meanwhile, so
    // it is checked before any further use.
    ui::processSystemEvents();
    if (!IsInstance(g)) return;
    m = mouseOn(panel, control);
    pointOf(g, graph, m, x, y);
  }
  ui::setActiveGraphCursor(gr.gpPanel, gp_uir::GP_GRAPH, g->activeCursor);
  // The keeper's panel is set before it is posted.
  crDeferPanel = gr.gpPanel;
  postKeeper(graph);
}

// The right button steps the active cursor's cross hair 4, 2, 1, 0, 4.
void nextCrossStyle(Globals* g, int graph) {
  GraphRec& gr = g->graphs[graph];
  const int n = std::clamp(g->activeCursor, 1, 2);
  CursorRec& cr = gr.cursors[n - 1];
  // Steps one style down, skipping VAL_NO_CROSS; below 0 it wraps to VAL_SHORT_CROSS.
  if (--cr.crossStyle == ui::VAL_NO_CROSS) --cr.crossStyle;
  if (cr.crossStyle < 0) cr.crossStyle = ui::VAL_SHORT_CROSS;
  ui::setCursorAttribute(gr.gpPanel, gp_uir::GP_GRAPH, n, ui::ATTR_CROSS_HAIR_STYLE, cr.crossStyle);
}

// After an arrow key: the active cursor exactly one sample (one spectral
// line) on from where it was, however far the control moved it.
void keyboardStep(Globals* g, int graph) {
  GraphRec& gr = g->graphs[graph];
  const int k = std::clamp(g->activeCursor, 1, 2) - 1;
  const double x0 = gr.cursors[k].x;
  double x = 0, y = 0;
  ui::getGraphCursor(gr.gpPanel, gp_uir::GP_GRAPH, k + 1, x, y);
  // One read step in x units: readStep 1 and dt 0.001 give 0.001; a readStep of 0 or less counts
  // as 1.
  const double step = (gr.readStep > 0 ? gr.readStep : 1.0) * g->config.axes[graph].dt;
  // Only the direction of the control's move counts; when the cursor did not move, nothing is set.
  if (x > x0)
    x = x0 + step;
  else if (x < x0)
    x = x0 - step;
  if (x != x0) crXY(g, graph, k, x, y, 1);
  grKeyPressed = 0;
  postKeeper(graph);
}

// ---- the histogram's hover tip ----

void removeTip(GraphRec& gr) {
  if (gr.tipText > 0) ui::deleteGraphPlot(gr.gpPanel, gp_uir::GP_GRAPH, gr.tipText, ui::VAL_IMMEDIATE_DRAW);
  gr.tipText = 0;
}

// The text of the tip at (gx, gy) over a histogram's bars, "" for none.
std::string tipAt(const Globals* g, const std::vector<double>& xs, const std::vector<double>& ys, double gx,
                  double gy) {
  // At most kTipBins bars, and no more than the shorter of the two point lists; under two bars
  // there is no width to work from.
  const int bins = static_cast<int>(std::min<std::size_t>({xs.size(), ys.size(), std::size_t(kTipBins)}));
  if (bins < 2) return {};
  // Bar width from the first two centres, taken to hold for every bar.
  const double w = xs[1] - xs[0];
  const char* volts = inLanguage(g, "В", "V");
  for (int i = 0; i < bins; ++i) {
    // Each bar's edges pulled in by a tenth of its width: centre 1.0 and w = 0.2 give l = 0.92, r
    // = 1.08.
    const double l = xs[i] - w / 2 + w / 10, r = xs[i] + w / 2 - w / 10;
    double edge;
    // Near an edge and below 90 % of the bar's height, the tip shows the interval's edge value in
    // volts.
    if (std::fabs(gx - l) < 0.1 * w && gy < 0.9 * ys[i]) {
      edge = xs[i] - w / 2;
      return strFormat(kFormatEngineering, &edge, 1, volts);
    }
    if (std::fabs(gx - r) < 0.1 * w && gy < 0.9 * ys[i]) {
      edge = xs[i] + w / 2;
      return strFormat(kFormatEngineering, &edge, 1, volts);
    }
    // Inside the bar and within 0.02 of its top, the tip shows the bar's relative frequency.
    if (l < gx && gx < r && std::fabs(gy - ys[i]) < 0.02) {
      char text[64];
      std::snprintf(text, sizeof text, "W = %.2f", ys[i]);
      return text;
    }
  }
  return {};
}

// True when a tip is shown.
bool hoverTip(Globals* g, int panel, int panelX, int panelY) {
  GraphRec& gr = g->graphs[GRAPH_HISTOGRAM];
  const double now = util::timer();
  // A tipTime of 0 means no pending tip: the first event starts the clock and clears any old tip.
  if (gr.tipTime == 0) {
    gr.tipTime = now;
    removeTip(gr);
    return false;
  }
  const double since = now - gr.tipTime;
  // More than two seconds on, the tip goes and the clock stops until the next event.
  if (since > 2) {
    gr.tipTime = 0;
    removeTip(gr);
    return false;
  }
  // A tip is shown only between one and two seconds after the clock started.
  if (!(since > 1 && since < 2)) return false;
  double gx = 0, gy = 0;
  // The caller passes eventData2 as the x and eventData1 as the y in panel pixels.
  ui::getGraphCoordsFromPoint(panel, gp_uir::GP_GRAPH, panelX, panelY, gx, gy);
  // The first slot whose bars give a tip wins; the points are read back from the drawn plot, not
  // from stored counts.
  for (int k = 0; k < std::clamp(gr.slotCount, 0, SLOTS_PER_GRAPH); ++k) {
    const GraphSlot& slot = gr.slots[k];
    if (slot.plots[0].plot <= 0 || !slot.signal) continue;
    std::vector<double> xs, ys;
    if (ui::getPlotPoints(panel, gp_uir::GP_GRAPH, slot.plots[0].plot, xs, ys) < 0) continue;
    const std::string text = tipAt(g, xs, ys, gx, gy);
    if (text.empty()) continue;
    removeTip(gr);
    const int h = ui::plotText(panel, gp_uir::GP_GRAPH, gx, gy, text, GRAPH_FONT, slot.signal->colour,
                               g->config.graphColour);
    gr.tipText = h > 0 ? h : 0;
    return true;
  }
  return false;
}

// ---- scrolling ----

constexpr int kScrollToggles[] = {gp_uir::GP_STARTW2, gp_uir::GP_STARTH2, gp_uir::GP_ENDH2, gp_uir::GP_ENDW2};

void dimScrollToggles(int panel, int dimmed) {
  // Dims or undims all four continuous-scroll buttons together.
  for (int c : kScrollToggles) ui::setCtrlAttribute(panel, c, ui::ATTR_DIMMED, dimmed);
}

}  // namespace

int gpGraphCallback(int panel, int control, int event, void* callbackData, int eventData1, int eventData2) {
  Globals* g = nullptr;
  int graph = -1;
  if (!windowOf(callbackData, panel, g, graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  // Set on every event of the graph, so a keeper posted later works on this panel.
  crDeferPanel = panel;
  // An active cursor of 0 is taken as cursor 1.
  if (g->activeCursor == 0) g->activeCursor = 1;
  // The control moves the cursor itself; the commit that follows finds the flag and corrects the
  // step in keyboardStep.
  if (event == ui::EVENT_KEYPRESS) {
    // The control moves the active cursor by the key and commits.
    grKeyPressed = 1;
    return 0;
  }
  if (event == ui::EVENT_DISCARD) return 0;

  const Mouse m = mouseOn(panel, control);
  // The plot area's origin is read on every event, as zoomHandling and pointOf measure the pointer
  // from it.
  ui::getCtrlAttribute(panel, control, ui::ATTR_PLOT_AREA_LEFT, gr.plotLeft);
  ui::getCtrlAttribute(panel, control, ui::ATTR_PLOT_AREA_TOP, gr.plotTop);

  // On the histogram, a shown tip ends handling of the event; the bin check leaves single-bin
  // histograms without tips.
  if (graph == GRAPH_HISTOGRAM && gr.slotCount > 0 &&
      (event == ui::EVENT_COMMIT || event == ui::EVENT_MOUSE_POINTER_MOVE) && g->config.histBins > 1 &&
      hoverTip(g, panel, eventData2, eventData1))
    return 0;
  if (event == ui::EVENT_GOT_FOCUS) return 0;

  // A zoom direction applies when its tool is present and either on or forced by its modifier key
  // (menu key for X, shift for Y).
  const bool inX = grToolPresent(gr, TOOL_ZOOM_X) && ((m.keys & ui::VAL_MENUKEY_MODIFIER) || grToolOn(gr, TOOL_ZOOM_X));
  const bool inY = grToolPresent(gr, TOOL_ZOOM_Y) && ((m.keys & ui::VAL_SHIFT_MODIFIER) || grToolOn(gr, TOOL_ZOOM_Y));
  // While any zoom applies, the event goes only to zooming and the cursors stay still.
  if (grToolOn(gr, TOOL_ZOOM_RECT) || inX || inY) {
    zoomHandling(g, graph, event, m, inX, inY);
    return 0;
  }

  // On the time graph, trigger sources 1 to 3 allow cursor handling even with the cursor tool off.
  const bool onInput = graph == GRAPH_TIME && g->config.triggerSource >= 1 && g->config.triggerSource <= 3;
  if (!grToolOn(gr, TOOL_CURSORS) && !onInput) return 0;
  switch (event) {
    case ui::EVENT_LEFT_CLICK: cursorDrag(g, graph, panel, control); break;
    case ui::EVENT_RIGHT_CLICK: nextCrossStyle(g, graph); break;
    case ui::EVENT_COMMIT:
      if (grKeyPressed) keyboardStep(g, graph);
      break;
    default: break;
  }
  return 0;
}

int ARMGCallback(int toolbarHandle, int item, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbarHandle);
  if (!g || toolbarHandle <= 0) return 0;
  // Only the time and spectrum graphs' tools are searched; a tool is found by its toolbar handle
  // and item position.
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) {
    GraphRec& gr = g->graphs[graph];
    for (int tool = 0; tool < 14; ++tool) {
      ToolItem& it = gr.tools[tool];
      if (it.toolbar != toolbarHandle || it.position != item) continue;
      int value = 0;
      const auto readToggle = [&] {
        toolbar::getItemVal(it.toolbar, it.position, value);
        // The toolbar value is stored as 0 or 1.
        it.value = value ? 1 : 0;
      };
      switch (tool) {
        case TOOL_ZOOM_X:
        case TOOL_ZOOM_Y:
        case TOOL_ZOOM_RECT: readToggle(); break;
        case TOOL_ZOOM_RESET: grRscr(g, graph); break;
        case TOOL_OFFSETS_RESET:
          // Offsets are reset only when the graph shows at least one signal.
          if (gr.slotCount >= 1) grMove0(g, graph);
          break;
        case TOOL_CURSORS: {
          readToggle();
          const int panel = gr.gpPanel;
          for (int n = 1; n <= 2; ++n) {
            const CursorRec& cr = gr.cursors[n - 1];
            // Switching the cursors off paints them transparent; their annotations and the
            // difference note are hidden or shown with them.
            ui::setCursorColor(panel, gp_uir::GP_GRAPH, n, it.value ? cr.colour : ui::VAL_TRANSPARENT);
            if (cr.annotation > 0)
              ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, cr.annotation, ui::ATTR_ANNOTATION_VISIBLE, it.value);
          }
          if (gr.deltaNote > 0)
            ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.deltaNote, ui::ATTR_ANNOTATION_VISIBLE, it.value);
          grSetX(g, GRAPH_TIME);
          const double left = graphView(g->graphs[graph], g->config.axes[graph]).left;
          // Both cursors go to the view's left edge whichever way the tool was switched.
          crXY(g, graph, 0, left, 0.0, 1);
          crXY(g, graph, 1, left, 0.0, 1);
          break;
        }
        case TOOL_BINDING: bp_displayBP(gr.pcrsNode); break;
        case TOOL_SAMPLES:
          readToggle();
          grShowSamples = it.value;
          grRefresh(g, graph, nullptr);
          break;
        default: break;
      }
      // The first matching tool handles the event and the search ends.
      return 0;
    }
  }
  return 0;
}

int ScrolH(int panel, int control, int reason, void*, int value, int*) {
  // Only a set or a finished drag of the bar moves the view.
  if (reason != SCROLL_SET && reason != SCROLL_END) return 0;
  Globals* g = nullptr;
  int graph = -1;
  if (!windowOf(nullptr, panel, g, graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  int maximum = 0, page = 0;
  ScrollBar_GetAttribute(panel, control, ATTR_SCROLLBAR_MAX, &maximum);
  ScrollBar_GetAttribute(panel, control, ATTR_SCROLLBAR_PAGE_SIZE, &page);
  // When the page covers the range, the whole vertical span is visible and there is nothing to
  // scroll.
  if (page >= maximum) return 0;
  // The value the bar takes: a move is reported before the bar stores it.
  gr.yPos = truncInt(gr.yHome + gr.yHome / gr.yZoom - value);
  grRefresh(g, graph, nullptr);
  return 0;
}

int ScrolW(int panel, int, int reason, void*, int value, int* valueAddress) {
  // Only a finished drag moves the window.
  if (reason != SCROLL_END) return 0;
  Globals* g = nullptr;
  int graph = -1;
  if (!windowOf(nullptr, panel, g, graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  const uint32_t n = recordLength(g, graph);
  // The bar holds a sample index: unsigned, up to N.
  uint32_t v = static_cast<uint32_t>(value);
  if (n > 0 && v >= n) v = n - 1;
  // The window starts at the bar value when it fits, else at the last full window: n = 1000,
  // winSpan = 200 and v = 900 give 800, while the bar still shows 900.
  gr.winStart = uint64_t(v) + gr.winSpan < n ? v : (n >= gr.winSpan ? n - gr.winSpan : 0);
  if (gr.hScrollBar > 0) ScrollBar_SetAttribute(panel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(v));
  // The clamped value goes back to the bar's caller.
  if (valueAddress) *valueAddress = static_cast<int>(v);
  grRefresh(g, graph, nullptr);
  return 0;
}

int ScrolCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = nullptr;
  int graph = -1;
  if (!windowOf(callbackData, panel, g, graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  const uint32_t n = recordLength(g, graph);
  switch (control) {
    case gp_uir::GP_STARTH:
      // The top of the vertical range, bar value 0.
      gr.yPos = truncInt(gr.yHome + gr.yHome / gr.yZoom);
      setVerticalValue(gr);
      break;
    case gp_uir::GP_ENDH:
      // The bottom of the vertical range, bar value S / Z.
      gr.yPos = truncInt(gr.yHome + (gr.yHome - gr.ySteps) / gr.yZoom);
      setVerticalValue(gr);
      break;
    case gp_uir::GP_STARTW:
      gr.winStart = 0;
      if (gr.hScrollBar > 0) ScrollBar_SetAttribute(panel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, 0);
      break;
    case gp_uir::GP_ENDW:
      gr.winStart = n >= gr.winSpan ? n - gr.winSpan : 0;
      // The bar goes to its last sample while the window starts one span before the end.
      if (gr.hScrollBar > 0 && n > 0)
        ScrollBar_SetAttribute(panel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(n - 1));
      break;
    default: return 0;
  }
  // Events run before the redraw, so the instance may have closed; it is checked first.
  ui::processSystemEvents();
  if (IsInstance(g)) grRefresh(g, graph, nullptr);
  return 0;
}

int MoveScrolCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = nullptr;
  int graph = -1;
  if (!windowOf(callbackData, panel, g, graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  // The picture buttons act as toggles: a press starts the scroll, the next
  // press of the same button (the others are dimmed meanwhile) stops it.
  gr.scrollRun = gr.scrollRun ? 0 : 1;
  dimScrollToggles(panel, gr.scrollRun);
  if (gr.scrollRun) {
    // Only the pressed button stays live, to stop the scroll.
    ui::setCtrlAttribute(panel, control, ui::ATTR_DIMMED, 0);
    grScrollLoop(g, graph, control);
  }
  return 0;
}

bool grScrollStep(Globals* g, int graph, int control) {
  if (!IsInstance(g) || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return false;
  GraphRec& gr = g->graphs[graph];
  const uint32_t n = recordLength(g, graph);
  // Samples per pixel, rounded up: 1000 samples over 300 pixels gives 4; with no plot width the
  // step is 1.
  const int64_t p = gr.plotWidth > 0 ? (int64_t(gr.winSpan) + gr.plotWidth - 1) / gr.plotWidth : 1;
  // Vertical steps per pixel; 0 with no plot height, so the vertical scroll does not move.
  const double q = gr.plotHeight > 0 ? double(gr.ySteps) / gr.plotHeight : 0.0;
  // The same top and bottom positions the jump buttons set.
  const double home = gr.yHome + gr.yHome / gr.yZoom;
  const double bottom = gr.yHome + (gr.yHome - gr.ySteps) / gr.yZoom;
  switch (control) {
    case gp_uir::GP_STARTW2: {
      const int64_t start = int64_t(gr.winStart) - p;
      // Passing the record's start stops the scroll at sample 0.
      if (start < 0) {
        gr.winStart = 0;
        gr.scrollRun = 0;
      } else {
        gr.winStart = static_cast<uint32_t>(start);
      }
      if (gr.hScrollBar > 0)
        ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(gr.winStart));
      break;
    }
    case gp_uir::GP_ENDW2: {
      int bar = static_cast<int>(gr.winStart);
      // The step starts from the bar's value, which at the end may be ahead of winStart, so the
      // scroll stops once the bar reaches the record's end.
      if (gr.hScrollBar > 0) ScrollBar_GetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, &bar);
      const int64_t v = int64_t(static_cast<uint32_t>(bar)) + p;
      if (v >= int64_t(n)) {
        gr.scrollRun = 0;
        break;
      }
      // The window follows the bar until the last full window, where it stays.
      gr.winStart = v + gr.winSpan >= n ? (n >= gr.winSpan ? n - gr.winSpan : 0) : static_cast<uint32_t>(v);
      if (gr.hScrollBar > 0)
        ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(v));
      break;
    }
    case gp_uir::GP_STARTH2:
      gr.yPos = truncInt(gr.yPos + q);
      // Going past the top stops the scroll there.
      if (gr.yPos > home) {
        gr.yPos = truncInt(home);
        gr.scrollRun = 0;
      }
      setVerticalValue(gr);
      break;
    case gp_uir::GP_ENDH2:
      gr.yPos = truncInt(gr.yPos - q);
      // Going past the bottom stops the scroll there.
      if (gr.yPos < bottom) {
        gr.yPos = truncInt(bottom);
        gr.scrollRun = 0;
      }
      setVerticalValue(gr);
      break;
    // Any other control stops the scroll.
    default: gr.scrollRun = 0; break;
  }
  return gr.scrollRun == 1;
}

int grScrollLoop(Globals* g, int graph, int control) {
  if (!IsInstance(g) || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return -1;
  GraphRec& gr = g->graphs[graph];
  const int panel = gr.gpPanel;
  // Steps and redraws until a step or a second press stops the scroll; a closed instance ends the
  // loop at once.
  while (gr.scrollRun == 1) {
    grScrollStep(g, graph, control);
    grRefresh(g, graph, nullptr);
    ui::processSystemEvents();
    if (!IsInstance(g)) return 0;
  }
  // The buttons are undimmed only when the loop ends with its instance still open.
  dimScrollToggles(panel, 0);
  return 0;
}
