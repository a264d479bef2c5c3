// The pulse measurements window: the measurement, its table and result
// boxes, the markers on the time graph, the peak and valley lines, the
// windows' toolbar callback and the signal rings (see pulse_window.h).
#include "gp/pulse_window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bp.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/one_at_a_time.h"
#include "data/progress.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/msr_window.h"
#include "gp/signals.h"
#include "gp/fft.h"
#include "gp/store.h"
#include "gp/run.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "zul_analys.h"
#include "zul_graph.h"

namespace {

// The measurement table's signal column.
constexpr int kSignalColumn = 2;

// Plot records of a time-graph slot.
constexpr int kPulsePlot = 2, kPhasePlot = 3, kDelayPlot = 4;
// Marked points of a pulse: the 50 % crossings of both edges, its start.
constexpr int kLead50 = 1, kTrail50 = 7, kStart = 13;

constexpr int kTable = gp_uir::IMP_TABLE;
constexpr int kColumns = 7;
constexpr int kPeakColour = 0xFFFFFF;

double nan() { return analysis::NotANumber(); }

// ---- checked conversions ----

// A double toward the nearest whole number (halves away from zero), as an
// integer; false for a value that is no finite number or lies past 2^53.
bool roundToIndex(double v, int64_t* out) {
  if (!std::isfinite(v)) return false;
  const double r = analysis::RoundRealToNearestInteger(v);
  if (!(std::fabs(r) <= 0x1p53)) return false;
  *out = static_cast<int64_t>(r);
  return true;
}
// The same truncated toward zero.
bool truncToIndex(double v, int64_t* out) {
  if (!std::isfinite(v)) return false;
  const double r = std::trunc(v);
  if (!(std::fabs(r) <= 0x1p53)) return false;
  *out = static_cast<int64_t>(r);
  return true;
}

// ---- signals and boxes ----

bool liveSignal(Globals* g, const SignalRec* s) { return s && sgPoolSignal(g, sgPoolIndex(g, s)) == s; }

// The signal's slot on the time graph, -1 when it has none there.
int timeSlot(Globals* g, const SignalRec* s) { return sgSlotOf(g, GRAPH_TIME, s); }

// A time record the measurement can take: valid, holding a sample, at the
// time graph's sample period.
bool usableRecord(const Globals* g, const SignalRec* s) {
  const SampleFileRec& f = s->files[0];
  return f.valid && f.count >= 1 && f.step == g->config.axes[GRAPH_TIME].dt;
}

double boxValue(const ToolItem& it) {
  double v = 0;
  if (!hasValueBox(it) || ui::getCtrlVal(it.valuePanel, it.valueCtrl, v) < 0) return 0;
  return v;
}
void setBox(const ToolItem& it, double v) {
  if (hasValueBox(it)) ui::setCtrlVal(it.valuePanel, it.valueCtrl, v);
}

// The capacity in its box, held to 1 .. the box's maximum, and to what the
// table and the finder can take (capacity + 1 rows and records).
int capacityFromBox(Globals* g) {
  const ToolItem& it = g->tbPulseSearch[PSEARCH_TB_CAPACITY];
  double v = boxValue(it), max = double(INT_MAX);
  if (hasValueBox(it)) ui::getCtrlAttribute(it.valuePanel, it.valueCtrl, ui::ATTR_MAX_VALUE, max);
  max = std::min({std::isnan(max) ? 1.0 : max, double(ui::kMaxTableRows - 1), double(INT_MAX - 1)});
  if (!(v >= 1)) v = 1;
  v = std::min(v, std::max(1.0, max));
  return static_cast<int>(v);
}

bool toggleOn(const ToolItem& it) {
  int v = 0;
  return it.toolbar > 0 && toolbar::getItemVal(it.toolbar, it.position, v) == 0 && v != 0;
}

// The signal's pulse records resized to n; false (the signal holding none)
// when the memory cannot be had.
bool resizePulses(SignalRec* s, int n) {
  void* p = std::realloc(s->pulses, sizeof(PulseRec) * std::size_t(n));
  if (!p) {
    std::free(s->pulses);
    s->pulses = nullptr;
    s->pulseCount = 0;
    return false;
  }
  s->pulses = static_cast<PulseRec*>(p);
  if (s->pulseCount > n - 1) s->pulseCount = 0;
  return true;
}

// ---- the measurement ----

// A measurement's run: the busy flag, the time graph's read step back to 1
// and the releases that waited for its end, on every way out.
class Run {
 public:
  explicit Run(Globals* g) : g_(g), busy_(&g->impBusy) {}
  ~Run() {
    g_->graphs[GRAPH_TIME].readStep = 1.0;
    for (PulseRec* p : g_->impDeferred.waiting) std::free(p);
    g_->impDeferred.waiting.clear();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

 private:
  Globals* g_;
  OneAtATime busy_;
};

// The storage of the windows' values, kept from record to record (the
// measured signal's and the reference's) until the pulse window closes.
std::vector<double>& keptValues(int which) {
  static std::vector<double> kept[2];
  return kept[which];
}
// How often the kept storage was given back: a measurement during which the
// window closed lets its storage go with it.
unsigned keptReleases = 0;

// The window's values read from a signal's record, in kept storage while
// the window lasts.  releases: keptReleases when the measurement began.
struct Window {
  Window(int which, unsigned releases) : which(which), values(std::move(keptValues(which))), releases(releases) {}
  ~Window() {
    if (releases == keptReleases && values.capacity() > keptValues(which).capacity())
      keptValues(which) = std::move(values);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  int which;
  std::vector<double> values;
  unsigned releases;
  double spacing = 1.0;
  double t0 = 0;  // the time of the first value, s
  // The values read: in `values`, or in the store's copy of the record in
  // memory, which `kept` holds.
  std::span<const double> view;
  ui::PlotValues kept;
};

// Reads count samples of the record from sample first on, held to the
// record; false when nothing could be read.
bool readWindow(Globals* g, SignalRec* s, int64_t first, int64_t count, Window& w) {
  const int64_t records = s->files[0].count;
  const int64_t from = std::clamp<int64_t>(first, 0, records);
  const int64_t to = std::clamp<int64_t>(first + count, from, records);
  if (to <= from) return false;
  std::uint32_t got = std::uint32_t(to - from);
  // A window of a record the store keeps in memory is read there, without
  // a copy, where the read would deliver the samples themselves (a short
  // window is read interpolated).
  if (!(got <= ITP_MAX && g->config.interpOn != 0)) {
    std::uint32_t whole = std::uint32_t(records);
    double spacing = 1.0;
    w.kept = dtReadShared(g, s, 0, 1, 0, &whole, &spacing);
    if (w.kept && spacing == 1.0 && std::uint64_t(to) <= w.kept->size()) {
      w.spacing = 1.0;
      w.view = std::span<const double>(w.kept->data() + from, got);
      return true;
    }
    w.kept.reset();
  }
  const bool ok = dtReadInto(g, s, 0, 1, std::uint32_t(from), &got, &w.spacing, [&w](std::size_t k) -> double* {
    try {
      w.values.resize(k);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    return w.values.data();
  });
  if (!ok || got == 0) return false;
  w.values.resize(std::min<std::size_t>(got, w.values.size()));
  w.view = w.values;
  return !w.values.empty();
}

double meanOf(const Window& w) {
  double m = 0;
  return analysis::Mean(w.view, &m) == 0 ? m : 0.0;
}

// One pass of the finder over the window into the signal's records.  The
// finder yields to the window events; a signal whose records were released
// meanwhile (its ring changed, it was deleted) keeps none, and the pass
// reports false.
bool findPulses(Globals* g, SignalRec* s, const Window& w, double zero, int capacity, int trace) {
  PulseRec* records = s->pulses;
  const double step = w.spacing * g->config.axes[GRAPH_TIME].dt;
  const double minWidth = boxValue(g->tbPulseSearch[PSEARCH_TB_MIN_WIDTH]);
  const double amplitude = boxValue(g->tbPulseSearch[PSEARCH_TB_AMPLITUDE]);
  const int found = zul_AnalysPulse(g->impPolarity, w.view.data(), int(w.view.size()), step, w.t0,
                                    minWidth, zero, amplitude, records, capacity, trace, &g->stopFlag,
                                    [g] { procSTATUS(g); });
  if (!liveSignal(g, s) || s->pulses != records) return false;
  s->pulseCount = std::clamp(found, 0, capacity);
  return true;
}

void setResults(Globals* g, double v) {
  for (int k : {PMORE_TB_PERIOD, PMORE_TB_DUTY, PMORE_TB_PHASE, PMORE_TB_DELAY}) setBox(g->tbPulseMore[k], v);
}

// The table's rows: the average in row 1, pulse i in row i + 1.
void fillTable(Globals* g, SignalRec* s, int capacity) {
  const int panel = g->impPanel;
  if (panel <= 0) return;
  const int count = s->pulseCount;
  if (ui::insertTableRows(panel, kTable, 1, capacity + 1) < 0) return;
  ui::setTableRowLabelsShown(panel, kTable, 1);
  PulseRec& avg = s->pulses[capacity];
  avg.topLevel = avg.width50 = avg.tLead50 = avg.riseTime = avg.fallTime = avg.overshoot = avg.overshootTime = 0;
  const double share = 1.0 / count;
  auto cell = [&](int column, int row, int mode, double* value, int digits) {
    ui::setTableCellVal(panel, kTable, column, row, strFormat(mode, value, digits));
  };
  for (int i = 1; i <= count; ++i) {
    PulseRec& p = s->pulses[i - 1];
    const int row = i + 1;
    ui::setTableRowLabel(panel, kTable, row, std::to_string(i));
    cell(1, row, kFormatDecimal, &p.topLevel, 4);
    avg.topLevel += std::fabs(p.topLevel) * share;
    cell(2, row, kFormatEngineering, &p.width50, 3);
    avg.width50 += p.width50 * share;
    cell(3, row, kFormatEngineering, &p.tLead50, 2);
    cell(4, row, kFormatEngineering, &p.riseTime, 2);
    avg.riseTime += p.riseTime * share;
    cell(5, row, kFormatEngineering, &p.fallTime, 2);
    avg.fallTime += p.fallTime * share;
    if (p.overshootTime == 0) p.overshoot = 0;
    cell(6, row, kFormatDecimal, &p.overshoot, 4);
    avg.overshoot += std::fabs(p.overshoot) * share;
    cell(7, row, kFormatEngineering, &p.overshootTime, 2);
    avg.overshootTime += p.overshootTime * share;
  }
  ui::setTableRowLabel(panel, kTable, 1, inLanguage(g, "Ср.", "Med."));
  ui::setTableRowMark(panel, kTable, 1, 1);
  cell(1, 1, kFormatDecimal, &avg.topLevel, 4);
  cell(2, 1, kFormatEngineering, &avg.width50, 3);
  cell(4, 1, kFormatEngineering, &avg.riseTime, 2);
  cell(5, 1, kFormatEngineering, &avg.fallTime, 2);
  cell(6, 1, kFormatDecimal, &avg.overshoot, 4);
  cell(7, 1, kFormatEngineering, &avg.overshootTime, 2);
}

void redrawMarkers(Globals* g) {
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  if (gr.gpPanel > 0) ui::refreshGraph(gr.gpPanel, gp_uir::GP_GRAPH);
}

void measure(Globals* g) {
  const unsigned releases = keptReleases;
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const double dt = ax.dt;
  // 1. The measured signal.
  SignalRec* s = impMeasuredSignal(g);
  if (!s || !usableRecord(g, s)) return;

  // 2. The window: first = round(t1 / dt) - k0, n = round(t2 / dt) -
  // round(t1 / dt), held to the record.
  int64_t r1 = 0, r2 = 0;
  int64_t first = 0, n = 0;
  double t0 = g->impInterval.t1;
  if (roundToIndex(g->impInterval.t1 / dt, &r1) && roundToIndex(g->impInterval.t2 / dt, &r2)) {
    first = r1 - grFirstSample(g, GRAPH_TIME);
    n = r2 - r1;
    const int64_t records = s->files[0].count;
    const int64_t from = std::clamp<int64_t>(first, 0, records);
    const int64_t to = std::clamp<int64_t>(first + std::max<int64_t>(n, 0), from, records);
    r1 += from - first;
    t0 += double(from - first) * dt;
    first = from;
    n = to - from;
  }
  if (n >= ANALYSIS_LIMIT) {
    MessageforOperatorOK(g, "%s",
                         inLanguage(g, "Невозможно измерить импульсы для данного объема данных.",
                                    "It is impossible to execute pulse measurement for this data size."));
    return;
  }

  // 3. The table emptied; the window read.
  if (g->impPanel > 0) ui::deleteTableRows(g->impPanel, kTable, 1, -1);
  Window w(0, releases);
  if (n <= 0 || !readWindow(g, s, first, n, w)) {
    MessageforOperatorOK(g, inLanguage(g, "Нет данных %s", "No data %s"), s->name);
    return;
  }
  g->graphs[GRAPH_TIME].readStep = w.spacing;
  w.t0 = t0;
  const int count = int(w.view.size());
  g->impOrigin = double(r1) * dt;
  g->impStep = w.spacing * dt;

  // 4. The search parameters and the records.
  const int capacity = capacityFromBox(g);
  const double zero = boxValue(g->tbPulseSearch[PSEARCH_TB_ZERO]);
  if (!resizePulses(s, capacity + 1)) return;

  // 5, 6. The first pass.
  std::string text = inLanguage(g, std::string("Измерение импульсов ") + s->name,
                                std::string(s->name) + " Pulse measurement executing");
  procSTART(g, PROC_PULSES, count, text.c_str(), s->colour);
  if (!findPulses(g, s, w, zero, capacity, 0)) return;

  // 7. Its markers; the results not known yet.
  grRefreshIMP(g, s, 0);
  redrawMarkers(g);
  setResults(g, nan());
  if (s->pulseCount == 0) return;

  // 8 to 10. The table.
  fillTable(g, s, capacity);

  // 11. Period and duty ratio.
  const int pulses = s->pulseCount;
  const double P = impPeriod(s, g, g->impPolarity);
  if (pulses > 2) {
    double sum = 0;
    for (int i = 1; i < pulses; ++i) sum += s->pulses[i].width50;
    const double width = sum / (pulses - 1);
    setBox(g->tbPulseMore[PMORE_TB_DUTY], width != 0 ? P / width : nan());
    setBox(g->tbPulseMore[PMORE_TB_PERIOD], P);
  }

  // 12. The second pass, about the record's mean, with the starts traced.
  // The capacity is read again, held to the records there are.
  const int capacity2 = std::min(capacityFromBox(g), capacity);
  if (!findPulses(g, s, w, meanOf(w), capacity2, 1)) return;

  // 13. The reference's pass over the same window.
  SignalRec* ref = impReferenceSignal(g);
  if (!ref || !usableRecord(g, ref)) return;
  Window rw(1, releases);
  if (!readWindow(g, ref, first, n, rw)) return;
  rw.t0 = t0;
  g->graphs[GRAPH_TIME].readStep = rw.spacing;
  text = inLanguage(g, std::string("Измерение импульсов ") + ref->name,
                    std::string(ref->name) + " Pulse measurement executing");
  procSTART(g, PROC_PULSES, int(rw.view.size()), text.c_str(), ref->colour);
  if (!resizePulses(ref, capacity + 1)) return;
  if (!findPulses(g, ref, rw, meanOf(rw), capacity2, 1)) return;
  // The measured records may have gone with the reference's pass.
  if (!liveSignal(g, s) || !s->pulses) return;

  // 14, 15. The delay.
  const int refCount = ref->pulseCount;
  if (refCount <= 2) {
    setBox(g->tbPulseMore[PMORE_TB_DELAY], nan());
    return;
  }
  const bool refRising = g->impRefEdge == 0, measRising = g->impMeasEdge == 0;
  const double refEdge = refRising ? ref->pulses[1].tLead50 : ref->pulses[0].tTrail50;
  g->impDelayMark[0] = -1;
  g->impDelayMark[2] = refRising ? 1 : 0;
  g->impDelayMark[3] = refRising ? kLead50 : kTrail50;
  for (int k = 0; k < s->pulseCount; ++k) {
    const PulseRec& p = s->pulses[k];
    const double edge = measRising ? p.tLead50 : p.tTrail50;
    if (edge >= refEdge) {
      setBox(g->tbPulseMore[PMORE_TB_DELAY], edge - refEdge);
      g->impDelayMark[0] = k;
      g->impDelayMark[1] = measRising ? kLead50 : kTrail50;
      grRefreshIMP(g, s, 2);
      grRefreshIMP(g, ref, 2);
      break;
    }
  }

  // 16, 17. The phase, when both periods agree within 2 %.
  const double Pref = impPeriod(ref, g, g->impPolarity);
  int64_t whole = 1;
  if (std::fabs(Pref - P) < 0.02 * Pref && truncToIndex(Pref - P, &whole) && whole == 0) {
    setBox(g->tbPulseMore[PMORE_TB_PHASE], impPhase(g, s, ref, Pref, g->impPolarity));
    if (s != ref) grRefreshIMP(g, s, 1);
    grRefreshIMP(g, ref, 1);
  }
  redrawMarkers(g);
}

// ---- markers ----

// The markers of plot record `record` of the signal deleted; then, when the
// toggle is on and the signal's trace is shown with pulses, from..from+count
// drawn at `point`.
void drawMarkers(Globals* g, SignalRec* s, int record, const ToolItem& toggle, int64_t from, int64_t count,
                 int point) {
  ptDelete(g, s, record);
  const int k = timeSlot(g, s);
  if (k < 0 || !toggleOn(toggle) || !s->files[0].valid || !s->pulses) return;
  GraphRec& gr = g->graphs[GRAPH_TIME];
  GraphSlot& slot = gr.slots[k];
  if (!slot.shown || s->pulseCount <= 0) return;
  if (from < 0 || from >= s->pulseCount) return;
  count = std::min<int64_t>(count, s->pulseCount - from);
  if (count <= 0 || !std::isfinite(s->range) || s->range == 0) return;
  const double step = g->impStep > 0 ? g->impStep : g->config.axes[GRAPH_TIME].dt;
  const int plot = zul_graphPulse(gr.gpPanel, gp_uir::GP_GRAPH, s->pulses + from, int(count), step, g->impOrigin,
                                  1.0 / s->range, grTraceBase(g, GRAPH_TIME, slot), point, s->colour);
  slot.plots[record].plot = plot > 0 ? plot : 0;
}

// The pulse index a double of the window's state stands for; -1 for none.
int64_t pulseIndex(double v) {
  int64_t i = -1;
  return truncToIndex(v, &i) ? i : -1;
}

// The ring of an event, and the signal its chosen item stands for when it
// has a slot on the time graph.
bool isRing(const ToolItem& it, int panel, int control) {
  return it.valuePanel > 0 && it.valuePanel == panel && it.valueCtrl == control;
}
// A measurement row's signal cell: "C1", "C1(C2)" with a reference, "-"
// for none.
void showRowSignals(Globals* g, int row) {
  if (g->msrPanel <= 0) return;
  const MsrRow& r = g->msrRows[row];
  std::string text = r.measSignal ? r.measSignal->name : "";
  if (r.refSignal) {
    text += '(';
    text += r.refSignal->name;
    text += ')';
  }
  ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, kSignalColumn, row, text.empty() ? std::string("-") : text);
}

SignalRec* chosenSignal(Globals* g, int panel, int control) {
  int index = -1;
  ui::Value v;
  if (ui::getCtrlIndex(panel, control, index) < 0 || index < 0 || ui::getValueFromIndex(panel, control, index, v) < 0 ||
      !std::holds_alternative<int>(v))
    return nullptr;
  SignalRec* s = sgPoolSignal(g, std::get<int>(v));
  return s && s->slotNo[GRAPH_TIME] > 0 ? s : nullptr;
}

// The previously chosen signal of a pulse ring loses its markers and its
// records.
void dropSignal(Globals* g, SignalRec* s) {
  if (!liveSignal(g, s)) return;
  for (int record : {kPulsePlot, kPhasePlot, kDelayPlot}) ptDelete(g, s, record);
  impReleasePulses(g, s);
}

bool isItem(const ToolItem& it, int toolbar, int position) {
  return it.toolbar > 0 && it.toolbar == toolbar && it.position == position;
}

// One button of an edge pair pressed: it goes, its twin comes.
void swapEdge(ToolItem* items, int pressed, int twin) {
  items[pressed].shown = 0;
  items[twin].shown = 1;
  if (items[pressed].toolbar > 0) toolbar::activateItem(items[pressed].toolbar, items[pressed].position, 0, 0);
  if (items[twin].toolbar > 0) toolbar::activateItem(items[twin].toolbar, items[twin].position, 1, 1);
}

}  // namespace

PulseStore::~PulseStore() {
  for (PulseRec* p : waiting) std::free(p);
  for (int k = 0; pool && k < 3 * SIGNALS_PER_KIND; ++k) {
    std::free(pool[k].pulses);
    pool[k].pulses = nullptr;
  }
}

void impReleasePulses(Globals* g, SignalRec* s) {
  if (!s) return;
  PulseRec* p = s->pulses;
  s->pulses = nullptr;
  s->pulseCount = 0;
  if (!p) return;
  if (IsInstance(g) && g->impBusy) {
    try {
      g->impDeferred.waiting.push_back(p);
      return;
    } catch (const std::bad_alloc&) {
      // No room to keep it: it stays allocated until the instance ends
      // rather than be freed under the running search.
      return;
    }
  }
  std::free(p);
}

SignalRec* impMeasuredSignal(Globals* g) {
  if (!IsInstance(g) || !liveSignal(g, g->impSignal) || timeSlot(g, g->impSignal) < 0) return nullptr;
  return g->impSignal;
}
SignalRec* impReferenceSignal(Globals* g) {
  if (!IsInstance(g) || !liveSignal(g, g->impRefSignal) || timeSlot(g, g->impRefSignal) < 0) return nullptr;
  return g->impRefSignal;
}

int BuildIMP(Globals* g) {
  if (!IsInstance(g) || g->impBusy) return 0;
  Run run(g);
  measure(g);
  return 0;
}

double impPeriod(const SignalRec* s, const Globals* g, int polarity) {
  if (!s || !s->pulses || s->pulseCount < 3 || !g) return nan();
  const PulseRec* p = s->pulses;
  const int count = s->pulseCount;
  const double sign = p[1].topLevel > 0 ? 1.0 : -1.0;
  double v = 0;
  bool any = false;
  auto add = [&](double d) {
    v = any ? (v + d) / 2 : d;
    any = true;
  };
  if (polarity == 2) {
    int prev = 1;
    for (int k = 2; k < count; ++k) {
      if (!(p[k].topLevel * sign > 0)) continue;
      add(double(p[k].idx[kStart]) - double(p[prev].idx[kStart]));
      prev = k;
    }
  } else {
    for (int k = 2; k < count; ++k) add(double(p[k].idx[kStart]) - double(p[k - 1].idx[kStart]));
  }
  const double step = g->impStep > 0 ? g->impStep : g->config.axes[GRAPH_TIME].dt;
  return v * step;
}

double impPhase(Globals* g, const SignalRec* measured, const SignalRec* reference, double refPeriod, int polarity) {
  if (!IsInstance(g) || !measured || !reference || !measured->pulses || !reference->pulses) return nan();
  const int mc = measured->pulseCount, rc = reference->pulseCount;
  if (mc < (polarity == 2 ? 5 : 3)) return nan();
  const double dt = g->impStep > 0 ? g->impStep : g->config.axes[GRAPH_TIME].dt;
  int64_t Ps = 0;
  if (!(dt > 0) || !truncToIndex(refPeriod / dt, &Ps)) return nan();
  const PulseRec* m = measured->pulses;
  const PulseRec* r = reference->pulses;
  auto start = [](const PulseRec& p) { return int64_t(p.idx[kStart]); };
  auto onePeriod = [Ps](int64_t from, int64_t to) {
    const int64_t d = to - from - Ps;
    return d >= -PHASE_SPACING_TOL && d <= PHASE_SPACING_TOL;
  };
  // The reference pulse that starts one period after its predecessor.
  int j = 1;
  while (j < rc && !onePeriod(start(r[j - 1]), start(r[j]))) ++j;
  if (j >= rc) return nan();
  const double sign = r[j].topLevel >= 0 ? 1.0 : -1.0;
  // The measured pulse likewise, of the reference's sign, after it.
  int k = 1;
  while (k < mc && !(onePeriod(start(m[k - 1]), start(m[k])) && m[k].topLevel * sign >= 0 && start(m[k]) > start(r[j])))
    ++k;
  if (k >= mc) return nan();
  g->impPhaseFirst[0] = k;
  g->impPhaseFirst[1] = j;
  double sum = 0;
  int pairs = 0;
  while (k < mc && j < rc) {
    while (k < mc && m[k].topLevel * sign < 0) ++k;
    if (k >= mc) return nan();
    while (j < rc && r[j].topLevel * sign < 0) ++j;
    if (j >= rc) return nan();
    sum += double(start(m[k]) - start(r[j]));
    ++pairs;
    ++k;
    ++j;
  }
  if (pairs == 0) return nan();
  double phase = sum / pairs * 360.0 * dt / refPeriod;
  if (phase >= 180) phase -= 360;
  else if (phase <= -180) phase += 360;
  return phase;
}

int grRefreshIMP(Globals* g, SignalRec* s, int mode) {
  if (!IsInstance(g) || !s || mode < -1 || mode > 2) return 0;
  const bool measured = s == g->impSignal, reference = s == g->impRefSignal;
  if (mode == 0 || mode == -1) {
    const int64_t count = s->pulses ? s->pulseCount : 0;
    drawMarkers(g, s, kPulsePlot, g->tbPulse[PULSE_TB_MARKS], 0, count, 0);
  }
  // The phase and delay markers of a signal that is both the measured and
  // the reference one are not drawn.
  if (measured && reference) return 0;
  if (mode == 1 || mode == -1) {
    ptDelete(g, s, kPhasePlot);
    if (measured || reference) {
      const int64_t from = pulseIndex(g->impPhaseFirst[measured ? 0 : 1]);
      drawMarkers(g, s, kPhasePlot, g->tbPulseMore[PMORE_TB_PHASE_MARKS], from, s->pulseCount - from, kStart);
    }
  }
  if (mode == 2 || mode == -1) {
    ptDelete(g, s, kDelayPlot);
    if (measured || reference) {
      const int64_t index = pulseIndex(g->impDelayMark[measured ? 0 : 2]);
      const int64_t point = pulseIndex(g->impDelayMark[measured ? 1 : 3]);
      if (index >= 0 && point >= 0 && point <= 13)
        drawMarkers(g, s, kDelayPlot, g->tbPulseMore[PMORE_TB_DELAY_MARKS], index, 1, int(point));
    }
  }
  return 0;
}

void impReleaseWork() {
  for (int which : {0, 1}) keptValues(which) = std::vector<double>();
  ++keptReleases;
}

int PeakWave(Globals* g, int graph, int slot, const double* data, std::uint32_t n, int kind) {
  if (!IsInstance(g) || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM || slot < 0 || slot >= SLOTS_PER_GRAPH ||
      !data || n < 3 || (kind != 0 && kind != 1))
    return 0;
  const GraphRec& gr = g->graphs[graph];
  const GraphSlot& gs = gr.slots[slot];
  const GraphAxis& ax = g->config.axes[graph];
  const std::span<const double> x(data, n);
  double threshold = 0;
  if (analysis::Mean(x, &threshold) != 0) return 0;
  std::vector<double> locations, amplitudes;
  try {
    locations.resize(n);
    amplitudes.resize(n);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  std::size_t found = 0;
  if (analysis::PeakDetector(x, threshold, 3, kind, locations, amplitudes, &found) != 0 || found == 0) return 0;
  double gain = 1.0;
  if (graph == GRAPH_TIME && gs.signal && std::isfinite(gs.signal->range) && gs.signal->range != 0)
    gain = 1.0 / gs.signal->range;
  const double left = visibleWindow(gr, ax).left;
  const double dx = gr.readStep * ax.dt;
  const double y0 = grTraceBase(g, graph, gs);
  std::vector<double> xs(found), ys(found);
  for (std::size_t i = 0; i < found; ++i) {
    xs[i] = left + locations[i] * dx;
    ys[i] = amplitudes[i] * gain + y0;
  }
  const int plot = ui::plotXY(gr.gpPanel, gp_uir::GP_GRAPH, xs.data(), ys.data(), found, ui::VAL_THIN_LINE,
                              ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, kPeakColour);
  return plot > 0 ? plot : 0;
}

int IMPCallback(int toolbar, int position, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbar);
  if (!g) return 0;
  ToolItem* more = g->tbPulseMore;
  if (isItem(g->tbPulse[PULSE_TB_SEARCH], toolbar, position)) {
    const OperatorOperation operation(g, [=] { IMPCallback(toolbar, position, event, callbackData, 0, 0); });
    // A press while a search of a record's processing runs (the read-only
    // command's, which is no operation of its own) is ignored, and leaves
    // its run state alone.
    if (!operation.taken || g->impBusy) return 0;
    BuildIMP(g);
    procSTOP(g);
  } else if (isItem(g->tbPulse[PULSE_TB_SETTINGS], toolbar, position)) {
    if (g->bpImpSearch) bp_displayBP(g->bpImpSearch);
  } else if (isItem(g->tbPulse[PULSE_TB_MORE], toolbar, position)) {
    if (g->bpImpExtra) bp_displayBP(g->bpImpExtra);
  } else if (isItem(more[PMORE_TB_REF_RISING], toolbar, position)) {
    swapEdge(more, PMORE_TB_REF_RISING, PMORE_TB_REF_FALLING);
    g->impRefEdge = 1;
  } else if (isItem(more[PMORE_TB_REF_FALLING], toolbar, position)) {
    swapEdge(more, PMORE_TB_REF_FALLING, PMORE_TB_REF_RISING);
    g->impRefEdge = 0;
  } else if (isItem(more[PMORE_TB_MEAS_RISING], toolbar, position)) {
    swapEdge(more, PMORE_TB_MEAS_RISING, PMORE_TB_MEAS_FALLING);
    g->impMeasEdge = 1;
  } else if (isItem(more[PMORE_TB_MEAS_FALLING], toolbar, position)) {
    swapEdge(more, PMORE_TB_MEAS_FALLING, PMORE_TB_MEAS_RISING);
    g->impMeasEdge = 0;
  } else if (isItem(g->tbPulse[PULSE_TB_MARKS], toolbar, position)) {
    grRefreshIMP(g, impMeasuredSignal(g), 0);
    redrawMarkers(g);
  } else if (isItem(more[PMORE_TB_PHASE_MARKS], toolbar, position) ||
             isItem(more[PMORE_TB_DELAY_MARKS], toolbar, position)) {
    const int mode = isItem(more[PMORE_TB_PHASE_MARKS], toolbar, position) ? 1 : 2;
    grRefreshIMP(g, impMeasuredSignal(g), mode);
    grRefreshIMP(g, impReferenceSignal(g), mode);
    redrawMarkers(g);
  }
  return 0;
}

void signalRingsForget(Globals* g, const SignalRec* s) {
  if (!IsInstance(g) || !s) return;
  if (g->impSignal == s) g->impSignal = nullptr;
  if (g->impRefSignal == s) g->impRefSignal = nullptr;
  const int rows = msrRowCount(g);
  for (int row = 1; row <= MSR_MAX_ROWS; ++row) {
    MsrRow& r = g->msrRows[row];
    if (r.measSignal != s && r.refSignal != s) continue;
    if (r.measSignal == s) r.measSignal = nullptr;
    if (r.refSignal == s) r.refSignal = nullptr;
    if (row > rows) continue;
    // Its results were of the signal that went.
    showRowSignals(g, row);
    msrClearResults(g, row);
  }
}

int PADDCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // The pulse window's rings.
  const bool pulseRing = isRing(g->tbPulse[PULSE_TB_SIGNAL], panel, control);
  if (pulseRing || isRing(g->tbPulseMore[PMORE_TB_REFERENCE], panel, control)) {
    SignalRec*& chosen = pulseRing ? g->impSignal : g->impRefSignal;
    dropSignal(g, chosen);
    chosen = chosenSignal(g, panel, control);
    redrawMarkers(g);
    return 0;
  }
  // The measurement parameter window's rings.
  const bool measured = isRing(g->tbMsrParam[MSRP_TB_MEASURED], panel, control);
  const bool reference = isRing(g->tbMsrParam[MSRP_TB_REFERENCE], panel, control);
  if (!measured && !reference) return 0;
  const int row = g->msrCurrentRow;
  if (row < 1 || row > MSR_MAX_ROWS) return 0;
  MsrRow& r = g->msrRows[row];
  (measured ? r.measSignal : r.refSignal) = chosenSignal(g, panel, control);
  showRowSignals(g, row);
  const ToolItem& reset = g->tbMsr[MSR_TB_RESET];
  MSRCallback(reset.toolbar, reset.position, ui::EVENT_COMMIT, g, 0, 0);
  return 0;
}
