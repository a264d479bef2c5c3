// The table control: rows of cells under labelled columns.  The resource
// gives the columns (label, and the value a new cell of the column starts
// with, whose type is the type of every cell of the column) and the rows the
// table starts with; a program inserts and deletes rows and sets and reads
// cells.  Rows and columns are numbered from 1, and a cell is addressed by
// its column, then its row.
#pragma once

#include <string>
#include <vector>

#include "ui/ui.h"

namespace ui {

struct TableColumn {
  std::string label = {};
  Value value = std::string();  // a new cell's value; its type is the column's (int, double or string)
  bool operator==(const TableColumn&) const = default;
};

// How a program writes a number into a cell: a cell's attributes, kept
// beside its value and moving with its row.
enum CellAttr {
  CELL_ATTR_NUMBER_FORMAT = 1,  // a CellNumberFormat
  CELL_ATTR_PRECISION = 2,      // digits, 0 to kMaxCellPrecision
};
enum CellNumberFormat { CELL_FORMAT_DECIMAL = 0, CELL_FORMAT_SCIENTIFIC = 1, CELL_FORMAT_ENGINEERING = 2 };
constexpr int kMaxCellPrecision = 15;
struct CellFormat {
  int format = CELL_FORMAT_DECIMAL;
  int precision = 2;
};

// A block of cells: its top row, left column, and how many rows and
// columns it spans (height or width 0: no cells).
struct TableRect {
  int top = 0, left = 0, height = 0, width = 0;
  bool operator==(const TableRect&) const = default;
};

// What the model keeps of a table.
struct Table {
  std::vector<TableColumn> columns;
  std::vector<std::vector<Value>> rows;  // rows[r - 1][c - 1]: the cell of column c, row r
  std::vector<std::vector<CellFormat>> formats;  // the same shape as rows
  // The active cell (the one the keyboard works on), column and row. It
  // starts at (1, 1) and stays where it is set when rows come and go, but
  // for deleted rows under it: it moves up to the last row left. So it lies
  // beyond the rows only where a program put it, or in an empty table.
  int activeColumn = 1, activeRow = 1;
  TableRect selection = {};  // the selected cells; empty at first
  // Row labels: shown beside the rows in place of their numbers once a
  // program asks for them; a marked row stands out (bold).  Both move with
  // their rows, the same shape as rows.
  bool rowLabelsShown = false;
  std::vector<std::string> rowLabels;
  std::vector<int> rowMarks;
};

// The most rows a table holds.
constexpr int kMaxTableRows = 1 << 20;

int getNumTableRows(int panel, int ctrl, int& rows);
int getNumTableColumns(int panel, int ctrl, int& columns);
// count rows (1 or more) inserted so that the first is row number index
// (1 .. rows + 1; -1: after the last row), their cells at their column's
// starting value; the rows from there on move down.  Returns the first new
// row's number.  An index out of range is refused with UI_ERR_INDEX, a count
// below 1 (or past kMaxTableRows in all) with UI_ERR_VALUE.
int insertTableRows(int panel, int ctrl, int index, int count);
// count rows from row index on deleted (count -1: to the last row, none when
// index is rows + 1); the rows below move up.
int deleteTableRows(int panel, int ctrl, int index, int count);
// A cell takes a value of its column's type: a string column a string, a
// number column a number (an int column rounds it).  Other values are
// refused with UI_ERR_VALUE, a cell outside the table with UI_ERR_INDEX.
int setTableCellVal(int panel, int ctrl, int column, int row, const Value& v);
int getTableCellVal(int panel, int ctrl, int column, int row, Value& v);
// Reading a string cell as a number, or a number cell as a string, is
// refused with UI_ERR_VALUE.
int getTableCellVal(int panel, int ctrl, int column, int row, std::string& v);
int getTableCellVal(int panel, int ctrl, int column, int row, double& v);
int getTableCellVal(int panel, int ctrl, int column, int row, int& v);

// A cell's attribute (a CellAttr). A value outside the attribute's range is
// refused with UI_ERR_VALUE, an unknown attribute with UI_ERR_ATTRIBUTE, a
// cell outside the table with UI_ERR_INDEX.
int setTableCellAttribute(int panel, int ctrl, int column, int row, int attr, int value);
int getTableCellAttribute(int panel, int ctrl, int column, int row, int attr, int& value);

// Row labels shown (1) in place of the rows' numbers, or not (0); a row's
// label text; a row's mark (non-zero: the row stands out).  A row outside
// the table is refused with UI_ERR_INDEX.
int setTableRowLabelsShown(int panel, int ctrl, int shown);
int setTableRowLabel(int panel, int ctrl, int row, const std::string& label);
// The label of column (from 1) in the band above the rows.
int setTableColumnLabel(int panel, int ctrl, int column, const std::string& label);
int setTableRowMark(int panel, int ctrl, int row, int mark);

// The active cell: any column and row from 1 is taken (a cell beyond the
// table is no cell yet; a program reads its place back as it left it);
// below 1 is refused with UI_ERR_INDEX.
int setActiveTableCell(int panel, int ctrl, int column, int row);
int getActiveTableCell(int panel, int ctrl, int& column, int& row);
// The selected block of cells: it must lie inside the table
// (UI_ERR_INDEX otherwise); a height or width of 0 selects nothing.
// Deleting rows that the selection covers leaves it empty; inserting rows
// at or above it moves it down with its rows.
int setTableSelection(int panel, int ctrl, const TableRect& r);
int getTableSelection(int panel, int ctrl, TableRect& r);

// The model's record of a table control, nullptr for any other control.
const Table* tableOf(int panel, int ctrl);

}  // namespace ui
