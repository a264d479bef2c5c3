// The measurements of the measurement window's parameter ring (PMSRP MSRP),
// in the ring's order, Russian and English: kMeasurementItems[i] is item
// i + 1, the ring's item 0 being "-".  The one list of every measurement
// that the tests and benchmarks add rows from;
// MeasureKeys.TheParameterRingListsTheMeasurements holds it to the ring and
// its English texts (as MeasureKeys.TheDocumentListsTheMeasurements holds
// the table of docs/front_panel.md to them).
#pragma once

namespace testsupport {

struct MeasurementItem {
  const char* russian;
  const char* english;
};

inline constexpr MeasurementItem kMeasurementItems[] = {
    {"Средн.знач, В", "Mean value, V"},
    {"Макс.знач, В", "Max value, V"},
    {"Мин.знач, В", "Min value, V"},
    {"X макс.знач, с", "X max value, s"},
    {"X мин.знач, с", "X min value, s"},
    {"Размах, В", "Peak-to-peak, V"},
    {"Период, с", "Period, s"},
    {"Частота, Гц", "Freaquency, Hz"},
    {"Фаза, град.", "Phase, deg."},
    {"Фаза, рад.", "Phase, rad."},
    {"Коэф.гармоник, %", "THD, %"},
    {"Площадь, В*с", "Area, V*s"},
    {"Перем.составл, В", "AC, V"},
    {"Пост.составл, В", "DC, V"},
    {"Ст.отклонение, В", "StdDev, V"},
    {"Действ.знач.U, В", "RMS, V"},
    {"Мощность, Вт", "Power, W"},
    {"SNR, дБ", "SNR, dB"},
    {"SFDR, дб", "SFDR, dB"},
    {"SINAD, дБ", "SINAD, dB"},
    {"THD. дБ", "THD, dB"},
};
inline constexpr int kMeasurementCount = int(sizeof kMeasurementItems / sizeof kMeasurementItems[0]);

}  // namespace testsupport
