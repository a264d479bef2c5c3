// The graph control's waveforms: adding one to the model, and painting a
// long one in the Qt view.
//
// BM_PlotWaveform/N: plotWaveform of N values into a graph that shows
// every change at once (the views' copy of the plots made), then the plot
// deleted; BM_CopyValues/N, a copy of the N values into memory already
// written once (memory speed), for the record.
//
// The goals, each the median of nine interleaved pairs (paired.h):
// "plotWaveform 1M / one copy", against a copy of the values into memory
// already written once (the graph keeps the storage of plots of that size
// for the next ones), and "plotWaveform 32M / one copy", against a copy
// into new memory (the graph keeps no storage of a quarter of a gigabyte,
// so each such plot's values are new memory, which the system hands out
// zeroed); at most 1.5 each.
//
// BM_PaintWaveform: one painting, offscreen, of a graph whose plot area is
// 1000 pixels wide showing a 1,048,576-value waveform.  The goal: a few ms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include "util/clock.h"
#include <memory>
#include <vector>

#include "paired.h"
#include "ratio_reporter.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui_qt/qt_backend.h"

namespace {

std::vector<double> sine(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t j = 0; j < n; ++j) v[j] = std::sin(double(j) * 1e-4) + 0.01 * double(j % 7);
  return v;
}

int panel = 0, graph = 0;

void BM_CopyValues(benchmark::State& state) {
  const std::vector<double> v = sine(std::size_t(state.range(0)));
  std::vector<double> copy(v.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), v.data(), v.size() * sizeof(double));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

void BM_PlotWaveform(benchmark::State& state) {
  const std::vector<double> v = sine(std::size_t(state.range(0)));
  for (auto _ : state) {
    const int h = ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1, ui::VAL_THIN_LINE,
                                   ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, 0x00FF00);
    if (h <= 0) state.SkipWithError("plotWaveform refused");
    ui::deleteGraphPlot(panel, graph, h, ui::VAL_IMMEDIATE_DRAW);
  }
}

QWidget* painted = nullptr;

void BM_PaintWaveform(benchmark::State& state) {
  if (!painted) {
    state.SkipWithError("no offscreen widget");
    return;
  }
  QImage image(painted->size(), QImage::Format_RGB32);
  for (auto _ : state) {
    painted->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(BM_CopyValues)->Arg(1 << 20)->Arg(1 << 25)->Unit(benchmark::kMillisecond);
// Long enough for several runs of 32M: the first one may wait on the
// system gathering huge pages.
BENCHMARK(BM_PlotWaveform)->Arg(1 << 20)->Arg(1 << 25)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintWaveform)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!ui::qt::install()) return 2;
  panel = ui::newPanel(0, "Graph", 0, 0, 400, 1100);
  ui::displayPanel(panel);
  graph = ui::newCtrl(panel, ui::Kind::Graph, "", 0, 0);
  ui::setCtrlAttribute(panel, graph, ui::ATTR_WIDTH, 1000);
  ui::setCtrlAttribute(panel, graph, ui::ATTR_HEIGHT, 300);
  ui::setAxisRange(panel, graph, 0, double(1 << 20) - 1, -1.5, 1.5);
  ui::processSystemEvents();
  RatioReporter reporter;
  // --benchmark_filter selects the benchmarks and the ratio lines, named
  // "plotWaveform 1M / one copy" and "plotWaveform 32M / one copy".
  const std::string plotFilter =
      bench::selectedFilter({"BM_CopyValues/1048576", "BM_CopyValues/33554432", "BM_PlotWaveform/1048576/min_time:2.000",
                           "BM_PlotWaveform/33554432/min_time:2.000"});
  if (!plotFilter.empty()) benchmark::RunSpecifiedBenchmarks(&reporter, plotFilter);

  const std::vector<double> v = sine(1 << 20);
  ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1, ui::VAL_THIN_LINE, ui::VAL_EMPTY_SQUARE,
                   ui::VAL_SOLID, 1, 0x00FF00);
  int width = 0;
  ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_WIDTH, width);
  ui::processSystemEvents();
  painted = ui::qt::widgetForControl(panel, graph);
  if (bench::selected("BM_PaintWaveform")) benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_PaintWaveform$");

  for (const std::size_t n : {std::size_t(1) << 20, std::size_t(1) << 25}) {
    const bool fresh = n > (std::size_t(1) << 21);
    const char* what = fresh ? "plotWaveform 32M / one copy" : "plotWaveform 1M / one copy";
    if (!bench::timed(what)) continue;
    const std::vector<double> v = sine(n);
    std::vector<double> kept(n, 1.0);
    const auto plot = [&] {
      const double t0 = util::timer();
      const int h = ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1, ui::VAL_THIN_LINE,
                                     ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, 0x00FF00);
      const double t = util::timer() - t0;
      ui::deleteGraphPlot(panel, graph, h, ui::VAL_IMMEDIATE_DRAW);
      return h > 0 ? t : -1.0;
    };
    const auto copy = [&] {
      const double t0 = util::timer();
      double* to = kept.data();
      double* made = nullptr;
      if (fresh) {
        // New memory, advised onto huge pages as the graph's storage is.
        made = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (!made) return -1.0;
        constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(made) + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(made + n)) & ~(kHuge - 1);
        if (end > from) madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
        to = made;
      }
      std::memcpy(to, v.data(), n * sizeof(double));
      benchmark::DoNotOptimize(to);
      benchmark::ClobberMemory();
      const double t = util::timer() - t0;
      std::free(made);
      return t;
    };
    plot();
    const bench::Paired p = bench::interleaved(9, plot, copy);
    bench::ratioLine(what, p.ok ? p.ratio : -1, 1.5);
    bench::note("  (medians: plotWaveform %.2f ms, the copy %.2f ms)\n", p.path * 1e3, p.reference * 1e3);
  }
  const auto paint = reporter.seconds.find("BM_PaintWaveform");
  if (paint != reporter.seconds.end())
    bench::note("paint 1M-value waveform, %d columns: %.2f ms (goal: a few ms)\n", width, paint->second);  // in ms, its unit
  ui::resetAll();
  ui::setBackend(nullptr);
  return bench::goalsExitCode();
}
