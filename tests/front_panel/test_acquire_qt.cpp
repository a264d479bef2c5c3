// A record of 1,048,576 samples taken on both inputs of the simulated module
// (a sine on input 1, a square wave on input 2) and drawn on the time graph
// of the assembled window, in offscreen Qt widgets; the picture is kept in
// the build tree as kivo_time_graph.png.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "data/globals.h"
#include "drivers/nestdrv.h"
#include "gp/graph.h"
#include "gp_uir.h"
#include "kivo.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "../platform/ui_qt/drawn_texts.h"
#include "data/progress.h"
#include "qt_panel_fixture.h"
#include "sim/stand.h"
#include "slot_fixture.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

using AcquireQt = QtPanelTest;

TEST_F(AcquireQt, TimeGraphShowsASineOnInput1AndASquareWaveOnInput2) {
  sim::Stand s;
  sim::Module& m = s.addCarrier("VXI0::1::INSTR").putModule(2).position(2).module;
  m.sources[0] = {sim::SourceForm::Sine, 0.8, 10e3};
  m.sources[1] = {sim::SourceForm::Square, 0.4, 5e3};
  startPanel(std::move(s));
  if (HasFatalFailure()) return;

  SignalRec* c1 = addChannelSignalForTest(g, 0);
  SignalRec* c2 = addChannelSignalForTest(g, 1);
  ASSERT_TRUE(c1 && c2);
  ASSERT_NE(c1->files[0].dataPath[0], 0);  // paths in the panel's temporary folder
  GraphAxis& axis = g->config.axes[0];
  axis.N = 1048576;
  axis.dt = 4e-10;
  axis.T = axis.N * axis.dt;
  g->graphs[0].winStart = 0;
  g->graphs[0].winSpan = uint32_t(axis.N);
  g->config.triggerSource = 0;
  g->settingsDirty = 1;
  g->runBusy = 1;  // as inside the acquisition loop
  ASSERT_EQ(oscStart(g), 0);
  ASSERT_EQ(oscWait(g, -1), 0);
  g->runBusy = 0;
  // The record's reads are over, as at the end of a run: the progress bar of
  // the last one goes.
  procSTOP(g);
  ASSERT_EQ(c1->files[0].count, 1048576);
  ASSERT_EQ(c2->files[0].count, 1048576);
  grRefresh(g, 0, nullptr);
  ui::processDrawEvents();

  QWidget* graph = ui::qt::widgetForControl(g->graphs[0].gpPanel, gp_uir::GP_GRAPH);
  ASSERT_NE(graph, nullptr);
  ASSERT_TRUE(ui::qt::grabPanel(g->graphs[0].gpPanel, picturePath("kivo_time_graph.png")));
  const QImage shot = graph->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Both traces stand in the picture in their colours, each over many
  // pixels: the sine sweeps the graph, the square wave draws its levels.
  EXPECT_GT(pixelsNear(shot, QColor(c1->colour), 16), shot.width());
  EXPECT_GT(pixelsNear(shot, QColor(c2->colour), 16), shot.width());
}

// While a long operation runs, the time graph's window shows its text and
// a bar filled in the signal's colour with the share done in whole per
// cent (progress.png), never the raw share.
TEST_F(AcquireQt, ALongOperationShowsItsShareInWholePerCent) {
  sim::Stand stand;
  stand.addCarrier("VXI0::1::INSTR").putModule(2).position(2);
  startPanel(std::move(stand));
  if (HasFatalFailure()) return;
  const int gp = g->graphs[GRAPH_TIME].gpPanel;
  const int slide = ui::ctrlId(gp, "SLIDE");
  ASSERT_GT(slide, 0);
  procSTART(g, PROC_SPECTRUM, 1000, "Спектр", 0x00FF00);
  ui::processDrawEvents();
  QWidget* bar = ui::qt::widgetForControl(gp, slide);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The progress thread moves the value; none of its updates lands while
  // this thread reads the value and draws the bar.
  double share = -1;
  ui::getCtrlVal(gp, slide, share);
  drawn_texts::Device device(bar->size());
  bar->render(&device);
  ASSERT_FALSE(device.texts().empty());
  for (const drawn_texts::Drawn& d : device.texts())
    EXPECT_EQ(d.text, QString::number(static_cast<int>(share)) + QStringLiteral(" %"));
  EXPECT_TRUE(ui::qt::grabPanel(gp, picturePath("progress.png")));
  procSTOP(g);
  ui::processDrawEvents();
  EXPECT_FALSE(bar->isVisible());
}

}  // namespace
