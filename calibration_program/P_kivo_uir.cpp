// The panels, controls and menu bar of P_kivo.  Positions and sizes are this
// program's own layout; constants, numbers, kinds, texts, defaults, ranges and
// callbacks are those the program relies on.
#include "P_kivo_uir.h"

#include "calibration.h"
#include "common.h"
#include "tests.h"
#include "vux.h"

namespace uir {

namespace {

using namespace ui;

constexpr int kBlack = 0x000000;
constexpr int kNavy = 0x000080;

// Data-generation types of the memory test, in the ring's order.
const std::vector<ItemDef> kRamTestTypes = {
    {"прямой шахматный", 1},
    {"обратный шахматный", 2},
    {"потетрадно-шахматный", 3},
    {"0xFF21 и 0x21FF", 4},
    {"0x0F5F и  0xFAF0", 5},
    {"нули, единицы", 6},
    {"единицы, нули", 7},
    {"все единицы", 8},
    {"все нули", 9},
    {"бегущая единица", 10},
    {"бегущий ноль", 11},
    {"адресный, 16-разрядный", 12},
    {"метла", 13},
    {"обратно-адресный, 16-разрядный", 14},
    {"бегущая единица,  все единицы", 15},
    {"все единицы,  бегущая единица", 16},
    {"бегущий ноль,  все нули", 17},
    {"все нули,  бегущий ноль", 18},
    {"все  тесты", 0},
};

ui::Resource build() {
  Resource res;
  res.name = "P_kivo.uir";

  res.panels.push_back({
      .constant = "CALIBR",
      .title = "Калибровка",
      .top = 0, .left = 0, .height = 600, .width = 900,
  });

  res.panels.push_back({
      .constant = "CFGP",
      .title = "Параметры по умолчанию",
      .top = 160, .left = 200, .height = 250, .width = 440,
      .controls =
          {
              {.constant = "COMMANDBUTTON_2", .kind = Kind::CommandButton, .label = "Применить",
               .top = 205, .left = 160, .width = 120, .height = 28, .callback = "cfgp_OK"},
              {.constant = "ERROSC", .kind = Kind::CheckBox, .label = "Просмотр данных осциллографа в случае ошибки",
               .value = 0, .top = 150, .left = 16, .width = 400, .height = 20, .attrs = {{ATTR_VISIBLE, 0}}},
              {.constant = "ENABLEOSC", .kind = Kind::CheckBox,
               .label = "Просмотр данных осциллографа при каждом измерении", .value = 0, .top = 172, .left = 16,
               .width = 400, .height = 20, .attrs = {{ATTR_VISIBLE, 0}}},
              {.constant = "TYPLOG", .kind = Kind::CheckBox, .label = "Ведение протокола без детализации ошибок проверки",
               .value = 0, .top = 16, .left = 16, .width = 410, .height = 20},
              {.constant = "RESET_STATE", .kind = Kind::CheckBox, .label = "Сброс", .value = 1, .top = 44, .left = 16,
               .width = 410, .height = 20},
              {.constant = "OUTLOG", .kind = Kind::CheckBox, .label = "Выход из проверки по первой обнаруженоой ошибке",
               .value = 0, .top = 72, .left = 16, .width = 410, .height = 20},
              {.constant = "V", .kind = Kind::Numeric, .label = "Размер  блока  ", .value = 10240, .top = 124,
               .left = 16, .width = 110, .height = 22, .callback = "VCallback",
               .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 51200}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 127,
               .left = 132, .width = 80, .height = 18},
          },
  });

  res.panels.push_back({.constant = "GNR", .title = "Сообщение оператору", .top = 200, .left = 200, .height = 160,
                        .width = 420});
  res.panels.push_back({.constant = "HELP", .title = "О панели...", .top = 200, .left = 200, .height = 200,
                        .width = 400});

  res.panels.push_back({
      .constant = "INFOP",
      .title = "Версии  программы, драйверов и модулей изделия",
      .top = 120, .left = 120, .height = 330, .width = 620,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "PRG", .kind = Kind::TextBox, .top = 12, .left = 140, .width = 120, .height = 24},
              {.constant = "LIST", .kind = Kind::ListBox, .top = 70, .left = 12, .width = 596, .height = 200},
              {.constant = "COMMANDBUTTON", .kind = Kind::CommandButton, .label = "Закрыть", .top = 285,
               .left = 250, .width = 120, .height = 28, .callback = "ClosePanelCallback"},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage,
               .value = std::string("Инстр.(Кр.,Сл.)                   Драйвер              Модуль"), .top = 48,
               .left = 12, .width = 596, .height = 18},
              {.constant = "TEXTMSG", .kind = Kind::TextMessage, .value = std::string("Версия программы:"), .top = 15,
               .left = 12, .width = 124, .height = 18},
          },
  });

  res.panels.push_back({
      .constant = "MP",
      .title = "Калибровка модуля  КИВО",
      .top = 40, .left = 40, .height = 640, .width = 900,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "TEST", .kind = Kind::Tree, .top = 40, .left = 10, .width = 430, .height = 300},
              {.constant = "LOG", .kind = Kind::TextBox, .label = "Протокол", .top = 380, .left = 10, .width = 880,
               .height = 250},
              {.constant = "STARTSTOP", .kind = Kind::CommandButton, .label = "С Т А Р Т", .top = 40, .left = 460,
               .width = 150, .height = 32, .callback = "StartTest"},
              {.constant = "QUITBUTTON", .kind = Kind::CommandButton, .label = "Выход", .top = 40, .left = 740,
               .width = 150, .height = 32, .callback = "ExitProg"},
              {.constant = "PROGRESS", .kind = Kind::Slide, .value = 0, .top = 124, .left = 460, .width = 430,
               .height = 18, .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 400}, {ATTR_INCR_VALUE, 1},
                                       {ATTR_CTRL_MODE, VAL_INDICATOR}}},
              {.constant = "RESET", .kind = Kind::CommandButton, .label = "Сброс", .top = 84, .left = 460,
               .width = 150, .height = 28, .callback = "ResetCallback"},
              {.constant = "PICTURE_2", .kind = Kind::Picture, .top = 6, .left = 10, .width = 28, .height = 28},
              {.constant = "NAME_2", .kind = Kind::TextMessage, .value = std::string("Панель  калибровки  КИВО"),
               .top = 10, .left = 46, .width = 808, .height = 22,
               .attrs = {{ATTR_TEXT_COLOR, kNavy}, {ATTR_TEXT_POINT_SIZE, 13}}},
              {.constant = "DECORATION", .kind = Kind::Decoration, .top = 156, .left = 456, .width = 434,
               .height = 186},
              {.constant = "PICTURE", .kind = Kind::Picture, .top = 6, .left = 862, .width = 28, .height = 28},
              {.constant = "SPLITTER", .kind = Kind::Splitter, .top = 350, .left = 10, .width = 880, .height = 4},
              {.constant = "CIKL", .kind = Kind::CheckBox, .label = "Цикл.", .value = 0, .top = 88, .left = 630,
               .width = 90, .height = 20},
              {.constant = "FARAM", .kind = Kind::Numeric, .label = "Объем  ОЗУ", .value = 1, .top = 186,
               .left = 470, .width = 120, .height = 22, .callback = "FACallback",
               .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 4194303}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "IARAM", .kind = Kind::Numeric, .label = "Начальный адр. ОЗУ", .value = 0, .top = 186,
               .left = 680, .width = 120, .height = 22, .callback = "IACallback",
               .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 4194303}, {ATTR_INCR_VALUE, 1}}},
              {.constant = "TYPE", .kind = Kind::Ring, .label = "Тип проверки", .top = 246, .left = 470,
               .width = 200, .height = 22, .items = kRamTestTypes},
              {.constant = "READ", .kind = Kind::CheckBox, .label = "Чтение ОЗУ", .value = 0, .top = 292, .left = 470,
               .width = 150, .height = 20},
              {.constant = "STATE_RAM", .kind = Kind::CheckBox, .label = "Файл ОЗУ", .value = 1, .top = 316,
               .left = 470, .width = 150, .height = 20},
              {.constant = "TEXTMSG", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 189,
               .left = 596, .width = 70, .height = 18},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage, .value = std::string(",К отсч."), .top = 189,
               .left = 806, .width = 70, .height = 18},
              {.constant = "CHAN", .kind = Kind::Numeric, .label = "Канал", .value = 1, .top = 246, .left = 700,
               .width = 80, .height = 22, .attrs = {{ATTR_MIN_VALUE, 1}, {ATTR_MAX_VALUE, 2}, {ATTR_INCR_VALUE, 1}}},
          },
  });

  res.panels.push_back({
      .constant = "MSGP",
      .title = "Сообщение оператору",
      .top = 250, .left = 250, .height = 110, .width = 460,
      .controls =
          {
              {.constant = "MSG1", .kind = Kind::TextMessage, .value = std::string(""), .top = 30, .left = 20,
               .width = 420, .height = 20},
              {.constant = "MSG2", .kind = Kind::TextMessage, .value = std::string(""), .top = 60, .left = 20,
               .width = 420, .height = 20},
          },
  });

  res.panels.push_back({
      .constant = "SELM",
      .title = "Выбор модуля",
      .top = 0, .left = 0, .height = 22, .width = 592,
      .controls =
          {
              {.constant = "SELM", .kind = Kind::Ring, .top = 1, .left = 160, .width = 428, .height = 20,
               .callback = "SelectCallbsck"},
              {.constant = "NAME", .kind = Kind::String, .value = std::string(""), .top = 1, .left = 0, .width = 154,
               .height = 20, .attrs = {{ATTR_CTRL_MODE, VAL_INDICATOR}}},
          },
  });

  res.panels.push_back({
      .constant = "SELP",
      .title = "Конфигурация модулей",
      .top = 100, .left = 100, .height = 440, .width = 600,
      .attrs = {{ATTR_CLOSE_ITEM_VISIBLE, 1}},
      .controls =
          {
              {.constant = "COMMANDBUTTON", .kind = Kind::CommandButton, .label = "Закрыть", .top = 404,
               .left = 240, .width = 120, .height = 28, .callback = "ClosePanelCallback"},
              {.constant = "TEXTMSG_2", .kind = Kind::TextMessage,
               .value = std::string("Модуль                   Интф.     КрЛА     Слот      ЛА      Тип"), .top = 2,
               .left = 4, .width = 592, .height = 18, .attrs = {{ATTR_TEXT_COLOR, kBlack}}},
          },
  });

  res.panels.push_back({.constant = "USEP", .title = "При проверке используются", .top = 150, .left = 150,
                        .height = 300, .width = 400});

  res.menuBars.push_back({
      .constant = "MNU",
      .menus =
          {
              {.constant = "MNU_INSTR", .type = MenuType::Menu, .label = "Инструмент",
               .items = {{.constant = "MNU_INSTR_SELECT", .label = "Выбор инструментов", .callback = "sel_instr"}}},
              {.constant = "MNU_LOG",
               .type = MenuType::Menu,
               .label = "Протокол",
               .items =
                   {
                       {.constant = "MNU_LOG_ITEM_0", .label = "Очистка протокола", .callback = "prot_clear"},
                       {.constant = "MNU_LOG_ITEM_6", .label = "Назначить файл протокола", .callback = "prot_file"},
                       {.constant = "MNU_LOG_ITEM_9", .label = "Просмотр файла ", .callback = "file_view"},
                       {.constant = "MNU_LOG_ITEM_7", .label = "Печать", .callback = "print_log"},
                       {.constant = "MNU_LOG_SEPARATOR", .type = MenuType::Separator},
                   }},
              {.constant = "MNU_CFG", .type = MenuType::Menu, .label = "Параметры", .callback = "mnu_Config"},
              {.constant = "MNU_Calibr", .type = MenuType::Menu, .label = "Калибровка", .callback = "mnu_Calibr"},
              {.constant = "MNU_HELP", .type = MenuType::Menu, .label = "Справка",
               .items = {{.constant = "MNU_HELP_MENU_2", .label = "О программе", .callback = "about"}}},
          },
  });

  res.callbacks.controls = {
      {"cfgp_OK", cfgp_OK},       {"VCallback", VCallback},   {"ClosePanelCallback", ClosePanelCallback},
      {"StartTest", StartTest},   {"ExitProg", ExitProg},     {"ResetCallback", ResetCallback},
      {"FACallback", FACallback}, {"IACallback", IACallback}, {"SelectCallbsck", SelectCallbsck},
  };
  res.callbacks.menus = {
      {"sel_instr", sel_instr}, {"prot_clear", prot_clear}, {"prot_file", prot_file}, {"file_view", file_view},
      {"print_log", print_log}, {"mnu_Config", mnu_Config}, {"mnu_Calibr", mnu_Calibr}, {"about", about},
  };
  return res;
}

}  // namespace

const ui::Resource& resource() {
  static const ui::Resource res = build();
  return res;
}

}  // namespace uir
