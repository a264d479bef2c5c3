// The main window in real Qt widgets (offscreen): its picture goes into the
// build tree for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "../platform/ui_qt/picture_ink.h"
#include "calibration.h"
#include "common.h"
#include "pkivo_fixture.h"
#include "ui/model.h"
#include "ui_qt/qt_backend.h"

namespace {

// Grabs the widget's own rendering and converts it to RGB32, so `pixel()` values compare directly
// with a palette colour and two grabs compare with `==`.
QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(PkivoQt, TheMainWindowRendersWithEveryControl) {
  ASSERT_TRUE(ui::qt::install());
  ResetProgramState();
  ASSERT_EQ(LoadPanels(), 0);
  ui::setPanelAttribute(MP, ui::ATTR_TITLE, "Панель калибровки модуля КИВО");
  ui::setCtrlVal(MP, uir::MP_NAME_2, "Панель калибровки модуля КИВО");
  ui::appendTextBoxLine(MP, uir::MP_LOG, "*** Тест 1 \"Проверка КИВО\" НОРМА ***");
  BuildTestTree();
  // Tree items 0 and 2 get image indexes 0 and 1, so the saved picture shows both images in the
  // test tree.
  ui::setTreeItemAttribute(MP, uir::MP_TEST, 0, ui::ATTR_IMAGE_INDEX, 0);
  ui::setTreeItemAttribute(MP, uir::MP_TEST, 2, ui::ATTR_IMAGE_INDEX, 1);
  ui::displayPanel(MP);
  // Events are processed after `displayPanel`, so the widgets are laid out and painted before the
  // grab.
  ui::processSystemEvents();
  const auto png = std::filesystem::path(PKIVO_PNG_DIR) / "P_kivo_MP.png";
  ASSERT_TRUE(ui::qt::grabPanel(MP, png));
  // A PNG of more than 10000 bytes is taken as a panel with drawn content; a nearly plain image
  // compresses to far less.
  EXPECT_GT(std::filesystem::file_size(png), 10000u);
  // Walks each id in the numeric range from `MP_TEST` through `MP_CHAN`, inclusive; the id
  // streamed into the failure names the control without a widget.
  for (int id = uir::MP_TEST; id <= uir::MP_CHAN; ++id) EXPECT_NE(ui::qt::widgetForControl(MP, id), nullptr) << id;
  // Both pictures of the title line are drawn, over most of their frames.
  const QImage main = picture(ui::qt::widgetForPanel(MP));
  // The panel's Window palette colour is the background; a pixel counts as ink when it differs
  // from it.
  const QRgb background = ui::qt::widgetForPanel(MP)->palette().color(QPalette::Window).rgb();
  for (int id : {uir::MP_PICTURE, uir::MP_PICTURE_2}) {
    QWidget* w = ui::qt::widgetForControl(MP, id);
    // The control's geometry is relative to its parent, so it is shifted by the parent's position
    // into the coordinates of the panel image. This holds while the parent sits directly in the
    // panel.
    const QRect r = w->geometry().translated(w->parentWidget()->pos());
    // More than three quarters of the frame must be ink. For example, a 100×40 picture needs more
    // than 3000 non-background pixels.
    EXPECT_GT(picture_ink::pixelsOtherThan(main, r, background), r.width() * r.height() * 3 / 4) << id;
  }
  // Adds one row with three tab-separated fields before the panels are shown, so the INFOP picture
  // and the column check below have a row to measure.
  ui::insertListItem(INFOP, uir::INFOP_LIST, -1, "KIVO\tkivodrv 1.0\tопределен", 0);
  for (int panel : {CFGP, INFOP, SELP}) {
    ui::displayPanel(panel);
    ui::processSystemEvents();
    // The file is named after the panel's constant, e.g. `P_kivo_INFOP.png`.
    ASSERT_TRUE(ui::qt::grabPanel(panel, std::filesystem::path(PKIVO_PNG_DIR) /
                                             ("P_kivo_" + ui::panelConstant(panel) + ".png")));
  }
  // The version list's columns start under the words of the header above it.
  QWidget* info = ui::qt::widgetForPanel(INFOP);
  const QImage versions = picture(info);
  // Returns the x of the first pixel of each ink run inside `r`. The background is sampled at the
  // middle of the rectangle's right edge, so that spot must be empty.
  auto starts = [&](const QRect& r) {
    std::vector<int> xs;
    const QRgb background = versions.pixel(r.right(), r.center().y());
    for (auto [first, last] : picture_ink::inkRuns(versions, r, background)) xs.push_back(first);
    return xs;
  };
  const std::vector<int> header = starts(ui::qt::widgetForControl(INFOP, uir::INFOP_TEXTMSG_2)->geometry());
  auto* list = qobject_cast<QListWidget*>(ui::qt::widgetForControl(INFOP, uir::INFOP_LIST));
  // The item rectangle is in viewport coordinates, clipped to the part of the row the viewport
  // shows.
  const QRect item = list->visualItemRect(list->item(0)).intersected(list->viewport()->rect());
  // Maps the row into `info` coordinates, so header and row are measured in the same image. It
  // trims one pixel from the top and bottom and two from the right, so the runs and the sampled
  // background come from inside the row.
  const QRect rowArea = QRect(list->viewport()->mapTo(info, item.topLeft()), item.size()).adjusted(0, 1, -2, -1);
  const std::vector<int> row = starts(rowArea);
  // The header must split into exactly three words; column 0 is not checked.
  ASSERT_EQ(header.size(), 3u);
  for (std::size_t column : {1, 2}) {
    const int at = header[column];
    // A row run within 3 pixels counts as aligned. For example, a header word at x = 120 accepts
    // row starts from 117 to 123.
    EXPECT_TRUE(std::any_of(row.begin(), row.end(), [&](int x) { return std::abs(x - at) <= 3; }))
        << "column " << column << " at " << at;
  }
  ResetProgramState();
  // Runs after `ResetProgramState`, undoing the `install()` at the start of the test.
  ui::setBackend(nullptr);
}

// The calibration panel over the main window, as "Калибровка" opens it: a
// window of its own with its title, and nothing of the main window's
// controls showing between its title strip and its pages.
TEST(PkivoQt, TheCalibrationPanelCoversItsPlaceOnTheMainWindow) {
  ASSERT_TRUE(ui::qt::install());
  ResetProgramState();
  ASSERT_EQ(LoadPanels(), 0);
  WorkBlock = std::make_unique<CalibrationBlock>();
  CalibState = std::make_unique<CalibStateRecord>();
  CalibState->step = -1;
  ui::setPanelAttribute(MP, ui::ATTR_TITLE, "Панель калибровки модуля КИВО");
  ui::displayPanel(MP);
  // The panel goes to top 86, left 5. The check below expects the tab's origin at (5 + 4, 86 + 4)
  // = (9, 90) in the client area.
  ui::setPanelPos(CALIBR, 86, 5);
  ui::displayPanel(CALIBR);
  ShowCalibrPage(0, 0);
  ShowColorLegend();
  ui::processSystemEvents();
  QWidget* main = ui::qt::widgetForPanel(MP);
  QWidget* calibr = ui::qt::widgetForPanel(CALIBR);
  ASSERT_TRUE(main && calibr);
  // The client area of the main window that CALIBR is placed in; the geometries below are measured
  // in it.
  QWidget* client = calibr->parentWidget();
  const QRect over = calibr->geometry();  // in the main window's client area
  // Its pages are where the program put the panel; its title strip above.
  EXPECT_EQ(ui::qt::widgetForControl(CALIBR, uir::CALIBR_TAB)->mapTo(client, QPoint(0, 0)), QPoint(5 + 4, 86 + 4));
  // The frame reaches more than 12 pixels above 86 (its top is at 73 or less), leaving room for
  // the title strip.
  EXPECT_LT(over.top(), 86 - 12);
  EXPECT_TRUE(client->rect().contains(over)) << "inside the main window";
  // Whatever of the main window's controls it reaches, it hides whole.
  for (int id : {uir::MP_RESET, uir::MP_CIKL, uir::MP_PROGRESS, uir::MP_LOG})
    EXPECT_TRUE(over.contains(ui::qt::widgetForControl(MP, id)->geometry())) << id;
  const QImage whole = picture(main);
  // The region of the main window's picture under CALIBR must equal CALIBR's own picture pixel for
  // pixel, so nothing of the main window paints through it.
  EXPECT_EQ(whole.copy(QRect(calibr->mapTo(main, QPoint(0, 0)), calibr->size())), picture(calibr));
  ASSERT_TRUE(ui::qt::grabPanel(MP, std::filesystem::path(PKIVO_PNG_DIR) / "P_kivo_MP_CALIBR.png"));

  // A question of the program over it: the whole title fits, the box
  // stands over the main window.
  QRect box;
  int titleWidth = 0;
  // A zero timer fires from the event processing of `AskOperator`'s modal loop. This lets the
  // lambda measure the open dialog, save its picture and click "Нет" to end it. A failed `ASSERT`
  // inside only returns from the lambda.
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    box = w->frameGeometry();
    QFont bold = w->font();
    bold.setBold(true);
    // The title is measured in the bold form of the dialog's font.
    titleWidth = QFontMetrics(bold).horizontalAdvance(w->windowTitle());
    ASSERT_TRUE(ui::qt::grabWindow(w, std::filesystem::path(PKIVO_PNG_DIR) / "P_kivo_popup.png"));
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == QString("Нет")) b->click();
  });
  EXPECT_EQ(AskOperator("Очистить также файл протокола ?"), 1);
  // The dialog must be at least 100 pixels wider than its bold title. For example, a 300-pixel
  // title needs a box of 400 or more.
  EXPECT_GE(box.width(), titleWidth + 100);
  EXPECT_TRUE(main->frameGeometry().contains(box.center()));
  ResetProgramState();
  ui::setBackend(nullptr);
}

// A working block whose every shown value has the width of a real one.
void fillWorkBlock(CalibrationBlock& b) {
  // Fills indexes 0 to 2 of each per-slot array with values of many digits or four hex digits, so
  // each field shows a text as wide as real data.
  for (int i = 0; i < 3; ++i) {
    b.gnptZero[i] = -123.4567 + i;
    b.gnptKPlus[i] = 1.012345;
    b.gnptKMinus[i] = 0.987654;
    b.gipfDacS[i] = static_cast<std::uint16_t>(0x8123 + i);
    b.gipfDacGn[i] = static_cast<std::uint16_t>(0x2CFE + i);
    b.gipfKd[i] = 501.2345;
  }
  for (auto& d : b.trigNp)
    for (auto& s : d)
      for (auto& g : s)
        for (auto& c : g) c = 0x7FE;
  for (auto& d : b.trigKp)
    for (auto& s : d)
      for (auto& g : s)
        for (auto& c : g) c = -1.034567;
  for (int w = 0; w < 8; ++w)
    for (auto& ch : b.adcReg[w])
      for (auto& lvl : ch)
        for (auto& path : lvl) path = w == kAdcRangeA || w == kAdcRangeB ? 0x7123 : 0x1ABC;
  for (auto& path : b.zeroOfs)
    for (auto& ch : path)
      for (auto& lvl : ch)
        for (auto& flt : lvl) flt = 0xFED;
  for (auto& ch : b.desCode)
    for (auto& core : ch) core = 0xFFF;
  for (auto& ch : b.desValue)
    for (auto& core : ch) core = 1.2345;
}

// Visible controls of a panel (decorations and tab controls hold others and
// are left out) with the rectangles they and their labels take, in the
// coordinates of the panel's client area.
struct Shown {
  std::string name;
  QRect rect;
};
// Collects each control that is visible, has a widget and is neither a decoration nor a tab. For
// each, it also adds the sibling `QLabel` named with the constant plus `_LABEL` when that label is
// visible to the same parent.
std::vector<Shown> shownControls(int panel) {
  std::vector<Shown> out;
  for (const ui::Control& c : ui::findPanel(panel)->controls) {
    int visible = 1;
    // `visible` starts at 1, so it stays 1 if the call leaves it untouched.
    ui::getCtrlAttribute(panel, c.id, ui::ATTR_VISIBLE, visible);
    if (!visible || c.kind == ui::Kind::Decoration || c.kind == ui::Kind::Tab) continue;
    QWidget* w = ui::qt::widgetForControl(panel, c.id);
    if (!w) continue;
    out.push_back({c.constant, w->geometry()});
    if (auto* label = w->parentWidget()->findChild<QLabel*>(QString::fromStdString(c.constant + "_LABEL"));
        label && label->isVisibleTo(w->parentWidget()))
      out.push_back({c.constant + " label", label->geometry()});
  }
  return out;
}

// No two visible controls (with their labels) of the panel overlap, and all
// lie within it.
void expectNoOverlaps(int panel) {
  const auto shown = shownControls(panel);
  // Compares each pair once, with `k` starting after `i`. For example, 10 shown rectangles give 45
  // checks.
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t k = i + 1; k < shown.size(); ++k)
      EXPECT_FALSE(shown[i].rect.intersects(shown[k].rect))
          << ui::panelConstant(panel) << ": " << shown[i].name << " and " << shown[k].name << " overlap";
  // The panel's own rect starts at (0, 0), the origin the control rectangles are expected in.
  const QRect area = ui::qt::widgetForPanel(panel)->rect();
  for (const Shown& c : shown) EXPECT_TRUE(area.contains(c.rect)) << c.name << " reaches past the panel";
}

// The text of a widget is cut short.
bool clipped(QWidget* w) {
  // For spin boxes, `sizeHint` is not used. The text's width is compared with the contents width
  // of the inner line edit, and a spin box without one counts as not clipped.
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
    const QLineEdit* edit = spin->findChild<QLineEdit*>();
    return edit && edit->fontMetrics().horizontalAdvance(spin->text()) > edit->contentsRect().width();
  }
  // Any other widget is clipped when its preferred width exceeds the width it was given.
  return w->sizeHint().width() > w->width();
}

TEST(PkivoQt, EveryCalibrationPageRendersWithoutOverlaps) {
  ASSERT_TRUE(ui::qt::install());
  ResetProgramState();
  ASSERT_EQ(LoadPanels(), 0);
  WorkBlock = std::make_unique<CalibrationBlock>();
  fillWorkBlock(*WorkBlock);
  CalibState = std::make_unique<CalibStateRecord>();
  CalibState->step = -1;
  ui::displayPanel(MP);
  ui::setPanelPos(CALIBR, 86, 5);
  ui::displayPanel(CALIBR);
  const char* names[] = {"GNPT", "ZeroOffset", "AdcZeroRange", "Des", "DesTime", "Gipf", "TrigLevels"};
  for (int page = 0; page < 7; ++page) {
    SCOPED_TRACE(names[page]);
    // Selects the tab page first; `ShowCalibrPage` then fills the page that is now current.
    ui::setCtrlVal(CALIBR, uir::CALIBR_TAB, page);
    ShowCalibrPage(0, 0);
    ShowColorLegend();
    // Page 0 also shows the voltage prompt. On page 5, the callback runs as if `kDI` were
    // committed, so controls that depend on those steps are on screen when checked.
    if (page == 0) ShowVoltagePrompt(1);
    if (page == 5) CallbackDi(CalibState->pagePanel, uir::TBL6_kDI, ui::EVENT_COMMIT, nullptr, 0, 0);
    // Means with many digits and both signs give the results fields their widest texts.
    const double means[4] = {0.123456, -0.234567, 12.345678, -123.4567};
    std::copy(std::begin(means), std::end(means), CalibState->coreMean);
    ShowMeasResults(1);
    ui::processSystemEvents();
    const auto png = std::filesystem::path(PKIVO_PNG_DIR) / ("P_kivo_CALIBR_" + std::to_string(page) + "_" +
                                                            names[page] + ".png");
    ASSERT_TRUE(ui::qt::grabPanel(CALIBR, png));
    EXPECT_GT(std::filesystem::file_size(png), 10000u);

    // Checks both CALIBR and the page panel it currently shows, from `CalibState->pagePanel`.
    for (int panel : {CALIBR, CalibState->pagePanel}) {
      expectNoOverlaps(panel);
      for (const ui::Control& c : ui::findPanel(panel)->controls) {
        QWidget* w = ui::qt::widgetForControl(panel, c.id);
        // Colour fields show their colour, not their number.
        if (!w || !w->isVisibleTo(w->window()) || c.constant.rfind("kCLR", 0) == 0) continue;
        // Text boxes, tabs and decorations are left out of the clipping check.
        if (c.kind == ui::Kind::TextBox || c.kind == ui::Kind::Tab || c.kind == ui::Kind::Decoration) continue;
        EXPECT_FALSE(clipped(w)) << ui::panelConstant(panel) << "." << c.constant << " is cut short";
      }
    }
  }

  // The manual generator shows the fields of one mode at a time.
  const std::vector<int> group = {uir::CALIBR_kU0,     uir::CALIBR_kU1,     uir::CALIBR_kU2,     uir::CALIBR_kU3,
                                  uir::CALIBR_kFREQ,   uir::CALIBR_kNM,     uir::CALIBR_TXTGN_1, uir::CALIBR_TXTGN_2,
                                  uir::CALIBR_TXTGN_3, uir::CALIBR_TXTGN_4, uir::CALIBR_TXTGN_5, uir::CALIBR_TXTGN_6};
  // Each entry lists the controls visible in one generator mode; every one of them is also in
  // `group`.
  const std::vector<std::vector<int>> modes = {
      {uir::CALIBR_kU0, uir::CALIBR_TXTGN_1},
      {uir::CALIBR_TXTGN_1, uir::CALIBR_kU1, uir::CALIBR_kU2, uir::CALIBR_kU3, uir::CALIBR_kFREQ, uir::CALIBR_TXTGN_6, uir::CALIBR_TXTGN_2,
       uir::CALIBR_TXTGN_3, uir::CALIBR_TXTGN_4},
      {uir::CALIBR_kNM, uir::CALIBR_TXTGN_5},
  };
  for (std::size_t mode = 0; mode < modes.size(); ++mode) {
    const auto& shown = modes[mode];
    // All of `group` is hidden first, so after the next line exactly this mode's controls are
    // visible.
    for (int c : group) ui::setCtrlAttribute(CALIBR, c, ui::ATTR_VISIBLE, 0);
    for (int c : shown) ui::setCtrlAttribute(CALIBR, c, ui::ATTR_VISIBLE, 1);
    ui::processSystemEvents();
    ASSERT_TRUE(ui::qt::grabPanel(CALIBR, std::filesystem::path(PKIVO_PNG_DIR) /
                                              ("P_kivo_CALIBR_generator_mode" + std::to_string(mode + 1) + ".png")));
    expectNoOverlaps(CALIBR);
    for (int c : shown) EXPECT_FALSE(clipped(ui::qt::widgetForControl(CALIBR, c))) << c << " is cut short";
  }
  ResetProgramState();
  ui::setBackend(nullptr);
}

}  // namespace
