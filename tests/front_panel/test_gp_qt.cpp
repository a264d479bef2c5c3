// The panel resource in the Qt view: every picture of the picture library
// shows a glyph of its own, the graph and table kinds get their widgets, and
// a menu item that holds a submenu opens it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "data/globals.h"
#include "data/tool_tables.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

class GpQt : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 leaves any platform already set in the environment in place.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    // `install` makes Qt the ui backend; TearDown clears it again, so the next test starts without
    // one.
    ASSERT_TRUE(ui::qt::install());
  }
  void TearDown() override {
    ui::resetAll();
    ui::setBackend(nullptr);
  }
};

// Converting to RGB32 makes pixel reads and byte comparisons independent of the grabbed image's
// native format.
QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(GpQt, EveryPictureOfTheLibraryShowsAGlyphOfItsOwn) {
  const int images = ui::loadPanel(0, gp_uir::resource(), gp_uir::IMAGES);
  ui::displayPanel(images);
  ui::processDrawEvents();
  // The panel's window colour serves as ground: any pixel that differs from it counts as ink.
  const QRgb background = ui::qt::widgetForPanel(images)->palette().color(QPalette::Window).rgb();
  std::set<QByteArray> looks;
  int pictures = 0;
  for (const auto& c : ui::findPanel(images)->controls) {
    if (c.kind != ui::Kind::Picture) continue;
    ++pictures;
    QWidget* w = ui::qt::widgetForControl(images, c.id);
    ASSERT_NE(w, nullptr) << c.constant;
    const QImage shot = picture(w);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ink += shot.pixel(x, y) != background;
    // A drawing on no ground of its own: well more than a speck.
    EXPECT_GT(ink, shot.width() * shot.height() / 20) << c.constant;
    // The raw bytes are the key, so two pictures count as one look only if every pixel is equal.
    looks.insert(QByteArray(reinterpret_cast<const char*>(shot.constBits()), shot.sizeInBytes()));
  }
  // The count covers only controls of Picture kind on the IMAGES panel.
  EXPECT_EQ(pictures, 101);
  // Names of one meaning share a pictogram (the saves, the formulas, a
  // picture and its copy); the others differ.
  EXPECT_GT(looks.size(), 80u);
  auto look = [&](int ctrl) { return picture(ui::qt::widgetForControl(images, ctrl)); };
  EXPECT_NE(look(gp_uir::IMAGES_LEFT), look(gp_uir::IMAGES_RIGHT));
  EXPECT_NE(look(gp_uir::IMAGES_UP), look(gp_uir::IMAGES_DOWN));
  EXPECT_NE(look(gp_uir::IMAGES_GO), look(gp_uir::IMAGES_STOP));
  EXPECT_EQ(look(gp_uir::IMAGES_UP), look(gp_uir::IMAGES_mUP));
  EXPECT_NE(look(gp_uir::IMAGES_UP), look(gp_uir::IMAGES_Up)) << "a scroll arrow, the amplitude limit";
  EXPECT_NE(look(gp_uir::IMAGES_X), look(gp_uir::IMAGES_Y));
  EXPECT_NE(look(gp_uir::IMAGES_FRONT), look(gp_uir::IMAGES_SREZ));
  EXPECT_NE(look(gp_uir::IMAGES_CLOSE), look(gp_uir::IMAGES_EXIT)) << "the closed input, the close button";
  EXPECT_EQ(look(gp_uir::IMAGES_MOVE0), look(gp_uir::IMAGES_MOVE0_2));
  // The whole panel is saved to the test output directory so it can be viewed.
  ASSERT_TRUE(ui::qt::grabPanel(images, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "gp_images.png"));
}

TEST_F(GpQt, GraphAndTableControlsAndSubmenusAreShown) {
  const int msr = ui::loadPanel(0, gp_uir::resource(), gp_uir::MSR);
  const int gp = ui::loadPanel(0, gp_uir::resource(), gp_uir::GP);
  ui::displayPanel(msr);
  ui::displayPanel(gp);
  // A table control becomes a QTableWidget; a graph control is only required to have a visible
  // widget.
  EXPECT_NE(qobject_cast<QTableWidget*>(ui::qt::widgetForControl(msr, gp_uir::MSR_TABLE)), nullptr);
  QWidget* graph = ui::qt::widgetForControl(gp, gp_uir::GP_GRAPH);
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());

  const int main = ui::loadPanel(0, gp_uir::resource(), gp_uir::MAIN);
  // The bar is loaded by its name, not by its number.
  const int bar = ui::loadMenuBar(main, gp_uir::resource(), "MENU");
  ui::displayPanel(main);
  QAction* language = ui::qt::actionForMenuItem(bar, gp_uir::MENU_TOOL_LAN);
  ASSERT_NE(language, nullptr);
  // A menu item that holds a submenu maps to an action with a QMenu attached to it.
  ASSERT_NE(language->menu(), nullptr);
  EXPECT_EQ(language->menu()->actions().size(), 2);
  EXPECT_EQ(ui::qt::actionForMenuItem(bar, gp_uir::MENU_SUBMENU_4_ENG)->text(), QString("Английский (США)"));
  // The English entry's action belongs to the language submenu, not to the bar, so the nesting is
  // kept.
  EXPECT_EQ(ui::qt::actionForMenuItem(bar, gp_uir::MENU_SUBMENU_4_ENG)->parent(), language->menu());
}

TEST_F(GpQt, TheTriggerToolbarShowsItsStripsAndPictures) {
  Globals* g = NewGlobals();
  ASSERT_NE(g, nullptr);
  // The window is 52 pixels high and 1000 wide; the position and size arguments run top, left,
  // height, width.
  const int window = ui::newPanel(0, "Запуск", 40, 40, 52, 1000);
  ui::displayPanel(window);
  const ToolTable& t = toolTable("armm_c");
  // Loads 35 rows of the armm_c tool table into `g->tbTrigger`, placing them on `window`.
  const int host = tbLoad(g, g->tbTrigger, t.rows.data(), 35, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 48, 1000, 0, 17);
  ui::setPanelPos(host, 0, 0);  // where the window tree would put it
  ui::processDrawEvents();
  // Row 2 holds the run item, whose tool tip is "Пуск".
  const ToolItem& run = g->tbTrigger[2];
  auto* button = qobject_cast<QPushButton*>(ui::qt::widgetForControl(run.valuePanel, run.valueCtrl));
  ASSERT_NE(button, nullptr) << "an item made at run time has its widget";
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(button->toolTip(), QString::fromUtf8("Пуск"));
  EXPECT_EQ(button->geometry().left(), 4);
  EXPECT_EQ(button->geometry().width(), 50);
  const ToolItem& event = g->tbTrigger[17];
  QWidget* second = ui::qt::widgetForControl(event.valuePanel, event.valueCtrl);
  ASSERT_NE(second, nullptr);
  // Row 17 lies lower in the window than row 2, so it was placed on a second strip.
  EXPECT_GT(second->mapTo(button->window(), QPoint(0, 0)).y(), button->mapTo(button->window(), QPoint(0, 0)).y());
  ASSERT_TRUE(ui::qt::grabPanel(window, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "gp_trigger_toolbar.png"));
  // The labels of the strips hold their texts whole in their own font.
  for (int row : {7, 13, 17, 19}) {
    const ToolItem& label = g->tbTrigger[row];
    auto* b = qobject_cast<QPushButton*>(ui::qt::widgetForControl(label.valuePanel, label.valueCtrl));
    ASSERT_NE(b, nullptr) << row;
    const QFont look = b->property("lookFont").value<QFont>();
    EXPECT_EQ(b->font(), look) << b->text().toStdString() << " drawn smaller";
    QStyleOptionButton opt;
    opt.initFrom(b);
    EXPECT_LE(QFontMetrics(look).horizontalAdvance(b->text()),
              b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width())
        << b->text().toStdString();
  }
  // A click on a text button with a pull-down opens its menu's entries.
  const ToolItem& mode = g->tbTrigger[9];
  auto* modeButton = qobject_cast<QPushButton*>(ui::qt::widgetForControl(mode.valuePanel, mode.valueCtrl));
  ASSERT_NE(modeButton, nullptr);
  // The click must open a popup, and QApplication reports it as the active popup widget.
  modeButton->click();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  std::vector<int> entries;
  ui::getMenuEntries(mode.menuHandle, 2, entries);
  int actions = 0;
  for (QAction* a : menu->actions()) actions += a->isSeparator() ? 0 : 1;
  int separators = 0;
  for (int e : entries) separators += ui::findMenuBar(mode.menuHandle)->node(e)->separator ? 1 : 0;
  // Qt's actions, not counting separators, plus the model's separators must equal the model's
  // entries. A missing or extra action breaks the sum.
  EXPECT_EQ(actions + separators, static_cast<int>(entries.size()));
  menu->close();
  // Panels and controls are dropped before the globals that own the toolbar items are freed.
  ui::resetAll();
  FreeGlobals(g);
}

}  // namespace
