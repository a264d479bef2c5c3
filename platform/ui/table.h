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

// What the model keeps of a table.
struct Table {
  std::vector<TableColumn> columns;
  std::vector<std::vector<Value>> rows;  // rows[r - 1][c - 1]: the cell of column c, row r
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

// The model's record of a table control, nullptr for any other control.
const Table* tableOf(int panel, int ctrl);

}  // namespace ui
