// The measurement table's evaluation on an assembled panel: each
// measurement on closed-form records (a sine of known amplitude, frequency
// and phase, a constant, a square wave, a sine with known harmonics), the
// rows that get no value, the messages, the running average and its count,
// values that are no finite number, the phase rows at the operator's
// record lengths on every road of the transforms against the phase formula
// in long double, and the keys and names of the measurements.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/transform_roads.h"
#include "data/globals.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "gp/measure.h"
#include "gp/signals.h"
#include "graph_work_fixture.h"
#include "heap_bytes.h"
#include "localize/localize.h"
#include "measurement_items.h"
#include "ui/table.h"

namespace {

constexpr double kMeasureDt = 1e-6;
constexpr int kMeasureN = 8192;
constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kTable = gp_uir::MSR_TABLE;
using testsupport::kMeasurementCount;
using testsupport::kMeasurementItems;

// One sine of a sum: amplitude, cycles per sample and lag in degrees.
struct Part {
  double amplitude, cycles, lag;
};
// n samples of the sum of the sines.
std::vector<double> wave(int n, std::initializer_list<Part> parts) {
  std::vector<double> v(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (const Part& p : parts) v[i] += p.amplitude * std::sin(2 * kPi * p.cycles * i - p.lag * kPi / 180);
  return v;
}
std::vector<double> constant(int n, double value) { return std::vector<double>(n, value); }
// +1 for the first half of every period of `period` samples, -1 for the second.
std::vector<double> square(int n, int period) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i % period < period / 2 ? 1.0 : -1.0;
  return v;
}

class Measure : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    if (HasFatalFailure()) return;
    plainRecord(kMeasureN, kMeasureDt);
    msr = g->msrPanel;
    ASSERT_GT(msr, 0);
  }

  // A row at the end of the table, written as the measurement window writes
  // it: the name, the signal column, "-" results, the interval, a count of
  // 0, the result cells in engineering notation, the record.
  int addRowAt(const std::string& name, SignalRec* s, double t1, double t2, SignalRec* ref = nullptr,
               int precision = 9) {
    const int row = ui::insertTableRows(msr, kTable, -1, 1);
    EXPECT_GT(row, 0);
    EXPECT_LE(row, MSR_MAX_ROWS);
    std::string signal = s ? s->name : "-";
    if (s && ref) signal += std::string(" (") + ref->name + ")";
    ui::setTableCellVal(msr, kTable, MSR_COL_NAME, row, name);
    ui::setTableCellVal(msr, kTable, MSR_COL_SIGNAL, row, signal);
    for (int column : {MSR_COL_CURRENT, MSR_COL_AVERAGE}) {
      ui::setTableCellVal(msr, kTable, column, row, std::string("-"));
      ui::setTableCellAttribute(msr, kTable, column, row, ui::CELL_ATTR_NUMBER_FORMAT,
                                int(ui::CELL_FORMAT_DECIMAL) + int(kFormatEngineering));
      ui::setTableCellAttribute(msr, kTable, column, row, ui::CELL_ATTR_PRECISION, precision);
    }
    ui::setTableCellVal(msr, kTable, MSR_COL_T1, row, t1);
    ui::setTableCellVal(msr, kTable, MSR_COL_T2, row, t2);
    ui::setTableCellVal(msr, kTable, MSR_COL_COUNT, row, 0);
    g->msrRows[row] = MsrRow{0, t1, t2, s, ref, 50.0, 0.0};
    return row;
  }
  // A row over samples [from, to) of the record.
  int addRow(const std::string& name, SignalRec* s, int from, int to, SignalRec* ref = nullptr) {
    return addRowAt(name, s, from * kMeasureDt, to * kMeasureDt, ref);
  }
  // An evaluation as its callers make it, who end the run state after it.
  int build(int accumulate) {
    const int result = BuildMSR(g, accumulate);
    procSTOP(g);
    return result;
  }
  void clearRows() {
    ui::deleteTableRows(msr, kTable, 1, -1);
    for (MsrRow& r : g->msrRows) r = MsrRow{};
  }

  std::string text(int column, int row) {
    std::string s;
    EXPECT_EQ(ui::getTableCellVal(msr, kTable, column, row, s), 0);
    return s;
  }
  // The value of column 3 or 4; NaN for "-".
  double number(int column, int row) {
    const std::string s = text(column, row);
    return s == "-" ? kNaN : std::stod(s);
  }
  int count(int row) {
    int k = -1;
    ui::getTableCellVal(msr, kTable, MSR_COL_COUNT, row, k);
    return k;
  }

  // A file (or computed) signal of the given home graph with a record in
  // the store.
  SignalRec* fileSignal(const std::vector<double>& v, int homeGraph = GRAPH_TIME, int kind = SIGNAL_FILE) {
    SignalRec* s = scCreate(g, kind, homeGraph, "test", nullptr);
    if (!s) ADD_FAILURE() << "no signal";
    if (s && !v.empty()) record(s, v);
    return s;
  }

  int msr = 0;
};

// A value, or "-" (NaN), within a tolerance.
void expectValue(double got, double want, double tolerance) {
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << got;
  else
    EXPECT_NEAR(got, want, tolerance);
}

// Every measurement on records whose values are known in closed form.
TEST_F(Measure, EveryMeasurementOnClosedFormRecords) {
  // The sine: 2 V peak, 64 samples a period (15625 Hz at 1 us), phase 0;
  // its reference lags by 30 degrees.  Over 4096 samples every tone below
  // sits on a bin; over 4112 the phase's window of 4096 holds whole periods.
  const std::vector<double> sine = wave(kMeasureN, {{2, 1.0 / 64, 0}});
  const std::vector<double> lagging = wave(kMeasureN, {{2, 1.0 / 64, 30}});
  // 1 V at 1,000 samples: 1 ms.
  const std::vector<double> one = constant(kMeasureN, 1.0);
  // A square wave of 64 samples a period: its third harmonic stands to its
  // fundamental as sin(pi/64) to sin(3 pi/64), its second is 0.
  const std::vector<double> sq = square(kMeasureN, 64);
  // 1 V peak with 1 % of second harmonic and a 1 % tone at bin 300, which
  // is no harmonic: THD 1 %, THD+N 1.414 %, the largest spur 40 dB down.
  const std::vector<double> distorted = wave(kMeasureN, {{1, 64.0 / 4096, 0}, {0.01, 128.0 / 4096, 0}, {0.01, 300.0 / 4096, 0}});
  // 1 % three bins below the second harmonic: inside its bins.
  const std::vector<double> nearSecond = wave(kMeasureN, {{1, 64.0 / 4096, 0}, {0.01, 125.0 / 4096, 0}});
  // 0.5 V with its minimum at sample 1099 and its maximum at 1500.
  std::vector<double> spikes = constant(kMeasureN, 0.5);
  spikes[1099] = -1;
  spikes[1500] = 3;

  const double rms = 2 / std::sqrt(2.0);
  const struct {
    const char* name;
    const std::vector<double>* record;
    int from, to;
    double want, tolerance;
  } cases[] = {
      {"Средн.знач, В", &sine, 0, 4096, 0, 1e-9},
      {"Макс.знач, В", &sine, 0, 4096, 2, 1e-9},
      {"Мин.знач, В", &sine, 0, 4096, -2, 1e-9},
      {"Размах, В", &sine, 0, 4096, 4, 1e-9},
      {"Перем.составл, В", &sine, 0, 4096, rms, 1e-9},
      {"Пост.составл, В", &sine, 0, 4096, 0, 1e-9},
      {"Ст.отклонение, В", &sine, 0, 4096, rms, 1e-9},
      {"Действ.знач.U, В", &sine, 0, 4096, rms, 1e-9},
      {"Мощность, Вт", &sine, 0, 4096, 2.0 / 50, 1e-11},
      {"Площадь, В*с", &sine, 0, 4096, 0, 1e-12},
      {"Частота, Гц", &sine, 0, 4096, 15625, 1e-5},
      {"Период, с", &sine, 0, 4096, 6.4e-5, 1e-15},
      {"Коэф.гармоник, %", &sine, 0, 4096, 0, 1e-6},
      {"Фаза, град.", &sine, 0, 4112, 30, 0.1},
      {"Фаза, рад.", &sine, 0, 4112, 30 * kPi / 180, 0.002},
      {"Средн.знач, В", &one, 0, 1000, 1, 1e-12},
      {"Размах, В", &one, 0, 1000, 0, 1e-12},
      {"Пост.составл, В", &one, 0, 1000, 1, 1e-12},
      {"Перем.составл, В", &one, 0, 1000, 0, 1e-12},
      {"Ст.отклонение, В", &one, 0, 1000, 0, 1e-12},
      {"Мощность, Вт", &one, 0, 1000, 0.02, 1e-12},
      {"Площадь, В*с", &one, 0, 1000, 0.001, 1e-15},
      {"Средн.знач, В", &sq, 0, 4096, 0, 1e-12},
      {"Действ.знач.U, В", &sq, 0, 4096, 1, 1e-12},
      {"Размах, В", &sq, 0, 4096, 2, 1e-12},
      {"Частота, Гц", &sq, 0, 4096, 15625, 1e-5},
      {"Коэф.гармоник, %", &sq, 0, 4096, 100 * std::sin(kPi / 64) / std::sin(3 * kPi / 64), 1e-6},
      {"THD. дБ", &distorted, 0, 4096, 40, 1e-6},
      {"SINAD, дБ", &distorted, 0, 4096, 40 - 10 * std::log10(2.0), 1e-6},
      {"SNR, дБ", &distorted, 0, 4096, 40, 1e-4},
      {"SFDR, дб", &distorted, 0, 4096, 40, 1e-6},
      {"Коэф.гармоник, %", &distorted, 0, 4096, 1, 1e-8},
      {"Коэф.гармоник, %", &nearSecond, 0, 4096, 1, 1e-8},
      {"X мин.знач, с", &spikes, 1000, 3000, 0.001099, 1e-15},
      {"X макс.знач, с", &spikes, 1000, 3000, 0.0015, 1e-15},
      {"Мин.знач, В", &spikes, 1000, 3000, -1, 1e-12},
      {"Макс.знач, В", &spikes, 1000, 3000, 3, 1e-12},
  };
  SignalRec* c1 = channel(0, sine);
  SignalRec* c2 = channel(1, lagging);
  // One evaluation for each record, its rows together.
  for (const std::vector<double>* rec : std::initializer_list<const std::vector<double>*>{&sine, &one, &sq, &distorted, &nearSecond, &spikes}) {
    clearRows();
    record(c1, *rec);
    std::vector<std::pair<int, std::size_t>> rows;
    for (std::size_t k = 0; k < std::size(cases); ++k)
      if (cases[k].record == rec) rows.emplace_back(addRow(cases[k].name, c1, cases[k].from, cases[k].to, c2), k);
    ASSERT_EQ(build(1), 0);
    for (const auto& [row, k] : rows) {
      const auto* c = &cases[k];
      SCOPED_TRACE(std::string(c->name) + " from " + std::to_string(c->from));
      expectValue(number(MSR_COL_CURRENT, row), c->want, c->tolerance);
      EXPECT_EQ(text(MSR_COL_AVERAGE, row), text(MSR_COL_CURRENT, row));
      EXPECT_EQ(count(row), 1);
    }
  }
  EXPECT_EQ(time().readStep, 1.0);
}

// The phase row against references that agree, that are a quarter period
// apart, of another frequency, or too short.
TEST_F(Measure, ThePhaseAgainstItsReference) {
  const struct {
    const char* what;
    const char* name;
    int period, to;     // the measured sine's period and the interval's end, samples
    double refPeriod, lag;
    int refLength;
    double want, tolerance;
  } cases[] = {
      {"30 degrees behind", "Фаза, град.", 64, 4112, 64, 30, kMeasureN, 30, 0.1},
      {"30 degrees behind, radians", "Фаза, рад.", 64, 4112, 64, 30, kMeasureN, 0.5236, 0.002},
      {"30 degrees ahead", "Фаза, град.", 64, 4112, 64, -30, kMeasureN, -30, 0.1},
      // The mean absolute value of 64 samples a period lies 0.08 % below 2/pi:
      // the ratio comes out 1.0016 and is taken as 1.
      {"a quarter period behind", "Фаза, град.", 64, 4112, 64, 90, kMeasureN, 90, 1e-9},
      // At 32 samples a period it comes out 1.0064: past the tolerance.
      {"a quarter period behind at 32 samples a period", "Фаза, град.", 32, 4104, 32, 90, kMeasureN, kNaN, 0},
      {"a reference 6 % slower", "Фаза, град.", 64, 4112, 60, 30, kMeasureN, kNaN, 0},
      // The reference is read from sample 16 for 4096 samples.
      {"a reference record of 4112 samples", "Фаза, град.", 64, 4112, 64, 30, 4112, 30, 0.1},
      {"a reference record one sample short", "Фаза, град.", 64, 4112, 64, 30, 4111, kNaN, 0},
  };
  SignalRec* c1 = channel(0, {});
  SignalRec* c2 = channel(1, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearRows();
    record(c1, wave(kMeasureN, {{2, 1.0 / c.period, 0}}));
    record(c2, wave(c.refLength, {{1.5, 1.0 / c.refPeriod, c.lag}}));
    const int row = addRow(c.name, c1, 0, c.to, c2);
    ASSERT_EQ(build(1), 0);
    expectValue(number(MSR_COL_CURRENT, row), c.want, c.tolerance);
  }
}

// Rows that get no value show "-" in columns 3 and 4, keep a count of 0
// and show no message; the rows around them are evaluated.
TEST_F(Measure, RowsWithoutAValue) {
  SignalRec* c1 = channel(0, wave(kMeasureN, {{1, 1.0 / 64, 0}}));
  SignalRec* stale = channel(1, constant(kMeasureN, 1));
  stale->files[0].step = 2 * kMeasureDt;
  SignalRec* empty = fileSignal({});
  empty->files[0].valid = 1;
  empty->files[0].step = kMeasureDt;
  empty->files[0].count = 0;
  // A spectrum loaded as a signal: its home record is the spectrum.
  SignalRec* spectrumOnly = fileSignal({}, GRAPH_SPECTRUM);
  spectrumOnly->files[1].valid = 1;
  spectrumOnly->files[1].step = 1000;
  spectrumOnly->files[1].count = 4096;
  SignalRec* invalidHome = fileSignal(constant(kMeasureN, 1), GRAPH_TIME, SIGNAL_COMPUTED);
  invalidHome->files[0].valid = 0;

  const struct {
    const char* what;
    const char* name;
    SignalRec* signal;
    double t1, t2;
    bool value;
  } cases[] = {
      {"a measured row", "Средн.знач, В", c1, 0, 4096 * kMeasureDt, true},
      {"no signal", "Средн.знач, В", nullptr, 0, 4096 * kMeasureDt, false},
      {"a record of another time base", "Средн.знач, В", stale, 0, 4096 * kMeasureDt, false},
      {"a record of no samples", "Средн.знач, В", empty, 0, 4096 * kMeasureDt, false},
      {"only a spectrum record", "Средн.знач, В", spectrumOnly, 0, 4096 * kMeasureDt, false},
      {"an invalid record", "Средн.знач, В", invalidHome, 0, 4096 * kMeasureDt, false},
      {"an end before the begin", "Средн.знач, В", c1, 2000 * kMeasureDt, 1000 * kMeasureDt, false},
      {"an empty interval", "Средн.знач, В", c1, 1000 * kMeasureDt, 1000 * kMeasureDt, false},
      {"the whole record", "Средн.знач, В", c1, 0, kMeasureN * kMeasureDt, true},
      {"an end past the record", "Средн.знач, В", c1, 0, (kMeasureN + 1) * kMeasureDt, false},
      {"a begin before the record", "Средн.знач, В", c1, -kMeasureDt, 100 * kMeasureDt, false},
      {"a begin that is no number", "Средн.знач, В", c1, kNaN, 100 * kMeasureDt, false},
      {"an end that is infinite", "Средн.знач, В", c1, 0, kInf, false},
      {"a name without a key", "-", c1, 0, 4096 * kMeasureDt, false},
      {"a phase without reference", "Фаза, град.", c1, 0, 4096 * kMeasureDt, false},
      {"a frequency of 3 values", "Частота, Гц", c1, 0, 3 * kMeasureDt, false},
      {"a frequency of 4 values", "Частота, Гц", c1, 0, 4 * kMeasureDt, true},
      {"a harmonic distortion of 3 values", "Коэф.гармоник, %", c1, 0, 3 * kMeasureDt, false},
      {"a period of 3 values", "Период, с", c1, 0, 3 * kMeasureDt, false},
      {"a phase of 3 values", "Фаза, рад.", c1, 0, 3 * kMeasureDt, false},
      {"a spectral row of 25 values", "SINAD, дБ", c1, 0, 25 * kMeasureDt, false},
      // Of 13 bins, the zeroed ends leave only the fundamental's: 0 %.
      {"a spectral row of 26 values", "SINAD, дБ", c1, 0, 26 * kMeasureDt, false},
      {"a spectral row of 40 values", "SINAD, дБ", c1, 0, 40 * kMeasureDt, true},
      {"an SFDR of 25 values", "SFDR, дб", c1, 0, 25 * kMeasureDt, false},
  };
  std::vector<int> rows;
  for (const auto& c : cases) {
    const bool phase = std::string(c.name).find("Фаза") != std::string::npos && c.t2 < 10 * kMeasureDt;
    rows.push_back(addRowAt(c.name, c.signal, c.t1, c.t2, phase ? c1 : nullptr));
  }
  // The power row with no load.
  const int noLoad = addRow("Мощность, Вт", c1, 0, 4096);
  g->msrRows[noLoad].loadR = 0;
  ASSERT_EQ(build(1), 0);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    EXPECT_EQ(text(MSR_COL_CURRENT, rows[k]) != "-", cases[k].value) << text(MSR_COL_CURRENT, rows[k]);
    EXPECT_EQ(text(MSR_COL_AVERAGE, rows[k]) != "-", cases[k].value);
    EXPECT_EQ(count(rows[k]), cases[k].value ? 1 : 0);
  }
  EXPECT_EQ(text(MSR_COL_CURRENT, noLoad), "-");
  // 4 values: the peak lies in bin 1 of 250 kHz.
  EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, rows[16]), 250000);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(time().readStep, 1.0);
}

// With a trigger source the times count from the trigger: the pretrigger's
// samples have negative times, and a time before the record is outside.
TEST_F(Measure, TimesCountFromTheTrigger) {
  g->config.triggerSource = 1;
  timeGraph(kMeasureN, kMeasureDt, 100 * kMeasureDt, 0, kMeasureN);
  SignalRec* c1 = channel(0, ramp(kMeasureN));
  const int before = addRowAt("Средн.знач, В", c1, -100 * kMeasureDt, 0.0);
  const int outside = addRowAt("Средн.знач, В", c1, -101 * kMeasureDt, 0.0);
  const int after = addRowAt("X макс.знач, с", c1, 0.0, 100 * kMeasureDt);
  ASSERT_EQ(build(1), 0);
  EXPECT_NEAR(number(MSR_COL_CURRENT, before), 0.0495, 1e-12);  // samples 0 to 99
  EXPECT_EQ(text(MSR_COL_CURRENT, outside), "-");
  EXPECT_NEAR(number(MSR_COL_CURRENT, after), 99 * kMeasureDt, 1e-15);  // t1 + 99 dt
}

// The average blends each new value half and half with the last; the count
// rises with every evaluation after an acquisition, and the button only
// starts it.  Both work on the values as the table shows them.
TEST_F(Measure, TheAverageAndItsCount) {
  SignalRec* c1 = channel(0, constant(1000, 1));
  for (int accumulate : {1, 0}) {
    SCOPED_TRACE(accumulate ? "after acquisitions" : "by the button");
    clearRows();
    const int row = addRow("Средн.знач, В", c1, 0, 1000);
    const struct {
      double level, average;
      int count;
    } steps[] = {{1, 1, 1}, {2, 1.5, accumulate ? 2 : 1}, {3, 2.25, accumulate ? 3 : 1}};
    for (const auto& s : steps) {
      record(c1, constant(1000, s.level));
      ASSERT_EQ(build(accumulate), 0);
      EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, row), s.level);
      EXPECT_DOUBLE_EQ(number(MSR_COL_AVERAGE, row), s.average);
      EXPECT_DOUBLE_EQ(g->msrRows[row].average, s.average);
      EXPECT_EQ(count(row), s.count);
    }
  }
  // One decimal: 1.26 is shown and averaged as 1.3.
  clearRows();
  const int row = addRow("Средн.знач, В", c1, 0, 1000);
  ui::setTableCellAttribute(msr, kTable, MSR_COL_CURRENT, row, ui::CELL_ATTR_PRECISION, 1);
  record(c1, constant(1000, 1.26));
  ASSERT_EQ(build(1), 0);
  EXPECT_EQ(text(MSR_COL_CURRENT, row), "1.3");
  EXPECT_DOUBLE_EQ(g->msrRows[row].average, 1.3);
  record(c1, constant(1000, 2.0));
  ASSERT_EQ(build(1), 0);
  EXPECT_NEAR(g->msrRows[row].average, 1.65, 0.051);
  EXPECT_EQ(count(row), 2);
}

// A value that is no finite number shows "-" and leaves the average and
// its count as they were.
TEST_F(Measure, ValuesThatAreNoFiniteNumber) {
  SignalRec* c1 = channel(0, constant(1000, 2));
  const int mean = addRow("Средн.знач, В", c1, 0, 1000);
  const int max = addRow("Макс.знач, В", c1, 0, 1000);
  const int min = addRow("Мин.знач, В", c1, 0, 1000);
  const int rms = addRow("Действ.знач.U, В", c1, 0, 1000);
  const int area = addRow("Площадь, В*с", c1, 0, 1000);
  const int xmax = addRow("X макс.знач, с", c1, 0, 1000);
  ASSERT_EQ(build(1), 0);
  ASSERT_EQ(count(mean), 1);
  for (double bad : {kInf, -kInf}) {
    SCOPED_TRACE(bad);
    std::vector<double> v = constant(1000, 2);
    v[10] = bad;
    record(c1, v);
    ASSERT_EQ(build(1), 0);
    for (int row : {mean, rms, area}) {
      EXPECT_EQ(text(MSR_COL_CURRENT, row), "-");
      EXPECT_EQ(text(MSR_COL_AVERAGE, row), "-");
      EXPECT_EQ(count(row), 1);
      EXPECT_DOUBLE_EQ(g->msrRows[row].average, row == area ? 2 * 1000 * kMeasureDt : 2.0);
    }
    EXPECT_EQ(text(MSR_COL_CURRENT, bad > 0 ? max : min), "-");
    EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, bad > 0 ? min : max), 2.0);
    EXPECT_NEAR(number(MSR_COL_CURRENT, xmax), bad > 0 ? 10 * kMeasureDt : 0.0, 1e-15);
  }
  // The next finite value blends with the average kept.
  record(c1, constant(1000, 4));
  ASSERT_EQ(build(1), 0);
  EXPECT_DOUBLE_EQ(number(MSR_COL_AVERAGE, mean), 3.0);
  EXPECT_EQ(count(mean), 2);
}

// An interval of ANALYSIS_LIMIT points or more is refused with a message
// naming the measurement; the other rows are evaluated.
TEST_F(Measure, AnIntervalAtTheAnalysisLimitIsRefused) {
  ASSERT_EQ(ANALYSIS_LIMIT, 32505856);
  timeGraph(int(ANALYSIS_LIMIT), kMeasureDt, 0, 0, 1000);
  SignalRec* c1 = channel(0, constant(1000, 0.5));
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    clearRows();
    g->language = language;
    const int refused = addRow(language ? "Mean value, V" : "Средн.знач, В", c1, 0, int(ANALYSIS_LIMIT));
    const int measured = addRow(language ? "Max value, V" : "Макс.знач, В", c1, 0, 1000);
    op.expectMessage(language ? "It is impossible to execute Mean value, V measurement for this data size."
                              : "Невозможно измерить Средн.знач, В для данного объема данных.");
    ASSERT_EQ(build(1), 0);
    EXPECT_EQ(op.pendingPopups(), 0u);
    EXPECT_EQ(text(MSR_COL_CURRENT, refused), "-");
    EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, measured), 0.5);
  }
  // One point less is measured (the record holds 1,000 of its samples).
  clearRows();
  g->language = 0;
  const int row = addRow("Средн.знач, В", c1, 1, int(ANALYSIS_LIMIT));
  ASSERT_EQ(build(1), 0);
  EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, row), 0.5);
}

// Samples that cannot be read end the evaluation with the memory message:
// the rows before keep their values, the rows after stay without.
TEST_F(Measure, AFailedReadEndsTheEvaluation) {
  SignalRec* c1 = channel(0, constant(1000, 0.5));
  SignalRec* lost = fileSignal(constant(1000, 1));
  std::filesystem::remove(lost->files[0].dataPath);
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    clearRows();
    g->language = language;
    const char* mean = language ? "Mean value, V" : "Средн.знач, В";
    const int first = addRow(mean, c1, 0, 1000);
    const int failed = addRow(mean, lost, 0, 1000);
    const int last = addRow(mean, c1, 0, 1000);
    op.expectMessage(language ? "It is impossible to measure parameters. Allocating memory error!"
                              : "Невозможно измерить параметры. Ошибка выделения памяти!");
    ASSERT_EQ(build(1), 0);
    EXPECT_EQ(op.pendingPopups(), 0u);
    EXPECT_DOUBLE_EQ(number(MSR_COL_CURRENT, first), 0.5);
    EXPECT_EQ(text(MSR_COL_CURRENT, failed), "-");
    EXPECT_EQ(text(MSR_COL_CURRENT, last), "-");
    EXPECT_EQ(time().readStep, 1.0);
  }
  // The phase row's reference read fails the same way.
  clearRows();
  g->language = 0;
  record(c1, wave(kMeasureN, {{1, 1.0 / 64, 0}}));
  lost->files[0].count = kMeasureN;
  const int phase = addRow("Фаза, град.", c1, 0, 4112, lost);
  const int after = addRow("Средн.знач, В", c1, 0, 1000);
  op.expectMessage("Невозможно измерить параметры. Ошибка выделения памяти!");
  ASSERT_EQ(build(1), 0);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(text(MSR_COL_CURRENT, phase), "-");
  EXPECT_EQ(text(MSR_COL_CURRENT, after), "-");
}

// A stop request ends the evaluation before its first row is read.
TEST_F(Measure, AStopRequestEndsTheEvaluation) {
  SignalRec* c1 = channel(0, constant(1000, 0.5));
  const int row = addRow("Средн.знач, В", c1, 0, 1000);
  ui::setTableCellVal(msr, kTable, MSR_COL_CURRENT, row, std::string("0.4"));
  g->quitRequest = 1;
  ASSERT_EQ(BuildMSR(g, 1), 0);
  g->quitRequest = 0;
  procSTOP(g);
  EXPECT_EQ(text(MSR_COL_CURRENT, row), "-");
  EXPECT_EQ(count(row), 0);
}

// The values each row's evaluation made, as the table's hook reports them.
std::vector<std::pair<int, double>>* seenValues = nullptr;
void seeValue(int row, double v) {
  if (seenValues) seenValues->emplace_back(row, v);
}

// The values of one evaluation (the fixture's build(1), handed in), row by row.
template <typename Evaluate>
std::vector<std::pair<int, double>> valuesSeen(Evaluate&& evaluate) {
  std::vector<std::pair<int, double>> seen;
  seenValues = &seen;
  setMsrValueHookForTests(seeValue);
  EXPECT_EQ(evaluate(), 0);
  setMsrValueHookForTests(nullptr);
  seenValues = nullptr;
  return seen;
}

// Rows that share a read and its spectra give every one of them, bit for
// bit, the value it gets when evaluated alone: every measurement of the
// parameter ring on one signal over the whole record, interleaved with
// spectral ones in the opposite order on a second signal over part of it,
// so that a row that changed shared values (the window, the harmonics'
// cleared bins, the DC bin, the phase's DC removal) shows in the rows
// after it.
TEST_F(Measure, RowsThatShareTheirWorkGiveWhatEachGivesAlone) {
  // Off-bin tones with harmonics, a DC part and a little noise.
  std::vector<double> a = wave(kMeasureN, {{1.2, 100.3 / kMeasureN, 0}, {0.02, 200.6 / kMeasureN, 0}, {0.01, 300.9 / kMeasureN, 0}});
  std::vector<double> b = wave(kMeasureN, {{0.9, 100.3 / kMeasureN, 30}, {0.03, 200.6 / kMeasureN, 10}});
  uint64_t seed = 7;
  for (int i = 0; i < kMeasureN; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    a[i] += 0.25 + (double(seed >> 11) / 9007199254740992.0 - 0.5) * 1e-3;
    b[i] -= 0.1;
  }
  SignalRec* c1 = channel(0, a);
  SignalRec* c2 = channel(1, b);
  struct RowCase {
    const char* name;
    SignalRec *s, *ref;
    int from, to;
  };
  // Up to nine of them on the second signal, in the opposite order, between
  // the first ones on the first: 30 rows, the table's most.
  const char* second[] = {"THD. дБ",    "SINAD, дБ",   "SFDR, дб",    "SNR, дБ",      "Коэф.гармоник, %",
                          "Фаза, рад.", "Фаза, град.", "Частота, Гц", "Средн.знач, В"};
  const int onSecond = std::min(int(std::size(second)), MSR_MAX_ROWS - kMeasurementCount);
  std::vector<RowCase> rowCases;
  for (int k = 0; k < kMeasurementCount; ++k) {
    rowCases.push_back({kMeasurementItems[k].russian, c1, c2, 0, kMeasureN});
    if (k < onSecond) rowCases.push_back({second[k], c2, c1, 96, 6000});
  }
  ASSERT_EQ(rowCases.size(), std::size_t(MSR_MAX_ROWS));
  const auto evaluateRows = [&](const std::vector<RowCase>& rows) {
    clearRows();
    for (const RowCase& r : rows) addRow(r.name, r.s, r.from, r.to, r.ref);
    return valuesSeen([&] { return build(1); });
  };
  const auto together = evaluateRows(rowCases);
  ASSERT_EQ(together.size(), rowCases.size());
  int finite = 0;
  for (std::size_t i = 0; i < rowCases.size(); ++i) {
    SCOPED_TRACE(std::string(rowCases[i].name) + (rowCases[i].s == c1 ? " C1" : " C2"));
    ASSERT_EQ(together[i].first, int(i) + 1);
    const auto alone = evaluateRows({rowCases[i]});
    ASSERT_EQ(alone.size(), 1u);
    const double x = together[i].second, y = alone[0].second;
    if (std::isfinite(x)) ++finite;
    EXPECT_TRUE(std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y))) << x << " alone " << y;
  }
  EXPECT_EQ(finite, int(rowCases.size())) << "every measurement has a value here";
  // The next record is measured anew, not taken from the last one's reads.
  clearRows();
  const int mean = addRow("Средн.знач, В", c1, 0, kMeasureN);
  ASSERT_EQ(build(1), 0);
  const double first = number(MSR_COL_CURRENT, mean);
  for (double& v : a) v += 1.0;
  record(c1, a);
  ASSERT_EQ(build(1), 0);
  EXPECT_NEAR(number(MSR_COL_CURRENT, mean), first + 1.0, 1e-6);
}

// A row's value made with the analysis routines one at a time, each a pass
// of its own over arrays of its own: x the row's values from sample i1 on,
// ref the whole reference record.
double oneAtATime(const std::string& name, std::span<const double> x, double t1, std::span<const double> ref,
                  std::size_t i1) {
  using namespace analysis;
  const double dt = kMeasureDt;
  const std::size_t n = x.size(), half = n / 2;
  double mean = 0, rms = 0, ac = 0, dc = 0, max = 0, min = 0, unused = 0;
  std::size_t imax = 0, imin = 0, k = 0, unusedIndex = 0;
  EXPECT_EQ(Mean(x, &mean), 0);
  EXPECT_EQ(RMS(x, &rms), 0);
  EXPECT_EQ(ACDCEstimator(x, &ac, &dc), 0);
  EXPECT_EQ(MaxMin1D(x.data(), n, &max, &imax, &min, &imin), 0);
  // The power spectrum of values and its peak from bin 1 on.
  const auto peakOf = [&](std::span<const double> v, std::vector<double>& S, double* df) {
    S.assign(v.size() / 2, 0.0);
    EXPECT_EQ(AutoPowerSpectrum(v, dt, S, df), 0);
    std::size_t at = 0;
    EXPECT_EQ(MaxMin1D(S.data() + 1, S.size() - 1, &unused, &at, &unused, &unusedIndex), 0);
    return at + 1;
  };
  std::vector<double> S;
  double df = 0;
  k = peakOf(x, S, &df);
  const double f0 = double(k) * df;
  double amps[40] = {}, freqs[40] = {}, thd = 0, thdn = 0;
  switch (msrKind(name, 0)) {
    case MSR_MEAN: return mean;
    case MSR_MIN: return min;
    case MSR_X_MIN: return t1 + double(imin) * dt;
    case MSR_MAX: return max;
    case MSR_X_MAX: return t1 + double(imax) * dt;
    case MSR_PEAK_TO_PEAK: return max - min;
    case MSR_AC:
    case MSR_STD_DEV: return ac;
    case MSR_DC: return dc;
    case MSR_RMS: return rms;
    case MSR_POWER: return rms * rms / 50.0;
    case MSR_AREA: return mean * double(n) * dt;
    case MSR_FREQUENCY: return f0;
    case MSR_PERIOD: return 1.0 / f0;
    case MSR_HARMONICS:
      S[0] = 0.0;
      EXPECT_EQ(HarmonicAnalyzer(S, int(n), 3, 0, 1.0 / dt, f0, amps, freqs, &thd, &thdn), 0);
      return thd > 100.0 ? kNaN : thd;
    case MSR_SPECTRAL: {
      std::vector<double> w(x.begin(), x.end()), W(half);
      WindowConstants wc{};
      EXPECT_EQ(ScaledWindowEx(w, WIN_HANNING, 0.0, &wc), 0);
      EXPECT_EQ(AutoPowerSpectrum(w, dt, W, &df), 0);
      for (std::size_t b = 0; b < 6; ++b) W[b] = W[half - 6 + b] = 0.0;
      double f1 = 0, p1 = 0, f2 = 0, p2 = 0;
      EXPECT_EQ(PowerFrequencyEstimate(W, -1, wc, df, 10, &f1, &p1), 0);
      if (name.find("SFDR") != std::string::npos) {
        std::vector<double> C = W;
        std::size_t b = 0;
        EXPECT_EQ(MaxMin1D(C.data(), half, &unused, &b, &unused, &unusedIndex), 0);
        for (std::int64_t h = 1; h <= 3; ++h)
          for (std::int64_t j = h * std::int64_t(b) - 11; j <= h * std::int64_t(b) + 11; ++j)
            C[std::size_t(std::clamp<std::int64_t>(j, 0, std::int64_t(half) - 1))] = 0.0;
        if (PowerFrequencyEstimate(C, -1, wc, df, 10, &f2, &p2) != 0) return kNaN;
        return 20.0 * std::log10(std::sqrt(p1 / p2));
      }
      EXPECT_EQ(HarmonicAnalyzer(W, int(n), 5, 0, 1.0 / dt, f1, amps, freqs, &thd, &thdn), 0);
      const auto db = [](double p) { return p == 0 ? kNaN : 20.0 * std::log10(100.0 / p); };
      const double dThd = db(thd), dSinad = db(thdn);
      if (name.find("THD") != std::string::npos) return dThd;
      if (name.find("SINAD") != std::string::npos) return dSinad;
      return -10.0 * std::log10(std::pow(10.0, -dSinad / 10.0) - std::pow(10.0, -dThd / 10.0));
    }
    case MSR_PHASE: {
      const std::size_t q = std::size_t(RoundRealToNearestInteger((1.0 / f0) / dt * 0.25)), m = n - q;
      const std::span<const double> raw = x.first(m);
      double df1 = 0, df2 = 0, a1 = 0, a2 = 0, p = 0, dcX = 0, dcY = 0;
      const std::size_t k1 = peakOf(raw, S, &df1);
      EXPECT_EQ(ACDCEstimator(raw, &unused, &dcX), 0);
      std::vector<double> xc(m), y(ref.begin() + std::ptrdiff_t(i1 + q), ref.begin() + std::ptrdiff_t(i1 + q + m)),
          w(m);
      EXPECT_EQ(LinEv1D(raw.data(), m, 1.0, -dcX, xc.data()), 0);
      EXPECT_EQ(Abs1D(xc, w), 0);
      EXPECT_EQ(Mean(w, &a1), 0);
      const std::size_t k2 = peakOf(y, S, &df2);
      const double period1 = 1.0 / (double(k1) * df1), period2 = 1.0 / (double(k2) * df2);
      if (std::fabs(period2 - period1) > 0.001 * period2) return kNaN;
      EXPECT_EQ(ACDCEstimator(y, &unused, &dcY), 0);
      EXPECT_EQ(LinEv1D(y.data(), m, 1.0, -dcY, y.data()), 0);
      EXPECT_EQ(Mul1D(xc, y, w), 0);
      EXPECT_EQ(Mean(w, &p), 0);
      EXPECT_EQ(Abs1D(y, w), 0);
      EXPECT_EQ(Mean(w, &a2), 0);
      double ratio = 2.0 * p / (a1 * a2 * kPi * kPi * 0.25);
      if (std::fabs(ratio) > 1.0 && std::fabs(ratio) - 1.0 < 0.002) ratio = ratio > 0 ? 1.0 : -1.0;
      const double radians = std::asin(ratio);
      return name.find("град") != std::string::npos ? radians * (180.0 / kPi) : radians;
    }
    default: return kNaN;
  }
}

// Every row gives, bit for bit, what the analysis routines give one at a
// time: over an interval of odd length whose maximum is its first sample
// and minimum its last, with a tone whose spans of cleared harmonics
// overlap (SFDR near DC), and with one whose harmonics' spans run past the
// last bin.
TEST_F(Measure, EveryRowGivesWhatTheRoutinesGiveOneAtATime) {
  struct Case {
    const char* what;
    double cycles;  // of the tone over the record
    int from, to;
  };
  const Case cases[] = {
      {"an odd interval, extremes at its ends", 100.3, 3, 8188},
      {"a tone near DC", 8.4, 0, kMeasureN},
      {"a tone above a third of the sampling rate", 2900.2, 1, kMeasureN - 2},
  };
  SignalRec* c1 = channel(0, constant(kMeasureN, 0.0));
  SignalRec* c2 = channel(1, constant(kMeasureN, 0.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> a = wave(kMeasureN, {{1.2, c.cycles / kMeasureN, 0}, {0.02, 2 * c.cycles / kMeasureN, 0}});
    std::vector<double> b = wave(kMeasureN, {{0.9, c.cycles / kMeasureN, 30}, {0.03, 2 * c.cycles / kMeasureN, 10}});
    uint64_t seed = 11;
    for (int i = 0; i < kMeasureN; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      a[i] += 0.25 + (double(seed >> 11) / 9007199254740992.0 - 0.5) * 1e-3;
    }
    a[std::size_t(c.from)] = 3.0;
    a[std::size_t(c.to - 1)] = -3.0;
    record(c1, a);
    record(c2, b);
    clearRows();
    for (int k = 0; k < kMeasurementCount; ++k) addRow(kMeasurementItems[k].russian, c1, c.from, c.to, c2);
    const std::vector<std::pair<int, double>> seen = valuesSeen([&] { return build(1); });
    ASSERT_EQ(seen.size(), std::size_t(kMeasurementCount));
    const std::span<const double> x(a.data() + c.from, std::size_t(c.to - c.from));
    int finite = 0;
    for (int k = 0; k < kMeasurementCount; ++k) {
      const std::string name = kMeasurementItems[k].russian;
      SCOPED_TRACE(name);
      const double got = seen[std::size_t(k)].second;
      const double want = oneAtATime(name, x, c.from * kMeasureDt, b, std::size_t(c.from));
      EXPECT_TRUE(std::memcmp(&got, &want, sizeof got) == 0 || (std::isnan(got) && std::isnan(want)))
          << got << " one at a time " << want;
      if (std::isfinite(got)) ++finite;
    }
    // Only the tone whose harmonics lie past the last bin has rows without
    // a value: its distortion in decibels (0 %) and the SNR made from it.
    EXPECT_GE(finite, kMeasurementCount - 2);
  }
}

// The phase rows against the phase formula evaluated in long double, at the
// lengths of the operator's records, on the roads the transforms of the
// record's length and of the phase's window can take.
using LongReal = long double;
const LongReal kPiLong = 3.141592653589793238462643383279502884L;

// The first of the largest power bins from bin 1 below n / 2 of the n values
// from x, by FFTW's long double transform: the peak the table searches for.
std::size_t longDoublePeak(const double* x, std::size_t n) {
  LongReal* in = static_cast<LongReal*>(fftwl_malloc(sizeof(LongReal) * n));
  fftwl_complex* out = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * (n / 2 + 1)));
  fftwl_plan p = fftwl_plan_dft_r2c_1d(int(n), in, out, FFTW_ESTIMATE);
  for (std::size_t j = 0; j < n; ++j) in[j] = x[j];
  fftwl_execute(p);
  std::size_t peak = 1;
  LongReal largest = -1;
  for (std::size_t k = 1; k < n / 2; ++k) {
    const LongReal v = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    if (v > largest) largest = v, peak = k;
  }
  fftwl_destroy_plan(p);
  fftwl_free(in);
  fftwl_free(out);
  return peak;
}

// The phase formula in long double on the measured record x: the quarter
// of the period of its peak, the window of m = n - q values and its peak.
struct LongDoublePhase {
  const std::vector<double>& x;
  std::size_t peak, q, m, peak1;
  explicit LongDoublePhase(const std::vector<double>& record)
      : x(record),
        peak(longDoublePeak(x.data(), x.size())),
        q(std::size_t(std::llround(LongReal(x.size()) / (4 * LongReal(peak))))),
        m(x.size() - q),
        peak1(longDoublePeak(x.data(), m)) {}

  // The phase against the reference y, read from q on; NaN when the two
  // windows' periods disagree.
  LongReal radians(const std::vector<double>& y) const {
    const LongReal period1 = LongReal(m) / LongReal(peak1);
    const LongReal period2 = LongReal(m) / LongReal(longDoublePeak(y.data() + q, m));
    if (std::fabs(period2 - period1) > 0.001L * period2) return std::numeric_limits<LongReal>::quiet_NaN();
    LongReal dc1 = 0, dc2 = 0;
    for (std::size_t i = 0; i < m; ++i) dc1 += x[i], dc2 += y[q + i];
    dc1 /= LongReal(m);
    dc2 /= LongReal(m);
    LongReal a1 = 0, a2 = 0, p = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const LongReal u = x[i] - dc1, v = y[q + i] - dc2;
      a1 += std::fabs(u);
      a2 += std::fabs(v);
      p += u * v;
    }
    a1 /= LongReal(m);
    a2 /= LongReal(m);
    p /= LongReal(m);
    LongReal ratio = 2 * p / (a1 * a2 * kPiLong * kPiLong / 4);
    if (std::fabs(ratio) > 1 && std::fabs(ratio) - 1 < 0.002L) ratio = ratio > 0 ? 1 : -1;
    return std::asin(ratio);
  }
};

// The phase rows give the long double formula's value within 1e-9 rad over
// records of a power of two, of 2^10 * 977, of a prime and of an odd
// length: an off-bin sine on C1 against the same sine behind or ahead of
// it, 30 degrees or near 90, the transforms of the record's length and of
// the phase's window on the trial's choice or each on a road forced
// (FFTW's plan on a length the road does not take); every road is forced
// in one case or another.  The frequency row is the long double peak's;
// the rows of the windowed spectrum, where they cost no more than a
// transform, agree from road to road.
TEST_F(Measure, ThePhaseRowsHoldAtTheRecordLengthsOnEveryRoad) {
  using analysis::TransformRoad;
  using R = TransformRoad;
  const struct {
    const char* what;
    int n;
    double cycles;             // of the sine over the record
    std::size_t m;             // the phase's window: n less a quarter of the peak's period
    std::vector<double> lags;  // each reference's lag behind C1, degrees
    std::vector<TransformRoad> roads;
    bool spectral;  // the windowed spectrum's rows too
  } cases[] = {
      {"2^20 samples", 1 << 20, 1000.3, 1048314, {30}, {R::Fftw, R::FftwTwoThreads}, true},
      {"1,000,448 samples", 1000448, 1000.3, 1000198, {30, 89.5}, {R::Chirp, R::FftwOwnThread}, true},
      {"131,071 samples (a prime)", 131071, 1000.3, 131038, {-30}, {R::Unchosen, R::HalfComplex}, false},
      // A quarter of 30 samples: a window of odd length.
      {"131,075 samples", 131075, 1100.3, 131045, {-89.5}, {R::HalfComplex, R::Chirp}, false},
  };
  const char* const spectral[] = {"SFDR, дб", "SINAD, дБ"};
  SignalRec* c1 = channel(0, {});
  std::vector<SignalRec*> refs{channel(1, {}), fileSignal({})};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t n = std::size_t(c.n);
    const double cycles = c.cycles / c.n, t2 = c.n * kMeasureDt;
    const std::vector<double> x = wave(c.n, {{2, cycles, 0}});
    const LongDoublePhase reference(x);
    ASSERT_EQ(reference.m, c.m);
    plainRecord(c.n, kMeasureDt);
    record(c1, x);
    clearRows();
    // Each reference's radians and degrees rows and the value they ought to give.
    std::vector<std::tuple<int, int, LongReal>> phaseRows;
    for (std::size_t k = 0; k < c.lags.size(); ++k) {
      const std::vector<double> y = wave(c.n, {{2, cycles, c.lags[k]}});
      const LongReal want = reference.radians(y);
      ASSERT_TRUE(std::isfinite(double(want))) << c.lags[k];
      record(refs[k], y);
      phaseRows.emplace_back(addRowAt("Фаза, рад.", c1, 0, t2, refs[k]), addRowAt("Фаза, град.", c1, 0, t2, refs[k]),
                             want);
    }
    const int freq = addRowAt("Частота, Гц", c1, 0, t2);
    std::vector<int> spectralRows;
    if (c.spectral)
      for (const char* name : spectral) spectralRows.push_back(addRowAt(name, c1, 0, t2));
    const std::size_t lengths[] = {n, reference.m};
    std::vector<double> firstSpectral;
    for (TransformRoad road : c.roads) {
      std::vector<std::size_t> taken;
      for (std::size_t len : lengths) {
        if ((road != R::HalfComplex || len % 2 == 1) && analysis::detail::setRoad(len, road)) {
          taken.push_back(len);
        } else {
          ASSERT_TRUE(analysis::detail::setRoad(len, R::Fftw));
        }
      }
      ASSERT_FALSE(taken.empty()) << analysis::TransformRoadName(road);
      SCOPED_TRACE(std::string("road ") + analysis::TransformRoadName(road));
      const std::vector<std::pair<int, double>> seen = valuesSeen([&] { return build(1); });
      const auto valueOf = [&](int row) {
        for (const auto& [r, v] : seen)
          if (r == row) return v;
        ADD_FAILURE() << "no value for row " << row;
        return kNaN;
      };
      if (road != R::Unchosen) {
        for (std::size_t len : taken) EXPECT_EQ(analysis::TransformRoadOf(len), road) << len;
      }
      for (const auto& [rad, deg, want] : phaseRows) {
        EXPECT_NEAR(valueOf(rad), double(want), 1e-9);
        EXPECT_NEAR(valueOf(deg), double(want * 180 / kPiLong), 1e-9 * 180 / kPi);
      }
      EXPECT_DOUBLE_EQ(valueOf(freq), double(reference.peak) / (double(n) * kMeasureDt));
      std::vector<double> values;
      for (int row : spectralRows) values.push_back(valueOf(row));
      if (firstSpectral.empty()) firstSpectral = values;
      for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_TRUE(std::isfinite(values[k])) << spectral[k];
        EXPECT_NEAR(values[k], firstSpectral[k], 1e-9) << spectral[k];
      }
    }
    // The next lengths' roads are chosen by trial again.
    for (std::size_t len : lengths) analysis::detail::setRoad(len, R::Unchosen);
  }
}

// The table's arrays stay with the instance from one evaluation to the next
// and go when the measurement window closes: what letting them go gives
// back to the heap is at least the record's read while they are held, and
// nothing once the window has closed.
TEST_F(Measure, TheWorkArraysGoWithTheWindow) {
  constexpr std::size_t kRead = kMeasureN * sizeof(double);
  const auto held = [&] { return testsupport::bytesReleasedBy([&] { msrReleaseWork(g); }); };
  SignalRec* c1 = channel(0, wave(kMeasureN, {{1, 100.3 / kMeasureN, 0}}));
  addRow("Частота, Гц", c1, 0, kMeasureN);
  ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_MSR));
  ASSERT_TRUE(g->fnShown[FN_MEASURE]);
  ASSERT_EQ(build(1), 0);
  EXPECT_GE(held(), kRead);
  ASSERT_EQ(build(1), 0);
  ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_MSR));
  EXPECT_FALSE(g->fnShown[FN_MEASURE]);
  EXPECT_LT(held(), kRead / 2);
  // Measured again, they are made again.
  ASSERT_EQ(build(1), 0);
  EXPECT_GE(held(), kRead);
  EXPECT_NE(text(MSR_COL_CURRENT, 1), "-");
}

// A distortion of exactly 0 % is an infinite ratio of signal to distortion:
// the decibel rows made from it show "-" and keep out of the average.  A
// fundamental above a quarter of the sampling rate has no harmonic in the
// spectrum (THD 0 %); on a bin it leaves nothing but itself (THD+N 0 %).
TEST_F(Measure, ADistortionOfZeroPercentHasNoDecibelValue) {
  const struct {
    const char* what;
    double cycles;
    bool sinad;  // SINAD gets a value
  } cases[] = {
      {"off its bin", 2600.37 / kMeasureN, true},
      {"on its bin", 2600.0 / kMeasureN, false},
  };
  SignalRec* c1 = channel(0, {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearRows();
    record(c1, wave(kMeasureN, {{1, c.cycles, 0}}));
    const int thd = addRow("THD. дБ", c1, 0, kMeasureN);
    const int sinad = addRow("SINAD, дБ", c1, 0, kMeasureN);
    const int snr = addRow("SNR, дБ", c1, 0, kMeasureN);
    const int sfdr = addRow("SFDR, дб", c1, 0, kMeasureN);
    ASSERT_EQ(build(1), 0);
    ASSERT_EQ(build(1), 0);
    for (int row : {thd, snr}) {
      EXPECT_EQ(text(MSR_COL_CURRENT, row), "-") << row;
      EXPECT_EQ(text(MSR_COL_AVERAGE, row), "-") << row;
      EXPECT_EQ(count(row), 0) << row;
    }
    EXPECT_EQ(text(MSR_COL_CURRENT, sinad) != "-", c.sinad);
    EXPECT_EQ(count(sinad), c.sinad ? 2 : 0);
    if (c.sinad) {
      EXPECT_GT(number(MSR_COL_CURRENT, sinad), 20) << "a clean tone: far more signal than distortion";
    }
    EXPECT_NE(text(MSR_COL_CURRENT, sfdr), "-");
  }
}

// With English texts the English keys apply, "Freaquency" among them.
TEST_F(Measure, EnglishNamesAreMeasuredByTheirKeys) {
  g->language = 1;
  SignalRec* c1 = channel(0, wave(kMeasureN, {{2, 1.0 / 64, 0}}));
  SignalRec* c2 = channel(1, wave(kMeasureN, {{2, 1.0 / 64, 30}}));
  const int freq = addRow("Freaquency, Hz", c1, 0, 4096);
  const int phaseDeg = addRow("Phase, deg.", c1, 0, 4112, c2);
  const int phaseRad = addRow("Phase, rad.", c1, 0, 4112, c2);
  const int russian = addRow("Средн.знач, В", c1, 0, 4096);
  ASSERT_EQ(build(1), 0);
  EXPECT_NEAR(number(MSR_COL_CURRENT, freq), 15625, 1e-5);
  EXPECT_NEAR(number(MSR_COL_CURRENT, phaseDeg), 30, 0.1);
  EXPECT_NEAR(number(MSR_COL_CURRENT, phaseRad), 0.5236, 0.002);
  EXPECT_EQ(text(MSR_COL_CURRENT, russian), "-");
}

// The keys are tested in their order with a case-sensitive substring test.
TEST(MeasureKeys, TheFirstKeyTheNameContainsWins) {
  const struct {
    const char* name;
    int language, kind;
  } cases[] = {
      {"Средн.знач, В", 0, MSR_MEAN},
      {"Мин.знач, В", 0, MSR_MIN},
      // "Мин.знач" with its capital letter is not in it.
      {"X мин.знач, с", 0, MSR_X_MIN},
      {"Макс.знач, В", 0, MSR_MAX},
      {"X макс.знач, с", 0, MSR_X_MAX},
      {"Размах, В", 0, MSR_PEAK_TO_PEAK},
      {"Перем.составл, В", 0, MSR_AC},
      {"Пост.составл, В", 0, MSR_DC},
      {"Ст.отклонение, В", 0, MSR_STD_DEV},
      {"Действ.знач.U, В", 0, MSR_RMS},
      {"Мощность, Вт", 0, MSR_POWER},
      {"Площадь, В*с", 0, MSR_AREA},
      {"SNR, дБ", 0, MSR_SPECTRAL},
      {"SFDR, дб", 0, MSR_SPECTRAL},
      {"SINAD, дБ", 0, MSR_SPECTRAL},
      {"THD. дБ", 0, MSR_SPECTRAL},
      {"Коэф.гармоник, %", 0, MSR_HARMONICS},
      {"Частота, Гц", 0, MSR_FREQUENCY},
      {"Период, с", 0, MSR_PERIOD},
      {"Фаза, град.", 0, MSR_PHASE},
      {"Фаза, рад.", 0, MSR_PHASE},
      {"-", 0, MSR_NONE},
      {"", 0, MSR_NONE},
      {"средн.знач", 0, MSR_NONE},
      {"Mean value, V", 0, MSR_NONE},
      {"X min value, s", 1, MSR_X_MIN},
      {"Min value, V", 1, MSR_MIN},
      {"Freaquency, Hz", 1, MSR_FREQUENCY},
      {"Frequency, Hz", 1, MSR_NONE},
      // An English name holding "THD" always takes the spectral rows.
      {"THD, %", 1, MSR_SPECTRAL},
      {"Phase, deg.", 1, MSR_PHASE},
      {"Частота, Гц", 1, MSR_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(msrKind(c.name, c.language), c.kind) << c.name << " " << c.language;
}

// The texts of the parameter ring's items, in the panel's Russian or, from
// the language file, English.
std::vector<std::string> ringItems(int language) {
  ui::resetAll();
  int panel = 0;
  if (language)
    EXPECT_EQ(localize::loadLocalizedPanel(0, gp_uir::resource(), gp_uir::PMSRP, KIVO_LWL, panel), localize::LOC_OK);
  else
    panel = ui::loadPanel(0, gp_uir::resource(), gp_uir::PMSRP);
  int items = 0;
  ui::getNumListItems(panel, gp_uir::PMSRP_MSRP, items);
  std::vector<std::string> labels(std::size_t(std::max(items, 0)));
  for (int i = 0; i < items; ++i) ui::getLabelFromIndex(panel, gp_uir::PMSRP_MSRP, i, labels[std::size_t(i)]);
  ui::resetAll();
  return labels;
}

// The parameter ring's items are "-" and then the tests' list of every
// measurement, in both languages.
TEST(MeasureKeys, TheParameterRingListsTheMeasurements) {
  std::vector<std::string> russian{"-"}, english{"-"};
  for (const auto& item : kMeasurementItems) {
    russian.emplace_back(item.russian);
    english.emplace_back(item.english);
  }
  EXPECT_EQ(ringItems(0), russian);
  EXPECT_EQ(ringItems(1), english);
}

// Every item of the ring but "-" is measured, and every kind has an item:
// each name holds a kind's key in its language, and the English name is
// measured as the Russian one (but for the harmonic distortion, whose key
// "THD" the spectral rows take first).
TEST(MeasureKeys, EveryItemOfTheParameterRingButTheDashHasAKind) {
  const std::vector<std::string> russian = ringItems(0), english = ringItems(1);
  ASSERT_GT(russian.size(), 1u);
  ASSERT_EQ(english.size(), russian.size());
  EXPECT_EQ(msrKind(russian[0], 0), MSR_NONE);
  EXPECT_EQ(msrKind(english[0], 1), MSR_NONE);
  std::vector<bool> given(MSR_KIND_COUNT, false);
  for (std::size_t i = 1; i < russian.size(); ++i) {
    const int kind = msrKind(russian[i], 0);
    EXPECT_NE(kind, MSR_NONE) << russian[i];
    EXPECT_EQ(msrKind(english[i], 1), kind == MSR_HARMONICS ? MSR_SPECTRAL : kind) << english[i];
    if (kind > MSR_NONE && kind < MSR_KIND_COUNT) given[std::size_t(kind)] = true;
  }
  for (int kind = MSR_MEAN; kind < MSR_KIND_COUNT; ++kind) EXPECT_TRUE(given[std::size_t(kind)]) << "kind " << kind;
}

// The table of the measurements in docs/front_panel.md ("| <item> |
// <Russian> | <English> |" under its heading) lists the ring's items but
// "-", in the ring's order.
TEST(MeasureKeys, TheDocumentListsTheMeasurements) {
  std::ifstream doc(std::filesystem::path(KIVO_DOCS_DIR) / "front_panel.md");
  ASSERT_TRUE(doc) << KIVO_DOCS_DIR "/front_panel.md";
  std::vector<std::string> russian{"-"}, english{"-"};
  const std::regex row(R"(\| (\d+) \| (.+) \| (.+) \|)");
  bool under = false;
  for (std::string line; std::getline(doc, line);) {
    if (line.rfind("#", 0) == 0) under = line == "### The measurements";
    std::smatch m;
    if (!under || !std::regex_match(line, m, row)) continue;
    EXPECT_EQ(std::stoul(m[1]), russian.size()) << line;
    russian.push_back(m[2]);
    english.push_back(m[3]);
  }
  EXPECT_EQ(russian, ringItems(0));
  EXPECT_EQ(english, ringItems(1));
}

}  // namespace
