// The spectrum and the histogram of the signals (see fft.h).
//
// The spectrum build reads each record once into a buffer kept between
// builds, windows it there, takes its amplitude spectrum into a second
// buffer kept likewise, converts the units in the first one and writes them
// into the signal's spectrum files: a record of 32 M samples is a quarter of
// a gigabyte, and buffers made afresh on every build would spend more on
// their first touch than the transform takes.
#include "gp/fft.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/progress.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "data/toolbars.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp/graph_geometry.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

constexpr int kTimeGroup = 0;
constexpr int kSpectrumGroup = 1;
constexpr int kToolbarItems = 20;
// Items of the spectrum graph's toolbar (rows 20 to 39 of the table).
constexpr int kFftWindowMenu = 11, kFftUnitsMenu = 13;
constexpr int kFftVoltLabel = 15, kFftVoltBox = 16, kFftLoadLabel = 17, kFftLoadBox = 18;
// The interval-count box of the histogram graph's toolbar (row 52).
constexpr int kHistSegments = 12;
// The first entry of a value menu: entry n stands for the value n - 3.
constexpr int kFirstMenuEntry = 3;
// The most intervals a histogram has (the box's maximum).
constexpr int kMaxHistBins = 100;

constexpr const char* kWindowDescriptions[] = {
    "Нет никакой обработки",
    "Вид обработки: синусоидально-прямоугольный\nДля анализа звуков и вибраций",
    "Вид обработки: синусоидально-прямоугольный\nДля анализа речи",
    "Вид обработки Black-Harris - универсальный анализ",
    "Вид обработки Exact Blackman - универсальный анализ",
    "Вид обработки Blackman используется для анализа звука",
    "Вид обработки Flat-Top используется при калибровке",
};
constexpr int kWindowCodes = int(sizeof kWindowDescriptions / sizeof kWindowDescriptions[0]);

const char* pick(const Globals* g, const char* ru, const char* en) { return g->language != 0 ? en : ru; }

// The time record of the signal belongs to the current time base.
bool matchesTimeBase(const Globals* g, const SampleFileRec& f) {
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  return f.valid != 0 && f.step == ax.dt && f.count == ax.N;
}

uint32_t recordLength(const Globals* g) { return static_cast<uint32_t>(g->config.axes[GRAPH_TIME].N); }

int clampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// The interval's sample indices i1, i2 (gpTimeIndex); false when either end
// lies outside the record or is no number.
bool intervalIndices(const Globals* g, const IntervalRec& iv, int64_t* i1, int64_t* i2) {
  return gpTimeIndex(g, iv.t1, i1) && gpTimeIndex(g, iv.t2, i2);
}

// A number box of a toolbar item; false (v untouched) when it has none.
bool readBox(const ToolItem& it, double& v) {
  if (it.valuePanel <= 0 || it.valueCtrl <= 0) return false;
  double x = 0;
  if (ui::getCtrlVal(it.valuePanel, it.valueCtrl, x) < 0) return false;
  v = x;
  return true;
}

// A text button shows the menu entry's name at the item's own width.
void showChoice(const ToolItem& it, int menuBar, int menuItem) {
  if (it.toolbar == 0) return;
  std::string name;
  if (ui::getMenuBarAttribute(menuBar, menuItem, ui::ATTR_ITEM_NAME, name) == ui::UI_OK) {
    toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, name);
    toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_OFF_TEXT, name);
  }
  toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_WIDTH, it.width);
}

// ---- the spectrum's work arrays, kept between builds ----

// On huge pages: the transform's passes over a long record would wait on
// the page tables of ordinary pages.
analysis::WorkBuffer& sampleBuffer() {
  static analysis::WorkBuffer v;
  return v;
}
analysis::WorkBuffer& amplitudeBuffer() {
  static analysis::WorkBuffer v;
  return v;
}

// Sizes a work array; false when the memory cannot be had.
bool sizeTo(analysis::WorkBuffer& v, std::size_t n) { return v.resize(n); }
bool sizeTo(std::vector<double>& v, std::size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The values in place in the unit chosen: 20 log10(x / ref), an exact 0
// staying 0 (its logarithm would be minus infinity).
void toDecibels(std::span<double> values, double ref) {
  constexpr double kScale = 20.0 / 2.302585092994045684;  // 20 / ln 10
  const double shift = 20.0 * std::log10(ref);
  for (double& x : values)
    if (x != 0) x = kScale * std::log(x) - shift;
}

void memoryMessage(Globals* g) {
  MessageforOperatorOK(g, "%s",
                       pick(g, "Невозможно построить спектр. Ошибка выделения памяти!",
                            "It is impossible to build the spectrum. Allocating memory error!"));
}

// One signal's spectrum.  Results of buildOne.
enum class Built { Skipped, Done, OutOfMemory };

Built buildOne(Globals* g, SignalRec* s, std::string& unit) {
  GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  const uint32_t N = recordLength(g);
  const double dt0 = g->config.axes[GRAPH_TIME].dt;
  if (!matchesTimeBase(g, s->files[kTimeGroup])) return Built::Skipped;

  analysis::WorkBuffer& samples = sampleBuffer();
  analysis::WorkBuffer& amp = amplitudeBuffer();
  bool roomless = false;
  auto room = [&](std::size_t n) -> double* {
    if (!sizeTo(samples, n)) {
      roomless = true;
      return nullptr;
    }
    return samples.data();
  };
  uint32_t n = N;
  if (!dtReadInto(g, s, kTimeGroup, 1, 0, &n, &fft.readStep, room))
    return roomless ? Built::OutOfMemory : Built::Skipped;
  // A record shorter than its count says (a cut file) has no spectrum of
  // the record.
  if (n < N) return Built::Skipped;
  const std::size_t half = n / 2;
  if (!sizeTo(amp, half)) return Built::OutOfMemory;
  const std::span<double> x(samples.data(), n);

  analysis::WindowConstants wc{1.0, 1.0};
  analysis::ScaledWindow(x, g->config.fftWindow, &wc);
  double df = 0;
  // The phase is not shown: none is computed.
  if (analysis::AmpPhaseSpectrum(x, true, dt0 * fft.readStep, std::span<double>(amp.data(), half), {}, &df) != 0)
    return Built::OutOfMemory;
  const std::span<double> values(samples.data(), half);
  std::string converted;
  if (analysis::SpectrumUnitConversion(std::span<const double>(amp.data(), half), analysis::SPECTRUM_AMPLITUDE,
                                       analysis::SCALING_LINEAR, 0, df, wc, values, &converted) != 0)
    return Built::Skipped;
  unit = converted;

  const ToolItem* tb = fft.toolbar;
  switch (g->config.fftUnits) {
    case 0: unit = pick(g, "В", "V"); break;
    case 1:
      readBox(tb[kFftVoltBox], g->config.fftReference);
      toDecibels(values, g->config.fftReference);
      unit = pick(g, "дБ", "dB");
      break;
    case 2:
      readBox(tb[kFftLoadBox], g->config.fftReference);
      toDecibels(values, std::sqrt(g->config.fftReference * 0.001));
      unit = pick(g, "дБм", "dBm");
      break;
    default: break;
  }

  SampleFileRec& out = s->files[kSpectrumGroup];
  const int written = dtWrite(g, out.dataPath, out.envPath, 0, static_cast<uint32_t>(half), values.data());
  out.valid = out.envValid = written;
  if (written) {
    const GraphAxis& ax = g->config.axes[GRAPH_SPECTRUM];
    out.step = ax.dt;
    out.count = ax.N;
    out.span = ax.T;
  }
  return Built::Done;
}

// ---- the histogram's working storage (grRefreshGST is not re-entrant) ----

struct HistogramWork {
  std::vector<int> counts;
  std::vector<double> axis, frequencies;
};
HistogramWork& histogramWork() {
  static HistogramWork w;
  return w;
}

}  // namespace

const char* fftWindowDescription(int code) { return code >= 0 && code < kWindowCodes ? kWindowDescriptions[code] : ""; }

int BuildFFT(Globals* g, SignalRec* only) {
  if (!IsInstance(g)) return 0;
  GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  if (fft.slotCount <= 0) return 0;
  const uint32_t N = recordLength(g);
  if (int64_t(N) >= ANALYSIS_LIMIT) {
    MessageforOperatorOK(g, "%s",
                         pick(g, "Невозможно построить спектр для данного объема данных.",
                              "It is impossible to build the spectrum for this data size."));
    return 0;
  }
  bool built = false;
  bool stopped = false;
  for (int k = 0; k < slotsInUse(fft); ++k) {
    SignalRec* s = fft.slots[k].signal;
    if (!s || (only && s != only)) continue;
    char text[160];
    if (g->language != 0) std::snprintf(text, sizeof text, "%s spectrum building ", s->name);
    else std::snprintf(text, sizeof text, "Построение спектрограммы %s", s->name);
    procSTART(g, PROC_SPECTRUM, clampInt(N), text, s->colour);
    std::string unit;
    const Built r = buildOne(g, s, unit);
    if (r == Built::OutOfMemory) {
      memoryMessage(g);
      break;
    }
    if (r == Built::Skipped) continue;
    built = true;
    ui::setCtrlAttribute(fft.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_YNAME, unit);
    if (procSTATUS(g)) {
      grRefresh(g, GRAPH_SPECTRUM, nullptr);
      stopped = true;
      break;
    }
  }
  if (built && !stopped) grRefresh(g, GRAPH_SPECTRUM, nullptr);
  fft.readStep = 1.0;
  return 0;
}

int FFTCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  BuildFFT(g, nullptr);
  procSTOP(g);
  return 0;
}

void MFFTWCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  if (!g) return;
  const int code = menuItem - kFirstMenuEntry;
  g->config.fftWindow = static_cast<int16_t>(code);
  ToolItem* tb = g->graphs[GRAPH_SPECTRUM].toolbar;
  const ToolItem& it = tb[kFftWindowMenu];
  if (it.toolbar != 0 && code >= 0 && code < kWindowCodes)
    toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_TOOLTIP, std::string(kWindowDescriptions[code]));
  showChoice(it, menuBar, menuItem);
  tbSetPos(tb, kToolbarItems);
}

void MFFTYCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  if (!g) return;
  const int units = menuItem - kFirstMenuEntry;
  g->config.fftUnits = static_cast<int16_t>(units);
  ToolItem* tb = g->graphs[GRAPH_SPECTRUM].toolbar;
  showChoice(tb[kFftUnitsMenu], menuBar, menuItem);
  if (units >= 0 && units <= 2) {
    const int volts = units == 1 ? 1 : 0, load = units == 2 ? 1 : 0;
    tb[kFftVoltLabel].shown = tb[kFftVoltBox].shown = volts;
    tb[kFftLoadLabel].shown = tb[kFftLoadBox].shown = load;
  }
  tbSetNum(&tb[kFftLoadBox]);
  tbSetNum(&tb[kFftVoltBox]);
  tbSetPos(tb, kToolbarItems);
}

int BuildGST(Globals* g, SignalRec* only) {
  if (!IsInstance(g)) return 0;
  GraphRec& gr = g->graphs[GRAPH_HISTOGRAM];
  if (gr.slotCount <= 0) return 0;
  int64_t i1 = 0, i2 = 0;
  // An interval outside the record passes on: the redraw draws nothing of it.
  if (intervalIndices(g, gr.histInterval, &i1, &i2) && i2 - i1 >= ANALYSIS_LIMIT) {
    MessageforOperatorOK(g, "%s",
                         pick(g, "Невозможно построить гистограмму для данного объема данных.",
                              "It is impossible to build the histogram for this data size."));
    return 0;
  }
  grRefresh(g, GRAPH_HISTOGRAM, only);
  return 0;
}

int GSTCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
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
  if (readBox(gr.toolbar[kHistSegments], bins)) g->config.histBins = static_cast<int32_t>(std::clamp(bins, -1e9, 1e9));
  const int histBins = g->config.histBins;

  int64_t i1 = 0, i2 = 0;
  const bool inside = intervalIndices(g, gr.histInterval, &i1, &i2);
  const int64_t count = inside ? i2 - i1 : 0;
  char text[160];
  if (g->language != 0) std::snprintf(text, sizeof text, "%s histogram building ", s->name);
  else std::snprintf(text, sizeof text, "Построение гистограммы %s", s->name);
  procSTART(g, PROC_HISTOGRAM, clampInt(count), text, s->colour);

  // The record of the time base, an interval inside it and short enough to
  // analyse (a full redraw of the graph reaches here without BuildGST's
  // check), and an interval count the working storage holds.
  if (!matchesTimeBase(g, f) || !inside || count <= 0 || count >= ANALYSIS_LIMIT || histBins < 1 ||
      histBins > kMaxHistBins)
    return 0;

  HistogramWork& w = histogramWork();
  // The samples are read for this histogram only, and let go with it.
  std::vector<double> samples;
  bool roomless = false;
  auto room = [&](std::size_t n) -> double* {
    if (!sizeTo(samples, n)) {
      roomless = true;
      return nullptr;
    }
    return samples.data();
  };
  uint32_t m = static_cast<uint32_t>(count);
  const bool read = dtReadInto(g, s, kTimeGroup, 1, static_cast<uint32_t>(i1), &m, &gr.readStep, room) != 0;
  gr.readStep = 1.0;
  if (!read || roomless || m == 0) return 0;
  const std::span<const double> values(samples.data(), m);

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
