// Input ranges, the working mode and the channel settings on an assembled
// instance: the range menu and the spectrum scale it sets, range indexes
// from outside the table, the working-mode ring, the bandwidth menu, the
// control panel's clear, exit and mode buttons, the measurement table's
// number-format boxes, and printing the main window through the print
// command.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bp.h"
#include "data/assembly.h"
#include "data/tool_tables.h"
#include "gp/print.h"
#include "gp/ranges.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "panel_fixture.h"
#include "slot_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/table.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

class Ranges : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    tbSetLanguageFile(KIVO_LWL);
    g = instance();
    ASSERT_NE(g, nullptr);
    // As the panel's start leaves them.
    g->tempDir = (dir / "tmp").string();
    fs::create_directories(g->tempDir);
    g->graphs[GRAPH_TIME].ySteps = 1024;
    g->graphs[GRAPH_SPECTRUM].ySteps = 1000;
    ASSERT_EQ(gpLoad(g), 0);
    g->panelState = 1;  // the teardown discards the windows
    ASSERT_EQ(g->kindCount[SIGNAL_CHANNEL], 2);
  }
  void TearDown() override {
    tbSetLanguageFile({});
    ::unsetenv("KIVO_PRINT");
    PanelTest::TearDown();
  }

  // The channel signal of the input on the time graph with its parameter
  // window and per-signal toolbar, as the slot code places it: bandwidth
  // 1 GHz and the range applied.
  SignalRec* place(int input) {
    SignalRec* s = addChannelSignalForTest(g, input);
    if (!s) return nullptr;
    const int k = s->slotNo[GRAPH_TIME] - 1;
    GraphSlot& slot = g->graphs[GRAPH_TIME].slots[k];
    slot.paramPanel = ui::loadPanel(g->graphs[GRAPH_TIME].gpPanel, gp_uir::resource(), gp_uir::PQ);
    tbLoad(g, slot.slotToolbar, toolTable("armc_c").rows.data(), 21, gp_uir::IMAGES_OSN2, 0, slot.paramPanel, 0, 0,
           0, 17);
    s->channel->bandwidth = 0;
    setFnc(g, GRAPH_TIME, k);
    setRange(g, GRAPH_TIME, k);
    return s;
  }
  ToolItem& item(SignalRec* s, int row) { return g->graphs[GRAPH_TIME].slots[s->slotNo[0] - 1].slotToolbar[row]; }
  std::string text(SignalRec* s, int row) {
    ui::Value v;
    const ToolItem& it = item(s, row);
    toolbar::getItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, v);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?";
  }
  int itemInt(SignalRec* s, int row, int attr) {
    ui::Value v = -1;
    const ToolItem& it = item(s, row);
    toolbar::getItemAttribute(it.toolbar, it.position, attr, v);
    return std::holds_alternative<int>(v) ? std::get<int>(v) : -1;
  }
  bool pickRange(SignalRec* s, int index) {
    return op.pickMenu(item(s, SLOT_TB_RANGE).menuHandle, gp_uir::MRNG_RANG_0 + index);
  }
  int armInt(int ctrl, int attr) {
    int v = -1;
    ui::getCtrlAttribute(g->armPanel, ctrl, attr, v);
    return v;
  }
  struct Scale {
    double min, max;
  };
  Scale spectrumScale() {
    const GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
    return {fft.yMin, fft.yMax};
  }
  // The working-mode ring of the time graph's toolbar, with its two modes.
  std::pair<int, int> modeRing() {
    const ToolItem& it = g->graphs[GRAPH_TIME].toolbar[14];
    int n = 0;
    ui::getNumListItems(it.valuePanel, it.valueCtrl, n);
    if (n == 0) {
      ui::insertListItem(it.valuePanel, it.valueCtrl, -1, "В", 0);
      ui::insertListItem(it.valuePanel, it.valueCtrl, -1, "ИРаиФ", 1);
    }
    return {it.valuePanel, it.valueCtrl};
  }
  std::size_t plots(int graph) { return ui::graphOf(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH)->plots.size(); }

  Globals* g = nullptr;
};

TEST_F(Ranges, TheRangeMenuSetsTheRangeItsButtonAndTheSpectrumScale) {
  SignalRec* c1 = place(0);
  ASSERT_NE(c1, nullptr);
  g->settingsDirty = 0;
  ASSERT_TRUE(pickRange(c1, 0));
  EXPECT_EQ(c1->rangeIndex, 0);
  EXPECT_DOUBLE_EQ(c1->range, 0.316);
  EXPECT_EQ(text(c1, SLOT_TB_RANGE), "0 дБм");
  EXPECT_EQ(itemInt(c1, SLOT_TB_RANGE, toolbar::ITEM_ATTR_WIDTH), 32) << "the button keeps its width";
  EXPECT_EQ(itemInt(c1, SLOT_TB_RANGE, toolbar::ITEM_ATTR_DIMMED), 0);
  EXPECT_EQ(armInt(gp_uir::ARM_VOLT, ui::ATTR_VISIBLE), 1);
  int ring = -1;
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_VOLT, ring);
  EXPECT_EQ(ring, 0) << "the control panel's range ring shows the index";
  EXPECT_EQ(g->settingsDirty, 1);
  // Only C1 has a slot: its lowest range gives the low scale, at zoom 1
  // with the home view on the top of the scale.
  const GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  EXPECT_EQ(spectrumScale().min, -100);
  EXPECT_EQ(spectrumScale().max, 0);
  EXPECT_EQ(fft.yZoom, 1);
  EXPECT_DOUBLE_EQ(fft.yUnit, 0.1);
  EXPECT_EQ(fft.yHome, 0);
  EXPECT_EQ(fft.yPos, 0);
  int mode = -1;
  double lo = 0, hi = 0;
  ui::getAxisScalingMode(fft.gpPanel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, mode, lo, hi);
  EXPECT_EQ(mode, ui::VAL_MANUAL);
  EXPECT_EQ(lo, -100);
  EXPECT_EQ(hi, 0);

  // C2 placed at "10 дБм" beside C1 at "0 дБм": the high scale.
  SignalRec* c2 = place(1);
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(text(c2, SLOT_TB_RANGE), "10 дБм");
  EXPECT_DOUBLE_EQ(c2->range, 1.0);
  EXPECT_EQ(spectrumScale().min, -90);
  EXPECT_EQ(spectrumScale().max, 10);
  EXPECT_EQ(fft.yHome, 100);
  // Both at the lowest range: the low scale again.
  ASSERT_TRUE(pickRange(c2, 0));
  EXPECT_EQ(spectrumScale().min, -100);
  EXPECT_EQ(spectrumScale().max, 0);
}

TEST_F(Ranges, WithoutAChannelOnAGraphTheSpectrumScaleStays) {
  SignalRec* f = scCreate(g, SIGNAL_FILE, GRAPH_TIME, "file", nullptr);
  ASSERT_NE(f, nullptr);
  f->rangeIndex = 0;
  addSlotForTest(g, GRAPH_TIME, f);
  GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
  fft.yMin = -50;
  fft.yMax = 50;
  EXPECT_EQ(setRange(g, GRAPH_TIME, 0), 0);
  EXPECT_DOUBLE_EQ(f->range, 0.316);
  EXPECT_EQ(spectrumScale().min, -50);
  EXPECT_EQ(spectrumScale().max, 50);
  EXPECT_EQ(setRange(g, GRAPH_TIME, 1), -1) << "no signal in that slot";
}

// Indexes that come from anywhere (the control panel's ring, a menu entry,
// a loaded signal) never index past the table.
TEST_F(Ranges, ARangeIndexOutsideTheTableIsBroughtIntoIt) {
  SignalRec* c1 = place(0);
  ASSERT_NE(c1, nullptr);
  const struct {
    int index, kept;
    double range;
  } cases[] = {{-3, 0, 0.316}, {2, 1, 1.0}, {1 << 30, 1, 1.0}, {-(1 << 30), 0, 0.316}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    c1->rangeIndex = c.index;
    EXPECT_EQ(setRange(g, GRAPH_TIME, 0), 0);
    EXPECT_EQ(c1->rangeIndex, c.kept);
    EXPECT_DOUBLE_EQ(c1->range, c.range);
  }
  // A menu entry past the table's end.
  MRNGCallback(item(c1, SLOT_TB_RANGE).menuHandle, gp_uir::MRNG_RANG_0 + 7, g, 0);
  EXPECT_EQ(c1->rangeIndex, 1);
  MRNGCallback(item(c1, SLOT_TB_RANGE).menuHandle, 0, g, 0);
  EXPECT_EQ(c1->rangeIndex, 0);
}

TEST_F(Ranges, TheAmplitudeAndPhaseModeAndBack) {
  SignalRec* c1 = place(0);
  SignalRec* c2 = place(1);
  ASSERT_TRUE(c1 && c2);
  ASSERT_TRUE(pickRange(c1, 0));
  const auto [panel, ring] = modeRing();
  g->settingsDirty = 0;

  ASSERT_TRUE(op.choose(panel, ring, 1));
  EXPECT_EQ(g->workMode, 1);
  EXPECT_EQ(g->settingsDirty, 1);
  for (SignalRec* s : {c1, c2}) {
    SCOPED_TRACE(s->name);
    EXPECT_EQ(s->rangeIndex, 1);
    EXPECT_EQ(text(s, SLOT_TB_RANGE), "10.0");
    EXPECT_EQ(itemInt(s, SLOT_TB_RANGE, toolbar::ITEM_ATTR_DIMMED), 1);
  }
  EXPECT_DOUBLE_EQ(c1->range, 30);
  EXPECT_DOUBLE_EQ(c2->range, 90);
  EXPECT_EQ(spectrumScale().min, -90);
  EXPECT_EQ(spectrumScale().max, 10);
  EXPECT_EQ(armInt(gp_uir::ARM_VOLT, ui::ATTR_VISIBLE), 0);
  EXPECT_EQ(armInt(gp_uir::ARM_B1, ui::ATTR_VISIBLE), 1);
  EXPECT_EQ(armInt(gp_uir::ARM_B2, ui::ATTR_VISIBLE), 1);
  int volt = -1;
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_VOLT, volt);
  EXPECT_EQ(volt, 1);

  // "Выход ИРАиФ" deletes the time graph's traces and marks the settings.
  GraphSlot* slots = g->graphs[GRAPH_TIME].slots;
  for (int k : {0, 1}) slots[k].plots[0].plot = ui::plotLine(g->graphs[GRAPH_TIME].gpPanel, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFFFFFF);
  g->settingsDirty = 0;
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_B1)) << op.lastRefusal();
  EXPECT_EQ(slots[0].plots[0].plot, 0);
  EXPECT_EQ(slots[1].plots[0].plot, 0);
  EXPECT_EQ(g->settingsDirty, 1);

  ASSERT_TRUE(op.choose(panel, ring, 0));
  EXPECT_EQ(g->workMode, 0);
  for (SignalRec* s : {c1, c2}) {
    SCOPED_TRACE(s->name);
    EXPECT_EQ(s->rangeIndex, 1);
    EXPECT_DOUBLE_EQ(s->range, 1.0);
    EXPECT_EQ(text(s, SLOT_TB_RANGE), "10 дБм");
    EXPECT_EQ(itemInt(s, SLOT_TB_RANGE, toolbar::ITEM_ATTR_DIMMED), 0);
  }
  EXPECT_EQ(armInt(gp_uir::ARM_VOLT, ui::ATTR_VISIBLE), 1);
  EXPECT_EQ(armInt(gp_uir::ARM_B1, ui::ATTR_VISIBLE), 0);
  EXPECT_EQ(armInt(gp_uir::ARM_B2, ui::ATTR_VISIBLE), 0);
}

TEST_F(Ranges, TheBandwidthMenuAndAPlacedChannelStartingAt1GHz) {
  SignalRec* c1 = place(0);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(text(c1, SLOT_TB_BANDWIDTH), "1 ГГц");
  g->settingsDirty = 0;
  ASSERT_TRUE(op.pickMenu(item(c1, SLOT_TB_BANDWIDTH).menuHandle, gp_uir::MFNC_RANG_1));
  EXPECT_EQ(c1->channel->bandwidth, 1);
  EXPECT_EQ(text(c1, SLOT_TB_BANDWIDTH), "470 МГц");
  EXPECT_EQ(itemInt(c1, SLOT_TB_BANDWIDTH, toolbar::ITEM_ATTR_WIDTH), 32);
  EXPECT_EQ(g->settingsDirty, 1);
  // Placed again, the channel starts at "1 ГГц".
  c1->channel->bandwidth = 0;
  EXPECT_EQ(setFnc(g, GRAPH_TIME, 0), 0);
  EXPECT_EQ(text(c1, SLOT_TB_BANDWIDTH), "1 ГГц");
  // A file signal has no bandwidth.
  SignalRec* f = scCreate(g, SIGNAL_FILE, GRAPH_TIME, "file", nullptr);
  addSlotForTest(g, GRAPH_TIME, f);
  EXPECT_EQ(setFnc(g, GRAPH_TIME, 1), -1);
}

TEST_F(Ranges, ExitAsksAndOnlyAnAgreementEndsThePanel) {
  op.expectNo("Завершить работу?");
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_EXIT));
  EXPECT_EQ(g->quitRequest, 0) << "declined: the panel keeps running";
  op.expectYes("Завершить работу?");
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_EXIT));
  EXPECT_EQ(g->quitRequest, 1);
}

TEST_F(Ranges, ClearDeletesThePlotsOfAllThreeGraphs) {
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM})
    ui::plotLine(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFFFFFF);
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_TOGGLEBUTTON_8));
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM}) EXPECT_EQ(plots(graph), 0u) << graph;
}

TEST_F(Ranges, TheNumberFormatBoxesSetTheCurrentRowsResultCells) {
  const int table = gp_uir::MSR_TABLE;
  op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_MSR);
  bp_displayBP(g->bpMsrParam);
  ASSERT_EQ(ui::insertTableRows(g->msrPanel, table, -1, 2), 1);
  const ToolItem& format = g->tbMsrParam[11];
  const ToolItem& precision = g->tbMsrParam[12];
  for (const char* name : {"с плав.запятой", "научный", "инженерный"})
    ui::insertListItem(format.valuePanel, format.valueCtrl, -1, name, 0);
  auto cell = [&](int column, int row, int attr) {
    int v = -1;
    ui::getTableCellAttribute(g->msrPanel, table, column, row, attr, v);
    return v;
  };

  // No current row: nothing changes.
  ASSERT_TRUE(op.choose(format.valuePanel, format.valueCtrl, 1));
  EXPECT_EQ(cell(3, 1, ui::CELL_ATTR_NUMBER_FORMAT), ui::CELL_FORMAT_DECIMAL);

  g->msrCurrentRow = 2;
  ASSERT_TRUE(op.choose(format.valuePanel, format.valueCtrl, 2));
  ASSERT_TRUE(op.edit(precision.valuePanel, precision.valueCtrl, 5.0));
  for (int column : {3, 4}) {
    EXPECT_EQ(cell(column, 2, ui::CELL_ATTR_NUMBER_FORMAT), ui::CELL_FORMAT_ENGINEERING) << column;
    EXPECT_EQ(cell(column, 2, ui::CELL_ATTR_PRECISION), 5) << column;
  }
  EXPECT_EQ(cell(5, 2, ui::CELL_ATTR_PRECISION), 2) << "other columns keep theirs";
  EXPECT_EQ(cell(3, 1, ui::CELL_ATTR_PRECISION), 2) << "other rows keep theirs";
  // A precision the cells cannot take is brought to the nearest they can.
  ASSERT_TRUE(op.edit(precision.valuePanel, precision.valueCtrl, 1e9));
  EXPECT_EQ(cell(3, 2, ui::CELL_ATTR_PRECISION), ui::kMaxCellPrecision);
  ASSERT_TRUE(op.edit(precision.valuePanel, precision.valueCtrl, -4.0));
  EXPECT_EQ(cell(3, 2, ui::CELL_ATTR_PRECISION), 0);
}

// A stand-in print command that copies the file it was given to
// `printed.pdf` and writes each argument it got on a line of its own into
// `printer.args` beside it.
fs::path recorder(const fs::path& dir) {
  const fs::path script = dir / "printer";
  const std::string args = (dir / "printer.args").string();
  std::ofstream(script) << "#!/bin/sh\ncp \"$1\" \"" << (dir / "printed.pdf").string()
                        << "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << args << ".tmp\" && mv \""
                        << args << ".tmp\" \"" << args << "\"\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

std::string waitForFile(const fs::path& p) {
  for (int i = 0; i < 300 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return util::readFile(p).value_or("");
}

bool waitUntilGone(const fs::path& p) {
  for (int i = 0; i < 300 && fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !fs::exists(p);
}

// The PDF lies in the user's temporary folder, apart from the instance's
// (which goes with the panel, perhaps before a slow print command has read
// it), and is removed once the command has ended.
TEST_F(Ranges, PrintingHandsTheDrawnWindowToThePrintCommand) {
  ::setenv("KIVO_PRINT", recorder(dir).c_str(), 1);
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_TOGGLEBUTTON_9));
  const std::string args = waitForFile(dir / "printer.args");
  ASSERT_FALSE(args.empty()) << "the print command never ran";
  ASSERT_EQ(args.back(), '\n');
  const fs::path pdf = args.substr(0, args.size() - 1);
  EXPECT_EQ(args.find('\n'), args.size() - 1) << "the path is one argument: " << args;
  EXPECT_EQ(pdf.parent_path(), fs::temp_directory_path());
  EXPECT_NE(pdf.parent_path(), fs::path(g->tempDir));
  const std::string body = util::readFile(dir / "printed.pdf").value_or("");
  EXPECT_EQ(body.rfind("%PDF-", 0), 0u);
  EXPECT_NE(body.find("/Count 1"), std::string::npos);
  EXPECT_TRUE(waitUntilGone(pdf)) << pdf;

  // A second printout is a file of its own.
  fs::remove(dir / "printer.args");
  EXPECT_EQ(gpPrintPanel(g, g->mainPanel), 0);
  const std::string second = waitForFile(dir / "printer.args");
  EXPECT_NE(second, args);
}

TEST_F(Ranges, APrintCommandThatCannotStartIsToldTheOperator) {
  ::setenv("KIVO_PRINT", (dir / "no-such-printer").c_str(), 1);
  op.expectMessage("Не удалось запустить печать");
  ASSERT_TRUE(op.press(g->armPanel, gp_uir::ARM_TOGGLEBUTTON_9));
  // A window that is gone cannot be drawn.
  op.expectMessage("Не удалось подготовить окно к печати");
  EXPECT_EQ(gpPrintPanel(g, 999999), -1);
}

}  // namespace
