// Windows of the front panel in the Qt view, offscreen, operated with the
// mouse as a person would: a window with the trigger toolbar, a graph with
// both scroll bars and a floating window, pictured; a click on a scroll
// bar's arrow; the border drags of the window tree and the title-strip drag
// of a floating window; fonts and multi-line tool tips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/tool_tables.h"
#include "gp_uir.h"
#include "scrollbar.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

std::filesystem::path out(const char* name) { return std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / name; }

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Where a widget lies in the picture of its window.
QRect inWindow(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

int pixelsOf(const QImage& img, const QRect& r, QRgb colour) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += img.pixel(x, y) == colour;
  return n;
}

// Pixels within `near` of the colour in each channel.
int pixelsNear(const QImage& img, const QRect& r, QColor colour, int near) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c(img.pixel(x, y));
      n += std::abs(c.red() - colour.red()) <= near && std::abs(c.green() - colour.green()) <= near &&
           std::abs(c.blue() - colour.blue()) <= near;
    }
  return n;
}

struct Scrolled {
  int reason, value;
  bool operator==(const Scrolled&) const = default;
};
std::vector<Scrolled> scrolled;
int Scroll(int, int, int reason, void*, int value, int*) {
  scrolled.push_back({reason, value});
  return 0;
}

class GpQtWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    scrolled.clear();
  }
  void TearDown() override {
    if (root) bp_delBP(root);
    if (g) FreeGlobals(g);
    ui::resetAll();
    ui::setBackend(nullptr);
  }

  // A window with the trigger toolbar on top, a graph with a horizontal
  // scroll bar below it and a vertical one to its right, and a floating
  // window beside them.
  void buildWindow() {
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    window = ui::newPanel(0, "Окно", 40, 40, 420, 900);
    ui::displayPanel(window);
    const ToolTable& t = toolTable("armm_c");
    const int host =
        tbLoad(g, g->tbTrigger, t.rows.data(), 35, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 48, 900, 0, 17);
    ui::setPanelPos(host, 0, 0);
    graph = ui::newCtrl(window, ui::Kind::Graph, "", 60, 10, 600, 250);
    ASSERT_GT(graph, 0);
    across = ScrollBar_Create(window, 310, 10, 0, Scroll, nullptr);
    upright = ScrollBar_Create(window, 60, 610, 1, Scroll, nullptr);
    ASSERT_GT(across, 0);
    ASSERT_GT(upright, 0);
    ASSERT_EQ(ScrollBar_SetAttribute(window, across, ATTR_SCROLLBAR_WIDTH, 600), 0);
    ASSERT_EQ(ScrollBar_SetAttribute(window, upright, ATTR_SCROLLBAR_HEIGHT, 250), 0);
    for (int bar : {across, upright}) ASSERT_EQ(ScrollBar_SetAttribute(window, bar, ATTR_SCROLLBAR_VALUE, 50), 0);
    floating = ui::newPanel(window, "Навигатор", 120, 660, 150, 200);
    ASSERT_EQ(ui::setPanelAttribute(floating, ui::ATTR_FLOATING, 1), 0);
    ui::displayPanel(floating);
    ui::processDrawEvents();
  }

  // The window tree: a root of 800 x 600 on a window of its own holding
  // two weighted windows, side by side or stacked.
  void buildTree(int kind) {
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    root = bp_createBP(g, nullptr, nullptr, 0, kind, -1, 0, 0, 1.0, 1, 0, 0, 0, 1, nullptr);
    ASSERT_NE(root, nullptr);
    ui::setPanelSize(root->panel, 600, 800);
    root->height = 600;
    root->width = 800;
    ui::displayPanel(root->panel);
    for (BasePanel*& w : docked) {
      w = bp_createBP(g, root, root, 0, BP_PLAIN, -1, 0, 0, 1.0, 1, 0, 0, 0, 0, nullptr);
      ASSERT_NE(w, nullptr);
    }
    bp_setPosBP(root);
    ui::processDrawEvents();
  }

  QWindow* rootWindow() { return ui::qt::widgetForPanel(root->panel)->windowHandle(); }

  // A press at a point of the window, the pointer moved by `by` with the
  // button held, and the release there; then the model's events run.
  void drag(QWindow* w, QPoint at, QPoint by) {
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QTest::mouseMove(w, at + by);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + by);
    ui::processSystemEvents();
    ui::processDrawEvents();
  }

  Globals* g = nullptr;
  BasePanel* root = nullptr;
  BasePanel* docked[2] = {};
  int window = 0, graph = 0, across = 0, upright = 0, floating = 0;
};

TEST_F(GpQtWindow, AWindowWithTheTriggerToolbarBothScrollBarsAndAFloatingWindowIsPictured) {
  buildWindow();
  ASSERT_TRUE(ui::qt::grabPanel(window, out("gp_window.png")));
  QImage shot(QString::fromStdString(out("gp_window.png").string()));
  ASSERT_FALSE(shot.isNull());
  shot = shot.convertToFormat(QImage::Format_RGB32);
  QWidget* top = ui::qt::widgetForPanel(window);
  ASSERT_EQ(shot.size(), top->size());

  // The toolbar's image buttons show their pictograms where the items are:
  // dark strokes (and the green of go) on the button's face.
  for (int row : {2, 4, 5}) {
    const ToolItem& it = g->tbTrigger[row];
    QWidget* button = ui::qt::widgetForControl(it.valuePanel, it.valueCtrl);
    ASSERT_NE(button, nullptr) << row;
    const QRect r = inWindow(button).adjusted(2, 2, -2, -2);
    int strokes = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) strokes += qGray(shot.pixel(x, y)) < 120;
    EXPECT_GT(strokes, 20) << "item " << row;
  }

  // The scroll bars: the bar's grey over most of them, an arrow at each end.
  struct Bar {
    int ctrl;
    QRect at;
    bool vertical;
  };
  for (const Bar& b : {Bar{across, QRect(10, 310, 600, 16), false}, Bar{upright, QRect(610, 60, 16, 250), true}}) {
    QWidget* w = ui::qt::widgetForControl(window, b.ctrl);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(inWindow(w), b.at);
    EXPECT_GT(pixelsOf(shot, b.at, qRgb(0xC0, 0xC0, 0xC0)), b.at.width() * b.at.height() / 2);
    const QRect first = b.vertical ? QRect(b.at.left(), b.at.top(), 16, 15) : QRect(b.at.left(), b.at.top(), 15, 16);
    const QRect second = b.vertical ? QRect(b.at.left(), b.at.bottom() - 14, 16, 15)
                                    : QRect(b.at.right() - 14, b.at.top(), 15, 16);
    EXPECT_GE(pixelsOf(shot, first, qRgb(0, 0, 0)), 10) << "the first arrow";
    EXPECT_GE(pixelsOf(shot, second, qRgb(0, 0, 0)), 10) << "the second arrow";
  }
  // A scroll bar is all drawing surface: its control's label is not shown.
  for (QLabel* label : top->findChildren<QLabel*>())
    EXPECT_FALSE(label->isVisible() && label->text() == "scroll bar") << "a scroll bar's label is drawn";

  // The floating window: its frame and title strip lie around its client
  // area at 120, 660, the strip in the title colour and reading its title.
  auto* child = ui::qt::widgetForPanel(floating);
  ASSERT_NE(child, nullptr);
  auto* inside = child->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inWindow(inside), QRect(660, 120, 200, 150));
  const QRect outer = inWindow(child);
  const QRect strip(outer.left() + 2, outer.top() + 2, outer.width() - 4, 120 - outer.top() - 2);
  ASSERT_GT(strip.height(), 10);
  const QColor title = child->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_GT(pixelsNear(shot, strip, title, 40), strip.width() * strip.height() * 2 / 3);
  const QColor text = child->palette().color(QPalette::Active, QPalette::HighlightedText);
  EXPECT_GT(pixelsNear(shot, strip, text, 40), 20) << "the title is written on the strip";
  EXPECT_EQ(pixelsNear(shot, QRect(660, 125, 200, 140), title, 40), 0) << "the client area is not the strip";
  // A floating window offers no close box and no edge grips.
  int closeBox = 1;
  ui::getPanelAttribute(floating, ui::ATTR_CLOSE_ITEM_VISIBLE, closeBox);
  EXPECT_EQ(closeBox, 0);
  EXPECT_EQ(child->findChild<QWidget*>("grip"), nullptr);
}

TEST_F(GpQtWindow, AClickOnAScrollBarsArrowStepsItByOneLine) {
  buildWindow();
  struct Case {
    const char* what;
    bool vertical;
    QPoint at;  // in the bar's widget
    std::vector<Scrolled> calls;
  };
  const Case cases[] = {
      {"the top arrow", true, {8, 6}, {{SCROLL_LINE_BACK, 49}, {SCROLL_END, 49}}},
      {"the bottom arrow", true, {8, 243}, {{SCROLL_LINE_FORWARD, 51}, {SCROLL_END, 51}}},
      {"the left arrow", false, {6, 8}, {{SCROLL_LINE_BACK, 49}, {SCROLL_END, 49}}},
      {"the right arrow", false, {593, 8}, {{SCROLL_LINE_FORWARD, 51}, {SCROLL_END, 51}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int bar = c.vertical ? upright : across;
    ASSERT_EQ(ScrollBar_SetAttribute(window, bar, ATTR_SCROLLBAR_VALUE, 50), 0);
    scrolled.clear();
    QWidget* w = ui::qt::widgetForControl(window, bar);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), c.at));
    ui::processSystemEvents();
    EXPECT_EQ(scrolled, c.calls);
    int value = 0;
    ScrollBar_GetAttribute(window, bar, ATTR_SCROLLBAR_VALUE, &value);
    EXPECT_EQ(value, c.calls.back().value);
  }
}

TEST_F(GpQtWindow, ABorderDragResizesTheTreesWindowsByItsRule) {
  struct Case {
    const char* what;
    int kind;
    QPoint at, by;
    Qt::CursorShape cursor;
    int sizes[2];  // widths side by side, heights stacked
  };
  // Two windows of 399 pixels at 0 and 401; a window's frame lies in the
  // 2-pixel gap and its grips reach 4 pixels into it.
  const Case cases[] = {
      {"the border between them, from the right window's frame", BP_SIDE_BY_SIDE, {400, 300}, {-100, 7},
       Qt::SizeHorCursor, {299, 499}},
      {"the left window's right edge, inside it", BP_SIDE_BY_SIDE, {396, 300}, {100, 0}, Qt::SizeHorCursor,
       {499, 299}},
      {"the first window's left edge: put back", BP_SIDE_BY_SIDE, {1, 300}, {30, 0}, Qt::SizeHorCursor, {399, 399}},
      {"the border between them, stacked", BP_STACKED, {400, 300}, {5, -100}, Qt::SizeVerCursor, {199, 399}},
      {"the last window's bottom edge: put back", BP_STACKED, {400, 598}, {0, -50}, Qt::SizeVerCursor, {299, 299}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buildTree(c.kind);
    const bool sideBySide = c.kind == BP_SIDE_BY_SIDE;
    QWidget* top = ui::qt::widgetForPanel(root->panel);
    QWidget* grip = top->childAt(c.at);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->cursor().shape(), c.cursor);
    if (sideBySide && c.at == QPoint(400, 300)) {
      // The window frame in the gap: dark outside, light inside.
      const QImage shot = picture(top);
      EXPECT_EQ(shot.pixel(399, 300), top->palette().color(QPalette::Dark).rgb());
      EXPECT_EQ(shot.pixel(400, 300), top->palette().color(QPalette::Light).rgb());
    }
    const double sum = docked[0]->weight + docked[1]->weight;
    drag(rootWindow(), c.at, c.by);
    int at = 0;
    for (int i = 0; i < 2; ++i) {
      const ui::Panel& p = *ui::findPanel(docked[i]->panel);
      EXPECT_EQ(sideBySide ? p.width : p.height, c.sizes[i]) << "window " << i;
      EXPECT_EQ(sideBySide ? p.left : p.top, at) << "window " << i;
      EXPECT_EQ(sideBySide ? p.height : p.width, sideBySide ? 600 : 800) << "window " << i;
      at += c.sizes[i] + 2;
      // The view shows where the model ended.
      auto* inside = ui::qt::widgetForPanel(docked[i]->panel)->findChild<QWidget*>("client");
      EXPECT_EQ(inWindow(inside), QRect(p.left, p.top, p.width, p.height)) << "window " << i;
    }
    EXPECT_NEAR(docked[0]->weight + docked[1]->weight, sum, 1e-12);
    if (c.sizes[0] == 299 && sideBySide) {
      ASSERT_TRUE(ui::qt::grabPanel(root->panel, out("gp_tree_dragged.png")));
    }
    const int rootPanel = root->panel;
    bp_delBP(root);
    root = nullptr;
    ui::discardPanel(rootPanel);
    FreeGlobals(g);
    g = nullptr;
  }
}

TEST_F(GpQtWindow, AFloatingWindowMovesByItsTitleStripInsideItsParent) {
  buildTree(BP_SIDE_BY_SIDE);
  BasePanel* nav = bp_createBP(g, root, root, 0, BP_FLOATING, -1, 144, 216, 1.0, 0, 0, 0, 0, 1, nullptr);
  ASSERT_NE(nav, nullptr);
  ui::setPanelPos(nav->panel, 100, 200);
  bp_displayBP(nav);
  ui::processDrawEvents();
  auto* w = ui::qt::widgetForPanel(nav->panel);
  ASSERT_NE(w, nullptr);
  const QPoint title = w->mapTo(w->window(), QPoint(w->width() / 2, 6));
  ASSERT_EQ(w->window()->childAt(title), w) << "the title strip takes the press";

  drag(rootWindow(), title, {50, 30});
  EXPECT_EQ(ui::findPanel(nav->panel)->top, 130);
  EXPECT_EQ(ui::findPanel(nav->panel)->left, 250);
  EXPECT_EQ(nav->top, 130) << "the tree heard the move";
  EXPECT_EQ(nav->left, 250);
  EXPECT_EQ(w->findChild<QWidget*>("client")->mapTo(w->window(), QPoint(0, 0)), QPoint(250, 130));

  // Far past the parent's edges the window stops at them, whole inside.
  const QRect parent = w->parentWidget()->rect();
  for (QPoint to : {QPoint(795, 595), QPoint(3, 3)}) {
    SCOPED_TRACE(to.x());
    const QPoint from = w->mapTo(w->window(), QPoint(w->width() / 2, 6));
    const QPoint by = to - from;
    drag(rootWindow(), from, by);
    const QRect outer = w->geometry();
    EXPECT_TRUE(parent.contains(outer));
    EXPECT_EQ(by.x() > 0 ? outer.right() : outer.left(), by.x() > 0 ? parent.right() : 0);
    EXPECT_EQ(by.y() > 0 ? outer.bottom() : outer.top(), by.y() > 0 ? parent.bottom() : 0);
    EXPECT_EQ(nav->left, ui::findPanel(nav->panel)->left);
  }
  // The docked windows stayed where they were.
  EXPECT_EQ(ui::findPanel(docked[1]->panel)->left, 401);
  EXPECT_EQ(ui::findPanel(docked[1]->panel)->width, 399);
}

TEST_F(GpQtWindow, FontNamesAreDrawnInDejaVuSansAndToolTipsKeepTheirLines) {
  // With another family for the program, a named font is still DejaVu Sans
  // at the size the model gives, and a control without one keeps the
  // program's.
  struct ProgramFont {
    QFont before = QApplication::font();
    ProgramFont() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9)); }
    ~ProgramFont() { QApplication::setFont(before); }
  } programFont;
  buildWindow();
  // A text button: "NIMenu" at size 13, a text line of 13 pixels (the
  // largest font whose line fits it).
  const ToolItem& text = g->tbTrigger[7];
  QWidget* button = ui::qt::widgetForControl(text.valuePanel, text.valueCtrl);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(QFontInfo(button->font()).family(), QString("DejaVu Sans"));
  EXPECT_LE(QFontMetrics(button->font()).height(), 13);
  EXPECT_GE(QFontMetrics(button->font()).height(), 11);
  const int plain = ui::newCtrl(window, ui::Kind::TextMessage, "", 350, 10);
  ui::setCtrlVal(window, plain, std::string("текст"));
  QWidget* label = ui::qt::widgetForControl(window, plain);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(QFontInfo(label->font()).family(), QString("DejaVu Sans Mono"));
  for (const char* name : {"NIDialog", "NIAppMetaFont", "Courier"}) {
    ui::setCtrlAttribute(window, plain, ui::ATTR_TEXT_FONT, std::string(name));
    ui::setCtrlAttribute(window, plain, ui::ATTR_TEXT_POINT_SIZE, 11);
    EXPECT_EQ(QFontInfo(label->font()).family(), QString("DejaVu Sans")) << name;
    EXPECT_LE(QFontMetrics(label->font()).height(), 11) << name;
    EXPECT_GE(QFontMetrics(label->font()).height(), 9) << name;
  }

  // A tool tip of two lines shows as two lines.
  const ToolItem& run = g->tbTrigger[2];
  ui::setCtrlAttribute(run.valuePanel, run.valueCtrl, ui::ATTR_TOOLTIP_TEXT, std::string("Пуск\nизмерения"));
  QWidget* go = ui::qt::widgetForControl(run.valuePanel, run.valueCtrl);
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), go->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(go, &help);
  QLabel* tip = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text(), QString::fromUtf8("Пуск\nизмерения"));
  EXPECT_GE(tip->sizeHint().height(), 2 * tip->fontMetrics().lineSpacing());
  tip->hide();
}

}  // namespace
