// The automatic measurements of the measurement table.
#include "gp/measure.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "data/dialogs.h"
#include "data/globals.h"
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
constexpr const char* kSpectralKeys[] = {"SNR", "THD", "SINAD", "SFDR"};

double nan() { return analysis::NotANumber(); }

// An array of n doubles; false when the memory cannot be had.
bool makeArray(std::vector<double>& v, std::size_t n) {
  try {
    v.assign(n, 0.0);
    return true;
  } catch (const std::bad_alloc&) {
    v.clear();
    return false;
  }
}

// Room for the values of a read, kept from one read to the next so that
// the rows of an evaluation share it; not filled in beforehand, as every
// read overwrites what it delivers.
class ReadBuffer {
 public:
  double* room(std::size_t n) {
    if (n > size_) {
      data_.reset();
      size_ = 0;
      data_.reset(new (std::nothrow) double[n]);
      if (!data_) return nullptr;
      size_ = n;
    }
    return data_.get();
  }
  double* data() { return data_.get(); }
  void release() {
    data_.reset();
    size_ = 0;
  }

 private:
  std::unique_ptr<double[]> data_;
  std::size_t size_ = 0;
};

// A time record that matches the time graph's sample period and holds at
// least one sample.
bool timeRecordUsable(const SignalRec* s, double dt0) {
  const SampleFileRec& f = s->files[0];
  return f.step == dt0 && f.count >= 1;
}

// The power spectrum of x (n / 2 bins in S, which gets one more) and its
// peak bin from bin 1 on: the DC bin is left out.  False when x has fewer
// than 4 values (no bin to search), when S cannot be had or the spectrum
// fails.
bool spectrumPeak(std::span<const double> x, double dt, std::vector<double>& S, std::size_t* peak, double* df) {
  const std::size_t half = x.size() / 2;
  if (x.size() < 4 || !makeArray(S, half + 1)) return false;
  if (analysis::AutoPowerSpectrum(x, dt, std::span<double>(S.data(), half), df) != 0) return false;
  double max = 0, min = 0;
  std::size_t imax = 0, imin = 0;
  if (analysis::MaxMin1D(S.data() + 1, half - 1, &max, &imax, &min, &imin) != 0) return false;
  *peak = 1 + imax;
  return true;
}

// A harmonic analyser's percentage as decibels of signal over distortion;
// exactly 0 stays 0.
double percentToDb(double p) { return p == 0 ? 0.0 : 20.0 * std::log10(100.0 / p); }

// What one row's evaluation works on.
struct Row {
  Globals* g;
  const std::string& name;
  MsrRow& rec;
  SignalRec* signal;
  double* x;          // the values delivered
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
                       g->language ? "It is impossible to measure parameters. Allocating memory error!"
                                   : "Невозможно измерить параметры. Ошибка выделения памяти!");
}

// The windowed spectrum measurements: SNR, THD, SINAD and SFDR in dB.
double windowedSpectrum(Row& r) {
  const std::size_t n = r.n, half = n / 2;
  // The bins zeroed at both ends and the span searched round the peak must
  // lie inside the spectrum.
  if (n < 26) return nan();
  analysis::WindowConstants wc{};
  if (analysis::ScaledWindowEx(std::span<double>(r.x, n), analysis::WIN_HANNING, 0.0, &wc) != 0) return nan();
  std::vector<double> S;
  if (!makeArray(S, half + 1)) return nan();
  const std::span<double> bins(S.data(), half);
  double df = 0;
  if (analysis::AutoPowerSpectrum(std::span<const double>(r.x, n), r.dt, bins, &df) != 0) return nan();
  for (std::size_t k = 0; k < 6; ++k) bins[k] = bins[half - 6 + k] = 0.0;
  double f1 = 0, p1 = 0;
  if (analysis::PowerFrequencyEstimate(bins, -1, wc, df, 10, &f1, &p1) != 0) return nan();
  if (contains(r.name, "SFDR")) {
    double max = 0, min = 0;
    std::size_t b = 0, imin = 0;
    if (analysis::MaxMin1D(bins.data(), half, &max, &b, &min, &imin) != 0) return nan();
    const auto clear = [&](std::int64_t centre) {
      for (std::int64_t k = centre - 11; k <= centre + 11; ++k)
        bins[std::size_t(std::clamp<std::int64_t>(k, 0, std::int64_t(half) - 1))] = 0.0;
    };
    for (std::int64_t h = 1; h <= 3; ++h) clear(h * std::int64_t(b));
    double f2 = 0, p2 = 0;
    // Nothing left outside the cleared bins: no spurious peak to compare.
    if (analysis::PowerFrequencyEstimate(bins, -1, wc, df, 10, &f2, &p2) != 0) return nan();
    return 20.0 * std::log10(std::sqrt(p1 / p2));
  }
  double amps[40] = {}, freqs[40] = {};
  double thd = 0, thdn = 0;
  if (analysis::HarmonicAnalyzer(bins, int(n), 5, 0, 1.0 / r.dt, f1, amps, freqs, &thd, &thdn) != 0) return nan();
  const double dThd = percentToDb(thd), dSinad = percentToDb(thdn);
  const double snr = -10.0 * std::log10(std::pow(10.0, -dSinad / 10.0) - std::pow(10.0, -dThd / 10.0));
  double v = nan();
  if (contains(r.name, "SNR")) v = snr;
  if (contains(r.name, "THD")) v = dThd;
  if (contains(r.name, "SINAD")) v = dSinad;
  return v;
}

// The phase of the row's signal against its reference: the reference is
// read a quarter of the measured period later, so that the mean product of
// the two sines is half the sine of their phase difference.
double phase(Row& r, double f0, ReadBuffer& refBuffer) {
  Globals* g = r.g;
  const std::size_t n = r.n;
  std::vector<double> work;
  if (!makeArray(work, n + 1)) return nan();
  procSTART(g, PROC_SPECTRUM, int(n), r.text.c_str(), r.signal->colour);
  const double quarter = analysis::RoundRealToNearestInteger((1.0 / f0) / r.dt * 0.25);
  if (!std::isfinite(quarter) || quarter < 0 || quarter > double(n)) return nan();
  const std::int64_t q = std::int64_t(quarter);
  const std::int64_t m = std::int64_t(n) - q;
  if (m <= 0) return nan();
  const std::size_t mm = std::size_t(m);
  const std::span<double> x(r.x, mm);

  std::vector<double> S;
  std::size_t k1 = 0;
  double df = 0;
  if (!spectrumPeak(x, r.dt, S, &k1, &df)) return nan();
  const double period1 = 1.0 / (double(k1) * df);
  double ac = 0, dc = 0, a1 = 0;
  if (analysis::ACDCEstimator(x, &ac, &dc) != 0) return nan();
  analysis::LinEv1D(x.data(), mm, 1.0, -dc, x.data());
  const std::span<double> w(work.data(), mm);
  if (analysis::Abs1D(x, w) != 0 || analysis::Mean(w, &a1) != 0) return nan();

  SignalRec* ref = r.rec.refSignal;
  const SampleFileRec& rf = ref->files[0];
  if (!rf.valid || !timeRecordUsable(ref, r.dt0)) return nan();
  // The reference's window must lie inside its record.
  if (r.i1 + q + m > std::int64_t(static_cast<std::uint32_t>(rf.count))) return nan();
  std::uint32_t got = std::uint32_t(m);
  double spacing = 1.0;
  if (!dtReadInto(g, ref, 0, 1, std::uint32_t(r.i1 + q), &got, &spacing,
                  [&](std::size_t k) { return refBuffer.room(k); })) {
    memoryMessage(g);
    r.endEvaluation = true;
    return nan();
  }
  if (got < mm) return nan();
  const std::span<double> y(refBuffer.data(), mm);
  std::size_t k2 = 0;
  if (!spectrumPeak(y, r.dt, S, &k2, &df)) return nan();
  const double period2 = 1.0 / (double(k2) * df);
  if (std::fabs(period2 - period1) > 0.001 * period2) return nan();
  double a2 = 0, p = 0;
  if (analysis::ACDCEstimator(y, &ac, &dc) != 0) return nan();
  analysis::LinEv1D(y.data(), mm, 1.0, -dc, y.data());
  if (analysis::Mul1D(x, y, w) != 0 || analysis::Mean(w, &p) != 0) return nan();
  if (analysis::Abs1D(y, w) != 0 || analysis::Mean(w, &a2) != 0) return nan();
  double ratio = 2.0 * p / (a1 * a2 * kPi * kPi * 0.25);
  // A ratio just past 1 is the sine's own rounding at ±90°.
  if (std::fabs(ratio) > 1.0 && std::fabs(ratio) - 1.0 < 0.002) ratio = ratio > 0 ? 1.0 : -1.0;
  double v = std::asin(ratio);
  if (contains(r.name, r.g->language ? "deg" : "град")) v *= 180.0 / kPi;
  return v;
}

// The row's value by its kind; not-a-number when it has none.
double evaluate(Row& r, int kind, ReadBuffer& refBuffer) {
  const std::span<const double> x(r.x, r.n);
  double a = 0, b = 0;
  std::size_t ia = 0, ib = 0;
  switch (kind) {
    case MSR_MEAN:
      return analysis::Mean(x, &a) == 0 ? a : nan();
    case MSR_MIN:
    case MSR_X_MIN:
    case MSR_MAX:
    case MSR_X_MAX:
    case MSR_PEAK_TO_PEAK:
      if (analysis::MaxMin1D(r.x, r.n, &a, &ia, &b, &ib) != 0) return nan();
      if (kind == MSR_MIN) return b;
      if (kind == MSR_X_MIN) return r.t1 + double(ib) * r.dt;
      if (kind == MSR_MAX) return a;
      if (kind == MSR_X_MAX) return r.t1 + double(ia) * r.dt;
      return a - b;
    case MSR_AC:
    case MSR_DC:
      if (analysis::ACDCEstimator(x, &a, &b) != 0) return nan();
      return kind == MSR_AC ? a : b;
    case MSR_STD_DEV:
      return analysis::StdDev(x, &a, &b) == 0 ? b : nan();
    case MSR_RMS:
      return analysis::RMS(x, &a) == 0 ? a : nan();
    case MSR_POWER:
      if (r.rec.loadR == 0) return nan();
      return analysis::RMS(x, &a) == 0 ? a * a / r.rec.loadR : nan();
    case MSR_AREA:
      // The mean over the interval times its duration: the sum of the
      // samples times the sample period.
      return analysis::Mean(x, &a) == 0 ? a * double(r.count) * r.dt0 : nan();
    case MSR_SPECTRAL:
      return windowedSpectrum(r);
    case MSR_HARMONICS:
    case MSR_FREQUENCY:
    case MSR_PERIOD:
    case MSR_PHASE: {
      procSTART(r.g, PROC_SPECTRUM, int(r.n), r.text.c_str(), r.signal->colour);
      std::vector<double> S;
      std::size_t k0 = 0;
      double df = 0;
      if (!spectrumPeak(x, r.dt, S, &k0, &df)) return nan();
      const double f0 = double(k0) * df;
      if (kind == MSR_FREQUENCY) return f0;
      if (kind == MSR_PERIOD) return 1.0 / f0;
      if (kind == MSR_PHASE) {
        S = {};
        return phase(r, f0, refBuffer);
      }
      // The DC bin takes no part; the bins keep their numbers, so that each
      // harmonic is looked up at its own bin.
      S[0] = 0.0;
      double amps[40] = {}, freqs[40] = {};
      double thd = 0, thdn = 0;
      if (analysis::HarmonicAnalyzer(std::span<const double>(S.data(), r.n / 2), int(r.n), 3, 0, 1.0 / r.dt, f0, amps,
                                     freqs, &thd, &thdn) != 0)
        return nan();
      return thd > 100.0 ? nan() : thd;
    }
    default:
      return nan();
  }
}

bool spectral(int kind) { return kind >= MSR_SPECTRAL && kind <= MSR_PHASE; }

}  // namespace

int msrKind(const std::string& name, int language) {
  for (int kind = MSR_MEAN; kind <= MSR_PHASE; ++kind) {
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
  // and zoom arithmetic relies on; the buffers go with the evaluation.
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
  ReadBuffer samples, refBuffer;
  for (int r = 1; r <= rows && r <= MSR_MAX_ROWS; ++r) {
    MsrRow& rec = g->msrRows[r];
    std::string name;
    ui::getTableCellVal(panel, table, MSR_COL_NAME, r, name);
    SignalRec* s = rec.measSignal;
    if (!s || s->homeGraph < 0 || s->homeGraph > 1 || !s->files[s->homeGraph].valid || !timeRecordUsable(s, dt0))
      continue;
    if (contains(name, g->language ? "Phase" : "Фаза") && !rec.refSignal) continue;

    double t1 = 0, t2 = 0;
    ui::getTableCellVal(panel, table, MSR_COL_T1, r, t1);
    ui::getTableCellVal(panel, table, MSR_COL_T2, r, t2);
    std::int64_t i1 = 0, i2 = 0;
    if (!gpTimeIndex(g, t1, &i1) || !gpTimeIndex(g, t2, &i2)) continue;
    const std::int64_t count = i2 - i1;
    if (count <= 0) continue;
    if (count >= ANALYSIS_LIMIT) {
      MessageforOperatorOK(g,
                           g->language ? "It is impossible to execute %s measurement for this data size."
                                       : "Невозможно измерить %s для данного объема данных.",
                           name.c_str());
      continue;
    }

    const std::string text = g->language ? "\"" + name + "\" " + s->name + " measurement executing"
                                         : "Измерение \"" + name + "\" " + s->name;
    procSTART(g, PROC_MEASURE, int(count), text.c_str(), s->colour);
    if (procSTATUS(g)) return 0;

    std::uint32_t got = std::uint32_t(count);
    double spacing = 1.0;
    if (!dtReadInto(g, s, 0, 1, std::uint32_t(i1), &got, &spacing,
                    [&](std::size_t k) { return samples.room(k); })) {
      memoryMessage(g);
      return 0;
    }
    timeGraph.readStep = spacing;

    const int kind = msrKind(name, g->language);
    Row row{g, name, rec, s, samples.data(), got, dt0 * spacing, dt0, t1, i1, count, text};
    double v = evaluate(row, kind, refBuffer);
    if (spectral(kind)) {
      samples.release();
      refBuffer.release();
    }
    if (row.endEvaluation) return 0;
    if (procSTATUS(g)) return 0;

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
