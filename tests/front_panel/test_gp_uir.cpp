// The front panel's panel resource against the table of what it must hold:
// every panel, control, menu bar and menu entry at its number with its
// constant, kind, text and callback; every panel and bar loads with its
// callbacks bound; shown controls never overlap.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gp_uir.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "ui/ui.h"

namespace {

// One expected panel: its number in the resource, the constant it is looked up by, its title and
// the name of its close callback; an empty callback string means the panel must load with no
// callback bound.
struct PanelRow {
  int number;
  // Looked up by this constant in the resource, and also used as the key that CtrlRow::panel
  // refers to.
  const char* constant;
  const char* title;
  const char* callback;
};
// One expected control, keyed by the constant of the panel that holds it; numbers within a panel
// start at 2 and run on without gaps, because the tests find a control's definition at index
// number - 2.
struct CtrlRow {
  const char* panel;
  int number;
  const char* constant;
  // Compared with the name gp_uir::kindName returns for the control's definition, so it must be
  // spelled exactly as that function spells it.
  const char* kind;
  // Compared with gp_uir::controlText for the definition; an empty string means the control is
  // expected to have no text.
  const char* text;
  // An empty string means the loaded control must have no callback bound; any other name means one
  // must be bound.
  const char* callback;
};
// One expected menu bar: its number and the constant used both to look it up and to load it.
struct BarRow {
  int number;
  const char* constant;
};
// One expected menu-bar entry; a bar's rows must be listed in the same depth-first order in which
// the resource nests its menus, because they are matched to that walk by position.
struct EntryRow {
  const char* bar;
  int number;
  const char* constant;  // full: bar, menu and entry joined by "_"
  // One of "menu", "item" or "separator", matching how the walk test maps ui::MenuType to text.
  const char* type;
  const char* label;
  const char* callback;
};

// 44 panels, numbered from 1 to 63 with gaps; the gap numbers are listed in the first test, and
// together with these rows they account for every number from 1 to 63 (44 + 19 = 63).
const PanelRow kPanels[] = {
    {1, "ABOUT", "  Версии программы  ", "ClosePanel"},
    {2, "ARM", "Панель управления", ""},
    {8, "CLC", "Ввод формулы", ""},
    {9, "CLC2", "Ввод формулы", ""},
    {11, "FRM1", "Формат и точность", ""},
    {12, "FRM2", "Формат и точность", ""},
    {13, "GCMM", "Формат и точность", ""},
    {15, "GMOD", "Режим генератора", ""},
    {16, "GNR", "Генератор сигнала", "CloseGPanel"},
    {17, "GNR_GIPF", "Генератор сигнала", ""},
    {18, "GNR_GLN", "Генератор сигнала", ""},
    {19, "GNR_GNPT", "Генератор сигнала", ""},
    {20, "GP", "График", "CloseGPanel"},
    {21, "HST", "Оконный навигатор", ""},
    {22, "IMAGES", "Картинки", ""},
    {23, "IMP", "Измерение импульсов", "CloseGPanel"},
    {24, "LOG", "Протокол проверки", "CloseGPanel"},
    {25, "MAIN", "КИВО", "CloseMainPanel"},
    {26, "MSR", "Измерение сигналов", "CloseGPanel"},
    {27, "PADD", "Параметр", ""},
    {28, "PANEL", "Untitled Panel", ""},
    {30, "PCRS", "Привязка курсоров", ""},
    {31, "PDF", "Параметр", ""},
    {32, "PDT", "Параметр", ""},
    {37, "PFFTU", "Параметр", ""},
    {38, "PIM0", "Параметр", ""},
    {39, "PIMN", "Параметр", ""},
    {40, "PIMP", "Параметр", ""},
    {41, "PIMU", "Параметр", ""},
    {42, "PK", "  Привязка курсоров  ", ""},
    {43, "PLV1", "Параметр", ""},
    {45, "PMSRP", "Параметр", ""},
    {46, "PMSRR", "Параметр", ""},
    {47, "PN", "Параметр", ""},
    {51, "PQ", "Параметры", ""},
    {52, "PT", "Параметр", ""},
    {53, "PT0", "Параметр", ""},
    {54, "PTTR", "Параметр", ""},
    {55, "PX1", "Параметр", ""},
    {56, "PX2", "Параметр", ""},
    {59, "TMP", "  Опрос температуры  ", "CloseGPanel"},
    {60, "TOOL", "Подложка", ""},
    {61, "TOOL2", "Подложка", ""},
    {63, "TST", "Проверка", "CloseGPanel"},
};

// Rows are grouped by panel only when the tests run, so their order here doesn't matter: the
// IMAGES rows are out of numeric order, yet each is checked at the index its own number gives.
const CtrlRow kControls[] = {
    {"ABOUT", 2, "SOFT_VERSION", "string", "панели КИВО", ""},
    {"ABOUT", 3, "PICTURE_2", "picture", "", ""},
    {"ABOUT", 4, "CERT_MSG", "string", "Метрологически значимая часть", ""},
    {"ABOUT", 5, "DRVR_VERSION_2", "string", "драйвера НЕСТ", ""},
    {"ABOUT", 6, "DRVR_VERSION", "string", "драйвера КИВО", ""},
    {"ABOUT", 7, "TEXTMSG_3", "text message", "", ""},
    {"ABOUT", 8, "PICTURE", "picture", "", ""},
    {"ARM", 2, "mRIGHT", "picture button", "", "MoveLRCallback"},
    {"ARM", 3, "mLEFT", "picture button", "", "MoveLRCallback"},
    {"ARM", 4, "D", "numeric", "", ""},
    {"ARM", 5, "GO_3", "command button", "Чтение", "GO2Callback"},
    {"ARM", 6, "GO", "command button", "ПУСК", "GOCallback"},
    {"ARM", 7, "INT", "numeric", "Интервал\nизмерений", ""},
    {"ARM", 8, "PICTURE_2", "picture", "", ""},
    {"ARM", 9, "DECORATION_6", "decoration", "", ""},
    {"ARM", 10, "STRING_19", "text message", "КАНАЛЫ", ""},
    {"ARM", 11, "STRING_3", "text message", "УСИЛЕНИЕ", ""},
    {"ARM", 12, "STRING_17", "text message", "мс", ""},
    {"ARM", 13, "STRING_9", "text message", "ЭКРАНА", ""},
    {"ARM", 14, "PICTURE_3", "picture", "", ""},
    {"ARM", 15, "STRING_10", "text message", "ОЧИСТ", ""},
    {"ARM", 16, "STRING_8", "text message", " УСТ.", ""},
    {"ARM", 17, "STRING_6", "text message", "НАЧ.", ""},
    {"ARM", 18, "STRING", "text message", "ЗАПУСК", ""},
    {"ARM", 19, "TRG", "indicator light", "", ""},
    {"ARM", 20, "STRING_2", "text message", "РАЗВЕРТКА", ""},
    {"ARM", 21, "WAIT", "indicator light", "", ""},
    {"ARM", 22, "AUTO", "selector", "", "AutoCallback"},
    {"ARM", 23, "AUTOTRIG", "selector", "", "AutoTrigCallback"},
    {"ARM", 24, "STRING_18", "text message", "ЦИКЛ.", ""},
    {"ARM", 25, "EXIT", "command button", "ВЫХОД", "ExitCallback"},
    {"ARM", 26, "TOGGLEBUTTON_7", "command button", "", ""},
    {"ARM", 27, "STRING_13", "text message", "АВТО", ""},
    {"ARM", 28, "STRING_14", "text message", "ЖДУЩ", ""},
    {"ARM", 29, "PICTURE", "picture", "", ""},
    {"ARM", 30, "STRING_16", "text message", "ОЖИД", ""},
    {"ARM", 31, "WORK", "text message", "ЗАПУСК", ""},
    {"ARM", 32, "REJIM", "selector", "", "RejimCallback"},
    {"ARM", 33, "LEVEL", "slide", "", "ARMCallback"},
    {"ARM", 34, "TIME_2", "slide", "", "ARMCallback"},
    {"ARM", 35, "TIME", "slide", "", "ARMCallback"},
    {"ARM", 36, "B2", "selector", "Вход АЦП", "ProcParamRejim1"},
    {"ARM", 37, "DECORATION_4", "decoration", "", ""},
    {"ARM", 38, "B1", "selector", "Выход ИРАиФ", "ProcParamRejim1"},
    {"ARM", 39, "DECORATION", "decoration", "", ""},
    {"ARM", 40, "VOLT", "selector", "Диапазон, дБм", "ARMCallback"},
    {"ARM", 41, "DECORATION_7", "decoration", "", ""},
    {"ARM", 42, "T0", "slide", "", "ARMCallback"},
    {"ARM", 43, "DECORATION_5", "decoration", "", ""},
    {"ARM", 44, "TOGGLEBUTTON_9", "command button", "", "PrintCallback"},
    {"ARM", 45, "TOGGLEBUTTON_8", "command button", "", "ClearCallback"},
    {"CLC", 2, "F", "ring", "", "CLCCallback"},
    {"CLC", 3, "SO", "command button", "(", "CLCCallback"},
    {"CLC", 4, "K", "numeric", "Точки усредн.", ""},
    {"CLC", 5, "N", "numeric", "Шум, %", ""},
    {"CLC", 6, "SC", "command button", ")", "CLCCallback"},
    {"CLC", 7, "PL", "command button", "+", "CLCCallback"},
    {"CLC", 8, "MN", "command button", "-", "CLCCallback"},
    {"CLC", 9, "AST", "command button", "*", "CLCCallback"},
    {"CLC", 10, "SLS", "command button", "/", "CLCCallback"},
    {"CLC", 11, "PW", "command button", "^", "CLCCallback"},
    {"CLC", 12, "X", "command button", "t", "CLCCallback"},
    {"CLC", 13, "I", "command button", "i", "CLCCallback"},
    {"CLC", 14, "PI", "command button", "pi", "CLCCallback"},
    {"CLC", 15, "E", "command button", "e", "CLCCallback"},
    {"CLC", 16, "C1", "command button", "1", "CLCCallback"},
    {"CLC", 17, "C2", "command button", "2", "CLCCallback"},
    {"CLC", 18, "C3", "command button", "3", "CLCCallback"},
    {"CLC", 19, "C4", "command button", "4", "CLCCallback"},
    {"CLC", 20, "C5", "command button", "5", "CLCCallback"},
    {"CLC", 21, "C6", "command button", "6", "CLCCallback"},
    {"CLC", 22, "C7", "command button", "7", "CLCCallback"},
    {"CLC", 23, "C8", "command button", "8", "CLCCallback"},
    {"CLC", 24, "C9", "command button", "9", "CLCCallback"},
    {"CLC", 25, "C0", "command button", "0", "CLCCallback"},
    {"CLC", 26, "PM", "command button", "±", "CLCCallback"},
    {"CLC", 27, "PNT_2", "command button", ".", "CLCCallback"},
    {"CLC2", 2, "U", "numeric", "Амплитуда, В", "fnCLCallback"},
    {"CLC2", 3, "F", "numeric", "Частота, Гц", "fnCLCallback"},
    {"CLC2", 4, "K", "numeric", "Точки усредн.", ""},
    {"CLC2", 5, "N", "numeric", "Шум, %", ""},
    {"CLC2", 6, "P", "numeric", "Фаза, град", "fnCLCallback"},
    {"CLC2", 7, "D", "numeric", "Скважность", "fnCLCallback"},
    {"FRM1", 2, "FORMAT", "ring", "", "FRMCallback"},
    {"FRM2", 2, "D", "numeric", "", "FRMCallback"},
    {"GCMM", 2, "COMM", "ring", "", ""},
    {"GMOD", 2, "MODE", "ring", "", "MGnrCallback"},
    {"GNR", 2, "EXIT", "picture button", "", "bp_ClosePanelCallback"},
    {"GNR_GIPF", 2, "UN", "numeric", "-", ""},
    {"GNR_GIPF", 3, "F", "numeric", "Период", ""},
    {"GNR_GIPF", 4, "UP", "numeric", "+", ""},
    {"GNR_GIPF", 5, "U0", "numeric", "0", ""},
    {"GNR_GIPF", 6, "TEXTS_5", "text message", "В", ""},
    {"GNR_GIPF", 7, "TEXTS_4", "text message", "В", ""},
    {"GNR_GIPF", 8, "TEXTS_3", "text message", "В", ""},
    {"GNR_GIPF", 9, "TEXTS_2", "text message", "с", ""},
    {"GNR_GIPF", 10, "TEXTS_6", "text message", "Напряжение", ""},
    {"GNR_GLN", 2, "TEXTS_2", "text message", "с", ""},
    {"GNR_GLN", 3, "S", "numeric", "Период", ""},
    {"GNR_GNPT", 2, "U0", "numeric", "", ""},
    {"GNR_GNPT", 3, "TEXTS_3", "text message", "В", ""},
    {"GNR_GNPT", 4, "TEXTS_6", "text message", "Напряжение", ""},
    {"GP", 2, "TEXT", "text message", "", ""},
    {"GP", 3, "STARTH", "picture button", "", "ScrolCallback"},
    {"GP", 4, "SLIDE", "slide", "", ""},
    {"GP", 5, "GRAPH", "graph", "", "gpGraphCallback"},
    {"GP", 6, "ENDH", "picture button", "", "ScrolCallback"},
    {"GP", 7, "STARTW", "picture button", "", "ScrolCallback"},
    {"GP", 8, "ENDW", "picture button", "", "ScrolCallback"},
    {"GP", 9, "STARTW2", "picture button", "", "MoveScrolCallback"},
    {"GP", 10, "STARTH2", "picture button", "", "MoveScrolCallback"},
    {"GP", 11, "ENDH2", "picture button", "", "MoveScrolCallback"},
    {"GP", 12, "ENDW2", "picture button", "", "MoveScrolCallback"},
    {"GP", 13, "HW", "frame", "", ""},
    {"GP", 14, "EH2", "frame", "", ""},
    {"GP", 15, "EH", "frame", "", ""},
    {"GP", 16, "SH2", "frame", "", ""},
    {"GP", 17, "SH", "frame", "", ""},
    {"GP", 18, "EW2", "frame", "", ""},
    {"GP", 19, "EW", "frame", "", ""},
    {"GP", 20, "SW2", "frame", "", ""},
    {"GP", 21, "SW", "frame", "", ""},
    {"GP", 22, "PCH", "decoration", "", ""},
    {"HST", 2, "EXIT", "picture button", "", "bp_ClosePanelCallback"},
    {"HST", 3, "GRAPH", "graph", "", "gpGraphCallback"},
    {"IMAGES", 2, "RING22", "ring", "", "ProcREJIM"},
    {"IMAGES", 3, "EXIT", "picture button", "", "bp_ClosePanelCallback"},
    {"IMAGES", 23, "CH", "toggle button", "1", "CHCallback"},
    {"IMAGES", 103, "CHH", "command button", "ch", "ARMXCallback"},
    {"IMAGES", 104, "OSN2", "picture", "", ""},
    {"IMAGES", 105, "SPLITTER", "splitter", "", "sgDrvrCallback"},
    {"IMAGES", 108, "RING", "ring", "Untitled Control", ""},
    {"IMP", 2, "TABLE", "table", "", ""},
    {"LOG", 2, "LOG", "text box", "", ""},
    {"MSR", 2, "TABLE", "table", "", "MSRTableCallback"},
    {"PADD", 2, "PADD", "ring", "", "PADDCallback"},
    {"PANEL", 2, "TEXTMSG", "text message", "Ждите, идет самоконтроль!", ""},
    {"PCRS", 2, "Q", "picture button", "", "ClosePCRSPanel"},
    {"PCRS", 3, "STRING_27", "text message", "курсоров", ""},
    {"PCRS", 4, "STRING_26", "text message", "Привязка", ""},
    {"PDF", 2, "DF", "numeric", "", "TimeCallback"},
    {"PDT", 2, "DT", "numeric", "", "TimeCallback"},
    {"PFFTU", 2, "FFTU", "numeric", "", ""},
    {"PIM0", 2, "OFF", "numeric", "", ""},
    {"PIMN", 2, "NUM", "numeric", "", ""},
    {"PIMP", 2, "IMP", "numeric", "", ""},
    {"PIMU", 2, "PU", "numeric", "", ""},
    {"PK", 2, "EXIT", "picture button", "", "bp_ClosePanelCallback"},
    {"PK", 3, "RADIOGROUP2", "tree", "", "CollbakPriwjazCursor"},
    {"PK", 4, "RADIOGROUP1", "tree", "", "CollbakPriwjazCursor"},
    {"PK", 5, "STRING1", "text message", "C1", ""},
    {"PK", 6, "STRING7", "text message", "Экран", ""},
    {"PK", 7, "STRING6", "text message", "M2", ""},
    {"PK", 8, "STRING5", "text message", "M1", ""},
    {"PK", 9, "STRING4", "text message", "F2", ""},
    {"PK", 10, "STRING3", "text message", "F1", ""},
    {"PK", 11, "STRING2", "text message", "C2", ""},
    {"PLV1", 2, "LEVEL", "numeric", "", "LevelCallback"},
    {"PMSRP", 2, "MSRP", "ring", "", "MSRPCallback"},
    {"PMSRR", 2, "MSRR", "numeric", "", "PMSRRCallback"},
    {"PN", 2, "NUM", "numeric", "", ""},
    {"PQ", 2, "Q", "picture button", "", "CloseQPanel"},
    {"PQ", 3, "TOP", "text message", "", ""},
    {"PT", 2, "TIME", "numeric", "", "TimeCallback"},
    {"PT0", 2, "TIME", "numeric", "", "TimeCallback"},
    {"PTTR", 2, "TIME", "numeric", "", "TimeCallback"},
    {"PX1", 2, "X1", "numeric", "", ""},
    {"PX2", 2, "X2", "numeric", "", ""},
    {"TMP", 2, "EXIT", "picture button", "", "bp_ClosePanelCallback"},
    {"TMP", 3, "DECORATION_3", "decoration", "", ""},
    {"TMP", 4, "DECORATION_2", "decoration", "", ""},
    {"TMP", 5, "DECORATION", "decoration", "", ""},
    {"TMP", 6, "TEXTMSG_16", "text message", "С", ""},
    {"TMP", 7, "TEXTMSG_17", "text message", "о", ""},
    {"TMP", 8, "TEXTMSG_14", "text message", "С", ""},
    {"TMP", 9, "TEXTMSG_15", "text message", "о", ""},
    {"TMP", 10, "TEXTMSG_12", "text message", "С", ""},
    {"TMP", 11, "TEXTMSG_13", "text message", "о", ""},
    {"TMP", 12, "TEXTMSG_10", "text message", "С", ""},
    {"TMP", 13, "TEXTMSG_11", "text message", "о", ""},
    {"TMP", 14, "TEXTMSG_8", "text message", "С", ""},
    {"TMP", 15, "TEXTMSG_9", "text message", "о", ""},
    {"TMP", 16, "TEXTMSG_6", "text message", "С", ""},
    {"TMP", 17, "TEXTMSG_7", "text message", "о", ""},
    {"TMP", 18, "OPROS_TEMPERATURY", "command button", "Опрос температуры", "CollbakTemper"},
    {"TMP", 19, "RING3_2", "numeric", "Плата", ""},
    {"TMP", 20, "RING3_1", "numeric", "АЦП", ""},
    {"TMP", 21, "RING2_2", "numeric", "Плата", ""},
    {"TMP", 22, "RING2_1", "numeric", "АЦП", ""},
    {"TMP", 23, "RING1_2", "numeric", "Плата", ""},
    {"TMP", 24, "RING1_1", "numeric", "Контроллер", ""},
    {"TMP", 25, "TEXTMSG", "text message", "Альтера", ""},
    {"TMP", 26, "TEXTMSG_2", "text message", "Канал 1", ""},
    {"TMP", 27, "TEXTMSG_3", "text message", "Канал 2", ""},
    {"TST", 2, "TEST", "tree", "", ""},
    {"IMAGES", 4, "CIKL", "picture", "", ""},
    {"IMAGES", 5, "ARM", "picture", "", ""},
    {"IMAGES", 6, "STOP", "picture", "", ""},
    {"IMAGES", 7, "GO", "picture", "", ""},
    {"IMAGES", 8, "FILTR", "picture", "", ""},
    {"IMAGES", 9, "IMP", "picture", "", ""},
    {"IMAGES", 10, "D0", "picture", "", ""},
    {"IMAGES", 11, "OPT", "picture", "", ""},
    {"IMAGES", 12, "CRM", "picture", "", ""},
    {"IMAGES", 13, "NO", "picture", "", ""},
    {"IMAGES", 14, "POINT", "picture", "", ""},
    {"IMAGES", 15, "PIK", "picture", "", ""},
    {"IMAGES", 16, "RIGHT", "picture", "", ""},
    {"IMAGES", 17, "LEFT", "picture", "", ""},
    {"IMAGES", 18, "GNR_2", "picture", "", ""},
    {"IMAGES", 19, "UP", "picture", "", ""},
    {"IMAGES", 20, "DOWN", "picture", "", ""},
    {"IMAGES", 21, "XY", "picture", "", ""},
    {"IMAGES", 22, "SREZ", "picture", "", ""},
    {"IMAGES", 24, "RS1", "picture", "", ""},
    {"IMAGES", 25, "GIMP", "picture", "", ""},
    {"IMAGES", 26, "GST", "picture", "", ""},
    {"IMAGES", 27, "FFT", "picture", "", ""},
    {"IMAGES", 28, "TMP", "picture", "", ""},
    {"IMAGES", 29, "LOG", "picture", "", ""},
    {"IMAGES", 30, "TST", "picture", "", ""},
    {"IMAGES", 31, "CFG", "picture", "", ""},
    {"IMAGES", 32, "CBR", "picture", "", ""},
    {"IMAGES", 33, "KGNR", "picture", "", ""},
    {"IMAGES", 34, "GNR", "picture", "", ""},
    {"IMAGES", 35, "Nk", "picture", "", ""},
    {"IMAGES", 36, "N", "picture", "", ""},
    {"IMAGES", 37, "V0_2", "picture", "", ""},
    {"IMAGES", 38, "V0", "picture", "", ""},
    {"IMAGES", 39, "Up", "picture", "", ""},
    {"IMAGES", 40, "SCV", "picture", "", ""},
    {"IMAGES", 41, "ALL", "picture", "", ""},
    {"IMAGES", 42, "MIN", "picture", "", ""},
    {"IMAGES", 43, "DISKRET", "picture", "", ""},
    {"IMAGES", 44, "PRIVJAZKA_2", "picture", "", ""},
    {"IMAGES", 45, "PRIVJAZKA", "picture", "", ""},
    {"IMAGES", 46, "EDIT", "picture", "", ""},
    {"IMAGES", 47, "DEL", "picture", "", ""},
    {"IMAGES", 48, "HELP", "picture", "", ""},
    {"IMAGES", 49, "RD", "picture", "", ""},
    {"IMAGES", 50, "WR", "picture", "", ""},
    {"IMAGES", 51, "K4", "picture", "", ""},
    {"IMAGES", 52, "K3", "picture", "", ""},
    {"IMAGES", 53, "K2", "picture", "", ""},
    {"IMAGES", 54, "UNDO", "picture", "", ""},
    {"IMAGES", 55, "K1", "picture", "", ""},
    {"IMAGES", 56, "ADD", "picture", "", ""},
    {"IMAGES", 57, "PLU", "picture", "", ""},
    {"IMAGES", 58, "DRP", "picture", "", ""},
    {"IMAGES", 59, "FLS", "picture", "", ""},
    {"IMAGES", 60, "DELI", "picture", "", ""},
    {"IMAGES", 61, "Tp", "picture", "", ""},
    {"IMAGES", 62, "T0", "picture", "", ""},
    {"IMAGES", 63, "dT", "picture", "", ""},
    {"IMAGES", 64, "L2", "picture", "", ""},
    {"IMAGES", 65, "L1", "picture", "", ""},
    {"IMAGES", 66, "dU", "picture", "", ""},
    {"IMAGES", 67, "dF", "picture", "", ""},
    {"IMAGES", 68, "U", "picture", "", ""},
    {"IMAGES", 69, "F", "picture", "", ""},
    {"IMAGES", 70, "T", "picture", "", ""},
    {"IMAGES", 71, "mDOWN", "picture", "", ""},
    {"IMAGES", 72, "mUP", "picture", "", ""},
    {"IMAGES", 73, "FRONT", "picture", "", ""},
    {"IMAGES", 74, "MENU", "picture", "", ""},
    {"IMAGES", 75, "DELTA", "picture", "", ""},
    {"IMAGES", 76, "MEAS2", "picture", "", ""},
    {"IMAGES", 77, "MSR", "picture", "", ""},
    {"IMAGES", 78, "PIXEL", "picture", "", ""},
    {"IMAGES", 79, "CLOSE", "picture", "", ""},
    {"IMAGES", 80, "FNC", "picture", "", ""},
    {"IMAGES", 81, "FSQV", "picture", "", ""},
    {"IMAGES", 82, "FTRG", "picture", "", ""},
    {"IMAGES", 83, "FSIN", "picture", "", ""},
    {"IMAGES", 84, "FORM", "picture", "", ""},
    {"IMAGES", 85, "PRINT", "picture", "", ""},
    {"IMAGES", 86, "SAVEF", "picture", "", ""},
    {"IMAGES", 87, "SAVE", "picture", "", ""},
    {"IMAGES", 88, "OPENF", "picture", "", ""},
    {"IMAGES", 89, "RS50", "picture", "", ""},
    {"IMAGES", 90, "OPEN", "picture", "", ""},
    {"IMAGES", 91, "OSN1_", "picture", "", ""},
    {"IMAGES", 92, "INP0", "picture", "", ""},
    {"IMAGES", 93, "INP", "picture", "", ""},
    {"IMAGES", 94, "RESET", "picture", "", ""},
    {"IMAGES", 95, "HST", "picture", "", ""},
    {"IMAGES", 96, "MOVE0_2", "picture", "", ""},
    {"IMAGES", 97, "MOVE0", "picture", "", ""},
    {"IMAGES", 98, "LINZA", "picture", "", ""},
    {"IMAGES", 99, "Y", "picture", "", ""},
    {"IMAGES", 100, "RSCR", "picture", "", ""},
    {"IMAGES", 101, "OSC", "picture", "", ""},
    {"IMAGES", 102, "X", "picture", "", ""},
    {"IMAGES", 106, "FZI", "picture", "", ""},
    {"IMAGES", 107, "PRD", "picture", "", ""},
};

// 17 menu bars; their numbers are checked here, but unlike the panels, the unused numbers between
// them are not checked.
const BarRow kBars[] = {
    {1, "MADD"},
    {2, "MADD1"},
    {5, "MENU"},
    {7, "MFFTW"},
    {8, "MFFTY"},
    {9, "MFNC"},
    {10, "MFUNC"},
    {11, "MIMP"},
    {12, "MMSTR"},
    {13, "MMT"},
    {14, "MRNG"},
    {16, "MSAVE"},
    {17, "MSRC"},
    {18, "MSRCG"},
    {19, "MSRCM"},
    {20, "MTRG"},
    {21, "MXX"},
};

// Within each bar, the rows are numbered 2, 3, 4, … in depth-first order, so a submenu's entries
// follow it directly and come before its next sibling.
const EntryRow kEntries[] = {
    {"MADD", 2, "MADD_CH", "menu", "Каналы", "MADDCallback"},
    {"MADD", 3, "MADD_CH_S0", "separator", "m-", ""},
    {"MADD", 4, "MADD_CH_MT", "item", "Добавить реальный сигнал", ""},
    {"MADD", 5, "MADD_CH_OS", "item", "Добавить математический сигнал", "MADDCallback"},
    {"MADD", 6, "MADD_CH_FL", "item", "Добавить сигнал из файла", "MADDCallback"},
    {"MADD", 7, "MADD_CH_S1", "separator", "m-", ""},
    {"MADD", 8, "MADD_CH_DEL", "item", "Удалить все сигналы", "MADDCallback"},
    {"MADD", 9, "MADD_CH_SEPARATOR", "separator", "m-", ""},
    {"MADD1", 2, "MADD1_CH", "menu", "Каналы", ""},
    {"MADD1", 3, "MADD1_CH_S0", "separator", "m-", ""},
    {"MADD1", 4, "MADD1_CH_ALL", "item", "Выбрать все сигналы", "MADDCallback"},
    {"MADD1", 5, "MADD1_CH_CANCEL", "item", "Отменить выбор", "MADDCallback"},
    {"MADD1", 6, "MADD1_CH_SEPARATOR", "separator", "m-", ""},
    {"MENU", 2, "MENU_FILE", "menu", "Файл", ""},
    {"MENU", 3, "MENU_FILE_OPEN", "item", "Открыть конфигурацию панели", "RUXCallback"},
    {"MENU", 4, "MENU_FILE_SAVE", "item", "Сохранить конфигурацию панели", "RUXCallback"},
    {"MENU", 5, "MENU_FILE_PRINT", "item", "Печать", "RUXCallback"},
    {"MENU", 6, "MENU_FILE_SUBMENU", "menu", "", ""},
    {"MENU", 7, "MENU_SUBMENU_OSC", "item", "Осциллограммы", "RUXCallback"},
    {"MENU", 8, "MENU_SUBMENU_FFT", "item", "Спектрограммы", "RUXCallback"},
    {"MENU", 9, "MENU_SUBMENU_GST", "item", "Гистограммы", "RUXCallback"},
    {"MENU", 10, "MENU_SUBMENU_MSR", "item", "Параметров сигнала", "RUXCallback"},
    {"MENU", 11, "MENU_SUBMENU_IMP", "item", "Параметров импульсов", "RUXCallback"},
    {"MENU", 12, "MENU_FILE_SEPARATOR_2", "separator", "m-", ""},
    {"MENU", 13, "MENU_FILE_CLOSE", "item", "Выход", "RUXCallback"},
    {"MENU", 14, "MENU_INSTR", "menu", "Утилиты", ""},
    {"MENU", 15, "MENU_INSTR_RESET", "item", "Сброс", "MInstrCallback"},
    {"MENU", 16, "MENU_INSTR_CNFG", "item", "Конфигурация", "MInstrCallback"},
    {"MENU", 17, "MENU_INSTR_PROVERKA", "item", "Проверка", "MInstrCallback"},
    {"MENU", 18, "MENU_INSTR_SUBMENU_2", "menu", "", ""},
    {"MENU", 19, "MENU_SUBMENU_2_SELF", "item", "Самоконтроль", "MInstrCallback"},
    {"MENU", 20, "MENU_SUBMENU_2_OK1", "item", "ОК отключен 1", "MInstrCallback"},
    {"MENU", 21, "MENU_SUBMENU_2_OK2", "item", "ОК отключен 2", "MInstrCallback"},
    {"MENU", 22, "MENU_SUBMENU_2_OK3", "item", "ОК отключен 3", "MInstrCallback"},
    {"MENU", 23, "MENU_INSTR_SEPARATOR", "separator", "m-", ""},
    {"MENU", 24, "MENU_INSTR_TEST", "item", "Тестовый режим", "MInstrCallback"},
    {"MENU", 25, "MENU_INSTR_FLTR", "item", "Фильтр", "MInstrCallback"},
    {"MENU", 26, "MENU_INSTR_ITP", "item", "Интерполяция", "MInstrCallback"},
    {"MENU", 27, "MENU_INSTR_SNH", "item", "Синхроподстройка", "MInstrCallback"},
    {"MENU", 28, "MENU_TOOL", "menu", "Опции", ""},
    {"MENU", 29, "MENU_TOOL_DT", "item", "Данные", ""},
    {"MENU", 30, "MENU_TOOL_SUBMENU_3", "menu", "", ""},
    {"MENU", 31, "MENU_SUBMENU_3_R64", "item", "Real64", "RUXCallback"},
    {"MENU", 32, "MENU_SUBMENU_3_R32", "item", "Real32", "RUXCallback"},
    {"MENU", 33, "MENU_SUBMENU_3_I16", "item", "Int16", "RUXCallback"},
    {"MENU", 34, "MENU_TOOL_LAN", "item", "Язык ", ""},
    {"MENU", 35, "MENU_TOOL_SUBMENU_4", "menu", "", ""},
    {"MENU", 36, "MENU_SUBMENU_4_RUS", "item", "Русский", "RUXCallback"},
    {"MENU", 37, "MENU_SUBMENU_4_ENG", "item", "Английский (США)", "RUXCallback"},
    {"MENU", 38, "MENU_HLP", "menu", "Справка", ""},
    {"MENU", 39, "MENU_HLP_VRS", "item", "Версия", "MInstrCallback"},
    {"MENU", 40, "MENU_HLP_HLP", "item", "О панели...", "MInstrCallback"},
    {"MFFTW", 2, "MFFTW_SP", "menu", "Окна", ""},
    {"MFFTW", 3, "MFFTW_SP_None", "item", "None", "MFFTWCallback"},
    {"MFFTW", 4, "MFFTW_SP_Hanning", "item", "Hanning", "MFFTWCallback"},
    {"MFFTW", 5, "MFFTW_SP_Hamming", "item", "Hamming", "MFFTWCallback"},
    {"MFFTW", 6, "MFFTW_SP_BlackHarris", "item", "BlackHarris", "MFFTWCallback"},
    {"MFFTW", 7, "MFFTW_SP_ExactBlack", "item", "ExactBlack", "MFFTWCallback"},
    {"MFFTW", 8, "MFFTW_SP_Blackman", "item", "Blackman", "MFFTWCallback"},
    {"MFFTW", 9, "MFFTW_SP_FlatTop", "item", "FlatTop", "MFFTWCallback"},
    {"MFFTY", 2, "MFFTY_SP", "menu", "Y", ""},
    {"MFFTY", 3, "MFFTY_SP_0", "item", " В", "MFFTYCallback"},
    {"MFFTY", 4, "MFFTY_SP_1", "item", "дБ", "MFFTYCallback"},
    {"MFFTY", 5, "MFFTY_SP_2", "item", "дБм", "MFFTYCallback"},
    {"MFNC", 2, "MFNC_RANG", "menu", "Диапазон", ""},
    {"MFNC", 3, "MFNC_RANG_0", "item", "1 ГГц", "MFNCCallback"},
    {"MFNC", 4, "MFNC_RANG_1", "item", "470 МГц", "MFNCCallback"},
    {"MFUNC", 2, "MFUNC_1", "menu", "Дополнительные функции", "MFUNCallback"},
    {"MFUNC", 3, "MFUNC_1_FFT", "item", "Спектрограмма", "MFUNCallback"},
    {"MFUNC", 4, "MFUNC_1_GST", "item", "Гистограмма", "MFUNCallback"},
    {"MFUNC", 5, "MFUNC_1_MSR", "item", "Измерение сигналов", "MFUNCallback"},
    {"MFUNC", 6, "MFUNC_1_IMP", "item", "Измерение импульсов", "MFUNCallback"},
    {"MFUNC", 7, "MFUNC_1_GNR", "item", "Генератор сигнала", "MFUNCallback"},
    {"MFUNC", 8, "MFUNC_1_TMP", "item", "Опрос температуры", "MFUNCallback"},
    {"MFUNC", 9, "MFUNC_1_TST", "item", "Проверка", "MFUNCallback"},
    {"MFUNC", 10, "MFUNC_1_LOG", "item", "Протокол проверки", "MFUNCallback"},
    {"MIMP", 2, "MIMP_MENU", "menu", "Menu 1", ""},
    {"MIMP", 3, "MIMP_MENU_1", "item", "Положит.импульсы", "MIMPCallback"},
    {"MIMP", 4, "MIMP_MENU_2", "item", "Отрицат.импульсы", "MIMPCallback"},
    {"MIMP", 5, "MIMP_MENU_3", "item", "Все импульсы", "MIMPCallback"},
    {"MMSTR", 2, "MMSTR_MSTR", "menu", "Мастер", ""},
    {"MMT", 2, "MMT_MENU", "menu", "Menu 1", ""},
    {"MMT", 3, "MMT_MENU_1", "item", "Синусоидальная форма", "MIMPCallback"},
    {"MMT", 4, "MMT_MENU_2", "item", "Прямоугольная форма", "MIMPCallback"},
    {"MMT", 5, "MMT_MENU_3", "item", "Треугольная форма", "MIMPCallback"},
    {"MMT", 6, "MMT_MENU_4", "item", "Введите формулу", "MIMPCallback"},
    {"MRNG", 2, "MRNG_RANG", "menu", "Диапазон", ""},
    {"MRNG", 3, "MRNG_RANG_0", "item", "0 дБм", "MRNGCallback"},
    {"MRNG", 4, "MRNG_RANG_1", "item", "10 дБм", "MRNGCallback"},
    {"MSAVE", 2, "MSAVE_CH", "menu", "Каналы", "MSAVECallback"},
    {"MSAVE", 3, "MSAVE_CH_SEPARATOR", "separator", "m-", ""},
    {"MSAVE", 4, "MSAVE_CH_ALL", "item", "Сохранить все сигналы", "MSAVECallback"},
    {"MSRC", 2, "MSRC_SRCE", "menu", "Источник", ""},
    {"MSRC", 3, "MSRC_SRCE_0", "item", "Программа", "MSRCCallback"},
    {"MSRC", 4, "MSRC_SRCE_1", "item", "Канал 1", "MSRCCallback"},
    {"MSRC", 5, "MSRC_SRCE_2", "item", "Канал 2", "MSRCCallback"},
    {"MSRC", 6, "MSRC_SRCE_3", "item", "ЗАПУСК ВХ", "MSRCCallback"},
    {"MSRCG", 2, "MSRCG_SRCE", "menu", "Источник ОЧ", ""},
    {"MSRCG", 3, "MSRCG_SRCE_0", "item", "внутр.", "MSRCGCallback"},
    {"MSRCG", 4, "MSRCG_SRCE_1", "item", "внутр.->", "MSRCGCallback"},
    {"MSRCG", 5, "MSRCG_SRCE_2", "item", "внешн.", "MSRCGCallback"},
    {"MSRCG", 6, "MSRCG_SRCE_3", "item", "внешн.->", "MSRCGCallback"},
    {"MSRCM", 2, "MSRCM_SRCE", "menu", "Режим запуска", ""},
    {"MSRCM", 3, "MSRCM_SRCE_0", "item", "Перепад", "MSRCMCallback"},
    {"MSRCM", 4, "MSRCM_SRCE_1", "item", "Рант", "MSRCMCallback"},
    {"MSRCM", 5, "MSRCM_SRCE_2", "item", "Окно", "MSRCMCallback"},
    {"MSRCM", 6, "MSRCM_SRCE_3", "item", "Уровни", "MSRCMCallback"},
    {"MSRCM", 7, "MSRCM_SRCE_4", "item", "Импульс", "MSRCMCallback"},
    {"MSRCM", 8, "MSRCM_SRCE_5", "item", "Интервал", "MSRCMCallback"},
    {"MTRG", 2, "MTRG_SRCE", "menu", "Режим длительности запуска", ""},
    {"MTRG", 3, "MTRG_SRCE_0", "item", "<", "MTRGCallback"},
    {"MTRG", 4, "MTRG_SRCE_1", "item", ">", "MTRGCallback"},
    {"MTRG", 5, "MTRG_SRCE_2", "item", "< >", "MTRGCallback"},
    {"MXX", 2, "MXX_MENU", "menu", "Menu 1", ""},
    {"MXX", 3, "MXX_MENU_1", "item", "Вся область", "MIMPCallback"},
    {"MXX", 4, "MXX_MENU_2", "item", "Область экрана", "MIMPCallback"},
    {"MXX", 5, "MXX_MENU_3", "item", "Область между курсорами", "MIMPCallback"},
    {"MXX", 6, "MXX_MENU_4", "item", "Область отрезка", "MIMPCallback"},
};

using gp_uir::resource;

// Finds a panel definition by a linear scan of the resource's panel list and returns a pointer
// into that list, or nullptr if no constant matches; if two panels shared a constant, the first
// would win.
const ui::PanelDef* panelDef(std::string_view constant) {
  for (const auto& p : resource().panels)
    if (p.constant == constant) return &p;
  return nullptr;
}

// Checks the panel count, each panel's number, title and callback name, that no two rows in the
// table share a number, each menu bar's number, and that every unused panel number fails to load.
TEST(GpResource, PanelsAndMenuBarsAtTheirNumbers) {
  // A count check comes first, so a panel that is in the resource but missing from the table still
  // fails the test even though the loop below only visits table rows.
  EXPECT_EQ(resource().panels.size(), std::size(kPanels));
  std::set<int> numbers;
  for (const auto& row : kPanels) {
    // Labels any failure inside the loop with the panel constant, since the same checks run 44
    // times.
    SCOPED_TRACE(row.constant);
    EXPECT_EQ(ui::panelNumber(resource(), row.constant), row.number);
    const ui::PanelDef* p = panelDef(row.constant);
    // ASSERT rather than EXPECT, so a missing definition ends the test before the null pointer is
    // dereferenced below.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->title, row.title);
    EXPECT_EQ(p->callback, row.callback);
    numbers.insert(row.number);
  }
  EXPECT_EQ(numbers.size(), std::size(kPanels));
  EXPECT_EQ(resource().menuBars.size(), std::size(kBars));
  // Each bar constant must map to its listed number; the constant is streamed into the failure
  // message because this loop has no scoped trace.
  for (const auto& row : kBars) EXPECT_EQ(ui::menuBarNumber(resource(), row.constant), row.number) << row.constant;
  // The gaps stay empty.
  for (int n : {3, 4, 5, 6, 7, 10, 14, 29, 33, 34, 35, 36, 44, 48, 49, 50, 57, 58, 62})
    EXPECT_EQ(ui::loadPanel(0, resource(), n), ui::UI_ERR_RESOURCE) << n;
  // The enumerations the code addresses them by agree.
  EXPECT_EQ(ui::panelNumber(resource(), "TST"), gp_uir::TST);
  // The generated enumerations must agree with the numbers the resource assigns; one panel and one
  // bar are sampled, both at the high end of their ranges.
  EXPECT_EQ(ui::menuBarNumber(resource(), "MXX"), gp_uir::MXX);
  // Called at the end so that the next test starts with the ui state reset after the loads
  // attempted in the gap loop.
  ui::resetAll();
}

// For every panel, checks that its control count matches the table and that each control has the
// expected number, constant, kind, text and callback name.
TEST(GpResource, EveryControlWithItsNumberKindTextAndCallback) {
  // Groups pointers to the table rows by panel constant, keeping each group in table order; the
  // map owns only the vectors, while the rows stay in kControls.
  std::map<std::string, std::vector<const CtrlRow*>> byPanel;
  for (const auto& row : kControls) byPanel[row.panel].push_back(&row);
  // IMAGES has numbers 2 to 108, which is 107 controls, so this count catches a row dropped or
  // duplicated in the longest group.
  EXPECT_EQ(byPanel["IMAGES"].size(), 107u);
  for (const auto& row : kPanels) {
    SCOPED_TRACE(row.constant);
    const ui::PanelDef* p = panelDef(row.constant);
    ASSERT_NE(p, nullptr);
    // operator[] creates an empty group for a panel with no rows, such as MAIN, TOOL and TOOL2, so
    // those panels must have zero controls for the size check to pass.
    const auto& rows = byPanel[row.constant];
    ASSERT_EQ(p->controls.size(), rows.size());
    for (const CtrlRow* c : rows) {
      SCOPED_TRACE(c->constant);
      // The lookup by constant and the position in the definition list must give the same number.
      EXPECT_EQ(ui::ctrlNumber(resource(), row.constant, c->constant), c->number);
      // A control numbered n sits at index n - 2: for example, ARM's TOGGLEBUTTON_8 has number 45
      // and is read from index 43.
      const ui::CtrlDef& def = p->controls[static_cast<std::size_t>(c->number - 2)];
      EXPECT_EQ(def.constant, c->constant);
      // EXPECT_STREQ compares the two C strings by content; EXPECT_EQ would compare their
      // pointers.
      EXPECT_STREQ(gp_uir::kindName(def), c->kind);
      EXPECT_EQ(gp_uir::controlText(def), c->text);
      EXPECT_EQ(def.callback, c->callback);
    }
  }
  // Spot-checks the generated control enumeration at the last ARM control and the last IMAGES
  // control, which are the ends most likely to shift if a control is added or removed.
  EXPECT_EQ(ui::ctrlNumber(resource(), "ARM", "TOGGLEBUTTON_8"), gp_uir::ARM_TOGGLEBUTTON_8);
  EXPECT_EQ(ui::ctrlNumber(resource(), "IMAGES", "PRD"), gp_uir::IMAGES_PRD);
}

// Flattens each bar's menu tree depth-first and matches it, position by position, to that bar's
// table rows, checking each entry's number, full constant, type, label and callback name.
TEST(GpResource, EveryMenuEntryDepthFirstWithItsFullConstant) {
  // As with the controls, each bar keeps its rows in table order, and that order has to match the
  // depth-first walk.
  std::map<std::string, std::vector<const EntryRow*>> byBar;
  for (const auto& row : kEntries) byBar[row.bar].push_back(&row);
  // Iterates over the resource's bars rather than the table's, so a bar that has entries in the
  // resource but no rows in the table fails the size check below.
  for (const auto& bar : resource().menuBars) {
    SCOPED_TRACE(bar.constant);
    std::vector<const ui::MenuDef*> flat;
    // Held in a std::function because a lambda cannot call itself by name; it records each
    // definition before recursing into its items, so a parent is always listed before its
    // children.
    std::function<void(const std::vector<ui::MenuDef>&)> walk = [&](const std::vector<ui::MenuDef>& defs) {
      for (const auto& d : defs) {
        flat.push_back(&d);
        walk(d.items);
      }
    };
    // The pointers in flat point into the resource's own vectors, which are not modified while the
    // checks run.
    walk(bar.menus);
    const auto& rows = byBar[bar.constant];
    // ASSERT so that the positional loop below never reads past either list.
    ASSERT_EQ(flat.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const EntryRow& r = *rows[i];
      SCOPED_TRACE(r.constant);
      const ui::MenuDef& d = *flat[i];
      // Checks the table's own numbering: the i-th entry of a bar must be numbered i + 2, so
      // MENU's first entry, MENU_FILE, must be 2.
      EXPECT_EQ(static_cast<int>(i) + 2, r.number);
      EXPECT_EQ(d.constant, r.constant);
      // The resource's lookup by the full constant must give the same number as the entry's
      // position in the walk.
      EXPECT_EQ(ui::menuNumber(resource(), bar.constant, r.constant), r.number);
      // Any type other than Menu or Item is reported as "separator".
      const char* type = d.type == ui::MenuType::Menu ? "menu" : d.type == ui::MenuType::Item ? "item" : "separator";
      EXPECT_STREQ(type, r.type);
      EXPECT_EQ(d.label, r.label);
      EXPECT_EQ(d.callback, r.callback);
    }
  }
  // MMSTR's single row is its top menu, so that bar is expected to hold one menu with no items
  // beneath it.
  EXPECT_TRUE(byBar["MMSTR"].size() == 1 && panelDef("MAIN") != nullptr);
}

// Loads every panel and bar, then checks that the loaded controls and menu entries keep their
// numbers and that a callback is bound exactly where the table names one.
TEST(GpResource, EveryPanelAndMenuBarLoadsWithItsCallbacksBound) {
  // The check expects an empty result, meaning every callback name the resource refers to has been
  // matched to a function.
  EXPECT_TRUE(ui::unresolvedCallbacks(resource()).empty());
  for (const auto& row : kPanels) {
    // Parent 0 loads the panel at top level; a handle greater than 0 means success, while the
    // unused numbers in the first test return ui::UI_ERR_RESOURCE instead.
    const int h = ui::loadPanel(0, resource(), row.number);
    ASSERT_GT(h, 0) << row.constant;
    EXPECT_EQ(ui::panelConstant(h), row.constant);
    const ui::Panel* p = ui::findPanel(h);
    // *row.callback != 0 is true only for a non-empty name, so an empty table entry requires a
    // null callback and any name requires a non-null one.
    EXPECT_EQ(p->callback != nullptr, *row.callback != 0) << row.constant;
    // Scans the whole control table for each panel, keeping only rows whose panel constant matches
    // this one.
    for (const auto& c : kControls) {
      if (std::string_view(c.panel) != row.constant) continue;
      EXPECT_EQ(ui::ctrlId(h, c.constant), c.number) << row.constant << " " << c.constant;
      // The loaded panel keeps the same n - 2 indexing as the definition, so a control's bound
      // callback is found at that index.
      EXPECT_EQ(p->controls[static_cast<std::size_t>(c.number - 2)].callback != nullptr, *c.callback != 0)
          << row.constant << " " << c.constant;
    }
  }
  std::map<std::string, int> bars;
  for (const auto& row : kBars) {
    // Bars are loaded by constant, not by number, and the handle is kept so that the entry checks
    // below can resolve their entries in it.
    const int b = ui::loadMenuBar(0, resource(), row.constant);
    ASSERT_GT(b, 0) << row.constant;
    bars[row.constant] = b;
  }
  for (const auto& e : kEntries) {
    SCOPED_TRACE(e.constant);
    const int b = bars[e.bar];
    // An entry's id in the loaded bar must equal its number in the resource; ASSERT stops the test
    // before node() is called for an entry that is not there.
    ASSERT_EQ(ui::menuItemId(b, e.constant), e.number);
    EXPECT_EQ(ui::findMenuBar(b)->node(e.number)->callback != nullptr, *e.callback != 0);
  }
  // Spot-checks the generated entry enumeration for one entry deep in the MENU bar and one in
  // MFUNC.
  EXPECT_EQ(ui::menuItemId(bars["MENU"], "MENU_SUBMENU_4_ENG"), gp_uir::MENU_SUBMENU_4_ENG);
  EXPECT_EQ(ui::menuItemId(bars["MFUNC"], "MFUNC_1_FFT"), gp_uir::MFUNC_1_FFT);
  ui::resetAll();
}

// A control's rectangle in panel coordinates: top and left give its corner, and height and width
// its size.
struct Box {
  int top, left, height, width;
};

// Reads the four geometry attributes of a loaded control into a zero-initialised Box, so any field
// a call does not write stays 0 and fails the size checks in the overlap test.
Box boxOf(int panel, int ctrl) {
  Box b{};
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_TOP, b.top);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, b.left);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_HEIGHT, b.height);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_WIDTH, b.width);
  return b;
}

// True when inner lies wholly inside outer, with edges allowed to touch; for example, outer {top
// 0, left 0, height 10, width 10} encloses inner {2, 2, 8, 8} because 2 + 8 = 10 is not past 10,
// and any box encloses itself.
bool encloses(const Box& outer, const Box& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// A decoration is drawn behind the controls it groups and takes no input
// (a group's frame): it may hold shown controls whole, but none of its
// edges runs through one.
TEST(GpResource, ShownControlsLieInsideTheirPanelWithoutOverlap) {
  // Each panel is loaded in turn and its shown controls are compared only with one another, never
  // with controls on other panels.
  for (const auto& row : kPanels) {
    SCOPED_TRACE(row.constant);
    const int h = ui::loadPanel(0, resource(), row.number);
    const ui::Panel* p = ui::findPanel(h);
    // A shown control, its rectangle, and whether it is a decoration, which determines the one
    // kind of overlap that is allowed.
    struct Shown {
      std::string constant;
      Box box;
      bool decoration;
    };
    std::vector<Shown> shown;
    for (const auto& c : p->controls) {
      // Controls with ATTR_VISIBLE set to 0 are skipped, since their space may be shared with a
      // shown control; the 1 passed here is the value used when the attribute is absent.
      if (!c.intAttr(ui::ATTR_VISIBLE, 1)) continue;
      const Box b = boxOf(h, c.id);
      EXPECT_GT(b.width, 0) << c.constant;
      EXPECT_GT(b.height, 0) << c.constant;
      EXPECT_GE(b.top, 0) << c.constant;
      EXPECT_GE(b.left, 0) << c.constant;
      // The right and bottom edges must stay within the panel's stored width and height; together
      // with the two checks above, this keeps every shown control inside its panel.
      EXPECT_LE(b.left + b.width, p->width) << c.constant;
      EXPECT_LE(b.top + b.height, p->height) << c.constant;
      const bool decoration = c.kind == ui::Kind::Decoration;
      // Each control is compared only with those shown before it, so each pair is checked once;
      // because of that, the decoration exception has to be tested in both directions.
      for (const auto& [other, o, behind] : shown)
        EXPECT_FALSE(b.left < o.left + o.width && o.left < b.left + b.width && b.top < o.top + o.height &&
                     o.top < b.top + b.height && !(behind && encloses(o, b)) && !(decoration && encloses(b, o)))
            << c.constant << " overlaps " << other;
      // Appended after the comparisons, so a control is never compared with itself.
      shown.push_back({c.constant, b, decoration});
    }
  }
  ui::resetAll();
}

// The two tables start empty under their seven columns; the measurement
// table's interval columns hold numbers and its count an integer.
TEST(GpResource, TheTablesHaveTheirColumns) {
  // Called before loading as well, so the two tables are read from freshly loaded panels and show
  // no rows added elsewhere.
  ui::resetAll();
  const int msr = ui::loadPanel(0, resource(), gp_uir::MSR);
  const int imp = ui::loadPanel(0, resource(), gp_uir::IMP);
  // Looked up by the generated enumerations rather than by constant, so this also checks that
  // MSR_TABLE and IMP_TABLE name the table controls.
  const ui::Table* m = ui::tableOf(msr, gp_uir::MSR_TABLE);
  const ui::Table* i = ui::tableOf(imp, gp_uir::IMP_TABLE);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(m->rows.empty());
  EXPECT_TRUE(i->rows.empty());
  // ASSERT on both column counts, so that the fixed-index reads below stay in range.
  ASSERT_EQ(m->columns.size(), 7u);
  ASSERT_EQ(i->columns.size(), 7u);
  const char* headings[] = {"Параметр", "Сигнал", "Текущее знач.", "Среднее знач.", "от t1, с", "до t2, с",
                            "Измерений"};
  // The measurement table's headings are compared in order, so swapping two columns fails the test
  // even if the set of labels is the same.
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(m->columns[k].label, headings[k]);
  // Each column's default value is compared as a ui::Value built from the expected type: an empty
  // std::string for the first column, a double 0.0 for the fifth and an int 0 for the seventh.
  EXPECT_EQ(m->columns[0].value, ui::Value(std::string()));
  EXPECT_EQ(m->columns[4].value, ui::Value(0.0));
  EXPECT_EQ(m->columns[6].value, ui::Value(0));
  // The pulse table's headings are not compared text for text; each just has to be non-empty, and
  // every column defaults to an empty string.
  for (const ui::TableColumn& c : i->columns) {
    EXPECT_FALSE(c.label.empty());
    EXPECT_EQ(c.value, ui::Value(std::string()));
  }
  ui::resetAll();
}

// The ARM panel has its stored width of 120, and it loads with its right arrow shown and its left
// arrow hidden.
TEST(GpResource, ControlPanelShowsTheArrowToTheRight) {
  const int arm = ui::loadPanel(0, resource(), gp_uir::ARM);
  int width = 0, right = 0, left = 0;
  ui::getPanelAttribute(arm, ui::ATTR_WIDTH, width);
  // Reads the width from the panel object that findPanel returns.
  EXPECT_EQ(ui::findPanel(arm)->width, 120);
  ui::getCtrlAttribute(arm, gp_uir::ARM_mRIGHT, ui::ATTR_VISIBLE, right);
  ui::getCtrlAttribute(arm, gp_uir::ARM_mLEFT, ui::ATTR_VISIBLE, left);
  // mRIGHT must be shown and mLEFT hidden right after loading; because of that hidden state, the
  // overlap test skips mLEFT.
  EXPECT_EQ(right, 1);
  EXPECT_EQ(left, 0);
  ui::resetAll();
}

}  // namespace
