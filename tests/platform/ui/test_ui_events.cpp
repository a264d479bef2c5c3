// Events through the headless operator: what reaches the callbacks, what is
// refused, popups, nested event processing and quitting.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "events_fixture.h"
#include "headless_fixture.h"
#include "test_resource.h"
#include "ui/model.h"
#include "util/clock.h"

using namespace ui;
using uitest::seen;

namespace {

// One press gives exactly one COMMIT to START's callback, recorded under its id 2.
TEST_F(UiEvents, ACommitReachesItsCallback) {
  ASSERT_TRUE(op.press(main, uitest::START));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].who, "MAIN.2");
  EXPECT_EQ(seen()[0].event, EVENT_COMMIT);
}

// Each case arranges a condition on the control or panel and then undoes it, so the next case
// starts from a panel the operator can reach.
TEST_F(UiEvents, WhatTheOperatorCannotReachRefusesAPress) {
  struct Case {
    const char* what;
    std::function<void(int)> arrange;
    std::function<void(int)> undo;
  };
  const Case cases[] = {
      {"dimmed", [&](int c) { setCtrlAttribute(main, c, ATTR_DIMMED, 1); },
       [&](int c) { setCtrlAttribute(main, c, ATTR_DIMMED, 0); }},
      {"hidden", [&](int c) { setCtrlAttribute(main, c, ATTR_VISIBLE, 0); },
       [&](int c) { setCtrlAttribute(main, c, ATTR_VISIBLE, 1); }},
      {"indicator", [&](int c) { setCtrlAttribute(main, c, ATTR_CTRL_MODE, VAL_INDICATOR); },
       [&](int c) { setCtrlAttribute(main, c, ATTR_CTRL_MODE, VAL_HOT); }},
      {"panel hidden", [&](int) { hidePanel(main); }, [&](int) { displayPanel(main); }},
      {"panel dimmed", [&](int) { setPanelAttribute(main, ATTR_DIMMED, 1); },
       [&](int) { setPanelAttribute(main, ATTR_DIMMED, 0); }},
      {"behind a popup", [&](int) { installPopup(dlg); }, [&](int) { removePopup(0); }},
  };
  for (const auto& c : cases) {
    c.arrange(uitest::START);
    // The undo runs before the same condition is applied to NUM, so a condition set for START
    // cannot be what refuses the edit of NUM.
    EXPECT_FALSE(op.press(main, uitest::START)) << c.what;
    c.undo(uitest::START);
    c.arrange(uitest::NUM);
    EXPECT_FALSE(op.edit(main, uitest::NUM, 3)) << c.what;
    c.undo(uitest::NUM);
  }
  // None of the refused actions reached any callback.
  EXPECT_TRUE(seen().empty());
  int v = 0;
  getCtrlVal(main, uitest::NUM, v);
  EXPECT_EQ(v, 5) << "a refused edit changes nothing";
  EXPECT_FALSE(op.press(main, uitest::MSG)) << "a text message takes no input";
  // After every undo, START takes a press again, which shows that each undo restored it.
  EXPECT_TRUE(op.press(main, uitest::START));
}

TEST_F(UiEvents, TheActivePopupTakesInputAndRemovingItTakesTheTopOne) {
  const int about = loadPanel(0, uitest::resource(), "ABOUT");
  installPopup(dlg);
  // Control 2 on DLG is its only button, OK, which the popup on top can press.
  EXPECT_TRUE(op.press(dlg, 2));
  installPopup(about);
  EXPECT_EQ(activePopup(), about);
  // Once ABOUT is installed above DLG, only ABOUT takes input, and the refusal is written to the
  // transcript with its reason.
  EXPECT_FALSE(op.press(dlg, 2));
  // removePopup(0) takes the top popup off and hides it; with none left it reports UI_ERR_STATE.
  removePopup(0);
  EXPECT_EQ(activePopup(), dlg);
  EXPECT_FALSE(panelShown(about));
  removePopup(0);
  EXPECT_EQ(activePopup(), 0);
  EXPECT_EQ(removePopup(0), UI_ERR_STATE);
  EXPECT_EQ(op.transcript(),
            (std::vector<std::string>{"show MAIN", "install DLG", "install ABOUT",
                                      "refused press DLG.2: another panel is up as a modal popup", "remove ABOUT",
                                      "remove DLG"}));
}

// An edit reaches the callback as VAL_CHANGED followed by COMMIT.
TEST_F(UiEvents, AnEditSendsValueChangedThenCommit) {
  ASSERT_TRUE(op.edit(main, uitest::NUM, 8));
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[0].event, EVENT_VAL_CHANGED);
  EXPECT_EQ(seen()[1].event, EVENT_COMMIT);
  int v = 0;
  getCtrlVal(main, uitest::NUM, v);
  EXPECT_EQ(v, 8);
  EXPECT_TRUE(op.edit(main, uitest::NUM, 80));
  getCtrlVal(main, uitest::NUM, v);
  // 80 lies above NUM's maximum of 10 and is stored as 10.
  EXPECT_EQ(v, 10) << "typed values are kept in range";
}

// An integer control rounds as well as limiting: 2.6 is stored as 3. Values far out of range, such
// as 1e12 or -1e300, land on the nearer end.
TEST_F(UiEvents, ATypedNumberPastTheRangeIsBroughtToItsEnd) {
  // NUM holds integers from 1 to 10 (5 before each edit), DBL doubles from
  // -1 to 1 (0.5 before).
  const struct {
    int ctrl;
    double typed, stored;
  } cases[] = {
      {uitest::NUM, 0, 1},      {uitest::NUM, -70, 1},    {uitest::NUM, 1, 1},    {uitest::NUM, 10, 10},
      {uitest::NUM, 11, 10},    {uitest::NUM, 7, 7},      {uitest::NUM, 2.6, 3},  {uitest::NUM, 1e12, 10},
      {uitest::DBL, -1.3, -1},  {uitest::DBL, -1, -1},    {uitest::DBL, 1, 1},    {uitest::DBL, 1.3, 1},
      {uitest::DBL, 0.25, 0.25}, {uitest::DBL, -1e300, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ctrl) + " typed " + std::to_string(c.typed));
    // Each case starts from the loaded value, so the result depends only on the value typed.
    setCtrlVal(main, c.ctrl, c.ctrl == uitest::NUM ? 5.0 : 0.5);
    seen().clear();
    // The refusal reason is printed if the edit is refused.
    ASSERT_TRUE(op.edit(main, c.ctrl, c.typed)) << op.lastRefusal();
    double v = 0;
    getCtrlVal(main, c.ctrl, v);
    EXPECT_EQ(v, c.stored);
    // Only NUM's events are checked because DBL has no callback in the resource.
    if (c.ctrl == uitest::NUM) {
      ASSERT_EQ(seen().size(), 2u);
      EXPECT_EQ(seen()[1].event, EVENT_COMMIT);
    }
  }
}

// The active control is 0 until one is chosen; 99 and 0 are not controls, and 12345 is no panel.
TEST_F(UiEvents, TheActiveControlIsTheProgramsChoiceOrWhatTheOperatorLastWorked) {
  EXPECT_EQ(getActiveCtrl(main), 0);
  EXPECT_EQ(setActiveCtrl(main, uitest::NUM), UI_OK);
  EXPECT_EQ(getActiveCtrl(main), uitest::NUM);
  EXPECT_EQ(setActiveCtrl(main, 99), UI_ERR_CONTROL);
  EXPECT_EQ(setActiveCtrl(main, 0), UI_ERR_CONTROL);
  EXPECT_EQ(setActiveCtrl(12345, uitest::NUM), UI_ERR_PANEL);
  EXPECT_EQ(getActiveCtrl(12345), UI_ERR_PANEL);
  EXPECT_EQ(getActiveCtrl(main), uitest::NUM) << "a refused call moves nothing";
  EXPECT_EQ(getActiveCtrl(dlg), 0) << "each panel has its own";

  // A press the operator makes also makes that control the active one.
  ASSERT_TRUE(op.press(main, uitest::START));
  EXPECT_EQ(getActiveCtrl(main), uitest::START);
  EXPECT_FALSE(op.press(main, uitest::MSG));
  EXPECT_EQ(getActiveCtrl(main), uitest::START) << "a refused action moves no keyboard";
}

// Seven records in all: the tick gives one, the ring choice two, the tab one, the two picked menu
// items one each, and the close one; the separator and the item of a dimmed menu give none.
TEST_F(UiEvents, TicksChoicesTabsAndMenusReachTheirCallbacks) {
  insertTreeItem(main, uitest::TREE, VAL_CHILD, -1, VAL_LAST, "Тест 1", 0);
  ASSERT_TRUE(op.tick(main, uitest::TREE, 0, true));
  int mark = 0;
  getTreeItemAttribute(main, uitest::TREE, 0, ATTR_MARK_STATE, mark);
  EXPECT_EQ(mark, 1);
  ASSERT_TRUE(op.choose(main, uitest::RING, 2));
  ASSERT_TRUE(op.choose(main, uitest::TAB, 1));
  const int bar = loadMenuBar(main, uitest::resource(), "MENUBAR");
  ASSERT_TRUE(op.pickMenu(bar, menuItemId(bar, "M_FILE_QUIT")));
  ASSERT_TRUE(op.pickMenu(bar, menuItemId(bar, "M_CMD"))) << "a menu with no items acts as a command";
  EXPECT_FALSE(op.pickMenu(bar, menuItemId(bar, "M_FILE_SEP")));
  setMenuBarAttribute(bar, menuItemId(bar, "M_FILE"), ATTR_DIMMED, 1);
  EXPECT_FALSE(op.pickMenu(bar, menuItemId(bar, "M_FILE_OPEN"))) << "an item of a dimmed menu";
  ASSERT_TRUE(op.closePanel(main));

  ASSERT_EQ(seen().size(), 7u);
  EXPECT_EQ(seen()[0].event, EVENT_MARK_STATE_CHANGE);
  EXPECT_EQ(seen()[1].event, EVENT_VAL_CHANGED);
  EXPECT_EQ(seen()[2].event, EVENT_COMMIT);
  EXPECT_EQ(seen()[3].event, EVENT_ACTIVE_TAB_CHANGE);
  EXPECT_EQ(seen()[3].data1, 0);
  EXPECT_EQ(seen()[3].data2, 1);
  EXPECT_EQ(seen()[4].who, "menu");
  // Menu records carry the item id in the event field, so 5 and 6 are the ids the bar gave
  // M_FILE_QUIT and M_CMD.
  EXPECT_EQ(seen()[4].event, 5);
  EXPECT_EQ(seen()[5].event, 6);
  EXPECT_EQ(seen()[6].who, "MAIN");
  EXPECT_EQ(seen()[6].event, EVENT_CLOSE);
  int page = 0;
  // Tab page 1 is PAGE_A, since TAB lists PAGE_B first, and PAGE_A's control 2 is GO.
  getPanelHandleFromTabPage(main, uitest::TAB, 1, page);
  EXPECT_TRUE(op.press(page, 2)) << "a control on the shown tab page";
}

// The expectations are used up in the order set, one per popup, each matched on part of its text.
TEST_F(UiEvents, ScriptedPopupsAreAnsweredInOrder) {
  op.expectMessage("не найден", "Сообщение");
  op.expectYes("Очистить");
  op.expectQuestion("Прервать", 2);
  op.expectPrompt("Введите", std::string("1.25"));
  op.expectFile("Выбор файла", std::filesystem::path("/tmp/new.log"));
  op.expectPopupFailure("сбой");
  EXPECT_EQ(messagePopup("Сообщение оператору", "Модуль КИВО не найден"), 0);
  EXPECT_EQ(confirmPopup("Панель", "Очистить также файл протокола ?"), 1);
  // The scripted 2 picks the second button, "Нет", as the transcript line shows.
  EXPECT_EQ(genericMessagePopup("Панель", "Прервать проверку?", "Да", "Нет", "", 1, 1, 2), 2);
  std::string typed;
  // The prompt allows 3 characters, so the scripted "1.25" comes back as "1.2".
  EXPECT_EQ(promptPopup("Ввод", "Введите напряжение", typed, 3), 1);
  EXPECT_EQ(typed, "1.2") << "cut to the prompt's length";
  std::filesystem::path chosen;
  FileSelectRequest req;
  req.title = "Выбор файла протокола";
  EXPECT_EQ(fileSelectPopup(req, chosen), VAL_NEW_FILE_SELECTED);
  EXPECT_EQ(chosen, "/tmp/new.log");
  // The failure scripted for this text makes the popup return UI_ERR_POPUP.
  EXPECT_EQ(confirmPopup("Панель", "сбой"), UI_ERR_POPUP);
  EXPECT_EQ(op.transcript()[0], "show MAIN");
  EXPECT_EQ(op.transcript()[1], "message «Сообщение оператору» Модуль КИВО не найден");
  EXPECT_EQ(op.transcript()[3], "question «Панель» Прервать проверку? -> Нет");
}

// Enter and Escape press the popup's own enter and escape buttons, whatever
// their numbers; a popup without an escape button cannot be escaped.
TEST(UiEventsAlone, EnterAndEscapePressThePopupsOwnButtons) {
  // Each Operator records the popups it answers; here the failures go to a list so they can be
  // counted.
  headless::Operator op;
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  op.expectEnter("Сохранить", "Панель");
  op.expectEscape("Сохранить");
  op.expectEnter("Готово");
  op.expectEscape("Готово");
  // The last two numbers name the Enter and Escape buttons, 2 and 3 here, so Enter answers "Нет"
  // and Escape "Отмена".
  EXPECT_EQ(genericMessagePopup("Панель", "Сохранить?", "Да", "Нет", "Отмена", 1, 2, 3), 2);
  EXPECT_EQ(genericMessagePopup("Панель", "Сохранить?", "Да", "Нет", "Отмена", 1, 2, 3), 3);
  // With 1, 1, 0, Enter gives button 1, and the 0 means there is no Escape button.
  EXPECT_EQ(genericMessagePopup("Панель", "Готово", "OK", "", "", 1, 1, 0), 1);
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(op.transcript()[0], "question «Панель» Сохранить? -> Нет (Enter)");
  EXPECT_EQ(op.transcript()[1], "question «Панель» Сохранить? -> Отмена (Escape)");
  // The fourth: nothing answers Escape.
  EXPECT_EQ(genericMessagePopup("Панель", "Готово", "OK", "", "", 1, 1, 0), 1) << "the safe answer";
  // The fourth expectation asks for Escape on a popup that has none, so it is reported as a
  // failure and the popup still gets the answer 1.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("cannot be answered with Escape"), std::string::npos) << failures[0];
  // The failed expectation is still used up: nothing is left pending.
  EXPECT_EQ(op.pendingPopups(), 0u);
}

TEST(UiEventsAlone, ASurprisePopupFailsAndGetsTheSafeAnswer) {
  headless::Operator op;
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  // With nothing scripted, the popup is reported and gets the Escape answer, 0.
  EXPECT_EQ(confirmPopup("Панель", "Очистить также файл протокола ?"), 0) << "escape: Нет";
  op.expectMessage("другое");
  // An expectation whose text does not match is used up, reported, and the popup gets 0 again.
  EXPECT_EQ(confirmPopup("Панель", "Удалить?"), 0);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("nobody expected"), std::string::npos);
  EXPECT_NE(failures[1].find("not as expected"), std::string::npos);
}

// A long operation that polls for the operator's stop, as checks and
// calibration steps do.
std::atomic<bool> stopAsked{false};
// Reset by LongRun on each start; the 1000-poll cap ends the loop even if the stop never comes.
long pollsSeen = 0;
std::vector<std::string> order;

// Only COMMIT starts the run; it then processes events in a nested loop until StopPress sets
// stopAsked.
int LongRun(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  order.push_back("start");
  pollsSeen = 0;
  while (!stopAsked && pollsSeen < 1000) {
    processSystemEvents();
    ++pollsSeen;
  }
  order.push_back("outer returns");
  return 0;
}

// Sets the flag LongRun polls and asks the event loop to end with the result 7.
int StopPress(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  stopAsked = true;
  order.push_back("stop");
  quitUserInterface(7);
  return 0;
}

TEST_F(UiEvents, AnActionScriptedInsideNestedProcessingRunsThere) {
  stopAsked = false;
  order.clear();
  installCtrlCallback(main, uitest::START, LongRun, nullptr);
  installCtrlCallback(dlg, 2, StopPress, nullptr);
  displayPanel(dlg);
  // The press of DLG's button is made during the fifth nested processing call, so LongRun's loop
  // polls about five times before it stops.
  op.afterCalls(5, [&] { EXPECT_TRUE(op.press(dlg, 2)); });
  op.press(main, uitest::START);
  // "stop" comes between "start" and "outer returns", so the stop press ran inside LongRun's
  // nested processing.
  EXPECT_EQ(order, (std::vector<std::string>{"start", "stop", "outer returns"}));
  EXPECT_GE(pollsSeen, 4);
  EXPECT_LE(pollsSeen, 6);
  EXPECT_EQ(op.pendingActions(), 0u);
}

// quitUserInterface is called from inside the nested callback, yet runUserInterface returns 7 only
// after LongRun has returned.
TEST_F(UiEvents, AQuitFromANestedCallbackEndsTheLoopAfterTheOuterOneReturns) {
  stopAsked = false;
  order.clear();
  installCtrlCallback(main, uitest::START, LongRun, nullptr);
  installCtrlCallback(dlg, 2, StopPress, nullptr);
  displayPanel(dlg);
  op.then([&] { op.press(main, uitest::START); });
  // The condition is checked as the loop runs; after three polls the stop button is pressed.
  op.when([] { return pollsSeen >= 3; }, [&] { op.press(dlg, 2); });
  EXPECT_EQ(runUserInterface(), 7);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "stop", "outer returns"}));
}

TEST_F(UiEvents, AnIdleLoopWithNothingScriptedEndsInsteadOfHanging) {
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  // With nothing scripted, the loop gives up with -1 and reports one failure instead of waiting
  // for ever.
  EXPECT_EQ(runUserInterface(), -1);
  ASSERT_EQ(failures.size(), 1u);
}

// Needs a std::string behind the pointer; it records the string and ends the loop with 0.
void Deferred(void* data) {
  order.push_back(*static_cast<std::string*>(data));
  quitUserInterface(0);
}

TEST_F(UiEvents, DeferredCallsFromAnotherThreadRunInTheLoop) {
  order.clear();
  // Static, so the string still exists when the loop runs the call after the posting thread has
  // ended.
  static std::string text = "deferred";
  std::thread other([] { postDeferredCall(Deferred, &text); });
  // The call is only queued on the other thread; it runs later on this thread, inside
  // runUserInterface.
  other.join();
  EXPECT_EQ(runUserInterface(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"deferred"}));
}

TEST_F(UiEvents, TimersTickOnTheInjectedClock) {
  // The clock starts at a fixed moment; the loop moves it forward to each tick.
  util::FakeClock clock(2026, 12, 16, 8, 0, 0);
  util::setClock(&clock);
  setCtrlAttribute(main, uitest::TICK, ATTR_ENABLED, 1);
  int ticks = 0;
  // The count is taken afresh on every check from the recorded TIMER_TICK events, and the loop is
  // ended once there are three.
  op.when([&] {
    ticks = static_cast<int>(std::count_if(seen().begin(), seen().end(),
                                           [](const uitest::Seen& s) { return s.event == EVENT_TIMER_TICK; }));
    return ticks >= 3;
  }, [] { quitUserInterface(0); });
  // The loop advances the fake clock to each tick instead of waiting.
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  runUserInterface();
  // The clock is local, so it is unset before the test ends to keep later code from using it after
  // it is gone.
  util::setClock(nullptr);
  EXPECT_GE(ticks, 3);
  // Three ticks at the 0.5 interval put the monotonic reading near 1.5.
  EXPECT_NEAR(clock.monotonic(), 1.5, 0.6);
}

}  // namespace

// ---- panel geometry events ----

namespace {

using uitest::geometrySeen;
using uitest::RecordGeometry;

// Puts the panel back to 10, 10, 50 x 60 whatever was asked, without
// hearing its own changes.
int PutBack(int panel, int event, void*, int, int) {
  // Records the event, then uninstalls itself so its own moves raise nothing (such events are
  // raised at once), and reinstalls itself afterwards.
  RecordGeometry(panel, event, nullptr, 0, 0);
  installPanelCallback(panel, nullptr, nullptr);
  setPanelPos(panel, 10, 10);
  setPanelSize(panel, 50, 60);
  installPanelCallback(panel, PutBack, nullptr);
  return 0;
}

}  // namespace

// Size arguments are height then width, and position top then left, as the recorded values show.
TEST_F(UiEvents, ProgramSizesAndMovesRaiseTheirEventsAtOnceAndOnlyOnChange) {
  geometrySeen().clear();
  const int child = newPanel(main, "", 10, 10, 50, 60);
  int data = 0;
  ASSERT_EQ(installPanelCallback(child, RecordGeometry, &data), 0);
  EXPECT_EQ(panelCallback(child), &RecordGeometry);
  EXPECT_EQ(panelCallbackData(child), &data);
  // An unknown handle has no callback.
  EXPECT_EQ(panelCallback(9999), nullptr);

  setPanelSize(child, 50, 60);  // unchanged
  setPanelPos(child, 10, 10);
  EXPECT_TRUE(geometrySeen().empty());
  setPanelSize(child, 70, 60);
  // The event is raised inside setPanelSize, so processSystemEvents later adds nothing.
  ASSERT_EQ(geometrySeen().size(), 1u);  // raised inside the call, nothing queued
  EXPECT_EQ(geometrySeen()[0].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(geometrySeen()[0].height, 70);
  setPanelAttribute(child, ATTR_LEFT, 30);
  ASSERT_EQ(geometrySeen().size(), 2u);
  EXPECT_EQ(geometrySeen()[1].event, EVENT_PANEL_MOVE);
  EXPECT_EQ(geometrySeen()[1].left, 30);
  processSystemEvents();
  EXPECT_EQ(geometrySeen().size(), 2u);

  // The callback installed at the moment of the call hears it: none, none.
  installPanelCallback(child, nullptr, nullptr);
  // No callback is installed at the moment of this call, so the change to 80 x 80 is lost rather
  // than queued.
  setPanelSize(child, 80, 80);
  EXPECT_EQ(geometrySeen().size(), 2u);

  // On the record found already, the same.
  installPanelCallback(child, RecordGeometry, &data);
  Panel& record = *findPanel(child);
  // panelIndex is indexed by handle and points at the same record findPanel returns.
  EXPECT_EQ(panelIndex()[static_cast<std::size_t>(child)], &record);
  // 80, 80 and top 10, left 30 are already the panel's values, so neither call raises an event; a
  // negative height is refused with nothing changed.
  EXPECT_EQ(setPanelSize(record, 80, 80), 0);
  EXPECT_EQ(setPanelPos(record, 10, 30), 0);
  EXPECT_EQ(setPanelSize(record, -1, 80), UI_ERR_VALUE);
  EXPECT_EQ(geometrySeen().size(), 2u);
  setPanelSize(record, 90, 80);
  setPanelPos(record, 15, 30);
  ASSERT_EQ(geometrySeen().size(), 4u);
  EXPECT_EQ(geometrySeen()[2].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(geometrySeen()[2].height, 90);
  EXPECT_EQ(geometrySeen()[3].event, EVENT_PANEL_MOVE);
  EXPECT_EQ(geometrySeen()[3].top, 15);
}

TEST_F(UiEvents, OperatorBorderDragsAndMovesProposeGeometryTheCallbackMayPutBack) {
  geometrySeen().clear();
  const int child = newPanel(main, "", 10, 10, 50, 60);
  displayPanel(child);
  installPanelCallback(child, PutBack, nullptr);
  // The proposal moves left from 10 to 5 and widens from 60 to 65; PutBack hears it and puts the
  // panel back.
  ASSERT_TRUE(op.resize(child, 10, 5, 50, 65));  // the left edge dragged 5 px out
  ASSERT_EQ(geometrySeen().size(), 1u);
  EXPECT_EQ(geometrySeen()[0].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(geometrySeen()[0].left, 5);
  EXPECT_EQ(geometrySeen()[0].width, 65);
  const Panel* p = findPanel(child);
  // The record shows PutBack's geometry, not the proposed one.
  EXPECT_EQ(p->left, 10);
  EXPECT_EQ(p->width, 60);
  // Only one event is recorded for the move because PutBack's own changes go unheard.
  ASSERT_TRUE(op.move(child, 20, 25));
  ASSERT_EQ(geometrySeen().size(), 2u);
  EXPECT_EQ(geometrySeen()[1].event, EVENT_PANEL_MOVE);
  EXPECT_EQ(geometrySeen()[1].top, 20);
  EXPECT_EQ(p->top, 10);
  // Unchanged geometry is no drag; a hidden window cannot be dragged.
  ASSERT_TRUE(op.resize(child, 10, 10, 50, 60));
  EXPECT_EQ(geometrySeen().size(), 2u);
  hidePanel(child);
  EXPECT_FALSE(op.resize(child, 0, 0, 10, 10));
  EXPECT_FALSE(op.move(child, 0, 0));
}

// Making a child panel floating turns its close item off; MAIN has no parent, refuses the
// attribute and stays not floating.
TEST_F(UiEvents, AFloatingPanelIsAChildWithoutACloseBox) {
  const int child = newPanel(main, "Навигатор", 10, 10, 50, 60);
  setPanelAttribute(child, ATTR_CLOSE_ITEM_VISIBLE, 1);
  ASSERT_EQ(setPanelAttribute(child, ATTR_FLOATING, 1), 0);
  int v = -1;
  getPanelAttribute(child, ATTR_FLOATING, v);
  EXPECT_EQ(v, 1);
  getPanelAttribute(child, ATTR_CLOSE_ITEM_VISIBLE, v);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(setPanelAttribute(main, ATTR_FLOATING, 1), UI_ERR_ATTRIBUTE);
  getPanelAttribute(main, ATTR_FLOATING, v);
  EXPECT_EQ(v, 0);
}
