// The graph and table controls painted by the Qt view offscreen: the plot
// area at exactly the model's rectangle, ticks, labels and names in the
// margins, texts, annotations and cursors (in their cross-hair styles)
// inside it, the mouse mapped through it and its gestures raised as events;
// a table's column labels, rows and cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "drawn_texts.h"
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
  // The box the model lays a text plot out in.
  QRect textBox(int handle) const {
    const ui::Graph& g = *ui::graphOf(panel, graph);
    const QRect a = area();
    for (const ui::GraphPlot& plot : g.shown) {
      ui::PlotArea box;
      if (plot.handle == handle && ui::textBoxOf(g, {a.left(), a.top(), a.width(), a.height()}, plot, box))
        return {box.left, box.top, box.width, box.height};
    }
    return {};
  }
  // Pixels of the rectangle in a colour (the picture must hold it exactly).
  static int pixelsOf(const QImage& img, const QRect& r, int colour) {
    const QRect in = r.intersected(img.rect());
    return in.width() * in.height() - pixelsOtherThan(img, in, q(colour));
  }
  int panel = 0, graph = 0;
};

// The pointer over a graph is noted as it moves, button held or not, in
// the panel's client area, so a callback can ask where it is.
TEST_F(QtGraph, ThePointerIsNotedAsItMovesOverTheGraph) {
  int x = 0, y = 0;
  ASSERT_EQ(ui::getRelativeMouseState(panel, 0, x, y), ui::UI_ERR_STATE);
  QTest::mouseMove(widget(), QPoint(50, 40));
  ASSERT_EQ(ui::getRelativeMouseState(panel, 0, x, y), 0);
  EXPECT_EQ(QPoint(x, y), QPoint(60, 50)) << "the graph stands at (10, 10)";
  ASSERT_EQ(ui::getRelativeMouseState(panel, graph, x, y), 0);
  EXPECT_EQ(QPoint(x, y), QPoint(50, 40));
  QTest::mouseMove(widget(), QPoint(120, 90));
  ui::getRelativeMouseState(panel, graph, x, y);
  EXPECT_EQ(QPoint(x, y), QPoint(120, 90));
}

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
  // The text's box stands on its anchor (its bottom-left corner), where
  // the model lays it out, and holds the text.
  const QPoint t = pixel(60, 0.8);
  const QRect box = textBox(text);
  EXPECT_EQ(box.bottomLeft(), t);
  EXPECT_EQ(img.pixel(t + QPoint(1, -1)), q(0x800000));
  EXPECT_GT(pixelsOf(img, box, 0x800000), 400);
  EXPECT_EQ(pixelsOf(img, box.adjusted(-2, -2, 2, 2), 0x800000), pixelsOf(img, box, 0x800000))
      << "the box is filled exactly";
  EXPECT_GT(pixelsOtherThan(img, box, q(0x800000)), 20) << "the letters";
  EXPECT_EQ(pixelsOf(img, QRect(t.x() - 20, t.y() + 1, 100, 18), 0x800000), 0) << "nothing below the anchor";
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
  EXPECT_EQ(pixelsOf(img, box, 0x800000), 0);
  EXPECT_EQ(pixelsOf(img, a, 0x00FFFF), 0);
}

// Texts at the right end of X and the top of Y stand inside the plot area,
// wholly visible, as the model lays them out; so does a caption always
// visible whose point lies beyond the axes, with each of its lines.
TEST_F(QtGraph, TextsAndCaptionsAtTheEdgesStandWhollyInsideThePlotArea) {
  dress();
  const QRect a = area();
  const int right = ui::plotText(panel, graph, 100, 0, "0.200 В/дел", "", 0xFFFFFF, 0x800000);
  const int corner = ui::plotText(panel, graph, 100, 1, "100.000E-9с/дел", "", 0xFFFFFF, 0x008000);
  ui::addGraphAnnotation(panel, graph, 120, -0.7, "-3.250 дБм\n1.500e6 Гц", 0, 0);
  ui::setAnnotationAttribute(panel, graph, 1, ui::ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE, 1);
  ui::setAnnotationAttribute(panel, graph, 1, ui::ATTR_ANNOTATION_BGCOLOR, 0x000000);
  ui::setAnnotationAttribute(panel, graph, 1, ui::ATTR_ANNOTATION_CAPTION_COLOR, 0x00FFFF);
  const QImage img = picture("graph_texts_at_edges.png");
  const ui::Graph& g = *ui::graphOf(panel, graph);
  ui::PlotArea b;
  ASSERT_TRUE(ui::annotationBoxOf(g, {a.left(), a.top(), a.width(), a.height()}, g.annotations[0], b));
  const QRect note(b.left, b.top, b.width, b.height);
  EXPECT_EQ(note.right(), a.right());
  EXPECT_EQ(note.height(), 2 * ui::kGraphTextHeight);
  for (int line = 0; line < 2; ++line)
    EXPECT_GT(pixelsOf(img, QRect(note.left(), note.top() + line * 12, note.width(), 12), 0x00FFFF), 10) << line;
  for (const auto& [handle, back] : {std::pair{right, 0x800000}, std::pair{corner, 0x008000}}) {
    const QRect box = textBox(handle);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_EQ(box.right(), a.right());
    EXPECT_TRUE(a.contains(box)) << handle;
    EXPECT_EQ(img.pixel(box.topRight()), q(back));
    EXPECT_EQ(img.pixel(box.bottomRight()), q(back));
    EXPECT_GT(pixelsOtherThan(img, box, q(back)), 20) << "the letters, inside the box";
  }
  EXPECT_EQ(textBox(corner).top(), a.top());
  EXPECT_EQ(textBox(right).bottom(), pixel(100, 0).y());
}

// A long waveform is drawn from one least and greatest value per column,
// joined; a short one as a polyline through its values; marks where the
// styles ask for them.
TEST_F(QtGraph, WaveformsAndPointsAreDrawnWhereTheirValuesAre) {
  constexpr int kTrace = 0x00FF00, kMarks = 0xFF0000, kSeries = 0xFFFF00;
  const QRect a = area();  // the whole control: no names, no labels
  // 100,000 values over 300 columns: a slow sine, full scale 0.8.
  std::vector<double> v(100000);
  for (std::size_t j = 0; j < v.size(); ++j) v[j] = 0.8 * std::sin(2 * M_PI * double(j) / 50000);
  const int wave = ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1e-3, ui::VAL_THIN_LINE,
                                    ui::VAL_EMPTY_SQUARE, ui::VAL_SOLID, 1, kTrace);
  ASSERT_GT(wave, 0);
  QImage img = picture("graph_waveform.png");
  for (double x = 0.5; x < 100; x += 7.3) {
    const double y = 0.8 * std::sin(2 * M_PI * x / 50);
    const QPoint at = pixel(x, y);
    EXPECT_EQ(img.pixel(at), q(kTrace)) << "the trace passes through the value's pixel at " << x;
    EXPECT_EQ(img.pixel(at.x(), pixel(x, y > 0 ? y - 0.3 : y + 0.3).y()), q(kPlot)) << "nothing well off it";
  }
  // The steep part near x = 50 (y falls through 0): every row between the
  // neighbouring columns' values is covered, the columns are joined.
  const int x50 = pixel(50, 0).x();
  for (int row = pixel(49.5, 0.8 * std::sin(2 * M_PI * 49.5 / 50)).y();
       row <= pixel(50.5, 0.8 * std::sin(2 * M_PI * 50.5 / 50)).y(); ++row) {
    const bool covered = img.pixel(x50 - 1, row) == q(kTrace) || img.pixel(x50, row) == q(kTrace) ||
                         img.pixel(x50 + 1, row) == q(kTrace);
    EXPECT_TRUE(covered) << row;
  }

  // Eleven values, fewer than the columns: straight lines between them.
  ui::deleteGraphPlot(panel, graph, wave, ui::VAL_IMMEDIATE_DRAW);
  const double few[] = {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5};
  ui::plotWaveform(panel, graph, few, 11, 1, 0, 0, 10, ui::VAL_CONNECTED_POINTS, ui::VAL_SOLID_SQUARE, ui::VAL_SOLID,
                   2, kTrace);
  // A point series and a single point mark, as empty squares.
  const double xs[] = {5, 25, 45}, ys[] = {0.8, 0.8, 0.8};
  ui::plotPoints(panel, graph, xs, ys, 3, ui::VAL_EMPTY_SQUARE, kSeries);
  ui::plotPoint(panel, graph, 65, -0.8, ui::VAL_SIMPLE_DOT, kMarks);
  img = picture("graph_waveform_short.png");
  EXPECT_EQ(img.pixel(pixel(15, 0)), q(kTrace)) << "half way between two values";
  EXPECT_EQ(img.pixel(pixel(5, 0).x(), pixel(5, 0.3).y()), q(kPlot));
  // Every second value carries a solid square, the others none.
  const QPoint mark = pixel(20, -0.5), bare = pixel(10, 0.5);
  EXPECT_EQ(pixelsOf(img, QRect(mark - QPoint(2, 2), QSize(5, 5)), kTrace), 25);
  EXPECT_LT(pixelsOf(img, QRect(bare - QPoint(2, 2), QSize(5, 5)), kTrace), 25);
  for (double x : xs) {
    const QPoint c = pixel(x, 0.8);
    EXPECT_EQ(img.pixel(c + QPoint(2, 2)), q(kSeries)) << "the square's corner at " << x;
    EXPECT_EQ(img.pixel(c), q(kPlot)) << "an empty square at " << x;
  }
  EXPECT_EQ(img.pixel(pixel(65, -0.8)), q(kMarks));
  EXPECT_EQ(pixelsOf(img, a, kMarks), 1) << "a dot is one pixel";
}

// Tick labels that would run into each other are left out, the first and
// the last kept; none stands out of the control, not even at the ends; the
// program's own labels too.  Every tick keeps its mark.
TEST_F(QtGraph, TickLabelsNeverOverlapAndKeepTheirEnds) {
  dress();
  ui::setAxisRange(panel, graph, -0.5, 0.5, -1, 1);
  for (int i = 0; i <= 40; ++i) {
    const double x = -0.5 + i * 0.025;
    ui::insertAxisItem(panel, graph, ui::VAL_XAXIS, x, QString::number(x * 1000, 'f', 1).toStdString() + "E-3");
  }
  QWidget* w = widget();
  const QRect a = area();
  std::vector<drawn_texts::Drawn> labels;
  for (const drawn_texts::Drawn& d : drawn_texts::textsOf(w))
    if (d.upright && d.box.top() >= a.bottom() && d.text.endsWith(QStringLiteral("E-3"))) labels.push_back(d);
  ASSERT_GE(labels.size(), 3u);
  std::sort(labels.begin(), labels.end(), [](const auto& l, const auto& r) { return l.box.left() < r.box.left(); });
  EXPECT_EQ(labels.front().text, QString("-500.0E-3")) << "the first kept";
  EXPECT_EQ(labels.back().text, QString("500.0E-3")) << "the last kept";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_GE(labels[i].box.left(), -0.5) << labels[i].text.toStdString();
    EXPECT_LE(labels[i].box.right(), w->width() + 0.5) << labels[i].text.toStdString();
    if (i > 0) {
      EXPECT_LT(labels[i - 1].box.right(), labels[i].box.left()) << labels[i].text.toStdString();
    }
  }
  // The marks of all 41 ticks under the plot area.
  const QImage img = picture("graph_crowded_labels.png");
  const int marks = static_cast<int>(picture_ink::inkRuns(img, QRect(a.left(), a.bottom() + 2, a.width(), 2),
                                                          q(kBack), 0).size());
  EXPECT_GE(marks, 35);
}

// A graph squeezed below the room its margins need (a window narrowed by
// its neighbours) shows no tick label or name cut by its edges, and keeps
// those that still stand whole.
TEST_F(QtGraph, ASqueezedGraphShowsOnlyTextsThatStandWholeInsideIt) {
  dress();
  struct Case {
    const char* name;
    int width, height;
    bool yName, yLabels;  // expected to show
  };
  const Case cases[] = {{"roomy", 300, 200, true, true},
                        {"narrower than its margins", 61, 200, true, true},
                        {"narrower than its Y labels", 45, 200, true, false},
                        {"lower than its margins", 300, 30, false, false},
                        {"tiny", 10, 10, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ui::setCtrlAttribute(panel, graph, ui::ATTR_WIDTH, k.width);
    ui::setCtrlAttribute(panel, graph, ui::ATTR_HEIGHT, k.height);
    QWidget* w = widget();
    ASSERT_EQ(w->size(), QSize(k.width, k.height));
    const QRectF whole = QRectF(w->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    bool yName = false, yLabel = false;
    for (const drawn_texts::Drawn& d : drawn_texts::textsOf(w)) {
      EXPECT_TRUE(whole.contains(d.box)) << d.text.toStdString() << " at " << d.box.x() << "," << d.box.y();
      yName |= !d.upright && d.text == QStringLiteral("Напряжение, В");
      yLabel |= d.upright && d.text == QStringLiteral("0") && d.box.right() <= area().left();
    }
    EXPECT_EQ(yName, k.yName);
    EXPECT_EQ(yLabel, k.yLabels);
  }
}

// A trace zoomed past its view: columns whose values lie wholly above or
// below it draw nothing, a stroke that enters or leaves draws its part
// inside, and no column is filled from top to bottom.  The long path (more
// values than columns, solid and dashed, thin and fat) and the short one
// (a polyline) alike.
TEST_F(QtGraph, ATraceOutsideItsViewDrawsOnlyWhatLiesInside) {
  constexpr int kTrace = 0x00FF00;
  const QRect a = area();
  struct Case {
    const char* name;
    std::size_t count;
    int style, line;
  };
  const Case cases[] = {{"long thin", 100000, ui::VAL_THIN_LINE, ui::VAL_SOLID},
                        {"long fat", 100000, ui::VAL_FAT_LINE, ui::VAL_SOLID},
                        {"long dashed", 100000, ui::VAL_THIN_LINE, ui::VAL_DASH},
                        {"short", 200, ui::VAL_THIN_LINE, ui::VAL_SOLID}};
  auto fullColumns = [&](const QImage& img) {
    int full = 0;
    for (int x = a.left(); x <= a.right(); ++x)
      full += pixelsOf(img, QRect(x, a.top(), 1, a.height()), kTrace) == a.height();
    return full;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Two periods of a sine of 0.8 over the X range, the view zoomed 8 times
    // in Y: only the steep parts through zero cross it.
    std::vector<double> v(k.count);
    for (std::size_t j = 0; j < v.size(); ++j) v[j] = 0.8 * std::sin(4 * M_PI * double(j) / double(k.count));
    ui::setAxisRange(panel, graph, 0, 100, -0.1, 0.1);
    const int wave = ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 100.0 / double(k.count), k.style,
                                      ui::VAL_EMPTY_SQUARE, k.line, 1, kTrace);
    ASSERT_GT(wave, 0);
    QImage img = picture("graph_zoomed_sine.png");
    EXPECT_EQ(fullColumns(img), 0);
    EXPECT_EQ(pixelsOf(img, QRect(pixel(12.5, 0).x() - 3, a.top(), 7, a.height()), kTrace), 0)
        << "nothing where the sine stands above the view";
    EXPECT_EQ(pixelsOf(img, QRect(pixel(37.5, 0).x() - 3, a.top(), 7, a.height()), kTrace), 0)
        << "nothing where it stands below";
    EXPECT_GT(pixelsOf(img, QRect(pixel(50, 0).x() - 3, a.top(), 7, a.height()), kTrace), a.height() / 2)
        << "its crossing through the view";
    ui::deleteGraphPlot(panel, graph, wave, ui::VAL_NO_DRAW);

    // A spectrum's floor at -120 dBm under a view from -90 to +10, one peak
    // of -20 dBm in the middle.
    std::vector<double> spectrum(k.count, -120.0);
    for (std::size_t j = k.count / 2 - k.count / 100; j <= k.count / 2 + k.count / 100; ++j) spectrum[j] = -20;
    ui::setAxisRange(panel, graph, 0, 100, -90, 10);
    const int floor = ui::plotWaveform(panel, graph, spectrum.data(), spectrum.size(), 1, 0, 0,
                                       100.0 / double(k.count), k.style, ui::VAL_EMPTY_SQUARE, k.line, 1, kTrace);
    ASSERT_GT(floor, 0);
    img = picture("graph_spectrum_floor.png");
    EXPECT_EQ(fullColumns(img), 0);
    EXPECT_EQ(pixelsOf(img, QRect(a.left(), a.top(), pixel(45, 0).x() - a.left(), a.height()), kTrace), 0)
        << "the floor draws nothing";
    EXPECT_GT(pixelsOf(img, QRect(pixel(49, 0).x(), pixel(0, -20).y() - 1, pixel(51, 0).x() - pixel(49, 0).x(), 3),
                       kTrace),
              0)
        << "the peak stands at its value";
    ui::deleteGraphPlot(panel, graph, floor, ui::VAL_NO_DRAW);
  }
}

// Long traces drawn again: nothing of the trace painted before stays, and
// two long traces of one painting both stand where their values are.
TEST_F(QtGraph, ALongTraceDrawnAgainLeavesNothingOfTheOneBefore) {
  constexpr int kFirst = 0x00FF00, kLow = 0xFF0000, kMid = 0xFFFF00;
  const QRect a = area();
  auto flat = [&](double level, int colour) {
    const std::vector<double> v(100000, level);
    return ui::plotWaveform(panel, graph, v.data(), v.size(), 1, 0, 0, 1e-3, ui::VAL_THIN_LINE, ui::VAL_EMPTY_SQUARE,
                            ui::VAL_SOLID, 1, colour);
  };
  auto row = [&](double y) { return QRect(a.left(), pixel(0, y).y(), a.width(), 1); };
  const int first = flat(0.6, kFirst);
  QImage img = picture("graph_long_first.png");
  EXPECT_EQ(pixelsOf(img, row(0.6), kFirst), a.width());

  ui::deleteGraphPlot(panel, graph, first, ui::VAL_NO_DRAW);
  flat(-0.6, kLow);
  flat(0, kMid);
  img = picture("graph_long_again.png");
  EXPECT_EQ(pixelsOf(img, row(0.6), kPlot), a.width()) << "the first trace is gone";
  EXPECT_EQ(pixelsOf(img, row(-0.6), kLow), a.width());
  EXPECT_EQ(pixelsOf(img, row(0), kMid), a.width());
  EXPECT_EQ(pixelsOf(img, a, kFirst), 0);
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

// Each gesture reaches the callback as its event, with the pointer in the
// panel's client area (eventData1 vertical, eventData2 horizontal), and the
// callback reads the buttons and keys as they are while it runs; once the
// buttons are up nothing is left held.
TEST_F(QtGraph, MouseGesturesReachTheCallbackWithThePointerButtonsAndKeys) {
  struct Seen {
    int event, data1, data2, left, right, keys;
  };
  static std::vector<Seen> seen;
  ui::installCtrlCallback(
      panel, graph,
      [](int p, int c, int event, void*, int d1, int d2) {
        int x = 0, y = 0, left = 0, right = 0, keys = 0;
        ui::getRelativeMouseState(p, c, x, y, left, right, keys);
        seen.push_back({event, d1, d2, left, right, keys});
        return 0;
      },
      nullptr);
  enum Gesture { Click, DoubleClick, Move };
  const struct {
    Gesture gesture;
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    int event, left, right, keys;
  } cases[] = {
      {Click, Qt::RightButton, Qt::ControlModifier, ui::EVENT_RIGHT_CLICK, 0, 1, ui::VAL_MENUKEY_MODIFIER},
      {DoubleClick, Qt::LeftButton, Qt::ShiftModifier, ui::EVENT_LEFT_DOUBLE_CLICK, 1, 0, ui::VAL_SHIFT_MODIFIER},
      {DoubleClick, Qt::RightButton, {}, ui::EVENT_RIGHT_DOUBLE_CLICK, 0, 1, 0},
      {Move, Qt::NoButton, {}, ui::EVENT_MOUSE_POINTER_MOVE, 0, 0, 0},
  };
  QWidget* w = widget();
  int step = 0;
  for (const auto& c : cases) {
    seen.clear();
    const QPoint at(50 + 20 * step, 40 + 10 * step);
    ++step;
    // Qt's double click: press, release, the double click for the second
    // press, release.  The events are taken while the button is down.
    auto send = [&](QEvent::Type type) {
      QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), c.button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(c.button), c.mods);
      QApplication::sendEvent(w, &e);
    };
    if (c.gesture == Move) {
      QTest::mouseMove(w, at);
    } else {
      if (c.gesture == DoubleClick) {
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        ui::processSystemEvents();
        seen.clear();
      }
      send(c.gesture == DoubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
    }
    ui::processSystemEvents();
    if (c.gesture != Move) send(QEvent::MouseButtonRelease);
    ui::processSystemEvents();
    const auto it = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.event == c.event; });
    ASSERT_NE(it, seen.end()) << "case " << step;
    EXPECT_EQ(it->data1, at.y() + 10) << "case " << step;
    EXPECT_EQ(it->data2, at.x() + 10) << "case " << step;
    EXPECT_EQ(it->left, c.left) << "case " << step;
    EXPECT_EQ(it->right, c.right) << "case " << step;
    EXPECT_EQ(it->keys, c.keys) << "case " << step;
    if (c.event == ui::EVENT_LEFT_DOUBLE_CLICK) {
      EXPECT_EQ(seen.back().event, ui::EVENT_COMMIT) << "the release after a double click ends the drag";
    }
    EXPECT_FALSE(ui::graphOf(panel, graph)->held) << "case " << step;
    EXPECT_FALSE(ui::mouseButtonHeld()) << "case " << step;
  }
}

// Each cross-hair style paints its own pixels around the cursor's point;
// with both cursors shown the active one carries a small square.
TEST_F(QtGraph, EachCrossHairStyleDrawsItsOwnLines) {
  constexpr int kInk = 0xFF00FF, kOther = 0x00FFFF;
  const QRect a = area();
  ui::setGraphCursor(panel, graph, 1, 50, 0);
  ui::setCursorColor(panel, graph, 1, kInk);
  const QPoint k = pixel(50, 0);
  const int arm = ui::kShortCrossArm;
  // Far along the vertical line, far along the horizontal one, the short
  // cross's arm ends, a pixel beyond them each way, the square's corner.
  const QPoint probes[] = {{k.x(), a.top() + 2},       {a.left() + 2, k.y()},
                           {k.x() + arm, k.y()},       {k.x(), k.y() - arm},
                           {k.x() + arm + 1, k.y()},   {k.x(), k.y() - arm - 1},
                           k + QPoint(2, 2)};
  const struct {
    int style;
    const char* inked;  // per probe
    int pixels;
  } cases[] = {
      {ui::VAL_LONG_CROSS, "1111110", a.width() + a.height() - 1},
      {ui::VAL_VERTICAL_LINE, "1001010", a.height()},
      {ui::VAL_HORIZONTAL_LINE, "0110100", a.width()},
      {ui::VAL_NO_CROSS, "0000001", 16},
      {ui::VAL_SHORT_CROSS, "0011000", 4 * arm + 1},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ui::setCursorAttribute(panel, graph, 1, ui::ATTR_CROSS_HAIR_STYLE, c.style), 0);
    const QImage img = picture(("graph_cursor_style_" + std::to_string(c.style) + ".png").c_str());
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(img.pixel(probes[i]) == q(kInk), c.inked[i] == '1') << "style " << c.style << ", probe " << i;
    EXPECT_EQ(pixelsOf(img, a, kInk), c.pixels) << "style " << c.style;
  }

  // Cursor 2 shown too: the square marks the active cursor only.
  ui::setCursorAttribute(panel, graph, 1, ui::ATTR_CROSS_HAIR_STYLE, ui::VAL_SHORT_CROSS);
  ui::setGraphCursor(panel, graph, 2, 20, 0.5);
  ui::setCursorColor(panel, graph, 2, kOther);
  ui::setCursorAttribute(panel, graph, 2, ui::ATTR_CROSS_HAIR_STYLE, ui::VAL_SHORT_CROSS);
  const QPoint k2 = pixel(20, 0.5);
  QImage img = picture("graph_cursor_active_1.png");
  const QPoint corner = k + QPoint(2, 2);
  EXPECT_EQ(img.pixel(corner), q(kInk));
  EXPECT_EQ(img.pixel(k2 + QPoint(2, 2)), q(kPlot));
  ASSERT_EQ(ui::setActiveGraphCursor(panel, graph, 2), 0);
  img = picture("graph_cursor_active_2.png");
  EXPECT_EQ(img.pixel(corner), q(kPlot));
  EXPECT_EQ(img.pixel(k2 + QPoint(2, 2)), q(kOther));
}

// A table shows the resource's column labels over the model's rows, and
// follows inserted, deleted and changed rows.
TEST_F(QtGraph, ATableShowsItsColumnsRowsAndCells) {
  ui::Resource res;
  res.panels.push_back({.constant = "MSR", .title = "Измерение", .height = 260, .width = 520});
  res.panels[0].controls.push_back({.constant = "TABLE", .kind = ui::Kind::Table, .top = 10, .left = 10,
                                    .width = 500, .height = 200,
                                    .columns = {{"Параметр"}, {"от t1, с", 0.0}, {"Измерений за цикл", 0}},
                                    .rows = 1});
  const int p = ui::loadPanel(0, res, "MSR");
  ui::displayPanel(p);
  const int t = ui::ctrlId(p, "TABLE");
  auto* view = qobject_cast<QTableWidget*>(ui::qt::widgetForControl(p, t));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->columnCount(), 3);
  EXPECT_EQ(view->horizontalHeaderItem(0)->text(), QString("Параметр"));
  EXPECT_EQ(view->horizontalHeaderItem(2)->text(), QString("Измерений за цикл"));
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

  // In a narrow table a column is as wide as its label and its texts need,
  // and the table scrolls sideways rather than cut them.
  ui::setCtrlAttribute(p, t, ui::ATTR_WIDTH, 160);
  ui::setTableCellVal(p, t, 1, 1, std::string("Действ.знач.U, В"));
  const QFontMetrics fm(view->font());
  const QFontMetrics header(view->horizontalHeader()->font());
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(view->columnWidth(k), header.horizontalAdvance(view->horizontalHeaderItem(k)->text()) + 8) << k;
    EXPECT_GE(view->columnWidth(k), fm.horizontalAdvance(view->item(0, k)->text()) + 8) << k;
  }
  const QImage img = view->grab().toImage();
  img.save(QString::fromStdString((std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "table.png").string()));
}

}  // namespace
