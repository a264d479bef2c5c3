// Graph records and rendering: each redraw reads the visible window of a
// signal's record back from the sample store and hands what it read to the
// graph control as the trace's values (no copy, and with the range the read
// took of them, so that the control does not go over them again), with its
// texts; between redraws the trace is held by the graph's plot alone.
//
// Coordinates: sample i of a record lies at x = i·dt − pretrigger; the
// vertical view is counted in steps of u = yUnit graph units, P = yPos the
// step at the top edge, S = ySteps the steps of one screen, Z = yZoom, so the
// plot area shows (P − S)·Z·u to P·Z·u.  A time trace stands at
// v / range + vOffset·u.
#include "gp/graph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bp.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "gp/cursors.h"
#include "gp/graph_geometry.h"
#include "gp/pulse_window.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "scrollbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

using namespace analysis;

int32_t grShowSamples = 0;

namespace {

constexpr int kChannelSignal = 0;
// File groups of a signal.
constexpr int kTimeGroup = 0;
constexpr int kSpectrumGroup = 1;
// Plot records of a slot: the trace, its scale text, the peak and valley
// marks, the sample marks and the reference-value text.  The last two use
// records the live panel leaves free, so that deleting a slot's records
// deletes them with the trace.
constexpr int kTracePlot = 0;
constexpr int kPeakPlot = 5;
constexpr int kValleyPlot = 6;
constexpr int kSampleMarksPlot = 7;
constexpr int kRefValuePlot = 8;

constexpr int kWhite = 0xFFFFFF;
constexpr int kSampleMarkColour = 0xFF0000;
constexpr int kMaxNoteColour = 0x00FFFF;
// A position handle further than this from the plot area is left alone.
constexpr double kHandleReach = 3000;
// The time graph has 10 divisions.
constexpr int kDivisions = 10;

// A range the trace can be scaled by: gain 1 / range, finite.
bool drawableRange(double range) { return std::isfinite(range) && range > 0 && std::isfinite(1.0 / range); }

// Graph units of one pixel of the plot area's height.
double unitsPerPixel(const GraphRec& gr) {
  return gr.plotHeight != 0 ? double(gr.ySteps) / gr.plotHeight * gr.yZoom * gr.yUnit : 0.0;
}

void deletePlot(int panel, int ctrl, int32_t& handle) {
  if (handle > 0) ui::deleteGraphPlot(panel, ctrl, handle, ui::VAL_DELAYED_DRAW);
  handle = 0;
}

// Keeps a new plot in a record; a plot the record still held is deleted
// first, so that a redraw without a deletion before it leaves no stale plot.
void keepPlot(int panel, int32_t& handle, int plot) {
  deletePlot(panel, gp_uir::GP_GRAPH, handle);
  handle = plot > 0 ? plot : 0;
}

int plotGraphText(Globals* g, int panel, double x, double y, const std::string& text, int colour) {
  return ui::plotText(panel, gp_uir::GP_GRAPH, x, y, text, GRAPH_FONT, colour, g->config.graphColour);
}

// The visible window of graph g in its axis units.
VisibleWindow windowOf(const Globals* g, int graph) {
  return visibleWindow(g->graphs[graph], g->config.axes[graph]);
}

// The left Y axis over the vertical view.
void scaleY(const GraphRec& gr) {
  const double top = gr.yPos * gr.yZoom * gr.yUnit;
  const double bottom = (gr.yPos - gr.ySteps) * gr.yZoom * gr.yUnit;
  ui::setAxisScalingMode(gr.gpPanel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, bottom, top);
}

// The record of the group belongs to the graph's current axis.
bool matchesAxis(const SampleFileRec& f, const GraphAxis& ax) { return f.step == ax.dt && f.count == ax.N; }

bool isPhaseChannel(const Globals* g, const SignalRec& s) {
  return g->workMode != 0 && s.kind == kChannelSignal && s.channel && s.channel->input == 1;
}

// A read's room in the storage of the graph's plots (ui::plotStorage), so
// that the values read can be handed to the trace without a copy.
ReadRoom roomIn(std::vector<double>& read) {
  return [&read](std::size_t n) {
    read = ui::plotStorage(n);
    return read.data();
  };
}

// The trace of one slot with what belongs to it: sample marks, peak and
// valley marks, pulse markers (steps a to e of the time redraw); range is
// what the trace's values span, as their read took it.
void drawTimeTrace(Globals* g, SignalRec* s, int k, const ui::PlotValues& trace, const ValueRange& range,
                   double left) {
  GraphRec& gr = g->graphs[GRAPH_TIME];
  GraphSlot& slot = gr.slots[k];
  const int panel = gr.gpPanel;
  const double dx = gr.readStep * g->config.axes[GRAPH_TIME].dt;
  // A phase trace of the amplitude-and-phase mode stands one unit higher.
  const double y0 = grTraceBase(g, GRAPH_TIME, slot);
  const double gain = 1.0 / s->range;
  // The plot keeps the values read, shared: nothing changes them from here on.
  const double* values = trace->data();
  const auto n = static_cast<uint32_t>(trace->size());
  keepPlot(panel, slot.plots[kTracePlot].plot,
           ui::plotSharedWaveform(panel, gp_uir::GP_GRAPH, trace, ui::ValueSpan{range.lo, range.hi}, gain, y0, left,
                                  dx, ui::VAL_THIN_LINE, ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, s->colour));

  if (grShowSamples && n > 0) {
    // One plot for all marks: one handle, deleted with the slot's records.
    std::vector<double> xs(n), ys(n);
    for (uint32_t j = 0; j < n; ++j) {
      xs[j] = left + j * dx;
      ys[j] = values[j] * gain + y0;
    }
    keepPlot(panel, slot.plots[kSampleMarksPlot].plot,
             ui::plotPoints(panel, gp_uir::GP_GRAPH, xs.data(), ys.data(), n, ui::VAL_EMPTY_SQUARE,
                            kSampleMarkColour));
  }

  if (slot.plots[kPeakPlot].on)
    keepPlot(panel, slot.plots[kPeakPlot].plot, PeakWave(g, GRAPH_TIME, k, values, n, 0));
  if (slot.plots[kValleyPlot].on)
    keepPlot(panel, slot.plots[kValleyPlot].plot, PeakWave(g, GRAPH_TIME, k, values, n, 1));

  if (g->fnShown[FN_PULSE]) {
    SignalRec* measured = impMeasuredSignal(g);
    SignalRec* reference = impReferenceSignal(g);
    if (s == measured) grRefreshIMP(g, s, -1);
    if (s == reference) {
      // The phase markers as the pulse window draws them, then the delay
      // markers; a signal that is both has had them drawn above.
      if (reference != measured) grRefreshIMP(g, s, 1);
      grRefreshIMP(g, s, 2);
    }
  }
}

// The value the module reported with the record, at the bottom left, in the
// amplitude-and-phase mode.
void drawReferenceValue(Globals* g, SignalRec* s, int k, double left) {
  GraphRec& gr = g->graphs[GRAPH_TIME];
  const int input = s->channel->input;
  const char* unit = input == 1 ? inLanguage(g, "град ", "grad") : inLanguage(g, "дБ    ", "dB");
  char text[128];
  std::snprintf(text, sizeof text, "%.3f %s", s->channel->measValue, unit);
  const double bottom = (gr.yPos - gr.ySteps) * gr.yZoom * gr.yUnit;
  const double y = bottom + 4.0 * (k + 2) * input * unitsPerPixel(gr);
  keepPlot(gr.gpPanel, gr.slots[k].plots[kRefValuePlot].plot, plotGraphText(g, gr.gpPanel, left, y, text, s->colour));
}

// The position handle at the trace's zero line, shown with the trace.
void placeHandle(const GraphRec& gr, const GraphSlot& slot) {
  if (slot.posHandle <= 0) return;
  const double t = grZeroLine(gr, slot) + (gr.windowNode ? gr.windowNode->topInset : 0);
  const bool near = std::fabs(t) < kHandleReach;
  if (near) ui::setCtrlAttribute(gr.gpPanel, slot.posHandle, ui::ATTR_TOP, static_cast<int>(t));
  ui::setCtrlAttribute(gr.gpPanel, slot.posHandle, ui::ATTR_VISIBLE, slot.shown && near ? 1 : 0);
}

}  // namespace

std::string grMaxText(double level, double f, bool english) {
  char text[160];
  if (f >= 1 && f <= 1000) {
    std::snprintf(text, sizeof text, english ? "%.3f dBm\n%.3f Hz" : "%.3f дБм\n%.3f Гц", level, f);
    return text;
  }
  struct Rule {
    double above, scale;
    int exponent;
  };
  static constexpr Rule kRules[] = {{1e12, 1e-12, 12}, {1e9, 1e-9, 9},  {1e6, 1e-6, 6},   {1000, 1e-3, 3},
                                    {0.001, 1e3, -3},  {1e-6, 1e6, -6}, {1e-9, 1e9, -9}};
  double scaled = f * 1e12;
  int exponent = -12;
  for (const Rule& r : kRules)
    if (f > r.above) {
      scaled = f * r.scale;
      exponent = r.exponent;
      break;
    }
  std::snprintf(text, sizeof text, english ? "%.3f dBm\n%.3fe%d Hz" : "%.3f дБм\n%.3fe%d Гц", level, scaled, exponent);
  return text;
}

double grTraceBase(const Globals* g, int graph, const GraphSlot& slot) {
  if (!IsInstance(g) || !validGraph(graph)) return 0;
  const double base = slot.vOffset * g->graphs[graph].yUnit;
  return graph == GRAPH_TIME && slot.signal && isPhaseChannel(g, *slot.signal) ? base + 1.0 : base;
}

int grRefresh(Globals* g, int graph, SignalRec* s) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  // A graph without slots is left as it is: whoever removes its last signal
  // deletes that signal's plots.
  if (gr.slotCount <= 0) return 0;
  if (!s) {
    grDelete(g, graph, -1);
    if (graph == GRAPH_HISTOGRAM) {
      // The histograms drawn next gather their X range afresh.
      gr.histXMin = 100;
      gr.histXMax = -100;
      ui::clearAxisItems(gr.gpPanel, gp_uir::GP_GRAPH, ui::VAL_XAXIS);
    }
  }
  for (int k = 0; k < slotsInUse(gr); ++k) {
    SignalRec* signal = gr.slots[k].signal;
    if (!signal || (s && signal != s)) continue;
    if (s) grDelete(g, graph, k);
    switch (graph) {
      case GRAPH_TIME: grRefreshOSC(g, signal); break;
      case GRAPH_SPECTRUM: grRefreshFFT(g, signal); break;
      default: grRefreshGST(g, signal); break;
    }
  }
  ui::refreshGraph(gr.gpPanel, gp_uir::GP_GRAPH);
  crRefresh(g, graph);
  ui::processDrawEvents();
  return 0;
}

int grRefreshOSC(Globals* g, SignalRec* s) {
  if (!IsInstance(g)) return -1;
  const int k = sgSlotOf(g, GRAPH_TIME, s);
  if (k < 0) return -1;
  GraphRec& gr = g->graphs[GRAPH_TIME];
  GraphSlot& slot = gr.slots[k];
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const int panel = gr.gpPanel;
  const VisibleWindow w = windowOf(g, GRAPH_TIME);
  double d = (w.right - w.left) / kDivisions;

  const SampleFileRec& f = s->files[kTimeGroup];
  if (!f.valid) return 0;
  scaleY(gr);

  // The trace, its texts and its handle, when the stored record belongs to
  // the time base and can be read; the axes and the time text follow the
  // time base in any case.
  gr.readCount = gr.winSpan;
  gr.readStep = 1.0;
  std::vector<double> read;
  ValueRange range{};
  // A record just taken is shown from the store's memory as it is.
  ui::PlotValues shared;
  const bool drawable = drawableRange(s->range) && matchesAxis(f, ax);
  if (drawable) shared = dtReadShared(g, s, kTimeGroup, 0, gr.winStart, &gr.readCount, &gr.readStep, &range);
  const bool drawn =
      drawable && (shared ||
                   dtReadInto(g, s, kTimeGroup, 0, gr.winStart, &gr.readCount, &gr.readStep, roomIn(read), &range));
  if (drawn) {
    if (!shared) {
      read.resize(gr.readCount);
      shared = ui::shareValues(std::move(read));
    }
    if (slot.shown) drawTimeTrace(g, s, k, shared, range, w.left);
    deletePlot(panel, gp_uir::GP_GRAPH, slot.plots[1].plot);
    grDrawScaleText(g, k);
    if (g->workMode != 0 && s->kind == kChannelSignal && s->channel) drawReferenceValue(g, s, k, w.left);
    placeHandle(gr, slot);
  }

  deletePlot(panel, gp_uir::GP_GRAPH, gr.timeText);
  const std::string timeText = strFormat(kFormatEngineering, &d, 3, inLanguage(g, "с/дел", "s/seg"));
  const double bottom = (gr.yPos - gr.ySteps) * gr.yZoom * gr.yUnit;
  const int h = plotGraphText(g, panel, w.right, bottom, timeText, kWhite);
  gr.timeText = h > 0 ? h : 0;
  // One hundredth of a division of room at the left.
  ui::setAxisScalingMode(panel, gp_uir::GP_GRAPH, ui::VAL_XAXIS, ui::VAL_MANUAL, w.left - d / 100, w.right);

  gr.readStep = 1.0;
  return 0;
}

int grRefreshFFT(Globals* g, SignalRec* s) {
  if (!IsInstance(g)) return -1;
  const int k = sgSlotOf(g, GRAPH_SPECTRUM, s);
  if (k < 0) return -1;
  GraphRec& gr = g->graphs[GRAPH_SPECTRUM];
  GraphSlot& slot = gr.slots[k];
  const GraphAxis& ax = g->config.axes[GRAPH_SPECTRUM];
  const int panel = gr.gpPanel;
  const SampleFileRec& f = s->files[kSpectrumGroup];
  if (!f.valid || !slot.shown) return 0;
  scaleY(gr);
  // The X axis over the visible window, as the zooms and the scrolling
  // leave it: the whole spectrum at zoom 1.
  const VisibleWindow w = windowOf(g, GRAPH_SPECTRUM);
  ui::setAxisScalingMode(panel, gp_uir::GP_GRAPH, ui::VAL_XAXIS, ui::VAL_MANUAL, w.left, w.right);
  // Draw events only: a nested callback must not start a redraw inside
  // this one (the store's reads are not re-entrant).
  ui::processDrawEvents();

  if (!matchesAxis(f, ax)) return 0;
  gr.readCount = gr.winSpan;
  gr.readStep = 1.0;
  std::vector<double> read;
  // A spectrum just built is shown from the store's memory as it is.
  ui::PlotValues trace = dtReadShared(g, s, kSpectrumGroup, 0, gr.winStart, &gr.readCount, &gr.readStep);
  if (!trace && dtReadInto(g, s, kSpectrumGroup, 0, gr.winStart, &gr.readCount, &gr.readStep, roomIn(read)) &&
      gr.readCount > 0) {
    read.resize(gr.readCount);
    trace = ui::shareValues(std::move(read));
  }
  if (trace && gr.readCount > 0) {
    const double* values = trace->data();
    const double df = ax.dt;
    const double x0 = visibleWindow(gr, ax).left;
    const double dx = gr.readStep * df;
    keepPlot(panel, slot.plots[kTracePlot].plot,
             ui::plotSharedWaveform(panel, gp_uir::GP_GRAPH, trace, 1.0, 0.0, x0, dx, ui::VAL_THIN_LINE,
                                    ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, s->colour));
    // The first of equal maxima.
    double max = 0, min = 0;
    std::size_t imax = 0, imin = 0;
    if (MaxMin1D(values, gr.readCount, &max, &imax, &min, &imin) == ANALYSIS_OK && gr.maxNote > 0) {
      const double fm = imax * dx + x0;
      const int note = gr.maxNote;
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_XVALUE, fm + 7 * dx);
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_YVALUE, max);
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_XOFFSET, 0);
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_YOFFSET, 0);
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_CAPTION_COLOR, kMaxNoteColour);
      ui::setAnnotationAttribute(panel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_CAPTION, grMaxText(max, fm, g->language != 0));
    }
  }
  gr.readStep = 1.0;
  return 0;
}

int grDelete(Globals* g, int graph, int slot) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  if (slot != -1 && (slot < 0 || slot >= SLOTS_PER_GRAPH)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int panel = gr.gpPanel;
  auto hideHandle = [panel](const GraphSlot& s) {
    if (s.posHandle > 0) ui::setCtrlAttribute(panel, s.posHandle, ui::ATTR_VISIBLE, 0);
  };
  if (slot == -1) {
    ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, -1, ui::VAL_DELAYED_DRAW);
    if (gr.hstPanel > 0) ui::deleteGraphPlot(gr.hstPanel, gp_uir::HST_GRAPH, -1, ui::VAL_DELAYED_DRAW);
    for (GraphSlot& s : gr.slots) {
      for (PlotRec& p : s.plots) p.plot = 0;
      hideHandle(s);
    }
    gr.timeText = 0;
    gr.navRect = 0;
  } else {
    GraphSlot& s = gr.slots[slot];
    for (PlotRec& p : s.plots) deletePlot(panel, gp_uir::GP_GRAPH, p.plot);
    if (gr.hstPanel > 0) ui::refreshGraph(gr.hstPanel, gp_uir::HST_GRAPH);
    hideHandle(s);
  }
  ui::refreshGraph(panel, gp_uir::GP_GRAPH);
  if (gr.hstPanel > 0) ui::refreshGraph(gr.hstPanel, gp_uir::HST_GRAPH);
  return 0;
}

int ptDelete(Globals* g, SignalRec* s, int record) {
  if (!IsInstance(g) || !s) return 0;
  if (record < 0 || record >= SLOT_PLOTS) return -1;
  const int k = sgSlotOf(g, GRAPH_TIME, s);
  if (k < 0) return -1;
  GraphRec& gr = g->graphs[GRAPH_TIME];
  deletePlot(gr.gpPanel, gp_uir::GP_GRAPH, gr.slots[k].plots[record].plot);
  return 0;
}

int grRscr(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  gr.xZoom = 1;
  gr.winSpan = static_cast<uint32_t>(g->config.axes[graph].N);
  gr.winStart = 0;
  grSetX(g, graph);
  if (graph == GRAPH_TIME) {
    gr.yZoom = 1;
    gr.yHome = gr.yPos = 512;
    gr.yUnit = gr.ySteps > 0 ? 2.0 / gr.ySteps : 0.0;
  } else if (graph == GRAPH_SPECTRUM) {
    gr.yZoom = 1;
    gr.yUnit = gr.ySteps > 0 ? (gr.yMax - gr.yMin) / gr.ySteps : 0.0;
    const double home = gr.yUnit != 0 ? std::round(gr.yMax / gr.yUnit) : 0.0;
    gr.yHome = gr.yPos = std::isfinite(home) ? static_cast<int32_t>(std::clamp(home, -1e9, 1e9)) : 0;
  }
  if (graph != GRAPH_HISTOGRAM) grSetY(g, graph);
  grRefresh(g, graph, nullptr);
  return 0;
}

int grMove0(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  for (int k = 0; k < slotsInUse(gr); ++k) gr.slots[k].vOffset = 0;
  grRefresh(g, graph, nullptr);
  return 0;
}

int grSetY(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  const GraphRec& gr = g->graphs[graph];
  if (gr.vScrollBar <= 0) return 0;
  // Value 0 stands for P = yHome + yHome / Z, the maximum for
  // P = yHome + (yHome - S) / Z; the value grows as the view moves down.
  ScrollBar_SetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_MAX, truncInt(gr.ySteps / gr.yZoom));
  ScrollBar_SetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_VALUE,
                         truncInt((gr.yHome - gr.yPos) + gr.yHome / gr.yZoom));
  return 0;
}
