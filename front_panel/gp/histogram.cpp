// The histogram of the signals (see fft.h): the relative frequencies of
// equal intervals between the extremes of the histogram interval of each
// signal's time record, drawn on the histogram graph and never stored.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "gp/analysis_inputs.h"
#include "gp/fft.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp/run.h"
#include "gp_uir.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

constexpr int kTimeGroup = 0;
// The most intervals a histogram has (the box's maximum).
constexpr int kMaxHistBins = 100;

// The interval's sample indices i1, i2 (gpTimeIndex); false when either end
// lies outside the record or is no number.
bool intervalIndices(const Globals* g, const IntervalRec& iv, int64_t* i1, int64_t* i2) {
  return gpTimeIndex(g, iv.t1, i1) && gpTimeIndex(g, iv.t2, i2);
}

// ---- the histogram's working storage (grRefreshGST is not re-entrant) ----

struct HistogramWork {
  std::vector<int> counts;
  std::vector<double> axis, frequencies;
  // The samples of the interval, kept from record to record.
  std::vector<double> samples;
};
HistogramWork& histogramWork() {
  static HistogramWork w;
  return w;
}
// How often the working storage was given back.
unsigned workReleases = 0;

}  // namespace

int BuildGST(Globals* g, SignalRec* only) {
  if (!IsInstance(g)) return 0;
  GraphRec& gr = g->graphs[GRAPH_HISTOGRAM];
  if (gr.slotCount <= 0) return 0;
  int64_t i1 = 0, i2 = 0;
  // An interval outside the record passes on: the redraw draws nothing of it.
  if (intervalIndices(g, gr.histInterval, &i1, &i2) && i2 - i1 >= ANALYSIS_LIMIT) {
    MessageforOperatorOK(g, "%s",
                         inLanguage(g, "Невозможно построить гистограмму для данного объема данных.",
                              "It is impossible to build the histogram for this data size."));
    return 0;
  }
  const unsigned releases = workReleases;
  grRefresh(g, GRAPH_HISTOGRAM, only);
  // The window closed in the events of the build: what the signals after
  // that made goes too.
  if (workReleases != releases) gstReleaseWork();
  return 0;
}

void gstReleaseWork() {
  HistogramWork& w = histogramWork();
  w = HistogramWork{};
  ++workReleases;
}

int GSTCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const OperatorOperation operation(g, [=] { GSTCallback(panel, control, event, callbackData, 0, 0); });
  if (!operation.taken) return 0;
  BuildGST(g, nullptr);
  procSTOP(g);
  return 0;
}

int grRefreshGST(Globals* g, SignalRec* s) {
  if (!IsInstance(g)) return -1;
  const int k = sgSlotOf(g, GRAPH_HISTOGRAM, s);
  if (k < 0) return -1;
  GraphRec& gr = g->graphs[GRAPH_HISTOGRAM];
  GraphSlot& slot = gr.slots[k];
  const SampleFileRec& f = s->files[kTimeGroup];
  if (!f.valid || !slot.plots[0].on) return 0;

  double bins = g->config.histBins;
  if (readBox(gr.toolbar[GRAPH_TB_HIST_SEGMENTS], bins))
    g->config.histBins = static_cast<int32_t>(std::clamp(bins, -1e9, 1e9));
  const int histBins = g->config.histBins;

  int64_t i1 = 0, i2 = 0;
  const bool inside = intervalIndices(g, gr.histInterval, &i1, &i2);
  const int64_t count = inside ? i2 - i1 : 0;
  char text[160];
  std::snprintf(text, sizeof text, inLanguage(g, "Построение гистограммы %s", "%s histogram building "), s->name);
  procSTART(g, PROC_HISTOGRAM, clampInt(count), text, s->colour);

  // The record of the time base, an interval inside it and short enough to
  // analyse (a full redraw of the graph reaches here without BuildGST's
  // check), and an interval count the working storage holds.
  if (!matchesTimeBase(g, f) || !inside || count <= 0 || count >= ANALYSIS_LIMIT || histBins < 1 ||
      histBins > kMaxHistBins)
    return 0;

  HistogramWork& w = histogramWork();
  // The interval's own samples, also where a short window is otherwise
  // shown interpolated: the bars count samples, not points of a fit.  A
  // record the store keeps in memory is counted there, without a copy.
  uint32_t m = static_cast<uint32_t>(count);
  std::span<const double> values;
  uint32_t whole = static_cast<uint32_t>(std::clamp<int64_t>(f.count, 0, INT32_MAX));
  double spacing = 1.0;
  const ui::PlotValues kept = dtReadShared(g, s, kTimeGroup, 1, 0, &whole, &spacing);
  if (kept && spacing == 1.0 && uint64_t(i1) + m <= kept->size()) {
    values = std::span<const double>(kept->data() + i1, m);
  } else {
    std::vector<double>& samples = w.samples;
    bool roomless = false;
    const bool read =
        dtReadSamples(g, s, kTimeGroup, static_cast<uint32_t>(i1), &m, workRoom(samples, roomless)) != 0;
    if (!read || roomless || m == 0) {
      gr.readStep = 1.0;
      return 0;
    }
    values = std::span<const double>(samples.data(), m);
  }
  gr.readStep = 1.0;

  double max = 0, min = 0;
  std::size_t imax = 0, imin = 0;
  if (analysis::MaxMin1D(values.data(), values.size(), &max, &imax, &min, &imin) != analysis::ANALYSIS_OK) return 0;
  w.counts.assign(std::size_t(histBins), 0);
  w.axis.assign(std::size_t(histBins), 0.0);
  // The signal's own extremes bound its intervals; values that are no
  // finite number leave it without a histogram.
  if (analysis::Histogram(values, min, max, w.counts, w.axis) != analysis::ANALYSIS_OK) return 0;
  gr.histXMax = std::max(gr.histXMax, max);
  gr.histXMin = std::min(gr.histXMin, min);

  w.frequencies.resize(std::size_t(histBins));
  for (int i = 0; i < histBins; ++i) w.frequencies[std::size_t(i)] = double(w.counts[std::size_t(i)]) / double(m);

  const int panel = gr.gpPanel;
  const double pointFrequency = std::trunc((max - min) * histBins);
  const int plot = ui::plotXY(panel, gp_uir::GP_GRAPH, w.axis.data(), w.frequencies.data(), std::size_t(histBins),
                              ui::VAL_VERTICAL_BAR, ui::VAL_SOLID_SQUARE, ui::VAL_SOLID,
                              static_cast<int>(std::clamp(pointFrequency, 0.0, double(INT_MAX))), s->colour);
  int32_t& handle = slot.plots[0].plot;
  if (handle > 0) ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, handle, ui::VAL_DELAYED_DRAW);
  handle = plot > 0 ? plot : 0;

  double fmax = 0, fmin = 0;
  std::size_t jmax = 0, jmin = 0;
  analysis::MaxMin1D(w.frequencies.data(), w.frequencies.size(), &fmax, &jmax, &fmin, &jmin);
  if (fmax > gr.histYMax) gr.histYMax = fmax + 0.1;
  gr.histYMin = 0;
  ui::setAxisScalingMode(panel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, gr.histYMin, gr.histYMax);
  ui::setAxisScalingMode(panel, gp_uir::GP_GRAPH, ui::VAL_XAXIS, ui::VAL_MANUAL, gr.histXMin, gr.histXMax);

  for (int i = 0; i < histBins; ++i) {
    // The label stands at the interval's centre; its text is the centre
    // rounded to one decimal.
    double shown = w.axis[std::size_t(i)];
    ui::insertAxisItem(panel, gp_uir::GP_GRAPH, ui::VAL_XAXIS, w.axis[std::size_t(i)],
                       strFormat(kFormatEngineering, &shown, 1, nullptr));
  }
  return 0;
}
