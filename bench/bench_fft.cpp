// The spectrum build and the measurement table against their bare work.
//
// "spectrum build / bare FFTW r2c": a record of 32,504,832 points, then one
// of 32,502,784 (the longest the spectrum takes lies just above), written
// into the sample store with its envelope; BuildFFT of the signal on the
// spectrum graph under the Blackman window in dBm (read, window, transform,
// units, the spectrum written with its envelope, the graph redrawn), after
// one untimed build that makes the transform's plan and the work arrays;
// against fftw_execute of a real-to-complex plan of the same length made
// beforehand (FFTW_ESTIMATE) on arrays already touched, advised onto huge
// pages as the analysis layer's own work array is; the median ratio of 5
// interleaved pairs.  The goal: at most 1.5 at each length.
//
// "numpy rfft / spectrum build": np.abs(np.fft.rfft(x)) of the first record
// in the system's python3, loaded from a raw file, the transform and the
// magnitudes alone timed; over the build's time.  The goal: at least 5.
//
// "measurement table / its least work" and "measurement table, 21 rows, 1M
// / its least work (bare FFTW)": BuildMSR of the 21 measurements of the
// parameter ring over a 1,048,576-sample record (the phase rows against a
// second signal lagging by 30 degrees); against the least work of those
// rows in bare code (msr_least_work.h: 2 reads of the sample files, 4
// plain passes, 4 power spectra through bare FFTW plans of the record's
// length and the phase's, each the faster of FFTW_ESTIMATE and
// FFTW_MEASURE); the median ratio of 11 interleaved pairs, the table then
// its least work.  Both lines show that one figure; the goal: at most 1.5
// (at most 1.25 the further aim, printed beside it).  The same at
// 1,000,448 samples (a record time of 4e-4 s at 0.4 ns, whose length is no
// power of two): "measurement table, 21 rows, 1,000,448 samples / its
// least work (bare FFTW)", at most 1.5.
//
// "transform road / FFTW's own plan": each transform length the operator's
// records run, the real transform of the analysis layer as the spectra and
// the measurement table call it (analysis::RealTransform, the length's road
// chosen at its first transform, which is timed apart) against a bare FFTW
// real-to-complex plan of the same length made once beforehand
// (FFTW_ESTIMATE, bench/fftw_bare.h: nothing of ours); the median ratio of
// 11 interleaved pairs, one line per length: records of 1,048,576 and
// 1,000,448 samples, the phase rows' lengths of each (n - q, q a quarter of
// the period of the peak bin k, as measure.cpp computes it) at a sine of
// 1,000.3 cycles per record (k = 1,000, the table's below) and at the
// stand's 1 MHz sampled at 2.5 GHz (k = 419 and 400), then 1,048,575 (odd,
// small factors), 999,983 (prime) and 131,000.  The goal: at most 1.1 at
// each length (the moonshot: 1.0).
//
// Headless, on the simulated stand.  Each goal is a line "<what>: ratio
// <value> (goal <= <bound>)"; the program exits with 1 when one is missed.
// With the argument "table" only the table's goals are measured.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "bench_panel.h"
#include "analysis/analysis.h"
#include "data/globals.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "drivers/nestdrv.h"
#include "fftw_bare.h"
#include "flags.h"
#include "paired.h"
#include "gp/measure.h"
#include "gp/fft.h"
#include "gp/store.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "msr_least_work.h"
#include "msr_rows.h"
#include "sim/stand.h"
#include "slot_fixture.h"
#include "ui/headless.h"
#include "ui/table.h"
#include "util/clock.h"

extern char** environ;

using bench::addRow;
using bench::kRowNames;
using bench::kRows;
using bench::rowsWithoutValue;

namespace {

constexpr double kPi = 3.141592653589793;

double now() { return util::timer(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The time base of a record of n samples at dt, the program trigger, no
// pretrigger; the spectrum graph's axis follows it.
void setRecord(Globals* g, uint32_t n, double dt) {
  GraphAxis& a = g->config.axes[GRAPH_TIME];
  a.N = int32_t(n);
  a.dt = dt;
  a.T = n * dt;
  a.pretrigger = 0;
  GraphRec& time = g->graphs[GRAPH_TIME];
  time.setPretrigger = 0;
  time.winStart = 0;
  time.winSpan = n;
  time.xZoom = 1;
  time.readStep = 1;
  g->config.triggerSource = 0;
  setTimeFFT(g);
}

// The values as the signal's time record of the current time base, with its
// envelope; a write of many store chunks runs inside an operation.
bool storeRecord(Globals* g, SignalRec* s, const std::vector<double>& v) {
  SampleFileRec& f = s->files[0];
  procSTART(g, PROC_READ_RECORD, int(v.size()), "", 0);
  const int written = dtWrite(g, f.dataPath, f.envPath, 0, uint32_t(v.size()), v.data());
  procSTOP(g);
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  f.valid = written;
  f.envValid = written && v.size() >= storeChunk();
  f.count = int32_t(v.size());
  f.step = ax.dt;
  f.span = double(v.size()) * ax.dt;
  return written == 1;
}

// A sine of amplitude a at `cycles` per sample with a second and a third
// harmonic of 1 % and 0.5 % and a little noise, lagging by lag degrees.
std::vector<double> testSignal(uint32_t n, double a, double cycles, double lag) {
  std::vector<double> v(n);
  uint64_t seed = 12345;
  const double phi = lag * kPi / 180;
  for (uint32_t i = 0; i < n; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double noise = (double(seed >> 11) / 9007199254740992.0 - 0.5) * 1e-3;
    const double w = 2 * kPi * cycles * double(i) - phi;
    v[i] = a * (std::sin(w) + 0.01 * std::sin(2 * w) + 0.005 * std::sin(3 * w)) + noise;
  }
  return v;
}

// ---- the spectrum ----

struct SpectrumTimes {
  double ratio = -1, build = -1, bare = -1;
};

// Pairs of a build and a bare transform, interleaved: a machine that gets
// busier or quieter during the run moves both of a pair alike.
constexpr int kPairs = 5;

// The median ratio of kPairs interleaved pairs of a warm BuildFFT of the
// signal and the bare transform of the same record, and the medians of
// each; negative where it failed.
SpectrumTimes spectrumTimes(Globals* g, SignalRec* s, const std::vector<double>& x) {
  SpectrumTimes t;
  const uint32_t n = uint32_t(x.size());
  const auto built = [&] { return s->files[1].valid == 1 && s->files[1].count == int32_t(n / 2); };
  s->files[1].valid = 0;
  BuildFFT(g, s);  // the plan and the work arrays
  procSTOP(g);
  if (!built()) return t;
  const auto build = [&] {
    s->files[1].valid = 0;
    const double t0 = now();
    BuildFFT(g, s);
    const double seconds = now() - t0;
    procSTOP(g);
    return built() ? seconds : -1.0;
  };
  bench::BareR2c bare(x.data(), n);
  const bench::Paired p = bench::interleaved(kPairs, build, [&] { return bare.run(); });
  if (!p.ok) return t;
  t.ratio = p.ratio;
  t.build = p.path;
  t.bare = p.reference;
  return t;
}

// Seconds of np.abs(np.fft.rfft(x)) in the system's python3; -1 when it
// could not be run.  The program gets its arguments without a shell.
double numpySeconds(const std::vector<double>& x, const std::filesystem::path& dir) {
  const std::filesystem::path data = dir / "record.f64", script = dir / "rfft.py", result = dir / "seconds.txt";
  {
    std::ofstream f(data, std::ios::binary);
    f.write(reinterpret_cast<const char*>(x.data()), std::streamsize(x.size() * sizeof(double)));
    if (!f) return -1;
  }
  {
    std::ofstream f(script);
    f << "import sys, time\n"
         "import numpy as np\n"
         "x = np.fromfile(sys.argv[1], dtype=np.float64)\n"
         "t0 = time.perf_counter()\n"
         "y = np.abs(np.fft.rfft(x))\n"
         "t1 = time.perf_counter()\n"
         "print(repr(t1 - t0), len(y))\n";
    if (!f) return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, result.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = "/usr/bin/python3", scriptPath = script.string(), dataPath = data.string();
  char* argv[] = {program.data(), scriptPath.data(), dataPath.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  std::error_code ec;
  if (rc != 0) return -1;
  int status = 0;
  const bool ran = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::filesystem::remove(data, ec);
  if (!ran) return -1;
  std::ifstream f(result);
  double seconds = -1;
  std::size_t bins = 0;
  f >> seconds >> bins;
  return f && bins == x.size() / 2 + 1 ? seconds : -1;
}

// ---- the measurement table ----

// Medians of BuildMSR and of its least work over the same rows of a record
// of n samples, in interleaved pairs; the ratio, or -1 when the table could
// not be set up.
double tableRatio(Globals* g, SignalRec* c1, SignalRec* c2, uint32_t n) {
  constexpr double kDt = 1e-6;
  constexpr int kPairs = 11;
  setRecord(g, n, kDt);
  // 1,000.3 cycles over the record: the peak lies off its bin.
  const double cycles = 1000.3 / n;
  if (!storeRecord(g, c1, testSignal(n, 0.8, cycles, 0)) || !storeRecord(g, c2, testSignal(n, 0.5, cycles, 30))) {
    std::printf("measurement table, %u samples: the records could not be stored\n", unsigned(n));
    return -1;
  }
  ui::deleteTableRows(g->msrPanel, gp_uir::MSR_TABLE, 1, -1);
  for (int r = 0; r < kRows; ++r) {
    const bool phase = std::strstr(kRowNames[r], "Фаза") != nullptr;
    addRow(g, kRowNames[r], c1, phase ? c2 : nullptr, 0.0, n * kDt);
  }
  BuildMSR(g, 0);  // the plans and the arrays
  procSTOP(g);
  const std::string empty = rowsWithoutValue(g);
  if (!empty.empty()) std::printf("  (rows without a value: %s)\n", empty.c_str());
  const char* signal = c1->files[0].dataPath;
  const char* reference = c2->files[0].dataPath;
  bench::TableLeastWork least;
  if (!least.setUp(signal, reference, n)) {
    std::printf("measurement table, %u samples: its least work failed\n", unsigned(n));
    return -1;
  }
  // Each pair's ratio: the two halves of a pair meet the same load.
  std::vector<double> table, reference_, ratios;
  for (int i = 0; i < kPairs; ++i) {
    const double t0 = now();
    BuildMSR(g, 1);
    const double t1 = now();
    procSTOP(g);
    const double t2 = now();
    const bool ran = least.run(signal, reference);
    const double t3 = now();
    if (!ran) {
      std::printf("measurement table, %u samples: its least work failed\n", unsigned(n));
      return -1;
    }
    table.push_back(t1 - t0);
    reference_.push_back(t3 - t2);
    ratios.push_back((t1 - t0) / (t3 - t2));
  }
  const uint32_t m = least.phaseLength();
  std::printf("  (21 rows over %u samples, medians of %d pairs: the table %.1f ms, its least work %.1f ms, whose phase "
              "is %.2f degrees; %s; the table's roads: %u values %s, %u values %s)\n",
              unsigned(n), kPairs, median(table) * 1e3, median(reference_) * 1e3, least.phase() * 180 / kPi,
              least.plans().c_str(), unsigned(n), analysis::TransformRoadName(analysis::TransformRoadOf(n)),
              unsigned(m), analysis::TransformRoadName(analysis::TransformRoadOf(m)));
  return median(ratios);
}

// ---- each transform length of the road ----

// The phase rows' length of a record of n samples whose spectrum peaks at
// bin k: the record less a quarter of the period, rounded (measure.cpp).
uint32_t phaseLength(uint32_t n, uint32_t k) { return n - uint32_t(std::lround(double(n) / double(k) * 0.25)); }

// One line per length: the road's transform against FFTW's own plan; true
// when every goal was met.
bool transformRoadLines() {
  bool met = true;
  constexpr int kRoadPairs = 11;
  const uint32_t lengths[] = {1048576, phaseLength(1048576, 1000), phaseLength(1048576, 419), 1000448,
                              phaseLength(1000448, 1000), phaseLength(1000448, 400), 1048575, 999983, 131000};
  for (const uint32_t n : lengths) {
    char what[128];
    const std::vector<double> x = testSignal(n, 0.8, 1000.3 / n, 0);
    bench::BareR2c bare(x.data(), n);
    // The road chosen anew: its trials timed apart.
    analysis::ReleaseTransformPlans(int(n));
    const double* bins = nullptr;
    const double t0 = now();
    const int rc = analysis::RealTransform(x, &bins);
    const double choice = now() - t0;
    const char* road = analysis::TransformRoadName(analysis::TransformRoadOf(n));
    std::snprintf(what, sizeof what, "transform road / FFTW's own plan, %u points (%s)", unsigned(n), road);
    if (rc != analysis::ANALYSIS_OK) {
      bench::unmeasured("%s: the transform failed\n", what);
      met = false;
      continue;
    }
    const bench::Paired p = bench::interleaved(
        kRoadPairs,
        [&] {
          const double a = now();
          const bool ok = analysis::RealTransform(x, &bins) == analysis::ANALYSIS_OK;
          return ok ? now() - a : -1.0;
        },
        [&] { return bare.run(); });
    if (!p.ok) {
      bench::unmeasured("%s: the transform or FFTW's plan failed\n", what);
      met = false;
      continue;
    }
    if (!bench::ratioLine(what, p.ratio, 1.1)) met = false;
    std::printf("  (medians of %d interleaved pairs: the road %.2f ms, FFTW's own plan %.2f ms; the road chosen at "
                "the first transform, %.0f ms; moonshot <= 1.0 %s)\n",
                kRoadPairs, p.path * 1e3, p.reference * 1e3, choice * 1e3, p.ratio <= 1.0 ? "met" : "missed");
    analysis::ReleaseTransformPlans(int(n));
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  // Its cases (flags.h): the spectrum builds and the measurement table;
  // "table" as the argument: the table's goal alone.
  const bench::Cases cases(argc, argv, {"spectrum", "table"});
  if (const auto rc = cases.done()) return *rc;
  const bool tableOnly = !cases.runs("spectrum");
  sim::installStand(sim::defaultStand());
  ui::headless::Operator op;
  ViSession carrier = VI_NULL;
  Globals* g = bench::openPanel(carrier);
  if (!g || g->msrPanel <= 0) return 2;
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  SignalRec* c2 = c1 ? addChannelSignalForTest(g, 1) : nullptr;
  if (!c2 || !c1->files[0].dataPath[0] || !c2->files[0].dataPath[0]) {
    std::printf("no channel signals\n");
    return 2;
  }
  addSlotForTest(g, GRAPH_SPECTRUM, c1);
  g->config.fftWindow = 5;  // Blackman
  g->config.fftUnits = 2;   // dBm
  g->config.interpOn = 0;

  std::string folder = (std::filesystem::temp_directory_path() / "bench_spectrum_XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 2;
  const std::filesystem::path dir(folder);

  bool allMet = true;
  const auto goal = [&](const char* what, double value, const char* relation, double bound) {
    const bool met = relation[0] == '<' ? value <= bound : value >= bound;
    bench::goal(met, "%s: ratio %.2f (goal %s %g)\n", what, value, relation, bound);
    if (!met) allMet = false;
  };
  const uint32_t lengths[] = {32504832, 32502784};
  // A sine of about 1 MHz sampled at 2.5 GHz, off any bin; the shorter
  // record is the longer one's beginning.
  std::vector<double> x = tableOnly ? std::vector<double>() : testSignal(lengths[0], 0.3, 1.000037e6 * 4e-10, 0);
  for (std::size_t k = 0; k < 2 && !tableOnly; ++k) {
    const uint32_t n = lengths[k];
    setRecord(g, n, 4e-10);
    x.resize(n);
    char what[96];
    std::snprintf(what, sizeof what, "spectrum build / bare FFTW r2c, %u points", unsigned(n));
    if (!storeRecord(g, c1, x)) {
      std::printf("%s: the record could not be stored\n", what);
      allMet = false;
      continue;
    }
    const SpectrumTimes t = spectrumTimes(g, c1, x);
    if (t.ratio < 0) {
      std::printf("%s: the build or the transform failed\n", what);
      allMet = false;
      continue;
    }
    goal(what, t.ratio, "<=", 1.5);
    std::printf("  (medians of %d interleaved pairs: the build %.3f s, the bare transform %.3f s)\n", kPairs, t.build,
                t.bare);
    if (k == 0) {
      const double np = numpySeconds(x, dir);
      if (np < 0) {
        std::printf("numpy rfft: python3 with numpy could not be run\n");
      } else {
        goal("numpy rfft / spectrum build", np / t.build, ">=", 5);
        std::printf("  (numpy %.3f s, the build %.3f s)\n", np, t.build);
      }
    }
  }
  x = {};
  // The spectrum's files are let go of before the table's records.
  dtClose(g, c1);
  if (!dtOpen(g, c1)) return 2;
  // The further aim of the table's goals, printed beside them.
  const auto aim = [](double value, double bound) {
    bench::note("  (further aim <= %g: %s)\n", bound, value >= 0 && value <= bound ? "met" : "not met");
  };
  if (cases.runs("table")) {
    const double table = tableRatio(g, c1, c2, 1048576);
    if (table < 0) {
      allMet = false;
    } else {
      goal("measurement table / its least work", table, "<=", 1.5);
      goal("measurement table, 21 rows, 1M / its least work (bare FFTW)", table, "<=", 1.5);
      aim(table, 1.25);
    }
    const double odd = tableRatio(g, c1, c2, 1000448);
    if (odd < 0) {
      allMet = false;
    } else {
      goal("measurement table, 21 rows, 1,000,448 samples / its least work (bare FFTW)", odd, "<=", 1.5);
      aim(odd, 1.25);
    }
  }
  if (!tableOnly && !transformRoadLines()) allMet = false;

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  oscFree(g);
  nestdrv_close(carrier);
  return allMet ? 0 : 1;
}
