// The speed of the assembled front panel in one session, on the simulated
// stand, headless and in-process: input 1 carries a 1 MHz sine of 0.8 V,
// input 2 a 1 MHz square of 0.5 V; the sampling period 0.4 ns, the program
// trigger.  Each goal is measured against its reference in the same run.
//
// a. "acquisition to redraw, 1M": a record of 1,048,576 samples of C1 from
//    oscStart through oscWait and the time graph's redraw
//    (bench_acquire.h); the median of 31 records, at most 30 ms, and at
//    most 2 times the module's readWaveform of the same record timed on
//    its own (the median of as many).
// b. "spectrum after a 32504832-point record in a continuous run": the
//    longest record the spectrum takes (one 1,024-sample block under the
//    analysis limit), C1 on the spectrum graph, the spectrum window shown,
//    a continuous run of three records started by GO; the spectrum step of
//    the loop timed for the second and third record (the first makes the
//    transform's plan and the work arrays), the least counting; against
//    the bare FFTW real-to-complex transform of the same record, its plan
//    made once (fftw_bare.h).  At most 1.5.
// c. "continuous run of 1M records, four windows shown": the spectrum
//    (C1), histogram (C1, the whole record), measurement (the 21
//    measurements of the parameter ring over the record on C1, the phases
//    against C2) and pulse (C2, the whole record) windows shown; a
//    continuous run of 13 records started by GO, the median time from the
//    end of one record's processing to the next's; against the sum of the
//    medians of its parts each run alone on the same panel: a record taken
//    and the time graph redrawn (a.), the spectrum, the histogram, the
//    measurement table, the pulse measurement.  At most 1.2.
// d. The time graph's C1 and C2 with records of 33,554,432 samples saved
//    into a signal file and loaded again, against a bare write and a bare
//    read of as many bytes in the same folder (signal_files_bench.h): at
//    most 1.5 and 2.
// e. "measurement table in a continuous run / its least work": see
//    tableInRunGoal.  At most 2.
//
// The panel's folder (its sample store) lies under /dev/shm where the
// machine has it.  One line per goal; exits with 1 when a goal is missed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_panel.h"
#include "bench_acquire.h"
#include "bp.h"
#include "data/progress.h"
#include "drivers/nestdrv.h"
#include "fftw_bare.h"
#include "formula/formula.h"
#include "gp/graph.h"
#include "gp/measure.h"
#include "gp/pulse_window.h"
#include "gp/run.h"
#include "gp/fft.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_util.h"
#include "msr_least_work.h"
#include "msr_rows.h"
#include "signal_files_bench.h"
#include "sim/stand.h"

namespace {

constexpr double kDt = 4e-10;
constexpr uint32_t kMillion = 1048576;
constexpr uint32_t kSpectrumPoints = uint32_t(ANALYSIS_LIMIT) - 1024;
constexpr uint32_t k32M = 33554432;

bool allMet = true;

// A goal's line, "<what>: ratio <value> (goal <= <goal>)", or with the
// value in milliseconds; a miss is noted.
void goalLine(const char* what, double value, double goal, bool millis = false) {
  if (millis) std::printf("%s: %.1f ms (goal <= %g ms)\n", what, value, goal);
  else std::printf("%s: ratio %.2f (goal <= %g)\n", what, value, goal);
  if (!(value <= goal)) allMet = false;
}
void failedLine(const char* what, const std::string& why) {
  std::printf("%s: %s\n", what, why.c_str());
  allMet = false;
}

// The time base of a record of n samples, applied as the time boxes apply
// it (the time and spectrum graphs follow).
void timeBase(Globals* g, uint32_t n) {
  bench::setRecord(g, n, kDt);
  setTime(g);
}

// A function window shown or hidden through its item of the function menu.
void showWindow(Globals* g, int item, bool on) {
  int checked = 0;
  ui::getMenuBarAttribute(g->mfuncMenuBar, item, ui::ATTR_CHECKED, checked);
  if ((checked != 0) != on) MFUNCallback(g->mfuncMenuBar, item, g, 0);
}
constexpr int kWindows[] = {gp_uir::MFUNC_1_FFT, gp_uir::MFUNC_1_GST, gp_uir::MFUNC_1_MSR, gp_uir::MFUNC_1_IMP};

// ---- the acquisition loop, its steps timed ----

// What the timed steps saw in a run: each step's seconds per record, and
// when the step that ends a record's processing ended; the run is stopped
// after `stopAfter` records, as a run button pressed then would leave it.
struct RunLog {
  std::vector<double> spectrum, histogram, measurement, pulses, ends;
  int last = 0;  // the step that ends a record: 0 spectrum .. 3 pulses
  int records = 0, stopAfter = 0;
};
RunLog* runLog = nullptr;

void stepEnded(Globals* g, int step, double t) {
  if (step != runLog->last) return;
  runLog->ends.push_back(t);
  if (++runLog->records >= runLog->stopAfter) g->runBusy = 0;  // the loop leaves after this record
}
int timedSpectrum(Globals* g, SignalRec* only) {
  const double t0 = bench::now();
  BuildFFT(g, only);
  const double t1 = bench::now();
  runLog->spectrum.push_back(t1 - t0);
  stepEnded(g, 0, t1);
  return 0;
}
int timedHistogram(Globals* g, SignalRec* only) {
  const double t0 = bench::now();
  BuildGST(g, only);
  const double t1 = bench::now();
  runLog->histogram.push_back(t1 - t0);
  stepEnded(g, 1, t1);
  return 0;
}
int timedMeasurement(Globals* g, int mode) {
  const double t0 = bench::now();
  BuildMSR(g, mode);
  const double t1 = bench::now();
  runLog->measurement.push_back(t1 - t0);
  stepEnded(g, 2, t1);
  return 0;
}
int timedPulses(Globals* g) {
  const double t0 = bench::now();
  BuildIMP(g);
  const double t1 = bench::now();
  runLog->pulses.push_back(t1 - t0);
  stepEnded(g, 3, t1);
  return 0;
}
const RunSteps kTimedSteps = {timedSpectrum, timedHistogram, timedMeasurement, timedPulses, fnFormDrw, CollbakTemper};

// A continuous run of `records` records started by GO, its steps timed;
// false when it did not take them all.
bool continuousRun(Globals* g, RunLog& log, int records, int lastStep) {
  log = RunLog{};
  log.last = lastStep;
  log.stopAfter = records;
  runLog = &log;
  setRunStepsForTests(&kTimedSteps);
  g->config.cycleMode = 1;
  procSTOP(g);  // the run button in its idle colour
  GOCallback(g->armPanel, gp_uir::ARM_GO, ui::EVENT_COMMIT, nullptr, 0, 0);
  ui::processSystemEvents();
  setRunStepsForTests(nullptr);
  runLog = nullptr;
  g->config.cycleMode = 0;
  return log.records == records && !gpLoopActive(g) && g->runBusy == 0;
}

double least(const std::vector<double>& v, std::size_t from) {
  return v.size() > from ? *std::min_element(v.begin() + std::ptrdiff_t(from), v.end()) : -1;
}

// ---- a. acquisition to redraw ----

void acquisitionGoal(Globals* g, SignalRec* c1) {
  const char* what = "acquisition to redraw of a 1048576-sample record";
  timeBase(g, kMillion);
  const auto record = [g] {
    g->runBusy = 1;  // as inside the acquisition loop
    const double t = bench::acquireAndPaint(g);
    g->runBusy = 0;
    procSTOP(g);
    return t;
  };
  if (record() < 0) return failedLine(what, "the record failed");  // the first one configures the module
  std::vector<double> full, transfer;
  for (int i = 0; i < 31; ++i) {
    double t = 0;
    const double f = record();
    if (f < 0 || bench::driverRecord(g, c1, kMillion, &t) < 0) return failedLine(what, "a record failed");
    full.push_back(f);
    transfer.push_back(t);
  }
  const double f = bench::median(full), t = bench::median(transfer);
  goalLine(what, f * 1e3, 30, true);
  goalLine("acquisition to redraw / readWaveform of the record alone, 1048576 samples", f / t, 2);
  std::printf("  (medians: the record to its redraw %.1f ms, readWaveform alone %.1f ms)\n", f * 1e3, t * 1e3);
}

// ---- b. the spectrum of the longest record in a continuous run ----

void spectrumGoal(Globals* g, SignalRec* c1) {
  const char* what = "spectrum after a 32504832-point record in a continuous run / bare FFTW r2c";
  timeBase(g, kSpectrumPoints);
  if (sgCreate(g, GRAPH_SPECTRUM, c1) != 0) return failedLine(what, "C1 could not be shown on the spectrum graph");
  showWindow(g, gp_uir::MFUNC_1_FFT, true);
  RunLog log;
  const bool ran = continuousRun(g, log, 3, 0);
  const double build = least(log.spectrum, 1);
  if (!ran || build <= 0 || c1->files[1].valid != 1 || c1->files[1].count != int32_t(kSpectrumPoints / 2))
    return failedLine(what, "the run or its spectra failed");
  double bare = -1;
  {
    uint32_t count = kSpectrumPoints;
    double spacing = 1;
    double* x = nullptr;
    if (dtRead(g, c1, 0, 1, 0, &count, &spacing, &x) && count == kSpectrumPoints)
      bare = bench::bareFftwSeconds(x, count, 2);
    std::free(x);
  }
  showWindow(g, gp_uir::MFUNC_1_FFT, false);
  if (bare <= 0) return failedLine(what, "the bare transform failed");
  goalLine(what, build / bare, 1.5);
  std::printf("  (the spectrum step %.3f s, the bare transform %.3f s)\n", build, bare);
}

// ---- c. a continuous run with four windows shown ----

// The pulse window's search over the whole record of C2, as the operator
// sets it: the capacity, no least width, the zero level and the threshold
// in their boxes, C2 chosen in the signal ring.
bool setUpPulses(Globals* g, SignalRec* c2, uint32_t n) {
  g->impInterval = {0, 0.0, n * kDt};
  const auto box = [](const ToolItem& it, double v) {
    return it.valuePanel > 0 && ui::setCtrlVal(it.valuePanel, it.valueCtrl, v) == 0;
  };
  if (!box(g->tbPulseSearch[1], 1000) || !box(g->tbPulseSearch[3], 0) || !box(g->tbPulseSearch[6], 0) ||
      !box(g->tbPulseSearch[8], 0.25))
    return false;
  const ToolItem& ring = g->tbPulse[3];
  const int i = sgFindListIndex(g, ring.valuePanel, ring.valueCtrl, c2, nullptr);
  if (i < 0 || ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, i) != 0) return false;
  PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  return impMeasuredSignal(g) == c2;
}

void sessionGoal(Globals* g, SignalRec* c1, SignalRec* c2) {
  const char* what = "continuous run of 1048576-sample records with four windows / its parts alone";
  timeBase(g, kMillion);
  if (sgCreate(g, GRAPH_HISTOGRAM, c1) != 0) return failedLine(what, "C1 could not be shown on the histogram graph");
  g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, kMillion * kDt};
  ui::deleteTableRows(g->msrPanel, gp_uir::MSR_TABLE, 1, -1);
  for (int r = 0; r < bench::kRows; ++r) {
    const bool phase = std::strstr(bench::kRowNames[r], "Фаза") != nullptr;
    bench::addRow(g, bench::kRowNames[r], c1, phase ? c2 : nullptr, 0.0, kMillion * kDt);
  }
  if (!setUpPulses(g, c2, kMillion)) return failedLine(what, "the pulse window could not be set up");
  for (int item : kWindows) showWindow(g, item, true);

  RunLog log;
  if (!continuousRun(g, log, 13, 3)) return failedLine(what, "the run did not take its records");
  std::vector<double> records;
  for (std::size_t i = 1; i < log.ends.size(); ++i) records.push_back(log.ends[i] - log.ends[i - 1]);
  const std::string empty = bench::rowsWithoutValue(g);
  if (!empty.empty()) std::printf("  (measurements without a value: %s)\n", empty.c_str());
  if (c2->pulseCount <= 0) return failedLine(what, "the pulse window found no pulse");

  // The parts, each alone, in turn.
  std::vector<double> parts[5];
  const auto alone = [g](auto&& step) {
    const double t0 = bench::now();
    step();
    procSTOP(g);
    return bench::now() - t0;
  };
  for (int i = 0; i < 11; ++i) {
    g->runBusy = 1;  // as inside the acquisition loop
    const double a = bench::acquireAndPaint(g);
    g->runBusy = 0;
    procSTOP(g);
    if (a < 0) return failedLine(what, "a record taken alone failed");
    parts[0].push_back(a);
    parts[1].push_back(alone([g] { BuildFFT(g, nullptr); }));
    parts[2].push_back(alone([g] { BuildGST(g, nullptr); }));
    parts[3].push_back(alone([g] { BuildMSR(g, 1); }));
    parts[4].push_back(alone([g] { BuildIMP(g); }));
  }
  double sum = 0;
  double m[5];
  for (int k = 0; k < 5; ++k) sum += m[k] = bench::median(parts[k]);
  const double record = bench::median(records);
  for (int item : kWindows) showWindow(g, item, false);
  goalLine(what, record / sum, 1.2);
  std::printf("  (a record in the run %.1f ms; alone: taken and redrawn %.1f, spectrum %.1f, histogram %.1f, "
              "measurements %.1f, pulses %.1f ms, %d pulses)\n",
              record * 1e3, m[0] * 1e3, m[1] * 1e3, m[2] * 1e3, m[3] * 1e3, m[4] * 1e3, c2->pulseCount);
  std::printf("  (the run's own steps, medians: spectrum %.1f, histogram %.1f, measurements %.1f, pulses %.1f ms)\n",
              bench::median(log.spectrum) * 1e3, bench::median(log.histogram) * 1e3,
              bench::median(log.measurement) * 1e3, bench::median(log.pulses) * 1e3);
}

// ---- e. the measurement table inside a continuous run ----

// The table's step in a continuous run of 1M records with the four windows
// shown, each followed in the same step by the table's least work over the
// same rows (msr_least_work.h): the median ratio of the pairs after the
// first record (each pair's halves meet the same load).  At most 2.
struct TablePairs {
  std::vector<double> table, least, ratios;
  bench::TableLeastWork work;
  SignalRec *c1 = nullptr, *c2 = nullptr;
  int records = 0, stopAfter = 0;
  bool failed = false;
};
TablePairs* tablePairs = nullptr;

int pairedMeasurement(Globals* g, int mode) {
  TablePairs& p = *tablePairs;
  const double t0 = bench::now();
  BuildMSR(g, mode);
  const double t1 = bench::now();
  if (!p.work.run(g, p.c1, p.c2, kMillion, kDt)) p.failed = true;
  const double t2 = bench::now();
  if (p.records++ > 0) {
    p.table.push_back(t1 - t0);
    p.least.push_back(t2 - t1);
    p.ratios.push_back((t1 - t0) / (t2 - t1));
  }
  return 0;
}
int lastPulses(Globals* g) {
  BuildIMP(g);
  if (tablePairs->records >= tablePairs->stopAfter) g->runBusy = 0;  // the loop leaves after this record
  return 0;
}
const RunSteps kPairedSteps = {BuildFFT, BuildGST, pairedMeasurement, lastPulses, fnFormDrw, CollbakTemper};

void tableInRunGoal(Globals* g, SignalRec* c1, SignalRec* c2) {
  const char* what = "measurement table in a continuous run / its least work";
  timeBase(g, kMillion);
  ui::deleteTableRows(g->msrPanel, gp_uir::MSR_TABLE, 1, -1);
  for (int r = 0; r < bench::kRows; ++r) {
    const bool phase = std::strstr(bench::kRowNames[r], "Фаза") != nullptr;
    bench::addRow(g, bench::kRowNames[r], c1, phase ? c2 : nullptr, 0.0, kMillion * kDt);
  }
  if (!setUpPulses(g, c2, kMillion)) return failedLine(what, "the pulse window could not be set up");
  for (int item : kWindows) showWindow(g, item, true);
  TablePairs pairs;
  pairs.c1 = c1, pairs.c2 = c2;
  pairs.stopAfter = 10;
  tablePairs = &pairs;
  setRunStepsForTests(&kPairedSteps);
  g->config.cycleMode = 1;
  procSTOP(g);
  GOCallback(g->armPanel, gp_uir::ARM_GO, ui::EVENT_COMMIT, nullptr, 0, 0);
  ui::processSystemEvents();
  setRunStepsForTests(nullptr);
  tablePairs = nullptr;
  g->config.cycleMode = 0;
  for (int item : kWindows) showWindow(g, item, false);
  if (pairs.failed || pairs.records != pairs.stopAfter || gpLoopActive(g))
    return failedLine(what, "the run or the least work failed");
  goalLine(what, bench::median(pairs.ratios), 2);
  std::printf("  (medians of %zu pairs: the table's step %.1f ms, its least work %.1f ms)\n", pairs.table.size(),
              bench::median(pairs.table) * 1e3, bench::median(pairs.least) * 1e3);
}

// ---- d. signal files ----

void signalFilesGoal(Globals* g, ui::headless::Operator& op, const std::filesystem::path& dir, SignalRec* c1,
                     SignalRec* c2) {
  timeBase(g, k32M);
  if (!bench::acquireRecord(g, {c1, c2}, k32M)) return failedLine("signal files", "the records failed");
  const bench::SignalFileTimes t = bench::signalFileTimes(g, op, dir, k32M, 3);
  if (!bench::signalFileLines(t, 2, k32M)) allMet = false;
}

}  // namespace

int main() {
  sim::Stand stand = sim::defaultStand();
  const int carrierIndex = stand.resourceIndex("VXI0::1::INSTR");
  if (carrierIndex < 0) return 2;
  sim::Module& module = stand.resources[std::size_t(carrierIndex)].position(2).module;
  module.sources[0] = {sim::SourceForm::Sine, 0.8, 1e6};
  module.sources[1] = {sim::SourceForm::Square, 0.5, 1e6};
  sim::installStand(std::move(stand));

  const bench::ScratchFolder folder("bench_fp_session");
  const std::filesystem::path& dir = folder.path();
  if (dir.empty()) return 2;
  ViSession carrier = VI_NULL;
  {
    ui::headless::Operator op;
    Globals* g = bench::openPanel(carrier);
    if (!g) return 2;
    g->config.triggerSource = 0;
    SignalRec* c1 = bench::showChannel(g, 0);
    if (!c1) return 2;
    acquisitionGoal(g, c1);
    spectrumGoal(g, c1);
    SignalRec* c2 = bench::showChannel(g, 1);
    if (!c2) return 2;
    sessionGoal(g, c1, c2);
    tableInRunGoal(g, c1, c2);
    signalFilesGoal(g, op, dir, c1, c2);
    if (!op.failures().empty()) {
      for (const std::string& f : op.failures()) std::printf("operator: %s\n", f.c_str());
      allMet = false;
    }
    oscFree(g);
  }
  nestdrv_close(carrier);
  return allMet ? 0 : 1;
}
