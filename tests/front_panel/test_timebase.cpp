// The time base and the trigger settings: the sampling-period table's
// nearest entry, the rounded and clamped steps, the point count from the
// measuring time, the pretrigger within the record, the time knob and
// slide of the control panel, the trigger toolbar's items and height for
// each source and event, the level ranges, the option items of the
// utilities menu, the data-stale state, the menus, and a record cut by the
// module shown in the time boxes; on an assembled panel of the simulated
// stand, in process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "bp.h"
#include "data/globals.h"
#include "gp/graph_geometry.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "slot_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

constexpr double kTimebaseNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rows of the toolbars (the template tables' numbering).
constexpr int kTimeBox = 7, kDtBox = 9, kUndo = 10;
constexpr int kSpectrumRange = 7, kSpectrumStep = 9;
constexpr int kMaster = 8, kSource = 9, kImp1M = 10, kImp50 = 11, kEvent = 18, kPretrigger = 20;
constexpr int kDurLabel = 24, kDur1 = 25, kDur2 = 26, kDurMode = 27, kLvlLabel = 29, kLvl1 = 30, kLvl2 = 31,
              kRise = 32, kFall = 33;

// ---- the table and the steps, without a panel ----

TEST(TimeBaseValues, ATypedPeriodBecomesTheNearestTableEntry) {
  const struct {
    double typed, entry;
  } cases[] = {
      {1e-8, 1.28e-8},     // 3.6e-9 above 6.4e-9, 2.8e-9 below 1.28e-8
      {9.6e-9, 1.28e-8},   // halfway: the upper entry
      {1e-10, 4e-10},      // below the first entry
      {6.4e-9, 6.4e-9},    // an entry itself
      {1.2e-9, 1.6e-9},    // halfway between 8e-10 and 1.6e-9
      {1.0, 65530 * 6.4e-9},  // beyond the last entry
      {kTimebaseNaN, 4e-10},       // nothing that is a period: the first entry
      {-1e-9, 4e-10},
      {0.0, 4e-10},
      {kInf, 4e-10},
      {-kInf, 4e-10},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(dtRowNearest(c.typed), c.entry) << c.typed;
}

TEST(TimeBaseValues, ThePretriggerClampAndTheDurationSteps) {
  // A record of 4096 points at 4e-10 s: the pretrigger keeps 16 samples
  // from either end, unrounded.
  const double lo = 16 * 4e-10, hi = (4096 - 16) * 4e-10;
  const struct {
    double typed, kept;
  } pretriggers[] = {{1e-9, 6.4e-9}, {2e-6, 1.632e-6}, {1e-6, 1e-6}, {1.0001e-7, 1.0001e-7}, {kTimebaseNaN, lo}};
  for (const auto& c : pretriggers) EXPECT_DOUBLE_EQ(gpClampStep(c.typed, lo, lo, hi), c.kept) << c.typed;

  const struct {
    double typed, stored, step;
  } durations[] = {
      {5e-7, 5e-7, 2e-9},          {1e-6, 1e-6, 2e-9},        {1.2345e-6, 1.2e-6, 1e-7},
      {2.34567e-3, 2.3e-3, 1e-4},  {3.0, 1.0, 1e-4},          {-1e-3, 0.0, 2e-9},
      {kTimebaseNaN, 0.0, 1e-4},
  };
  for (const auto& c : durations) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(tbDurationStep(c.typed), c.step);
    EXPECT_DOUBLE_EQ(gpRoundStep(0, 0, c.typed, 0, 1.0, tbDurationStep(c.typed)), c.stored);
  }
}

TEST(TimeBaseValues, ThePointCountIsAWholeNumberOfBlocksFromOneToTheLargestRecord) {
  Globals* g = NewGlobals();
  ASSERT_NE(g, nullptr);
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const struct {
    const char* what;
    double dt, T;
    uint32_t n;
  } cases[] = {
      {"rounded to the nearest block", 4e-10, 1.5e-6, 4096},
      {"half a block", 4e-10, 512 * 4e-10, 1024},
      {"less than half a block", 4e-10, 1e-9, 1024},
      {"no time", 4e-10, 0.0, 1024},
      {"a time that is no number", 4e-10, kTimebaseNaN, 1024},
      {"the longest record", 6.4e-9, 4294966272.0 * 6.4e-9, 4294966272u},
      {"beyond the longest record", 6.4e-9, 1e9, 4294966272u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ax.dt = c.dt;
    ax.T = c.T;
    ASSERT_EQ(setT(g), 0);
    EXPECT_EQ(tbPoints(ax), c.n);
    EXPECT_DOUBLE_EQ(ax.T, double(c.n) * c.dt);
    // The spectrum: half the points, df = 1 / (N dt), up to (N/2) df.
    const GraphAxis& f = g->config.axes[GRAPH_SPECTRUM];
    EXPECT_EQ(tbPoints(f), c.n / 2);
    EXPECT_DOUBLE_EQ(f.dt, 1.0 / (double(c.n) * c.dt));
    EXPECT_DOUBLE_EQ(f.T, double(c.n / 2) * f.dt);
    EXPECT_TRUE(std::isfinite(f.dt));
  }
  FreeGlobals(g);
}

// ---- an assembled panel ----

class TimeBase : public PanelTest {
 protected:
  TimeBase() {
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  ~TimeBase() override {
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }

  // An instance on the stand with its windows built and shown, as at its
  // first display.
  Globals* panel(sim::Stand st, uint16_t position = 2) {
    if (!installed) {
      carrier = installWithCarrier(std::move(st));
      installed = true;
    }
    Globals* g = init(carrier, position);
    if (!g) return nullptr;
    EXPECT_EQ(kivoStartPanel(g), 0);
    ui::displayPanel(g->mainPanel);
    return g;
  }
  Globals* panel() { return panel(carrierWith({2})); }

  static double boxValue(const ToolItem& it) {
    double v = kTimebaseNaN;
    ui::getCtrlVal(it.valuePanel, it.valueCtrl, v);
    return v;
  }
  static double armValue(Globals* g, int ctrl) {
    double v = kTimebaseNaN;
    ui::getCtrlVal(g->armPanel, ctrl, v);
    return v;
  }
  static int armAttr(Globals* g, int ctrl, int attr) {
    int v = -1;
    ui::getCtrlAttribute(g->armPanel, ctrl, attr, v);
    return v;
  }
  static double boxAttr(const ToolItem& it, int attr) {
    double v = kTimebaseNaN;
    ui::getCtrlAttribute(it.valuePanel, it.valueCtrl, attr, v);
    return v;
  }
  static std::string itemText(const ToolItem& it) {
    ui::Value v;
    toolbar::getItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, v);
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
  }
  // A time base as if typed: the period, and the time in the time box.
  static void timeBase(Globals* g, double dt, double T) {
    g->config.axes[GRAPH_TIME].dt = dt;
    const ToolItem& box = g->graphs[GRAPH_TIME].toolbar[kTimeBox];
    ui::setCtrlVal(box.valuePanel, box.valueCtrl, T);
    ASSERT_EQ(setT(g), 0);
  }
  // The trigger as if chosen in its menus.
  static void trigger(Globals* g, int source, int event = 0, int mode = 0) {
    g->config.triggerSource = int16_t(source);
    g->config.triggerEvent = int16_t(event);
    g->config.durationMode = int16_t(mode);
    ASSERT_EQ(setSource(g), 0);
  }
  // The operator types a value into a toolbar item's number box.
  bool typeInto(const ToolItem& it, double v) { return op.edit(it.valuePanel, it.valueCtrl, v); }
  // A pick in a trigger toolbar item's pull-down: the entry at a position.
  bool pick(Globals* g, int row, int position) {
    return op.pickMenu(g->tbTrigger[row].menuHandle, position + 3);
  }
  // One record as the acquisition loop takes it.
  static int32_t acquire(Globals* g) {
    g->runBusy = 1;
    int32_t r = oscStart(g);
    if (r == 0) r = oscWait(g, -1);
    g->runBusy = 0;
    return r;
  }

  util::FakeClock clock{2026, 12, 16, 9};
  bool installed = false;
  ViSession carrier = VI_NULL;
};

TEST_F(TimeBase, TheStartUpShowsTheProgramTriggerOnOneStripAndTheTimeBaseInItsBoxes) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  const GraphRec& time = g->graphs[GRAPH_TIME];
  EXPECT_DOUBLE_EQ(boxValue(time.toolbar[kTimeBox]), 4.096e-7);
  EXPECT_DOUBLE_EQ(boxValue(time.toolbar[kDtBox]), 4e-10);
  EXPECT_DOUBLE_EQ(boxValue(g->graphs[GRAPH_SPECTRUM].toolbar[kSpectrumStep]), 1.0 / 4.096e-7);
  EXPECT_DOUBLE_EQ(boxValue(g->graphs[GRAPH_SPECTRUM].toolbar[kSpectrumRange]), 512 / 4.096e-7);
  EXPECT_EQ(g->bpTrg->height, 24);
  EXPECT_EQ(itemText(g->tbTrigger[kSource]), "Программа");
  EXPECT_EQ(itemText(g->tbTrigger[kEvent]), "Перепад");
  EXPECT_EQ(itemText(g->tbTrigger[kMaster]), " -- ");
  EXPECT_EQ(armAttr(g, gp_uir::ARM_LEVEL, ui::ATTR_DIMMED), 1);
  EXPECT_EQ(armAttr(g, gp_uir::ARM_T0, ui::ATTR_DIMMED), 1);
  EXPECT_EQ(g->dataStale, 0);
  EXPECT_EQ(time.toolbar[kUndo].enabled, 0);
}

TEST_F(TimeBase, TheTriggerToolbarShowsTheItemsOfTheEventAndTwoStripsForAChannel) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  const char* const sources[] = {"Программа", "Канал 1", "Канал 2", "ЗАПУСК ВХ"};
  const char* const events[] = {"Перепад", "Рант", "Окно", "Уровни", "Импульс", "Интервал"};
  const char* const modes[] = {"<", ">", "< >"};
  const int rows[] = {kLvlLabel, kLvl1, kLvl2, kDurLabel, kDur1, kDur2, kDurMode, kRise, kFall, kImp1M, kImp50};
  // Active items in the order of rows; the slope is "Срез" (0), so the
  // pair shows "Фронт".
  const struct {
    const char* what;
    int source, event, mode;
    std::string active;
    int height;
  } cases[] = {
      {"program", 0, 0, 0, "00000000000", 24},
      {"program with a pulse event", 0, 4, 2, "00000000000", 24},
      {"edge", 1, 0, 0, "11000001000", 48},
      {"runt", 1, 1, 0, "11100000000", 48},
      {"window", 2, 2, 0, "11100000000", 48},
      {"levels", 1, 3, 0, "11111000000", 48},
      {"pulse <", 1, 4, 0, "11011010000", 48},
      {"pulse >", 1, 4, 1, "11010110000", 48},
      {"pulse < >", 1, 4, 2, "11011110000", 48},
      {"interval", 1, 5, 0, "00011001000", 48},
      {"edge on the trigger input, 50 Ohm", 3, 0, 0, "11000001010", 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g->settingsDirty = 0;
    g->config.triggerSource = int16_t(c.source);
    g->config.triggerEvent = int16_t(c.event);
    g->config.durationMode = int16_t(c.mode);
    ASSERT_EQ(setSource(g), 0);
    std::string active;
    for (int row : rows) {
      const ToolItem& it = g->tbTrigger[row];
      EXPECT_EQ(toolbar::itemActive(it.toolbar, it.position), it.shown) << "row " << row;
      active += it.shown ? '1' : '0';
    }
    EXPECT_EQ(active, c.active);
    EXPECT_EQ(g->bpTrg->height, c.height);
    int shown = 0;
    ui::getPanelAttribute(g->bpTrg->panel, ui::ATTR_HEIGHT, shown);
    EXPECT_EQ(shown, c.height);
    EXPECT_EQ(itemText(g->tbTrigger[kSource]), sources[c.source]);
    EXPECT_EQ(itemText(g->tbTrigger[kEvent]), events[c.event]);
    EXPECT_EQ(itemText(g->tbTrigger[kDurMode]), modes[c.mode]);
    EXPECT_EQ(g->settingsDirty, 1);
  }
}

TEST_F(TimeBase, TheSlopeAndImpedancePairsShowTheChoiceAsTheInactiveButton) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  ASSERT_TRUE(pick(g, kSource, 3));
  ToolItem* tb = g->tbTrigger;
  g->settingsDirty = 0;
  // "Фронт" pressed: it becomes inactive, "Срез" active.
  ASSERT_TRUE(op.press(tb[kRise].valuePanel, tb[kRise].valueCtrl));
  EXPECT_EQ(g->config.triggerSlope, 1);
  EXPECT_EQ(tb[kRise].shown, 0);
  EXPECT_EQ(tb[kFall].shown, 1);
  EXPECT_EQ(g->settingsDirty, 1);
  ASSERT_TRUE(op.press(tb[kFall].valuePanel, tb[kFall].valueCtrl));
  EXPECT_EQ(g->config.triggerSlope, 0);
  EXPECT_EQ(tb[kRise].shown, 1);
  EXPECT_EQ(tb[kFall].shown, 0);
  // 1 MOhm chosen (the pair keeps its choice in its first item): its own
  // button inactive, and both inactive for a channel source.
  tb[kImp1M].value = 1;
  setSource(g);
  EXPECT_EQ(tb[kImp1M].shown, 0);
  EXPECT_EQ(tb[kImp50].shown, 1);
  ASSERT_TRUE(pick(g, kSource, 1));
  EXPECT_EQ(tb[kImp1M].shown, 0);
  EXPECT_EQ(tb[kImp50].shown, 0);
}

TEST_F(TimeBase, TheLevelsTakeTheRangeOfTheTriggerChannelAndAreReadBackInsideIt) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  SignalRec* c2 = addChannelSignalForTest(g, 1);
  ASSERT_TRUE(c1 && c2);
  c1->range = 0.316;
  c2->range = 1.0;
  PanelConfig& pc = g->config;
  const ToolItem& box1 = g->tbTrigger[kLvl1];
  const ToolItem& box2 = g->tbTrigger[kLvl2];
  const struct {
    const char* what;
    int master, source, workMode;
    double level, lo, hi, step, kept;
  } cases[] = {
      // No master: every channel slot passes in slot order; the last one
      // gives the bounds, each one reads the levels back inside its own.
      {"no master", 0, 1, 0, 0.5, -1.0, 1.0, 0.01, 0.316},
      {"the master's first input", 1, 1, 0, 0.5, -0.316, 0.316, 0.00316, 0.316},
      {"the master's second input", 1, 2, 0, -0.75, -1.0, 1.0, 0.01, -0.75},
      {"the trigger input", 0, 3, 0, 7.0, -5.0, 5.0, 0.05, 5.0},
      {"the phase input", 1, 2, 1, 0.5, -180.0, 0.0, 0.01, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g->workMode = c.workMode;
    pc.triggerMaster = int16_t(c.master);
    pc.level1 = pc.level1Applied = c.level;
    pc.level2 = -c.level;
    pc.triggerSource = int16_t(c.source);
    ASSERT_EQ(setSource(g), 0);
    EXPECT_DOUBLE_EQ(boxAttr(box1, ui::ATTR_MIN_VALUE), c.lo);
    EXPECT_DOUBLE_EQ(boxAttr(box2, ui::ATTR_MAX_VALUE), c.hi);
    EXPECT_DOUBLE_EQ(boxAttr(box1, ui::ATTR_INCR_VALUE), c.step);
    double knobMin = 0;
    ui::getCtrlAttribute(g->armPanel, gp_uir::ARM_LEVEL, ui::ATTR_MIN_VALUE, knobMin);
    EXPECT_DOUBLE_EQ(knobMin, c.lo);
    // What the boxes kept becomes the levels, the applied ones too.
    EXPECT_DOUBLE_EQ(pc.level1, c.kept);
    EXPECT_DOUBLE_EQ(pc.level1Applied, c.kept);
    EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_LEVEL), c.kept);
    EXPECT_DOUBLE_EQ(pc.level2Applied, pc.level2);
  }
  g->workMode = 0;

  // A level typed into the toolbar goes to the knob and the level cursor.
  pc.triggerMaster = 0;
  trigger(g, 1, 1);  // a runt: both levels
  g->settingsDirty = 0;
  ASSERT_TRUE(typeInto(box1, 0.25));
  EXPECT_EQ(pc.level1, 0.25);
  EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_LEVEL), 0.25);
  EXPECT_EQ(g->graphs[GRAPH_TIME].cursors[2].y, 0.25);
  EXPECT_EQ(g->settingsDirty, 1);
  ASSERT_TRUE(typeInto(box2, -0.125));
  EXPECT_EQ(pc.level2, -0.125);
  // The knob sets the first level and its box.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_LEVEL, -0.5));
  EXPECT_EQ(pc.level1, -0.5);
  EXPECT_DOUBLE_EQ(boxValue(box1), -0.5);
}

TEST_F(TimeBase, ThePretriggerStaysSixteenSamplesInsideTheRecordAndIsZeroForTheProgram) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  ASSERT_TRUE(pick(g, kSource, 1));
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  timeBase(g, 4e-10, 1.6384e-6);
  ASSERT_EQ(tbPoints(ax), 4096u);
  GraphRec& time = g->graphs[GRAPH_TIME];
  const ToolItem& box = g->tbTrigger[kPretrigger];
  EXPECT_DOUBLE_EQ(boxAttr(box, ui::ATTR_MIN_VALUE), 6.4e-9);
  EXPECT_DOUBLE_EQ(boxAttr(box, ui::ATTR_MAX_VALUE), 1.632e-6);
  EXPECT_DOUBLE_EQ(boxAttr(box, ui::ATTR_INCR_VALUE), 6.4e-9);
  const struct {
    double typed, kept;
  } cases[] = {{1e-9, 6.4e-9}, {2e-6, 1.632e-6}, {7.5e-7, 7.5e-7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    g->settingsDirty = 0;
    ASSERT_TRUE(typeInto(box, c.typed));
    EXPECT_DOUBLE_EQ(time.setPretrigger, c.kept);
    EXPECT_DOUBLE_EQ(boxValue(box), c.kept);
    EXPECT_DOUBLE_EQ(time.cursors[2].x, c.kept);
    EXPECT_EQ(g->settingsDirty, 1);
  }
  // The control panel's knob clamps alike and shows in the box.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_T0, 1e-6));
  EXPECT_DOUBLE_EQ(time.setPretrigger, 1e-6);
  EXPECT_DOUBLE_EQ(boxValue(box), 1e-6);
  // A shorter record pulls the pretrigger in.
  timeBase(g, 4e-10, 4.096e-7);
  EXPECT_DOUBLE_EQ(time.setPretrigger, (1024 - 16) * 4e-10);
  // The program trigger has none.
  ASSERT_TRUE(pick(g, kSource, 0));
  EXPECT_EQ(time.setPretrigger, 0.0);
}

TEST_F(TimeBase, TheTimeBoxesGiveAWholeNumberOfBlocksAndTheStaleStateEnablesUndo) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  GraphRec& time = g->graphs[GRAPH_TIME];
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  ToolItem& timeBox = time.toolbar[kTimeBox];
  ToolItem& dtBox = time.toolbar[kDtBox];
  ToolItem& undo = time.toolbar[kUndo];
  g->settingsDirty = 0;
  ASSERT_TRUE(typeInto(timeBox, 1.5e-6));
  EXPECT_EQ(tbPoints(ax), 4096u);
  EXPECT_DOUBLE_EQ(ax.T, 1.6384e-6);
  EXPECT_DOUBLE_EQ(boxValue(timeBox), 1.6384e-6);
  EXPECT_EQ(g->dataStale, 1);
  EXPECT_EQ(undo.enabled, 1);
  ui::Value dimmed;
  toolbar::getItemAttribute(undo.toolbar, undo.position, toolbar::ITEM_ATTR_DIMMED, dimmed);
  EXPECT_TRUE(dimmed == ui::Value(0));
  EXPECT_EQ(g->settingsDirty, 1);

  // A typed period: the nearest entry; the time box's range and step follow
  // it, the spectrum range is half the rate.
  ASSERT_TRUE(typeInto(dtBox, 1e-8));
  EXPECT_DOUBLE_EQ(ax.dt, 1.28e-8);
  EXPECT_DOUBLE_EQ(boxValue(dtBox), 1.28e-8);
  EXPECT_DOUBLE_EQ(boxAttr(timeBox, ui::ATTR_MIN_VALUE), 1024 * 1.28e-8);
  EXPECT_DOUBLE_EQ(boxAttr(timeBox, ui::ATTR_INCR_VALUE), 1024 * 1.28e-8);
  EXPECT_DOUBLE_EQ(boxAttr(timeBox, ui::ATTR_MAX_VALUE), 4294966272.0 * 1.28e-8);
  EXPECT_EQ(tbPoints(ax), 1024u);  // 1.6384e-6 s is less than a block at 1.28e-8 s
  EXPECT_DOUBLE_EQ(ax.T, 1024 * 1.28e-8);
  EXPECT_DOUBLE_EQ(g->config.axes[GRAPH_SPECTRUM].T, 1 / (2 * 1.28e-8));

  // A period that is no number: the first entry, where the same time holds
  // 32 blocks.
  ASSERT_TRUE(typeInto(dtBox, kTimebaseNaN));
  EXPECT_EQ(ax.dt, 4e-10);
  EXPECT_EQ(tbPoints(ax), 32768u);

  // Back to the last record's time base: no longer stale.
  ASSERT_TRUE(typeInto(timeBox, 1.5e-6));
  ASSERT_TRUE(op.press(undo.valuePanel, undo.valueCtrl));
  EXPECT_EQ(tbPoints(ax), 1024u);
  EXPECT_EQ(ax.dt, 4e-10);
  EXPECT_DOUBLE_EQ(ax.T, 4.096e-7);
  EXPECT_DOUBLE_EQ(boxValue(timeBox), 4.096e-7);
  EXPECT_EQ(g->dataStale, 0);
  EXPECT_EQ(undo.enabled, 0);
}

TEST_F(TimeBase, AnArrowClickOnThePeriodBoxMovesOneTableEntry) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const ToolItem& dtBox = g->graphs[GRAPH_TIME].toolbar[kDtBox];
  ASSERT_EQ(ax.dt, dt_row[0]);
  // Up from the first entry, entry by entry, though the box steps by a
  // whole second; the time box keeps the record's point count.
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    g->settingsDirty = 0;
    ASSERT_TRUE(op.arrow(dtBox.valuePanel, dtBox.valueCtrl, 1));
    EXPECT_EQ(ax.dt, dt_row[i]);
    EXPECT_EQ(boxValue(dtBox), dt_row[i]);
    EXPECT_EQ(tbPoints(ax), 1024u);
    EXPECT_DOUBLE_EQ(ax.T, 1024 * dt_row[i]);
    EXPECT_DOUBLE_EQ(g->config.axes[GRAPH_SPECTRUM].T, 1 / (2 * dt_row[i]));
    EXPECT_EQ(g->settingsDirty, 1);
  }
  ASSERT_TRUE(op.arrow(dtBox.valuePanel, dtBox.valueCtrl, -3));
  EXPECT_EQ(ax.dt, dt_row[1]);
  // Down at the first entry stays there.
  ASSERT_TRUE(op.arrow(dtBox.valuePanel, dtBox.valueCtrl, -2));
  EXPECT_EQ(ax.dt, dt_row[0]);
  EXPECT_EQ(boxValue(dtBox), dt_row[0]);
}

TEST_F(TimeBase, TheControlPanelsKnobsTurnWithTheMouseAndTheSourceSelectorNamesTheSources) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  // The time knob stands on whole positions: turned through 1.4 and 2.6 it
  // goes to 1, then 3; each position doubles the time.
  ASSERT_TRUE(op.turn(g->armPanel, gp_uir::ARM_TIME_2, {1.4, 2.6}));
  EXPECT_EQ(g->knobPos, 3);
  EXPECT_EQ(tbPoints(ax), 8192u);
  EXPECT_EQ(armAttr(g, gp_uir::ARM_TIME, ui::ATTR_SHOW_DIG_DISP), 1) << "the commit shows the time slide's display";
  ASSERT_TRUE(op.key(g->armPanel, gp_uir::ARM_TIME_2, ui::VAL_LEFT_ARROW_VKEY));
  EXPECT_EQ(tbPoints(ax), 4096u);
  // The time slide's keys step it by one block: down halves, up doubles.
  ASSERT_TRUE(op.key(g->armPanel, gp_uir::ARM_TIME, ui::VAL_LEFT_ARROW_VKEY));
  EXPECT_EQ(tbPoints(ax), 2048u);
  ASSERT_TRUE(op.key(g->armPanel, gp_uir::ARM_TIME, ui::VAL_RIGHT_ARROW_VKEY));
  ASSERT_TRUE(op.key(g->armPanel, gp_uir::ARM_TIME, ui::VAL_RIGHT_ARROW_VKEY));
  EXPECT_EQ(tbPoints(ax), 8192u);
  EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_TIME), ax.T);

  // The source selector's items are the sources; choosing one applies it.
  const char* sources[] = {"Программа", "Канал 1", "Канал 2", "ЗАПУСК ВХ"};
  int count = 0;
  ASSERT_EQ(ui::getNumListItems(g->armPanel, gp_uir::ARM_REJIM, count), 0);
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i) {
    std::string label;
    ui::getLabelFromIndex(g->armPanel, gp_uir::ARM_REJIM, i, label);
    EXPECT_EQ(label, sources[i]);
  }
  ASSERT_NE(addChannelSignalForTest(g, 0), nullptr);
  ASSERT_TRUE(op.choose(g->armPanel, gp_uir::ARM_REJIM, 3));
  EXPECT_EQ(g->config.triggerSource, 3);
  EXPECT_EQ(itemText(g->tbTrigger[kSource]), "ЗАПУСК ВХ");
  // The level knob, lit for a trigger input, turns within its range in
  // steps of 0.05 V, and the level box follows.
  ASSERT_TRUE(op.turn(g->armPanel, gp_uir::ARM_LEVEL, {1.234, 9.0}));
  EXPECT_DOUBLE_EQ(g->config.level1, 5.0);
  ASSERT_TRUE(op.turn(g->armPanel, gp_uir::ARM_LEVEL, {1.234}));
  EXPECT_NEAR(g->config.level1, 1.25, 1e-12);
  EXPECT_NEAR(boxValue(g->tbTrigger[kLvl1]), 1.25, 1e-12);
  // The menu's choice shows on the selector.
  ASSERT_TRUE(pick(g, kSource, 1));
  int index = -1;
  ui::getCtrlIndex(g->armPanel, gp_uir::ARM_REJIM, index);
  EXPECT_EQ(index, 1);
}

TEST_F(TimeBase, TheDurationBoxesStoreTheirRoundedValues) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  trigger(g, 1, 4, 2);  // a pulse between both thresholds
  const struct {
    int row;
    double typed, stored;
  } cases[] = {{kDur1, 5e-7, 5e-7}, {kDur2, 2.34567e-3, 2.3e-3}, {kDur1, 3.0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    g->settingsDirty = 0;
    const ToolItem& box = g->tbTrigger[c.row];
    ASSERT_TRUE(typeInto(box, c.typed));
    EXPECT_DOUBLE_EQ(c.row == kDur1 ? g->config.duration1 : g->config.duration2, c.stored);
    EXPECT_DOUBLE_EQ(boxValue(box), c.stored);
    EXPECT_EQ(g->settingsDirty, 1);
  }
}

TEST_F(TimeBase, TheTimeKnobHalvesAndDoublesTheTimeAndMovesThePeriodAtTheEnds) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  ASSERT_EQ(armValue(g, gp_uir::ARM_TIME_2), 0.0);
  g->settingsDirty = 0;
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME_2, 1.0));
  EXPECT_DOUBLE_EQ(ax.T, 8.192e-7);
  EXPECT_EQ(tbPoints(ax), 2048u);
  EXPECT_EQ(ax.dt, 4e-10);
  EXPECT_EQ(g->knobPos, 1);
  EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_TIME), 8.192e-7);
  EXPECT_EQ(g->settingsDirty, 1);
  // Two up at once: four times the time.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME_2, 3.0));
  EXPECT_EQ(tbPoints(ax), 8192u);
  // Down to one block, then down at the bottom: the period has no entry
  // below the first, and a record keeps one block.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME_2, 0.0));
  EXPECT_EQ(tbPoints(ax), 1024u);
  timeBase(g, dt_row[5], 1024 * dt_row[5]);  // 1.28e-8 s, knob at 5
  ASSERT_EQ(armValue(g, gp_uir::ARM_TIME_2), 5.0);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME_2, 4.0));
  EXPECT_EQ(ax.dt, dt_row[4]) << "one block at 1.28e-8 s: the period moves down first";
  EXPECT_EQ(tbPoints(ax), 1024u);
  timeBase(g, 4e-10, 4.096e-7);
  ASSERT_EQ(armValue(g, gp_uir::ARM_TIME_2), 0.0);
  // The knob cannot go below 0 itself; a step down from there as the
  // platform would report it.
  g->knobPos = 1;
  ARMCallback(g->armPanel, gp_uir::ARM_TIME_2, ui::EVENT_VAL_CHANGED, g, 0, 0);
  EXPECT_EQ(tbPoints(ax), 1024u);
  EXPECT_EQ(ax.dt, 4e-10);
  EXPECT_DOUBLE_EQ(ax.T, 4.096e-7);
  // Near the longest record the period moves up before the time doubles.
  timeBase(g, 4e-10, 4294966272.0 * 4e-10);
  const double before = armValue(g, gp_uir::ARM_TIME_2);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME_2, before + 1));
  EXPECT_EQ(ax.dt, 8e-10);
  EXPECT_EQ(tbPoints(ax), 4294966272u);
}

TEST_F(TimeBase, EachInstanceKeepsItsOwnTimeKnob) {
  Globals* a = panel(carrierWith({2, 3}), 2);
  Globals* b = panel(carrierWith({2, 3}), 3);
  ASSERT_TRUE(IsInstance(a) && IsInstance(b));
  ASSERT_TRUE(op.edit(a->armPanel, gp_uir::ARM_TIME_2, 3.0));
  ASSERT_EQ(tbPoints(a->config.axes[GRAPH_TIME]), 8192u);
  ASSERT_TRUE(op.edit(b->armPanel, gp_uir::ARM_TIME_2, 1.0));
  EXPECT_EQ(tbPoints(b->config.axes[GRAPH_TIME]), 2048u) << "one step up from b's own knob";
}

TEST_F(TimeBase, TheTimeSlideSetsTheTimeAndTheNextRecordHasThatManySamples) {
  sim::Stand st = carrierWith({2});
  Globals* g = panel(std::move(st));
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  ASSERT_NE(c1, nullptr);
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const ToolItem& timeBox = g->graphs[GRAPH_TIME].toolbar[kTimeBox];
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME, 1.5e-6));
  EXPECT_DOUBLE_EQ(boxValue(timeBox), 1.6384e-6);
  EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_TIME), 1.6384e-6);
  EXPECT_EQ(g->settingsDirty, 1);
  ASSERT_EQ(acquire(g), 0);
  EXPECT_EQ(c1->files[0].count, 4096);
  EXPECT_EQ(std::filesystem::file_size(c1->files[0].dataPath), 4096u * 8);

  // A step of one block on the slide doubles or halves the time.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME, ax.T + 1024 * ax.dt));
  EXPECT_EQ(tbPoints(ax), 8192u);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_TIME, ax.T - 1024 * ax.dt));
  EXPECT_EQ(tbPoints(ax), 4096u);
}

TEST_F(TimeBase, ARecordCutByTheModuleIsWhatTheTimeBoxesShow) {
  sim::Stand st = carrierWith({2});
  st.resources[0].position(2).module.depth = 4096;
  Globals* g = panel(std::move(st));
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  ASSERT_NE(c1, nullptr);
  ASSERT_TRUE(typeInto(g->graphs[GRAPH_TIME].toolbar[kTimeBox], 8192 * 4e-10));
  ASSERT_EQ(acquire(g), 0);
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  EXPECT_EQ(tbPoints(ax), 4096u);
  EXPECT_EQ(c1->files[0].count, 4096);
  EXPECT_DOUBLE_EQ(boxValue(g->graphs[GRAPH_TIME].toolbar[kTimeBox]), 4096 * 4e-10);
  EXPECT_DOUBLE_EQ(armValue(g, gp_uir::ARM_TIME), 4096 * 4e-10);
  EXPECT_EQ(tbPoints(g->config.axes[GRAPH_SPECTRUM]), 2048u);
  EXPECT_EQ(g->settingsDirty, 0) << "the module has just been configured";
}

TEST_F(TimeBase, TheFilterAndInterpolationItemsOnlyWorkAtTheFastestPeriod) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  const int bar = g->mainMenuBar;
  ui::setMenuBarAttribute(bar, gp_uir::MENU_INSTR_FLTR, ui::ATTR_CHECKED, 1);
  ui::setMenuBarAttribute(bar, gp_uir::MENU_INSTR_ITP, ui::ATTR_CHECKED, 0);
  auto dimmed = [&](int item) {
    int v = -1;
    ui::getMenuBarAttribute(bar, item, ui::ATTR_DIMMED, v);
    return v;
  };
  PanelConfig& pc = g->config;
  const struct {
    double dt;
    int testMode, filter, interp, dim;
  } cases[] = {{4e-10, 0, 1, 0, 0}, {8e-10, 0, 0, 0, 1}, {4e-10, 1, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dt);
    pc.axes[GRAPH_TIME].dt = c.dt;
    pc.testMode = int16_t(c.testMode);
    pc.filterOn = pc.interpOn = 1;
    ASSERT_EQ(setFlagi(g), 0);
    EXPECT_EQ(pc.filterOn, c.filter);
    EXPECT_EQ(pc.interpOn, c.interp);
    EXPECT_EQ(dimmed(gp_uir::MENU_INSTR_FLTR), c.dim);
    EXPECT_EQ(dimmed(gp_uir::MENU_INSTR_ITP), c.dim);
  }
}

TEST_F(TimeBase, TheMenusAndTheControlPanelStoreTheirChoices) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  PanelConfig& pc = g->config;
  // The master menus: " -- " and one entry per module, shown cut to four
  // characters.
  g->settingsDirty = 0;
  ASSERT_TRUE(pick(g, kMaster, 1));
  EXPECT_EQ(pc.triggerMaster, 1);
  EXPECT_EQ(itemText(g->tbTrigger[kMaster]), "Мез1");
  EXPECT_EQ(g->settingsDirty, 1);
  ASSERT_TRUE(op.pickMenu(g->tbTrigger[14].menuHandle, 4));
  EXPECT_EQ(pc.refMaster, 1);
  EXPECT_EQ(itemText(g->tbTrigger[14]), "Мез1");
  ASSERT_TRUE(op.pickMenu(g->tbTrigger[15].menuHandle, 3 + 2));
  EXPECT_EQ(pc.refSource, 2);
  EXPECT_EQ(itemText(g->tbTrigger[15]), "внешн.");

  // The control panel's source ring applies the source.
  g->settingsDirty = 0;
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_REJIM, 2));
  EXPECT_EQ(pc.triggerSource, 2);
  EXPECT_EQ(itemText(g->tbTrigger[kSource]), "Канал 2");
  EXPECT_EQ(g->bpTrg->height, 48);
  EXPECT_EQ(armAttr(g, gp_uir::ARM_LEVEL, ui::ATTR_DIMMED), 0);
  EXPECT_EQ(g->settingsDirty, 1);
  // And the menu shows on the ring.
  ASSERT_TRUE(pick(g, kSource, 0));
  EXPECT_EQ(armValue(g, gp_uir::ARM_REJIM), 0.0);

  // Continuous mode and the automatic trigger.
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_AUTO, 1));
  EXPECT_EQ(pc.cycleMode, 1);
  int v = 0;
  toolbar::getItemVal(g->tbTrigger[4].toolbar, g->tbTrigger[4].position, v);
  EXPECT_EQ(v, 1);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_AUTOTRIG, 1));
  EXPECT_EQ(pc.autoTrigger, 1);
}

TEST_F(TimeBase, TheRangeRingSetsTheSelectedSlotsRangeAndTheKnobsShowTheirDisplays) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = addChannelSignalForTest(g, 0);
  SignalRec* c2 = addChannelSignalForTest(g, 1);
  ASSERT_TRUE(c1 && c2);
  trigger(g, 1);
  g->selSlot = 1;
  ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_DIMMED, 0);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_VOLT, 0));
  EXPECT_EQ(c2->rangeIndex, 0);
  EXPECT_EQ(c1->rangeIndex, 1);

  // A click toggles a knob's display (the time knob's is the slide's), a
  // lost focus hides it except on the time controls, a commit shows it.
  auto shown = [&](int ctrl) { return armAttr(g, ctrl, ui::ATTR_SHOW_DIG_DISP); };
  ARMCallback(g->armPanel, gp_uir::ARM_T0, ui::EVENT_LEFT_CLICK, g, 0, 0);
  EXPECT_EQ(shown(gp_uir::ARM_T0), 1);
  ARMCallback(g->armPanel, gp_uir::ARM_T0, ui::EVENT_LOST_FOCUS, g, 0, 0);
  EXPECT_EQ(shown(gp_uir::ARM_T0), 0);
  ARMCallback(g->armPanel, gp_uir::ARM_TIME_2, ui::EVENT_LEFT_CLICK, g, 0, 0);
  EXPECT_EQ(shown(gp_uir::ARM_TIME), 1);
  ARMCallback(g->armPanel, gp_uir::ARM_TIME, ui::EVENT_LOST_FOCUS, g, 0, 0);
  EXPECT_EQ(shown(gp_uir::ARM_TIME), 1);
  ARMCallback(g->armPanel, gp_uir::ARM_TIME_2, ui::EVENT_LEFT_CLICK, g, 0, 0);
  EXPECT_EQ(shown(gp_uir::ARM_TIME), 0);
  ASSERT_TRUE(op.edit(g->armPanel, gp_uir::ARM_LEVEL, 0.0));
  EXPECT_EQ(shown(gp_uir::ARM_LEVEL), 1);
  EXPECT_NE(shown(gp_uir::ARM_VOLT), 1);
}

}  // namespace
