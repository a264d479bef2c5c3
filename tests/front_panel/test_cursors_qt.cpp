// The time graph in offscreen Qt widgets with its measuring cursors and
// their readouts shown, and while the operator draws a zoom rectangle. The
// pictures are kept in the build tree as kivo_cursors_time.png and
// kivo_rubber_band.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/cursors.h"
#include "gp/graph.h"
#include "gp/interact.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo_osc.h"
#include "qt_panel_fixture.h"
#include "sim/stand.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

class CursorsQt : public QtPanelTest {
 protected:
  // Both channels on the time graph with one record drawn.
  void startWithRecord() { startWithBothChannelsRecorded(5e6, 2.5e6); }
  // A graph tool switched by the operator.
  void tool(int row, int on) {
    ToolItem& it = g->graphs[GRAPH_TIME].tools[row];
    ASSERT_GT(it.toolbar, 0);
    toolbar::setItemVal(it.toolbar, it.position, on);
    ARMGCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
  }
  QImage grab(const char* name) {
    const std::filesystem::path png = picturePath(name);
    EXPECT_TRUE(ui::qt::grabPanel(g->graphs[GRAPH_TIME].gpPanel, png));
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  }
  std::string caption(int note) {
    std::string text;
    ui::getAnnotationAttribute(g->graphs[GRAPH_TIME].gpPanel, gp_uir::GP_GRAPH, note, ui::ATTR_ANNOTATION_CAPTION,
                               text);
    return text;
  }
};

TEST_F(CursorsQt, BothCursorsWithTheirReadoutsAndTheirDifference) {
  startWithRecord();
  if (HasFatalFailure()) return;
  GraphRec& time = g->graphs[GRAPH_TIME];
  const QImage before = grab("cursors_none.png");
  tool(TOOL_CURSORS, 1);
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const double left = time.winStart * ax.dt - ax.pretrigger;
  crXY(g, GRAPH_TIME, 0, left + 200 * ax.dt, 0.2, 1);
  crXY(g, GRAPH_TIME, 1, left + 700 * ax.dt, -0.2, 1);
  ui::processDrawEvents();
  const QImage shot = grab("kivo_cursors_time.png");

  // Each cursor and its readout in its own colour, which the graph showed
  // nowhere before.
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const QColor colour(time.cursors[c].colour);
    EXPECT_EQ(pixelsNear(before, colour, 24), 0);
    EXPECT_GT(pixelsNear(shot, colour, 24), 100);
    EXPECT_NE(caption(time.cursors[c].annotation).find(" x" + std::to_string(c + 1) + " = "), std::string::npos);
  }
  const std::string delta = caption(time.deltaNote);
  EXPECT_EQ(delta.rfind("dx = ", 0), 0u) << delta;
  char dx[32];
  std::snprintf(dx, sizeof dx, "dx = %.3e", 500 * ax.dt);
  EXPECT_EQ(delta.rfind(dx, 0), 0u) << delta;
}

TEST_F(CursorsQt, TheZoomRectangleShowsWhileItIsDrawnAndTheViewBecomesIt) {
  startWithRecord();
  if (HasFatalFailure()) return;
  GraphRec& time = g->graphs[GRAPH_TIME];
  tool(TOOL_ZOOM_RECT, 1);
  const int panel = time.gpPanel;
  const ui::Graph* graph = ui::graphOf(panel, gp_uir::GP_GRAPH);
  ASSERT_NE(graph, nullptr);
  const std::size_t plotsBefore = graph->plots.size();
  const int x0 = time.plotLeft + time.plotWidth * 3 / 4, y0 = time.plotTop + time.plotHeight * 3 / 4;
  const int x1 = time.plotLeft + time.plotWidth / 4, y1 = time.plotTop + time.plotHeight / 4;
  // Drawn from the lower right to the upper left, the button still held.
  ui::operatorGraphMouse(panel, gp_uir::GP_GRAPH, ui::GraphMouse::Press, x0, y0, 0);
  ui::processSystemEvents();
  ui::operatorGraphMouse(panel, gp_uir::GP_GRAPH, ui::GraphMouse::Move, x1, y1, 0);
  ui::processSystemEvents();
  ASSERT_GT(time.zoomRect, 0);
  EXPECT_EQ(graph->plots.size(), plotsBefore + 1);
  const QImage band = grab("kivo_rubber_band.png");
  // The outline's white runs along the rectangle's top edge, within a pixel
  // or two of where the pointer stopped.
  int ctrlLeft = 0, ctrlTop = 0;
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_LEFT, ctrlLeft);
  ui::getCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_TOP, ctrlTop);
  int best = 0;
  for (int y = y1 - 2; y <= y1 + 2; ++y) {
    int white = 0;
    for (int x = x1 + 4; x < x0 - 4; ++x) white += QColor(band.pixel(ctrlLeft + x, ctrlTop + y)) == QColor(Qt::white);
    best = std::max(best, white);
  }
  EXPECT_GT(best, (x0 - x1) * 3 / 4);

  const uint32_t span = time.winSpan;
  ui::operatorGraphMouse(panel, gp_uir::GP_GRAPH, ui::GraphMouse::Release, x1, y1, 0);
  ui::processSystemEvents();
  EXPECT_EQ(time.zoomRect, 0);
  EXPECT_LT(time.winSpan, span);
  EXPECT_NEAR(time.yZoom, 0.5, 0.01);
}

}  // namespace
