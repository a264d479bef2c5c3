// The speed and the memory of the assembled front panel in one session, on
// the simulated stand, headless and in-process: input 1 carries a 1 MHz
// sine of 0.8 V, input 2 a 1 MHz square of 0.5 V; the sampling period
// 0.4 ns, the program trigger.  Every ratio is the median of at least five
// interleaved pairs, the path then its reference, in this process
// (paired.h), so that a goal met here holds on a busy machine.
//
// a. "acquisition to redraw / readWaveform alone": a record of 1,048,576
//    samples of C1 from oscStart through oscWait and the time graph's
//    redraw (bench_acquire.h), against the module's readWaveform of the
//    same record into files written over in place; the median of 61
//    interleaved pairs, at most 1.5 (and the record at most 30 ms).
// b. "spectrum after a 32504832-point record in a continuous run / bare
//    FFTW r2c": the longest record the spectrum takes, C1 on the spectrum
//    graph, the spectrum window shown; each pair a continuous run of two
//    records started by GO, the spectrum step of the second timed, and the
//    bare real-to-complex transform of the record (fftw_bare.h, its values
//    read from the sample file once, bare); at most 1.5.  The memory: the
//    process's resident memory after the window is closed again at most
//    64 MiB above what it was before it opened.
// c. "continuous run of 1M records with four windows / the least work of
//    its parts", and the same figure as "... / its least work (bare
//    FFTW)": the spectrum (C1), histogram (C1, the whole record),
//    measurement (the 21 measurements of the parameter ring over the record
//    on C1, the phases against C2) and pulse (C2, the whole record) windows
//    shown; each pair a continuous run of four records started by GO (the
//    median time from the end of one record's processing to the next's)
//    and the least work of its parts in bare code: the transfer of C1 and
//    C2 alone (the module's driver, which the run pays too), the table's
//    least work as the table's own goal has it (msr_least_work.h: the
//    record of C1 and the window of C2 read from their sample files, four
//    plain passes, four power spectra through bare FFTW plans made once),
//    the spectrum window's transform of the record through the same plan
//    of its length, two passes over it for the histogram, and the record of
//    C2 read and passed over once for the pulses; at most 1.5.
//    The memory: a continuous run of 300 records with the four windows
//    shown, the resident memory after the 300th at most 16 MiB above what
//    it was after the 10th.
// d. The time graph's C1 and C2 with records of 33,554,432 samples saved
//    into a signal file and loaded again, each against a bare read plus a
//    bare write of as many bytes in the same folder (signal_files_bench.h):
//    at most 1.5 each.
// e. "measurement table in a continuous run / its least work": see
//    tableInRunGoal.  At most 2.
//
// No reference calls the panel's code: the transfers go through the
// module's driver alone, the reads are bare reads of the sample files
// (bare_read.h), the transforms bare FFTW plans (fftw_bare.h).
//
// The panel's folder (its sample store) lies under /dev/shm where the
// machine has it.  One line per goal; exits with 1 when a goal is missed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "bench_panel.h"
#include "bench_acquire.h"
#include "bare_read.h"
#include "bp.h"
#include "data/progress.h"
#include "drivers/nestdrv.h"
#include "fftw_bare.h"
#include "flags.h"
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
#include "paired.h"
#include "signal_files_bench.h"
#include "sim/stand.h"
#include "analysis/analysis.h"
#include "drivers/kivodrv.h"

namespace {

constexpr double kDt = 4e-10;
constexpr uint32_t kMillion = 1048576;
constexpr uint32_t kSpectrumPoints = uint32_t(ANALYSIS_LIMIT) - 1024;
constexpr uint32_t k32M = 33554432;

bool allMet = true;

// A goal's line, "<what>: ratio <value> (goal <= <goal>)", or with the
// value in milliseconds; a miss is noted.
void goalLine(const char* what, double value, double goal, bool millis = false) {
  const bool met = value <= goal;
  if (millis) bench::goal(met, "%s: %.1f ms (goal <= %g ms)\n", what, value, goal);
  else bench::goal(met, "%s: ratio %.2f (goal <= %g)\n", what, value, goal);
  if (!met) allMet = false;
}
void failedLine(const char* what, const std::string& why) {
  bench::unmeasured("%s: %s\n", what, why.c_str());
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
  // Called after each record with the records taken so far.
  std::function<void(int)> onRecord;
};
RunLog* runLog = nullptr;

void stepEnded(Globals* g, int step, double t) {
  if (step != runLog->last) return;
  runLog->ends.push_back(t);
  if (++runLog->records >= runLog->stopAfter) g->runBusy = 0;  // the loop leaves after this record
  if (runLog->onRecord) runLog->onRecord(runLog->records);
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
bool continuousRun(Globals* g, RunLog& log, int records, int lastStep,
                   const std::function<void(int)>* onRecord = nullptr) {
  log = RunLog{};
  if (onRecord) log.onRecord = *onRecord;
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


// ---- a. acquisition to redraw ----

void acquisitionGoal(Globals* g, SignalRec* c1) {
  const char* what = "acquisition to redraw / readWaveform alone, 1048576 samples";
  timeBase(g, kMillion);
  const auto record = [g] {
    g->runBusy = 1;  // as inside the acquisition loop
    const double t = bench::acquireAndPaint(g);
    g->runBusy = 0;
    procSTOP(g);
    return t;
  };
  if (record() < 0) return failedLine(what, "the record failed");  // the first one configures the module
  double t = 0;
  if (bench::driverRecord(g, c1, kMillion, &t) < 0) return failedLine(what, "the bare record failed");
  // Many short pairs: a record takes a few milliseconds, and the median of
  // many of them holds while other processes come and go.
  const bench::Paired p = bench::interleaved(
      61, record, [&] { return bench::driverRecord(g, c1, kMillion, &t) < 0 ? -1.0 : t; });
  if (!p.ok) return failedLine(what, "a record failed");
  goalLine("acquisition to redraw of a 1048576-sample record", p.path * 1e3, 30, true);
  goalLine(what, p.ratio, 1.5);
  const bench::Phases phases = bench::phaseMedians();
  std::printf("  (medians: the record to its redraw %.2f ms, readWaveform alone %.2f ms; arming %.2f ms, waiting "
              "and reading %.2f ms, redrawing and painting %.2f ms)\n",
              p.path * 1e3, p.reference * 1e3, phases.arming * 1e3, phases.reading * 1e3, phases.redrawing * 1e3);
}

// ---- b. the spectrum of the longest record in a continuous run ----

void spectrumGoal(Globals* g, SignalRec* c1) {
  const char* what = "spectrum after a 32504832-point record in a continuous run / bare FFTW r2c";
  timeBase(g, kSpectrumPoints);
  if (sgCreate(g, GRAPH_SPECTRUM, c1) != 0) return failedLine(what, "C1 could not be shown on the spectrum graph");
  const double before = bench::residentBytes();
  showWindow(g, gp_uir::MFUNC_1_FFT, true);
  bool failed = false;
  const auto build = [&] {
    RunLog log;
    const bool ran = continuousRun(g, log, 2, 0);
    if (!ran || log.spectrum.size() != 2 || c1->files[1].valid != 1 ||
        c1->files[1].count != int32_t(kSpectrumPoints / 2)) {
      failed = true;
      return -1.0;
    }
    return log.spectrum[1];
  };
  // The bare transform of the record as its sample file holds it after the
  // first run, its arrays and plan made once.
  std::unique_ptr<bench::BareR2c> transform;
  const auto bare = [&] {
    if (!transform) {
      bench::BareArray<double> x = bench::bareArray<double>(kSpectrumPoints);
      if (!x || !bench::bareRead(c1->files[0].dataPath, 0, x.get(), kSpectrumPoints)) return -1.0;
      transform = std::make_unique<bench::BareR2c>(x.get(), kSpectrumPoints);
    }
    return transform->run();
  };
  const bench::Paired p = bench::interleaved(bench::kLeastPairs, build, bare);
  transform.reset();  // the reference's arrays are no part of the window's memory
  showWindow(g, gp_uir::MFUNC_1_FFT, false);
  const double after = bench::residentBytes();
  sgDelete(g, GRAPH_SPECTRUM, c1);
  if (failed || !p.ok) return failedLine(what, "the run, its spectra or the bare transform failed");
  goalLine(what, p.ratio, 1.5);
  std::printf("  (medians: the spectrum step %.3f s, the bare transform %.3f s)\n", p.path, p.reference);
  const double grown = (after - before) / 1048576.0;
  std::printf("resident memory after the spectrum window closed, over before it opened: %.1f MiB (goal <= 64 MiB)\n",
              grown);
  if (!(before > 0 && grown <= 64)) allMet = false;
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

// The table's least work over the record of C1 and the window of C2 as
// their sample files hold them now, made once for both goals that take it
// (its plans take a while); null when it cannot be set up.
bench::TableLeastWork* tableLeastWork(SignalRec* c1, SignalRec* c2) {
  static std::unique_ptr<bench::TableLeastWork> work;
  static bool tried = false;
  if (!tried) {
    tried = true;
    work = std::make_unique<bench::TableLeastWork>();
    if (!work->setUp(c1->files[0].dataPath, c2->files[0].dataPath, kMillion)) work.reset();
  }
  return work.get();
}

// The least work of a record's parts, its arrays kept from record to record
// as the panel keeps its own: the table's least work (msr_least_work.h, the
// reference of the table's own goal) reads the record of C1 and the window
// of C2, the spectrum's transform and the histogram's passes go over the
// record it read, and the pulses' pass over the record of C2, read whole.
struct LeastWork {
  bench::TableLeastWork* table = nullptr;
  bench::BareArray<double> pulses = bench::bareArray<double>(kMillion);
  std::vector<int> counts;
};

// One pass over the values: the sum of those above zero (what a pass of
// its own costs, as the compiler cannot leave it out).
double pass(std::span<const double> v) {
  double sum = 0;
  for (const double x : v) sum += x > 0 ? x : 0;
  return sum;
}
volatile double sink = 0;

// The seconds of the least work of one record with the four windows, or -1.
double leastWork(Globals* g, LeastWork& w, SignalRec* c1, SignalRec* c2) {
  double total = 0, t = 0;
  for (SignalRec* c : {c1, c2}) {
    if (bench::driverRecord(g, c, kMillion, &t) < 0) return -1;
    total += t;
  }
  const double t0 = bench::now();
  if (!w.table || !w.pulses || !w.table->run(c1->files[0].dataPath, c2->files[0].dataPath)) return -1;
  if (!w.table->transformRecord()) return -1;
  const std::span<const double> x = w.table->samples();
  // The histogram's pass: the extremes, then the counts of 100 intervals.
  double lo = x[0], hi = x[0];
  for (const double v : x) lo = std::min(lo, v), hi = std::max(hi, v);
  w.counts.assign(100, 0);
  const double scale = hi > lo ? 100 / (hi - lo) : 0;
  for (const double v : x) ++w.counts[std::min<std::size_t>(99, std::size_t((v - lo) * scale))];
  // The pulses' read and pass over C2.
  if (!bench::bareRead(c2->files[0].dataPath, 0, w.pulses.get(), kMillion)) return -1;
  sink = pass({w.pulses.get(), kMillion});
  return total + (bench::now() - t0);
}

// The 21 rows of the table over the whole record of C1 (the phases against
// C2), the pulse window's search over C2, and the four windows shown; false
// when the pulse window could not be set up.
bool fourWindows(Globals* g, SignalRec* c1, SignalRec* c2) {
  ui::deleteTableRows(g->msrPanel, gp_uir::MSR_TABLE, 1, -1);
  for (int r = 0; r < bench::kRows; ++r) {
    const bool phase = std::strstr(bench::kRowNames[r], "Фаза") != nullptr;
    bench::addRow(g, bench::kRowNames[r], c1, phase ? c2 : nullptr, 0.0, kMillion * kDt);
  }
  if (!setUpPulses(g, c2, kMillion)) return false;
  for (int item : kWindows) showWindow(g, item, true);
  return true;
}

void sessionGoal(Globals* g, SignalRec* c1, SignalRec* c2) {
  const char* what = "continuous run of 1M records with four windows / the least work of its parts";
  timeBase(g, kMillion);
  if (sgCreate(g, GRAPH_HISTOGRAM, c1) != 0) return failedLine(what, "C1 could not be shown on the histogram graph");
  if (sgCreate(g, GRAPH_SPECTRUM, c1) != 0) return failedLine(what, "C1 could not be shown on the spectrum graph");
  g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, kMillion * kDt};
  if (!fourWindows(g, c1, c2)) return failedLine(what, "the pulse window could not be set up");

  std::vector<double> spectrum, histogram, measurement, pulses;
  bool ran = true;
  const auto run = [&] {
    RunLog log;
    if (!continuousRun(g, log, 4, 3)) {
      ran = false;
      return -1.0;
    }
    std::vector<double> records;
    for (std::size_t i = 1; i < log.ends.size(); ++i) records.push_back(log.ends[i] - log.ends[i - 1]);
    for (auto [from, to] : {std::pair{&log.spectrum, &spectrum}, std::pair{&log.histogram, &histogram},
                            std::pair{&log.measurement, &measurement}, std::pair{&log.pulses, &pulses}})
      to->insert(to->end(), from->begin(), from->end());
    return bench::middle(records);
  };
  if (run() < 0) return failedLine(what, "the run did not take its records");
  const std::string empty = bench::rowsWithoutValue(g);
  if (!empty.empty()) std::printf("  (measurements without a value: %s)\n", empty.c_str());
  if (c2->pulseCount <= 0) return failedLine(what, "the pulse window found no pulse");
  LeastWork w;
  w.table = tableLeastWork(c1, c2);
  if (!w.table) return failedLine(what, "the table's least work could not be set up");
  if (leastWork(g, w, c1, c2) < 0) return failedLine(what, "the least work failed");
  const bench::Paired p = bench::interleaved(bench::kLeastPairs, run, [&] { return leastWork(g, w, c1, c2); });
  if (!ran || !p.ok) {
    for (int item : kWindows) showWindow(g, item, false);
    return failedLine(what, "a run or the least work failed");
  }
  goalLine(what, p.ratio, 1.5);
  goalLine("continuous run of 1M records with four windows / its least work (bare FFTW)", p.ratio, 1.5);
  std::printf("  (medians: a record in the run %.1f ms, the least work of its parts %.1f ms; the run's own steps: "
              "spectrum %.1f, histogram %.1f, measurements %.1f, pulses %.1f ms, %d pulses; %s)\n",
              p.path * 1e3, p.reference * 1e3, bench::middle(spectrum) * 1e3,
              bench::middle(histogram) * 1e3, bench::middle(measurement) * 1e3, bench::middle(pulses) * 1e3,
              c2->pulseCount, w.table->plans().c_str());

  // The memory over a long run.
  RunLog log;
  double tenth = 0, last = 0;
  const std::function<void(int)> sample = [&](int records) {
    if (records == 10) tenth = bench::residentBytes();
    last = bench::residentBytes();
  };
  const bool long_ = continuousRun(g, log, 300, 3, &sample);
  for (int item : kWindows) showWindow(g, item, false);
  if (!long_ || tenth <= 0) return failedLine("resident memory over 300 records", "the run did not take them");
  const double grown = (last - tenth) / 1048576.0;
  std::printf("resident memory after 300 continuous 1M records with four windows, over after the 10th: %.1f MiB "
              "(goal <= 16 MiB)\n",
              grown);
  if (!(grown <= 16)) allMet = false;
}

// ---- e. the measurement table inside a continuous run ----

// The table's step in a continuous run of 1M records with the four windows
// shown, each followed in the same step by the table's least work over the
// same rows (msr_least_work.h): the median ratio of the pairs after the
// first record (each pair's halves meet the same load).  At most 2.
struct TablePairs {
  std::vector<double> table, least, ratios;
  bench::TableLeastWork* work = nullptr;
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
  if (!p.work->run(p.c1->files[0].dataPath, p.c2->files[0].dataPath)) p.failed = true;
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
  // The least work reads the records of C1 and C2 from their sample files:
  // a record of each first, where no case before this one took them.
  if (!bench::acquireRecord(g, {c1, c2}, kMillion)) return failedLine(what, "the records failed");
  if (!fourWindows(g, c1, c2)) return failedLine(what, "the pulse window could not be set up");
  TablePairs pairs;
  pairs.work = tableLeastWork(c1, c2);
  if (!pairs.work) return failedLine(what, "the table's least work could not be set up");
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
  const bench::SignalFileTimes t = bench::signalFileTimes(g, op, dir, k32M, bench::kLeastPairs);
  if (!bench::signalFileLines(t, 2, k32M)) allMet = false;
}

}  // namespace

// With the argument "session" only the continuous run with four windows
// (c) is measured, with "acquisition" only the acquisition to redraw (a).
// Its cases take the flags of flags.h.
int main(int argc, char** argv) {
  const bench::Cases cases(argc, argv, {"acquisition", "spectrum", "session", "table", "signal_files"});
  if (const auto rc = cases.done()) return *rc;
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
    if (cases.runs("acquisition")) acquisitionGoal(g, c1);
    if (cases.runs("spectrum")) spectrumGoal(g, c1);
    SignalRec* c2 = bench::showChannel(g, 1);
    if (!c2) return 2;
    if (cases.runs("session")) sessionGoal(g, c1, c2);
    if (cases.runs("table")) tableInRunGoal(g, c1, c2);
    if (cases.runs("signal_files")) signalFilesGoal(g, op, dir, c1, c2);
    if (!op.failures().empty()) {
      for (const std::string& f : op.failures()) std::printf("operator: %s\n", f.c_str());
      allMet = false;
    }
    oscFree(g);
  }
  nestdrv_close(carrier);
  return allMet ? 0 : 1;
}
