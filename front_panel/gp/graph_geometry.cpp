// The graph windows' own layout, the visible window of a graph inside its
// record, the function and parameter windows' sizes.
#include "gp/graph_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bp.h"
#include "data/language.h"
#include "data/record_queries.h"
#include "gp/cursors.h"
#include "gp/fft.h"
#include "gp/graph.h"
#include "gp/interact.h"
#include "gp/analysis_menus.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "scrollbar.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

double dt_row[DT_ROW_SIZE] = {};

namespace {

// Signal kinds (SignalRec::kind).
constexpr int kChannelSignal = 0;
constexpr int kComputedSignal = 2;
// One line of the scale texts, pixels.
constexpr int kScaleLine = 12;

// The first entry of a value menu (item n stands for the value n - 3).
constexpr int kFirstMenuEntry = 3;
// The averaging-points box of both formula panels of a computed signal.
constexpr int kFormulaPoints = 4;
// The close button of a parameter window, and the single control of a
// function window.
constexpr int kPqClose = 2;
constexpr int kFunctionCtrl = 2;

int insetOf(const GraphRec& gr) { return gr.windowNode ? gr.windowNode->topInset : 0; }

// The toolbar copy of a graph window.
ToolItem* graphToolbar(Globals* g, int graph) { return g->graphs[graph].toolbar; }

void place(int panel, int ctrl, int top, int left) {
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_TOP, top);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, left);
}

// A size the window takes without hearing it as an operator's resize: its
// callback would lay it out again from inside this layout.
void resizeQuietly(int panel, int height, int width) {
  const ui::PanelCallback cb = ui::panelCallback(panel);
  void* data = ui::panelCallbackData(panel);
  ui::installPanelCallback(panel, nullptr, nullptr);
  ui::setPanelSize(panel, height, width);
  ui::installPanelCallback(panel, cb, data);
}

// Deletes one plot of the graph when it has one and forgets its handle.
void deletePlot(int panel, PlotRec& rec) {
  if (rec.plot > 0) ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, rec.plot, ui::VAL_IMMEDIATE_DRAW);
  rec.plot = 0;
}

// An arrow button or its frame at (top, left) from the bar's corner.
struct ArrowPlace {
  int ctrl;
  bool fromEnd;  // measured from the bar's far end (bottom, or x + width)
  int along, across;
};

// Beside the vertical bar: along is the top (from y or from bottom), across
// the left from x.
constexpr ArrowPlace kVerticalArrows[] = {
    {gp_uir::GP_STARTH, false, 0, 1}, {gp_uir::GP_STARTH2, false, 16, 1}, {gp_uir::GP_ENDH2, true, -48, 1},
    {gp_uir::GP_ENDH, true, -32, 1},  {gp_uir::GP_SH, false, -1, 0},      {gp_uir::GP_SH2, false, 15, 0},
    {gp_uir::GP_EH, true, -49, 0},    {gp_uir::GP_EH2, true, -33, 0},
};
// Beside the horizontal bar: along is the left (from x or from x + width),
// across the top from y.
constexpr ArrowPlace kHorizontalArrows[] = {
    {gp_uir::GP_STARTW, false, 1, 0}, {gp_uir::GP_STARTW2, false, 17, 0}, {gp_uir::GP_ENDW2, true, -48, 0},
    {gp_uir::GP_ENDW, true, -32, 0},  {gp_uir::GP_SW, false, 0, -1},      {gp_uir::GP_SW2, false, 16, -1},
    {gp_uir::GP_EW2, true, -48, -1},  {gp_uir::GP_EW, true, -32, -1},
};

// One group of time boxes of an interval window: its begin and end boxes
// (and an extra box, -1 none) take the time axis's range; then the window's
// interval is applied again through its pull-down, so that the boxes show
// the interval under the new time base.
void rerangeIntervalBoxes(Globals* g, ToolItem* items, int begin, int end, int extra, int pulldown, int choice) {
  if (items[begin].valuePanel <= 0) return;  // the window was not built
  for (int row : {begin, end, extra})
    if (row >= 0 && items[row].valuePanel > 0) grSetXRange(g, GRAPH_TIME, items[row].valuePanel, items[row].valueCtrl);
  if (items[pulldown].menuHandle > 0) MIMPCallback(items[pulldown].menuHandle, choice + kFirstMenuEntry, g, 0);
}

// Steps per pixel of the plot area's height; 0 while the height is unknown.
double stepsPerPixel(const GraphRec& gr) { return gr.plotHeight != 0 ? double(gr.ySteps) / gr.plotHeight : 0.0; }

}  // namespace

void grReadPlotArea(GraphRec& gr) {
  const int panel = gr.gpPanel;
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_WIDTH, gr.plotWidth);
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_HEIGHT, gr.plotHeight);
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_LEFT, gr.plotLeft);
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_TOP, gr.plotTop);
}

void gpBuildDtRow() {
  dt_row[0] = 4e-10;
  dt_row[1] = 8e-10;
  dt_row[2] = 1.6e-9;
  dt_row[3] = 3.2e-9;
  for (int k = 4; k < DT_ROW_SIZE; ++k) dt_row[k] = (k - 3) * 6.4e-9;
}

std::string grScaleText(const Globals* g, const SignalRec& signal, double zoom) {
  const char* unit;
  if (g->workMode == 0)
    unit = inLanguage(g, "В/дел ", "V/seg");
  else if (signal.kind == kChannelSignal && signal.channel && signal.channel->input == 1)
    unit = inLanguage(g, "град/дел ", "grad/seg");
  else
    unit = inLanguage(g, "дБ/дел    ", "dB/seg");
  char text[128];
  std::snprintf(text, sizeof text, "%.3f %s", signal.range / 5 * zoom, unit);
  return text;
}

double grZeroLine(const GraphRec& gr, const GraphSlot& slot) {
  if (gr.yZoom == 0 || gr.ySteps == 0 || gr.plotHeight == 0) return 0;
  return (gr.yPos - slot.vOffset / gr.yZoom) * gr.plotHeight / gr.ySteps;
}

int grDrawScaleText(Globals* g, int k) {
  if (!IsInstance(g) || k < 0 || k >= SLOTS_PER_GRAPH) return 0;
  GraphRec& gr = g->graphs[GRAPH_TIME];
  GraphSlot& s = gr.slots[k];
  if (!s.signal) return 0;
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const double x = visibleWindow(gr, ax).right;
  const double y = gr.yZoom * gr.yUnit * (gr.yPos - kScaleLine * (k + 2) * stepsPerPixel(gr));
  const int h = ui::plotText(gr.gpPanel, gp_uir::GP_GRAPH, x, y, grScaleText(g, *s.signal, gr.yZoom), GRAPH_FONT,
                             s.signal->colour, g->config.graphColour);
  s.plots[1].plot = h > 0 ? h : 0;
  return s.plots[1].plot;
}

int grSize(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int panel = gr.gpPanel;
  int h = 0, w = 0;
  if (ui::getPanelAttribute(panel, ui::ATTR_HEIGHT, h) < 0 || ui::getPanelAttribute(panel, ui::ATTR_WIDTH, w) < 0)
    return -1;
  const int inset = insetOf(gr);

  if (h < inset + 16) {
    h = inset + 20;
    resizeQuietly(panel, h, w);
  }
  if (graph != GRAPH_HISTOGRAM) {
    grPlaceScrollH(g, graph, inset + 1, w - 16, h);
    grPlaceScrollW(g, graph, 30, h - 16, w - 30);
    h -= 16;
    w -= 16;
  }
  h -= inset;
  place(panel, gp_uir::GP_PCH, inset + 1, 30);
  ui::setCtrlAttribute(panel, gp_uir::GP_PCH, ui::ATTR_WIDTH, 51);
  if (h - 2 > 0) ui::setCtrlAttribute(panel, gp_uir::GP_PCH, ui::ATTR_HEIGHT, h - 2);
  place(panel, gp_uir::GP_GRAPH, inset + 1, 82);
  if (w - 82 > 0) ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_WIDTH, w - 82);
  if (h - 2 > 0) ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_HEIGHT, h - 2);

  // The plot area the graph laid out for its new size; the handles go to
  // the zero lines and the scale texts one line under another by it, so
  // both stand where the traces will be drawn in the graph as it is now.
  // The traces are gone until the next redraw brings them back.
  grReadPlotArea(gr);
  if (graph != GRAPH_HISTOGRAM) {
    const int slots = std::clamp(gr.slotCount, 0, SLOTS_PER_GRAPH);
    for (int k = 0; k < slots; ++k) {
      GraphSlot& s = gr.slots[k];
      if (s.posHandle > 0) ui::setCtrlAttribute(panel, s.posHandle, ui::ATTR_TOP, truncInt(inset + grZeroLine(gr, s)));
      deletePlot(panel, s.plots[0]);
      if (graph == GRAPH_TIME) {
        deletePlot(panel, s.plots[1]);
        grDrawScaleText(g, k);
      }
    }
  }
  crRefresh(g, graph);
  return 0;
}

int grPlaceScrollH(Globals* g, int graph, int y, int x, int bottom) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int panel = gr.gpPanel;
  if (gr.vScrollBar > 0) ui::discardCtrl(panel, gr.vScrollBar);
  gr.vScrollBar = 0;
  const int bar = ScrollBar_Create(panel, y + 31, x - 1, 1, ScrolH, nullptr);
  if (bar > 0) {
    gr.vScrollBar = bar;
    ScrollBar_SetAttribute(panel, bar, ATTR_SCROLLBAR_HEIGHT, bottom - y - 80);
    ScrollBar_SetAttribute(panel, bar, ATTR_SCROLLBAR_PAGE_SIZE, truncInt(gr.ySteps * gr.yZoom));
    grSetY(g, graph);
  }
  for (const ArrowPlace& a : kVerticalArrows) place(panel, a.ctrl, (a.fromEnd ? bottom : y) + a.along, x + a.across);
  return 0;
}

int grPlaceScrollW(Globals* g, int graph, int x, int y, int width) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int panel = gr.gpPanel;
  if (gr.hScrollBar > 0) ui::discardCtrl(panel, gr.hScrollBar);
  gr.hScrollBar = 0;
  const int bar = ScrollBar_Create(panel, y - 1, x + 31, 0, ScrolW, nullptr);
  if (bar > 0) {
    gr.hScrollBar = bar;
    // A window too narrow for the bar's shortest length between the arrows
    // shows the arrows alone, rather than a bar laid over them.
    if (ScrollBar_SetAttribute(panel, bar, ATTR_SCROLLBAR_WIDTH, width - 80) < 0)
      ui::setCtrlAttribute(panel, bar, ui::ATTR_VISIBLE, 0);
    ScrollBar_SetAttribute(panel, bar, ATTR_SCROLLBAR_PAGE_SIZE, static_cast<int>(gr.winSpan));
    grSetX(g, graph);
  }
  for (const ArrowPlace& a : kHorizontalArrows)
    place(panel, a.ctrl, y + a.across, (a.fromEnd ? x + width : x) + a.along);
  return 0;
}

int grSetX(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  const uint32_t n = static_cast<uint32_t>(g->config.axes[graph].N);
  // In 64 bits: a start and a span near the top of the 32-bit range must
  // not wrap round to a small sum that seems to fit.
  if (uint64_t(gr.winStart) + gr.winSpan > n) {
    if (gr.winStart <= n) {
      gr.winSpan = n - gr.winStart;
    } else {
      gr.winStart = 0;
      gr.winSpan = n;
    }
  }
  if (gr.hScrollBar > 0) {
    // The bar reads its ints as unsigned.
    ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_MAX, static_cast<int>(n));
    ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_PAGE_SIZE, static_cast<int>(gr.winSpan));
    ScrollBar_SetAttribute(gr.gpPanel, gr.hScrollBar, ATTR_SCROLLBAR_VALUE, static_cast<int>(gr.winStart));
  }
  if (graph != GRAPH_TIME) return 0;

  const int slots = std::clamp(gr.slotCount, 0, SLOTS_PER_GRAPH);
  for (int k = 0; k < slots; ++k) {
    const GraphSlot& s = gr.slots[k];
    if (!s.signal || s.signal->kind != kComputedSignal) continue;
    for (int fp : s.formulaPanels)
      if (fp > 0) ui::setCtrlAttribute(fp, kFormulaPoints, ui::ATTR_MAX_VALUE, double(gr.winSpan));
  }
  // The measurement and pulse windows' pull-downs keep their last interval
  // choice; the histogram keeps its own in its interval record.
  rerangeIntervalBoxes(g, g->tbMsrParam, MSRP_TB_BEGIN, MSRP_TB_END, -1, MSRP_TB_INTERVAL,
                       g->tbMsrParam[MSRP_TB_INTERVAL].menuChoice);
  rerangeIntervalBoxes(g, g->tbPulseSearch, PSEARCH_TB_BEGIN, PSEARCH_TB_END, PSEARCH_TB_MIN_WIDTH, PSEARCH_TB_INTERVAL,
                       g->tbPulseSearch[PSEARCH_TB_INTERVAL].menuChoice);
  rerangeIntervalBoxes(g, graphToolbar(g, GRAPH_HISTOGRAM), GRAPH_TB_HIST_BEGIN, GRAPH_TB_HIST_END, -1,
                       GRAPH_TB_HIST_INTERVAL, g->graphs[GRAPH_HISTOGRAM].histInterval.intervalMode);
  return 0;
}

int64_t grFirstSample(const Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph) || g->config.triggerSource == 0) return 0;
  const GraphAxis& ax = g->config.axes[graph];
  if (!(ax.dt > 0)) return 0;
  const double q = -ax.pretrigger / ax.dt;
  if (!std::isfinite(q)) return 0;
  const double whole = std::round(q);
  const double k = std::fabs(q - whole) <= 1e-9 * std::max(1.0, std::fabs(q)) ? whole : std::ceil(q);
  // Bounded, so that the integer it becomes is defined.
  return static_cast<int64_t>(std::clamp(k, -0x1p62, 0x1p62));
}

bool gpTimeIndex(const Globals* g, double t, int64_t* index) {
  if (!IsInstance(g) || !index) return false;
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  if (!(ax.dt > 0) || !std::isfinite(t)) return false;
  const double q = std::round(t / ax.dt);
  // Past 2^62 no record reaches: outside.
  if (!std::isfinite(q) || std::fabs(q) > 0x1p62) return false;
  const int64_t i = static_cast<int64_t>(q) - grFirstSample(g, GRAPH_TIME);
  if (i < 0 || i > int64_t(static_cast<uint32_t>(ax.N))) return false;
  *index = i;
  return true;
}

int grSetXRange(Globals* g, int graph, int panel, int control) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  const GraphAxis& ax = g->config.axes[graph];
  const int64_t first = grFirstSample(g, graph);
  const int64_t last = int64_t(static_cast<uint32_t>(ax.N)) + first;
  ui::setCtrlAttribute(panel, control, ui::ATTR_MAX_VALUE, double(last) * ax.dt);
  ui::setCtrlAttribute(panel, control, ui::ATTR_MIN_VALUE, double(first) * ax.dt);
  ui::setCtrlAttribute(panel, control, ui::ATTR_INCR_VALUE, ax.dt);
  return 0;
}

int mpSize(Globals* g, int panel) {
  if (!IsInstance(g)) return -1;
  int h = 0, w = 0;
  if (ui::getPanelAttribute(panel, ui::ATTR_HEIGHT, h) < 0 || ui::getPanelAttribute(panel, ui::ATTR_WIDTH, w) < 0)
    return -1;
  if (h < 30) {
    h = 30;
    resizeQuietly(panel, h, w);
  }
  ui::setCtrlAttribute(panel, kFunctionCtrl, ui::ATTR_WIDTH, w);
  if (h - 22 > 0) ui::setCtrlAttribute(panel, kFunctionCtrl, ui::ATTR_HEIGHT, h - 22);
  return 0;
}

int gpSetPQSize(Globals* g, int pqPanel, int hostPanel, int rows, int width, const char* title) {
  if (!IsInstance(g)) return -1;
  ui::setPanelSize(pqPanel, rows * toolbar::STRIP_HEIGHT + 2, width + 14);
  ui::setPanelSize(hostPanel, rows * toolbar::STRIP_HEIGHT, width - 1);
  ui::setCtrlAttribute(pqPanel, kPqClose, ui::ATTR_LEFT, width - 3);
  // The window's callbacks find the instance as its callback data.
  ui::installPanelCallback(pqPanel, ui::panelCallback(pqPanel), g);
  if (title && *title)
    ui::setPanelAttribute(pqPanel, ui::ATTR_TITLE, std::string(title));
  else
    ui::setPanelAttribute(pqPanel, ui::ATTR_TITLEBAR_VISIBLE, 0);
  return 0;
}
