// A small resource of its own for the UI model tests, with callbacks that
// record every event they get.
#pragma once

#include <string>
#include <vector>

#include "ui/resource.h"

namespace uitest {

// One callback call as recorded; who is "PANEL.ctrl" for controls, the panel constant for panels,
// and "menu" for menu items.
struct Seen {
  std::string who;
  int event;
  int data1;
  int data2;
};

// Being a local static inside an inline function, this is one vector shared by every file that
// includes the header; tests clear it between checks.
inline std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

// Control callback: START on MAIN is id 2, so a press on it is recorded as "MAIN.2".
inline int Record(int panel, int ctrl, int event, void*, int d1, int d2) {
  seen().push_back({ui::panelConstant(panel) + "." + std::to_string(ctrl), event, d1, d2});
  return 0;
}
// Panel callback; its records carry only the panel constant, for example "MAIN" for EVENT_CLOSE.
inline int RecordPanel(int panel, int event, void*, int d1, int d2) {
  seen().push_back({ui::panelConstant(panel), event, d1, d2});
  return 0;
}
// For menus, the item id goes into the event field and both data fields are zero, so tests compare
// that field with menu item ids.
inline void RecordMenu(int, int item, void*, int) { seen().push_back({"menu", item, 0, 0}); }

// Controls of MAIN, by id.
enum { START = 2, NUM, DBL, CHK, RING, TREE, LOG, MSG, STR, TAB, TICK };

// Built once on first call and returned by reference from then on; callbacks are bound by the
// names listed in its callbacks tables.
inline const ui::Resource& resource() {
  using namespace ui;
  // The enum above lists MAIN's controls in the order declared here, START first with id 2, so the
  // two must be kept in step. NUM runs 1 to 10 from 5 and DBL -1 to 1 from 0.5. RING has only the
  // values 1, 2 and 5, so 3 is no value it can take. TAB lists PAGE_B before PAGE_A, so tab page 1
  // is PAGE_A with its one button GO. TICK starts disabled with a 0.5 interval. M_CMD has no items
  // but has a callback, so picking it acts as a command.
  static const Resource res{
      .name = "test.uir",
      .panels =
          {
              {.constant = "MAIN",
               .title = "Главная",
               .top = 40, .left = 40, .height = 400, .width = 500,
               .callback = "RecordPanel",
               .controls =
                   {
                       {.constant = "START", .kind = Kind::CommandButton, .label = "С Т А Р Т", .callback = "Record"},
                       {.constant = "NUM", .kind = Kind::Numeric, .label = "Число", .value = 5, .callback = "Record",
                        .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 10}}},
                       {.constant = "DBL", .kind = Kind::Numeric, .label = "Уровень", .value = 0.5,
                        .attrs = {{ATTR_MIN_VALUE, -1.0}, {ATTR_MAX_VALUE, 1.0}}},
                       {.constant = "CHK", .kind = Kind::CheckBox, .label = "Цикл.", .value = 0, .callback = "Record"},
                       {.constant = "RING", .kind = Kind::Ring, .label = "Тип", .callback = "Record",
                        .items = {{"прямой", 1}, {"обратный", 2}, {"шахматный", 5}}},
                       {.constant = "TREE", .kind = Kind::Tree, .callback = "Record"},
                       {.constant = "LOG", .kind = Kind::TextBox, .label = "Протокол", .height = 66},
                       {.constant = "MSG", .kind = Kind::TextMessage, .value = std::string("подпись")},
                       {.constant = "STR", .kind = Kind::String, .value = std::string(""),
                        .attrs = {{ATTR_MAX_ENTRY_LENGTH, 5}}},
                       {.constant = "TAB", .kind = Kind::Tab, .callback = "Record", .pages = {"PAGE_B", "PAGE_A"}},
                       {.constant = "TICK", .kind = Kind::Timer, .callback = "Record",
                        .attrs = {{ATTR_INTERVAL, 0.5}, {ATTR_ENABLED, 0}}},
                   }},
              {.constant = "DLG",
               .title = "Диалог",
               .controls = {{.constant = "OK", .kind = Kind::CommandButton, .label = "Применить", .callback = "Record"}}},
              {.constant = "ABOUT", .title = "О программе"},
              {.constant = "PAGE_A", .title = "Страница А",
               .controls = {{.constant = "GO", .kind = Kind::CommandButton, .label = "Пуск", .callback = "Record"}},
               .tabPage = true},
              {.constant = "PAGE_B", .title = "Страница Б", .tabPage = true},
          },
      .menuBars = {{.constant = "MENUBAR",
                    .menus = {{.constant = "M_FILE",
                               .type = MenuType::Menu,
                               .label = "Протокол",
                               .items = {{.constant = "M_FILE_OPEN", .label = "Открыть", .callback = "RecordMenu"},
                                         {.constant = "M_FILE_SEP", .type = MenuType::Separator},
                                         {.constant = "M_FILE_QUIT", .label = "Выход", .callback = "RecordMenu"}}},
                              {.constant = "M_CMD", .type = MenuType::Menu, .label = "Параметры",
                               .callback = "RecordMenu"}}}},
      .callbacks = {.controls = {{"Record", Record}},
                    .panels = {{"RecordPanel", RecordPanel}},
                    .menus = {{"RecordMenu", RecordMenu}}},
  };
  // Every caller gets this same static instance.
  return res;
}

}  // namespace uitest
