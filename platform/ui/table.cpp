// Table controls: rows of cells under the columns the resource gives.
#include "ui/table.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/model_internal.h"

namespace ui {

using namespace detail;

namespace {

// Looks up the control through locate and passes on its negative code unchanged; a control found
// but of another kind gives UI_ERR_CONTROL, so callers use c only when the result is UI_OK.
int locateTable(int panel, int ctrl, Control*& c) {
  Panel* p = nullptr;
  if (int rc = locate(panel, ctrl, p, c); rc < 0) return rc;
  return c->kind == Kind::Table ? UI_OK : UI_ERR_CONTROL;
}

// Declares c in the calling function and returns that function's error code when the lookup fails,
// so it must come first in the body and appear at most once per function.
#define LOCATE_TABLE(panel, ctrl) \
  Control* c = nullptr;           \
  if (int rc_ = locateTable(panel, ctrl, c); rc_ < 0) return rc_

int rowCount(const Control& c) { return static_cast<int>(c.table.rows.size()); }

// Column and row count from 1 and are checked against the table's current size. For example, in a
// table of 3 rows and 2 columns, (2, 3) gives rows[2][1], while (3, 1) gives nullptr.
Value* cellOf(Control& c, int column, int row) {
  if (row < 1 || row > rowCount(c) || column < 1 || column > static_cast<int>(c.table.columns.size()))
    return nullptr;
  return &c.table.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

}  // namespace

// Every row starts as a copy of the columns' starting values, and the row count is clamped to
// 0..kMaxTableRows, so a negative count gives an empty table. formats, rowLabels and rowMarks are
// sized to the same row count, which keeps the four vectors parallel.
void detail::loadTable(Control& c, const std::vector<TableColumn>& columns, int rows) {
  c.table.columns = columns;
  std::vector<Value> blank;
  for (const TableColumn& col : columns) blank.push_back(col.value);
  c.table.rows.assign(static_cast<std::size_t>(std::clamp(rows, 0, kMaxTableRows)), blank);
  c.table.formats.assign(c.table.rows.size(), std::vector<CellFormat>(columns.size()));
  c.table.rowLabels.assign(c.table.rows.size(), std::string());
  c.table.rowMarks.assign(c.table.rows.size(), 0);
}

int getNumTableRows(int panel, int ctrl, int& rows) {
  LOCATE_TABLE(panel, ctrl);
  rows = rowCount(*c);
  return UI_OK;
}

int getNumTableColumns(int panel, int ctrl, int& columns) {
  LOCATE_TABLE(panel, ctrl);
  columns = static_cast<int>(c->table.columns.size());
  return UI_OK;
}

int insertTableRows(int panel, int ctrl, int index, int count) {
  LOCATE_TABLE(panel, ctrl);
  const int rows = rowCount(*c);
  if (index == -1) index = rows + 1;
  if (index < 1 || index > rows + 1) return UI_ERR_INDEX;
  // The limit is written as kMaxTableRows - rows so that rows + count is never formed and cannot
  // overflow.
  if (count < 1 || count > kMaxTableRows - rows) return UI_ERR_VALUE;
  std::vector<Value> blank;
  for (const TableColumn& col : c->table.columns) blank.push_back(col.value);
  auto& all = c->table.rows;
  // All four parallel vectors get their new entries at the same position, so each row keeps its
  // format, label and mark.
  all.insert(all.begin() + (index - 1), static_cast<std::size_t>(count), blank);
  auto& formats = c->table.formats;
  formats.insert(formats.begin() + (index - 1), static_cast<std::size_t>(count),
                 std::vector<CellFormat>(c->table.columns.size()));
  auto& labels = c->table.rowLabels;
  labels.insert(labels.begin() + (index - 1), static_cast<std::size_t>(count), std::string());
  auto& marks = c->table.rowMarks;
  marks.insert(marks.begin() + (index - 1), static_cast<std::size_t>(count), 0);
  TableRect& sel = c->table.selection;
  // Take a selection with top 5 and height 3 (rows 5..7). Inserting at 5 moves it to top 8,
  // inserting at 6 or 7 clears it, and inserting at 8 leaves it as it is. The active cell is not
  // moved.
  if (sel.height > 0 && sel.width > 0) {
    if (index <= sel.top)
      sel.top += count;
    else if (index < sel.top + sel.height)
      sel = {};  // rows inserted inside the block split it
  }
  notifyCtrl(panel, ctrl, Change::Items);
  // The first new row's number is at least 1, so a caller can tell it apart from the negative
  // error codes.
  return index;
}

int deleteTableRows(int panel, int ctrl, int index, int count) {
  LOCATE_TABLE(panel, ctrl);
  const int rows = rowCount(*c);
  // Index rows + 1 passes this check so that a count of 0 or -1 there deletes nothing.
  if (index < 1 || index > rows + 1) return UI_ERR_INDEX;
  // With 10 rows, index 4 and count -1 give a count of 7, which deletes rows 4..10.
  if (count == -1) count = rows + 1 - index;
  if (count < 0) return UI_ERR_VALUE;
  if (index + count - 1 > rows) return UI_ERR_INDEX;
  auto& all = c->table.rows;
  all.erase(all.begin() + (index - 1), all.begin() + (index - 1 + count));
  auto& formats = c->table.formats;
  formats.erase(formats.begin() + (index - 1), formats.begin() + (index - 1 + count));
  auto& labels = c->table.rowLabels;
  labels.erase(labels.begin() + (index - 1), labels.begin() + (index - 1 + count));
  auto& marks = c->table.rowMarks;
  marks.erase(marks.begin() + (index - 1), marks.begin() + (index - 1 + count));
  // An active cell below the last row moves up to it while rows are left.
  const int left = rowCount(*c);
  // When no rows are left, activeRow keeps its value, which is how an empty table ends up with an
  // active cell beyond its rows.
  if (left > 0 && c->table.activeRow > left) c->table.activeRow = left;
  TableRect& sel = c->table.selection;
  // An empty deletion leaves the selection alone. With the selection at rows 5..7, deleting rows
  // 2..3 moves its top to 3, deleting rows 4..5 clears it, and deleting from row 8 on leaves it
  // unchanged.
  if (count > 0 && sel.height > 0 && sel.width > 0) {
    if (index + count <= sel.top)
      sel.top -= count;
    else if (index < sel.top + sel.height)
      sel = {};
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

// A cell never changes type: a string is refused for a number cell and a number for a string cell.
int setTableCellVal(int panel, int ctrl, int column, int row, const Value& v) {
  LOCATE_TABLE(panel, ctrl);
  Value* cell = cellOf(*c, column, row);
  if (!cell) return UI_ERR_INDEX;
  if (isNumber(*cell) != isNumber(v)) return UI_ERR_VALUE;
  if (std::holds_alternative<int>(*cell)) {
    // std::round rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. A NaN fails
    // both comparisons and is refused along with out-of-range values.
    const double r = std::round(asDouble(v));
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max())) return UI_ERR_VALUE;
    *cell = static_cast<int>(r);
  } else if (std::holds_alternative<double>(*cell)) {
    *cell = asDouble(v);
  } else {
    *cell = v;
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

// Copies the cell as it is; the typed overloads below build on this one and add a type check.
int getTableCellVal(int panel, int ctrl, int column, int row, Value& v) {
  LOCATE_TABLE(panel, ctrl);
  const Value* cell = cellOf(*c, column, row);
  if (!cell) return UI_ERR_INDEX;
  v = *cell;
  return UI_OK;
}

int getTableCellVal(int panel, int ctrl, int column, int row, std::string& v) {
  Value val;
  if (int rc = getTableCellVal(panel, ctrl, column, row, val); rc < 0) return rc;
  if (isNumber(val)) return UI_ERR_VALUE;
  // Because the value is not a number, it holds the string alternative.
  v = std::get<std::string>(val);
  return UI_OK;
}

int getTableCellVal(int panel, int ctrl, int column, int row, double& v) {
  Value val;
  if (int rc = getTableCellVal(panel, ctrl, column, row, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  v = asDouble(val);
  return UI_OK;
}

int getTableCellVal(int panel, int ctrl, int column, int row, int& v) {
  Value val;
  if (int rc = getTableCellVal(panel, ctrl, column, row, val); rc < 0) return rc;
  if (!isNumber(val)) return UI_ERR_VALUE;
  // A double cell is truncated toward zero, so 2.9 reads as 2 and -2.9 as -2.
  v = static_cast<int>(asDouble(val));
  return UI_OK;
}

namespace {

// Reuses the bounds check in cellOf; this works because formats has the same shape as rows.
CellFormat* formatOf(Control& c, int column, int row) {
  if (!cellOf(c, column, row)) return nullptr;
  return &c.table.formats[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

}  // namespace

int setTableCellAttribute(int panel, int ctrl, int column, int row, int attr, int value) {
  LOCATE_TABLE(panel, ctrl);
  CellFormat* f = formatOf(*c, column, row);
  if (!f) return UI_ERR_INDEX;
  switch (attr) {
    case CELL_ATTR_NUMBER_FORMAT:
      // Only the three CellNumberFormat values, 0 to 2, are accepted.
      if (value < CELL_FORMAT_DECIMAL || value > CELL_FORMAT_ENGINEERING) return UI_ERR_VALUE;
      f->format = value;
      break;
    case CELL_ATTR_PRECISION:
      if (value < 0 || value > kMaxCellPrecision) return UI_ERR_VALUE;
      f->precision = value;
      break;
    default: return UI_ERR_ATTRIBUTE;
  }
  return UI_OK;
}

int getTableCellAttribute(int panel, int ctrl, int column, int row, int attr, int& value) {
  LOCATE_TABLE(panel, ctrl);
  const CellFormat* f = formatOf(*c, column, row);
  if (!f) return UI_ERR_INDEX;
  switch (attr) {
    case CELL_ATTR_NUMBER_FORMAT: value = f->format; return UI_OK;
    case CELL_ATTR_PRECISION: value = f->precision; return UI_OK;
    default: return UI_ERR_ATTRIBUTE;
  }
}

int setTableRowLabelsShown(int panel, int ctrl, int shown) {
  LOCATE_TABLE(panel, ctrl);
  // Any non-zero value counts as shown.
  c->table.rowLabelsShown = shown != 0;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int setTableRowLabel(int panel, int ctrl, int row, const std::string& label) {
  LOCATE_TABLE(panel, ctrl);
  if (row < 1 || row > rowCount(*c)) return UI_ERR_INDEX;
  c->table.rowLabels[static_cast<std::size_t>(row - 1)] = label;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int setTableColumnLabel(int panel, int ctrl, int column, const std::string& label) {
  LOCATE_TABLE(panel, ctrl);
  if (column < 1 || column > static_cast<int>(c->table.columns.size())) return UI_ERR_INDEX;
  c->table.columns[static_cast<std::size_t>(column - 1)].label = label;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int setTableRowMark(int panel, int ctrl, int row, int mark) {
  LOCATE_TABLE(panel, ctrl);
  if (row < 1 || row > rowCount(*c)) return UI_ERR_INDEX;
  c->table.rowMarks[static_cast<std::size_t>(row - 1)] = mark;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int setActiveTableCell(int panel, int ctrl, int column, int row) {
  LOCATE_TABLE(panel, ctrl);
  // There is no upper bound: in a table of 3 rows, row 10 is accepted and is read back as 10.
  if (column < 1 || row < 1) return UI_ERR_INDEX;
  c->table.activeColumn = column;
  c->table.activeRow = row;
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int getActiveTableCell(int panel, int ctrl, int& column, int& row) {
  LOCATE_TABLE(panel, ctrl);
  column = c->table.activeColumn;
  row = c->table.activeRow;
  return UI_OK;
}

int setTableSelection(int panel, int ctrl, const TableRect& r) {
  LOCATE_TABLE(panel, ctrl);
  if (r.height < 0 || r.width < 0) return UI_ERR_VALUE;
  // A height or width of 0 clears the selection to the all-zero rect, whatever top and left say.
  if (r.height == 0 || r.width == 0) {
    c->table.selection = {};
  } else {
    const int columns = static_cast<int>(c->table.columns.size());
    // This is written as a subtraction so that top + height is never formed. With 10 rows, top 8
    // and height 3 is accepted (rows 8..10), but height 4 is refused.
    if (r.top < 1 || r.left < 1 || r.height > rowCount(*c) - r.top + 1 || r.width > columns - r.left + 1)
      return UI_ERR_INDEX;
    c->table.selection = r;
  }
  notifyCtrl(panel, ctrl, Change::Items);
  return UI_OK;
}

int getTableSelection(int panel, int ctrl, TableRect& r) {
  LOCATE_TABLE(panel, ctrl);
  r = c->table.selection;
  return UI_OK;
}

// Returns nullptr for a missing panel or control as well as for a control that is not a table.
const Table* tableOf(int panel, int ctrl) {
  Control* c = nullptr;
  return locateTable(panel, ctrl, c) == UI_OK ? &c->table : nullptr;
}

}  // namespace ui
