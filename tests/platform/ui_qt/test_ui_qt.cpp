// The Qt backend offscreen: a small panel rendered as widgets, operated
// through Qt as a person would (clicks, typing, ticks, menu picks), and the
// model and the callbacks checked afterwards.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/graph.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "drawn_texts.h"
#include "picture_ink.h"
#include "ui_qt/qt_backend.h"

namespace {

struct Seen {
  std::string who;
  int event;
  int data1;
  int data2;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << s.who << " event " << s.event << " (" << s.data1 << ", " << s.data2 << ")";
}

std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

int Record(int panel, int ctrl, int event, void*, int d1, int d2) {
  seen().push_back({ui::panelConstant(panel) + "." + std::to_string(ctrl), event, d1, d2});
  return 0;
}
int RecordPanel(int panel, int event, void*, int d1, int d2) {
  seen().push_back({ui::panelConstant(panel), event, d1, d2});
  return 0;
}
void RecordMenu(int, int item, void*, int) { seen().push_back({"menu", item, 0, 0}); }

// Controls of MAIN, by id.
enum { START = 2, HALT, LEVEL, CHECKS, LOG, TAB, VOLTS };
// Controls of IMAGES.
enum { IMG_CH = 2, IMG_CHH, IMG_EXIT, IMG_SPLITTER, IMG_KNOB };

const ui::Resource& resource() {
  using namespace ui;
  static const Resource res{
      .name = "qt_test.uir",
      .panels =
          {
              {.constant = "MAIN",
               .title = "Проверка модуля",
               .top = 60, .left = 60, .height = 330, .width = 470,
               .callback = "RecordPanel",
               .controls =
                   {
                       {.constant = "START", .kind = Kind::CommandButton, .label = "Пуск",
                        .top = 10, .left = 10, .width = 90, .height = 26, .callback = "Record"},
                       {.constant = "HALT", .kind = Kind::CommandButton, .label = "Стоп",
                        .top = 10, .left = 110, .width = 90, .height = 26, .callback = "Record",
                        .attrs = {{ATTR_BACK_COLOR, 0xFF6060}}},
                       {.constant = "LEVEL", .kind = Kind::Numeric, .label = "Уровень, мВ", .value = 5,
                        .top = 64, .left = 10, .width = 90, .callback = "Record",
                        .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 20}}},
                       {.constant = "CHECKS", .kind = Kind::Tree, .label = "Проверки",
                        .top = 116, .left = 10, .width = 190, .height = 70, .callback = "Record"},
                       {.constant = "LOG", .kind = Kind::TextBox, .label = "Протокол",
                        .value = std::string("Протокол проверки: НОРМА"),
                        .top = 26, .left = 220, .width = 240, .height = 160},
                       {.constant = "TAB", .kind = Kind::Tab, .top = 200, .left = 10, .width = 450,
                        .height = 120, .callback = "Record", .pages = {"PAGE_SET", "PAGE_RES"}},
                       {.constant = "VOLTS", .kind = Kind::Numeric, .label = "Уровень, В", .value = 0.0,
                        .top = 64, .left = 110, .width = 100, .callback = "Record",
                        .attrs = {{ATTR_MIN_VALUE, -1.25}, {ATTR_MAX_VALUE, 1.25}, {ATTR_PRECISION, 3}}},
                   }},
              {.constant = "DLG",
               .title = "Подтверждение",
               .top = 120, .left = 120, .height = 80, .width = 200,
               .controls = {{.constant = "OK", .kind = Kind::CommandButton, .label = "Применить",
                             .top = 20, .left = 50, .width = 100, .height = 26, .callback = "Record"}}},
              {.constant = "EDITS",
               .title = "Ввод",
               .top = 80, .left = 80, .height = 200, .width = 300,
               .controls =
                   {
                       {.constant = "MODE", .kind = Kind::Ring, .label = "Режим", .top = 20, .left = 10,
                        .width = 120, .callback = "Record", .items = {{"прямой", 1}, {"обратный", 2}}},
                       {.constant = "RANGE", .kind = Kind::ListBox, .label = "Диапазон", .top = 20,
                        .left = 150, .width = 120, .height = 60, .callback = "Record",
                        .items = {{"1 В", 1}, {"10 В", 10}}},
                       {.constant = "NAME", .kind = Kind::String, .label = "Оператор", .value = std::string(""),
                        .top = 110, .left = 10, .width = 120, .callback = "Record",
                        .attrs = {{ATTR_MAX_ENTRY_LENGTH, 5}}},
                       {.constant = "ARM", .kind = Kind::ToggleButton, .label = "Взвод", .top = 110,
                        .left = 150, .width = 120, .height = 26, .callback = "Record",
                        .attrs = {{ATTR_ON_TEXT, std::string("Взведено")}}},
                   }},
              // a child panel over MAIN, and one without a title bar
              {.constant = "SUB",
               .title = "Дочерняя панель",
               .top = 60, .left = 210, .height = 90, .width = 200,
               .controls = {{.constant = "SUB_OK", .kind = Kind::CommandButton, .label = "Готово",
                             .top = 30, .left = 50, .width = 100, .height = 26}}},
              {.constant = "ROW",
               .title = "Строка",
               .top = 250, .left = 300, .height = 30, .width = 150,
               .attrs = {{ATTR_TITLEBAR_VISIBLE, 0}}},
              {.constant = "LOOK",
               .title = "Вид",
               .top = 100, .left = 100, .height = 200, .width = 420,
               .controls =
                   {
                       {.constant = "PLATE", .kind = Kind::Picture, .top = 10, .left = 10, .width = 64,
                        .height = 28, .attrs = {{ATTR_IMAGE_NAME, std::string("plate:КИВО")}}},
                       {.constant = "TRACE", .kind = Kind::Picture, .top = 10, .left = 90, .width = 40,
                        .height = 28, .attrs = {{ATTR_IMAGE_NAME, std::string("trace")}}},
                       {.constant = "BLANK", .kind = Kind::Picture, .top = 10, .left = 150, .width = 40,
                        .height = 28},
                       {.constant = "UNKNOWN", .kind = Kind::Picture, .top = 10, .left = 210, .width = 40,
                        .height = 28, .attrs = {{ATTR_IMAGE_NAME, std::string("no such image")}}},
                       {.constant = "HEADER", .kind = Kind::TextMessage,
                        .value = std::string("Имя                  Ж                Ж"), .top = 50, .left = 10,
                        .width = 400, .height = 18},
                       {.constant = "ROWS", .kind = Kind::ListBox, .top = 70, .left = 10, .width = 400,
                        .height = 120},
                   }},
              // controls that other panels copy at run time; never shown
              {.constant = "IMAGES",
               .controls =
                   {
                       {.constant = "CH", .kind = Kind::ToggleButton, .label = "1", .width = 30,
                        .height = 20, .callback = "Record"},
                       {.constant = "CHH", .kind = Kind::CommandButton, .label = "ch", .width = 30,
                        .height = 20, .callback = "Record"},
                       {.constant = "EXIT", .kind = Kind::PictureButton, .width = 24, .height = 24,
                        .callback = "Record", .attrs = {{ATTR_IMAGE_NAME, std::string("icon:CLOSE")}}},
                       {.constant = "SPLITTER", .kind = Kind::Splitter, .width = 60, .height = 6,
                        .callback = "Record"},
                       {.constant = "KNOB", .kind = Kind::Slide, .value = 0.25, .width = 100, .height = 20,
                        .callback = "Record", .attrs = {{ATTR_MIN_VALUE, 0.0}, {ATTR_MAX_VALUE, 1.0}}},
                   }},
              {.constant = "PAGE_SET", .title = "Настройки",
               .controls = {{.constant = "CYCLE", .kind = Kind::CheckBox, .label = "Циклически",
                             .top = 10, .left = 10, .callback = "Record"}},
               .tabPage = true},
              {.constant = "PAGE_RES", .title = "Результаты", .tabPage = true},
          },
      .menuBars = {{.constant = "MENUBAR",
                    .menus = {{.constant = "M_FILE",
                               .type = MenuType::Menu,
                               .label = "Файл",
                               .items = {{.constant = "M_FILE_SAVE", .label = "Сохранить протокол",
                                          .callback = "RecordMenu"}}},
                              {.constant = "M_HELP", .type = MenuType::Menu, .label = "Справка",
                               .callback = "RecordMenu"}}}},
      .callbacks = {.controls = {{"Record", Record}},
                    .panels = {{"RecordPanel", RecordPanel}},
                    .menus = {{"RecordMenu", RecordMenu}}},
  };
  return res;
}

class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::resetAll();
    ASSERT_TRUE(ui::qt::install());
    seen().clear();
    panel = ui::loadPanel(0, resource(), "MAIN");
    ASSERT_GT(panel, 0);
    bar = ui::loadMenuBar(panel, resource(), "MENUBAR");
    ASSERT_GT(bar, 0);
    ASSERT_EQ(ui::insertTreeItem(panel, CHECKS, ui::VAL_CHILD, -1, ui::VAL_LAST, "Память", 1), 0);
    ASSERT_EQ(ui::insertTreeItem(panel, CHECKS, ui::VAL_CHILD, -1, ui::VAL_LAST, "Генератор", 2), 1);
    ui::setTreeImages(panel, CHECKS, {"норма", "отказ"});
    ui::setTreeItemAttribute(panel, CHECKS, 0, ui::ATTR_IMAGE_INDEX, 0);
    ui::setTreeItemAttribute(panel, CHECKS, 1, ui::ATTR_IMAGE_INDEX, 1);
    ui::displayPanel(panel);
    window = ui::qt::widgetForPanel(panel);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    ui::resetAll();
    ui::setBackend(nullptr);
  }

  template <class W>
  W* widget(int ctrl, int onPanel = 0) {
    auto* w = qobject_cast<W*>(ui::qt::widgetForControl(onPanel ? onPanel : panel, ctrl));
    EXPECT_NE(w, nullptr) << "control " << ctrl;
    return w;
  }

  // What the callbacks got from the events the operator's actions queued.
  std::vector<Seen> dispatched() {
    ui::processSystemEvents();
    std::vector<Seen> out;
    out.swap(seen());
    return out;
  }

  int page(int index) {
    int h = 0;
    ui::getPanelHandleFromTabPage(panel, TAB, index, h);
    return h;
  }

  int panel = 0, bar = 0;
  QWidget* window = nullptr;
};

TEST_F(QtBackendTest, PanelBecomesAWindowWithTitleMenuBarAndNamedControls) {
  EXPECT_TRUE(window->isWindow());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QString("Проверка модуля"));
  EXPECT_EQ(window->accessibleName(), QString("Проверка модуля"));
  // The client area keeps its height below the menu band.
  EXPECT_EQ(window->geometry(), QRect(60, 60, 470, 330 + 22));
  auto* start = widget<QPushButton>(START);
  EXPECT_EQ(start->text(), QString("Пуск"));
  EXPECT_EQ(start->accessibleName(), QString("Пуск"));
  EXPECT_EQ(start->mapTo(window, QPoint(0, 0)), QPoint(10, 10 + 22));
  // A tab control says nothing of its own (its tabs name themselves); a
  // labelled control has its label above it.
  EXPECT_EQ(widget<QWidget>(TAB)->accessibleName(), QString());
  auto* levelLabel = window->findChild<QLabel*>("LEVEL_LABEL");
  ASSERT_NE(levelLabel, nullptr);
  EXPECT_EQ(levelLabel->text(), QString("Уровень, мВ"));
  EXPECT_EQ(levelLabel->geometry().bottom() + 1, widget<QSpinBox>(LEVEL)->geometry().top());
  auto* log = widget<QPlainTextEdit>(LOG);
  EXPECT_EQ(log->toPlainText(), QString("Протокол проверки: НОРМА"));
  EXPECT_TRUE(log->isReadOnly());
}

// What a screen reader reads: a toolbar item's tool tip, a graph's window
// title, a control's label or text, else its tool tip.
TEST_F(QtBackendTest, ControlsAreNamedByWhatTheOperatorReads) {
  const int tipped = ui::newCtrl(panel, ui::Kind::CommandButton, "", 200, 10);
  ui::setCtrlAttribute(panel, tipped, ui::ATTR_TOOLTIP_TEXT, std::string("Сброс панели"));
  const int labelled = ui::newCtrl(panel, ui::Kind::CommandButton, "  Пуск  ", 200, 60);
  ui::setCtrlAttribute(panel, labelled, ui::ATTR_TOOLTIP_TEXT, std::string("Начать измерение"));
  const int message = ui::newCtrl(panel, ui::Kind::TextMessage, "", 200, 120);
  ui::setCtrlVal(panel, message, std::string("ЗАПУСК"));
  const int toggle = ui::newCtrl(panel, ui::Kind::ToggleButton, "", 200, 200);
  ui::setCtrlAttribute(panel, toggle, ui::ATTR_OFF_TEXT, std::string("ВЫКЛ"));
  ui::setCtrlAttribute(panel, toggle, ui::ATTR_ON_TEXT, std::string("ВКЛ"));
  const int graph = ui::newCtrl(panel, ui::Kind::Graph, "", 230, 10);
  const int strip = ui::newPanel(panel, "", 0, 0, 24, 200);
  ui::setPanelAttribute(strip, ui::ATTR_TOOLBAR_STRIP, 1);
  const int item = ui::newCtrl(strip, ui::Kind::CommandButton, "Запуск:", 0, 0);
  ui::setCtrlAttribute(strip, item, ui::ATTR_TOOLTIP_TEXT, std::string("Параметры запуска"));
  struct Case {
    int panel, ctrl;
    QString name;
  } cases[] = {{panel, tipped, "Сброс панели"}, {panel, labelled, "Пуск"},
               {panel, message, "ЗАПУСК"},      {panel, toggle, "ВЫКЛ"},
               {panel, graph, "Проверка модуля"}, {strip, item, "Параметры запуска"}};
  for (const Case& c : cases) EXPECT_EQ(ui::qt::widgetForControl(c.panel, c.ctrl)->accessibleName(), c.name);
  // The names follow the texts and the title.
  ui::setCtrlVal(panel, toggle, 1);
  ui::setPanelAttribute(panel, ui::ATTR_TITLE, std::string("Осциллограмма"));
  EXPECT_EQ(ui::qt::widgetForControl(panel, toggle)->accessibleName(), QString("ВКЛ"));
  EXPECT_EQ(ui::qt::widgetForControl(panel, graph)->accessibleName(), QString("Осциллограмма"));
}

// A control with no text of its own is named by the texts beside it (the
// positions of a switch one under the other), a box laid over a toolbar
// item by the item's tool tip, and a name two controls share by the heading
// over each; frames, pictures and empty texts say nothing, and a text too
// far off is no control's.
TEST_F(QtBackendTest, ControlsWithoutTextsOfTheirOwnTakeTheTextsAroundThem) {
  const int p = ui::newPanel(0, "Панель управления", 100, 100, 300, 400);
  auto text = [p](const char* said, int top, int left, int width = 36) {
    const int t = ui::newCtrl(p, ui::Kind::TextMessage, "", top, left, width, 16);
    ui::setCtrlVal(p, t, std::string(said));
    return t;
  };
  auto twoPositions = [p](int top, int left) {
    const int s = ui::newCtrl(p, ui::Kind::Selector, "", top, left, 40, 22);
    ui::setCtrlAttribute(p, s, ui::ATTR_MIN_VALUE, 0);
    ui::setCtrlAttribute(p, s, ui::ATTR_MAX_VALUE, 1);
    return s;
  };
  const int cycle = twoPositions(10, 10);
  text("ЦИКЛ.", 12, 54);
  const int trigger = twoPositions(45, 10);
  text("АВТО", 38, 54);
  text("ЖДУЩ", 56, 54);
  const int reset = ui::newCtrl(p, ui::Kind::CommandButton, "", 100, 4, 24, 24);
  text("УСТ.", 103, 32);
  text("НАЧ.", 103, 70);
  const int lamp = ui::newCtrl(p, ui::Kind::IndicatorLight, "", 140, 10, 16, 16);
  text(" ЗАПУСК", 140, 30, 60);
  const int alone = ui::newCtrl(p, ui::Kind::Numeric, "", 170, 10, 88, 22);
  const int far = ui::newCtrl(p, ui::Kind::Numeric, "", 200, 10, 88, 22);
  text("мс", 200, 140);  // too far off to be its text
  const int frame = ui::newCtrl(p, ui::Kind::Decoration, "", 0, 0, 120, 90);
  const int picture = ui::newCtrl(p, ui::Kind::Picture, "", 230, 10, 20, 20);
  const int empty = ui::newCtrl(p, ui::Kind::TextMessage, "", 230, 40, 40, 16);
  text("Канал 1", 10, 200, 80);
  const int board1 = ui::newCtrl(p, ui::Kind::Numeric, "Плата", 50, 200, 88, 22);
  text("Канал 2", 90, 200, 80);
  const int board2 = ui::newCtrl(p, ui::Kind::Numeric, "Плата", 130, 200, 88, 22);
  // A toolbar strip with an item, and a number box panel over it.
  const int strip = ui::newPanel(p, "", 260, 0, 24, 300);
  ui::setPanelAttribute(strip, ui::ATTR_TOOLBAR_STRIP, 1);
  const int item = ui::newCtrl(strip, ui::Kind::String, "", 0, 50, 80, 24);
  ui::setCtrlAttribute(strip, item, ui::ATTR_TOOLTIP_TEXT, std::string("Время измерения, с"));
  const int numberBox = ui::newPanel(strip, "", 0, 0, 20, 76);
  const int box = ui::newCtrl(numberBox, ui::Kind::Numeric, "", 0, 0, 76, 20);
  // A face spelled letter by letter; a box labelled by its unit after the
  // text before it; two columns of one label under their headings, which
  // start left of them; a ring with nothing beside it.
  const int start = ui::newCtrl(p, ui::Kind::CommandButton, "С Т А Р Т", 10, 300, 90, 26);
  text("Напряжение", 50, 300, 60);
  const int volts = ui::newCtrl(p, ui::Kind::Numeric, " В", 48, 364, 30, 22);
  text("350 мВ", 90, 300, 40);
  text("1,25  В", 90, 350, 40);
  const int offset1 = ui::newCtrl(p, ui::Kind::Numeric, "dD0", 120, 310, 30, 22);
  const int offset2 = ui::newCtrl(p, ui::Kind::Numeric, "dD0", 120, 360, 30, 22);
  const int ring = ui::newCtrl(p, ui::Kind::Ring, "", 160, 300, 90, 22);
  ui::insertListItem(p, ring, -1, "ГНПТ", 1);
  // Fields in rows under one column heading: the row's text first.
  text("L1", 186, 330, 30);
  text("1 канал", 204, 300, 40);
  const int row1 = ui::newCtrl(p, ui::Kind::Numeric, "Np", 204, 344, 40, 20);
  text("2 канал", 230, 300, 40);
  const int row2 = ui::newCtrl(p, ui::Kind::Numeric, "Np", 230, 344, 40, 20);
  ui::displayPanel(p);
  ui::displayPanel(strip);
  ui::setPanelPos(numberBox, 1, 52);  // laid over the item once the strip stands
  ui::displayPanel(numberBox);
  struct Case {
    int panel, ctrl;
    QString name;
  } cases[] = {{p, cycle, "ЦИКЛ."},          {p, trigger, "АВТО / ЖДУЩ"},       {p, reset, "УСТ. НАЧ."},
               {p, lamp, "ЗАПУСК"},          {p, frame, ""},                     {p, picture, ""},
               {p, empty, ""},               {p, board1, "Канал 1, Плата"},      {p, board2, "Канал 2, Плата"},
               {numberBox, box, "Время измерения, с"},
               {p, start, "СТАРТ"},          {p, volts, "Напряжение, В"},
               {p, offset1, "350 мВ, dD0"},  {p, offset2, "1,25  В, dD0"},      {p, ring, "ГНПТ"},
               {p, row1, "1 канал, L1, Np"}, {p, row2, "2 канал, L1, Np"}};
  for (const Case& c : cases)
    EXPECT_EQ(ui::qt::widgetForControl(c.panel, c.ctrl)->accessibleName(), c.name) << c.name.toStdString();
  // With no text beside it a control keeps its constant (none here).
  EXPECT_EQ(ui::qt::widgetForControl(p, alone)->accessibleName(), QString());
  EXPECT_EQ(ui::qt::widgetForControl(p, far)->accessibleName(), QString());
  // The strip is a tool bar; a panel inside a window without a title of
  // its own says nothing.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ui::qt::widgetForPanel(strip))->role(), QAccessible::ToolBar);
  EXPECT_EQ(ui::qt::widgetForPanel(numberBox)->accessibleName(), QString());
  // A shared name comes apart once one of the two changes its label.
  ui::setCtrlAttribute(p, board2, ui::ATTR_LABEL_TEXT, std::string("АЦП"));
  EXPECT_EQ(ui::qt::widgetForControl(p, board1)->accessibleName(), QString("Плата"));
  EXPECT_EQ(ui::qt::widgetForControl(p, board2)->accessibleName(), QString("АЦП"));
}

// A toolbar item that does nothing is not on the accessibility bus: the
// picture or text before a number box, with neither a callback nor a
// pull-down, and the text field the box lies over. The box, a button with a
// callback and one that opens a pull-down stay; a field uncovered comes
// back.
TEST_F(QtBackendTest, ToolbarItemsThatDoNothingAreOffTheBus) {
  const int p = ui::newPanel(0, "Осциллограмма", 100, 100, 100, 400);
  const int strip = ui::newPanel(p, "", 0, 0, 24, 400);
  ui::setPanelAttribute(strip, ui::ATTR_TOOLBAR_STRIP, 1);
  auto item = [strip](ui::Kind kind, int left, int width, const char* tip) {
    const int c = ui::newCtrl(strip, kind, "", 0, left, width, 24);
    ui::setCtrlAttribute(strip, c, ui::ATTR_TOOLTIP_TEXT, std::string(tip));
    return c;
  };
  const int mark = item(ui::Kind::PictureButton, 0, 18, "Время измерения, с");
  const int field = item(ui::Kind::String, 18, 80, "Время измерения, с");
  const int unit = item(ui::Kind::CommandButton, 98, 24, "Предыстория, с");
  const int undo = item(ui::Kind::PictureButton, 122, 22, "Вернуть время");
  ui::installCtrlCallback(strip, undo, Record, nullptr);
  const int pulldown = item(ui::Kind::PictureButton, 144, 22, "Добавить сигнал");
  const int bar = ui::newMenuBar(0);
  ui::setCtrlAttribute(strip, pulldown, ui::ATTR_PULLDOWN_MENU, bar);
  const int numberBox = ui::newPanel(strip, "", 0, 0, 20, 76);
  const int box = ui::newCtrl(numberBox, ui::Kind::Numeric, "", 0, 0, 76, 20);
  ui::displayPanel(p);
  ui::displayPanel(strip);
  ui::setPanelPos(numberBox, 1, 20);
  ui::displayPanel(numberBox);
  // What a screen reader reaches from the window down.
  auto reached = [p] {
    std::set<QObject*> out;
    auto walk = [&out](auto&& self, QAccessibleInterface* a) -> void {
      if (!a) return;
      out.insert(a->object());
      for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* c = a->child(i);
        EXPECT_EQ(a->indexOfChild(c), i);
        self(self, c);
      }
    };
    walk(walk, QAccessible::queryAccessibleInterface(ui::qt::widgetForPanel(p)));
    return out;
  };
  auto widget = [strip](int c) -> QObject* { return ui::qt::widgetForControl(strip, c); };
  std::set<QObject*> on = reached();
  for (int idle : {mark, field, unit}) EXPECT_FALSE(on.count(widget(idle))) << idle;
  for (int working : {undo, pulldown}) EXPECT_TRUE(on.count(widget(working))) << working;
  EXPECT_TRUE(on.count(ui::qt::widgetForControl(numberBox, box)));
  EXPECT_EQ(ui::qt::widgetForControl(numberBox, box)->accessibleName(), QString("Время измерения, с"));
  // The box hidden, the field is what the operator types into again.
  ui::hidePanel(numberBox);
  EXPECT_TRUE(reached().count(widget(field)));
}

// The controls the view paints itself, as assistive technology works them:
// a two-position switch is a check box that the toggle action throws, a
// slide a slider whose value is set (a meter only shows it), a lamp a check
// box that shows whether it is lit. What they do reaches the model and the
// callback as the operator's edit; a dimmed one refuses.
TEST_F(QtBackendTest, SwitchesSlidesAndLampsAreWorkedThroughAccessibility) {
  const int p = ui::newPanel(0, "Панель управления", 100, 100, 200, 300);
  const int sw = ui::newCtrl(p, ui::Kind::Selector, "ЦИКЛ.", 20, 10, 40, 22);
  ui::setCtrlAttribute(p, sw, ui::ATTR_MIN_VALUE, 0);
  ui::setCtrlAttribute(p, sw, ui::ATTR_MAX_VALUE, 1);
  const int slide = ui::newCtrl(p, ui::Kind::Slide, "Уровень запуска", 60, 10, 100, 20);
  ui::setCtrlAttribute(p, slide, ui::ATTR_MIN_VALUE, -5.0);
  ui::setCtrlAttribute(p, slide, ui::ATTR_MAX_VALUE, 5.0);
  ui::setCtrlVal(p, slide, 0);
  const int meter = ui::newCtrl(p, ui::Kind::Slide, "Ход", 100, 10, 100, 20);
  ui::setCtrlAttribute(p, meter, ui::ATTR_CTRL_MODE, ui::VAL_INDICATOR);
  const int lamp = ui::newCtrl(p, ui::Kind::IndicatorLight, "ОЖИД", 140, 10, 16, 16);
  for (int c : {sw, slide, meter}) ui::installCtrlCallback(p, c, Record, nullptr);
  ui::displayPanel(p);
  dispatched();
  auto iface = [p](int ctrl) { return QAccessible::queryAccessibleInterface(ui::qt::widgetForControl(p, ctrl)); };
  const std::string at = ".";  // the run-time panel has no constant
  auto edit = [&at](int ctrl) {
    return std::vector<Seen>{{at + std::to_string(ctrl), ui::EVENT_VAL_CHANGED, 0, 0},
                             {at + std::to_string(ctrl), ui::EVENT_COMMIT, 0, 0}};
  };

  QAccessibleInterface* s = iface(sw);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->role(), QAccessible::CheckBox);
  EXPECT_TRUE(s->state().checkable);
  EXPECT_FALSE(s->state().checked);
  ASSERT_NE(s->actionInterface(), nullptr);
  EXPECT_TRUE(s->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  s->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(dispatched(), edit(sw));
  int on = 0;
  ui::getCtrlVal(p, sw, on);
  EXPECT_EQ(on, 1);
  EXPECT_TRUE(s->state().checked);
  ui::setCtrlAttribute(p, sw, ui::ATTR_DIMMED, 1);
  s->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(dispatched(), std::vector<Seen>{});
  ui::getCtrlVal(p, sw, on);
  EXPECT_EQ(on, 1) << "a dimmed switch is not thrown";

  QAccessibleInterface* v = iface(slide);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->role(), QAccessible::Slider);
  QAccessibleValueInterface* value = v->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toDouble(), -5.0);
  EXPECT_EQ(value->maximumValue().toDouble(), 5.0);
  EXPECT_EQ(value->minimumStepSize().toDouble(), 1.0);
  // An integer slide takes the whole number nearest to the value set.
  value->setCurrentValue(2.6);
  EXPECT_EQ(dispatched(), edit(slide));
  int level = 0;
  ui::getCtrlVal(p, slide, level);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(value->currentValue().toDouble(), 3.0);
  EXPECT_EQ(v->text(QAccessible::Value), QString("3"));
  // Increase steps it as the up arrow does: the key reaches the callback,
  // then the value moves by the increment.
  ASSERT_NE(v->actionInterface(), nullptr);
  v->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  std::vector<Seen> stepped = dispatched();
  for (const Seen& e : dispatched()) stepped.push_back(e);  // the events the step queued
  ASSERT_GE(stepped.size(), 2u);
  EXPECT_EQ(std::vector<Seen>(stepped.end() - 2, stepped.end()), edit(slide));
  ui::getCtrlVal(p, slide, level);
  EXPECT_EQ(level, 4);

  // A meter is read by its description; with no value interface the bus
  // offers it no increase or decrease, and no action moves it.
  ui::setCtrlAttribute(p, meter, ui::ATTR_MIN_VALUE, 0.0);
  ui::setCtrlAttribute(p, meter, ui::ATTR_MAX_VALUE, 400.0);
  ui::setCtrlVal(p, meter, 100.0);
  QAccessibleInterface* m = iface(meter);
  EXPECT_EQ(m->role(), QAccessible::ProgressBar);
  EXPECT_TRUE(m->state().readOnly);
  EXPECT_EQ(m->valueInterface(), nullptr);
  EXPECT_EQ(m->text(QAccessible::Description), QString("25 %"));
  const QStringList meterActions = m->actionInterface() ? m->actionInterface()->actionNames() : QStringList();
  EXPECT_FALSE(meterActions.contains(QAccessibleActionInterface::increaseAction())) << meterActions.join(",").toStdString();
  EXPECT_FALSE(meterActions.contains(QAccessibleActionInterface::decreaseAction()));
  double shown = 0;
  ui::getCtrlVal(p, meter, shown);
  EXPECT_EQ(shown, 100.0) << "a meter only shows its value";

  QAccessibleInterface* l = iface(lamp);
  EXPECT_EQ(l->role(), QAccessible::CheckBox);
  EXPECT_TRUE(l->state().readOnly);
  EXPECT_FALSE(l->state().checked);
  ui::setCtrlVal(p, lamp, 1);
  EXPECT_TRUE(l->state().checked);
  EXPECT_EQ(l->text(QAccessible::Name), QString("ОЖИД"));
}

// A window the window manager sizes or moves: the model takes the client
// area's geometry below the menu band, the panel's callback hears of the
// size, and the window stays where the window manager put it.
// A pull-down's menu, a pop-up of its own, is its button's child while it
// is open: a screen reader reads its entries and chooses one by its press
// action, which runs the entry's callback and closes the menu. The button
// tells what it shows chosen: its face text, or else the ticked entry.
TEST_F(QtBackendTest, APullDownsEntriesAreOnTheBusWhileItIsOpenAndPressChoosesOne) {
  const int p = ui::newPanel(0, "Параметры сигнала", 100, 100, 100, 300);
  const int strip = ui::newPanel(p, "", 0, 0, 24, 300);
  ui::setPanelAttribute(strip, ui::ATTR_TOOLBAR_STRIP, 1);
  const int range = ui::newCtrl(strip, ui::Kind::CommandButton, "10 дБм", 0, 0, 60, 24);
  ui::setCtrlAttribute(strip, range, ui::ATTR_TOOLTIP_TEXT, std::string("Выбор диапазона"));
  const int ranges = ui::newMenuBar(0);
  const int menu = ui::newMenu(ranges, "Диапазон", -1);
  const int low = ui::newMenuItem(ranges, menu, "0 дБм", -1, RecordMenu, nullptr);
  const int high = ui::newMenuItem(ranges, menu, "10 дБм", -1, RecordMenu, nullptr);
  ui::setCtrlAttribute(strip, range, ui::ATTR_PULLDOWN_MENU, ranges);
  ui::displayPanel(p);
  ui::displayPanel(strip);
  dispatched();
  QAccessibleInterface* b = QAccessible::queryAccessibleInterface(ui::qt::widgetForControl(strip, range));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->role(), QAccessible::ButtonMenu);
  EXPECT_TRUE(b->state().hasPopup);
  EXPECT_EQ(b->text(QAccessible::Name), QString("Выбор диапазона"));
  EXPECT_EQ(b->text(QAccessible::Description), QString("10 дБм"));
  EXPECT_EQ(b->childCount(), 0) << "a closed pull-down has no entries on the bus";
  ASSERT_NE(b->actionInterface(), nullptr);
  ASSERT_TRUE(b->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(b->childCount(), 1);
  QAccessibleInterface* m = b->child(0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(b->indexOfChild(m), 0);
  EXPECT_EQ(m->role(), QAccessible::PopupMenu);
  ASSERT_EQ(m->childCount(), 2);
  EXPECT_EQ(m->child(0)->text(QAccessible::Name), QString("0 дБм"));
  EXPECT_EQ(m->child(1)->text(QAccessible::Name), QString("10 дБм"));
  QAccessibleActionInterface* pick = m->child(0)->actionInterface();
  ASSERT_NE(pick, nullptr);
  ASSERT_TRUE(pick->actionNames().contains(QAccessibleActionInterface::pressAction()));
  pick->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"menu", low, 0, 0}}));
  EXPECT_EQ(b->childCount(), 0) << "the menu closes on a choice";
  // A picture on the button: the ticked entry is its choice.
  ui::setCtrlAttribute(strip, range, ui::ATTR_LABEL_TEXT, std::string());
  ui::setMenuBarAttribute(ranges, high, ui::ATTR_CHECKED, 1);
  EXPECT_EQ(b->text(QAccessible::Description), QString("10 дБм"));
}

// A ring is a combo box named as the control is, its choice its value and
// description, and its entries list items that the press action chooses as
// a click in the open list does; a dimmed ring offers them nothing.
TEST_F(QtBackendTest, ARingsEntriesAreChosenThroughTheBus) {
  const int p = ui::newPanel(0, "Панель управления", 100, 100, 100, 300);
  const int ring = ui::newCtrl(p, ui::Kind::Ring, "Источник запуска", 30, 10, 120, 22);
  for (const char* label : {"Программа", "Канал 1", "Канал 2"})
    ui::insertListItem(p, ring, -1, label, static_cast<int>(std::string(label).size()));
  ui::installCtrlCallback(p, ring, Record, nullptr);
  ui::displayPanel(p);
  dispatched();
  QAccessibleInterface* r = QAccessible::queryAccessibleInterface(ui::qt::widgetForControl(p, ring));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->role(), QAccessible::ComboBox);
  EXPECT_EQ(r->text(QAccessible::Name), QString("Источник запуска"));
  EXPECT_EQ(r->text(QAccessible::Description), QString("Программа"));
  ASSERT_EQ(r->childCount(), 3);
  QAccessibleInterface* second = r->child(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(r->indexOfChild(second), 1);
  EXPECT_EQ(second->parent(), r);
  EXPECT_EQ(second->role(), QAccessible::ListItem);
  EXPECT_EQ(second->text(QAccessible::Name), QString("Канал 1"));
  EXPECT_TRUE(r->child(0)->state().selected);
  EXPECT_FALSE(second->state().selected);
  ASSERT_NE(second->actionInterface(), nullptr);
  EXPECT_EQ(second->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  const std::string who = "." + std::to_string(ring);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_VAL_CHANGED, 0, 0}, {who, ui::EVENT_COMMIT, 0, 0}}));
  int index = -1;
  ui::getCtrlIndex(p, ring, index);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(second->state().selected);
  EXPECT_EQ(r->text(QAccessible::Description), QString("Канал 1"));
  // Dimmed, it offers its entries nothing, and a press would be refused.
  ui::setCtrlAttribute(p, ring, ui::ATTR_DIMMED, 1);
  EXPECT_TRUE(r->child(2)->actionInterface()->actionNames().isEmpty());
  r->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dispatched(), std::vector<Seen>{});
  ui::getCtrlIndex(p, ring, index);
  EXPECT_EQ(index, 1);
}

TEST_F(QtBackendTest, AWindowSizedFromOutsideReachesTheModelAndItsCallback) {
  dispatched();
  window->setGeometry(100, 80, 640, 480);
  QCoreApplication::processEvents();
  int top = 0, left = 0, height = 0, width = 0;
  ui::getPanelAttribute(panel, ui::ATTR_TOP, top);
  ui::getPanelAttribute(panel, ui::ATTR_LEFT, left);
  ui::getPanelAttribute(panel, ui::ATTR_HEIGHT, height);
  ui::getPanelAttribute(panel, ui::ATTR_WIDTH, width);
  EXPECT_EQ(top, 80);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(height, 480 - 22);
  EXPECT_EQ(width, 640);
  const auto events = dispatched();
  EXPECT_EQ(std::count(events.begin(), events.end(), Seen{"MAIN", ui::EVENT_PANEL_SIZE, 0, 0}), 1);
  EXPECT_EQ(window->geometry(), QRect(100, 80, 640, 480));
  // A move alone is no resize (move places the frame, around the client).
  window->move(120, 90);
  QCoreApplication::processEvents();
  ui::getPanelAttribute(panel, ui::ATTR_LEFT, left);
  ui::getPanelAttribute(panel, ui::ATTR_TOP, top);
  EXPECT_EQ(QPoint(left, top), window->geometry().topLeft());
  EXPECT_NE(left, 100);
  const auto moved = dispatched();
  EXPECT_EQ(std::count(moved.begin(), moved.end(), Seen{"MAIN", ui::EVENT_PANEL_SIZE, 0, 0}), 0);
}

TEST_F(QtBackendTest, ButtonClickRunsTheCallback) {
  QTest::mouseClick(widget<QPushButton>(START), Qt::LeftButton);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN.2", ui::EVENT_COMMIT, 0, 0}}));
}

TEST_F(QtBackendTest, ClicksTheModelWouldRefuseDoNothing) {
  auto* halt = widget<QPushButton>(HALT);
  ui::setCtrlAttribute(panel, HALT, ui::ATTR_DIMMED, 1);
  EXPECT_FALSE(halt->isEnabled());
  QTest::mouseClick(halt, Qt::LeftButton);
  EXPECT_TRUE(dispatched().empty());

  ui::setCtrlAttribute(panel, HALT, ui::ATTR_DIMMED, 0);
  ui::setCtrlAttribute(panel, HALT, ui::ATTR_CTRL_MODE, ui::VAL_INDICATOR);
  QTest::mouseClick(halt, Qt::LeftButton);
  EXPECT_TRUE(dispatched().empty());

  ui::setCtrlAttribute(panel, HALT, ui::ATTR_CTRL_MODE, ui::VAL_HOT);
  EXPECT_TRUE(halt->isEnabled());
  QTest::mouseClick(halt, Qt::LeftButton);
  EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(QtBackendTest, NumericEditSendsValueChangedThenCommit) {
  auto* level = widget<QSpinBox>(LEVEL);
  EXPECT_EQ(level->value(), 5);
  EXPECT_EQ(level->minimum(), 0);
  EXPECT_EQ(level->maximum(), 20);
  level->selectAll();
  QTest::keyClicks(level, "7");
  QTest::keyClick(level, Qt::Key_Return);
  const std::vector<Seen> both{{"MAIN.4", ui::EVENT_VAL_CHANGED, 0, 0}, {"MAIN.4", ui::EVENT_COMMIT, 0, 0}};
  EXPECT_EQ(dispatched(), both);
  int v = 0;
  ui::getCtrlVal(panel, LEVEL, v);
  EXPECT_EQ(v, 7);

  // An arrow step is an edit too.
  QTest::keyClick(level, Qt::Key_Up);
  EXPECT_EQ(dispatched(), both);
  ui::getCtrlVal(panel, LEVEL, v);
  EXPECT_EQ(v, 8);

  // A value the program sets is shown, and is no operator event.
  ui::setCtrlVal(panel, LEVEL, 12);
  EXPECT_EQ(level->value(), 12);
  ui::setCtrlAttribute(panel, LEVEL, ui::ATTR_MAX_VALUE, 10);
  EXPECT_EQ(level->maximum(), 10);
  EXPECT_EQ(level->value(), 10);
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(QtBackendTest, AClickOnAnArrowIsAClickWithTheSteppedValueThenACommit) {
  auto* level = widget<QSpinBox>(LEVEL);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  dispatched();
  QStyleOptionSpinBox opt;
  opt.initFrom(level);
  opt.rect = level->rect();
  opt.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
  opt.buttonSymbols = level->buttonSymbols();
  opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  const QPoint up = level->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, level).center();
  const QPoint down =
      level->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, level).center();
  const QPoint at = level->mapToParent(up);
  // What the callback sees: the event and the value the box holds then.
  static std::vector<std::pair<int, int>> held;
  held.clear();
  ui::installCtrlCallback(panel, LEVEL, [](int p, int c, int event, void* d, int d1, int d2) {
    int v = 0;
    ui::getCtrlVal(p, c, v);
    held.push_back({event, v});
    return Record(p, c, event, d, d1, d2);
  }, nullptr);
  QTest::mouseClick(level, Qt::LeftButton, {}, up);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN.4", ui::EVENT_LEFT_CLICK, at.y(), at.x()},
                                             {"MAIN.4", ui::EVENT_LEFT_CLICK_UP, at.y(), at.x()},
                                             {"MAIN.4", ui::EVENT_VAL_CHANGED, 0, 0},
                                             {"MAIN.4", ui::EVENT_COMMIT, 0, 0}}));
  EXPECT_EQ(held, (std::vector<std::pair<int, int>>{{ui::EVENT_LEFT_CLICK, 6},
                                                    {ui::EVENT_LEFT_CLICK_UP, 6},
                                                    {ui::EVENT_VAL_CHANGED, 6},
                                                    {ui::EVENT_COMMIT, 6}}));
  EXPECT_EQ(level->value(), 6);
  EXPECT_TRUE(level->hasFocus());
  QTest::mouseClick(level, Qt::LeftButton, {}, down);
  QTest::mouseClick(level, Qt::LeftButton, {}, down);
  dispatched();
  EXPECT_EQ(level->value(), 4) << "one step per click";
  ui::installCtrlCallback(panel, LEVEL, Record, nullptr);
}

TEST_F(QtBackendTest, ADoubleBelowItsDigitsShowsInEngineeringNotationAndKeepsItsValue) {
  auto* volts = widget<QDoubleSpinBox>(VOLTS);
  const struct {
    double v;
    const char* text;
  } shown[] = {{6.4e-9, "6.4e-9"}, {4e-10, "400e-12"}, {0.5, "0.500"}, {-1.0 / 3, "-0.333"}, {0.0, "0.000"}};
  for (const auto& c : shown) {
    ui::setCtrlVal(panel, VOLTS, c.v);
    EXPECT_EQ(volts->text(), QString(c.text)) << c.v;
    EXPECT_EQ(volts->value(), c.v) << "the box holds the value unrounded";
  }
  // Typed small values reach the model whole.
  ui::setCtrlVal(panel, VOLTS, 1.0);
  QTest::keyClick(volts, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(volts, "3.2e-9");
  QTest::keyClick(volts, Qt::Key_Return);
  dispatched();
  double v = 0;
  ui::getCtrlVal(panel, VOLTS, v);
  EXPECT_EQ(v, 3.2e-9);
  EXPECT_EQ(volts->text(), QString("3.2e-9"));
  // In a box too narrow for its text in its font, the text gets smaller
  // until it fits; with room again it has the box's font.
  auto* edit = volts->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  ui::setCtrlAttribute(panel, VOLTS, ui::ATTR_TEXT_POINT_SIZE, 14);
  ui::setCtrlAttribute(panel, VOLTS, ui::ATTR_WIDTH, 70);
  ui::setCtrlVal(panel, VOLTS, -1.23457e-7);
  EXPECT_LT(edit->font().pixelSize(), volts->font().pixelSize());
  EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(volts->text()), edit->width());
  ui::setCtrlAttribute(panel, VOLTS, ui::ATTR_WIDTH, 200);
  ui::setCtrlAttribute(panel, VOLTS, ui::ATTR_HEIGHT, 34);
  EXPECT_EQ(edit->font(), volts->font());
}

TEST_F(QtBackendTest, ANumberTypedPastTheRangeIsBroughtToItsEndOnEnter) {
  // LEVEL holds integers from 0 to 20, VOLTS doubles from -1.25 to 1.25
  // shown with three digits.  Each case starts from a value it does not end
  // at, so that the commit is a change.
  const struct {
    int ctrl;
    const char* typed;
    double stored;
  } cases[] = {
      {LEVEL, "-5", 0},       {LEVEL, "0", 0},         {LEVEL, "20", 20},       {LEVEL, "25", 20},
      {LEVEL, "13", 13},      {LEVEL, "99999999999", 20}, {LEVEL, "7.6", 8},
      {VOLTS, "1.3", 1.25},   {VOLTS, "-3", -1.25},    {VOLTS, "1.25", 1.25},   {VOLTS, "-1.25", -1.25},
      {VOLTS, "0.5", 0.5},    {VOLTS, "0,75", 0.75},   {VOLTS, "1e400", 1.25},  {VOLTS, "0.12345", 0.123},
      {VOLTS, "-.5", -0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ctrl == LEVEL ? "LEVEL" : "VOLTS") + " typed " + c.typed);
    auto* box = widget<QAbstractSpinBox>(c.ctrl);
    ui::setCtrlVal(panel, c.ctrl, c.stored == 1 ? 2 : 1);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, c.typed);
    EXPECT_EQ(box->text(), QString(c.typed)) << "every key is taken";
    QTest::keyClick(box, Qt::Key_Return);
    const std::string who = "MAIN." + std::to_string(c.ctrl);
    EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_VAL_CHANGED, 0, 0}, {who, ui::EVENT_COMMIT, 0, 0}}));
    double v = 0;
    ui::getCtrlVal(panel, c.ctrl, v);
    EXPECT_DOUBLE_EQ(v, c.stored);
    double shown = 0;
    if (auto* d = qobject_cast<QDoubleSpinBox*>(box)) shown = d->value();
    if (auto* i = qobject_cast<QSpinBox*>(box)) shown = i->value();
    EXPECT_DOUBLE_EQ(shown, c.stored);
  }

  // A text that is no number gives the value back; leaving the box commits
  // as Enter does.
  auto* volts = widget<QDoubleSpinBox>(VOLTS);
  ui::setCtrlVal(panel, VOLTS, -0.5);
  QTest::keyClick(volts, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(volts, "x-");
  EXPECT_EQ(volts->text(), QString("-")) << "a letter is refused";
  QTest::keyClick(volts, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(volts->value(), -0.5);
  dispatched();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  volts->setFocus();
  QTest::keyClick(volts, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(volts, "2");
  widget<QPushButton>(START)->setFocus();
  double v = 0;
  ui::getCtrlVal(panel, VOLTS, v);
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(dispatched().size(), 2u);
}

TEST_F(QtBackendTest, TheActiveControlHasTheKeyboard) {
  auto* volts = widget<QDoubleSpinBox>(VOLTS);
  ASSERT_EQ(ui::setActiveCtrl(panel, VOLTS), 0);
  EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "its window comes forward";
  EXPECT_TRUE(volts->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), volts);
  EXPECT_EQ(ui::getActiveCtrl(panel), VOLTS);
  // Typed keys go there without a click.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "0.4");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  double v = 0;
  ui::getCtrlVal(panel, VOLTS, v);
  EXPECT_EQ(v, 0.4);

  // Where the operator moves the keyboard, the model follows.
  widget<QPushButton>(START)->setFocus();
  EXPECT_EQ(ui::getActiveCtrl(panel), START);
  // A control on a tab page is that page panel's, not the tab control's.
  auto* cycle = qobject_cast<QCheckBox*>(ui::qt::widgetForControl(page(0), 2));
  ASSERT_NE(cycle, nullptr);
  ASSERT_EQ(ui::setActiveCtrl(page(0), 2), 0);
  EXPECT_TRUE(cycle->hasFocus());
  EXPECT_EQ(ui::getActiveCtrl(page(0)), 2);
  EXPECT_EQ(ui::getActiveCtrl(panel), START);
}

// Marks standing beside a column of texts, one a row (the cursor binding's
// lists), read as the text on their line left of the tree; a row with a
// text of its own keeps it.
TEST_F(QtBackendTest, TreeRowsWithoutTextsReadAsTheTextOnTheirLine) {
  const int p = ui::newPanel(0, "Привязка курсоров", 100, 100, 140, 200);
  const int tree = ui::newCtrl(p, ui::Kind::Tree, "", 2, 60, 48, 100);
  for (int i = 0; i < 3; ++i) ui::insertListItem(p, tree, -1, i == 2 ? "Экран" : "", i);
  ui::displayPanel(p);
  auto* t = qobject_cast<QTreeWidget*>(ui::qt::widgetForControl(p, tree));
  ASSERT_NE(t, nullptr);
  // The texts on the rows' lines, as the panel lays them out.
  const char* said[] = {"C1", "C2", "F1"};
  for (int i = 0; i < 3; ++i) {
    const QRect row = t->visualItemRect(t->topLevelItem(i));
    ASSERT_FALSE(row.isEmpty());
    const int m = ui::newCtrl(p, ui::Kind::TextMessage, "", 2 + t->frameWidth() + row.top(), 10, 40, row.height());
    ui::setCtrlVal(p, m, std::string(said[i]));
  }
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(t);
  ASSERT_NE(a, nullptr);
  QStringList names;
  for (int i = 0; i < a->childCount(); ++i)
    if (a->child(i)->role() != QAccessible::ColumnHeader) names << a->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, (QStringList{"C1", "C2", "Экран"}));
}

TEST_F(QtBackendTest, TickingATreeItemMarksItInTheModel) {
  auto* tree = widget<QTreeWidget>(CHECKS);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* item = tree->topLevelItem(1);
  EXPECT_EQ(item->text(0), QString("Генератор"));
  EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(item->icon(0).isNull());
  EXPECT_EQ(item->toolTip(0), QString("отказ"));

  // Click the item's check box as a person would.
  QStyleOptionViewItem opt;
  opt.initFrom(tree->viewport());
  opt.rect = tree->visualItemRect(item);
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                 QStyleOptionViewItem::HasDisplay;
  const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, tree);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());

  EXPECT_EQ(item->checkState(0), Qt::Checked);
  int mark = 0;
  ui::getTreeItemAttribute(panel, CHECKS, 1, ui::ATTR_MARK_STATE, mark);
  EXPECT_EQ(mark, 1);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN.5", ui::EVENT_MARK_STATE_CHANGE, 1, 1}}));

  // A click on the text makes the item the chosen one.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN.5", ui::EVENT_SELECTION_CHANGE, 1, 0}}));
  int index = -1;
  ui::getCtrlIndex(panel, CHECKS, index);
  EXPECT_EQ(index, 1);

  // The program clears it: shown at once, no event.
  ui::setTreeItemAttribute(panel, CHECKS, 1, ui::ATTR_MARK_STATE, 0);
  EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(dispatched().empty());

  // A dimmed tree takes no tick, and shows the mark it really has.
  ui::setCtrlAttribute(panel, CHECKS, ui::ATTR_DIMMED, 1);
  item->setCheckState(0, Qt::Checked);
  EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(QtBackendTest, MenuActionsRunTheMenuCallback) {
  const int save = ui::menuItemId(bar, "M_FILE_SAVE");
  QAction* action = ui::qt::actionForMenuItem(bar, save);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString("Сохранить протокол"));
  action->trigger();
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"menu", save, 0, 0}}));

  // A menu with no entries and a callback is a command right on the bar.
  auto* menuBar = window->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  QAction* help = nullptr;
  for (QAction* a : menuBar->actions())
    if (a->text() == QString("Справка")) help = a;
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->menu(), nullptr);
  help->trigger();
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"menu", ui::menuItemId(bar, "M_HELP"), 0, 0}}));

  // A dimmed item shows disabled and is not picked; a checked one keeps the
  // model's check mark after a pick.
  ui::setMenuBarAttribute(bar, save, ui::ATTR_DIMMED, 1);
  action = ui::qt::actionForMenuItem(bar, save);
  EXPECT_FALSE(action->isEnabled());
  action->trigger();
  EXPECT_TRUE(dispatched().empty());
  ui::setMenuBarAttribute(bar, save, ui::ATTR_DIMMED, 0);
  ui::setMenuBarAttribute(bar, save, ui::ATTR_CHECKED, 1);
  action = ui::qt::actionForMenuItem(bar, save);
  EXPECT_TRUE(action->isChecked());
  action->trigger();
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(QtBackendTest, EditsOfValueControlsReachTheModelAsValueChangedThenCommit) {
  const int edits = ui::loadPanel(0, resource(), "EDITS");
  ui::displayPanel(edits);
  enum { MODE = 2, RANGE, NAME, ARM };
  struct Case {
    int ctrl;
    std::function<void(QWidget*)> act;
    ui::Value expected;
  };
  const Case cases[] = {
      {MODE,
       [](QWidget* w) {
         QTest::keyClick(w, Qt::Key_Down);  // a closed combo box steps to the next item
       },
       2},
      {RANGE,
       [](QWidget* w) {
         auto* list = qobject_cast<QListWidget*>(w);
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
       },
       10},
      {NAME,
       [](QWidget* w) {
         // One letter more than the box takes; keyClicks knows only ASCII.
         for (QChar ch : QString("Иванов")) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), {});
         QTest::keyClick(w, Qt::Key_Return);
       },
       std::string("Ивано")},
      {ARM, [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctrl);
    QWidget* w = ui::qt::widgetForControl(edits, c.ctrl);
    ASSERT_NE(w, nullptr);
    c.act(w);
    const std::string who = "EDITS." + std::to_string(c.ctrl);
    EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_VAL_CHANGED, 0, 0}, {who, ui::EVENT_COMMIT, 0, 0}}));
    ui::Value v;
    ui::getCtrlVal(edits, c.ctrl, v);
    EXPECT_EQ(v, c.expected);
  }
  EXPECT_EQ(qobject_cast<QPushButton*>(ui::qt::widgetForControl(edits, ARM))->text(), QString("Взведено"));
}

TEST_F(QtBackendTest, HidingInTheModelHidesOnScreen) {
  auto* log = widget<QPlainTextEdit>(LOG);
  auto* logLabel = window->findChild<QLabel*>("LOG_LABEL");
  ASSERT_NE(logLabel, nullptr);
  ui::setCtrlAttribute(panel, LOG, ui::ATTR_VISIBLE, 0);
  EXPECT_FALSE(log->isVisible());
  EXPECT_FALSE(logLabel->isVisible());
  ui::setCtrlAttribute(panel, LOG, ui::ATTR_VISIBLE, 1);
  EXPECT_TRUE(log->isVisible());

  ui::hidePanel(panel);
  EXPECT_FALSE(window->isVisible());
  ui::displayPanel(panel);
  EXPECT_TRUE(window->isVisible());
}

// Counts the times a widget is hidden.
struct HideCounter : QObject {
  int hides = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Hide) ++hides;
    return false;
  }
};

// A shown window that is hidden and shown again is unmapped: the window
// manager forgets it was maximised and may miss framing it. Only a change of
// its window's kind (a title bar's buttons) may do that.
TEST_F(QtBackendTest, AShownWindowStaysMappedWhileTheModelChangesIt) {
  HideCounter counter;
  window->installEventFilter(&counter);
  ui::setPanelAttribute(panel, ui::ATTR_TITLE, std::string("Проверка модуля 2"));
  ui::setPanelAttribute(panel, ui::ATTR_WIDTH, 500);
  ui::setPanelAttribute(panel, ui::ATTR_DIMMED, 1);
  ui::setPanelAttribute(panel, ui::ATTR_DIMMED, 0);
  ui::displayPanel(panel);
  EXPECT_EQ(counter.hides, 0);
  EXPECT_TRUE(window->isVisible());
  const bool closeBox = window->windowFlags() & Qt::WindowCloseButtonHint;
  ui::setPanelAttribute(panel, ui::ATTR_CLOSE_ITEM_VISIBLE, closeBox ? 0 : 1);
  EXPECT_EQ(counter.hides, 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(bool(window->windowFlags() & Qt::WindowCloseButtonHint), closeBox);
  window->removeEventFilter(&counter);
}

TEST_F(QtBackendTest, ClosingTheWindowAsksTheProgram) {
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN", ui::EVENT_CLOSE, 0, 0}}));
}

TEST_F(QtBackendTest, TabClickSwitchesPagesThroughTheModel) {
  auto* tabs = widget<QWidget>(TAB)->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), QString("Результаты"));
  QWidget* first = ui::qt::widgetForPanel(page(0));
  QWidget* second = ui::qt::widgetForPanel(page(1));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());

  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"MAIN.7", ui::EVENT_ACTIVE_TAB_CHANGE, 0, 1}}));
  int active = -1;
  ui::getCtrlVal(panel, TAB, active);
  EXPECT_EQ(active, 1);
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(second->isVisible());

  // The program goes back: strip and pages follow, no event.
  ui::setCtrlVal(panel, TAB, 0);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(dispatched().empty());

  // Controls on a page work like any other.
  QTest::mouseClick(widget<QCheckBox>(2, page(0)), Qt::LeftButton);
  EXPECT_EQ(dispatched().size(), 2u);
  int cycle = 0;
  ui::getCtrlVal(page(0), 2, cycle);
  EXPECT_EQ(cycle, 1);
}

TEST_F(QtBackendTest, ModalPopupPanelBlocksTheOthers) {
  const int dlg = ui::loadPanel(0, resource(), "DLG");
  ASSERT_EQ(ui::installPopup(dlg), 0);
  QWidget* dlgWindow = ui::qt::widgetForPanel(dlg);
  ASSERT_NE(dlgWindow, nullptr);
  EXPECT_TRUE(dlgWindow->isVisible());
  EXPECT_EQ(dlgWindow->windowModality(), Qt::ApplicationModal);

  QTest::mouseClick(widget<QPushButton>(START), Qt::LeftButton);
  EXPECT_TRUE(dispatched().empty());
  QTest::mouseClick(widget<QPushButton>(2, dlg), Qt::LeftButton);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{"DLG.2", ui::EVENT_COMMIT, 0, 0}}));

  ui::removePopup(0);
  EXPECT_FALSE(dlgWindow->isVisible());
  EXPECT_EQ(dlgWindow->windowModality(), Qt::NonModal);
  QTest::mouseClick(widget<QPushButton>(START), Qt::LeftButton);
  EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(QtBackendTest, QuestionPopupReturnsThePressedButtonsNumber) {
  int buttons = 0;
  // The popup blocks; the "operator" answers once it is up.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    buttons = static_cast<int>(box->buttons().size());
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QString("Отмена")) b->click();
  });
  EXPECT_EQ(ui::genericMessagePopup("Запись", "Записать калибровку?", "Да", "", "Отмена", 1, 1, 3), 3);
  EXPECT_EQ(buttons, 2);  // the empty label is left out

  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_EQ(ui::confirmPopup("Выход", "Завершить работу?"), 0);
}

TEST_F(QtBackendTest, PromptReturnsTheTypedTextOrCancel) {
  int maxLength = 0;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->labelText(), QString("Номер модуля"));
    maxLength = dlg->findChild<QLineEdit*>()->maxLength();
    dlg->setTextValue("1234");
    dlg->accept();
  });
  std::string typed;
  EXPECT_EQ(ui::promptPopup("Модуль", "Номер модуля", typed, 4), 1);
  EXPECT_EQ(typed, "1234");
  EXPECT_EQ(maxLength, 4);

  QTimer::singleShot(0, [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  EXPECT_EQ(ui::promptPopup("Модуль", "Номер модуля", typed, 4), 0);
}

TEST_F(QtBackendTest, FileSelectionTellsANewFileFromAnExistingOne) {
  const std::filesystem::path dir = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "old.log") << "x"; }
  const struct {
    const char* name;
    int expected;
  } cases[] = {{"old.log", ui::VAL_EXISTING_FILE_SELECTED}, {"new.log", ui::VAL_NEW_FILE_SELECTED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList filters;
    QString shownDir;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      filters = dlg->nameFilters();
      shownDir = dlg->directory().absolutePath();
      dlg->selectFile(c.name);
      static_cast<QDialog*>(dlg)->accept();  // public there, and QFileDialog's own runs
    });
    ui::FileSelectRequest request;
    request.defaultDir = dir;
    request.filter = "*.log;*.txt";
    request.title = "Протокол";
    request.save = true;
    std::filesystem::path chosen;
    EXPECT_EQ(ui::fileSelectPopup(request, chosen), c.expected);
    EXPECT_EQ(chosen, dir / c.name);
    EXPECT_EQ(shownDir, QString::fromStdString(dir.string()));
    EXPECT_EQ(filters, (QStringList{"*.log *.txt", "*"}));
  }
  // A start folder that is gone opens the nearest one above it that is there.
  QString shownDir;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    shownDir = dlg->directory().absolutePath();
    dlg->reject();
  });
  ui::FileSelectRequest open;
  open.defaultDir = dir / "gone" / "deeper";
  std::filesystem::path chosen;
  EXPECT_EQ(ui::fileSelectPopup(open, chosen), ui::VAL_NO_FILE_SELECTED);
  EXPECT_EQ(shownDir, QString::fromStdString(dir.string()));
}

TEST_F(QtBackendTest, RunLoopWakesForACallPostedFromAnotherThread) {
  const auto started = std::chrono::steady_clock::now();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ui::postDeferredCall([](void*) { ui::quitUserInterface(42); }, nullptr);
  });
  EXPECT_EQ(ui::runUserInterface(), 42);
  poster.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(QtBackendTest, PanelPictureIsWrittenAsPng) {
  ui::setTreeItemAttribute(panel, CHECKS, 0, ui::ATTR_MARK_STATE, 1);
  ui::appendTextBoxLine(panel, LOG, "Память: исправна\nГенератор: отказ");
  const std::filesystem::path png = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "panel.png";
  std::filesystem::remove(png);
  ASSERT_TRUE(ui::qt::grabPanel(panel, png));
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

QImage picture(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST_F(QtBackendTest, AChildPanelHasItsTitleStripAndHidesWhatLiesBeneath) {
  const int sub = ui::loadPanel(panel, resource(), "SUB");
  const int row = ui::loadPanel(panel, resource(), "ROW");
  ui::displayPanel(sub);
  ui::displayPanel(row);
  QWidget* child = ui::qt::widgetForPanel(sub);
  ASSERT_NE(child, nullptr);
  QWidget* host = child->parentWidget();
  // The client area is where the program put the panel; the frame and the
  // title strip lie around it, the strip above.
  auto* inside = child->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->mapTo(host, QPoint(0, 0)), QPoint(210, 60));
  EXPECT_EQ(inside->size(), QSize(200, 90));
  const QRect outer = child->geometry();
  EXPECT_GE(60 - outer.top(), QFontMetrics(child->font()).height()) << "room for the title";
  EXPECT_TRUE(outer.contains(QRect(210, 60, 200, 90)));
  EXPECT_LT(outer.left(), 210);
  // A panel without a title bar is its client area alone.
  EXPECT_EQ(ui::qt::widgetForPanel(row)->geometry(), QRect(300, 250, 150, 30));

  // Where the child lies, the window shows the child and nothing of the
  // text box beneath it, title strip and frame included.
  const QImage whole = picture(window);
  const QImage own = picture(child);
  EXPECT_EQ(whole.copy(QRect(child->mapTo(window, QPoint(0, 0)), child->size())), own);
  // The strip reads the title.
  const QRect strip(0, 0, child->width(), inside->mapTo(child, QPoint(0, 0)).y());
  ui::setPanelAttribute(sub, ui::ATTR_TITLE, "");
  EXPECT_NE(picture(child).copy(strip), own.copy(strip));
  ui::setPanelAttribute(sub, ui::ATTR_TITLE, "Дочерняя панель");
  EXPECT_EQ(picture(child).copy(strip), own.copy(strip));
  ASSERT_TRUE(ui::qt::grabPanel(panel, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "child_panel.png"));
}

TEST_F(QtBackendTest, AChildPanelsFrameHasItsWidthAndStyleAndOnlyADockedWindowHasEdgeGrips) {
  struct Case {
    const char* what;
    const char* constant;  // SUB has a title bar, ROW none
    std::vector<std::pair<int, int>> attrs;
    int width;                    // of the frame
    std::vector<bool> darkLines;  // from the outside in
    bool grips;
  };
  const Case cases[] = {
      {"no title bar, no width of its own: none", "ROW", {}, 0, {}, false},
      {"a window frame", "ROW", {{ui::ATTR_FRAME_THICKNESS, 2}, {ui::ATTR_FRAME_STYLE, ui::VAL_FRAME_WINDOW}}, 2,
       {true, false}, true},
      {"an inset frame, 3 wide", "ROW", {{ui::ATTR_FRAME_THICKNESS, 3}, {ui::ATTR_FRAME_STYLE, ui::VAL_FRAME_INSET}},
       3, {false, false, true}, true},
      {"a floating window is no docked one", "ROW", {{ui::ATTR_FRAME_THICKNESS, 2}, {ui::ATTR_FLOATING, 1}}, 2,
       {true, false}, false},
      {"a title bar, no width of its own", "SUB", {}, 2, {true, false}, false},
      {"a title bar without a frame", "SUB", {{ui::ATTR_FRAME_THICKNESS, 0}}, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int child = ui::loadPanel(panel, resource(), c.constant);
    for (auto [attr, value] : c.attrs) ASSERT_EQ(ui::setPanelAttribute(child, attr, value), 0);
    ui::displayPanel(child);
    QWidget* w = ui::qt::widgetForPanel(child);
    ASSERT_NE(w, nullptr);
    const ui::Panel& p = *ui::findPanel(child);
    auto* inside = w->findChild<QWidget*>("client", Qt::FindDirectChildrenOnly);
    EXPECT_EQ(inside->geometry().topLeft().x(), c.width);
    EXPECT_EQ(inside->mapTo(w->parentWidget(), QPoint(0, 0)), QPoint(p.left, p.top));
    const QImage shot = picture(w);
    for (std::size_t i = 0; i < c.darkLines.size(); ++i) {
      const QPalette::ColorRole role = c.darkLines[i] ? QPalette::Dark : QPalette::Light;
      EXPECT_EQ(shot.pixel(static_cast<int>(i), shot.height() - 8), w->palette().color(role).rgb()) << "line " << i;
    }
    ui::processSystemEvents();  // grips taken off go once the loop runs
    EXPECT_EQ(w->findChildren<QWidget*>("grip").size(), c.grips ? 4 : 0);
    ui::discardPanel(child);
  }
}

enum { PLATE = 2, TRACE, BLANK, UNKNOWN, HEADER, ROWS };

TEST_F(QtBackendTest, PicturesDrawTheImageTheModelNamesAndNoFrameWithoutOne) {
  const int look = ui::loadPanel(0, resource(), "LOOK");
  ui::displayPanel(look);
  QWidget* lookWindow = ui::qt::widgetForPanel(look);
  const QImage shot = picture(lookWindow);
  const QRgb background = lookWindow->palette().color(QPalette::Window).rgb();
  auto area = [&](int ctrl) { return ui::qt::widgetForControl(look, ctrl)->geometry(); };
  for (int ctrl : {PLATE, TRACE}) {
    SCOPED_TRACE(ctrl);
    const QRect r = area(ctrl);
    EXPECT_GT(picture_ink::pixelsOtherThan(shot, r, background), r.width() * r.height() * 3 / 4);
  }
  // The plate reads its text: ink between the screws, in the middle band.
  const QRect plate = area(PLATE);
  const QRgb metal = shot.pixel(plate.center().x(), plate.top() + 3);
  EXPECT_FALSE(picture_ink::inkRuns(shot, plate.adjusted(12, 10, -12, -10), metal).empty());
  for (int ctrl : {BLANK, UNKNOWN}) EXPECT_EQ(picture_ink::pixelsOtherThan(shot, area(ctrl), background), 0) << ctrl;

  // An image named at run time is drawn at once.
  ui::setCtrlAttribute(look, BLANK, ui::ATTR_IMAGE_NAME, "trace");
  EXPECT_EQ(picture(ui::qt::widgetForControl(look, BLANK)), picture(ui::qt::widgetForControl(look, TRACE)));
  ASSERT_TRUE(ui::qt::grabPanel(look, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "pictures.png"));
}

TEST_F(QtBackendTest, TabbedListRowsShowAlignedColumnsUnderTheirHeader) {
  const int look = ui::loadPanel(0, resource(), "LOOK");
  for (const char* row : {"W\tЖ\tЖ", "WW\tЖ\tЖ", "Я\tЖ\tЖ"}) ui::insertListItem(look, ROWS, -1, row, 0);
  ui::displayPanel(look);
  QWidget* lookWindow = ui::qt::widgetForPanel(look);
  auto* list = qobject_cast<QListWidget*>(ui::qt::widgetForControl(look, ROWS));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->item(1)->text(), QString("WW\tЖ\tЖ"));  // the text as the model holds it

  // The x of each drawn word of the header and of a row.
  auto starts = [&](const QImage& shot, const QRect& r) {
    std::vector<int> xs;
    const QRgb background = shot.pixel(r.right() - 2, r.center().y());
    for (auto [first, last] : picture_ink::inkRuns(shot, r, background)) xs.push_back(first);
    return xs;
  };
  auto rowRect = [&](int i) {
    const QRect r = list->visualItemRect(list->item(i)).intersected(list->viewport()->rect());
    return QRect(list->viewport()->mapTo(lookWindow, r.topLeft()), r.size()).adjusted(0, 1, -1, -1);
  };
  QImage shot = picture(lookWindow);
  const std::vector<int> header = starts(shot, ui::qt::widgetForControl(look, HEADER)->geometry());
  ASSERT_EQ(header.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<int> row = starts(shot, rowRect(i));
    ASSERT_EQ(row.size(), 3u);
    EXPECT_NEAR(row[1], header[1], 2);
    EXPECT_NEAR(row[2], header[2], 2);
  }

  // A first column wider than the header leaves room for: the columns move
  // past its widest text, still in line with each other.
  ui::insertListItem(look, ROWS, -1, "WWWWWWWWWWWWWWWWWWWWWW\tЖ\tЖ", 0);
  shot = picture(lookWindow);
  const std::vector<int> wide = starts(shot, rowRect(3));
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_GT(wide[1], header[2]);
  for (int i = 0; i < 3; ++i) {
    const std::vector<int> row = starts(shot, rowRect(i));
    ASSERT_EQ(row.size(), 3u) << i;
    EXPECT_EQ(row[1], wide[1]) << i;
    EXPECT_EQ(row[2], wide[2]) << i;
  }
  ASSERT_TRUE(ui::qt::grabPanel(look, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "list_columns.png"));
}

TEST_F(QtBackendTest, PopupsShowTheirWholeTitleCentredOverTheirWindow) {
  const QString title = "Сообщение оператору";
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
  const std::filesystem::path dir = std::filesystem::path(KIVO_TEST_OUTPUT_DIR);
  const struct {
    const char* name;
    std::function<void()> open;
  } popups[] = {
      {"message", [] { ui::messagePopup("Сообщение оператору", "Да"); }},
      {"question", [] { ui::genericMessagePopup("Сообщение оператору", "?", "Да", "Нет", "", 1, 1, 2); }},
      {"prompt",
       [] {
         std::string typed;
         ui::promptPopup("Сообщение оператору", "№", typed, 4);
       }},
      {"file",
       [] {
         ui::FileSelectRequest f;
         f.title = "Сообщение оператору";
         std::filesystem::path chosen;
         ui::fileSelectPopup(f, chosen);
       }},
  };
  for (const auto& popup : popups) {
    SCOPED_TRACE(popup.name);
    QRect box;
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      box = w->frameGeometry();
      ASSERT_TRUE(ui::qt::grabWindow(w, dir / (std::string("popup_") + popup.name + ".png")));
      qobject_cast<QDialog*>(w)->reject();
    });
    popup.open();
    EXPECT_GE(box.width(), titleWidth + 100);
    // Centred over the window, as far as the screen lets it be.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box));
    const QPoint centre = window->frameGeometry().center();
    const int left = std::clamp(centre.x() - box.width() / 2, screen.left(), screen.right() + 1 - box.width());
    const int top = std::clamp(centre.y() - box.height() / 2, screen.top(), screen.bottom() + 1 - box.height());
    EXPECT_LE((box.topLeft() - QPoint(left, top)).manhattanLength(), 4)
        << box.left() << "," << box.top() << " not " << left << "," << top;
  }
}

TEST_F(QtBackendTest, TheToolkitsOwnButtonsSpeakRussian) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm"))
    GTEST_SKIP() << "the toolkit's Russian translations are not installed";
  QStringList prompt, file;
  auto buttons = [](QStringList& into) {
    QWidget* w = QApplication::activeModalWidget();
    for (QPushButton* b : w->findChildren<QPushButton*>()) into << b->text().remove('&');
    qobject_cast<QDialog*>(w)->reject();
  };
  QTimer::singleShot(0, [&] { buttons(prompt); });
  std::string typed;
  ui::promptPopup("Модуль", "Номер модуля", typed, 4);
  EXPECT_TRUE(prompt.contains("Отмена")) << prompt.join(", ").toStdString();
  QTimer::singleShot(0, [&] { buttons(file); });
  ui::FileSelectRequest request;
  std::filesystem::path chosen;
  ui::fileSelectPopup(request, chosen);
  EXPECT_TRUE(file.contains("Отмена")) << file.join(", ").toStdString();
  EXPECT_TRUE(file.contains("Открыть")) << file.join(", ").toStdString();
}

// The texts a widget and its children draw, in the order they draw them.
QString drawnText(QWidget* w) {
  drawn_texts::Device device(w->size());
  w->render(&device);
  QString text;
  for (const drawn_texts::Drawn& d : device.texts()) text += d.text;
  return text;
}

// The room a widget's text has: inside a button's frame, a text message's
// contents.
int textRoom(QWidget* w) {
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
  }
  return w->contentsRect().width();
}

// A button or text message narrower than its text shows it in a smaller
// font, down to 8 pixels, that fits it; narrower still, its first letters
// and an ellipsis.  Its size stays the model's, its text the whole one, and
// a text that fits keeps the look's font.
TEST_F(QtBackendTest, TextsOfNarrowButtonsAndMessagesShrinkThenLoseTheirEndNeverTheirStart) {
  const int strip = ui::newPanel(0, "Полоса", 100, 100, 180, 240);
  ui::displayPanel(strip);
  const int basePx = QFontInfo(QApplication::font()).pixelSize();
  enum Shown { Whole, Smaller, Cut };
  struct Case {
    ui::Kind kind;
    const char* text;
    int width;
    Shown shown;
  };
  const Case cases[] = {
      {ui::Kind::CommandButton, "Пуск", 90, Whole},
      {ui::Kind::CommandButton, "Событие запуска:", 90, Smaller},
      {ui::Kind::ToggleButton, "Событие запуска:", 90, Smaller},
      {ui::Kind::TextMessage, "Версия программы:", 110, Smaller},
      {ui::Kind::CommandButton, "Событие запуска:", 50, Cut},
      {ui::Kind::TextMessage, "Событие запуска:", 40, Cut},
  };
  int top = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    const bool message = c.kind == ui::Kind::TextMessage;
    const int ctrl = ui::newCtrl(strip, c.kind, message ? "" : c.text, top, 10, c.width, 20);
    ASSERT_GT(ctrl, 0);
    if (message) ui::setCtrlVal(strip, ctrl, c.text);
    QWidget* w = ui::qt::widgetForControl(strip, ctrl);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(10, top, c.width, 20));
    top += 24;
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(message ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QPushButton*>(w)->text(), text);
    const int px = QFontInfo(w->font()).pixelSize();
    const int room = textRoom(w);
    const QString drawn = drawnText(w);
    EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(drawn), room) << drawn.toStdString();
    if (c.shown == Cut) {
      EXPECT_EQ(px, 8);
      EXPECT_TRUE(drawn.startsWith(QString::fromUtf8("Со"))) << drawn.toStdString();
      EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    } else {
      EXPECT_EQ(drawn, text);
    }
    if (c.shown == Whole) {
      EXPECT_EQ(px, basePx);
    }
    if (c.shown == Smaller) {
      EXPECT_LT(px, basePx);
      EXPECT_GE(px, 8);
      EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(text), room);
      // One pixel larger would not fit: the largest size that does.
      QFont larger = w->font();
      larger.setPixelSize(px + 1);
      EXPECT_GT(QFontMetrics(larger).horizontalAdvance(text), room);
    }
  }

  // The fit starts from the look each time: widened, a shrunk button takes
  // the look's font again, and so does a shorter text.
  const int button = ui::newCtrl(strip, ui::Kind::CommandButton, "Событие запуска:", top, 10, 50, 20);
  QWidget* w = ui::qt::widgetForControl(strip, button);
  ASSERT_NE(w, nullptr);
  ui::setCtrlAttribute(strip, button, ui::ATTR_WIDTH, 200);
  EXPECT_EQ(QFontInfo(w->font()).pixelSize(), basePx);
  EXPECT_EQ(drawnText(w), QString::fromUtf8("Событие запуска:"));
  ui::setCtrlAttribute(strip, button, ui::ATTR_WIDTH, 50);
  ui::setCtrlAttribute(strip, button, ui::ATTR_LABEL_TEXT, "Пуск");
  EXPECT_EQ(QFontInfo(w->font()).pixelSize(), basePx);
  EXPECT_EQ(drawnText(w), QString::fromUtf8("Пуск"));
  ASSERT_TRUE(ui::qt::grabPanel(strip, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "narrow_texts.png"));
}

// A panel of the kind the copies go to: empty, shown, with the IMAGES panel
// they come from loaded beside it.
class QtCopies : public QtBackendTest {
 protected:
  void SetUp() override {
    QtBackendTest::SetUp();
    images = ui::loadPanel(0, resource(), "IMAGES");
    graphs = ui::newPanel(0, "Графики", 100, 100, 200, 300);
    ASSERT_GT(graphs, 0);
    ui::displayPanel(graphs);
    dispatched();
  }
  int images = 0, graphs = 0;
};

QColor colour(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

TEST_F(QtCopies, CopiesShowOnTheirNewPanelWithLabelColoursCallbackAndName) {
  const int toggle = ui::duplicateCtrl(images, IMG_CH, graphs, "", 10, 10);
  const int tag = ui::duplicateCtrl(images, IMG_CHH, graphs, "C1", 40, 10);
  const int close = ui::duplicateCtrl(images, IMG_EXIT, graphs, "", 70, 10);
  const int handle = ui::duplicateCtrl(images, IMG_SPLITTER, graphs, "", 0, 65);
  ui::setCtrlAttribute(graphs, toggle, ui::ATTR_ON_COLOR, 0x00FF00);
  ui::setCtrlAttribute(graphs, toggle, ui::ATTR_OFF_COLOR, 0xC0FFC0);
  ui::setCtrlAttribute(graphs, tag, ui::ATTR_LABEL_COLOR, 0xFFFF00);
  ui::setCtrlAttribute(graphs, handle, ui::ATTR_BACK_COLOR, 0xFF00FF);
  QWidget* window = ui::qt::widgetForPanel(graphs);
  struct Case {
    int ctrl;
    QString name;
    QRect at;
  };
  const Case cases[] = {{toggle, "CH", {10, 10, 30, 20}},
                        {tag, "C1", {10, 40, 30, 20}},
                        {close, "EXIT", {10, 70, 24, 24}},
                        {handle, "", {65, 0, 60, 6}}};
  for (const Case& c : cases) {
    QWidget* w = ui::qt::widgetForControl(graphs, c.ctrl);
    ASSERT_NE(w, nullptr) << c.name.toStdString();
    EXPECT_EQ(w->window(), window) << c.name.toStdString();
    EXPECT_TRUE(w->isVisible()) << c.name.toStdString();
    EXPECT_EQ(w->geometry(), c.at) << c.name.toStdString();
    EXPECT_EQ(w->accessibleName(), c.name) << "the label, or the constant without one (a splitter says nothing)";
  }
  auto* tagButton = widget<QPushButton>(tag, graphs);
  EXPECT_EQ(tagButton->text(), QString("C1"));
  EXPECT_EQ(tagButton->palette().color(QPalette::ButtonText), colour(0xFFFF00));
  EXPECT_FALSE(widget<QPushButton>(close, graphs)->icon().isNull());
  EXPECT_EQ(ui::qt::widgetForControl(graphs, handle)->palette().color(QPalette::Window), colour(0xFF00FF));
  // The toggle's face is its off colour, and its on colour once pressed.
  auto* chButton = widget<QPushButton>(toggle, graphs);
  EXPECT_EQ(chButton->palette().color(QPalette::Button), colour(0xC0FFC0));
  QTest::mouseClick(chButton, Qt::LeftButton);
  QTest::mouseClick(tagButton, Qt::LeftButton);
  QTest::mouseClick(widget<QPushButton>(close, graphs), Qt::LeftButton);
  const std::string at = ".";  // the run-time panel has no constant
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{at + std::to_string(toggle), ui::EVENT_VAL_CHANGED, 0, 0},
                                             {at + std::to_string(toggle), ui::EVENT_COMMIT, 0, 0},
                                             {at + std::to_string(tag), ui::EVENT_COMMIT, 0, 0},
                                             {at + std::to_string(close), ui::EVENT_COMMIT, 0, 0}}));
  EXPECT_EQ(chButton->palette().color(QPalette::Button), colour(0x00FF00));
  EXPECT_TRUE(chButton->isChecked());
  // The original stays on its own panel, unseen, and a discarded copy goes.
  EXPECT_EQ(ui::qt::widgetForControl(images, IMG_CH)->window(), ui::qt::widgetForPanel(images));
  QPointer<QWidget> gone = tagButton;
  ASSERT_EQ(ui::discardCtrl(graphs, tag), 0);
  EXPECT_EQ(ui::qt::widgetForControl(graphs, tag), nullptr);
  EXPECT_TRUE(gone.isNull());
  EXPECT_NE(ui::qt::widgetForControl(graphs, toggle), nullptr);
}

struct Drag {
  int event, d1, d2, x, y, top;  // x, y: the pointer in the panel's client area; top: the splitter's
  bool operator==(const Drag&) const = default;
};
void PrintTo(const Drag& d, std::ostream* os) {
  *os << "event " << d.event << " (" << d.d1 << ", " << d.d2 << ") at " << d.x << "," << d.y << " top " << d.top;
}
std::vector<Drag>& drags() {
  static std::vector<Drag> d;
  return d;
}
int RecordDrag(int panel, int ctrl, int event, void*, int d1, int d2) {
  Drag d{event, d1, d2, -1, -1, -1};
  ui::getRelativeMouseState(panel, 0, d.x, d.y);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_TOP, d.top);
  drags().push_back(d);
  return 0;
}

TEST_F(QtCopies, ASplitterDraggedWithTheMouseHearsItsEventsWithThePointerAndMoves) {
  const int handle = ui::duplicateCtrl(images, IMG_SPLITTER, graphs, "", 20, 65);
  ui::installCtrlCallback(graphs, handle, RecordDrag, nullptr);
  drags().clear();
  QWidget* bar = ui::qt::widgetForControl(graphs, handle);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
  // The events go to the bar, which has the mouse from the press on;
  // positions are given in the client area's pixels.
  auto at = [&](int x, int y) { return bar->mapFromParent(QPoint(x, y)); };
  QTest::mousePress(bar, Qt::LeftButton, {}, at(70, 23));
  ui::processSystemEvents();
  QTest::mouseMove(bar, at(72, 33));
  EXPECT_EQ(bar->y(), 30) << "the bar follows the pointer while the button is held";
  QTest::mouseRelease(bar, Qt::LeftButton, {}, at(75, 63));
  ui::processSystemEvents();
  EXPECT_EQ(drags(), (std::vector<Drag>{{ui::EVENT_DRAG, 23, 70, 70, 23, 20},
                                        {ui::EVENT_DROP, 63, 75, 75, 63, 20},
                                        {ui::EVENT_DROPPED, 63, 75, 75, 63, 60}}));
  EXPECT_EQ(bar->geometry(), QRect(65, 60, 60, 6));
  // A dimmed splitter does not move.
  ui::setCtrlAttribute(graphs, handle, ui::ATTR_DIMMED, 1);
  drags().clear();
  QTest::mousePress(bar, Qt::LeftButton, {}, at(70, 63));
  QTest::mouseMove(bar, at(70, 100));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, at(70, 100));
  ui::processSystemEvents();
  EXPECT_TRUE(drags().empty());
  EXPECT_EQ(bar->y(), 60);
}

// A splitter someone follows (a signal's position handle) is a slider on
// the bus: its value is its top, and a value set or a step drags it there
// as the mouse does, with the drag's events; one nobody follows is a
// separator with no value.
TEST_F(QtCopies, AFollowedSplitterIsASliderThatTheBusDrags) {
  const int handle = ui::duplicateCtrl(images, IMG_SPLITTER, graphs, "", 20, 65);
  ui::installCtrlCallback(graphs, handle, RecordDrag, nullptr);
  ui::setCtrlAttribute(graphs, handle, ui::ATTR_ACCESSIBLE_NAME, std::string("Положение C1"));
  const int line = ui::duplicateCtrl(images, IMG_SPLITTER, graphs, "", 150, 10);
  ui::installCtrlCallback(graphs, line, nullptr, nullptr);
  drags().clear();
  QAccessibleInterface* h = QAccessible::queryAccessibleInterface(ui::qt::widgetForControl(graphs, handle));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->role(), QAccessible::Slider);
  EXPECT_EQ(h->text(QAccessible::Name), QString("Положение C1"));
  QAccessibleValueInterface* v = h->valueInterface();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->currentValue().toInt(), 20);
  EXPECT_EQ(v->minimumValue().toInt(), 0);
  EXPECT_EQ(v->maximumValue().toInt(), 200 - 6);
  v->setCurrentValue(60);
  ui::processSystemEvents();
  // From the bar's middle (65 + 30, 20 + 3) to 40 pixels lower.
  EXPECT_EQ(drags(), (std::vector<Drag>{{ui::EVENT_DRAG, 23, 95, 95, 23, 20},
                                        {ui::EVENT_DROP, 63, 95, 95, 63, 20},
                                        {ui::EVENT_DROPPED, 63, 95, 95, 63, 60}}));
  EXPECT_EQ(v->currentValue().toInt(), 60);
  EXPECT_EQ(ui::qt::widgetForControl(graphs, handle)->y(), 60);
  ASSERT_NE(h->actionInterface(), nullptr);
  h->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
  ui::processSystemEvents();
  EXPECT_EQ(v->currentValue().toInt(), 60 - (200 - 6) / 20);
  // Dimmed, it stays.
  ui::setCtrlAttribute(graphs, handle, ui::ATTR_DIMMED, 1);
  drags().clear();
  v->setCurrentValue(100);
  ui::processSystemEvents();
  EXPECT_TRUE(drags().empty());
  EXPECT_EQ(v->currentValue().toInt(), 60 - (200 - 6) / 20);

  QAccessibleInterface* l = QAccessible::queryAccessibleInterface(ui::qt::widgetForControl(graphs, line));
  EXPECT_EQ(l->role(), QAccessible::Separator);
  EXPECT_EQ(l->valueInterface(), nullptr);
  EXPECT_EQ(l->text(QAccessible::Name), QString());
}

TEST_F(QtCopies, ASlidesDigitalDisplayShowsItsValueBesideItWhileOnAndItsClicksReachTheCallback) {
  const int knob = ui::duplicateCtrl(images, IMG_KNOB, graphs, "Время", 40, 20);
  const int other = ui::duplicateCtrl(images, IMG_CHH, graphs, "ch", 150, 20);
  QWidget* window = ui::qt::widgetForPanel(graphs);
  auto* digits = window->findChild<QLabel*>("KNOB_DIGITS");
  ASSERT_NE(digits, nullptr);
  EXPECT_FALSE(digits->isVisible()) << "off at first";
  ASSERT_EQ(ui::setCtrlAttribute(graphs, knob, ui::ATTR_SHOW_DIG_DISP, 1), 0);
  EXPECT_TRUE(digits->isVisible());
  EXPECT_EQ(digits->text(), QString("0.25"));
  QWidget* slide = ui::qt::widgetForControl(graphs, knob);
  EXPECT_EQ(digits->x(), slide->geometry().right() + 3) << "just right of the slide";
  EXPECT_LT(std::abs(digits->geometry().center().y() - slide->geometry().center().y()), 2);
  ui::setCtrlVal(graphs, knob, 0.5);
  EXPECT_EQ(digits->text(), QString("0.5"));
  // Without room on its right it stands on its left, or failing that over
  // the slide's right end.
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_LEFT, 230);  // the panel is 300 wide
  EXPECT_EQ(digits->geometry().right() + 3, slide->x());
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_LEFT, 10);
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_WIDTH, 285);
  EXPECT_EQ(digits->geometry().right(), slide->geometry().right());
  EXPECT_TRUE(slide->geometry().contains(digits->geometry().center()));
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_LEFT, 20);
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_WIDTH, 100);
  ASSERT_EQ(ui::setCtrlAttribute(graphs, knob, ui::ATTR_SHOW_DIG_DISP, 0), 0);
  EXPECT_FALSE(digits->isVisible());

  // A left click on it goes to its callback with the pointer's place in the
  // panel (vertical first), and so does its losing the keyboard.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  dispatched();
  QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_TRUE(slide->hasFocus());
  ui::qt::widgetForControl(graphs, other)->setFocus();
  const std::string who = "." + std::to_string(knob);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_LEFT_CLICK, 45, 30},
                                             {who, ui::EVENT_LEFT_CLICK_UP, 45, 30},
                                             {who, ui::EVENT_LOST_FOCUS, 0, 0}}));
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_DIMMED, 1);
  QTest::mouseClick(slide, Qt::LeftButton, {}, QPoint(10, 5));
  EXPECT_TRUE(dispatched().empty()) << "a dimmed slide takes no click";
  ui::discardCtrl(graphs, knob);
  EXPECT_EQ(window->findChild<QLabel*>("KNOB_DIGITS"), nullptr) << "its display goes with it";
}

// The value written on a slide stands clear of its scale, on either side of
// the pointer, on the slide's own height and on lower and higher ones: a
// value drawn across the groove reads as struck through, as if dimmed.
TEST_F(QtCopies, ASlidesValueStandsClearOfItsScale) {
  const int knob = ui::duplicateCtrl(images, IMG_KNOB, graphs, "", 40, 20);
  QWidget* slide = ui::qt::widgetForControl(graphs, knob);
  ASSERT_NE(slide, nullptr);
  const QRgb groove = slide->palette().color(QPalette::Base).rgb();
  for (int height : {20, 17, 40}) {
    for (double value : {0.25, 0.75}) {
      SCOPED_TRACE(testing::Message() << "height " << height << ", value " << value);
      ui::setCtrlAttribute(graphs, knob, ui::ATTR_HEIGHT, height);
      ui::setCtrlVal(graphs, knob, value);
      drawn_texts::Device device(slide->size());
      slide->render(&device);
      ASSERT_EQ(device.texts().size(), 1u);
      const QRectF text = device.texts()[0].box;
      EXPECT_EQ(device.texts()[0].text, QString::number(value));
      EXPECT_GE(text.top(), 0);
      // The groove's rows: filled with the base colour over much of the width.
      const QImage img = slide->grab().toImage().convertToFormat(QImage::Format_RGB32);
      std::vector<int> rows;
      for (int y = 0; y < img.height(); ++y) {
        int n = 0;
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == groove;
        if (n > img.width() / 3) rows.push_back(y);
      }
      ASSERT_FALSE(rows.empty()) << "no scale drawn";
      EXPECT_LE(text.bottom(), rows.front()) << "the text reaches into the scale at row " << rows.front();
    }
  }
}

TEST_F(QtCopies, AKnobTurnsWithTheMouseAndTheKeysAndShowsItsValue) {
  const int knob = ui::duplicateCtrl(images, IMG_KNOB, graphs, "", 40, 20);
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_INCR_VALUE, 0.05);
  QWidget* slide = ui::qt::widgetForControl(graphs, knob);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->accessibleDescription(), QString("0.25")) << "the value is written on it";
  QWidget* window = ui::qt::widgetForPanel(graphs);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  dispatched();
  auto value = [&] {
    double v = -1;
    ui::getCtrlVal(graphs, knob, v);
    return v;
  };
  // Dragged right by half its scale (the 100 pixels less the pointer's 9):
  // half the range more, on whole increments; it commits on release.
  const std::string who = "." + std::to_string(knob);
  QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(slide, QPoint(20, 10));
  QTest::mouseMove(slide, QPoint(55, 12));
  QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(55, 12));
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_LEFT_CLICK, 50, 30},
                                             {who, ui::EVENT_VAL_CHANGED, 0, 0},
                                             {who, ui::EVENT_VAL_CHANGED, 0, 0},
                                             {who, ui::EVENT_LEFT_CLICK_UP, 52, 75},
                                             {who, ui::EVENT_COMMIT, 0, 0}}));
  EXPECT_DOUBLE_EQ(value(), 0.75);
  EXPECT_EQ(slide->accessibleDescription(), QString("0.75"));
  // Past the end it stops there; dragged up it goes up too.
  QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(50, 10));
  QTest::mouseMove(slide, QPoint(52, -200));
  QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(52, -200));
  dispatched();
  EXPECT_DOUBLE_EQ(value(), 1.0);
  // A key steps it by its increment after its callback heard the key.
  EXPECT_TRUE(slide->hasFocus());
  QTest::keyClick(slide, Qt::Key_Left);
  ui::processSystemEvents();  // the callback's turn with the key; the step's events follow
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_KEYPRESS, ui::VAL_LEFT_ARROW_VKEY, 0},
                                             {who, ui::EVENT_VAL_CHANGED, 0, 0},
                                             {who, ui::EVENT_COMMIT, 0, 0}}));
  EXPECT_DOUBLE_EQ(value(), 0.95);
  QTest::keyClick(slide, Qt::Key_Home);
  ui::processSystemEvents();
  dispatched();
  EXPECT_DOUBLE_EQ(value(), 0.0);
  // Dimmed, it takes neither.
  ui::setCtrlAttribute(graphs, knob, ui::ATTR_DIMMED, 1);
  QTest::mousePress(slide, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseMove(slide, QPoint(90, 10));
  QTest::mouseRelease(slide, Qt::LeftButton, {}, QPoint(90, 10));
  EXPECT_TRUE(dispatched().empty());
  EXPECT_DOUBLE_EQ(value(), 0.0);
}

TEST_F(QtCopies, ASelectorWithItemsIsChosenFromItsListAndOneWithoutIsANumberBox) {
  const int sel = ui::newCtrl(graphs, ui::Kind::Selector, "", 10, 10, 120, 22);
  ui::installCtrlCallback(graphs, sel, Record, nullptr);
  EXPECT_NE(qobject_cast<QSpinBox*>(ui::qt::widgetForControl(graphs, sel)), nullptr);
  for (int i = 0; i < 4; ++i)
    ui::insertListItem(graphs, sel, -1, std::vector<std::string>{"Программа", "Канал 1", "Канал 2", "ЗАПУСК ВХ"}[i], i);
  auto* ring = qobject_cast<QComboBox*>(ui::qt::widgetForControl(graphs, sel));
  ASSERT_NE(ring, nullptr) << "with items it is a list to choose from";
  EXPECT_EQ(ring->count(), 4);
  EXPECT_EQ(ring->currentText(), QString("Программа"));
  EXPECT_EQ(ring->geometry(), QRect(10, 10, 120, 22));
  dispatched();
  QTest::keyClick(ring, Qt::Key_Down);
  const std::string who = "." + std::to_string(sel);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_VAL_CHANGED, 0, 0}, {who, ui::EVENT_COMMIT, 0, 0}}));
  int v = -1;
  ui::getCtrlVal(graphs, sel, v);
  EXPECT_EQ(v, 1);
  ui::setCtrlVal(graphs, sel, 3);
  EXPECT_EQ(ring->currentText(), QString("ЗАПУСК ВХ"));
  ui::clearListCtrl(graphs, sel);
  EXPECT_NE(qobject_cast<QSpinBox*>(ui::qt::widgetForControl(graphs, sel)), nullptr);

  // Without items and with a range of two values it is a two-position
  // switch: up at the upper value; a click or Space throws it over, the
  // arrows to their position, each an edit of the value.
  ui::setCtrlVal(graphs, sel, 0);
  ui::setCtrlAttribute(graphs, sel, ui::ATTR_MIN_VALUE, 0);
  ui::setCtrlAttribute(graphs, sel, ui::ATTR_MAX_VALUE, 1);
  QWidget* lever = ui::qt::widgetForControl(graphs, sel);
  ASSERT_NE(lever, nullptr);
  EXPECT_EQ(qobject_cast<QAbstractSpinBox*>(lever), nullptr) << "no number box";
  EXPECT_EQ(qobject_cast<QComboBox*>(lever), nullptr);
  EXPECT_EQ(lever->geometry(), QRect(10, 10, 120, 22));
  // Thrown up, its lever is lit green in the upper half of its slot.
  auto up = [&] {
    const QColor c = lever->grab().toImage().pixelColor(lever->width() / 2, lever->height() / 4 + 1);
    return c.green() > 150 && c.red() < 120;
  };
  EXPECT_FALSE(up());
  dispatched();
  QTest::mouseClick(lever, Qt::LeftButton);
  EXPECT_EQ(dispatched(), (std::vector<Seen>{{who, ui::EVENT_VAL_CHANGED, 0, 0}, {who, ui::EVENT_COMMIT, 0, 0}}));
  ui::getCtrlVal(graphs, sel, v);
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(up());
  QTest::keyClick(lever, Qt::Key_Up);
  EXPECT_TRUE(dispatched().empty()) << "up already";
  QTest::keyClick(lever, Qt::Key_Space);
  ui::getCtrlVal(graphs, sel, v);
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(up());
  ui::setCtrlVal(graphs, sel, 1);
  EXPECT_TRUE(up()) << "the program's value shows";
  dispatched();
  ui::setCtrlAttribute(graphs, sel, ui::ATTR_DIMMED, 1);
  QTest::mouseClick(lever, Qt::LeftButton);
  EXPECT_TRUE(dispatched().empty()) << "a dimmed switch takes no click";
  ui::setCtrlAttribute(graphs, sel, ui::ATTR_MAX_VALUE, 5);
  EXPECT_NE(qobject_cast<QSpinBox*>(ui::qt::widgetForControl(graphs, sel)), nullptr) << "more values: a number box";
}

// A slide in indicator mode is a meter: filled from its left end in its
// colour as far as its value, the share of its range in whole per cent
// written in it, never the raw number.
TEST_F(QtCopies, AnIndicatorSlideIsAMeterShowingWholePerCent) {
  const int meter = ui::newCtrl(graphs, ui::Kind::Slide, "", 10, 10, 200, 18);
  ui::setCtrlAttribute(graphs, meter, ui::ATTR_CTRL_MODE, ui::VAL_INDICATOR);
  ui::setCtrlAttribute(graphs, meter, ui::ATTR_MIN_VALUE, 0.0);
  ui::setCtrlAttribute(graphs, meter, ui::ATTR_MAX_VALUE, 400.0);
  ui::setCtrlAttribute(graphs, meter, ui::ATTR_BACK_COLOR, 0x00FF00);
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0 %"}, {39.35, "9 %"}, {150.4, "37 %"}, {398.4, "99 %"}, {400, "100 %"}};
  QWidget* w = ui::qt::widgetForControl(graphs, meter);
  ASSERT_NE(w, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ui::setCtrlVal(graphs, meter, c.value);
    // Over the filled part and over the rest, each in its own ink.
    drawn_texts::Device device(w->size());
    w->render(&device);
    ASSERT_FALSE(device.texts().empty());
    for (const drawn_texts::Drawn& d : device.texts()) EXPECT_EQ(d.text, QString(c.text));
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int filled = static_cast<int>(c.value / 400 * 198);
    if (filled > 4) {
      EXPECT_EQ(img.pixel(3, 3), qRgb(0, 255, 0)) << "filled at its left end";
    }
    if (filled < 190) {
      EXPECT_NE(img.pixel(196, 3), qRgb(0, 255, 0)) << "empty beyond the value";
    }
  }
  ui::setCtrlVal(graphs, meter, 150.4);
  ASSERT_TRUE(ui::qt::grabPanel(graphs, std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "meter.png"));
}

}  // namespace

// A graph made at run time paints the model's plots (axis units scaled to
// the widget, y upward) and a click moves cursor 1 there.
TEST_F(QtBackendTest, AGraphPaintsItsPlotsAndAClickMovesCursorOne) {
  const int g = ui::newCtrl(panel, ui::Kind::Graph, "", 10, 300);
  ASSERT_GT(g, 0);
  ASSERT_EQ(ui::setAxisRange(panel, g, 0, 100, 0, 100), 0);
  ui::setCtrlAttribute(panel, g, ui::ATTR_WIDTH, 101);
  ui::setCtrlAttribute(panel, g, ui::ATTR_HEIGHT, 101);
  ui::plotRectangle(panel, g, 0, 0, 50, 50, 0xFF0000, 0xFF0000);  // bottom left quarter
  ui::plotLine(panel, g, 0, 100, 100, 100, 0x00FF00);             // along the top edge
  QWidget* w = ui::qt::widgetForControl(panel, g);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
  const QImage img = picture(w);
  const std::filesystem::path png = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "graph.png";
  img.save(QString::fromStdString(png.string()));
  EXPECT_EQ(img.pixel(20, 80), qRgb(0xFF, 0, 0));
  EXPECT_EQ(img.pixel(80, 20), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(50, 0), qRgb(0, 0xFF, 0));

  struct Hit {
    int event;
    double x, y;
  };
  static std::vector<Hit> hits;
  hits.clear();
  ui::installCtrlCallback(panel, g, [](int p, int c, int event, void*, int, int) {
    double x = 0, y = 0;
    ui::getGraphCursor(p, c, 1, x, y);
    hits.push_back({event, x, y});
    return 0;
  }, nullptr);
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(25, 75));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(25, 75));
  ui::processSystemEvents();
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].event, ui::EVENT_LEFT_CLICK);
  EXPECT_EQ(hits[1].event, ui::EVENT_VAL_CHANGED);
  EXPECT_NEAR(hits[1].x, 25, 1);
  EXPECT_NEAR(hits[1].y, 25, 1);
  EXPECT_EQ(hits[2].event, ui::EVENT_COMMIT);
  ui::discardCtrl(panel, g);
  EXPECT_EQ(ui::qt::widgetForControl(panel, g), nullptr);
}
