// The graph control's waveforms: adding one to the model, and painting a
// long one in the Qt view.
//
// BM_PlotWaveform/N: plotWaveform of N values into a graph that shows
// every change at once (the views' copy of the plots made), then the plot
// deleted; against BM_CopyValues/N, a copy of the N values into memory
// already written once (memory speed).  The goals: at most 1.5 for
// 1,048,576 values, at most 2.5 for 33,554,432 (fresh memory is zeroed by
// the system before the copy writes it).
//
// BM_PaintWaveform: one painting, offscreen, of a graph whose plot area is
// 1000 pixels wide showing a 1,048,576-value waveform.  The goal: a few ms.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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
  benchmark::Initialize(&argc, argv);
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
  benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_(CopyValues|PlotWaveform)");

  const std::vector<double> v = sine(1 << 20);
  ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1, ui::VAL_THIN_LINE, ui::VAL_EMPTY_SQUARE,
                   ui::VAL_SOLID, 1, 0x00FF00);
  int width = 0;
  ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_WIDTH, width);
  ui::processSystemEvents();
  painted = ui::qt::widgetForControl(panel, graph);
  benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_PaintWaveform$");

  reporter.printRatio("BM_PlotWaveform/1048576/min_time:2.000", "BM_CopyValues/1048576",
                      "plotWaveform 1M / copy of the values", "at most 1.5");
  reporter.printRatio("BM_PlotWaveform/33554432/min_time:2.000", "BM_CopyValues/33554432",
                      "plotWaveform 32M / copy of the values", "at most 2.5");
  const auto paint = reporter.seconds.find("BM_PaintWaveform");
  if (paint != reporter.seconds.end())
    std::printf("paint 1M-value waveform, %d columns: %.2f ms (goal: a few ms)\n", width, paint->second);  // in ms, its unit
  ui::resetAll();
  ui::setBackend(nullptr);
  return 0;
}
