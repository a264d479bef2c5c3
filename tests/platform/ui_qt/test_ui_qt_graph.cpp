// The graph and table controls painted by the Qt view offscreen: the plot
// area at exactly the model's rectangle, ticks, labels and names in the
// margins, texts, annotations and cursors inside it, the mouse mapped
// through it; a table's column labels, rows and cells.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "picture_ink.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "ui/table.h"
#include "ui_qt/qt_backend.h"

using picture_ink::pixelsOtherThan;

namespace {

constexpr int kPlot = 0x000080, kBack = 0xC0C0C0;
QRgb q(int c) { return qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

class QtGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    panel = ui::newPanel(0, "Графики", 40, 40, 300, 400);
    ui::displayPanel(panel);
    graph = ui::newCtrl(panel, ui::Kind::Graph, "", 10, 10);  // 300 x 200
    ASSERT_GT(graph, 0);
    ui::setAxisRange(panel, graph, 0, 100, -1, 1);
    ui::setCtrlAttribute(panel, graph, ui::ATTR_PLOT_BGCOLOR, kPlot);
    ui::setCtrlAttribute(panel, graph, ui::ATTR_GRAPH_BGCOLOR, kBack);
    ui::setCursorColor(panel, graph, 1, ui::VAL_TRANSPARENT);
  }
  void TearDown() override {
    ui::resetAll();
    ui::setBackend(nullptr);
  }
  void dress() {
    ui::setCtrlAttribute(panel, graph, ui::ATTR_XNAME, std::string("Время, с"));
    ui::setCtrlAttribute(panel, graph, ui::ATTR_YNAME, std::string("Напряжение, В"));
    ui::setCtrlAttribute(panel, graph, ui::ATTR_XLABEL_VISIBLE, 1);
    ui::setCtrlAttribute(panel, graph, ui::ATTR_YLABEL_VISIBLE, 1);
  }
  QRect area() const {
    int l = 0, t = 0, w = 0, h = 0;
    ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_LEFT, l);
    ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_TOP, t);
    ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_WIDTH, w);
    ui::getCtrlAttribute(panel, graph, ui::ATTR_PLOT_AREA_HEIGHT, h);
    return {l, t, w, h};
  }
  QWidget* widget() const { return ui::qt::widgetForControl(panel, graph); }
  QImage picture(const char* name) const {
    const QImage img = widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(QString::fromStdString((std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / name).string()));
    return img;
  }
  QPoint pixel(double x, double y) const {
    double px = 0, py = 0;
    const ui::Graph& g = *ui::graphOf(panel, graph);
    const QRect a = area();
    ui::graphToPixel(g, {a.left(), a.top(), a.width(), a.height()}, x, y, px, py);
    return {int(std::lround(px)), int(std::lround(py))};
  }
  // Pixels of the rectangle in a colour (the picture must hold it exactly).
  static int pixelsOf(const QImage& img, const QRect& r, int colour) {
    const QRect in = r.intersected(img.rect());
    return in.width() * in.height() - pixelsOtherThan(img, in, q(colour));
  }
  int panel = 0, graph = 0;
};

TEST_F(QtGraph, ThePlotAreaIsPaintedExactlyWhereTheModelPutsIt) {
  dress();
  const QRect a = area();
  ASSERT_EQ(a, QRect(62, 6, 217, 162));
  const QImage img = picture("graph_area.png");
  ASSERT_EQ(img.size(), QSize(300, 200));
  EXPECT_EQ(pixelsOtherThan(img, a, q(kPlot)), 0) << "the plot area is all plot colour";
  // Not a pixel of plot colour outside it.
  EXPECT_EQ(pixelsOf(img, QRect(0, 0, 300, a.top()), kPlot), 0);
  EXPECT_EQ(pixelsOf(img, QRect(0, 0, a.left(), 200), kPlot), 0);
  EXPECT_EQ(pixelsOf(img, QRect(a.right() + 1, 0, 300, 200), kPlot), 0);
  EXPECT_EQ(pixelsOf(img, QRect(0, a.bottom() + 1, 300, 200), kPlot), 0);

  // The Y name in the margin's leftmost line, tick labels beside the plot
  // area, ticks just outside it, the X name in the bottom line.
  EXPECT_GT(pixelsOtherThan(img, QRect(0, a.top(), ui::kGraphTextHeight, a.height()), q(kBack)), 20);
  EXPECT_GT(pixelsOtherThan(img, QRect(14, a.top(), 42, a.height()), q(kBack)), 20);
  EXPECT_NE(img.pixel(a.left() - 2, pixel(0, 0).y()), q(kBack)) << "the tick at Y = 0";
  EXPECT_NE(img.pixel(pixel(50, 0).x(), a.bottom() + 2), q(kBack)) << "the tick at X = 50";
  EXPECT_GT(pixelsOtherThan(img, QRect(a.left(), a.bottom() + 7, a.width(), 12), q(kBack)), 20) << "X labels";
  EXPECT_GT(pixelsOtherThan(img, QRect(a.left(), 200 - 12, a.width(), 12), q(kBack)), 20) << "the X name";

  // Without names and labels nothing but the plot area is left.
  for (int attr : {ui::ATTR_XLABEL_VISIBLE, ui::ATTR_YLABEL_VISIBLE}) ui::setCtrlAttribute(panel, graph, attr, 0);
  for (int attr : {ui::ATTR_XNAME, ui::ATTR_YNAME}) ui::setCtrlAttribute(panel, graph, attr, std::string());
  EXPECT_EQ(pixelsOtherThan(picture("graph_bare.png"), QRect(0, 0, 300, 200), q(kPlot)), 0);
}

TEST_F(QtGraph, PlotsTextsAnnotationsAndCursorsAreDrawnInThePlotArea) {
  dress();
  const QRect a = area();
  ui::plotRectangle(panel, graph, 0, -1, 50, 0, 0xFF0000, 0xFF0000);  // bottom left quarter
  const int text = ui::plotText(panel, graph, 60, 0.8, "1.000 В/дел", "AppMetaFont", 0x00FF00, 0x800000);
  ASSERT_GT(text, 0);
  ui::addGraphAnnotation(panel, graph, 20, 0.5, "Фронт", 4, 4);
  ui::setAnnotationAttribute(panel, graph, 1, ui::ATTR_ANNOTATION_BGCOLOR, 0x008000);
  ui::addGraphAnnotation(panel, graph, 80, -0.5, "", 0, 0);  // draws nothing
  ui::setAnnotationAttribute(panel, graph, 2, ui::ATTR_ANNOTATION_BGCOLOR, 0xFF00FF);
  ui::setGraphCursor(panel, graph, 2, 90, 0.2);
  ui::setCursorColor(panel, graph, 2, 0x00FFFF);
  QImage img = picture("graph_plots.png");

  EXPECT_EQ(img.pixel(pixel(25, -0.5)), q(0xFF0000));
  EXPECT_EQ(img.pixel(pixel(75, -0.5)), q(kPlot));
  // The text's box starts at its anchor and holds the text.
  const QPoint t = pixel(60, 0.8);
  const QRect textBox(t.x(), t.y(), 70, 12);
  EXPECT_EQ(img.pixel(t + QPoint(1, 1)), q(0x800000));
  EXPECT_GT(pixelsOf(img, textBox, 0x800000), 100);
  EXPECT_GT(pixelsOtherThan(img, textBox, q(0x800000)) - pixelsOf(img, textBox, kPlot), 20) << "the letters";
  EXPECT_EQ(pixelsOf(img, QRect(t.x() - 20, t.y() - 20, 18, 18), 0x800000), 0) << "nothing above or left of it";
  // The annotation's caption box at the point plus its offsets.
  const QPoint n = pixel(20, 0.5) + QPoint(4, 4);
  EXPECT_EQ(img.pixel(n + QPoint(1, 1)), q(0x008000));
  EXPECT_GT(pixelsOf(img, QRect(n, QSize(40, 12)), 0x008000), 100);
  EXPECT_EQ(pixelsOf(img, a, 0xFF00FF), 0) << "an empty caption shows nothing";
  // Cursor 2 is a cross hair through its point; cursor 1 is transparent.
  const QPoint k = pixel(90, 0.2);
  EXPECT_EQ(img.pixel(k.x(), a.top()), q(0x00FFFF));
  EXPECT_EQ(img.pixel(a.left(), k.y()), q(0x00FFFF));
  EXPECT_EQ(pixelsOf(img, a, 0xFFFF00), 0);

  // The text goes with its plot; a transparent cursor disappears.
  ui::deleteGraphPlot(panel, graph, text, ui::VAL_IMMEDIATE_DRAW);
  ui::setCursorColor(panel, graph, 2, ui::VAL_TRANSPARENT);
  img = picture("graph_plots_deleted.png");
  EXPECT_EQ(pixelsOf(img, textBox, 0x800000), 0);
  EXPECT_EQ(pixelsOf(img, a, 0x00FFFF), 0);
}

TEST_F(QtGraph, AClickIsReadInAxisUnitsOfThePlotArea) {
  dress();
  static std::vector<std::pair<double, double>> hits;
  hits.clear();
  ui::installCtrlCallback(
      panel, graph,
      [](int p, int c, int event, void*, int, int) {
        double x = 0, y = 0;
        ui::getGraphCursor(p, c, 1, x, y);
        if (event == ui::EVENT_VAL_CHANGED) hits.push_back({x, y});
        return 0;
      },
      nullptr);
  QTest::mousePress(widget(), Qt::LeftButton, {}, pixel(25, 0.5));
  QTest::mouseRelease(widget(), Qt::LeftButton, {}, pixel(25, 0.5));
  ui::processSystemEvents();
  // A click in the margin left of the plot area is at the axis' edge.
  QTest::mousePress(widget(), Qt::LeftButton, {}, QPoint(5, area().top()));
  QTest::mouseRelease(widget(), Qt::LeftButton, {}, QPoint(5, area().top()));
  ui::processSystemEvents();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].first, 25, 0.5);
  EXPECT_NEAR(hits[0].second, 0.5, 0.02);
  EXPECT_EQ(hits[1].first, 0);
  EXPECT_EQ(hits[1].second, 1);
}

// A table shows the resource's column labels over the model's rows, and
// follows inserted, deleted and changed rows.
TEST_F(QtGraph, ATableShowsItsColumnsRowsAndCells) {
  ui::Resource res;
  res.panels.push_back({.constant = "MSR", .title = "Измерение", .height = 260, .width = 520});
  res.panels[0].controls.push_back({.constant = "TABLE", .kind = ui::Kind::Table, .top = 10, .left = 10,
                                    .width = 500, .height = 200,
                                    .columns = {{"Параметр"}, {"от t1, с", 0.0}, {"Измерений", 0}},
                                    .rows = 1});
  const int p = ui::loadPanel(0, res, "MSR");
  ui::displayPanel(p);
  const int t = ui::ctrlId(p, "TABLE");
  auto* view = qobject_cast<QTableWidget*>(ui::qt::widgetForControl(p, t));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->columnCount(), 3);
  EXPECT_EQ(view->horizontalHeaderItem(0)->text(), QString("Параметр"));
  EXPECT_EQ(view->horizontalHeaderItem(2)->text(), QString("Измерений"));
  ASSERT_EQ(view->rowCount(), 1);
  EXPECT_EQ(view->item(0, 1)->text(), QString("0"));

  ASSERT_EQ(ui::insertTableRows(p, t, 1, 1), 1);
  ui::setTableCellVal(p, t, 1, 1, std::string("Период, с"));
  ui::setTableCellVal(p, t, 2, 1, 2.5e-6);
  ui::setTableCellVal(p, t, 3, 1, 4);
  ASSERT_EQ(view->rowCount(), 2);
  EXPECT_EQ(view->item(0, 0)->text(), QString("Период, с"));
  EXPECT_EQ(view->item(0, 1)->text(), QString("2.5e-06"));
  EXPECT_EQ(view->item(0, 2)->text(), QString("4"));
  EXPECT_EQ(view->item(1, 0)->text(), QString(""));
  ui::deleteTableRows(p, t, 1, 1);
  ASSERT_EQ(view->rowCount(), 1);
  EXPECT_EQ(view->item(0, 1)->text(), QString("0"));
  EXPECT_EQ(view->horizontalHeader()->height(), 30);
  EXPECT_EQ(view->rowHeight(0), 20);
  const QImage img = view->grab().toImage();
  img.save(QString::fromStdString((std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "table.png").string()));
}

}  // namespace
