// The measurement window's toolbar, table and parameter window on an
// assembled panel: rows added, deleted and reset with their records, the
// parameter ring, the table's clicks, the interval boxes, the row controls
// while no row is edited, delete and reset on the active row; and the analysis pull-down menus: the interval
// modes on a measurement row, the histogram and every row at once, the
// pulse polarity and a computed signal's waveform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gp/analysis_menus.h"
#include "gp/msr_window.h"
#include "graph_work_fixture.h"
#include "ui/table.h"

namespace {

// Drives the measurement window on a panel built by GraphWorkTest: each test sets up a time
// record, opens the window from the function menu and then acts through toolbar presses, ring
// choices, box edits and direct callback calls. Results are checked both in the table cells and in
// the g->msrRows records behind them. Table rows count from 1 and g->msrRows is indexed by the
// same row number, so a record must move whenever its row is inserted or deleted. g->msrCurrentRow
// names the row whose parameters are being edited; several tests zero it to check the fallback to
// the active cell. Menus reuses the fixture for the analysis menus.
constexpr int kMsrTable = gp_uir::MSR_TABLE;
// A record of 10,240 samples at 0.8 ns, 1.6 µs of them before the trigger.
constexpr int kMsrN = 10240;
// 1.6 µs of pretrigger at 0.8 ns per sample is 2000 samples.
constexpr double kMsrDt = 0.8e-9, kPre = 1.6e-6;
// The whole record runs from -kPre to kMsrN * kMsrDt - kPre: 10240 * 0.8e-9 = 8.192e-6, and
// 8.192e-6 - 1.6e-6 = 6.592e-6.
constexpr double kWholeT1 = -1.6e-6, kWholeT2 = 6.592e-6;

class MsrWindow : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    if (HasFatalFailure()) return;
    g->config.triggerSource = 1;
    // The last two arguments set the screen: interval mode 1 later gives 1000 * kMsrDt - kPre to
    // 3000 * kMsrDt - kPre, so the screen spans samples 1000 to 3000.
    timeGraph(kMsrN, kMsrDt, kPre, 1000, 2000);
    // The menu pick must have created the measurement panel, because every helper below reads
    // g->msrPanel.
    ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_MSR));
    ASSERT_GT(g->msrPanel, 0);
    // A constant 0.5 channel; fill() hands it to rows as their measured signal.
    c1 = channel(0, std::vector<double>(kMsrN, 0.5));
  }

  // Maps the toolbar item to its panel and control and presses it; a dimmed button makes op.press
  // fail, which the tests read as false.
  bool pressItem(const ToolItem& item) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }
  // From what the tests check, index 3 adds, 4 deletes, 5 resets the measurements and 6 opens the
  // parameter window.
  bool press(int row) { return pressItem(g->tbMsr[row]); }
  bool add() { return press(3); }
  // Returns -1 if the table query leaves n untouched.
  int rows() {
    int n = -1;
    ui::getNumTableRows(g->msrPanel, kMsrTable, n);
    return n;
  }
  std::string text(int column, int row) {
    std::string v;
    ui::getTableCellVal(g->msrPanel, kMsrTable, column, row, v);
    return v;
  }
  double number(int column, int row) {
    double v = -1;
    ui::getTableCellVal(g->msrPanel, kMsrTable, column, row, v);
    return v;
  }
  // Only the row matters; it may lie past the table's last row, which several tests rely on.
  void setActive(int row) { ui::setActiveTableCell(g->msrPanel, kMsrTable, 1, row); }
  int active() {
    int c = 0, r = 0;
    ui::getActiveTableCell(g->msrPanel, kMsrTable, c, r);
    return r;
  }
  // Gives row r results and a signal of its own, as an evaluation would.
  void fill(int r, const char* signal, const char* value, double t1, int count) {
    // Column 2 holds the signal, 3 the value, 5 the interval start and 7 the count; columns 1
    // (name), 4 and 6 are left as they are.
    ui::setTableCellVal(g->msrPanel, kMsrTable, 2, r, std::string(signal));
    ui::setTableCellVal(g->msrPanel, kMsrTable, 3, r, std::string(value));
    ui::setTableCellVal(g->msrPanel, kMsrTable, 5, r, t1);
    ui::setTableCellVal(g->msrPanel, kMsrTable, 7, r, count);
    // The record is written too, so a check can tell whether an action kept, moved or cleared
    // both.
    g->msrRows[r].t1 = t1;
    g->msrRows[r].average = count;
    g->msrRows[r].measSignal = c1;
  }
  bool shown(int panel) {
    int v = 0;
    ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, v);
    return v != 0;
  }
  // The first parameter item's text carries the number of the row being edited, as in "Параметр
  // 2".
  std::string labelText() {
    const ToolItem& it = g->tbMsrParam[0];
    ui::Value v;
    toolbar::getItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, v);
    return std::get<std::string>(v);
  }
  const ToolItem& item(int row) { return g->tbMsrParam[row]; }
  int ringIndex(int row) {
    int i = -1;
    ui::getCtrlIndex(item(row).valuePanel, item(row).valueCtrl, i);
    return i;
  }
  double box(const ToolItem& it) {
    double v = 0;
    ui::getCtrlVal(it.valuePanel, it.valueCtrl, v);
    return v;
  }
  // Chooses the ring item with this text.
  bool chooseMeasurement(const std::string& name) {
    const ToolItem& ring = item(1);
    int n = 0;
    ui::getNumListItems(ring.valuePanel, ring.valueCtrl, n);
    for (int i = 0; i < n; ++i) {
      std::string label;
      ui::getLabelFromIndex(ring.valuePanel, ring.valueCtrl, i, label);
      if (label == name) return op.choose(ring.valuePanel, ring.valueCtrl, i);
    }
    ADD_FAILURE() << name;
    return false;
  }
  // Menu items 3 to 6 stand for interval modes 0 to 3, so mode 3 is item 6.
  bool pickInterval(int mode) { return op.pickMenu(item(18).menuHandle, 3 + mode); }

  SignalRec* c1 = nullptr;
};

TEST_F(MsrWindow, AddOnAnEmptyTableMakesRowOneCurrentWithItsDefaults) {
  // The active cell was left far below: the new row is row 1 all the same.
  setActive(7);
  // Delete is dimmed while the table has no rows, so the press fails.
  EXPECT_FALSE(press(4)) << "row buttons dimmed while the table is empty";
  ASSERT_TRUE(add());
  ASSERT_EQ(rows(), 1);
  EXPECT_EQ(g->msrCurrentRow, 1);
  EXPECT_EQ(active(), 1);
  // Columns 1 to 4 (name, signal and both results) start as "-".
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(text(column, 1), "-") << column;
  const MsrRow& r = g->msrRows[1];
  EXPECT_EQ(r.intervalMode, 0);
  EXPECT_EQ(r.loadR, 50.0);
  EXPECT_EQ(r.measSignal, nullptr);
  // Interval mode 0 applied: the whole record.
  EXPECT_NEAR(number(5, 1), kWholeT1, 1e-15);
  EXPECT_NEAR(number(6, 1), kWholeT2, 1e-15);
  EXPECT_NEAR(r.t2, kWholeT2, 1e-15);
  ui::TableRect sel;
  ui::getTableSelection(g->msrPanel, kMsrTable, sel);
  EXPECT_EQ(sel, (ui::TableRect{1, 1, 1, 6}));
  // Item 11 is the format ring and item 12 the precision box: engineering is ring entry 2 here,
  // and scientific with precision 5 reads back as entry 1 and 5.0 in the next test.
  EXPECT_EQ(ringIndex(11), 2);
  EXPECT_EQ(box(item(12)), 3.0);
  int format = -1;
  ui::getTableCellAttribute(g->msrPanel, kMsrTable, 3, 1, ui::CELL_ATTR_NUMBER_FORMAT, format);
  EXPECT_EQ(format, ui::CELL_FORMAT_ENGINEERING) << "the results take the format the window shows";
  EXPECT_EQ(labelText(), "Параметр  1");
  // With a row present, delete, reset and parameters come alive.
  for (int b : {4, 5, 6}) EXPECT_EQ(g->tbMsr[b].enabled, 1) << b;
}

TEST_F(MsrWindow, AddAndDeleteMoveTheRecordsWithTheirRows) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(add());
  fill(1, "C1", "1.0", 1e-7, 3);
  fill(2, "C2", "2.0", 2e-7, 5);
  g->msrRows[2].intervalMode = 3;

  // Below row 1 of two: the new row is 2, the former row 2 is row 3.
  setActive(1);
  ASSERT_TRUE(add());
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(text(2, 2), "-");
  EXPECT_EQ(text(2, 3), "C2");
  EXPECT_EQ(text(3, 3), "2.0");
  EXPECT_EQ(number(5, 3), 2e-7);
  EXPECT_EQ(number(7, 3), 5);
  EXPECT_EQ(g->msrRows[3].t1, 2e-7);
  EXPECT_EQ(g->msrRows[3].intervalMode, 3);
  EXPECT_EQ(g->msrRows[3].average, 5);
  // The inserted record has the defaults, not a copy of the row it displaced.
  EXPECT_EQ(g->msrRows[2].loadR, 50.0);
  EXPECT_EQ(g->msrRows[2].measSignal, nullptr);
  EXPECT_EQ(text(2, 1), "C1") << "row 1 untouched";

  // Deleting row 2 of three: the former row 3 is row 2 again, with its own.
  setActive(2);
  ASSERT_TRUE(press(4));
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(text(2, 2), "C2");
  EXPECT_EQ(text(3, 2), "2.0");
  EXPECT_EQ(g->msrRows[2].t1, 2e-7);
  EXPECT_EQ(g->msrRows[2].intervalMode, 3);
  EXPECT_EQ(g->msrRows[3].measSignal, nullptr) << "the record past the table is cleared";
  EXPECT_EQ(g->msrCurrentRow, 1) << "the current row is one less";
  EXPECT_EQ(labelText(), "Параметр  1");
}

TEST_F(MsrWindow, AThirtyRowTableTakesNoMoreRows) {
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(add());
  ASSERT_EQ(rows(), 30);
  // Both an append at the end and an insert in the middle are refused at 30 rows.
  for (int at : {30, 12}) {
    setActive(at);
    ASSERT_TRUE(add());
    EXPECT_EQ(rows(), 30) << at;
  }
}

TEST_F(MsrWindow, DeletingTheOnlyRowDimsTheRowButtonsAndHidesTheParameters) {
  ASSERT_TRUE(add());
  // The parameter window must be open first so its closing can be seen.
  ASSERT_TRUE(press(6));
  ASSERT_TRUE(shown(g->msrParamPanel));
  ASSERT_TRUE(press(4));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(g->msrCurrentRow, 0);
  EXPECT_FALSE(shown(g->msrParamPanel));
  for (int b : {4, 5, 6}) EXPECT_FALSE(press(b)) << b << " dimmed";
  EXPECT_TRUE(add()) << "adding stays possible";
}

TEST_F(MsrWindow, TheRingShowsTheLoadOrTheReferenceAsTheMeasurementNeeds) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  fill(1, "C1", "1.0", 0, 4);
  // Power needs the load (items 7 and 8), phase needs the reference (items 5 and 6) and frequency
  // needs neither.
  const struct {
    const char* name;
    bool reference, load;
  } cases[] = {
      {"Мощность, Вт", false, true},
      {"Фаза, град.", true, false},
      {"Частота, Гц", false, false},
  };
  for (const auto& c : cases) {
    // The value is set again on each pass so the "-" check proves this choice cleared it.
    ui::setTableCellVal(g->msrPanel, kMsrTable, 3, 1, std::string("1.0"));
    ASSERT_TRUE(chooseMeasurement(c.name)) << c.name;
    EXPECT_EQ(item(5).shown == 1, c.reference) << c.name;
    EXPECT_EQ(item(6).shown == 1, c.reference) << c.name;
    EXPECT_EQ(item(7).shown == 1, c.load) << c.name;
    EXPECT_EQ(item(8).shown == 1, c.load) << c.name;
    // The load box's own panel follows the same rule as its toolbar item.
    EXPECT_EQ(shown(item(8).valuePanel), c.load) << c.name;
    EXPECT_EQ(text(1, 1), c.name);
    EXPECT_EQ(text(3, 1), "-") << "the row's results restart";
    EXPECT_EQ(number(7, 1), 0);
    if (c.load) {
      EXPECT_EQ(box(item(8)), 50.0) << "a new row's load";
    }
  }
  // The load box edits the row's load.
  ASSERT_TRUE(chooseMeasurement("Мощность, Вт"));
  // Editing the load box writes straight into the row's record.
  ASSERT_TRUE(op.edit(item(8).valuePanel, item(8).valueCtrl, 75.0));
  EXPECT_EQ(g->msrRows[1].loadR, 75.0);
}

TEST_F(MsrWindow, TheParametersButtonShowsTheActiveRow) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(add());
  ui::setTableCellVal(g->msrPanel, kMsrTable, 1, 1, std::string("Фаза, рад."));
  // Scientific format with precision 5 on row 1's value cell, to be read back into the format ring
  // and the precision box.
  ui::setTableCellAttribute(g->msrPanel, kMsrTable, 3, 1, ui::CELL_ATTR_NUMBER_FORMAT, ui::CELL_FORMAT_SCIENTIFIC);
  ui::setTableCellAttribute(g->msrPanel, kMsrTable, 3, 1, ui::CELL_ATTR_PRECISION, 5);
  // Row 2 gets an empty name to test the fallback to the ring's first entry.
  ui::setTableCellVal(g->msrPanel, kMsrTable, 1, 2, std::string());
  setActive(1);
  ASSERT_TRUE(press(6));
  EXPECT_EQ(g->msrCurrentRow, 1);
  EXPECT_TRUE(shown(g->msrParamPanel));
  std::string name;
  ui::getLabelFromIndex(item(1).valuePanel, item(1).valueCtrl, ringIndex(1), name);
  EXPECT_EQ(name, "Фаза, рад.");
  EXPECT_EQ(item(6).shown, 1) << "a phase row shows its reference";
  EXPECT_EQ(ringIndex(11), 1);
  EXPECT_EQ(box(item(12)), 5.0);
  ui::TableRect sel;
  ui::getTableSelection(g->msrPanel, kMsrTable, sel);
  EXPECT_EQ(sel, (ui::TableRect{1, 1, 1, 7}));
  // An empty name takes the ring's first item.
  setActive(2);
  ASSERT_TRUE(press(6));
  EXPECT_EQ(ringIndex(1), 0);
  EXPECT_EQ(text(1, 2), "-");
  EXPECT_EQ(item(6).shown, 0);
  EXPECT_EQ(labelText(), "Параметр  2");
}

TEST_F(MsrWindow, AClickOnARowOpensItsParametersByItsHeight) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(add());
  int top = 0;
  // The click arithmetic in the comments below takes a 30-pixel header and 20-pixel rows, measured
  // from the table's top.
  ui::getCtrlAttribute(g->msrPanel, kMsrTable, ui::ATTR_TOP, top);
  // 40 pixels down lies in row 0 ((40 - 30) / 20): nothing.
  setActive(3);
  MSRTableCallback(g->msrPanel, kMsrTable, ui::EVENT_LEFT_CLICK, g, top + 40, 10);
  EXPECT_EQ(g->msrCurrentRow, 3);
  EXPECT_FALSE(shown(g->msrParamPanel));
  // 75 pixels down: (75 - 30) / 20 = 2.25, row 2.
  MSRTableCallback(g->msrPanel, kMsrTable, ui::EVENT_LEFT_CLICK, g, top + 75, 10);
  EXPECT_EQ(g->msrCurrentRow, 2);
  EXPECT_EQ(active(), 2);
  EXPECT_TRUE(shown(g->msrParamPanel));
  EXPECT_EQ(labelText(), "Параметр  2");
  // Below the last row: nothing.
  MSRTableCallback(g->msrPanel, kMsrTable, ui::EVENT_LEFT_DOUBLE_CLICK, g, top + 30 + 4 * 20 + 5, 10);
  EXPECT_EQ(g->msrCurrentRow, 2);
  // A row label: the selection's top row, opened when it is one row high.
  ui::setTableSelection(g->msrPanel, kMsrTable, {3, 1, 1, 7});
  MSRTableCallback(g->msrPanel, kMsrTable, ui::EVENT_TABLE_ROW_COL_LABEL_CLICK, g, 0, 0);
  EXPECT_EQ(g->msrCurrentRow, 3);
  EXPECT_EQ(labelText(), "Параметр  3");
  // A two-row selection still moves the current row to its top, but the parameter window keeps
  // showing row 3.
  ui::setTableSelection(g->msrPanel, kMsrTable, {1, 1, 2, 7});
  MSRTableCallback(g->msrPanel, kMsrTable, ui::EVENT_TABLE_ROW_COL_LABEL_CLICK, g, 0, 0);
  EXPECT_EQ(g->msrCurrentRow, 1);
  EXPECT_EQ(labelText(), "Параметр  3") << "two rows high: not opened";
}

TEST_F(MsrWindow, ANewBeginRestartsTheRowAndTheBoxesOfTheOtherWindowsKeepTheirs) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  fill(1, "C1", "1.0", 0, 4);
  ui::setTableCellVal(g->msrPanel, kMsrTable, 4, 1, std::string("0.9"));
  // Mode 3 makes the interval boxes editable, which the edits below need.
  ASSERT_TRUE(pickInterval(3));
  // Item 15 is the interval start; editing it also clears both results, the count and the record's
  // average.
  ASSERT_TRUE(op.edit(item(15).valuePanel, item(15).valueCtrl, 1e-6));
  EXPECT_EQ(number(5, 1), 1e-6);
  EXPECT_EQ(g->msrRows[1].t1, 1e-6);
  EXPECT_EQ(text(3, 1), "-");
  EXPECT_EQ(text(4, 1), "-");
  EXPECT_EQ(number(7, 1), 0);
  EXPECT_EQ(g->msrRows[1].average, 0);
  // Item 17 is the interval end.
  ASSERT_TRUE(op.edit(item(17).valuePanel, item(17).valueCtrl, 2e-6));
  EXPECT_EQ(number(6, 1), 2e-6);
  EXPECT_EQ(g->msrRows[1].t2, 2e-6);

  // The pulse search window's and the histogram's boxes go to their own
  // intervals.
  MSRXCallback(0, 0, ui::EVENT_VAL_CHANGED, g, 0, 0);  // no box: nothing
  ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_GST));
  ToolItem* hist = g->graphs[GRAPH_HISTOGRAM].toolbar;
  // Item 6 selects mode 3 for the histogram so its own boxes 15 and 17 accept edits.
  ASSERT_TRUE(op.pickMenu(hist[18].menuHandle, 6));
  ASSERT_TRUE(op.edit(hist[15].valuePanel, hist[15].valueCtrl, 3e-7));
  ASSERT_TRUE(op.edit(hist[17].valuePanel, hist[17].valueCtrl, 4e-7));
  EXPECT_EQ(g->graphs[GRAPH_HISTOGRAM].histInterval.t1, 3e-7);
  EXPECT_EQ(g->graphs[GRAPH_HISTOGRAM].histInterval.t2, 4e-7);
  EXPECT_EQ(g->msrRows[1].t1, 1e-6) << "the measurement row keeps its own";
  ToolItem* pulse = g->tbPulseSearch;
  // The value is set first and the callback called after, so the callback reads the new value from
  // the box.
  ui::setCtrlVal(pulse[11].valuePanel, pulse[11].valueCtrl, 5e-7);
  MSRXCallback(pulse[11].valuePanel, pulse[11].valueCtrl, ui::EVENT_VAL_CHANGED, g, 0, 0);
  ui::setCtrlVal(pulse[13].valuePanel, pulse[13].valueCtrl, 6e-7);
  MSRXCallback(pulse[13].valuePanel, pulse[13].valueCtrl, ui::EVENT_VAL_CHANGED, g, 0, 0);
  EXPECT_EQ(g->impInterval.t1, 5e-7);
  EXPECT_EQ(g->impInterval.t2, 6e-7);
}

TEST_F(MsrWindow, RowControlsDoNothingWithoutAnEditedRowInTheTable) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  fill(1, "C1", "1.0", 1e-7, 4);
  fill(2, "C2", "2.0", 2e-7, 4);
  auto untouched = [&](const char* what) {
    EXPECT_EQ(rows(), 2) << what;
    EXPECT_EQ(text(3, 1), "1.0") << what;
    EXPECT_EQ(text(3, 2), "2.0") << what;
    EXPECT_EQ(number(5, 1), 1e-7) << what;
    EXPECT_EQ(g->msrRows[1].loadR, 50.0) << what;
  };
  // No current row.
  g->msrCurrentRow = 0;
  setActive(1);
  ASSERT_TRUE(chooseMeasurement("Мощность, Вт"));
  // The load item stays hidden because the power choice was never applied.
  EXPECT_EQ(item(8).shown, 0) << "the ring did nothing";
  ui::setCtrlVal(item(8).valuePanel, item(8).valueCtrl, 10.0);
  PMSRRCallback(item(8).valuePanel, item(8).valueCtrl, ui::EVENT_VAL_CHANGED, g, 0, 0);
  MSRXCallback(item(15).valuePanel, item(15).valueCtrl, ui::EVENT_VAL_CHANGED, g, 0, 0);
  untouched("no current row");
  EXPECT_EQ(text(1, 1), "-");
  // A current row, the active cell below the table.
  g->msrCurrentRow = 1;
  setActive(5);
  ASSERT_TRUE(press(5));
  ASSERT_TRUE(press(4));
  ASSERT_TRUE(chooseMeasurement("Частота, Гц"));
  ASSERT_TRUE(op.choose(item(11).valuePanel, item(11).valueCtrl, 0));
  untouched("active row beyond the table");
  EXPECT_EQ(text(1, 1), "-");
  int format = -1;
  ui::getTableCellAttribute(g->msrPanel, kMsrTable, 3, 1, ui::CELL_ATTR_NUMBER_FORMAT, format);
  // The value cell keeps the engineering format, so the format ring's choice of entry 0 went
  // nowhere.
  EXPECT_EQ(format, ui::CELL_FORMAT_ENGINEERING);
  // The reset button, once the row is the table's, clears it.
  setActive(1);
  ASSERT_TRUE(press(5));
  EXPECT_EQ(text(3, 1), "-");
  EXPECT_EQ(text(3, 2), "2.0");
}

// With no row being edited, "Удалить" and "Сброс измерений" act on the
// active cell's row when it lies inside the table.
TEST_F(MsrWindow, DeleteAndResetTakeTheActiveRowWithoutAnEditedRow) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  fill(1, "C1", "1.0", 1e-7, 4);
  fill(2, "C2", "2.0", 2e-7, 4);
  fill(3, "C3", "3.0", 3e-7, 4);
  // Zero current row, so reset falls back to the active cell's row 2 and makes it current.
  g->msrCurrentRow = 0;
  setActive(2);
  ASSERT_TRUE(press(5));
  EXPECT_EQ(text(3, 2), "-");
  EXPECT_EQ(number(7, 2), 0);
  EXPECT_EQ(g->msrRows[2].average, 0);
  EXPECT_EQ(g->msrCurrentRow, 2) << "the reset row becomes current";
  EXPECT_EQ(text(3, 1), "1.0");
  EXPECT_EQ(text(3, 3), "3.0");

  g->msrCurrentRow = 0;
  setActive(1);
  ASSERT_TRUE(press(4));
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(text(2, 1), "C2");
  EXPECT_EQ(text(2, 2), "C3");
  // The reset had applied row 2's default mode 0, so its start is the whole record's, and that
  // record moved up with its row.
  EXPECT_NEAR(g->msrRows[1].t1, kWholeT1, 1e-15) << "the former row 2, its interval applied by the reset";
  EXPECT_EQ(g->msrCurrentRow, 0);
  EXPECT_FALSE(shown(g->msrParamPanel)) << "no row left to edit: the parameters close";

  // The active cell below the table: nothing.
  g->msrCurrentRow = 0;
  setActive(5);
  ASSERT_TRUE(press(5));
  ASSERT_TRUE(press(4));
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(text(3, 2), "3.0");
}

// ---- the menus ----

class Menus : public MsrWindow {};

TEST_F(Menus, EachIntervalModeGivesItsTimesToTheEditedRow) {
  ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  // Cursor 2 left of cursor 1.
  time().cursors[0].x = 4e-6;
  time().cursors[1].x = 1e-6;
  // Screen mode gives 1000 * 0.8e-9 - 1.6e-6 = -0.8e-6 to 3000 * 0.8e-9 - 1.6e-6 = 0.8e-6.
  const double screenT1 = 1000 * kMsrDt - kPre, screenT2 = 3000 * kMsrDt - kPre;
  const struct {
    int mode;
    double storedT1, storedT2, t1, t2;
    bool editable;
  } cases[] = {
      {0, 0, 0, kWholeT1, kWholeT2, false},
      {1, 0, 0, screenT1, screenT2, false},
      {2, 0, 0, 1e-6, 4e-6, false},
      {3, -5e-6, 1e-6, kWholeT1, 1e-6, true},   // begin before the record: raised
      {3, 1e-6, 9e-6, 1e-6, kWholeT2, true},    // end past it: lowered
      {3, 3e-6, 2e-6, 2e-6, 2e-6, true},        // reversed: begin lowered to the end
  };
  for (const auto& c : cases) {
    MsrRow& r = g->msrRows[1];
    r.t1 = c.storedT1;
    r.t2 = c.storedT2;
    // Results and a count of 4 are put in first so the checks below prove the choice cleared them.
    fill(1, "C1", "1.0", c.storedT1, 4);
    ASSERT_TRUE(pickInterval(c.mode)) << c.mode;
    EXPECT_EQ(r.intervalMode, c.mode);
    EXPECT_NEAR(r.t1, c.t1, 1e-15) << c.mode << " " << c.storedT1;
    EXPECT_NEAR(r.t2, c.t2, 1e-15) << c.mode << " " << c.storedT2;
    EXPECT_NEAR(number(5, 1), c.t1, 1e-15);
    EXPECT_NEAR(number(6, 1), c.t2, 1e-15);
    EXPECT_NEAR(box(item(15)), c.t1, 1e-15);
    EXPECT_EQ(text(3, 1), "-");
    EXPECT_EQ(number(7, 1), 0);
    // The start and end boxes accept input only in mode 3; the other modes show their times
    // read-only.
    for (int b : {15, 17}) {
      int mode = -1;
      ui::getCtrlAttribute(item(b).valuePanel, item(b).valueCtrl, ui::ATTR_CTRL_MODE, mode);
      EXPECT_EQ(mode, c.editable ? ui::VAL_HOT : ui::VAL_INDICATOR) << c.mode;
    }
    // The check mark and the button show the choice.
    for (int i = 3; i <= 6; ++i) {
      int checked = -1;
      ui::getMenuBarAttribute(item(18).menuHandle, i, ui::ATTR_CHECKED, checked);
      EXPECT_EQ(checked, i == 3 + c.mode) << i;
    }
    // The interval button's tooltip takes the chosen item's name.
    ui::Value tip;
    toolbar::getItemAttribute(item(18).toolbar, item(18).position, toolbar::ITEM_ATTR_TOOLTIP, tip);
    std::string name;
    ui::getMenuBarAttribute(item(18).menuHandle, 3 + c.mode, ui::ATTR_ITEM_NAME, name);
    EXPECT_EQ(std::get<std::string>(tip), name);
  }
}

TEST_F(Menus, ADirectCallRecomputesEveryRowByItsOwnMode) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(add());
  const int modes[3] = {0, 1, 3};
  for (int r = 1; r <= 3; ++r) {
    // All three rows get the same times, 1e-6 to 2e-6, so the differences below come only from
    // each row's mode.
    fill(r, "C1", "1.0", 1e-6, 2);
    g->msrRows[r].intervalMode = modes[r - 1];
    g->msrRows[r].t2 = 2e-6;
  }
  g->msrCurrentRow = 2;
  // The time base changed: a longer record, another screen.
  timeGraph(2 * kMsrN, kMsrDt, kPre, 0, 500);
  // A call with panel 0 recomputes every row even though row 2 is current, and item 3 (mode 0) is
  // applied to none of them.
  MIMPCallback(item(18).menuHandle, 3, g, 0);
  EXPECT_NEAR(number(6, 1), (2 * kMsrN - 2000) * kMsrDt, 1e-15);
  // Row 2 in screen mode: -1.6e-6 to 500 * 0.8e-9 - 1.6e-6 = -1.2e-6.
  EXPECT_NEAR(number(5, 2), -kPre, 1e-15);
  EXPECT_NEAR(number(6, 2), 500 * kMsrDt - kPre, 1e-15);
  // Row 3 in mode 3 keeps its segment, which lies inside the longer record.
  EXPECT_NEAR(number(5, 3), 1e-6, 1e-15);
  EXPECT_NEAR(number(6, 3), 2e-6, 1e-15);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(g->msrRows[r].intervalMode, modes[r - 1]) << "each row keeps its mode";
    EXPECT_EQ(text(3, r), "-") << r;
    EXPECT_EQ(number(7, r), 0) << r;
  }
}

// A mode chosen in the menu while no row is being edited recomputes every
// row by its own mode.
TEST_F(Menus, AChoiceWithoutAnEditedRowRecomputesEveryRowByItsOwnMode) {
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(add());
  ASSERT_TRUE(press(6));
  const int modes[2] = {1, 3};
  for (int r = 1; r <= 2; ++r) {
    fill(r, "C1", "1.0", 1e-6, 2);
    g->msrRows[r].intervalMode = modes[r - 1];
    g->msrRows[r].t2 = 9e-6;
  }
  // Zero current row, so the mode 0 choice below is not stored in any row.
  g->msrCurrentRow = 0;
  ASSERT_TRUE(pickInterval(0));
  // Row 1 in screen mode takes samples 1000 to 3000.
  EXPECT_NEAR(number(5, 1), 1000 * kMsrDt - kPre, 1e-15);
  EXPECT_NEAR(number(6, 1), 3000 * kMsrDt - kPre, 1e-15);
  EXPECT_NEAR(number(5, 2), 1e-6, 1e-15);
  EXPECT_NEAR(number(6, 2), kWholeT2, 1e-15) << "the segment's end held inside the record";
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(g->msrRows[r].intervalMode, modes[r - 1]) << r;
    EXPECT_EQ(text(3, r), "-") << r;
    EXPECT_EQ(number(7, r), 0) << r;
  }
}

TEST_F(Menus, TheHistogramIntervalTakesTheModesTimes) {
  ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_GST));
  ToolItem* hist = g->graphs[GRAPH_HISTOGRAM].toolbar;
  IntervalRec& in = g->graphs[GRAPH_HISTOGRAM].histInterval;
  // Items 3 to 6 set histogram modes 0 to 3 the same way as for a measurement row.
  ASSERT_TRUE(op.pickMenu(hist[18].menuHandle, 3));
  EXPECT_EQ(in.intervalMode, 0);
  EXPECT_NEAR(in.t1, kWholeT1, 1e-15);
  EXPECT_NEAR(in.t2, kWholeT2, 1e-15);
  ASSERT_TRUE(op.pickMenu(hist[18].menuHandle, 4));
  EXPECT_EQ(in.intervalMode, 1);
  EXPECT_NEAR(in.t2, 3000 * kMsrDt - kPre, 1e-15);
  // Reversed cursors again come out ordered, -1e-6 before 2e-6.
  time().cursors[0].x = 2e-6;
  time().cursors[1].x = -1e-6;
  ASSERT_TRUE(op.pickMenu(hist[18].menuHandle, 5));
  EXPECT_NEAR(in.t1, -1e-6, 1e-15);
  EXPECT_NEAR(in.t2, 2e-6, 1e-15);
  // An end at 1e-3 lies far past the record and is lowered to its end, while the start stays.
  in.t1 = 1e-6;
  in.t2 = 1e-3;
  ASSERT_TRUE(op.pickMenu(hist[18].menuHandle, 6));
  EXPECT_EQ(in.intervalMode, 3);
  EXPECT_NEAR(in.t1, 1e-6, 1e-15);
  EXPECT_NEAR(in.t2, kWholeT2, 1e-15);
  // No row was added in this test, so the record at index 1 keeps its zero end.
  EXPECT_EQ(g->msrRows[1].t2, 0) << "no measurement row is touched";
}

TEST_F(Menus, ThePolarityMenuStoresItsChoice) {
  ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_IMP));
  const ToolItem& it = g->tbPulse[4];
  ASSERT_GT(it.menuHandle, 0);
  // Items 3 to 5 give polarity 0 to 2; the loop ends on item 3, so polarity is 0.
  for (int item : {5, 4, 3}) {
    ASSERT_TRUE(op.pickMenu(it.menuHandle, item));
    EXPECT_EQ(g->impPolarity, item - 3);
    int checked = -1;
    ui::getMenuBarAttribute(it.menuHandle, item, ui::ATTR_CHECKED, checked);
    EXPECT_EQ(checked, 1);
  }
  // A call without the instance does nothing.
  MIMPCallback(it.menuHandle, 5, nullptr, 0);
  EXPECT_EQ(g->impPolarity, 0);
}

TEST_F(Menus, TheWaveformMenuSwitchesTheFormulaBoxAndPanels) {
  // A computed time signal on the first formula, given its own slot on the time graph.
  SignalRec* m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
  ASSERT_NE(m1, nullptr);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, m1), 0);
  GraphSlot* slot = nullptr;
  // The slot is found by the signal pointer it holds.
  for (int k = 0; k < time().slotCount; ++k)
    if (time().slots[k].signal == m1) slot = &time().slots[k];
  ASSERT_NE(slot, nullptr);
  // Slot toolbar item 4 carries the waveform menu and item 7 the formula box.
  const ToolItem& button = slot->slotToolbar[4];
  const ToolItem& formula = slot->slotToolbar[7];
  ASSERT_GT(button.menuHandle, 0);
  const int keypad = slot->formulaPanels[0], parameters = slot->formulaPanels[1];
  auto mode = [&] {
    int v = -1;
    ui::getCtrlAttribute(formula.valuePanel, formula.valueCtrl, ui::ATTR_CTRL_MODE, v);
    return v;
  };
  auto back = [&] {
    int v = -1;
    ui::getCtrlAttribute(formula.valuePanel, formula.valueCtrl, ui::ATTR_BACK_COLOR, v);
    return v;
  };
  ui::setCtrlVal(formula.valuePanel, formula.valueCtrl, std::string("1.00*sin(2*Pi*1e6*t+0)"));
  // Menu item 6 is choice 3: the formula is emptied and made editable on a white background, and
  // the keypad panel replaces the parameter panel.
  MIMPCallback(button.menuHandle, 6, g, slot->paramPanel);
  EXPECT_EQ(button.menuChoice, 3);
  std::string text = "?";
  ui::getCtrlVal(formula.valuePanel, formula.valueCtrl, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(mode(), ui::VAL_HOT);
  EXPECT_EQ(back(), 0xFFFFFF);
  EXPECT_TRUE(shown(keypad));
  EXPECT_FALSE(shown(parameters));
  // Item 3, choice 0, turns it back: the box becomes a grey read-only indicator and the parameters
  // show again.
  MIMPCallback(button.menuHandle, 3, g, slot->paramPanel);
  EXPECT_EQ(button.menuChoice, 0);
  EXPECT_EQ(mode(), ui::VAL_INDICATOR);
  EXPECT_EQ(back(), 0xE0E0E0);
  EXPECT_FALSE(shown(keypad));
  EXPECT_TRUE(shown(parameters));
}

}  // namespace
