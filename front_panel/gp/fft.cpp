// The spectrum of the signals (see fft.h).
//
// The spectrum build reads each record once into a buffer kept between
// builds, windows it there, transforms it, and takes the amplitudes of the
// bins in the unit shown back into the same buffer in one pass, which it
// writes into the signal's spectrum files: a record of 32 M samples is a
// quarter of a gigabyte, and a buffer made afresh on every build would
// spend more on its first touch than the transform takes.
#include "gp/fft.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/progress.h"
#include "data/record_queries.h"
#include "data/str_format.h"
#include "data/toolbars.h"
#include "gp/analysis_inputs.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp/graph_geometry.h"
#include "gp/store.h"
#include "gp/run.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

constexpr int kTimeGroup = 0;
constexpr int kSpectrumGroup = 1;
// The first entry of a value menu: entry n stands for the value n - 3.
constexpr int kFirstMenuEntry = 3;

constexpr const char* kWindowDescriptions[] = {
    "Нет никакой обработки",
    "Вид обработки: синусоидально-прямоугольный\nДля анализа звуков и вибраций",
    "Вид обработки: синусоидально-прямоугольный\nДля анализа речи",
    "Вид обработки Black-Harris - универсальный анализ",
    "Вид обработки Exact Blackman - универсальный анализ",
    "Вид обработки Blackman используется для анализа звука",
    "Вид обработки Flat-Top используется при калибровке",
};
constexpr const char* kWindowDescriptionsEn[] = {
    "No processing",
    "Processing: sine-rectangular\nFor the analysis of sounds and vibrations",
    "Processing: sine-rectangular\nFor the analysis of speech",
    "Processing Black-Harris - general-purpose analysis",
    "Processing Exact Blackman - general-purpose analysis",
    "Processing Blackman is used for the analysis of sound",
    "Processing Flat-Top is used in calibration",
};
constexpr int kWindowCodes = int(sizeof kWindowDescriptions / sizeof kWindowDescriptions[0]);
static_assert(sizeof kWindowDescriptionsEn == sizeof kWindowDescriptions);

uint32_t recordLength(const Globals* g) { return static_cast<uint32_t>(g->config.axes[GRAPH_TIME].N); }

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
struct FftWork {
  analysis::WorkBuffer samples;
  bool busy = false;  // a build works on them
};

// The kept arrays.  A build holds the arrays it works on: the events its
// file writes process may close the spectrum window, which only lets go of
// the kept ones; the build's own go when it ends.
std::shared_ptr<FftWork>& keptWork() {
  static std::shared_ptr<FftWork> w;
  return w;
}

// The kept arrays for a build.  While another build works on them (this
// one was started from its events: the build asked for again, a record
// processed), this one gets arrays of its own, which are kept from then on;
// the build it started from sees that and ends.
std::shared_ptr<FftWork> workForBuild() {
  std::shared_ptr<FftWork>& w = keptWork();
  if (!w || w->busy) w = std::make_shared<FftWork>();
  return w;
}

// The amplitude of bin k of the transform of n points, sqrt(|X_k|^2 * 2 /
// n^2) (the DC bin's 1 / n^2), in volts or, with `decibels`, as the level
// 20 log10(a / ref) = kScale ln(a) - shift.  A bin of exactly 0 V has no
// level (its logarithm is minus infinity): it stands at the floor of the
// spectrum, the level of its weakest other bin, so that it is never taken
// for the maximum nor drawn as a spike; in a spectrum with no other bin, at
// the level of the smallest normal amplitude.
struct Levels {
  const double* bins;  // the transform's n / 2 + 1 bins, re and im in turn
  double dcScale, scale;
  bool decibels;
  double shift;  // 20 log10(ref)
  static constexpr double kScale = 20.0 / 2.302585092994045684;  // 20 / ln 10

  Levels(const double* bins, std::size_t n, bool decibels, double ref)
      : bins(bins), decibels(decibels), shift(decibels ? 20.0 * std::log10(ref) : 0.0) {
    const double nd = static_cast<double>(n);
    dcScale = 1.0 / (nd * nd);
    scale = 2.0 / (nd * nd);
  }
  double amplitude(std::size_t k) const {
    const double re = bins[2 * k], im = bins[2 * k + 1];
    return std::sqrt((re * re + im * im) * (k == 0 ? dcScale : scale));
  }
  double level(double a) const { return kScale * std::log(a) - shift; }
};

// What a part of the pass saw: its weakest bin above 0 V (infinity for
// none), and whether it had a bin of exactly 0 V.
struct PartSeen {
  double weakest = std::numeric_limits<double>::infinity();
  bool zero = false;
};

// The values of bins [from, to) into o, read from the bins once: block by
// block the amplitudes (two at a time), then, for levels, their logarithms
// while the block is in the cache; a bin of 0 V is left at 0.
PartSeen partValues(const Levels& lv, double* o, std::size_t from, std::size_t to) {
  PartSeen seen;
  const double* b = lv.bins;
  const double scale = lv.scale;
  constexpr std::size_t kBlock = 1024;
  for (std::size_t k0 = from; k0 < to; k0 += kBlock) {
    const std::size_t end = std::min(to, k0 + kBlock);
    std::size_t k = k0;
    if (k == 0) o[k++] = lv.amplitude(0);
#ifdef __SSE2__
    // Each lane the same operations in the same order as the scalar
    // expression: the same values.
    const __m128d sc = _mm_set1_pd(scale);
    for (; k + 2 <= end; k += 2) {
      const __m128d p0 = _mm_loadu_pd(b + 2 * k), p1 = _mm_loadu_pd(b + 2 * k + 2);
      const __m128d re = _mm_unpacklo_pd(p0, p1), im = _mm_unpackhi_pd(p0, p1);
      const __m128d power = _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
      _mm_storeu_pd(o + k, _mm_sqrt_pd(_mm_mul_pd(power, sc)));
    }
#endif
    for (; k < end; ++k) {
      const double re = b[2 * k], im = b[2 * k + 1];
      o[k] = std::sqrt((re * re + im * im) * scale);
    }
    if (!lv.decibels) continue;
    for (k = k0; k < end; ++k) {
      const double a = o[k];
      if (a > 0) seen.weakest = std::min(seen.weakest, a);
      if (a == 0)
        seen.zero = true;
      else
        o[k] = lv.level(a);
    }
  }
  return seen;
}

// The values of the spectrum's bins into out.  A long spectrum's second
// half is taken on a thread of its own meanwhile: the logarithms of its
// levels cost more than the transform's other passes together.  The bins
// of 0 V take their floor afterwards, in a pass that only a spectrum with
// such a bin makes.
void spectrumValues(const Levels& lv, std::span<double> out) {
  const std::size_t count = out.size();
  if (count == 0) return;
  double* o = out.data();
  constexpr std::size_t kSplitBins = std::size_t{1} << 17;
  PartSeen first, second;
  if (count >= kSplitBins) {
    const std::size_t middle = count / 2;
    std::thread helper;
    try {
      helper = std::thread([&] { second = partValues(lv, o, middle, count); });
    } catch (const std::system_error&) {
      second = partValues(lv, o, middle, count);  // no thread to be had
    }
    first = partValues(lv, o, 0, middle);
    if (helper.joinable()) helper.join();
  } else {
    first = partValues(lv, o, 0, count);
  }
  if (!first.zero && !second.zero) return;
  double weakest = std::min(first.weakest, second.weakest);
  if (!std::isfinite(weakest)) weakest = std::numeric_limits<double>::min();
  const double floor = lv.level(weakest);
  for (std::size_t k = 0; k < count; ++k)
    if (lv.amplitude(k) == 0) o[k] = floor;
}

void memoryMessage(Globals* g) {
  MessageforOperatorOK(g, "%s",
                       inLanguage(g, "Невозможно построить спектр. Ошибка выделения памяти!",
                            "It is impossible to build the spectrum. Allocating memory error!"));
}

// One signal's spectrum.  Results of buildOne.
enum class Built { Skipped, Done, OutOfMemory, Superseded };

Built buildOne(Globals* g, SignalRec* s, FftWork& work, std::string& unit) {
  GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  const uint32_t N = recordLength(g);
  const double dt0 = g->config.axes[GRAPH_TIME].dt;
  if (!matchesTimeBase(g, s->files[kTimeGroup])) return Built::Skipped;

  analysis::WorkBuffer& samples = work.samples;
  uint32_t n = N;
  analysis::WindowConstants wc{1.0, 1.0};
  // A record the store keeps in memory is windowed from there into the
  // buffer: one pass over it instead of a copy and a pass.
  if (const ui::PlotValues kept = dtReadShared(g, s, kTimeGroup, 1, 0, &n, &fft.readStep)) {
    if (!sizeTo(samples, n)) return Built::OutOfMemory;
    const std::span<double> to(samples.data(), n);
    // A code of no window leaves the record as it is.
    if (analysis::ScaledWindowCopy(*kept, to, g->config.fftWindow, &wc) != 0)
      std::copy(kept->begin(), kept->end(), to.begin());
  } else {
    n = N;
    bool roomless = false;
    if (!dtReadInto(g, s, kTimeGroup, 1, 0, &n, &fft.readStep, workRoom(samples, roomless)))
      return roomless ? Built::OutOfMemory : Built::Skipped;
    // A record shorter than its count says (a cut file) has no spectrum of
    // the record.
    if (n < N) return Built::Skipped;
    analysis::ScaledWindow(std::span<double>(samples.data(), n), g->config.fftWindow, &wc);
  }
  const std::size_t half = n / 2;
  const std::span<double> x(samples.data(), n);
  if (!(dt0 * fft.readStep > 0) || !std::isfinite(dt0 * fft.readStep)) return Built::OutOfMemory;

  // The phase is not shown: none is computed.
  const double* bins = nullptr;
  if (analysis::RealTransform(x, &bins) != 0) return Built::OutOfMemory;
  std::string converted;
  if (analysis::SpectrumUnitConversion({}, analysis::SPECTRUM_AMPLITUDE, analysis::SCALING_LINEAR, 0,
                                       1.0 / (double(n) * dt0 * fft.readStep), wc, {}, &converted) != 0)
    return Built::Skipped;
  unit = converted;

  const ToolItem* tb = fft.toolbar;
  bool decibels = false;
  double ref = 1.0;
  switch (g->config.fftUnits) {
    case 0: unit = inLanguage(g, "В", "V"); break;
    case 1:
      readBox(tb[GRAPH_TB_FFT_VOLT], g->config.fftReference);
      decibels = true;
      ref = g->config.fftReference;
      unit = inLanguage(g, "дБ", "dB");
      break;
    case 2:
      readBox(tb[GRAPH_TB_FFT_LOAD], g->config.fftReference);
      decibels = true;
      ref = std::sqrt(g->config.fftReference * 0.001);
      unit = inLanguage(g, "дБм", "dBm");
      break;
    default: break;
  }
  // The record's values are transformed: the spectrum goes over them.
  const std::span<double> values(samples.data(), half);
  spectrumValues(Levels(bins, n, decibels, ref), values);

  SampleFileRec& out = s->files[kSpectrumGroup];
  const int written = dtWrite(g, out.dataPath, out.envPath, 0, static_cast<uint32_t>(half), values.data());
  // A build started in the write's events wrote the file anew: its spectrum
  // stands.
  if (keptWork() && keptWork().get() != &work) return Built::Superseded;
  out.valid = out.envValid = written;
  if (written) {
    const GraphAxis& ax = g->config.axes[GRAPH_SPECTRUM];
    out.step = ax.dt;
    out.count = ax.N;
    out.span = ax.T;
  }
  return Built::Done;
}

// The length of the records whose spectra were built last: the plans of
// another length are let go of when the length changes.
uint32_t builtLength = 0;

}  // namespace

const char* fftWindowDescription(int code) { return code >= 0 && code < kWindowCodes ? kWindowDescriptions[code] : ""; }

int BuildFFT(Globals* g, SignalRec* only) {
  if (!IsInstance(g)) return 0;
  GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  if (fft.slotCount <= 0) return 0;
  const uint32_t N = recordLength(g);
  if (int64_t(N) >= ANALYSIS_LIMIT) {
    MessageforOperatorOK(g, "%s",
                         inLanguage(g, "Невозможно построить спектр для данного объема данных.",
                              "It is impossible to build the spectrum for this data size."));
    return 0;
  }
  bool built = false;
  bool stopped = false;
  const std::shared_ptr<FftWork> held = workForBuild();
  struct Busy {
    FftWork& w;
    explicit Busy(FftWork& w) : w(w) { w.busy = true; }
    ~Busy() { w.busy = false; }
  } busy{*held};
  // The window closed or another build started in the events just
  // processed: this build ends.
  const auto superseded = [&] { return keptWork() != held; };
  for (int k = 0; k < slotsInUse(fft); ++k) {
    SignalRec* s = fft.slots[k].signal;
    if (!s || (only && s != only)) continue;
    char text[160];
    std::snprintf(text, sizeof text, inLanguage(g, "Построение спектрограммы %s", "%s spectrum building "), s->name);
    procSTART(g, PROC_SPECTRUM, clampInt(N), text, s->colour);
    if (superseded()) {
      stopped = true;
      break;
    }
    std::string unit;
    const Built r = buildOne(g, s, *held, unit);
    if (r == Built::Superseded) {
      stopped = true;
      break;
    }
    if (r == Built::OutOfMemory) {
      memoryMessage(g);
      break;
    }
    if (r == Built::Skipped) continue;
    built = true;
    ui::setCtrlAttribute(fft.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_YNAME, unit);
    if (superseded()) {
      stopped = true;
      break;
    }
    if (procSTATUS(g)) {
      grRefresh(g, GRAPH_SPECTRUM, nullptr);
      stopped = true;
      break;
    }
  }
  if (built && !stopped) grRefresh(g, GRAPH_SPECTRUM, nullptr);
  fft.readStep = 1.0;
  if (built) {
    if (builtLength != 0 && builtLength != N) analysis::ReleaseTransformPlans(int(builtLength));
    builtLength = N;
  }
  return 0;
}

void fftReleaseWork() {
  keptWork().reset();
  analysis::ReleaseTransformWork();
  analysis::ReleaseTransformPlans();
  builtLength = 0;
}

int FFTCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const OperatorOperation operation(g, [=] { FFTCallback(panel, control, event, callbackData, 0, 0); });
  if (!operation.taken) return 0;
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
  const ToolItem& it = tb[GRAPH_TB_FFT_WINDOW];
  if (it.toolbar != 0 && code >= 0 && code < kWindowCodes)
    toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_TOOLTIP,
                              std::string(inLanguage(g, kWindowDescriptions[code], kWindowDescriptionsEn[code])));
  showChoice(it, menuBar, menuItem);
  tbSetPos(tb, GRAPH_TB_ROWS);
}

void MFFTYCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  if (!g) return;
  const int units = menuItem - kFirstMenuEntry;
  g->config.fftUnits = static_cast<int16_t>(units);
  ToolItem* tb = g->graphs[GRAPH_SPECTRUM].toolbar;
  showChoice(tb[GRAPH_TB_FFT_UNITS], menuBar, menuItem);
  if (units >= 0 && units <= 2) {
    const int volts = units == 1 ? 1 : 0, load = units == 2 ? 1 : 0;
    tb[GRAPH_TB_FFT_VOLT_LABEL].shown = tb[GRAPH_TB_FFT_VOLT].shown = volts;
    tb[GRAPH_TB_FFT_LOAD_LABEL].shown = tb[GRAPH_TB_FFT_LOAD].shown = load;
  }
  tbSetNum(&tb[GRAPH_TB_FFT_LOAD]);
  tbSetNum(&tb[GRAPH_TB_FFT_VOLT]);
  tbSetPos(tb, GRAPH_TB_ROWS);
}
