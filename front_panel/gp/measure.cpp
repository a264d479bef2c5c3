// The automatic measurements of the measurement table.
#include "gp/measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "gp/graph_geometry.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "ui/table.h"

namespace {

constexpr double kPi = 3.141592653589793;

bool contains(const std::string& s, const char* key) { return s.find(key) != std::string::npos; }

// The keys of the kinds from MSR_MEAN on, Russian and English; the spectral
// kind has keys of its own, the same in both languages.
struct Key {
  const char* ru;
  const char* en;
};
constexpr Key kKeys[] = {
    {"Средн.знач", "Mean value"},     // MSR_MEAN
    {"Мин.знач", "Min value"},        // MSR_MIN
    {"X мин.знач", "X min value"},    // MSR_X_MIN
    {"Макс.знач", "Max value"},       // MSR_MAX
    {"X макс.знач", "X max value"},   // MSR_X_MAX
    {"Размах", "Peak-to-peak"},       // MSR_PEAK_TO_PEAK
    {"Перем.составл", "AC"},          // MSR_AC
    {"Пост.составл", "DC"},           // MSR_DC
    {"Ст.отклонен", "StdDev"},        // MSR_STD_DEV
    {"Действ.знач.U", "RMS"},         // MSR_RMS
    {"Мощность", "Power"},            // MSR_POWER
    {"Площадь", "Area"},              // MSR_AREA
    {nullptr, nullptr},               // MSR_SPECTRAL
    {"Коэф.гармоник", "THD"},         // MSR_HARMONICS
    {"Частота", "Freaquency"},        // MSR_FREQUENCY
    {"Период", "Period"},             // MSR_PERIOD
    {"Фаза", "Phase"},                // MSR_PHASE
};
static_assert(std::size(kKeys) == MSR_KIND_COUNT - MSR_MEAN, "one entry of kKeys per kind from MSR_MEAN on");
constexpr const char* kSpectralKeys[] = {"SNR", "THD", "SINAD", "SFDR"};

double nan() { return analysis::NotANumber(); }

// An array of doubles that keeps its room from one use to the next: grown
// when more is asked for, never filled beforehand (every user overwrites
// what it reads), aligned for the transforms' vector code so that a
// spectrum of the same values always takes the same plan.
class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { release(); }
  double* room(std::size_t n) {
    if (n > size_) {
      release();
      void* p = nullptr;
      if (posix_memalign(&p, 64, std::max<std::size_t>(n, 1) * sizeof(double)) != 0) return nullptr;
      data_ = static_cast<double*>(p);
      size_ = n;
    }
    return data_;
  }
  double* data() const { return data_; }
  std::size_t size() const { return size_; }
  void release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

 private:
  double* data_ = nullptr;
  std::size_t size_ = 0;
};

// A result made once per read and shared by the rows that need it: the
// return code of the routine and its outputs.
template <typename T>
struct Once {
  bool made = false;
  bool ok = false;
  T value{};
};

struct Peak {
  std::size_t k = 0;
  double df = 0;
};
struct WindowedPeak {
  analysis::WindowConstants wc{};
  double df = 0, f1 = 0, p1 = 0;
  std::size_t k = 0;  // the peak bin
};
struct Distortion {
  double thd = 0, thdn = 0;
};

// One read of a signal's interval and what the rows made of it in this
// evaluation.  The values stay as read: a row that changes values (the
// window, the phase's DC removal) works on a copy.
struct ReadEntry {
  // the read: signal, first sample, samples asked for
  SignalRec* signal = nullptr;
  std::int64_t i1 = 0;
  std::int64_t count = 0;
  bool used = false;  // holds a read of this evaluation
  Buffer samples;
  std::size_t n = 0;    // values delivered
  double spacing = 1;   // their spacing in samples
  Once<analysis::Statistics> statistics;  // mean, RMS value, extremes
  Once<std::pair<double, double>> acdc;   // AC, DC
  // the power spectrum of the values (n / 2 bins) and its peak from bin 1 on
  Buffer plain;
  Once<Peak> plainPeak;
  // the Hanning-windowed power spectrum, its end bins zeroed, and its peak
  Buffer windowed;
  Once<WindowedPeak> windowedPeak;
  Once<Distortion> distortion;
  // the phase against each reference, in radians (NaN: none)
  std::vector<std::pair<SignalRec*, double>> phases;

  void clearResults() {
    used = false;
    statistics = {};
    acdc = {};
    plainPeak = {};
    windowedPeak = {};
    distortion = {};
    phases.clear();
  }
  std::size_t bytes() const { return (samples.size() + plain.size() + windowed.size()) * sizeof(double); }
};

}  // namespace

// The table's work arrays of one instance, kept from one evaluation to the
// next (msrReleaseWork lets them go).
struct MsrWork {
  // An evaluation works on them.
  bool busy = false;
  // The reads of one evaluation; more than one is kept while they take no
  // more than kKeptBytes together, so that rows on different signals or
  // intervals, in any order, still read each interval once.
  static constexpr std::size_t kKeptBytes = std::size_t(256) << 20;
  std::vector<std::unique_ptr<ReadEntry>> reads;
  std::size_t nextEvict = 0;
  // scratch of one row: the windowed copy, the phase's reference (when
  // the store does not share it), a spectrum of either
  Buffer work, reference, bins;
};

namespace {

// Each instance's arrays, from its first evaluation until its measurement
// window closes or it ends.  An evaluation holds the arrays it works on:
// the operator's events it processes may close the window, which only takes
// the arrays from the instance; they go when the evaluation ends.
std::mutex worksMutex;
std::map<const Globals*, std::shared_ptr<MsrWork>> works;

// The instance's arrays for an evaluation.  While another evaluation works
// on them (this one was started from its events: a second "Измерить", a
// record processed), this one gets arrays of its own, which become the
// instance's; the evaluation it started from sees that and ends.
std::shared_ptr<MsrWork> workFor(Globals* g) {
  std::lock_guard lock(worksMutex);
  std::shared_ptr<MsrWork>& w = works[g];
  if (!w || w->busy) w = std::make_shared<MsrWork>();
  return w;
}

// Whether the arrays are still the instance's: after events that closed the
// window or started another evaluation they are not, and the evaluation on
// them ends.
bool stillTheInstances(const Globals* g, const MsrWork* w) {
  std::lock_guard lock(worksMutex);
  const auto it = works.find(g);
  return it != works.end() && it->second.get() == w;
}

// The entry that holds, or is to hold, the read of signal s from sample i1
// on for count samples.  found tells whether it holds it already.
ReadEntry& entryFor(MsrWork& w, SignalRec* s, std::int64_t i1, std::int64_t count, bool* found) {
  for (auto& e : w.reads)
    if (e->used && e->signal == s && e->i1 == i1 && e->count == count) {
      *found = true;
      return *e;
    }
  *found = false;
  ReadEntry* slot = nullptr;
  for (auto& e : w.reads)
    if (!e->used) {
      slot = e.get();
      break;
    }
  std::size_t kept = 0;
  for (auto& e : w.reads)
    if (e->used) kept += e->bytes();
  const std::size_t need = std::size_t(count) * 2 * sizeof(double);
  if (!slot && (w.reads.empty() || kept + need <= MsrWork::kKeptBytes)) {
    w.reads.push_back(std::make_unique<ReadEntry>());
    slot = w.reads.back().get();
  }
  if (!slot) {
    // Too much kept: the oldest read of the evaluation gives up its room.
    slot = w.reads[w.nextEvict % w.reads.size()].get();
    w.nextEvict = (w.nextEvict + 1) % w.reads.size();
  }
  slot->clearResults();
  slot->signal = s;
  slot->i1 = i1;
  slot->count = count;
  return *slot;
}

// The tests' view of each row's value (setMsrValueHookForTests).
void (*valueHook)(int row, double value) = nullptr;

// A time record that matches the time graph's sample period and holds at
// least one sample.
bool timeRecordUsable(const SignalRec* s, double dt0) {
  const SampleFileRec& f = s->files[0];
  return f.step == dt0 && f.count >= 1;
}

// The power spectrum of x (n / 2 bins in S) and its peak bin from bin 1 on:
// the DC bin is left out.  False when x has fewer than 4 values (no bin to
// search), when S cannot be had or the spectrum fails.
bool spectrumPeak(std::span<const double> x, double dt, Buffer& S, std::size_t* peak, double* df) {
  const std::size_t half = x.size() / 2;
  if (x.size() < 4) return false;
  double* bins = S.room(half + 1);
  if (!bins) return false;
  return analysis::AutoPowerSpectrumPeak(x, dt, std::span<double>(bins, half), df, 1, half, peak) == 0;
}

// A harmonic analyser's percentage as decibels of signal over distortion.
// An exact 0 % is an infinite ratio: no value.
double percentToDb(double p) { return p == 0 ? analysis::NotANumber() : 20.0 * std::log10(100.0 / p); }

// What one row's evaluation works on.
struct Row {
  Globals* g;
  const std::string& name;
  const MsrRow& rec;  // the row as it was when its evaluation began
  SignalRec* signal;
  ReadEntry& read;    // the interval's values and what was made of them
  MsrWork& work;
  const double* x;    // the values delivered
  std::size_t n;      // their number
  double dt;          // the spacing of the values, dt0 × readStep
  double dt0;         // the time graph's sample period
  double t1;          // the begin of the interval, s
  std::int64_t i1;    // the index of its first sample
  std::int64_t count; // its samples
  const std::string& text;
  bool endEvaluation = false;  // a read failed: the message is shown, the evaluation ends
};

void memoryMessage(Globals* g) {
  MessageforOperatorOK(g, "%s",
                       inLanguage(g, "Невозможно измерить параметры. Ошибка выделения памяти!",
                                  "It is impossible to measure parameters. Allocating memory error!"));
}

std::span<const double> values(const Row& r) { return {r.x, r.n}; }

// The mean, the RMS value and the extremes of the read, in one pass.
const Once<analysis::Statistics>& statisticsOf(Row& r) {
  auto& m = r.read.statistics;
  if (!m.made) m = {true, analysis::PlainStatistics(values(r), &m.value) == 0, m.value};
  return m;
}
// AC and DC: the RMS value about the mean, and the mean.
const Once<std::pair<double, double>>& acdcOf(Row& r) {
  auto& m = r.read.acdc;
  if (!m.made) {
    const auto& s = statisticsOf(r);
    double ac = 0;
    m = {true, s.ok && analysis::RMSAbout(values(r), s.value.mean, &ac) == 0, {ac, s.value.mean}};
  }
  return m;
}

// The plain power spectrum of the row's values and its peak.
const Once<Peak>& plainPeakOf(Row& r) {
  auto& m = r.read.plainPeak;
  if (!m.made) {
    Peak p;
    m = {true, spectrumPeak(values(r), r.dt, r.read.plain, &p.k, &p.df), p};
  }
  return m;
}

// The Hanning-windowed power spectrum of the row's values, bins 0 to 5 and
// the last six set to 0, and the power and frequency of its peak.
const Once<WindowedPeak>& windowedPeakOf(Row& r) {
  auto& m = r.read.windowedPeak;
  if (m.made) return m;
  m = {true, false, {}};
  const std::size_t n = r.n, half = n / 2;
  // The bins zeroed at both ends and the span searched round the peak must
  // lie inside the spectrum.
  if (n < 26) return m;
  // The window is applied as the values are copied.
  double* x = r.work.work.room(n);
  if (!x) return m;
  WindowedPeak& v = m.value;
  if (analysis::ScaledWindowCopy(values(r), std::span<double>(x, n), analysis::WIN_HANNING, &v.wc) != 0) return m;
  double* S = r.read.windowed.room(half + 1);
  if (!S) return m;
  const std::span<double> bins(S, half);
  // The peak between the bins zeroed is found as the bins are made: with
  // the ends zeroed it is the first of the largest bins of the spectrum.
  if (analysis::AutoPowerSpectrumPeak(std::span<const double>(x, n), r.dt, bins, &v.df, 6, half - 6, &v.k) != 0)
    return m;
  for (std::size_t k = 0; k < 6; ++k) bins[k] = bins[half - 6 + k] = 0.0;
  m.ok = analysis::PowerFrequencyAt(bins, v.k, v.wc, v.df, 10, &v.f1, &v.p1) == 0;
  return m;
}

// The windowed spectrum measurements: SNR, THD, SINAD and SFDR in dB.
double windowedSpectrum(Row& r) {
  const Once<WindowedPeak>& peak = windowedPeakOf(r);
  if (!peak.ok) return nan();
  const WindowedPeak& w = peak.value;
  const std::size_t n = r.n, half = n / 2;
  if (contains(r.name, "SFDR")) {
    // The spectrum with 23 bins round the fundamental and round each of its
    // second and third harmonics cleared, searched as PowerFrequencyEstimate
    // searches it (the first of the largest bins, its power over the bins
    // from 5 below to 5 above) without being copied: a cleared bin counts as
    // 0, and the spectrum stays as it is for the rows after this one.  The
    // end bins a clearing past the ends would clear are 0 already.
    const double* S = r.read.windowed.data();
    // The fundamental's bin: the peak, the first of the largest bins.
    const std::int64_t b = std::int64_t(w.k), top = std::int64_t(half) - 1;
    const auto cleared = [b](std::int64_t j) {
      for (std::int64_t h = 1; h <= 3; ++h)
        if (j >= h * b - 11 && j <= h * b + 11) return true;
      return false;
    };
    // The cleared spans in order (b >= 6: each begins after the last one's
    // beginning), the bins between them searched.
    double largest = -INFINITY;
    std::int64_t k2 = 0, j = 0;
    for (std::int64_t h = 1; h <= 4; ++h) {
      const std::int64_t end = h <= 3 ? std::clamp<std::int64_t>(h * b - 11, 0, top + 1) : top + 1;
      for (; j < end; ++j)
        if (S[j] > largest) largest = S[j], k2 = j;
      if (h <= 3) j = std::max(j, std::min(h * b + 11, top) + 1);
    }
    // Nothing left outside the cleared bins: no spurious peak to compare.
    if (!(largest > 0)) return nan();
    double sum = 0;
    for (std::int64_t i = std::max<std::int64_t>(k2 - 5, 0); i <= std::min(top, k2 + 5); ++i)
      sum += cleared(i) ? 0.0 : S[i];
    const double p2 = sum / w.wc.enbw;
    return 20.0 * std::log10(std::sqrt(w.p1 / p2));
  }
  auto& d = r.read.distortion;
  if (!d.made) {
    double amps[40] = {}, freqs[40] = {};
    d.made = true;
    d.ok = analysis::HarmonicAnalyzer(std::span<const double>(r.read.windowed.data(), half), int(n), 5, 0,
                                      1.0 / r.dt, w.f1, amps, freqs, &d.value.thd, &d.value.thdn) == 0;
  }
  if (!d.ok) return nan();
  // A distortion of exactly 0 % has no decibel value, and the SNR made from
  // it none either.
  const double dThd = percentToDb(d.value.thd), dSinad = percentToDb(d.value.thdn);
  const double snr = -10.0 * std::log10(std::pow(10.0, -dSinad / 10.0) - std::pow(10.0, -dThd / 10.0));
  double v = nan();
  if (contains(r.name, "SNR")) v = snr;
  if (contains(r.name, "THD")) v = dThd;
  if (contains(r.name, "SINAD")) v = dSinad;
  return v;
}

// The phase of the row's signal against its reference, in radians: the
// reference is read a quarter of the measured period later, so that the
// mean product of the two sines is half the sine of their phase difference.
// The two DC-free records, their absolute values and their products are
// never stored: one pass over both takes the three means.
double phaseRadians(Row& r, double f0) {
  Globals* g = r.g;
  const std::size_t n = r.n;
  MsrWork& work = r.work;
  procSTART(g, PROC_SPECTRUM, int(n), r.text.c_str(), r.signal->colour);
  const double quarter = analysis::RoundRealToNearestInteger((1.0 / f0) / r.dt * 0.25);
  if (!std::isfinite(quarter) || quarter < 0 || quarter > double(n)) return nan();
  const std::int64_t q = std::int64_t(quarter);
  const std::int64_t m = std::int64_t(n) - q;
  if (m <= 0) return nan();
  const std::size_t mm = std::size_t(m);
  // The first m values as read.
  const std::span<const double> raw(r.x, mm);

  std::size_t k1 = 0;
  double df = 0;
  if (!spectrumPeak(raw, r.dt, work.bins, &k1, &df)) return nan();
  const double period1 = 1.0 / (double(k1) * df);
  double dc1 = 0;
  if (analysis::Mean(raw, &dc1) != 0) return nan();

  SignalRec* ref = r.rec.refSignal;
  const SampleFileRec& rf = ref->files[0];
  if (!rf.valid || !timeRecordUsable(ref, r.dt0)) return nan();
  // The reference's window must lie inside its record.
  if (r.i1 + q + m > std::int64_t(static_cast<std::uint32_t>(rf.count))) return nan();
  // The reference's values straight from the store's copy of its record
  // where the store keeps it and a read of the window would deliver them as
  // they are (a short window is read interpolated), else read into an
  // array; the store never writes the values it shares again.
  const std::size_t from = std::size_t(r.i1 + q);
  const double* yv = nullptr;
  ui::PlotValues kept;
  if (!(g->config.interpOn != 0 && mm <= ITP_MAX)) {
    std::uint32_t whole = std::uint32_t(rf.count);
    double wholeSpacing = 1.0;
    kept = dtReadShared(g, ref, 0, 1, 0, &whole, &wholeSpacing, nullptr);
    if (kept && wholeSpacing == 1.0 && kept->size() >= from + mm) yv = kept->data() + from;
  }
  if (!yv) {
    std::uint32_t got = std::uint32_t(m);
    double spacing = 1.0;
    if (!dtReadInto(g, ref, 0, 1, std::uint32_t(from), &got, &spacing,
                    [&](std::size_t k) { return work.reference.room(k); })) {
      memoryMessage(g);
      r.endEvaluation = true;
      return nan();
    }
    if (got < mm) return nan();
    yv = work.reference.data();
  }
  const std::span<const double> y(yv, mm);
  std::size_t k2 = 0;
  if (!spectrumPeak(y, r.dt, work.bins, &k2, &df)) return nan();
  const double period2 = 1.0 / (double(k2) * df);
  if (std::fabs(period2 - period1) > 0.001 * period2) return nan();
  double dc2 = 0, a1 = 0, a2 = 0, p = 0;
  if (analysis::Mean(y, &dc2) != 0 || analysis::DeviationMeans(raw, y, dc1, dc2, &a1, &a2, &p) != 0) return nan();
  double ratio = 2.0 * p / (a1 * a2 * kPi * kPi * 0.25);
  // A ratio just past 1 is the sine's own rounding at ±90°.
  if (std::fabs(ratio) > 1.0 && std::fabs(ratio) - 1.0 < 0.002) ratio = ratio > 0 ? 1.0 : -1.0;
  return std::asin(ratio);
}

// The phase row's value: made once for each reference of the read, in
// radians, and in degrees for a name that asks for them.
double phase(Row& r, double f0) {
  SignalRec* ref = r.rec.refSignal;
  double v = nan();
  bool found = false;
  for (const auto& [reference, radians] : r.read.phases)
    if (reference == ref) {
      v = radians;
      found = true;
      break;
    }
  if (!found) {
    v = phaseRadians(r, f0);
    if (r.endEvaluation) return nan();
    r.read.phases.emplace_back(ref, v);
  }
  if (contains(r.name, inLanguage(r.g, "град", "deg"))) v *= 180.0 / kPi;
  return v;
}

// The row's value by its kind; not-a-number when it has none.
double evaluate(Row& r, int kind) {
  switch (kind) {
    case MSR_MEAN: {
      const auto& m = statisticsOf(r);
      return m.ok ? m.value.mean : nan();
    }
    case MSR_MIN:
    case MSR_X_MIN:
    case MSR_MAX:
    case MSR_X_MAX:
    case MSR_PEAK_TO_PEAK: {
      const auto& mm = statisticsOf(r);
      if (!mm.ok) return nan();
      const analysis::Statistics& v = mm.value;
      if (kind == MSR_MIN) return v.min;
      if (kind == MSR_X_MIN) return r.t1 + double(v.imin) * r.dt;
      if (kind == MSR_MAX) return v.max;
      if (kind == MSR_X_MAX) return r.t1 + double(v.imax) * r.dt;
      return v.max - v.min;
    }
    case MSR_AC:
    case MSR_DC: {
      const auto& m = acdcOf(r);
      if (!m.ok) return nan();
      return kind == MSR_AC ? m.value.first : m.value.second;
    }
    case MSR_STD_DEV: {
      // The standard deviation is the AC value: the same mean square
      // deviation from the mean.
      const auto& m = acdcOf(r);
      return m.ok ? m.value.first : nan();
    }
    case MSR_RMS: {
      const auto& m = statisticsOf(r);
      return m.ok ? m.value.rms : nan();
    }
    case MSR_POWER: {
      if (r.rec.loadR == 0) return nan();
      const auto& m = statisticsOf(r);
      return m.ok ? m.value.rms * m.value.rms / r.rec.loadR : nan();
    }
    case MSR_AREA: {
      // The mean over the interval times its duration: the sum of the
      // samples times the sample period.
      const auto& m = statisticsOf(r);
      return m.ok ? m.value.mean * double(r.count) * r.dt0 : nan();
    }
    case MSR_SPECTRAL:
      return windowedSpectrum(r);
    case MSR_HARMONICS:
    case MSR_FREQUENCY:
    case MSR_PERIOD:
    case MSR_PHASE: {
      procSTART(r.g, PROC_SPECTRUM, int(r.n), r.text.c_str(), r.signal->colour);
      const auto& peak = plainPeakOf(r);
      if (!peak.ok) return nan();
      const double f0 = double(peak.value.k) * peak.value.df;
      if (kind == MSR_FREQUENCY) return f0;
      if (kind == MSR_PERIOD) return 1.0 / f0;
      if (kind == MSR_PHASE) return phase(r, f0);
      // The DC bin takes no part; the bins keep their numbers, so that each
      // harmonic is looked up at its own bin.  The spectrum is shared: its
      // DC bin is put back afterwards.
      double* S = r.read.plain.data();
      const double dcBin = S[0];
      S[0] = 0.0;
      double amps[40] = {}, freqs[40] = {};
      double thd = 0, thdn = 0;
      const int rc = analysis::HarmonicAnalyzer(std::span<const double>(S, r.n / 2), int(r.n), 3, 0, 1.0 / r.dt, f0,
                                                amps, freqs, &thd, &thdn);
      S[0] = dcBin;
      if (rc != 0) return nan();
      return thd > 100.0 ? nan() : thd;
    }
    default:
      return nan();
  }
}

}  // namespace

int msrKind(const std::string& name, int language) {
  for (int kind = MSR_MEAN; kind < MSR_KIND_COUNT; ++kind) {
    if (kind == MSR_SPECTRAL) {
      for (const char* key : kSpectralKeys)
        if (contains(name, key)) return kind;
      continue;
    }
    const Key& k = kKeys[kind - MSR_MEAN];
    if (contains(name, language ? k.en : k.ru)) return kind;
  }
  return MSR_NONE;
}

int BuildMSR(Globals* g, int accumulate) {
  if (!IsInstance(g) || g->msrPanel <= 0) return 0;
  const int panel = g->msrPanel, table = gp_uir::MSR_TABLE;
  GraphRec& timeGraph = g->graphs[GRAPH_TIME];
  // Every way out leaves the time graph's read step at 1, which the cursor
  // and zoom arithmetic relies on.
  struct ResetStep {
    GraphRec& gr;
    ~ResetStep() { gr.readStep = 1.0; }
  } resetStep{timeGraph};

  int rows = 0;
  ui::getNumTableRows(panel, table, rows);
  for (int r = 1; r <= rows; ++r)
    for (int column : {MSR_COL_CURRENT, MSR_COL_AVERAGE}) ui::setTableCellVal(panel, table, column, r, std::string("-"));

  const GraphAxis& axis = g->config.axes[GRAPH_TIME];
  const double dt0 = axis.dt;
  const std::shared_ptr<MsrWork> held = workFor(g);
  MsrWork& work = *held;
  // The reads of the last evaluation are of the last record: their room
  // stays, their values are read anew.
  for (auto& e : work.reads) e->clearResults();
  struct EndEvaluation {
    MsrWork& w;
    explicit EndEvaluation(MsrWork& w) : w(w) { w.busy = true; }
    // Rooms no read of this evaluation used go: a table that shrank, or
    // a shorter record, keeps no more than it needs.
    ~EndEvaluation() {
      std::erase_if(w.reads, [](const std::unique_ptr<ReadEntry>& e) { return !e->used; });
      w.nextEvict = 0;
      w.busy = false;
    }
  } endEvaluation{work};
  // A row's signal with a record to measure; it may have gone in the
  // events of the rows before.
  const auto usable = [&](const SignalRec* s) {
    return s && s->homeGraph >= 0 && s->homeGraph <= 1 && s->files[s->homeGraph].valid && timeRecordUsable(s, dt0);
  };
  for (int r = 1; r <= rows && r <= MSR_MAX_ROWS; ++r) {
    MsrRow& rec = g->msrRows[r];
    std::string name;
    ui::getTableCellVal(panel, table, MSR_COL_NAME, r, name);
    SignalRec* s = rec.measSignal;
    if (!usable(s)) continue;
    if (contains(name, inLanguage(g, "Фаза", "Phase")) && !rec.refSignal) continue;

    double t1 = 0, t2 = 0;
    ui::getTableCellVal(panel, table, MSR_COL_T1, r, t1);
    ui::getTableCellVal(panel, table, MSR_COL_T2, r, t2);
    std::int64_t i1 = 0, i2 = 0;
    if (!gpTimeIndex(g, t1, &i1) || !gpTimeIndex(g, t2, &i2)) continue;
    const std::int64_t count = i2 - i1;
    if (count <= 0) continue;
    if (count >= ANALYSIS_LIMIT) {
      MessageforOperatorOK(g,
                           inLanguage(g, "Невозможно измерить %s для данного объема данных.",
                                      "It is impossible to execute %s measurement for this data size."),
                           name.c_str());
      continue;
    }

    const std::string text = inLanguage(g, "Измерение \"" + name + "\" " + s->name,
                                        "\"" + name + "\" " + s->name + " measurement executing");
    // The row as it was read: rows added or deleted in the events below
    // move the rows under r, and a value belongs only to the row it was
    // measured for.
    const MsrRow was = rec;
    const auto sameRow = [&] {
      ui::getNumTableRows(panel, table, rows);
      if (r > rows) return false;
      std::string nameNow;
      double t1Now = 0, t2Now = 0;
      ui::getTableCellVal(panel, table, MSR_COL_NAME, r, nameNow);
      ui::getTableCellVal(panel, table, MSR_COL_T1, r, t1Now);
      ui::getTableCellVal(panel, table, MSR_COL_T2, r, t2Now);
      return nameNow == name && t1Now == t1 && t2Now == t2 && rec.measSignal == was.measSignal &&
             rec.refSignal == was.refSignal;
    };
    procSTART(g, PROC_MEASURE, int(count), text.c_str(), s->colour);
    if (procSTATUS(g) || !stillTheInstances(g, &work)) return 0;
    if (!sameRow() || !usable(s)) continue;

    // Rows on the same signal over the same interval share one read.
    bool found = false;
    ReadEntry& read = entryFor(work, s, i1, count, &found);
    if (!found) {
      std::uint32_t got = std::uint32_t(count);
      double spacing = 1.0;
      if (!dtReadInto(g, s, 0, 1, std::uint32_t(i1), &got, &spacing,
                      [&](std::size_t k) { return read.samples.room(k); })) {
        memoryMessage(g);
        return 0;
      }
      read.used = true;
      read.n = got;
      read.spacing = spacing;
    }
    timeGraph.readStep = read.spacing;

    const int kind = msrKind(name, g->language);
    Row row{g, name, was, s, read, work, read.samples.data(), read.n, dt0 * read.spacing, dt0, t1, i1, count, text};
    double v = evaluate(row, kind);
    if (row.endEvaluation || !stillTheInstances(g, &work)) return 0;
    if (valueHook) valueHook(r, v);
    if (procSTATUS(g) || !stillTheInstances(g, &work)) return 0;
    if (!sameRow()) continue;

    int format = ui::CELL_FORMAT_DECIMAL, precision = 2;
    ui::getTableCellAttribute(panel, table, MSR_COL_CURRENT, r, ui::CELL_ATTR_NUMBER_FORMAT, format);
    ui::getTableCellAttribute(panel, table, MSR_COL_CURRENT, r, ui::CELL_ATTR_PRECISION, precision);
    const int mode = format - ui::CELL_FORMAT_DECIMAL;
    // A value that is no finite number shows "-" and stays out of the
    // average.
    if (!std::isfinite(v)) v = nan();
    ui::setTableCellVal(panel, table, MSR_COL_CURRENT, r, strFormat(mode, &v, precision));
    if (analysis::IsNotANumber(v)) continue;

    int k = 0;
    ui::getTableCellVal(panel, table, MSR_COL_COUNT, r, k);
    rec.average = k == 0 ? v : 0.5 * rec.average + 0.5 * v;
    if (accumulate == 1 || k == 0) ++k;
    ui::setTableCellVal(panel, table, MSR_COL_AVERAGE, r, strFormat(mode, &rec.average, precision));
    ui::setTableCellVal(panel, table, MSR_COL_COUNT, r, k);
  }
  return 0;
}

void msrReleaseWork(Globals* g) {
  // An evaluation that holds the arrays lets them go when it ends.
  std::shared_ptr<MsrWork> gone;
  {
    std::lock_guard lock(worksMutex);
    const auto it = works.find(g);
    if (it == works.end()) return;
    gone = std::move(it->second);
    works.erase(it);
  }
}

void setMsrValueHookForTests(void (*hook)(int row, double value)) { valueHook = hook; }
