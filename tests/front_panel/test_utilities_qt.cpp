// The service windows in offscreen Qt widgets, each kept as a picture in
// the build tree: the generator window in each of its modes
// (kivo_GNR_<mode>.png), the temperature window after a poll (kivo_TMP.png),
// the check window after a run (kivo_TST.png), the check log it wrote
// (kivo_LOG.png), the version window (kivo_ABOUT.png), the control panel
// in each working mode (kivo_ARM.png, kivo_ARM_AP.png) and the time graph's
// cursor-binding window (kivo_PCRS.png); the windows with English texts
// also in English (..._en.png). In each picture no control that shows
// overlaps another, and the texts of the window's own controls fit the
// controls that show them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/toolbars.h"
#include "gp/ranges.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "kivo_util.h"
#include "qt_panel_fixture.h"
#include "shown_controls.h"
#include "sim/stand_file.h"
#include "test.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "ui_qt/qt_backend.h"

namespace {

// The module's six temperatures as the stand file gives them, and the
// cable set of "ОК отключен 1" plugged in, so that the self test fails and
// that check passes.
constexpr double kTemperatures[6] = {41.5, 36.25, 44.75, 38.5, 52.25, 37};
constexpr const char* kStand =
    "[VXI0::1::INSTR]\n"
    "Carrier = yes\n"
    "ManfId = 0xE76\n"
    "ModelCode = 0x101\n"
    "Position2 = 0x39\n"
    "Position2.Temperatures = 41.5, 36.25, 44.75, 38.5, 52.25, 37\n"
    "Position2.Wiring = 1\n";


// Toolbar items whose value shows in a control laid over the item by
// design: the pairs of the item's own control and that control.
using Pair = std::pair<std::pair<int, int>, std::pair<int, int>>;
std::set<Pair> overlays(const ToolItem* items, int count) {
  std::set<Pair> out;
  for (int i = 0; i < count; ++i) {
    const ToolItem& it = items[i];
    if (it.toolbar == 0) continue;
    int panel = 0, ctrl = 0;
    toolbar::getCtrlFromIndex(it.toolbar, it.position, panel, ctrl);
    if (panel == it.valuePanel && ctrl == it.valueCtrl) continue;
    out.insert({{panel, ctrl}, {it.valuePanel, it.valueCtrl}});
    out.insert({{it.valuePanel, it.valueCtrl}, {panel, ctrl}});
  }
  return out;
}

// The width a tree's items take, with their indentation, check boxes and
// images, which QTreeView keeps to itself.
struct TreeWidth : QTreeWidget {
  using QTreeWidget::sizeHintForColumn;
};
int itemsWidth(const QTreeWidget* tree) {
  int (QTreeView::*width)(int) const = &TreeWidth::sizeHintForColumn;
  return (tree->*width)(0);
}

// Why the widget's text does not fit it, or nothing when it fits.
std::optional<std::string> textCut(QWidget* w) {
  auto tooWide = [](const QString& text, const QFontMetrics& fm, int room) -> std::optional<std::string> {
    const int need = fm.boundingRect(QRect(0, 0, 10000, 10000), 0, text).width();
    if (text.isEmpty() || need <= room) return std::nullopt;
    return "\"" + text.toStdString() + "\" needs " + std::to_string(need) + " of " + std::to_string(room);
  };
  if (auto* label = qobject_cast<QLabel*>(w))
    return tooWide(label->text(), label->fontMetrics(), label->contentsRect().width());
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    if (!button->icon().isNull()) return std::nullopt;  // a picture item
    // The room the style leaves inside the button's frame.
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    return tooWide(button->text(), button->fontMetrics(), inside.width());
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const QMargins m = edit->textMargins();
    return tooWide(edit->text(), edit->fontMetrics(), edit->width() - 8 - m.left() - m.right());
  }
  if (auto* ring = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox opt;
    opt.initFrom(ring);
    opt.editable = ring->isEditable();
    const QRect field = ring->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, ring);
    return tooWide(ring->currentText(), ring->fontMetrics(), field.width());
  }
  if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) {
    // The box draws its text smaller where it would not fit: it fits in
    // the box's own font.
    auto* edit = box->findChild<QLineEdit*>();
    if (!edit) return std::nullopt;
    if (auto cut = tooWide(edit->text(), box->fontMetrics(), edit->width() - 2)) return cut;
    return std::nullopt;
  }
  if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
    if (tree->horizontalScrollBar()->isVisible()) return "the tree scrolls sideways";
    const int need = itemsWidth(tree);
    if (need > tree->viewport()->width())
      return "the tree's items need " + std::to_string(need) + " of " + std::to_string(tree->viewport()->width());
    return std::nullopt;
  }
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
    if (box->horizontalScrollBar()->isVisible()) return "the text box scrolls sideways";
    return std::nullopt;
  }
  return std::nullopt;
}

// The window's controls that show: none overlaps another (but the pairs
// allowed), the texts of the controls on the panels `fitted` fit them, and
// the tick labels and axis names of its graphs neither overlap nor stand
// out of their graph.
// The toolbar strips size their items by their template tables: they are
// looked at for overlaps only.
void expectTidy(int panel, const std::set<Pair>& allowed, const std::set<int>& fitted) {
  QWidget* top = ui::qt::widgetForPanel(panel);
  ASSERT_NE(top, nullptr);
  std::vector<Shown> shown;
  collect(panel, top, shown);
  EXPECT_FALSE(shown.empty());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& a = shown[i];
    if (fitted.count(a.panel))
      if (auto cut = textCut(a.widget)) ADD_FAILURE() << a.name << ": " << *cut;
    for (std::size_t k = i + 1; k < shown.size(); ++k) {
      const Shown& b = shown[k];
      if (!a.rect.intersects(b.rect) || allowed.count({{a.panel, a.ctrl}, {b.panel, b.ctrl}})) continue;
      ADD_FAILURE() << a.name << " and " << b.name << " overlap: (" << a.rect.x() << "," << a.rect.y() << " "
                    << a.rect.width() << "x" << a.rect.height() << ") (" << b.rect.x() << "," << b.rect.y() << " "
                    << b.rect.width() << "x" << b.rect.height() << ")";
    }
  }
  for (const std::string& fault : axisTextFaultsIn(panel)) ADD_FAILURE() << fault;
}

// Every control and label of the window that shows lies whole inside it:
// none is cut at the window's edge.
void expectWhole(int panel) {
  QWidget* top = ui::qt::widgetForPanel(panel);
  ASSERT_NE(top, nullptr);
  std::vector<Shown> shown;
  collect(panel, top, shown);
  for (const Shown& a : shown) {
    const QRect whole(a.widget->mapTo(top, QPoint(0, 0)), a.widget->size());
    EXPECT_EQ(a.rect, whole) << a.name << " is cut at (" << a.rect.x() << "," << a.rect.y() << " " << a.rect.width()
                             << "x" << a.rect.height() << ")";
  }
}

// The panel's rectangle in its parent's client area.
QRect placeOf(int panel) {
  QWidget* w = ui::qt::widgetForPanel(panel);
  return w ? w->geometry() : QRect();
}

void grab(int panel, const std::string& name) {
  EXPECT_TRUE(ui::qt::grabPanel(panel, picturePath(name.c_str()))) << name;
}

std::string textOf(int panel, int ctrl) {
  std::string s;
  ui::getCtrlVal(panel, ctrl, s);
  return s;
}

// The panel on the stand above, in the language the operator stored (0
// Russian, 1 English).
class ServiceWindowsQt : public QtPanelTest {
 protected:
  void SetUp() override {
    QtPanelTest::SetUp();
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig = v;
  }
  void start(int lang) {
    language = lang;
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    std::filesystem::create_directories(dir / "config" / "kivo");
    std::ofstream(dir / "config" / "kivo" / "language.ini") << "[DEFINES]\nLanguage = " << lang << "\n";
    tbSetLanguageFile(KIVO_LWL);
    std::string error;
    std::optional<sim::Stand> stand = sim::readStandText(kStand, &error);
    ASSERT_TRUE(stand) << error;
    startPanel(std::move(*stand));
    if (HasFatalFailure()) return;
    ASSERT_EQ(g->language, lang);
  }
  void TearDown() override {
    QtPanelTest::TearDown();
    tbSetLanguageFile({});
    if (savedConfig)
      setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  std::string name(const std::string& base) const { return base + (language ? "_en" : "") + ".png"; }
  // A function window opened from the time graph's pull-down.
  void show(int item) {
    MFUNCallback(g->mfuncMenuBar, item, g, 0);
    ui::processDrawEvents();
  }

  // Channel signal k onto the time graph, as the operator brings it with
  // its button on the control panel.
  void bringChannel(int k) {
    SignalRec* s = &g->signalPool[SIGNAL_CHANNEL][k];
    ASSERT_GT(s->chButton, 0);
    ui::setCtrlVal(g->armPanel, s->chButton, 1);
    CHCallback(g->armPanel, s->chButton, ui::EVENT_COMMIT, nullptr, 0, 0);
  }

  int language = 0;
  std::optional<std::string> savedConfig;
};

class UtilitiesQt : public ServiceWindowsQt, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ServiceWindowsQt::SetUp();
    if (!HasFatalFailure()) start(GetParam());
  }
};

TEST_P(UtilitiesQt, TheGeneratorWindowInEachMode) {
  // C1 on the time graph, as the operator brings it with its button: the
  // mode and connection rings take choices from then on.
  SignalRec* c1 = &g->signalPool[SIGNAL_CHANNEL][0];
  ui::setCtrlVal(g->armPanel, c1->chButton, 1);
  CHCallback(g->armPanel, c1->chButton, ui::EVENT_COMMIT, nullptr, 0, 0);
  show(gp_uir::MFUNC_1_GNR);
  const ToolItem& ring = g->tbGnr[3];
  const ToolItem& connection = g->tbGnr[4];
  ASSERT_GT(ring.valuePanel, 0);
  auto* modeRing = qobject_cast<QComboBox*>(ui::qt::widgetForControl(ring.valuePanel, ring.valueCtrl));
  QWidget* connectionRing = ui::qt::widgetForControl(connection.valuePanel, connection.valueCtrl);
  ASSERT_NE(modeRing, nullptr);
  ASSERT_NE(connectionRing, nullptr);
  const QRect window(QPoint(0, 0), ui::qt::widgetForPanel(g->gnrPanel)->size());
  const QRect strip = placeOf(g->bpGnr->toolbarPanel);
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, mode);
    MGnrCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
    ui::processDrawEvents();
    grab(g->gnrPanel, name("kivo_GNR_" + std::to_string(mode)));
    EXPECT_EQ(modeRing->currentIndex(), mode);
    EXPECT_TRUE(modeRing->isEnabled());
    // No connection while the generator is off.
    EXPECT_EQ(connectionRing->isEnabled(), mode != 0);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(gnrSubPanel(m) > 0, m == mode) << m;
    const int sub = gnrSubPanel(mode);
    if (sub > 0) {
      // The mode's sub-panel stands under the toolbar strip, whole inside
      // the window, its top left at 25, 3.
      const QRect at = placeOf(sub);
      EXPECT_EQ(at.topLeft(), QPoint(3, 25));
      EXPECT_TRUE(window.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
      EXPECT_GT(at.top(), strip.bottom());
      EXPECT_TRUE(ui::qt::widgetForPanel(sub)->isVisible());
    }
    // The mode and connection rings show their chosen texts whole.
    expectTidy(g->gnrPanel, overlays(g->tbGnr, 8), {g->gnrPanel, sub, ring.valuePanel, connection.valuePanel});
  }
}

TEST_P(UtilitiesQt, TheTemperatureWindowAfterAPoll) {
  show(gp_uir::MFUNC_1_TMP);
  const ToolItem& poll = g->tbTmp[2];
  TMPCallback(poll.toolbar, poll.position, ui::EVENT_COMMIT, g, 0, 0);
  ui::processDrawEvents();
  grab(g->tmpPanel, name("kivo_TMP"));
  const int boxes[6] = {gp_uir::TMP_RING1_1, gp_uir::TMP_RING1_2, gp_uir::TMP_RING2_1,
                        gp_uir::TMP_RING2_2, gp_uir::TMP_RING3_1, gp_uir::TMP_RING3_2};
  for (int i = 0; i < 6; ++i) {
    auto* box = qobject_cast<QAbstractSpinBox*>(ui::qt::widgetForControl(g->tmpPanel, boxes[i]));
    ASSERT_NE(box, nullptr) << i;
    EXPECT_EQ(box->text().toStdString(), QString::number(kTemperatures[i], 'f', 2).toStdString()) << i;
  }
  expectTidy(g->tmpPanel, overlays(g->tbTmp, 6), {g->tmpPanel});
}

TEST_P(UtilitiesQt, TheVersionWindow) {
  MInstrCallback(g->mainMenuBar, gp_uir::MENU_HLP_VRS, nullptr, 0);
  ui::processDrawEvents();
  ASSERT_TRUE(ui::panelShown(g->aboutPanel));
  grab(g->aboutPanel, name("kivo_ABOUT"));
  EXPECT_EQ(textOf(g->aboutPanel, gp_uir::ABOUT_SOFT_VERSION), "1.0.6");
  EXPECT_FALSE(textOf(g->aboutPanel, gp_uir::ABOUT_DRVR_VERSION).empty());
  EXPECT_FALSE(textOf(g->aboutPanel, gp_uir::ABOUT_DRVR_VERSION_2).empty());
  auto* soft = qobject_cast<QLineEdit*>(ui::qt::widgetForControl(g->aboutPanel, gp_uir::ABOUT_SOFT_VERSION));
  ASSERT_NE(soft, nullptr);
  EXPECT_EQ(soft->text().toStdString(), "1.0.6");
  expectTidy(g->aboutPanel, {}, {g->aboutPanel});
}

// The control panel with both channels on the time graph, in the
// amplitude-and-phase mode (its two switches in place of the range ring)
// and back in volts mode: every text whole, nothing over the channel
// buttons, nothing cut at the panel's edges.
TEST_P(UtilitiesQt, TheControlPanelInEachWorkingMode) {
  for (int k : {0, 1}) bringChannel(k);
  const ToolItem& ring = g->graphs[GRAPH_TIME].toolbar[14];
  ASSERT_GT(ring.valuePanel, 0);
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, mode);
    ProcREJIM(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
    ui::processDrawEvents();
    grab(g->armPanel, name(mode ? "kivo_ARM_AP" : "kivo_ARM"));
    for (int ctrl : {gp_uir::ARM_B1, gp_uir::ARM_B2, gp_uir::ARM_VOLT})
      EXPECT_EQ(ui::qt::widgetForControl(g->armPanel, ctrl)->isVisible(), (ctrl == gp_uir::ARM_VOLT) == (mode == 0))
          << ctrl;
    expectTidy(g->armPanel, {}, {g->armPanel});
    expectWhole(g->armPanel);
  }
}

// The time graph's cursor-binding window with C1 and C2 on the graph: its
// title whole in its strip, its heading and close button, and under them
// the two lists wide and high enough for their seven rows, each row's
// label beside it.
TEST_P(UtilitiesQt, TheCursorBindingWindow) {
  for (int k : {0, 1}) bringChannel(k);
  const GraphRec& time = g->graphs[GRAPH_TIME];
  bp_displayBP(time.pcrsNode);
  ui::processDrawEvents();
  ASSERT_TRUE(ui::panelShown(time.pcrsPanel));
  grab(time.pcrsPanel, name("kivo_PCRS"));
  QWidget* window = ui::qt::widgetForPanel(time.pcrsPanel);
  ASSERT_NE(window, nullptr);
  // The title strip leaves 6 pixels either side of its bold title, inside
  // the window's frame of 2.
  QFont bold = window->font();
  bold.setBold(true);
  const int title = QFontMetrics(bold).horizontalAdvance(window->windowTitle());
  EXPECT_LE(title + 2 * 6 + 2 * 2, window->width()) << window->windowTitle().toStdString();
  expectTidy(time.pcrsPanel, {}, {time.pcrsPanel});
  expectWhole(time.pcrsPanel);
  const int labels[7] = {gp_uir::PK_STRING1, gp_uir::PK_STRING2, gp_uir::PK_STRING3, gp_uir::PK_STRING4,
                         gp_uir::PK_STRING5, gp_uir::PK_STRING6, gp_uir::PK_STRING7};
  for (int list : {gp_uir::PK_RADIOGROUP1, gp_uir::PK_RADIOGROUP2}) {
    SCOPED_TRACE(list);
    auto* tree = qobject_cast<QTreeWidget*>(ui::qt::widgetForControl(time.pkPanel, list));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 7);
    const QRect inside = tree->contentsRect();
    EXPECT_LE(itemsWidth(tree), inside.width());
    // Rows and labels in the coordinates of the panel that holds them.
    QWidget* pk = tree->parentWidget();
    const QPoint origin = tree->viewport()->mapTo(pk, QPoint(0, 0));
    for (int i = 0; i < 7; ++i) {
      const QRect row = tree->visualItemRect(tree->topLevelItem(i)).translated(origin);
      EXPECT_LE(row.bottom(), tree->mapTo(pk, inside.bottomLeft()).y()) << i;
      // The row's label stands left of the lists, level with the row.
      QWidget* label = ui::qt::widgetForControl(time.pkPanel, labels[i]);
      ASSERT_EQ(label->parentWidget(), pk);
      const QPoint middle = label->mapTo(pk, QPoint(label->width(), label->height() / 2));
      EXPECT_LT(middle.x(), tree->geometry().left()) << i;
      EXPECT_TRUE(middle.y() >= row.top() && middle.y() <= row.bottom()) << i << ": " << middle.y() << " in "
                                                                            << row.top() << ".." << row.bottom();
    }
  }
}

// What a screen reader reads in the main window with every function window
// open: each control an operator works or reads is named, never by a
// constant of the panel resource, and in the session's language; the
// control panel's switches, knobs and lamps by the texts beside them or
// their tool tips, the windows by their titles, and the three cursor tools,
// whose English tool tips are one, apart.
TEST_P(UtilitiesQt, EveryShownControlIsNamedByWhatTheOperatorReads) {
  for (int item : {gp_uir::MFUNC_1_FFT, gp_uir::MFUNC_1_GST, gp_uir::MFUNC_1_MSR, gp_uir::MFUNC_1_IMP,
                   gp_uir::MFUNC_1_GNR, gp_uir::MFUNC_1_TMP, gp_uir::MFUNC_1_TST, gp_uir::MFUNC_1_LOG})
    show(item);
  std::set<std::string> constants;
  for (const ui::PanelDef& p : gp_uir::resource().panels) {
    constants.insert(p.constant);
    for (const ui::CtrlDef& c : p.controls) constants.insert(c.constant);
  }
  QWidget* main = ui::qt::widgetForPanel(g->mainPanel);
  ASSERT_NE(main, nullptr);
  const std::set<QAccessible::Role> operated = {
      QAccessible::Button,   QAccessible::CheckBox,    QAccessible::SpinBox,     QAccessible::ComboBox,
      QAccessible::Slider,   QAccessible::ProgressBar, QAccessible::EditableText, QAccessible::Table,
      QAccessible::Tree,     QAccessible::List,        QAccessible::PageTab,     QAccessible::ToolBar};
  std::map<QString, std::vector<QString>> byName;  // name -> roles, of the items in the tool columns
  int seen = 0;
  for (QWidget* w : main->findChildren<QWidget*>()) {
    // The parts of a table or list (its corner button, its scroll bars)
    // are read through the table.
    if (!w->isVisibleTo(main) || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a) continue;
    const QString name = a->text(QAccessible::Name);
    // English texts may be the words the constants were made of ("WAIT",
    // "EXIT"): only a Russian session tells a constant from a text.
    EXPECT_FALSE(language == 0 && constants.count(name.toStdString()) && !name.isEmpty())
        << "named by its constant: " << name.toStdString() << " (" << w->objectName().toStdString() << ")";
    if (!operated.count(a->role()) || a->role() == QAccessible::ToolBar) continue;
    ++seen;
    EXPECT_FALSE(name.trimmed().isEmpty()) << "unnamed: " << w->objectName().toStdString();
  }
  EXPECT_GT(seen, 100) << "the windows' controls";
  auto nameOf = [](int panel, int ctrl) { return ui::qt::widgetForControl(panel, ctrl)->accessibleName().toStdString(); };
  const bool en = language != 0;
  EXPECT_EQ(nameOf(g->armPanel, gp_uir::ARM_AUTO), en ? "CYCL." : "ЦИКЛ.");
  EXPECT_EQ(nameOf(g->armPanel, gp_uir::ARM_AUTOTRIG), en ? "AUTO / NORM" : "АВТО / ЖДУЩ");
  EXPECT_EQ(nameOf(g->armPanel, gp_uir::ARM_WAIT), en ? "WAIT" : "ОЖИД");
  EXPECT_EQ(nameOf(g->armPanel, gp_uir::ARM_TIME), en ? "Measuring time" : "Время измерения");
  EXPECT_EQ(nameOf(g->armPanel, gp_uir::ARM_TOGGLEBUTTON_7), en ? "SET. INIT." : "УСТ. НАЧ.");
  EXPECT_EQ(ui::qt::widgetForPanel(g->armPanel)->accessibleName().toStdString(),
            en ? "Control panel" : "Панель управления");
  EXPECT_EQ(ui::qt::widgetForPanel(g->msrPanel)->accessibleName().toStdString(),
            en ? "Signal measurements" : "Измерение сигналов");
  std::set<std::string> tools;
  for (int row : {6, 7, 8}) {
    const ToolItem& tool = g->graphs[0].tools[row];
    tools.insert(nameOf(tool.valuePanel, tool.valueCtrl));
  }
  EXPECT_EQ(tools.size(), 3u) << "the cursor tools share a name";
  // Through the accessibility tree as a screen reader walks it: no two
  // controls of a window (a titled panel, but for the parts of one: the
  // tool columns' backing, a number box), its toolbars' items among them,
  // share a name, whatever their roles.
  const std::set<QString> parts = {"Подложка", "Параметр", "Backing", "Parameter"};
  std::map<std::pair<QString, QString>, std::vector<int>> named;  // (window, name) -> roles
  std::set<QString> reached;
  auto walk = [&](auto&& self, QAccessibleInterface* a, QString window) -> void {
    if (!a || a->state().invisible) return;
    const QString name = a->text(QAccessible::Name);
    reached.insert(name);
    if (operated.count(a->role()) && a->role() != QAccessible::ToolBar && !name.isEmpty())
      named[{window, name}].push_back(a->role());
    if (a->role() == QAccessible::Client && !name.isEmpty() && !parts.count(name) && a->childCount() > 0)
      window = name;
    for (int i = 0; i < a->childCount(); ++i) self(self, a->child(i), window);
  };
  walk(walk, QAccessible::queryAccessibleInterface(main), QString());
  for (const auto& [at, roles] : named)
    EXPECT_EQ(roles.size(), 1u) << roles.size() << " controls (roles " << ::testing::PrintToString(roles) << ") of " << at.first.toStdString() << " are named "
                                << at.second.toStdString();
  EXPECT_TRUE(reached.count(en ? "Bind the cursors to a signal" : "Привязка курсоров к сигналу"));
}

INSTANTIATE_TEST_SUITE_P(Languages, UtilitiesQt, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "English" : "Russian"; });

// The check window and its log have no English texts of their own: their
// tree and lines are the program's Russian ones.
using ChecksQt = ServiceWindowsQt;

TEST_F(ChecksQt, TheCheckTreeAfterARunAndTheLogItWrote) {
  start(0);
  if (HasFatalFailure()) return;
  show(gp_uir::MFUNC_1_TST);
  show(gp_uir::MFUNC_1_LOG);
  // The group, the self test and "ОК отключен 1" ticked; the other two not.
  enum { kGroup, kSelf, kOk1, kOk2, kOk3 };
  for (int item = kGroup; item <= kOk3; ++item)
    ui::setTreeItemAttribute(g->tstPanel, gp_uir::TST_TEST, item, ui::ATTR_MARK_STATE, item <= kOk1 ? 1 : 0);
  // The operator answers the wiring question "Да"; any other popup is
  // closed, so that the run ends (and the titles below tell of it).
  std::vector<std::string> asked;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked.push_back(box->windowTitle().toStdString());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("Да")) return b->click();
    box->done(0);
  });
  answer.start(10);
  const ToolItem& run = g->tbTst[2];
  TSTCallback(run.toolbar, run.position, ui::EVENT_COMMIT, g, 0, 0);
  answer.stop();
  ui::processDrawEvents();
  EXPECT_EQ(asked, std::vector<std::string>{"   Проверка \"ОК отключен 1\""});

  grab(g->tstPanel, "kivo_TST.png");
  auto image = [&](int item) {
    int v = -2;
    ui::getTreeItemAttribute(g->tstPanel, gp_uir::TST_TEST, item, ui::ATTR_IMAGE_INDEX, v);
    return v;
  };
  EXPECT_EQ(image(kSelf), 1);  // "отказ": the cables are plugged
  EXPECT_EQ(image(kOk1), 0);   // "норма"
  EXPECT_EQ(image(kOk2), -1);
  auto* tree = qobject_cast<QTreeWidget*>(ui::qt::widgetForControl(g->tstPanel, gp_uir::TST_TEST));
  ASSERT_NE(tree, nullptr);
  QTreeWidgetItem* self = tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr;
  ASSERT_NE(self, nullptr);
  EXPECT_FALSE(self->icon(0).isNull());
  EXPECT_EQ(self->checkState(0), Qt::Checked);
  EXPECT_EQ(tree->topLevelItem(0)->child(2)->checkState(0), Qt::Unchecked);
  expectTidy(g->tstPanel, overlays(g->tbTst, 8), {g->tstPanel});

  grab(g->logPanel, "kivo_LOG.png");
  auto* log = qobject_cast<QPlainTextEdit*>(ui::qt::widgetForControl(g->logPanel, gp_uir::LOG_LOG));
  ASSERT_NE(log, nullptr);
  const QString text = log->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Самоконтроль: отключите кабели от входов"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Тест \"ОК отключен 1\": норма"))) << text.toStdString();
  EXPECT_GE(log->blockCount(), 6);
  expectTidy(g->logPanel, overlays(g->tbLog, 5), {g->logPanel});
}

}  // namespace
