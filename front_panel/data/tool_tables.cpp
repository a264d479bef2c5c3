// The template tables of every toolbar strip of the front panel. Texts are
// kept exactly as the panel shows them, misspellings included. A row left
// empty (all fields zero) is loaded like the others: a hidden separator of
// width 0 in a strip of groups.
#include "data/tool_tables.h"

#include "bp.h"
#include "callbacks.h"
#include "gp_uir.h"

namespace {

// A template row with the name of its callback, for the resource printer.
struct Row {
  // The first five integers come in the order the table initialisers list them. The default member
  // initialisers let a row written as {} get zero in every field. Such a row still becomes a
  // ToolItem: type 0, width 0, shown 0, enabled 0, callbackKind 0.
  int32_t type = 0, width = 0, shown = 0, enabled = 0, callbackKind = 0;
  // Copied unchanged into ToolItem::callback. The tables give a non-null value only together with
  // the matching callbackName text, and table() takes both from the same row. Nothing compares
  // them, so a new row must keep the pointer and its name in step by hand.
  ui::CtrlCallback callback = nullptr;
  // Never stored in ToolItem. table() pushes it into ToolTable::callbackNames at the same index as
  // the row. It stays "" for rows without a callback and for the {} rows, which matches the
  // header's rule of "" when there is none.
  const char* callbackName = "";
  // The Russian and English tooltip texts of the row. They point to string literals, which live
  // for the whole program. They are handed to ToolItem as they are, and the spellings in the
  // tables are kept exactly as the panel shows them.
  const char* tipRu = "";
  // The English tooltip, paired with tipRu of the same row. In armtmp_c this field holds runs of
  // "$" characters, and they are passed through like any other text.
  const char* tipEn = "";
  // picture holds gp_uir::IMAGES_* values on image rows and is 0 elsewhere. numberPanel holds
  // gp_uir::P* or FRM* or G* values on many type-5 rows, which then carry placement 2. armgm_c row
  // 14 instead has placement TB_PLACE_COPY and numberPanel 0. menuBar holds gp_uir::M* values on
  // the type-6 and type-7 rows that have one.
  int32_t picture = 0, numberPanel = 0, placement = 0, menuBar = 0;
  // The Russian and English caption shown in the strip. Only type-7 rows fill it, for example
  // "Запуск:" and "Trigger:" in armm_c row 7. Every other row leaves it "".
  const char* textRu = "";
  // The English caption for the same row. Trailing spaces in texts such as "T, s  " are part of
  // the value and reach ToolItem unchanged.
  const char* textEn = "";
};

// the trigger toolbar
const Row armm_c_rows[35] = {
    {10, 4, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 0
    {0, 2, 0, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 50, 1, 1, 0, StartCallback, "StartCallback", "Пуск", "Run", gp_uir::IMAGES_GO, 0, 0, 0, "", ""},  // 2
    {1, 50, 0, 1, 0, StartCallback, "StartCallback", "Стоп", "Stop", gp_uir::IMAGES_STOP, 0, 0, 0, "", ""},  // 3
    {2, 50, 1, 1, 0, CiklCallback, "CiklCallback", "Цикл", "Cickl", gp_uir::IMAGES_CIKL, 0, 0, 0, "", ""},  // 4
    {1, 50, 1, 1, 0, MBPCallback, "MBPCallback", "Сброс панели", "Reset panel", gp_uir::IMAGES_RSCR, 0, 0, 0, "", ""},  // 5
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 6
    {7, 80, 1, 1, 2, nullptr, "", "Параметры запуска", "Trigger parameters", 0, 0, 0, 0, "Запуск:", "Trigger:"},  // 7
    {7, 30, 1, 1, 2, nullptr, "", "Внешний источник запуска", "External trigger source", 0, 0, 0, gp_uir::MMSTR, "", ""},  // 8
    {7, 100, 1, 1, 2, nullptr, "", "Режим запуска", "Trigger mode", 0, 0, 0, gp_uir::MSRC, "", ""},  // 9
    {1, 18, 0, 1, 0, ARMCCallback, "ARMCCallback", "Входное сопротивление 1 МОм", "Impedance 1 MOhm", gp_uir::IMAGES_RS1, 0, 0, 0, "", ""},  // 10
    {1, 18, 0, 1, 0, ARMCCallback, "ARMCCallback", "Входное сопротивление 50 Ом", "Impedance 50 Ohm", gp_uir::IMAGES_RS50, 0, 0, 0, "", ""},  // 11
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 12
    {7, 100, 1, 1, 2, nullptr, "", "Параметры опорной частоты", "Reference frequency parameters", 0, 0, 0, 0, "Частота:", "Freq:"},  // 13
    {7, 30, 1, 1, 2, nullptr, "", "Внешний источник опорной частоты", "External reference frequency source", 0, 0, 0, gp_uir::MMSTR, "", ""},  // 14
    {7, 80, 1, 1, 2, nullptr, "", "Режим опорной частоты", "Reference frequency regim", 0, 0, 0, gp_uir::MSRCG, "", ""},  // 15
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 16
    {7, 80, 1, 1, 2, nullptr, "", "Параметры запускающего события", "Trigger event parameters", 0, 0, 0, 0, "Событие запуска:", "Trigger event:"},  // 17
    {7, 80, 1, 1, 2, nullptr, "", "Событие запуска", "Trigger event", 0, 0, 0, gp_uir::MSRCM, "", ""},  // 18
    {7, 26, 1, 1, 2, nullptr, "", "Предыстория, c", "Time till trigger, s", 0, 0, 0, 0, "to, с", "to, s"},  // 19
    {5, 82, 1, 1, 0, TimeCallback, "TimeCallback", "Предыстория, c", "Time till trigger, s", 0, gp_uir::PT0, 2, 0, "", ""},  // 20
    {5, 82, 0, 1, 0, TimeCallback, "TimeCallback", "Задержка запуска, c", "Time after trigger, s", 0, gp_uir::PTTR, 2, 0, "", ""},  // 21
    {5, 35, 0, 1, 0, TimeCallback, "TimeCallback", "Число пропущенных запусков", "Admission number ", 0, gp_uir::PN, 2, 0, "", ""},  // 22
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 23
    {7, 26, 0, 1, 2, nullptr, "", "Пороги длительности запуска", "Trigger duration levels", 0, 0, 0, 0, "T, с  ", "T, s  "},  // 24
    {5, 82, 0, 1, 0, TimeCallback, "TimeCallback", "Первый порог длительности запуска, с", "First trigger duration level, s", 0, gp_uir::PTTR, 2, 0, "", ""},  // 25
    {5, 82, 0, 1, 0, TimeCallback, "TimeCallback", "Второй порог длительности запуска, с", "Second trigger duration level, s", 0, gp_uir::PTTR, 2, 0, "", ""},  // 26
    {7, 30, 0, 1, 2, nullptr, "", "Режим порогов длительности запуска", "Trigger duration levels mode", 0, 0, 0, gp_uir::MTRG, "", ""},  // 27
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 28
    {7, 26, 0, 1, 2, nullptr, "", "Уровни запуска", "Trigger levels", 0, 0, 0, 0, "L, В ", "L, V "},  // 29
    {5, 82, 0, 1, 0, LevelCallback, "LevelCallback", "Первый уровень запуска", "First trigger level", 0, gp_uir::PLV1, 2, 0, "", ""},  // 30
    {5, 82, 0, 1, 0, LevelCallback, "LevelCallback", "Второй уровень запуска", "Second trigger level", 0, gp_uir::PLV1, 2, 0, "", ""},  // 31
    {1, 22, 1, 1, 0, SlopeCallback, "SlopeCallback", "Фронт", "Rise", gp_uir::IMAGES_FRONT, 0, 0, 0, "", ""},  // 32
    {1, 22, 0, 1, 0, SlopeCallback, "SlopeCallback", "Срез", "Fall", gp_uir::IMAGES_SREZ, 0, 0, 0, "", ""},  // 33
    {},  // 34
};

// the graph toolbars: rows 0 to 19 the time graph, 20 to 39 the spectrum graph, 40 to 59 the histogram graph
const Row armgm_c_rows[60] = {
    {1, 18, 1, 1, 2, nullptr, "", "Осциллограммa", "Waveform", gp_uir::IMAGES_OSC, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {0, 2, 0, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 2
    {6, 18, 1, 1, 2, nullptr, "", "Добавить сигнал", "Add signal", gp_uir::IMAGES_INP, 0, 0, gp_uir::MADD, "", ""},  // 3
    {6, 18, 1, 1, 2, nullptr, "", "Сохранить сигнал", "Save signal", gp_uir::IMAGES_SAVEF, 0, 0, gp_uir::MSAVE, "", ""},  // 4
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 5
    {1, 18, 1, 1, 2, nullptr, "", "Время измерения, с", "Timebase, s", gp_uir::IMAGES_T, 0, 0, 0, "", ""},  // 6
    {5, 94, 1, 1, 0, TimeCallback, "TimeCallback", "Время измерения, с", "Timebase, s", 0, gp_uir::PT, 2, 0, "", ""},  // 7
    {1, 18, 1, 1, 2, nullptr, "", "Период дискретизации, с", "Sampling period, s", gp_uir::IMAGES_dT, 0, 0, 0, "", ""},  // 8
    {5, 93, 1, 1, 0, TimeCallback, "TimeCallback", "Период дискретизации, с", "Sampling period, s", 0, gp_uir::PDT, 2, 0, "", ""},  // 9
    {1, 22, 1, 0, 0, TimeCallback, "TimeCallback", "Вернуть время", "Undo times", gp_uir::IMAGES_UNDO, 0, 0, 0, "", ""},  // 10
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 11
    {6, 48, 1, 1, 2, nullptr, "", "Дополнительные функции", "Additional functions", gp_uir::IMAGES_CFG, 0, 0, gp_uir::MFUNC, "", ""},  // 12
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 13
    {5, 84, 1, 1, 0, ProcREJIM, "ProcREJIM", "Режим работы", "Mode", gp_uir::IMAGES_RING22, 0, TB_PLACE_COPY, 0, "", ""},  // 14
    {},  // 15
    {},  // 16
    {},  // 17
    {},  // 18
    {},  // 19
    {1, 20, 1, 1, 2, nullptr, "", "Спектрограмма", "Spectrum", gp_uir::IMAGES_FFT, 0, 0, 0, "", ""},  // 20
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 21
    {1, 22, 1, 1, 0, FFTCallback, "FFTCallback", "Построить спектрограмму", "Spectrum measurement", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 22
    {6, 18, 1, 1, 2, nullptr, "", "Добавить сигнал", "Add signal", gp_uir::IMAGES_INP, 0, 0, gp_uir::MADD1, "", ""},  // 23
    {6, 18, 0, 1, 2, nullptr, "", "Сохранить сигнал", "Save signal", gp_uir::IMAGES_SAVEF, 0, 0, gp_uir::MSAVE, "", ""},  // 24
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 25
    {1, 18, 1, 1, 2, nullptr, "", "Диапазон спектра, Гц", "Spectrum range, Hz", gp_uir::IMAGES_F, 0, 0, 0, "", ""},  // 26
    {5, 94, 1, 1, 0, TimeCallback, "TimeCallback", "Диапазон спектра, Гц", "Spectrum range, Hz", 0, gp_uir::PT, 2, 0, "", ""},  // 27
    {1, 18, 1, 1, 2, nullptr, "", "Период дискретизации, Гц", "Sampling period, Hz", gp_uir::IMAGES_dF, 0, 0, 0, "", ""},  // 28
    {5, 94, 1, 1, 0, TimeCallback, "TimeCallback", "Период дискретизации, Гц", "Sampling period, Hz", 0, gp_uir::PDF, 2, 0, "", ""},  // 29
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 30
    {7, 80, 1, 1, 2, nullptr, "", "Преобразование входного сигнала", "Input signal conversion", 0, 0, 0, gp_uir::MFFTW, "", ""},  // 31
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 32
    {7, 60, 1, 1, 2, nullptr, "", "Режим шкалы Y", "Y scale regim", 0, 0, 0, gp_uir::MFFTY, "", ""},  // 33
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 34
    {7, 20, 0, 1, 2, nullptr, "", "Опорное напряжение, В", "Reference voltage, V", 0, 0, 0, 0, "U,В", "U,V"},  // 35
    {5, 80, 0, 1, 2, nullptr, "", "Опорное напряжение, В", "Reference voltage, V", 0, gp_uir::PFFTU, 2, 0, "", ""},  // 36
    {7, 20, 0, 1, 2, nullptr, "", "Нагрузка опорной мощности 1 мВт, Ом", "Reference power (1mW) load, Ohm", 0, 0, 0, 0, "R,Ом", "R,Ohm"},  // 37
    {5, 80, 0, 1, 2, nullptr, "", "Нагрузка опорной мощности 1 мВт, Ом", "Reference power (1mW) load, Ohm", 0, gp_uir::PMSRR, 2, 0, "", ""},  // 38
    {},  // 39
    {1, 20, 1, 1, 2, nullptr, "", "Гистограмма", "Histogram", gp_uir::IMAGES_GST, 0, 0, 0, "", ""},  // 40
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 41
    {1, 22, 1, 1, 0, GSTCallback, "GSTCallback", "Построить гистограмму", "Histogram measurement", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 42
    {6, 18, 1, 1, 2, nullptr, "", "Добавить сигнал", "Add signal", gp_uir::IMAGES_INP, 0, 0, gp_uir::MADD1, "", ""},  // 43
    {6, 18, 0, 1, 2, nullptr, "", "Сохранить сигнал", "Save signal", gp_uir::IMAGES_SAVEF, 0, 0, gp_uir::MSAVE, "", ""},  // 44
    {0, 2, 0, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 45
    {1, 18, 0, 1, 2, nullptr, "", "Диапазон гистограммы, Гц", "Histogram range, Hz", gp_uir::IMAGES_U, 0, 0, 0, "", ""},  // 46
    {5, 94, 0, 1, 0, TimeCallback, "TimeCallback", "Диапазон гистограммы, Гц", "Histogram range, Hz", 0, gp_uir::PT, 2, 0, "", ""},  // 47
    {1, 18, 0, 1, 2, nullptr, "", "Период дискретизации, Гц", "Sampling period, Hz", gp_uir::IMAGES_dU, 0, 0, 0, "", ""},  // 48
    {5, 94, 0, 1, 0, TimeCallback, "TimeCallback", "Период дискретизации, Гц", "Sampling period, Hz", 0, gp_uir::PDF, 2, 0, "", ""},  // 49
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 50
    {7, 14, 1, 1, 2, nullptr, "", "Число отрезков гистограммы", "Histogram segments number", 0, 0, 0, 0, "k  ", "k  "},  // 51
    {5, 50, 1, 1, 2, GSTCallback, "GSTCallback", "Число отрезков гистограммы", "Histogram segments number", 0, gp_uir::PIMN, 2, 0, "", ""},  // 52
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 53
    {7, 14, 1, 1, 2, nullptr, "", "Область измерения", "Waveform", 0, 0, 0, 0, "t,c", "t,s"},  // 54
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Начало измерения, с", "Waveform begin, s", 0, gp_uir::PX1, 2, 0, "", ""},  // 55
    {7, 10, 1, 1, 2, nullptr, "", "Область измерения", "Waveform", 0, 0, 0, 0, "-", "-"},  // 56
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Конец измерения, с", "Waveform end, s", 0, gp_uir::PX2, 2, 0, "", ""},  // 57
    {6, 30, 1, 1, 2, nullptr, "", "Вся область", "All timebase", gp_uir::IMAGES_D0, 0, 0, gp_uir::MXX, "", ""},  // 58
    {},  // 59
};

// the tool columns of the time graph (rows 0 to 8) and the spectrum graph (rows 0 to 7)
const Row armgr_c_rows[14] = {
    {2, 18, 0, 1, 0, ARMGCallback, "ARMGCallback", "Оконный навигатор", "Navigator window", gp_uir::IMAGES_HST, 0, 0, 0, "", ""},  // 0
    {2, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Масштабирование по X", "X-scale zoom", gp_uir::IMAGES_X, 0, 0, 0, "", ""},  // 1
    {2, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Масштабирование по Y", "Y-scale zoom", gp_uir::IMAGES_Y, 0, 0, 0, "", ""},  // 2
    {2, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Масштабирование по X-Y", "X-Y scale zoom", gp_uir::IMAGES_LINZA, 0, 0, 0, "", ""},  // 3
    {1, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Отмена масштабирования", "Zoom cancel", gp_uir::IMAGES_RESET, 0, 0, 0, "", ""},  // 4
    {1, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Отмена сдвига по Y", "Cancel Y shift", gp_uir::IMAGES_MOVE0, 0, 0, 0, "", ""},  // 5
    {2, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Активизация курсоров", "Cursors panel", gp_uir::IMAGES_XY, 0, 0, 0, "", ""},  // 6
    {1, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Привязка курсоров к сигналу", "Cursors panel", gp_uir::IMAGES_PRIVJAZKA, 0, 0, 0, "", ""},  // 7
    {2, 18, 1, 1, 0, ARMGCallback, "ARMGCallback", "Отображение дискретов", "Cursors panel", gp_uir::IMAGES_DISKRET, 0, 0, 0, "", ""},  // 8
    {},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
};

// the measurement window
const Row armp_c_rows[7] = {
    {1, 20, 1, 1, 2, nullptr, "", "Измерение сигналов", "Signal Measurement", gp_uir::IMAGES_MSR, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 22, 1, 1, 0, MSRCallback, "MSRCallback", "Измерить", "Measure", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 2
    {1, 22, 1, 1, 0, MSRCallback, "MSRCallback", "Добавить", "Add", gp_uir::IMAGES_ADD, 0, 0, 0, "", ""},  // 3
    {1, 22, 1, 0, 0, MSRCallback, "MSRCallback", "Удалить", "Delite", gp_uir::IMAGES_DEL, 0, 0, 0, "", ""},  // 4
    {1, 22, 1, 0, 0, MSRCallback, "MSRCallback", "Сброс измерений", "Reset", gp_uir::IMAGES_EDIT, 0, 0, 0, "", ""},  // 5
    {1, 22, 1, 0, 0, MSRCallback, "MSRCallback", "Параметры измерения", "Parameters", gp_uir::IMAGES_OPT, 0, 0, 0, "", ""},  // 6
};

// the measurement-parameter window
const Row armpq_c_rows[22] = {
    {7, 60, 1, 1, 2, nullptr, "", "Пареметр измерения", "Parameter", 0, 0, 0, 0, "Параметр    ", "Parameter    "},  // 0
    {5, 120, 1, 1, 2, MSRPCallback, "MSRPCallback", "Пареметр измерения", "Parameter", 0, gp_uir::PMSRP, 2, 0, "", ""},  // 1
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 2
    {7, 26, 1, 1, 2, nullptr, "", "Измеряемый сигнал", "Measured signal", 0, 0, 0, 0, "Cигнал", "Signal"},  // 3
    {5, 60, 1, 1, 2, PADDCallback, "PADDCallback", "Измеряемый сигнал", "Measured signal", 0, gp_uir::PADD, 2, 0, "", ""},  // 4
    {7, 26, 0, 1, 2, nullptr, "", "Опорный сигнал", "Reference signal", 0, 0, 0, 0, "Опорн.", "Refer."},  // 5
    {5, 60, 0, 1, 2, PADDCallback, "PADDCallback", "Опорный сигнал", "Reference signal", 0, gp_uir::PADD, 2, 0, "", ""},  // 6
    {7, 26, 0, 1, 2, nullptr, "", "Сопротивление резистора, Ом", "Resistance, Omh", 0, 0, 0, 0, "R,Ом", "R,Omh"},  // 7
    {5, 60, 0, 1, 2, PMSRRCallback, "PMSRRCallback", "Сопротивление резистора, Ом", "Resistance, Omh", 0, gp_uir::PMSRR, 2, 0, "", ""},  // 8
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 9
    {7, 26, 1, 1, 2, nullptr, "", "Формат числа", "Number format", 0, 0, 0, 0, "Формат", "Format"},  // 10
    {5, 120, 1, 1, 2, FRMCallback, "FRMCallback", "Формат числа", "Number format", 0, gp_uir::FRM1, 2, 0, "", ""},  // 11
    {5, 40, 1, 1, 2, FRMCallback, "FRMCallback", "Точность числа", "Number accuracy", 0, gp_uir::FRM2, 2, 0, "", ""},  // 12
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 13
    {7, 14, 1, 1, 2, nullptr, "", "Область измерения", "Mesurements interval", 0, 0, 0, 0, "t,c", "t,s"},  // 14
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Начало измерения, с", "Measurements begin, s", 0, gp_uir::PX1, 2, 0, "", ""},  // 15
    {7, 10, 1, 1, 2, nullptr, "", "Область измерения", "Mesurements interval", 0, 0, 0, 0, "-", "-"},  // 16
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Конец измерения, с", "Measurements end, s", 0, gp_uir::PX2, 2, 0, "", ""},  // 17
    {6, 30, 1, 1, 2, nullptr, "", "Вся область", "All timebase", gp_uir::IMAGES_D0, 0, 0, gp_uir::MXX, "", ""},  // 18
    {},  // 19
    {},  // 20
    {},  // 21
};

// the pulse window
const Row armi_c_rows[10] = {
    {1, 20, 1, 1, 2, nullptr, "", "Измерение импульсов", "Pulses measurement", gp_uir::IMAGES_IMP, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 22, 1, 1, 0, IMPCallback, "IMPCallback", "Поиск импульсов", "Pulses searching", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 2
    {5, 60, 1, 1, 2, PADDCallback, "PADDCallback", "Измеряемый сигнал", "Signal", 0, gp_uir::PADD, 2, 0, "", ""},  // 3
    {6, 30, 1, 1, 2, nullptr, "", "Положит.импульсы", "High-level pulses", gp_uir::IMAGES_PLU, 0, 0, gp_uir::MIMP, "", ""},  // 4
    {1, 22, 1, 1, 0, IMPCallback, "IMPCallback", "Входные параметры поиска импульсов", "Pulses search settings", gp_uir::IMAGES_OPT, 0, 0, 0, "", ""},  // 5
    {2, 18, 1, 1, 0, IMPCallback, "IMPCallback", "Рисовать точки импульсов", "Draw pulses points", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 6
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 7
    {1, 22, 1, 1, 0, IMPCallback, "IMPCallback", "Дополнительные параметры измерения", "Additional measurements", gp_uir::IMAGES_MEAS2, 0, 0, 0, "", ""},  // 8
    {},  // 9
};

// the pulse-search-parameter window
const Row armip_c_rows[17] = {
    {1, 30, 1, 1, 2, nullptr, "", "Максим.число импульсов", "Max. pulses count", gp_uir::IMAGES_N, 0, 0, 0, "", ""},  // 0
    {5, 80, 1, 1, 2, nullptr, "", "Максим.число импульсов", "Max. pulses count", 0, gp_uir::PIMN, 2, 0, "", ""},  // 1
    {1, 30, 1, 1, 2, nullptr, "", "Порог длительности, с", "Duration limit, s", gp_uir::IMAGES_Tp, 0, 0, 0, "", ""},  // 2
    {5, 80, 1, 1, 2, nullptr, "", "Порог длительности, с.", "Duration limit, s", 0, gp_uir::PX1, 2, 0, "", ""},  // 3
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 4
    {1, 30, 1, 1, 2, nullptr, "", "Уровень нуля, В", "Zero level, V", gp_uir::IMAGES_V0, 0, 0, 0, "", ""},  // 5
    {5, 80, 1, 1, 2, nullptr, "", "Уровень нуля, В", "Zero level, V", 0, gp_uir::PIM0, 2, 0, "", ""},  // 6
    {1, 30, 1, 1, 2, nullptr, "", "Порог амплитуды, В", "Amplitude limit, V", gp_uir::IMAGES_Up, 0, 0, 0, "", ""},  // 7
    {5, 80, 1, 1, 2, nullptr, "", "Порог амплитуды, В", "Amplitude limit, V", 0, gp_uir::PIMU, 2, 0, "", ""},  // 8
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 9
    {7, 14, 1, 1, 2, nullptr, "", "Область измерения, с", "Measurments interval, s", 0, 0, 0, 0, "t,c", "t,s"},  // 10
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Начало измерения, с", "Measurements begin, s", 0, gp_uir::PX1, 2, 0, "", ""},  // 11
    {7, 10, 1, 1, 2, nullptr, "", "Область измерения, с", "Measurments interval, s", 0, 0, 0, 0, "-", "-"},  // 12
    {5, 80, 1, 1, 2, MSRXCallback, "MSRXCallback", "Конец измерения, с", "Measurements end, s", 0, gp_uir::PX2, 2, 0, "", ""},  // 13
    {6, 30, 1, 1, 2, nullptr, "", "Вся область", "All timebase", gp_uir::IMAGES_D0, 0, 0, gp_uir::MXX, "", ""},  // 14
    {},  // 15
    {},  // 16
};

// the additional pulse-measurement window
const Row armid_c_rows[18] = {
    {1, 18, 1, 1, 2, nullptr, "", "Период сигнала, с", "Signal period, s", gp_uir::IMAGES_PRD, 0, 0, 0, "", ""},  // 0
    {5, 80, 1, 1, 2, nullptr, "", "Период сигнала, с", "Signal period, s", 0, gp_uir::PIMP, 2, 0, "", ""},  // 1
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 2
    {1, 18, 1, 1, 2, nullptr, "", "Скважность сигнала", "Duty ratio", gp_uir::IMAGES_SCV, 0, 0, 0, "", ""},  // 3
    {5, 80, 1, 1, 2, nullptr, "", "Скважность сигнала", "Duty ratio", 0, gp_uir::PIMP, 2, 0, "", ""},  // 4
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 5
    {1, 18, 1, 1, 2, nullptr, "", "Разница фаз измеряемого и опорного сигнала, град", "Phase difference between signals, deg", gp_uir::IMAGES_FZI, 0, 0, 0, "", ""},  // 6
    {5, 80, 1, 1, 2, nullptr, "", "Разница фаз измеряемого и опорного сигнала, град", "Phase difference between signals, deg", 0, gp_uir::PIMP, 2, 0, "", ""},  // 7
    {5, 60, 1, 1, 2, PADDCallback, "PADDCallback", "Опорный сигнал", "Reference signal", 0, gp_uir::PADD, 2, 0, "", ""},  // 8
    {2, 18, 1, 1, 0, IMPCallback, "IMPCallback", "Рисовать точки фазы", "Draw phase points", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 9
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 10
    {1, 18, 1, 1, 2, nullptr, "", "Задержка относительно опорного сигнала, с", "Delay relative to the reference signal, s", gp_uir::IMAGES_DELI, 0, 0, 0, "", ""},  // 11
    {1, 22, 1, 1, 0, IMPCallback, "IMPCallback", "Фронт/Срез опорного сигнала", "Rise/fall of reference signal", gp_uir::IMAGES_FRONT, 0, 0, 0, "", ""},  // 12
    {1, 22, 0, 1, 0, IMPCallback, "IMPCallback", "Фронт/Срез опорного сигнала", "Rise/fall of reference signal", gp_uir::IMAGES_SREZ, 0, 0, 0, "", ""},  // 13
    {5, 80, 1, 1, 2, nullptr, "", "Задержка относительно опорного сигнала, с", "Delay relative to the reference signal, s", 0, gp_uir::PIMP, 2, 0, "", ""},  // 14
    {1, 22, 1, 1, 0, IMPCallback, "IMPCallback", "Фронт/Срез сигнала\n(для вычисления задержки)", "Signal rise/fall\n(for delay calculation)", gp_uir::IMAGES_FRONT, 0, 0, 0, "", ""},  // 15
    {1, 22, 0, 1, 0, IMPCallback, "IMPCallback", "Фронт/Срез сигнала\n(для вычисления задержки)", "Signal rise/fall\n(for delay calculation)", gp_uir::IMAGES_SREZ, 0, 0, 0, "", ""},  // 16
    {2, 18, 1, 1, 0, IMPCallback, "IMPCallback", "Рисовать точки задержки", "Draw delay points", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 17
};

// the generator window
const Row armgnr_c_rows[8] = {
    {1, 28, 1, 1, 2, nullptr, "", "Генератор сигнала", "Signal generation", gp_uir::IMAGES_GNR, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 22, 1, 1, 0, CGnrCallback, "CGnrCallback", "Установить", "Setting", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 2
    {5, 60, 1, 0, 2, MGnrCallback, "MGnrCallback", "Режим генерации", "Mode generator", 0, gp_uir::GMOD, 2, 0, "", ""},  // 3
    {5, 111, 1, 0, 2, nullptr, "", "Коммутация", "Connection", 0, gp_uir::GCMM, 2, 0, "", ""},  // 4
    {1, 30, 1, 1, 0, RstGnrCallback, "RstGnrCallback", "Сброс генератора", "Reset of generator", gp_uir::IMAGES_RSCR, 0, 0, 0, "", ""},  // 5
    {},  // 6
    {},  // 7
};

// the check window
const Row armtst_c_rows[8] = {
    {1, 28, 1, 1, 2, nullptr, "", "Проверка", "Tests", gp_uir::IMAGES_TST, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 22, 1, 1, 0, TSTCallback, "TSTCallback", "Проверить", "Testing", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 2
    {},  // 3
    {},  // 4
    {},  // 5
    {},  // 6
    {},  // 7
};

// the temperature window (its English tips are runs of "$", as the table has them)
const Row armtmp_c_rows[6] = {
    {1, 28, 1, 1, 2, nullptr, "", "Температура", "$$$$$$$$$$$", gp_uir::IMAGES_TMP, 0, 0, 0, "", ""},  // 0
    {0, 2, 1, 1, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 1
    {1, 22, 1, 1, 0, TMPCallback, "TMPCallback", "Опрос температуры", "$$$$$$$$$$$$$$", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 2
    {},  // 3
    {},  // 4
    {},  // 5
};

// the check-log window
const Row armlog_c_rows[5] = {
    {1, 28, 1, 1, 2, nullptr, "", "Протокол проверок", "Protocol of tests", gp_uir::IMAGES_LOG, 0, 0, 0, "", ""},  // 0
    {},  // 1
    {},  // 2
    {},  // 3
    {},  // 4
};

// the per-signal strips: rows 0 to 20 a channel signal, 21 to 41 a file signal, 42 to 62 a computed signal
const Row armc_c_rows[63] = {
    {5, 60, 1, 1, 0, ARMCCallback, "ARMCCallback", "Имя сигнала (не более 5-ти символов)", "Signal name (no more 5 simbols)", 0, 0, 0, 0, "", ""},  // 0
    {9, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Цвет сигнала", "Signal colour", 0, 0, 0, 0, "", ""},  // 1
    {2, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Отображение сигнала", "Display signal", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 2
    {7, 32, 1, 1, 2, nullptr, "", "Выбор диапазона", "Range selection", 0, 0, 0, gp_uir::MRNG, "", ""},  // 3
    {1, 22, 0, 1, 0, ARMCCallback, "ARMCCallback", "Измерить сигнал", "Capture signal", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 4
    {},  // 5
    {1, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Закрытый вход", "AC coupling", gp_uir::IMAGES_CLOSE, 0, 0, 0, "", ""},  // 6
    {1, 18, 0, 1, 0, ARMCCallback, "ARMCCallback", "Открытый вход", "DC coupling", gp_uir::IMAGES_OPEN, 0, 0, 0, "", ""},  // 7
    {7, 32, 1, 1, 2, nullptr, "", "Полоса пропускания", "Bandwidth", 0, 0, 0, gp_uir::MFNC, "", ""},  // 8
    {},  // 9
    {},  // 10
    {},  // 11
    {},  // 12
    {},  // 13
    {},  // 14
    {},  // 15
    {},  // 16
    {},  // 17
    {},  // 18
    {},  // 19
    {},  // 20
    {5, 60, 1, 1, 0, ARMCCallback, "ARMCCallback", "Имя сигнала (не более 5-ти символов)", "Signal name (no more 5 simbols)", 0, 0, 0, 0, "", ""},  // 21
    {9, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Цвет сигнала", "Signal colour", 0, 0, 0, 0, "", ""},  // 22
    {2, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Отображение сигнала", "Display signal", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 23
    {7, 32, 1, 1, 2, nullptr, "", "Выбор диапазона", "Range selection", 0, 0, 0, gp_uir::MRNG, "", ""},  // 24
    {1, 22, 0, 1, 0, ARMCCallback, "ARMCCallback", "Прочитать сигнал", "Read signal", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 25
    {},  // 26
    {},  // 27
    {},  // 28
    {},  // 29
    {},  // 30
    {},  // 31
    {},  // 32
    {},  // 33
    {},  // 34
    {},  // 35
    {},  // 36
    {},  // 37
    {},  // 38
    {},  // 39
    {},  // 40
    {},  // 41
    {5, 60, 1, 1, 0, ARMCCallback, "ARMCCallback", "Имя сигнала (не более 5-ти символов)", "Signal name (no more 5 simbols)", 0, 0, 0, 0, "", ""},  // 42
    {9, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Цвет сигнала", "Signal colour", 0, 0, 0, 0, "", ""},  // 43
    {2, 18, 1, 1, 0, ARMCCallback, "ARMCCallback", "Отображение сигнала", "Display signal", gp_uir::IMAGES_PIXEL, 0, 0, 0, "", ""},  // 44
    {7, 32, 1, 1, 2, nullptr, "", "Выбор диапазона", "Range selection", 0, 0, 0, gp_uir::MRNG, "", ""},  // 45
    {6, 30, 1, 1, 2, nullptr, "", "Синусоидальная форма", "Sinusoidal", gp_uir::IMAGES_FSIN, 0, 0, gp_uir::MMT, "", ""},  // 46
    {1, 22, 1, 1, 0, ARMCCallback, "ARMCCallback", "Построить сигнал", "Create signal", gp_uir::IMAGES_GIMP, 0, 0, 0, "", ""},  // 47
    {-1, 0, 0, 0, 2, nullptr, "", "", "", 0, 0, 0, 0, "", ""},  // 48
    {5, 250, 1, 1, 0, ARMCCallback, "ARMCCallback", "Введите формулу", "Enter formula", 0, 0, 0, 0, "", ""},  // 49
    {2, 22, 1, 1, 0, ARMCCallback, "ARMCCallback", "Редактор формулы", "Formule editor", gp_uir::IMAGES_MENU, 0, 0, 0, "", ""},  // 50
    {},  // 51
    {},  // 52
    {},  // 53
    {},  // 54
    {},  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
};

// N is deduced from the array's declared size, so every declared row is loaded, the {} padding
// rows included. For example, table("armgm_c", armgm_c_rows) yields 60 rows and 60 callback names.
// rows[7] then holds TimeCallback and callbackNames[7] is "TimeCallback", so vector indices match
// the "// n" markers in the tables.
template <std::size_t N>
ToolTable table(const char* name, const Row (&rows)[N]) {
  // Starts from a default-constructed ToolTable, so rows and callbackNames are empty and grow by
  // exactly one entry each per array row.
  ToolTable t;
  // The const char* name becomes the std::string that toolTable() compares against. It must match
  // the spelling passed in toolTables() for a lookup to find the table.
  t.name = name;
  // A range-for over the array visits rows in index order. Row i of the array therefore becomes
  // rows[i] and callbackNames[i].
  for (const Row& r : rows) {
    // Built field by field rather than copied from Row, because Row carries the extra
    // callbackName. Any ToolItem member not assigned below keeps whatever ToolItem's own
    // initialisation gives it.
    ToolItem it;
    it.type = r.type;
    it.width = r.width;
    it.shown = r.shown;
    it.enabled = r.enabled;
    // callbackKind is copied as written, with no link to whether callback is null. armgm_c row 52,
    // for example, has GSTCallback with kind 2, while most rows with a callback have kind 0.
    it.callbackKind = r.callbackKind;
    // Only the function pointer is copied. Calling it is left to whoever reads ToolItem, and a
    // null pointer here stands for a row without a callback.
    it.callback = r.callback;
    it.tipRu = r.tipRu;
    it.tipEn = r.tipEn;
    // Zero means no picture in the tables. The value is passed on unchanged, just like the other
    // gp_uir identifiers below.
    it.picture = r.picture;
    it.numberPanel = r.numberPanel;
    it.placement = r.placement;
    it.menuBar = r.menuBar;
    it.textRu = r.textRu;
    it.textEn = r.textEn;
    // push_back keeps array order. It is done before the name is pushed, so after each pass
    // rows.size() equals callbackNames.size().
    t.rows.push_back(it);
    // Converts the pointer to std::string, so the name list owns its text. A {} row contributes
    // "", so the two vectors stay the same length, which is the parallel layout the header
    // documents.
    t.callbackNames.push_back(r.callbackName);
  }
  // Returned by value. The caller in toolTables() places the result into the static vector's
  // initialiser list.
  return t;
}

}  // namespace

// The function-local static is built on the first call, an initialisation that C++ makes run once
// even with concurrent callers. Later calls return the same vector, so references into it stay
// valid until program exit. The order of the list is the order toolTable() searches.
const std::vector<ToolTable>& toolTables() {
  // Each table() call builds a ToolTable, and the vector is filled from the initialiser list by
  // copying. This happens once, so the cost is paid only on the first call. Thirteen tables are
  // listed, and their names are distinct.
  static const std::vector<ToolTable> tables = {
      table("armm_c", armm_c_rows),
      table("armgm_c", armgm_c_rows),
      table("armgr_c", armgr_c_rows),
      table("armp_c", armp_c_rows),
      table("armpq_c", armpq_c_rows),
      table("armi_c", armi_c_rows),
      table("armip_c", armip_c_rows),
      table("armid_c", armid_c_rows),
      table("armgnr_c", armgnr_c_rows),
      table("armtst_c", armtst_c_rows),
      table("armtmp_c", armtmp_c_rows),
      table("armlog_c", armlog_c_rows),
      table("armc_c", armc_c_rows),
  };
  // A reference to the static vector. Callers must not expect a fresh copy, and must not keep
  // pointers into ToolItem data past what the static lifetime provides.
  return tables;
}

// A linear search over the thirteen tables of toolTables(), so the first call also builds all
// tables. The comparison is exact and case-sensitive. toolTable("armi_c") returns the pulse table
// with 10 rows, while toolTable("ARMI_C") or any unknown name falls through to the empty table.
const ToolTable& toolTable(std::string_view name) {
  // std::string compared with std::string_view checks length and characters. Since the names are
  // distinct, the first match is the only match.
  for (const ToolTable& t : toolTables())
    if (t.name == name) return t;
  // A single static ToolTable with an empty name, no rows and no callback names. It gives a valid
  // reference on every miss, so callers can test rows.empty() instead of handling null.
  static const ToolTable none;
  // Every failed lookup returns this same object. Because it is const and static, the reference
  // stays valid for the program's lifetime.
  return none;
}
