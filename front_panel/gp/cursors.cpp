// The measuring cursors of the time and spectrum graphs.
//
// A cursor either refers to a signal's trace (bound: it sits on the trace
// at a sample and shows that sample) or stands where it was put (free: it
// shows its own Y).  The graph control lets the operator drag its cursors
// anywhere; crXY snaps and binds them, crI shows them inside the view and
// writes the readouts, and the keepers, run after the control has finished
// with a cursor, put both cursors back where their records say.
#include "gp/cursors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "data/globals.h"
#include "data/record_queries.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "ui/graph.h"
#include "ui/ui.h"

int crDeferPanel = 0;

namespace {

constexpr int kPoolEntries = 3 * SIGNALS_PER_KIND;
constexpr int kChannelSignal = 0;
// A trace counts as nearest only within this many graph units of the point.
constexpr double kNearestReach = 1000.0;
// The readouts stand this many pixels left of the right edge: cursor 1,
// cursor 2, and the difference on the time graph and on the others.
constexpr double kReadoutPixels[2] = {290, 190};
constexpr double kDeltaPixelsTime = 90, kDeltaPixelsOther = 100;
// The readouts' height: this many pixels above the bottom (time graph) or
// below the top (the others).
constexpr double kReadoutRise = 50;
// Readouts one above the other stand this many pixels apart: their two
// lines and a gap.
constexpr int kReadoutPitch = 2 * ui::kGraphTextHeight + 4;
// A shown cursor stays this many steps inside the top and bottom edges.
constexpr double kEdgeSteps = 3;
// The phase of the second input reads from -90 degrees.
constexpr double kPhaseShift = 90;

bool cursorGraph(int graph) { return graph == GRAPH_TIME || graph == GRAPH_SPECTRUM; }


// The time graph while the trigger comes from a module input or the
// external input: its cursors work without the cursor tool.
bool triggerOnInput(const Globals* g, int graph) {
  return graph == GRAPH_TIME && g->config.triggerSource >= 1 && g->config.triggerSource <= 3;
}

double readStepOf(const GraphRec& gr) { return gr.readStep > 0 ? gr.readStep : 1.0; }

// The trace's gain: 1 / range on the time graph, 1 on the spectrum graph;
// a range that cannot scale a trace gives 0, as if the trace were flat.
double gainOf(int graph, const SignalRec* s) {
  if (graph != GRAPH_TIME || !s) return 1.0;
  return std::isfinite(s->range) && s->range > 0 ? 1.0 / s->range : 0.0;
}

// Sample index of the record, held inside 32 bits.
std::uint32_t sampleIndex(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

// The signal the cursor refers to, while it still has a slot on the graph;
// a signal that left the graph leaves the cursor free.
SignalRec* cursorSignal(Globals* g, int graph, CursorRec& cr) {
  if (cr.boundSignal && sgSlotOf(g, graph, cr.boundSignal) < 0) {
    cr.boundSignal = nullptr;
    cr.bound = 0;
    cr.boundSlot = -1;
  }
  if (cr.boundSignal) cr.boundSlot = sgSlotOf(g, graph, cr.boundSignal);
  return cr.boundSignal;
}

bool marked(int panel, int list, int item) {
  int mark = 0;
  return ui::getTreeItemAttribute(panel, list, item, ui::ATTR_MARK_STATE, mark) == 0 && mark != 0;
}

// X in graph units of p pixels left of the right edge.
double pixelsLeftOfRight(const GraphRec& gr, const GraphAxis& ax, double right, double p) {
  return gr.plotWidth > 0 ? right - p * gr.winSpan / gr.plotWidth * ax.dt : right;
}

void placeNote(int panel, int note, double x, double y, const char* text) {
  if (note <= 0) return;
  const int graph = gp_uir::GP_GRAPH;
  ui::setAnnotationAttribute(panel, graph, note, ui::ATTR_ANNOTATION_XVALUE, x);
  ui::setAnnotationAttribute(panel, graph, note, ui::ATTR_ANNOTATION_YVALUE, y);
  ui::setAnnotationAttribute(panel, graph, note, ui::ATTR_ANNOTATION_XOFFSET, 0);
  ui::setAnnotationAttribute(panel, graph, note, ui::ATTR_ANNOTATION_YOFFSET, 0);
  ui::setAnnotationAttribute(panel, graph, note, ui::ATTR_ANNOTATION_CAPTION, std::string(text));
}

// Both cursors of the graph back inside the view, the active one selected.
void keep(int graph) {
  const int panel = crDeferPanel;
  Globals* g = panel > 0 ? GetGlobals(nullptr, panel) : nullptr;
  if (!g) return;
  const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);
  const GraphRec& gr = g->graphs[graph];
  for (int n = 1; n <= 2; ++n) {
    const CursorRec& cr = gr.cursors[n - 1];
    const double x = std::clamp(cr.x, std::min(v.left, v.right), std::max(v.left, v.right));
    const double y = std::clamp(cr.y, std::min(v.bottom, v.top), std::max(v.bottom, v.top));
    ui::setGraphCursor(panel, gp_uir::GP_GRAPH, n, x, y);
    ui::processSystemEvents();
  }
  if (g->activeCursor == 1 || g->activeCursor == 2)
    ui::setActiveGraphCursor(panel, gp_uir::GP_GRAPH, g->activeCursor);
}

}  // namespace

bool grToolPresent(const GraphRec& gr, int tool) {
  return tool >= 0 && tool < int(std::size(gr.tools)) && gr.tools[tool].shown != 0 && gr.tools[tool].toolbar != 0;
}

bool grToolOn(const GraphRec& gr, int tool) { return grToolPresent(gr, tool) && gr.tools[tool].value != 0; }

int crXY(Globals* g, int graph, int cursor, double x, double y, int) {
  if (!IsInstance(g) || !cursorGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  if (!grToolOn(gr, TOOL_CURSORS) && !triggerOnInput(g, graph)) return 0;
  if (cursor != 0 && cursor != 1) return 0;
  CursorRec& cr = gr.cursors[cursor];
  const GraphAxis& ax = g->config.axes[graph];
  const int group = graph == GRAPH_SPECTRUM ? 1 : 0;
  const double r = readStepOf(gr);
  const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);

  // The sample of the window under the point.
  const double step = r * ax.dt;
  double i = step != 0 ? std::round((x - v.left) / step) : 0.0;
  if (!(i >= 0)) i = 0;
  if (i >= double(gr.winSpan)) i = gr.winSpan > 0 ? double(gr.winSpan - 1) : 0.0;
  const double xs = v.left + i * step;
  cr.xValue = xs;
  const std::uint32_t s = sampleIndex(ax.dt != 0 ? std::round((xs + ax.pretrigger) / ax.dt) : 0.0);

  // The nearest trace drawn, the later slot of equal distances.
  cr.boundSlot = 0;
  double best = kNearestReach;
  for (int j = 0; j < slotsInUse(gr); ++j) {
    const GraphSlot& slot = gr.slots[j];
    if (slot.plots[0].plot == 0 || !slot.signal) continue;
    const double value = dtReadOne(g, slot.signal, group, s);
    const double d = std::fabs(y - (value * gainOf(graph, slot.signal) + grTraceBase(g, graph, slot)));
    if (d <= best) {
      best = d;
      cr.boundSlot = j;
    }
  }

  // The binding list: the first marked signal on a graph decides.
  cr.bound = 0;
  const int list = cursor == 0 ? gp_uir::PK_RADIOGROUP1 : gp_uir::PK_RADIOGROUP2;
  for (int k = 0; k < kPoolEntries && gr.pkPanel > 0; ++k) {
    SignalRec* sig = sgPoolSignal(g, k);
    if (!sig || !sig->onGraph || !marked(gr.pkPanel, list, k)) continue;
    if (const int slot = sgSlotOf(g, graph, sig); slot >= 0) {
      cr.boundSlot = slot;
      cr.bound = 1;
    }
    break;
  }
  cr.boundSignal = cr.boundSlot >= 0 && cr.boundSlot < slotsInUse(gr) ? gr.slots[cr.boundSlot].signal : nullptr;
  if (!cr.boundSignal) cr.bound = 0;

  if (cr.bound) {
    cr.value = dtReadOne(g, cr.boundSignal, group, s);
  } else {
    cr.xValue = x;
    cr.value = y;
  }
  cr.x = cr.xValue;
  cr.y = cr.value;
  return crI(g, graph, cursor);
}

int crI(Globals* g, int graph, int cursor) {
  if (!IsInstance(g) || !cursorGraph(graph) || cursor < 0 || cursor > 2) return -1;
  GraphRec& gr = g->graphs[graph];
  const GraphAxis& ax = g->config.axes[graph];
  const int panel = gr.gpPanel;
  CursorRec& cr = gr.cursors[cursor];
  const double r = readStepOf(gr);
  const double zu = gr.yZoom * gr.yUnit;
  const GraphView v = graphView(g->graphs[graph], g->config.axes[graph]);

  // A bound cursor sits on its trace, whatever the trace's offset (and a
  // phase trace's unit above it).
  if (SignalRec* sigma = cursor < 2 ? cursorSignal(g, graph, cr) : nullptr; sigma && cr.bound) {
    const int k = sgSlotOf(g, graph, sigma);
    cr.y = grTraceBase(g, graph, gr.slots[k]) + cr.value * gainOf(graph, sigma);
  }

  if (cursor < 2) {
    double x = cr.x, y = cr.y;
    if (x <= v.left)
      x = v.left;
    else if (x >= v.right)
      x = v.right - r * ax.dt;
    if (y <= v.bottom)
      y = v.bottom + kEdgeSteps * zu;
    else if (y >= v.top)
      y = v.top - kEdgeSteps * zu;
    ui::setGraphCursor(panel, gp_uir::GP_GRAPH, cursor + 1, x, y);
    ui::processSystemEvents();
  }

  // The readouts' height inside the visible Y range.
  double bottom = v.bottom, top = v.top;
  if (graph != GRAPH_TIME) {
    int mode = 0;
    ui::getAxisScalingMode(panel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, mode, bottom, top);
  }
  const double rise = gr.plotHeight > 0 ? kReadoutRise * zu * gr.ySteps / gr.plotHeight : 0.0;
  const double noteY = graph == GRAPH_TIME ? bottom + rise : top - kReadoutRise * zu;

  const CursorRec& c1 = gr.cursors[0];
  const CursorRec& c2 = gr.cursors[1];
  // Cursor 1, cursor 2 and the difference, left to right.
  std::string texts[3];
  char text[128];
  for (int n = 1; n <= 2; ++n) {
    CursorRec& c = gr.cursors[n - 1];
    double shown = c.value;
    // The second input's phase in the amplitude-and-phase mode.
    const SignalRec* own = cursorSignal(g, graph, c);
    if (g->workMode != 0 && own && own->kind == kChannelSignal && own->channel && own->channel->input == 1)
      shown -= kPhaseShift;
    std::snprintf(text, sizeof text, " x%d = %.3e\n y%d = %.5f", n, c.xValue, n, shown);
    texts[n - 1] = text;
  }
  std::snprintf(text, sizeof text, "dx = %.3e\ndy = %.5f", std::fabs(c1.xValue - c2.xValue),
                std::fabs(c1.value - c2.value));
  texts[2] = text;
  const double deltaPixels = graph == GRAPH_TIME ? kDeltaPixelsTime : kDeltaPixelsOther;
  const double pixels[3] = {kReadoutPixels[0], kReadoutPixels[1], deltaPixels};
  const int notes[3] = {c1.annotation, c2.annotation, gr.deltaNote};
  // Side by side they take the pixels from cursor 1's place to the right
  // edge, a hundred for each; a plot narrower than that would push cursor
  // 1's readout into cursor 2's.
  if (gr.plotWidth >= kReadoutPixels[0]) {
    for (int k = 0; k < 3; ++k)
      placeNote(panel, notes[k], pixelsLeftOfRight(gr, ax, v.right, pixels[k]), noteY, texts[k].c_str());
  } else {
    // A plot too narrow for the three side by side: one above the other
    // where the difference stands, cursor 2 and then cursor 1 further from
    // the edge that the readouts stand off (up from the time graph's
    // bottom, down from the others' top).
    const double perPixel = gr.plotHeight > 0 ? (top - bottom) / gr.plotHeight : 0.0;
    const double away = graph == GRAPH_TIME ? perPixel : -perPixel;
    const double x = pixelsLeftOfRight(gr, ax, v.right, deltaPixels);
    for (int k = 0; k < 3; ++k)
      placeNote(panel, notes[k], x, noteY + (2 - k) * kReadoutPitch * away, texts[k].c_str());
  }
  return 0;
}

int crRefresh(Globals* g, int graph) {
  if (!IsInstance(g) || !cursorGraph(graph)) return 0;
  if (grToolOn(g->graphs[graph], TOOL_CURSORS)) {
    crI(g, graph, 0);
    crI(g, graph, 1);
  }
  if (triggerOnInput(g, graph)) crI(g, graph, 2);
  return 0;
}

void crKeepOSC(void*) { keep(GRAPH_TIME); }
void crKeepFFT(void*) { keep(GRAPH_SPECTRUM); }

int crLvlmod() { return 0; }

int CollbakPriwjazCursor(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  constexpr int kScreen = 6, kItems = 7;
  int first = kItems;
  for (int i = 0; i < kItems && first == kItems; ++i)
    if (marked(panel, control, i)) first = i;
  if (first >= kScreen) return 0;  // "Экран", or nothing marked
  const auto onGraph = [g](int k) {
    const SignalRec* s = sgPoolSignal(g, k);
    return s && s->onGraph;
  };
  int candidate = kScreen;
  if (g->graphs[GRAPH_TIME].slotCount == 1)
    for (int k = 0; k < kPoolEntries; ++k)
      if (onGraph(k)) {
        candidate = k;
        break;
      }
  if (onGraph(first)) candidate = first;
  // The lists hold one mark.
  for (int i = 0; i < kItems; ++i)
    ui::setTreeItemAttribute(panel, control, i, ui::ATTR_MARK_STATE, i == candidate ? 1 : 0);
  return 0;
}
