// The measurement table's rows as the measurement window adds them: every
// measurement of its parameter ring over one interval (bench_fft.cpp,
// bench_fp_session.cpp).
#pragma once

#include <array>
#include <string>

#include "data/globals.h"
#include "data/str_format.h"
#include "gp/measure.h"
#include "gp_uir.h"
#include "measurement_items.h"
#include "ui/table.h"

namespace bench {

// The parameter ring's items but "-", the tests' list of them.
inline constexpr int kRows = testsupport::kMeasurementCount;
inline constexpr std::array<const char*, kRows> kRowNames = [] {
  std::array<const char*, kRows> names{};
  for (int i = 0; i < kRows; ++i) names[i] = testsupport::kMeasurementItems[i].russian;
  return names;
}();

// A row over [t1, t2) as the measurement window adds it: name, signal,
// results "-" in engineering notation, the interval, a count of 0.
inline void addRow(Globals* g, const char* name, SignalRec* s, SignalRec* ref, double t1, double t2) {
  const int panel = g->msrPanel, table = gp_uir::MSR_TABLE;
  const int row = ui::insertTableRows(panel, table, -1, 1);
  if (row <= 0 || row > MSR_MAX_ROWS) return;
  std::string signal = s->name;
  if (ref) signal += std::string(" (") + ref->name + ")";
  ui::setTableCellVal(panel, table, MSR_COL_NAME, row, std::string(name));
  ui::setTableCellVal(panel, table, MSR_COL_SIGNAL, row, signal);
  for (int column : {MSR_COL_CURRENT, MSR_COL_AVERAGE}) {
    ui::setTableCellVal(panel, table, column, row, std::string("-"));
    ui::setTableCellAttribute(panel, table, column, row, ui::CELL_ATTR_NUMBER_FORMAT,
                              int(ui::CELL_FORMAT_DECIMAL) + int(kFormatEngineering));
    ui::setTableCellAttribute(panel, table, column, row, ui::CELL_ATTR_PRECISION, 6);
  }
  ui::setTableCellVal(panel, table, MSR_COL_T1, row, t1);
  ui::setTableCellVal(panel, table, MSR_COL_T2, row, t2);
  ui::setTableCellVal(panel, table, MSR_COL_COUNT, row, 0);
  g->msrRows[row] = MsrRow{0, t1, t2, s, ref, 50.0, 0.0};
}

// The rows that show no value after an evaluation.
inline std::string rowsWithoutValue(Globals* g) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    std::string v;
    ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, MSR_COL_CURRENT, r, v);
    if (v == "-") out += std::string(out.empty() ? "" : ", ") + kRowNames[r - 1];
  }
  return out;
}

}  // namespace bench
