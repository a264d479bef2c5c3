// The measurement window's toolbar, table and parameter window (see
// msr_window.h).
#include "gp/msr_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bp.h"
#include "data/globals.h"
#include "data/language.h"
#include "data/record_queries.h"
#include "data/progress.h"
#include "gp/measure.h"
#include "gp/analysis_menus.h"
#include "gp/signals.h"
#include "gp/run.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/table.h"
#include "ui/ui.h"

namespace {

constexpr int kTable = gp_uir::MSR_TABLE;
// Columns of the table.
constexpr int kColName = 1, kColSignal = 2, kColValue = 3, kColAverage = 4, kColT1 = 5, kColT2 = 6, kColCount = 7;
constexpr int kColumns = 7;
// A new row: load resistance, number format (ring position) and digits.
constexpr double kNewLoad = 50.0;
constexpr int kNewFormat = 2, kNewPrecision = 3;
// A click in the table: the label band over the rows and each row's height.
constexpr int kLabelBand = 30, kRowHeight = 20;
// The first item of the interval menu.
constexpr int kFirstMenuItem = 3;

// A toolbar item matches an event only when it has a value box and that box is exactly the event's
// panel and control; MSRXCallback relies on this to tell its boxes apart.
bool isBox(const ToolItem& it, int panel, int control) {
  return hasValueBox(it) && it.valuePanel == panel && it.valueCtrl == control;
}

// Returns 0 when the active cell cannot be read; the row is not checked against the table's size
// here, so callers compare it with msrRowCount themselves.
int activeRow(Globals* g) {
  int column = 0, row = 0;
  if (ui::getActiveTableCell(g->msrPanel, kTable, column, row) < 0) return 0;
  return row;
}

// The row being edited when it is one of the table's, else 0.
int currentRow(Globals* g) {
  // msrCurrentRow is kept apart from the active cell, so it is checked against the table's current
  // size before it is trusted.
  const int r = g->msrCurrentRow;
  return r >= 1 && r <= msrRowCount(g) ? r : 0;
}
bool activeInTable(Globals* g) {
  const int r = activeRow(g);
  return r >= 1 && r <= msrRowCount(g);
}

std::string cellText(Globals* g, int column, int row) {
  std::string text;
  ui::getTableCellVal(g->msrPanel, kTable, column, row, text);
  return text;
}

// The enabled flag is kept in the item even when it has no toolbar yet; the toolbar attribute is
// set only for a built toolbar.
void setDimmed(ToolItem& it, bool dimmed) {
  it.enabled = dimmed ? 0 : 1;
  if (it.toolbar > 0) toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_DIMMED, dimmed ? 1 : 0);
}
// Delete, Reset and Parameters act on an existing row, so they are dimmed together while the table
// is empty; Add is never dimmed here.
void dimRowButtons(Globals* g, bool dimmed) {
  for (int k : {MSR_TB_DELETE, MSR_TB_RESET, MSR_TB_PARAMETERS}) setDimmed(g->tbMsr[k], dimmed);
}

// On 1 when a table click opens a row's parameters, 0 once the last edited row is gone.
void setToggle(Globals* g, int on) {
  const ToolItem& it = g->tbMsr[MSR_TB_PARAMETERS];
  if (it.toolbar > 0) toolbar::setItemVal(it.toolbar, it.position, on);
}

// The parameter window's label: "Параметр %2d" with the row's number.
void showRowNumber(Globals* g, int row) {
  // Both the on and off texts get the same string, so the label reads the same in either state;
  // row 7 gives "Parameter  7" (width 2).
  const ToolItem& it = g->tbMsrParam[MSRP_TB_LABEL];
  if (it.toolbar <= 0) return;
  char text[64];
  std::snprintf(text, sizeof text, inLanguage(g, "Параметр %2d", "Parameter %2d"), row);
  toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, std::string(text));
  toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_OFF_TEXT, std::string(text));
}

// The row's interval mode applied again through the interval menu, for
// the row being edited.
void applyInterval(Globals* g, int row) {
  const ToolItem& it = g->tbMsrParam[MSRP_TB_INTERVAL];
  if (it.menuHandle <= 0) return;
  // Modes are clamped to 0..3 and mapped to menu items 3..6: mode 1 becomes item 4, and a stored 9
  // becomes item 6.
  const int mode = std::clamp(g->msrRows[row].intervalMode, 0, 3);
  // The parameter panel is passed when built, else 1.
  MIMPCallback(it.menuHandle, mode + kFirstMenuItem, g, g->msrParamPanel > 0 ? g->msrParamPanel : 1);
}

// The reference picker shown for a phase row, the load box for the power
// row, neither for any other measurement.
void showRowsFor(Globals* g, const std::string& name, int row) {
  // A plain substring test on the key of the current language; an empty name shows neither group.
  const bool phase = name.find(inLanguage(g, "Фаза", "Phase")) != std::string::npos;
  const bool power = name.find(inLanguage(g, "Мощность", "Power")) != std::string::npos;
  ToolItem* items = g->tbMsrParam;
  items[MSRP_TB_REF_LABEL].shown = items[MSRP_TB_REFERENCE].shown = phase ? 1 : 0;
  items[MSRP_TB_LOAD_LABEL].shown = items[MSRP_TB_LOAD].shown = power ? 1 : 0;
  // The load box shows the row's own load only for a real row (row 1 or above).
  if (power && hasValueBox(items[MSRP_TB_LOAD]) && row >= 1)
    ui::setCtrlVal(items[MSRP_TB_LOAD].valuePanel, items[MSRP_TB_LOAD].valueCtrl, g->msrRows[row].loadR);
  for (int k : {MSRP_TB_REF_LABEL, MSRP_TB_REFERENCE, MSRP_TB_LOAD_LABEL, MSRP_TB_LOAD})
    if (items[k].toolbar > 0) toolbar::activateItem(items[k].toolbar, items[k].position, items[k].shown, 1);
  tbSetNum(&items[MSRP_TB_LOAD]);
  tbSetNum(&items[MSRP_TB_REFERENCE]);
}

// A picker shows the signal (its first item for none).
void showSignal(Globals* g, const ToolItem& picker, const SignalRec* s) {
  if (!hasValueBox(picker)) return;
  // No signal selects item 0. An index outside the list, such as a signal that is not found,
  // leaves the picker as it was.
  const int i = s ? sgFindListIndex(g, picker.valuePanel, picker.valueCtrl, s, nullptr) : 0;
  int n = 0;
  ui::getNumListItems(picker.valuePanel, picker.valueCtrl, n);
  if (i >= 0 && i < n) ui::setCtrlIndex(picker.valuePanel, picker.valueCtrl, i);
}

// ---- the buttons ----

void addRow(Globals* g) {
  const int rows = msrRowCount(g);
  // An empty table gets row 1 wherever its active cell was left.
  const int row = rows == 0 ? 1 : activeRow(g) + 1;
  // Refuses a full table and any position that would leave a gap after the last row.
  if (rows >= MSR_MAX_ROWS || row > MSR_MAX_ROWS || row < 1 || row > rows + 1) return;
  // The table row is inserted first; if that fails msrRows is left untouched, so the table and the
  // array stay aligned.
  if (ui::insertTableRows(g->msrPanel, kTable, row, 1) < 0) return;
  // Copies from the top down so each row is moved before its slot is overwritten; rows <
  // MSR_MAX_ROWS keeps r + 1 in range.
  for (int r = rows; r >= row; --r) g->msrRows[r + 1] = g->msrRows[r];
  // A fresh row starts from default values except for the load resistance.
  g->msrRows[row] = MsrRow{};
  g->msrRows[row].loadR = kNewLoad;
  ui::setTableSelection(g->msrPanel, kTable, {row, 1, 1, 6});
  // The "-" in the signal column is what openParameters takes as "no signal chosen yet".
  for (int column = kColName; column <= kColAverage; ++column)
    ui::setTableCellVal(g->msrPanel, kTable, column, row, std::string("-"));
  ui::setActiveTableCell(g->msrPanel, kTable, 1, row);
  g->msrCurrentRow = row;
  // The new row has no signal yet, and its pickers say so.
  showSignal(g, g->tbMsrParam[MSRP_TB_MEASURED], nullptr);
  showSignal(g, g->tbMsrParam[MSRP_TB_REFERENCE], nullptr);
  dimRowButtons(g, false);
  applyInterval(g, row);
  // The format the window shows for the new row is the one its results
  // take.
  const ToolItem& format = g->tbMsrParam[MSRP_TB_FORMAT];
  const ToolItem& precision = g->tbMsrParam[MSRP_TB_PRECISION];
  // The ring position kNewFormat becomes the cell format CELL_FORMAT_DECIMAL + kNewFormat below;
  // openParameters subtracts it back.
  if (hasValueBox(format)) ui::setCtrlIndex(format.valuePanel, format.valueCtrl, kNewFormat);
  if (hasValueBox(precision)) ui::setCtrlVal(precision.valuePanel, precision.valueCtrl, kNewPrecision);
  // Value and average get the same format; openParameters reads it back from the value column
  // only.
  for (int column : {kColValue, kColAverage}) {
    ui::setTableCellAttribute(g->msrPanel, kTable, column, row, ui::CELL_ATTR_NUMBER_FORMAT,
                              ui::CELL_FORMAT_DECIMAL + kNewFormat);
    ui::setTableCellAttribute(g->msrPanel, kTable, column, row, ui::CELL_ATTR_PRECISION, kNewPrecision);
  }
  showRowNumber(g, row);
}

void deleteRow(Globals* g) {
  // Captured before the delete so the shift below knows the old last row.
  const int rows = msrRowCount(g);
  const int row = activeRow(g);
  // The active cell's row, whether or not a row is being edited.
  if (!activeInTable(g)) return;
  if (ui::deleteTableRows(g->msrPanel, kTable, row, 1) < 0) return;
  // Rows above the deleted one move down by one, and the old last slot is reset, so no stale row
  // lingers past the table's end.
  for (int r = row; r < rows; ++r) g->msrRows[r] = g->msrRows[r + 1];
  g->msrRows[rows] = MsrRow{};
  if (rows - 1 == 0) dimRowButtons(g, true);
  // Once this reaches 0 no row is being edited, so the parameter window is hidden and the toggle
  // released.
  g->msrCurrentRow -= 1;
  if (g->msrCurrentRow <= 0) {
    g->msrCurrentRow = 0;
    if (g->bpMsrParam) bp_hideBP(g->bpMsrParam);
    setToggle(g, 0);
    return;
  }
  // The window is refreshed for the row msrCurrentRow now holds.
  applyInterval(g, g->msrCurrentRow);
  showRowNumber(g, g->msrCurrentRow);
}

void resetRow(Globals* g) {
  if (!activeInTable(g)) return;
  const int row = activeRow(g);
  // Reset makes the active row the edited one before clearing its results and reapplying its
  // interval.
  g->msrCurrentRow = row;
  msrClearResults(g, row);
  applyInterval(g, row);
}

void openParameters(Globals* g) {
  const int row = activeRow(g);
  // Opens the active cell's row, not msrCurrentRow; the table callbacks move the active cell first
  // for that reason.
  if (row < 1 || row > MSR_MAX_ROWS || row > msrRowCount(g)) return;
  g->msrCurrentRow = row;
  showRowNumber(g, row);
  ui::setTableSelection(g->msrPanel, kTable, {row, 1, 1, kColumns});
  // The signals.
  const MsrRow& r = g->msrRows[row];
  const std::string signal = cellText(g, kColSignal, row);
  const ToolItem& measured = g->tbMsrParam[MSRP_TB_MEASURED];
  const ToolItem& reference = g->tbMsrParam[MSRP_TB_REFERENCE];
  if (signal == "-") {
    showSignal(g, measured, nullptr);
    showSignal(g, reference, nullptr);
  } else {
    showSignal(g, measured, r.measSignal);
    // The reference picker is set only for a phase row's "C1 (C2)" text with a reference present;
    // otherwise it keeps what it showed.
    if (signal.find('(') != std::string::npos && r.refSignal) showSignal(g, reference, r.refSignal);
  }
  // The measurement.
  const ToolItem& ring = g->tbMsrParam[MSRP_TB_PARAMETER];
  std::string name = cellText(g, kColName, row);
  if (hasValueBox(ring)) {
    int n = 0;
    ui::getNumListItems(ring.valuePanel, ring.valueCtrl, n);
    // A row without a name takes the ring's first item, and that name is written back into the
    // table.
    if (name.empty()) {
      if (n > 0) {
        ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, 0);
        ui::getLabelFromIndex(ring.valuePanel, ring.valueCtrl, 0, name);
        ui::setTableCellVal(g->msrPanel, kTable, kColName, row, name);
      }
    } else {
      // A name not found in the ring leaves the ring's selection unchanged.
      for (int i = 0; i < n; ++i) {
        std::string label;
        if (ui::getLabelFromIndex(ring.valuePanel, ring.valueCtrl, i, label) == ui::UI_OK && label == name) {
          ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, i);
          break;
        }
      }
    }
  }
  showRowsFor(g, name, row);
  // The number format of its results.
  int format = ui::CELL_FORMAT_DECIMAL, precision = 0;
  ui::getTableCellAttribute(g->msrPanel, kTable, kColValue, row, ui::CELL_ATTR_NUMBER_FORMAT, format);
  ui::getTableCellAttribute(g->msrPanel, kTable, kColValue, row, ui::CELL_ATTR_PRECISION, precision);
  const ToolItem& formatRing = g->tbMsrParam[MSRP_TB_FORMAT];
  const ToolItem& precisionBox = g->tbMsrParam[MSRP_TB_PRECISION];
  if (hasValueBox(formatRing)) ui::setCtrlIndex(formatRing.valuePanel, formatRing.valueCtrl, format - ui::CELL_FORMAT_DECIMAL);
  if (hasValueBox(precisionBox)) ui::setCtrlVal(precisionBox.valuePanel, precisionBox.valueCtrl, precision);
  if (g->bpMsrParam) bp_displayBP(g->bpMsrParam);
}

// The instance and button of a toolbar event: -1 for none of the five.
int buttonOf(Globals* g, int toolbar, int position) {
  // Items whose toolbar is not built (0) never match, so an event with toolbar 0 selects no
  // button.
  for (int k = MSR_TB_MEASURE; k <= MSR_TB_PARAMETERS; ++k)
    if (g->tbMsr[k].toolbar > 0 && g->tbMsr[k].toolbar == toolbar && g->tbMsr[k].position == position) return k;
  return -1;
}

void press(Globals* g, int button) {
  const ToolItem& it = g->tbMsr[button];
  // Goes through the same dispatch as a real click, with the button's toolbar and position as
  // panel and control.
  MSRCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
}

}  // namespace

int msrRowCount(Globals* g) {
  int rows = 0;
  // Gives 0 for a null instance, an unbuilt panel or a failed query; the clamp keeps every count
  // usable as an index into msrRows.
  if (!g || g->msrPanel <= 0 || ui::getNumTableRows(g->msrPanel, kTable, rows) < 0) return 0;
  return std::clamp(rows, 0, MSR_MAX_ROWS);
}

bool msrRowEditable(Globals* g) { return g && currentRow(g) != 0 && activeInTable(g); }

void msrClearResults(Globals* g, int row) {
  // Checked only against the array's size, not the table's.
  if (row < 1 || row > MSR_MAX_ROWS) return;
  ui::setTableCellVal(g->msrPanel, kTable, kColValue, row, std::string("-"));
  ui::setTableCellVal(g->msrPanel, kTable, kColAverage, row, std::string("-"));
  ui::setTableCellVal(g->msrPanel, kTable, kColCount, row, 0);
  g->msrRows[row].average = 0;
}

int MSRCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, panel);
  if (!g || g->msrPanel <= 0) return 0;
  switch (buttonOf(g, panel, control)) {
    case MSR_TB_MEASURE: {
      // The operation is given a callback that repeats this same commit; the measurement runs only
      // when operation.taken.
      const OperatorOperation operation(g, [=] { MSRCallback(panel, control, event, callbackData, 0, 0); });
      if (!operation.taken) break;
      // Accumulate 0: a count is started at 1 only where it was 0. BuildMSR leaves the run state
      // alone, hence procSTOP.
      BuildMSR(g, 0);
      procSTOP(g);
      break;
    }
    case MSR_TB_ADD: addRow(g); break;
    case MSR_TB_DELETE: deleteRow(g); break;
    case MSR_TB_RESET: resetRow(g); break;
    case MSR_TB_PARAMETERS: openParameters(g); break;
    default: break;
  }
  return 0;
}

int MSRTableCallback(int panel, int control, int event, void* callbackData, int eventData1, int) {
  Globals* g = GetGlobals(callbackData, panel);
  if (!g || panel != g->msrPanel || control != kTable) return 0;
  const int rows = msrRowCount(g);
  switch (event) {
    case ui::EVENT_TABLE_ROW_COL_LABEL_CLICK: {
      ui::TableRect sel;
      if (ui::getTableSelection(panel, control, sel) < 0 || sel.top < 1 || sel.top > rows) return 0;
      // The selection's top row becomes the edited row even when several rows are selected.
      g->msrCurrentRow = sel.top;
      if (sel.height == 1) {
        // The button opens the active cell's row: the clicked one.
        ui::setActiveTableCell(panel, control, 1, sel.top);
        press(g, MSR_TB_PARAMETERS);
      }
      break;
    }
    case ui::EVENT_LEFT_CLICK:
    case ui::EVENT_LEFT_DOUBLE_CLICK: {
      // The click's height in the panel, from the table's top; a label band
      // over rows of fixed height (the division truncates toward zero).
      int top = 0;
      ui::getCtrlAttribute(panel, control, ui::ATTR_TOP, top);
      // With the table's top at 100, a click at 175 gives (175 − 100 − 30) / 20 = 2, row 2; a
      // click at 120 gives −10 / 20 = 0 and is ignored.
      const int row = (eventData1 - top - kLabelBand) / kRowHeight;
      if (row < 1 || row > rows) return 0;
      g->msrCurrentRow = row;
      setToggle(g, 1);
      ui::setActiveTableCell(panel, control, 1, row);
      press(g, MSR_TB_PARAMETERS);
      break;
    }
    default: break;
  }
  return 0;
}

int MSRPCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_VAL_CHANGED) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g || g->msrPanel <= 0) return 0;
  if (!msrRowEditable(g)) return 0;
  const int row = g->msrCurrentRow;
  int index = -1;
  std::string name;
  // The chosen item's label becomes the row's name, so it must match the ring text that
  // openParameters later searches for.
  if (ui::getCtrlIndex(panel, control, index) < 0 || ui::getLabelFromIndex(panel, control, index, name) < 0) return 0;
  showRowsFor(g, name, row);
  ui::setTableCellVal(g->msrPanel, kTable, kColName, row, name);
  // A new measurement invalidates the old average, so the row is reset through the Reset button,
  // which acts on the active row that msrRowEditable confirmed.
  press(g, MSR_TB_RESET);
  return 0;
}

int PMSRRCallback(int panel, int, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_VAL_CHANGED) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const ToolItem& box = g->tbMsrParam[MSRP_TB_LOAD];
  if (!msrRowEditable(g) || !hasValueBox(box)) return 0;
  const int row = g->msrCurrentRow;
  double load = 0;
  // The row's load changes only when the box value reads back successfully.
  if (ui::getCtrlVal(box.valuePanel, box.valueCtrl, load) == ui::UI_OK) g->msrRows[row].loadR = load;
  return 0;
}

int MSRXCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_VAL_CHANGED) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  double v = 0;
  if (ui::getCtrlVal(panel, control, v) < 0) return 0;
  // The histogram graph's toolbar items, whose interval boxes share this callback.
  const ToolItem* hist = g->graphs[GRAPH_HISTOGRAM].toolbar;
  const bool msrBegin = isBox(g->tbMsrParam[MSRP_TB_BEGIN], panel, control);
  if (msrBegin || isBox(g->tbMsrParam[MSRP_TB_END], panel, control)) {
    if (!msrRowEditable(g)) return 0;
    const int row = g->msrCurrentRow;
    // Results are cleared before the interval changes, since the average belonged to the old
    // interval.
    msrClearResults(g, row);
    (msrBegin ? g->msrRows[row].t1 : g->msrRows[row].t2) = v;
    // The edited bound is shown in the row's begin or end column, matching t1 or t2.
    ui::setTableCellVal(g->msrPanel, kTable, msrBegin ? kColT1 : kColT2, row, v);
  } else if (isBox(g->tbPulseSearch[PSEARCH_TB_BEGIN], panel, control)) {
    // The pulse-search and histogram boxes only store their bound; no table row is touched.
    g->impInterval.t1 = v;
  } else if (isBox(g->tbPulseSearch[PSEARCH_TB_END], panel, control)) {
    g->impInterval.t2 = v;
  } else if (isBox(hist[GRAPH_TB_HIST_BEGIN], panel, control)) {
    g->graphs[GRAPH_HISTOGRAM].histInterval.t1 = v;
  } else if (isBox(hist[GRAPH_TB_HIST_END], panel, control)) {
    g->graphs[GRAPH_HISTOGRAM].histInterval.t2 = v;
  }
  return 0;
}
