// Acquisition to the painted time graph, in offscreen Qt windows.
//
// "acquire 1M to redrawn graph": the program trigger at dt 4e-10 s, a
// 1,048,576-sample sine on input 1, from oscStart through oscWait and
// grRefresh to the painted time graph; the median of many records.
// "program's own work / generating the record": that time less the same
// record taken through the driver alone (arm, wait, read into files of its
// own written over in place), over the latter.
// "every sample / envelope, 32M record": a 33,554,432-sample record
// redrawn by grRefresh (its envelope) against all its samples read and
// plotted through the same graph control; both painted.
#include "bench_acquire.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/assembly.h"
#include "data/globals.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "paired.h"
#include "slot_fixture.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"
#include "util/clock.h"

namespace bench {

double now() { return util::timer(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The time graph painted: a shown graph was painted by the draw events
// that end grRefresh; a hidden one is painted into an image of its size.
void paintGraph(Globals* g) {
  QWidget* w = ui::qt::widgetForControl(g->graphs[0].gpPanel, gp_uir::GP_GRAPH);
  if (!w || w->isVisible()) return;
  static QImage image;
  if (image.size() != w->size()) image = QImage(w->size(), QImage::Format_RGB32);
  w->render(&image);
}

void setRecord(Globals* g, uint32_t n, double dt) {
  GraphAxis& a = g->config.axes[0];
  a.N = int32_t(n);
  a.dt = dt;
  a.T = n * dt;
  a.pretrigger = 0;
  g->graphs[0].setPretrigger = 0;
  g->graphs[0].winStart = 0;
  g->graphs[0].winSpan = n;
  g->graphs[0].xZoom = 1;
  g->config.triggerSource = 0;
  g->settingsDirty = 1;
}

// One record through the driver alone, into the signal's own files.
double driverRecord(Globals* g, SignalRec* s, uint32_t n, double* transfer) {
  const ViSession session = g->devices[0].session;
  const double t0 = now();
  kivodrv_stop(session);
  kivodrv_trigger(session);
  ViInt16 ready = 0;
  kivodrv_ready_Q(session, &ready);
  while (!(ready & 1)) {
    util::delay(0.001);
    kivodrv_ready_Q(session, &ready);
  }
  // Files of its own beside the signal's, written over in place from
  // their start as the program writes its own: the least a transfer into
  // files costs.
  const std::string dataPath = std::string(s->files[0].dataPath) + ".bare";
  const std::string envPath = std::string(s->files[0].envPath) + ".bare";
  const auto inPlace = [](const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    return f ? f : std::fopen(path.c_str(), "wb");
  };
  std::FILE* data = inPlace(dataPath);
  std::FILE* env = n >= storeChunk() ? inPlace(envPath) : nullptr;
  ViInt32 count = ViInt32(n);
  ViReal64 value = 0;
  const double r0 = now();
  const ViStatus status = data && (env || n < storeChunk())
                              ? kivodrv_readWaveform(session, 0, -1, 0, &count, 2, 0, &value, data, env, nullptr,
                                                     nullptr)
                              : VI_ERROR_IO;
  if (transfer) *transfer = now() - r0;
  if (data) std::fclose(data);
  if (env) std::fclose(env);
  return status == VI_SUCCESS ? now() - t0 : -1;
}

namespace {
// The phases of each record: arming, waiting and reading, redrawing and
// painting.
std::vector<double> phases[3];
}  // namespace

double acquireAndPaint(Globals* g) {
  const double t0 = now();
  if (oscStart(g) != 0) return -1;
  const double t1 = now();
  if (oscWait(g, -1) != 0) return -1;
  const double t2 = now();
  grRefresh(g, 0, nullptr);
  paintGraph(g);
  const double t3 = now();
  phases[0].push_back(t1 - t0);
  phases[1].push_back(t2 - t1);
  phases[2].push_back(t3 - t2);
  return t3 - t0;
}

Phases phaseMedians() { return {median(phases[0]), median(phases[1]), median(phases[2])}; }

}  // namespace bench

using namespace bench;

void acquisitionLines(Globals* g) {
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  if (!c1 || !c1->files[0].dataPath[0]) {
    unmeasured("acquisition: no channel signal\n");
    return;
  }
  constexpr uint32_t kMillion = 1048576;
  setRecord(g, kMillion, 4e-10);
  if (acquireAndPaint(g) < 0) {  // the first record configures the module
    unmeasured("acquisition: the record failed (status %d)\n", int(g->drvStatus));
    return;
  }
  std::vector<double> full, driver;
  for (int i = 0; i < 31; ++i) {
    const double f = acquireAndPaint(g), d = driverRecord(g, c1, kMillion);
    if (f < 0 || d < 0) {
      unmeasured("acquisition: a record failed (status %d)\n", int(g->drvStatus));
      return;
    }
    full.push_back(f);
    driver.push_back(d);
  }
  // The ratio is the median of the pairs' own ratios.
  const double f = median(full), d = median(driver);
  goal(f * 1e3 <= 30, "acquire 1M to redrawn graph: %.1f ms (goal: at most 30)\n", f * 1e3);
  const double own = bench::medianOfRatios(full, driver) - 1;
  goal(own <= 1, "program's own work / generating the record: %.2f (goal: at most 1)\n", own);
  note("  (medians: arming %.1f ms, waiting and reading %.1f ms, redrawing and painting %.1f ms; "
       "the driver alone %.1f ms)\n",
       median(phases[0]) * 1e3, median(phases[1]) * 1e3, median(phases[2]) * 1e3, d * 1e3);

  constexpr uint32_t k32M = 33554432;
  setRecord(g, k32M, 4e-10);
  if (oscStart(g) != 0 || oscWait(g, -1) != 0) {
    unmeasured("every sample / envelope, 32M record: the record failed\n");
    return;
  }
  std::vector<double> envelope, whole;
  for (int i = 0; i < 7; ++i) {
    const double t0 = now();
    grRefresh(g, 0, nullptr);
    paintGraph(g);
    envelope.push_back(now() - t0);
  }
  GraphRec& gr = g->graphs[0];
  for (int i = 0; i < 3; ++i) {
    const double t0 = now();
    uint32_t count = k32M;
    double spacing = 1;
    double* values = nullptr;
    if (!dtRead(g, c1, 0, 1, 0, &count, &spacing, &values)) {
      unmeasured("every sample / envelope, 32M record: the whole read failed\n");
      return;
    }
    ui::deleteGraphPlot(gr.gpPanel, gp_uir::GP_GRAPH, -1, ui::VAL_NO_DRAW);
    ui::plotWaveform(gr.gpPanel, gp_uir::GP_GRAPH, values, count, 1.0 / c1->range, 0, 0, 4e-10, ui::VAL_THIN_LINE,
                     ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, c1->colour);
    std::free(values);
    ui::refreshGraph(gr.gpPanel, gp_uir::GP_GRAPH);
    paintGraph(g);
    whole.push_back(now() - t0);
  }
  const double gain = median(whole) / median(envelope);
  goal(gain >= 10, "every sample / envelope, 32M record: %.1f (goal: at least 10)\n", gain);
}
