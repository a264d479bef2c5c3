// Table controls in the model: columns and starting rows from the resource,
// rows inserted and deleted, cells set and read in their column's type, and
// the cells' number format and precision, which move with their rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "ui/model.h"
#include "ui/resource.h"
#include "ui/table.h"

using namespace ui;

namespace {

// T has a string first column (no default given), a double column and an int column, each typed by
// its default value; R has one string column defaulting to "-" and three starting rows; B is a
// non-table control for the refusal checks.
class UiTable : public HeadlessTest {
 protected:
  void SetUp() override {
    res.panels.push_back({.constant = "P", .title = "Таблицы", .height = 300, .width = 500});
    res.panels[0].controls.push_back(
        {.constant = "T", .kind = Kind::Table, .width = 400, .height = 200,
         .columns = {{"Параметр"}, {"от t1, с", 0.0}, {"Измерений", 0}}});
    res.panels[0].controls.push_back(
        {.constant = "R", .kind = Kind::Table, .width = 400, .height = 200, .columns = {{"А", std::string("-")}},
         .rows = 3});
    res.panels[0].controls.push_back({.constant = "B", .kind = Kind::CommandButton, .label = "Пуск"});
    panel = loadPanel(0, res, "P");
    ASSERT_GT(panel, 0);
    table = ctrlId(panel, "T");
  }
  // Column 1 of every row, top to bottom.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    int rows = 0;
    getNumTableRows(panel, table, rows);
    for (int r = 1; r <= rows; ++r) {
      std::string s;
      // EXPECT rather than ASSERT, so a failing read is reported and the loop still collects the
      // other rows.
      EXPECT_EQ(getTableCellVal(panel, table, 1, r, s), 0);
      out.push_back(s);
    }
    return out;
  }
  Resource res;
  int panel = 0, table = 0;
};

TEST_F(UiTable, TheResourceGivesColumnsAndStartingRows) {
  int n = -1;
  EXPECT_EQ(getNumTableRows(panel, table, n), 0);
  // T names no starting rows, so it begins empty even though it has columns.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(getNumTableColumns(panel, table, n), 0);
  EXPECT_EQ(n, 3);
  const Table* t = tableOf(panel, table);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->columns[1].label, "от t1, с");
  const int r = ctrlId(panel, "R");
  EXPECT_EQ(getNumTableRows(panel, r, n), 0);
  EXPECT_EQ(n, 3);
  std::string s;
  EXPECT_EQ(getTableCellVal(panel, r, 1, 3, s), 0);
  // R's starting rows are filled with its column's default.
  EXPECT_EQ(s, "-");
  // A table made at run time has no columns and no rows.
  const int made = newCtrl(panel, Kind::Table, "", 0, 0);
  EXPECT_EQ(getNumTableColumns(panel, made, n), 0);
  EXPECT_EQ(n, 0);
}

TEST_F(UiTable, RowsAreInsertedAndDeletedWhereAsked) {
  // The result is the index of the first inserted row: position 1 gives 1, position 2 gives 2, and
  // -1 appends, giving 4 after three rows.
  EXPECT_EQ(insertTableRows(panel, table, 1, 2), 1);
  setTableCellVal(panel, table, 1, 1, std::string("a"));
  setTableCellVal(panel, table, 1, 2, std::string("c"));
  EXPECT_EQ(insertTableRows(panel, table, 2, 1), 2);  // between a and c
  setTableCellVal(panel, table, 1, 2, std::string("b"));
  EXPECT_EQ(insertTableRows(panel, table, -1, 1), 4);  // after the last
  setTableCellVal(panel, table, 1, 4, std::string("d"));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "d"}));
  // New cells start at their column's value.
  double d = -1;
  int i = -1;
  EXPECT_EQ(getTableCellVal(panel, table, 2, 4, d), 0);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(getTableCellVal(panel, table, 3, 4, i), 0);
  EXPECT_EQ(i, 0);

  EXPECT_EQ(deleteTableRows(panel, table, 2, 1), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "d"}));
  // A count of -1 deletes from the row given to the end, so rows 2 and 3 ("c", "d") go.
  EXPECT_EQ(deleteTableRows(panel, table, 2, -1), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
  // With one row, a start of 2 is past the end and is accepted as a no-op rather than an index
  // error.
  EXPECT_EQ(deleteTableRows(panel, table, 2, -1), 0);  // past the last row: nothing to delete
  EXPECT_EQ(deleteTableRows(panel, table, 1, -1), 0);
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(deleteTableRows(panel, table, 1, -1), 0);  // an empty table stays empty
}

TEST_F(UiTable, CellsTakeValuesOfTheirColumnsType) {
  insertTableRows(panel, table, 1, 1);
  EXPECT_EQ(setTableCellVal(panel, table, 1, 1, std::string("Период, с")), 0);
  EXPECT_EQ(setTableCellVal(panel, table, 2, 1, 2.5e-6), 0);
  // 6.6 becomes 7 in the int column, and int 3 becomes 3.0 in the double column, as the reads
  // below show.
  EXPECT_EQ(setTableCellVal(panel, table, 3, 1, 6.6), 0);  // an int column rounds
  EXPECT_EQ(setTableCellVal(panel, table, 2, 1, 3), 0);    // an int for a double
  Value v;
  EXPECT_EQ(getTableCellVal(panel, table, 2, 1, v), 0);
  EXPECT_EQ(v, Value(3.0));
  EXPECT_EQ(getTableCellVal(panel, table, 3, 1, v), 0);
  EXPECT_EQ(v, Value(7));
  std::string s;
  EXPECT_EQ(getTableCellVal(panel, table, 1, 1, s), 0);
  EXPECT_EQ(s, "Период, с");

  double d = 0;
  // A value whose type cannot fit the column is refused; 1e12 is past the int column's range.
  EXPECT_EQ(setTableCellVal(panel, table, 1, 1, 1.0), UI_ERR_VALUE);
  EXPECT_EQ(setTableCellVal(panel, table, 2, 1, std::string("1")), UI_ERR_VALUE);
  EXPECT_EQ(setTableCellVal(panel, table, 3, 1, 1e12), UI_ERR_VALUE);
  EXPECT_EQ(getTableCellVal(panel, table, 1, 1, d), UI_ERR_VALUE);
  EXPECT_EQ(getTableCellVal(panel, table, 2, 1, s), UI_ERR_VALUE);
  // A refused read leaves the caller's string unchanged.
  EXPECT_EQ(s, "Период, с");
}

TEST_F(UiTable, WrongCallsAreRefused) {
  insertTableRows(panel, table, 1, 2);
  std::string s;
  int n = 0;
  struct Cell {
    int column, row;
  };
  // There are three columns and two rows, so column 0 or 4, row 0 or 3, and (-1, -1) are all out
  // of range.
  for (Cell c : std::vector<Cell>{{0, 1}, {4, 1}, {1, 0}, {1, 3}, {-1, -1}}) {
    EXPECT_EQ(setTableCellVal(panel, table, c.column, c.row, std::string("x")), UI_ERR_INDEX);
    EXPECT_EQ(getTableCellVal(panel, table, c.column, c.row, s), UI_ERR_INDEX);
  }
  EXPECT_EQ(insertTableRows(panel, table, 0, 1), UI_ERR_INDEX);
  EXPECT_EQ(insertTableRows(panel, table, 4, 1), UI_ERR_INDEX);
  // A zero count is a value error, not an index error; kMaxTableRows more rows on top of two is
  // refused as well.
  EXPECT_EQ(insertTableRows(panel, table, 1, 0), UI_ERR_VALUE);
  EXPECT_EQ(insertTableRows(panel, table, 1, kMaxTableRows), UI_ERR_VALUE);
  EXPECT_EQ(deleteTableRows(panel, table, 0, 1), UI_ERR_INDEX);
  // Deleting rows 2 and 3 of a two-row table is an index error, while count -1 past the end was
  // accepted earlier; -2 is not a valid count.
  EXPECT_EQ(deleteTableRows(panel, table, 2, 2), UI_ERR_INDEX);
  EXPECT_EQ(deleteTableRows(panel, table, 1, -2), UI_ERR_VALUE);
  EXPECT_EQ(getNumTableRows(panel, table, n), 0);
  // None of the refused calls changed the row count.
  EXPECT_EQ(n, 2);
  const int button = ctrlId(panel, "B");
  EXPECT_EQ(getNumTableRows(panel, button, n), UI_ERR_CONTROL);
  EXPECT_EQ(insertTableRows(panel, button, 1, 1), UI_ERR_CONTROL);
  EXPECT_EQ(tableOf(panel, button), nullptr);
  // panel + 50 is used as a handle that names no panel.
  EXPECT_EQ(getNumTableRows(panel + 50, table, n), UI_ERR_PANEL);
}

TEST_F(UiTable, ACellsNumberFormatAndPrecisionMoveWithItsRow) {
  ASSERT_EQ(insertTableRows(panel, table, 1, 3), 1);
  auto get = [&](int column, int row, int attr) {
    int v = -1;
    EXPECT_EQ(getTableCellAttribute(panel, table, column, row, attr, v), UI_OK);
    return v;
  };
  // New cells default to decimal format with precision 2.
  EXPECT_EQ(get(1, 1, CELL_ATTR_NUMBER_FORMAT), CELL_FORMAT_DECIMAL);
  EXPECT_EQ(get(1, 1, CELL_ATTR_PRECISION), 2);
  ASSERT_EQ(setTableCellAttribute(panel, table, 2, 2, CELL_ATTR_NUMBER_FORMAT, CELL_FORMAT_SCIENTIFIC), UI_OK);
  ASSERT_EQ(setTableCellAttribute(panel, table, 2, 2, CELL_ATTR_PRECISION, 6), UI_OK);
  // A row inserted above moves it down; deleting that row moves it back.
  ASSERT_EQ(insertTableRows(panel, table, 1, 1), 1);
  EXPECT_EQ(get(2, 3, CELL_ATTR_NUMBER_FORMAT), CELL_FORMAT_SCIENTIFIC);
  EXPECT_EQ(get(2, 3, CELL_ATTR_PRECISION), 6);
  EXPECT_EQ(get(2, 2, CELL_ATTR_PRECISION), 2);
  EXPECT_EQ(get(1, 3, CELL_ATTR_PRECISION), 2) << "only the cell set";
  ASSERT_EQ(deleteTableRows(panel, table, 1, 1), UI_OK);
  EXPECT_EQ(get(2, 2, CELL_ATTR_PRECISION), 6);
  // The new row starts with the defaults.
  ASSERT_EQ(deleteTableRows(panel, table, 2, 1), UI_OK);
  // Deleting the row and inserting one at the same place gives fresh defaults; attributes are not
  // tied to the position.
  ASSERT_EQ(insertTableRows(panel, table, 2, 1), 2);
  EXPECT_EQ(get(2, 2, CELL_ATTR_PRECISION), 2);

  int v = 0;
  const struct {
    int column, row, attr, value, rc;
  } refused[] = {{2, 2, CELL_ATTR_NUMBER_FORMAT, 3, UI_ERR_VALUE},  {2, 2, CELL_ATTR_NUMBER_FORMAT, -1, UI_ERR_VALUE},
                 {2, 2, CELL_ATTR_PRECISION, kMaxCellPrecision + 1, UI_ERR_VALUE},
                 {2, 2, CELL_ATTR_PRECISION, -1, UI_ERR_VALUE}, {2, 2, 99, 0, UI_ERR_ATTRIBUTE},
                 {4, 1, CELL_ATTR_PRECISION, 1, UI_ERR_INDEX},    {1, 4, CELL_ATTR_PRECISION, 1, UI_ERR_INDEX}};
  for (const auto& r : refused) {
    SCOPED_TRACE(testing::Message() << r.column << "," << r.row << " attr " << r.attr << " = " << r.value);
    EXPECT_EQ(setTableCellAttribute(panel, table, r.column, r.row, r.attr, r.value), r.rc);
  }
  EXPECT_EQ(getTableCellAttribute(panel, table, 4, 1, CELL_ATTR_PRECISION, v), UI_ERR_INDEX);
  EXPECT_EQ(getTableCellAttribute(panel, ctrlId(panel, "B"), 1, 1, CELL_ATTR_PRECISION, v), UI_ERR_CONTROL);
  // The cell still has precision 2 after the refused sets.
  EXPECT_EQ(get(2, 2, CELL_ATTR_PRECISION), 2) << "refused values leave the cell";
}

}  // namespace
