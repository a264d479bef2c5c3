// Run state and progress: what an operation expects from what earlier ones
// of its kind took, the progress thread and slide, stops, continuous runs
// and quit requests. The program's clock is a fake one that moves only when
// the test moves it; the progress thread runs in real time and measures on
// that clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/progress.h"
#include "headless_fixture.h"
#include "kivo_internal.h"
#include "ui/resource.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

// The controls progress drives: the slide and its text on the time graph's
// window, the run button of the control panel.
const ui::Resource& controls() {
  // A function-local static, built once on first use, so both panels of every test come from the
  // same resource.
  static const ui::Resource res = [] {
    ui::Resource r;
    r.name = "progress";
    r.panels.push_back({.constant = "ARM",
                        .title = "Управление",
                        .height = 100,
                        .width = 200,
                        .controls = {{.constant = "GO", .kind = ui::Kind::CommandButton, .label = "ПУСК"}}});
    r.panels.push_back({.constant = "GP",
                        .title = "Осциллограммы",
                        .height = 300,
                        .width = 400,
                        // Hidden until an operation is timed.
                        .controls = {{.constant = "SLIDE",
                                      .kind = ui::Kind::Slide,
                                      .value = 0.0,
                                      .attrs = {{ui::ATTR_VISIBLE, 0}}},
                                     {.constant = "TEXT",
                                      .kind = ui::Kind::TextMessage,
                                      .value = std::string(),
                                      .attrs = {{ui::ATTR_VISIBLE, 0}}}}});
    return r;
  }();
  return res;
}

class Progress : public HeadlessTest {
 protected:
  // The fake clock is installed before the globals are created, and it is removed only after
  // oscFree in TearDown.
  void SetUp() override {
    util::setClock(&clock);
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    gp = ui::loadPanel(0, controls(), "GP");
    g->armPanel = ui::loadPanel(0, controls(), "ARM");
    // Progress finds the slide and text through graph 0's panel, so the loaded GP panel is wired
    // in here.
    g->graphs[0].gpPanel = gp;
    slide = ui::ctrlId(gp, "SLIDE");
    text = ui::ctrlId(gp, "TEXT");
    go = ui::ctrlId(g->armPanel, "GO");
  }
  void TearDown() override {
    oscFree(g);
    util::setClock(nullptr);
  }

  // The thread counts as running only when its id is set and its pool thread can still be joined.
  bool threadRuns() const { return g->progressThread != 0 && g->progressPool.joinable(); }
  // Waits in real time until the progress thread has measured `seconds`.
  void measured(double seconds) {
    // Polls for up to 500 × 10 ms of real time. The exact comparison holds because the fake clock
    // moves only by advance.
    for (int i = 0; i < 500 && g->procElapsed < seconds; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_DOUBLE_EQ(g->procElapsed, seconds);
  }
  double slideValue() {
    // -1 is a sentinel, so a read that fails does not pass as the 0 a slide starts at.
    double v = -1;
    ui::getCtrlVal(gp, slide, v);
    return v;
  }
  int visible(int ctrl) {
    int v = -1;
    ui::getCtrlAttribute(gp, ctrl, ui::ATTR_VISIBLE, v);
    return v;
  }
  // The run button's label and colour.
  std::pair<std::string, int> goButton() {
    std::string label;
    int colour = 0;
    ui::getCtrlAttribute(g->armPanel, go, ui::ATTR_LABEL_TEXT, label);
    ui::getCtrlAttribute(g->armPanel, go, ui::ATTR_BACK_COLOR, colour);
    return {label, colour};
  }
  // A kind taught 0.25 s per unit by 10 units that took 2.5 s.
  void teach(int kind) {
    // 2.5 s over 10 units teaches 2.5 / 10 = 0.25 s per unit.
    procSTART(g, kind, 10, "Спектр", 0x00FF00);
    clock.advance(2.5);
    measured(2.5);
    procSTOP(g);
    ASSERT_DOUBLE_EQ(g->procUnitTime[kind], 0.25);
  }

  util::FakeClock clock{2026, 3, 2, 10, 0, 0};
  Globals* g = nullptr;
  int gp = 0, slide = 0, text = 0, go = 0;
};

TEST_F(Progress, TheFirstOperationOfAKindIsTimedAndTeachesItsTimePerUnit) {
  procSTART(g, PROC_SPECTRUM, 10, "Спектр", 0x00FF00);
  // A kind with nothing taught expects 3.0 s, whatever its count; the histogram start below gets
  // the same value with a count of 40.
  EXPECT_DOUBLE_EQ(g->procExpected, 3.0);
  EXPECT_TRUE(threadRuns());
  EXPECT_EQ(visible(slide), 1);
  EXPECT_EQ(visible(text), 1);
  EXPECT_DOUBLE_EQ(slideValue(), 0.0);
  std::string shown;
  ui::getCtrlVal(gp, text, shown);
  EXPECT_EQ(shown, "Спектр");
  int colour = 0;
  ui::getCtrlAttribute(gp, slide, ui::ATTR_BACK_COLOR, colour);
  EXPECT_EQ(colour, 0x00FF00);
  EXPECT_EQ(g->runBusy, 1);
  EXPECT_EQ(g->stopFlag, 0);
  // While an operation runs, the run button reads "СТОП" on red.
  EXPECT_EQ(goButton(), std::make_pair(std::string("СТОП"), 0xFF0000));

  clock.advance(2.5);
  measured(2.5);
  ui::processSystemEvents();  // the slide follows what the thread measured
  // 2.5 s measured of the 3.0 s expected puts the slide at 100 × 2.5 / 3.0 ≈ 83.3.
  EXPECT_NEAR(slideValue(), 100.0 * 2.5 / 3.0, 1e-9);
  procSTOP(g);
  EXPECT_DOUBLE_EQ(g->procUnitTime[PROC_SPECTRUM], 0.25);
  EXPECT_EQ(g->procKind, -1);
  EXPECT_FALSE(threadRuns());
  EXPECT_EQ(visible(slide), 0);
  EXPECT_EQ(visible(text), 0);
  EXPECT_EQ(g->runBusy, 0);
  // procSTOP sets the stop flag and puts the button back to "ПУСК" with colour 0x66CC.
  EXPECT_EQ(g->stopFlag, 1);
  EXPECT_EQ(goButton(), std::make_pair(std::string("ПУСК"), 0x66CC));
}

TEST_F(Progress, WhatAKindWasTaughtGivesTheNextOperationsExpectedTime) {
  teach(PROC_SPECTRUM);
  struct Case {
    int count;
    double expected;
    bool timed;
  };
  // At 0.25 s per unit: 40 units give 10 s and 400 give 100 s. 1000 units would give 250 s, capped
  // at 100. 8 units give 2 s, which is under 3 s, so no thread starts.
  const Case cases[] = {
      {40, 10.0, true}, {400, 100.0, true}, {1000, 100.0, true},  // capped
      {8, 2.0, false},  // under 3 s: no thread
      {0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    procSTART(g, PROC_SPECTRUM, c.count, "Спектр", 0);
    EXPECT_DOUBLE_EQ(g->procExpected, c.expected);
    EXPECT_EQ(threadRuns(), c.timed);
    EXPECT_DOUBLE_EQ(slideValue(), 0.0);
    procSTOP(g);
    EXPECT_DOUBLE_EQ(g->procUnitTime[PROC_SPECTRUM], 0.25) << "nothing measured, nothing learnt";
  }
  // Another kind has learnt nothing.
  procSTART(g, PROC_HISTOGRAM, 40, "", 0);
  EXPECT_DOUBLE_EQ(g->procExpected, 3.0);
  procSTOP(g);
}

TEST_F(Progress, ACountOfZeroTeachesNothing) {
  // A count of 0 with nothing taught still expects the 3 s default, so the thread runs.
  procSTART(g, PROC_MEASURE, 0, "", 0);
  EXPECT_TRUE(threadRuns());
  clock.advance(1.0);
  measured(1.0);
  procSTOP(g);
  // With no units, the 1 s measured is not turned into a time per unit, and the kind's entry stays
  // 0.
  EXPECT_DOUBLE_EQ(g->procUnitTime[PROC_MEASURE], 0.0);
  procSTART(g, PROC_MEASURE, 10, "", 0);
  EXPECT_DOUBLE_EQ(g->procExpected, 3.0);
  procSTOP(g);
}

TEST_F(Progress, AStoppedOperationLearnsNothingAndTheNextStartForgetsItsKind) {
  const std::pair<const char*, void (*)(Globals*)> stops[] = {
      {"the stop control", [](Globals* g) { g->runBusy = 0; }},
      {"a quit request", [](Globals* g) { g->quitRequest = 1; }},
  };
  for (const auto& [what, stop] : stops) {
    SCOPED_TRACE(what);
    teach(PROC_SPECTRUM);
    procSTART(g, PROC_SPECTRUM, 40, "", 0);
    clock.advance(4.0);
    measured(4.0);
    // Either stop makes procSTATUS report 1, and procSTOP then keeps the 0.25 taught earlier
    // instead of 4.0 / 40 = 0.1.
    stop(g);
    EXPECT_EQ(procSTATUS(g), 1);
    procSTOP(g);
    EXPECT_DOUBLE_EQ(g->procUnitTime[PROC_SPECTRUM], 0.25);
    EXPECT_EQ(g->procKind, PROC_SPECTRUM) << "the stopped kind stays current";
    g->quitRequest = 0;
    procSTART(g, PROC_HISTOGRAM, 10, "", 0);
    // Starting another kind clears the unit time of the kind that was stopped, so the next start
    // of that kind falls back to 3.0.
    EXPECT_DOUBLE_EQ(g->procUnitTime[PROC_SPECTRUM], 0.0);
    procSTOP(g);
    procSTART(g, PROC_SPECTRUM, 40, "", 0);
    EXPECT_DOUBLE_EQ(g->procExpected, 3.0) << "back to the default";
    procSTOP(g);
  }
}

TEST_F(Progress, AContinuousRunStaysBusyUntilItsModeIsClearedOrQuitIsAsked) {
  // Language 1 gives the English button labels, "STOP" and "START".
  g->language = 1;
  g->config.cycleMode = 1;
  procSTART(g, PROC_ACQUISITION, 0, "", 0);
  EXPECT_FALSE(threadRuns()) << "the acquisition loop is not timed";
  EXPECT_EQ(visible(slide), 0);
  // A record read inside the run.
  procSTART(g, PROC_READ_RECORD, 1024, "Чтение", 0);
  procSTOP(g);
  EXPECT_EQ(g->runBusy, 1);
  EXPECT_EQ(procSTATUS(g), 0);
  EXPECT_EQ(goButton().first, "STOP");
  g->config.cycleMode = 0;
  // Only once cycleMode is cleared does procSTOP end the run and give the button back.
  procSTOP(g);
  EXPECT_EQ(g->runBusy, 0);
  EXPECT_EQ(goButton().first, "START");

  g->config.cycleMode = 1;
  procSTART(g, PROC_ACQUISITION, 0, "", 0);
  // A quit request makes procSTATUS report a stop even while runBusy is still 1.
  g->quitRequest = 1;
  EXPECT_EQ(g->runBusy, 1);
  EXPECT_EQ(procSTATUS(g), 1) << "a quit request stops even a busy run";
  procSTOP(g);
  EXPECT_EQ(g->runBusy, 0) << "and ends a continuous one";
}

}  // namespace
