// The check window and its log on an assembled panel: the tree of checks,
// "Проверить" with the ticked items, the wiring questions, each outcome of
// the driver's checks as the simulated module gives it, the log lines under
// a fixed clock and the items' result images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/kivodrv.h"
#include "graph_work_fixture.h"
#include "kivo_internal.h"
#include "kivo_util.h"
#include "sim/status_text.h"
#include "test.h"

namespace {

// The check window's tree control; its items are addressed by the indexes in Item below, with the
// group at 0 and each check at its tree position.
constexpr int kTree = gp_uir::TST_TEST;
// The log window's text box, which log() reads back one line at a time.
constexpr int kLog = gp_uir::LOG_LOG;
// Tree items in display order.
enum Item { kGroup = 0, kSelf = 1, kOk1 = 2, kOk2 = 3, kOk3 = 4 };
// The fixture's clock when a check runs.
const std::string kNow = "12-16-2026 09:01:40";

// Fixture for the check window: it builds on GraphWorkTest, opens the check and log windows from
// the function menu, makes sure a channel signal exists, and records every popup the operator
// answers into asked.
class Checks : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    // After a fatal failure in the base SetUp, g cannot be relied on, so the remaining steps are
    // skipped.
    if (HasFatalFailure()) return;
    // The check window and the log shown, as the operator opens them.
    ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_TST));
    ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_LOG));
    ASSERT_GT(g->tstPanel, 0);
    ASSERT_GT(g->logPanel, 0);
    // The checks reach the module through the first channel signal's device (see
    // ASkippedDriverCallFails). When the panel has none, a 1024-point all-zero channel is added.
    if (g->kindCount[SIGNAL_CHANNEL] == 0) channel(0, std::vector<double>(1024, 0.0));
    ASSERT_GT(g->kindCount[SIGNAL_CHANNEL], 0);
    // Only the request is kept, so tests can check its title, text and buttons after the run. The
    // reply is ignored.
    op.onAnswer([this](const ui::PopupRequest& r, const ui::PopupReply&) { asked.push_back(r); });
  }

  // The simulated module at position 2 of resource 0. Its wiring and selfTestReport decide what
  // the driver's checks report.
  sim::Module& module() { return sim::stand().resources[0].position(2).module; }

  // Ticks exactly the items given (the group among them or not).
  void tickOnly(std::initializer_list<int> items) {
    // Every item is unticked first so that ticks from an earlier tickOnly do not carry over into
    // this run.
    for (int i = kGroup; i <= kOk3; ++i) ASSERT_TRUE(op.tick(g->tstPanel, kTree, i, false));
    for (int i : items) ASSERT_TRUE(op.tick(g->tstPanel, kTree, i, true));
  }
  // Presses "Проверить": toolbar item 2 of the check window, whose toolbar and position are first
  // mapped to a panel and control.
  bool start() {
    const ToolItem& item = g->tbTst[2];
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }
  std::vector<std::string> log() {
    int n = 0;
    ui::getNumTextBoxLines(g->logPanel, kLog, n);
    std::vector<std::string> lines(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) ui::getTextBoxLine(g->logPanel, kLog, i, lines[static_cast<std::size_t>(i)]);
    return lines;
  }
  // v starts at -2 so that a failed read stands apart from the values the tests expect: 0 for a
  // pass, 1 for a failure, -1 for no result.
  int image(int item) {
    int v = -2;
    ui::getTreeItemAttribute(g->tstPanel, kTree, item, ui::ATTR_IMAGE_INDEX, v);
    return v;
  }
  // The sum over the four check entry points. Zero means no check reached the driver.
  unsigned driverCalls() {
    return sim::stand().calls("kivodrv_self_test") + sim::stand().calls("kivodrv_testOK_off1") +
           sim::stand().calls("kivodrv_testOK_off2") + sim::stand().calls("kivodrv_testOK_off3");
  }

  std::vector<ui::PopupRequest> asked;
};

// The root holds one group with four checks. Each check's treeIndex is its index plus 1 because
// the group is item 0, which gives 5 list items in all.
TEST_F(Checks, TheTreeHoldsTheGroupOverTheFourChecksWithCheckBoxes) {
  TestNode* root = tstRoot(g);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->childCount, 1);
  const TestNode* group = root->children[0];
  EXPECT_STREQ(group->name, "Проверка мезонина");
  EXPECT_EQ(group->test, nullptr);
  ASSERT_EQ(group->childCount, 4);
  const char* names[] = {"\"Самоконтроль\"", "\"ОК отключен 1\"", "\"ОК отключен 2\"", "\"ОК отключен 3\""};
  for (int i = 0; i < 4; ++i) {
    const TestNode* n = group->children[i];
    EXPECT_STREQ(n->name, names[i]);
    EXPECT_EQ(n->parameter, i);
    // The self-test has its own function, while the three "ОК отключен" checks share tst_test02
    // and differ only by parameter.
    EXPECT_EQ(n->test, i == 0 ? tst_test01 : tst_test02);
    EXPECT_EQ(n->depth, 2);
    EXPECT_EQ(n->index, i);
    EXPECT_EQ(n->treeIndex, i + 1);
    EXPECT_EQ(n->parent, group);
    int parent = -2;
    ui::getTreeItemParent(g->tstPanel, kTree, n->treeIndex, parent);
    EXPECT_EQ(parent, kGroup);
    std::string label;
    ui::getLabelFromIndex(g->tstPanel, kTree, n->treeIndex, label);
    EXPECT_EQ(label, names[i]);
  }
  int items = 0;
  ui::getNumListItems(g->tstPanel, kTree, items);
  EXPECT_EQ(items, 5);
  EXPECT_EQ(g->checkCount, 5);
}

// One ticked check and what the operator and the module do.
struct CheckCase {
  const char* what;
  // The tree item ticked along with the group. It also indexes the calls table in
  // LogLinesImageAndDriverCalls, where entry 0 belongs to the group.
  int item;
  int answer;       // the wiring question's button: 1 "Да", 2 "Нет", 0 Enter; -1 no question
  int wiring;       // the cable set plugged in
  ViStatus fault;   // injected into the check's driver call; 0 none
  const char* report;  // the module's self-test report; "" its own
  std::vector<std::string> lines;  // the log after the run
  int image;        // the item's result image
  const char* popup;  // the driver error popup's text, "" none
  unsigned calls;   // driver check calls
};

// Runs the Checks fixture once for each entry of kOutcomes.
class CheckOutcomes : public Checks, public ::testing::WithParamInterface<CheckCase> {};

// The head line a check writes when it begins: its quoted name, two spaces, a dash, two spaces,
// then the fixture's clock.
const std::string kSelfHead = "\"Самоконтроль\"  -  " + kNow;
const std::string kOk1Head = "\"ОК отключен 1\"  -  " + kNow;
const std::string kOk2Head = "\"ОК отключен 2\"  -  " + kNow;

// Every run's log ends with an empty line. A check that ran writes a verdict line with the time
// between asterisks, while a refused check writes only the skip line, gets image -1 and makes no
// driver call. Enter counts as "Нет" because the question's Enter button is 2.
const CheckCase kOutcomes[] = {
    {"SelfTestPasses", kSelf, -1, sim::kWiringNone, 0, "",
     {kSelfHead, "Самоконтроль: норма", "\"Самоконтроль\"  -  НОРМА * " + kNow + " *", ""}, 0, "", 1},
    {"SelfTestFailsWithItsOwnStatus", kSelf, -1, 1, 0, "",
     {kSelfHead, "Самоконтроль: отключите кабели от входов", "\"Самоконтроль\"  -  НЕ НОРМА * " + kNow + " *", ""}, 1,
     "", 1},
    {"SelfTestMessageWithPercentIsWrittenAsItStands", kSelf, -1, sim::kWiringNone, 0, "100% %s %n %d норма",
     {kSelfHead, "100% %s %n %d норма", "\"Самоконтроль\"  -  НОРМА * " + kNow + " *", ""}, 0, "", 1},
    {"SelfTestOtherDriverErrorShowsThePopupAndFails", kSelf, -1, sim::kWiringNone, VI_ERROR_TMO, "",
     {kSelfHead, "\"Самоконтроль\"  -  НЕ НОРМА * " + kNow + " *", ""}, 1, "kivodrv_self_test", 1},
    {"OkOff2WiredPasses", kOk2, 1, 2, 0, "",
     {kOk2Head, "Тест \"ОК отключен 2\": норма", "\"ОК отключен 2\"  -  НОРМА * " + kNow + " *", ""}, 0, "", 1},
    {"OkOff1UnwiredFailsWithItsOwnStatus", kOk1, 1, sim::kWiringNone, 0, "",
     {kOk1Head, "Тест \"ОК отключен 1\": не подключены КАЛИБР-S, КН1-1, КН2-2",
      "\"ОК отключен 1\"  -  НЕ НОРМА * " + kNow + " *", ""},
     1, "", 1},
    {"OkOff1OtherDriverErrorShowsThePopupAndFails", kOk1, 1, 1, VI_ERROR_TMO, "",
     {kOk1Head, "\"ОК отключен 1\"  -  НЕ НОРМА * " + kNow + " *", ""}, 1, "kivodrv_testOK_off", 1},
    {"OkOff3RefusedIsSkipped", kOk3, 2, 3, 0, "",
     {"\"ОК отключен 3\"  -  " + kNow, "\"ОК отключен 3\" пропущен оператором", ""}, -1, "", 0},
    {"OkOff2EnterAnswersNo", kOk2, 0, 2, 0, "",
     {kOk2Head, "\"ОК отключен 2\" пропущен оператором", ""}, -1, "", 0},
};

TEST_P(CheckOutcomes, LogLinesImageAndDriverCalls) {
  const CheckCase& c = GetParam();
  module().wiring = c.wiring;
  module().selfTestReport = c.report;
  static const char* const calls[] = {"", "kivodrv_self_test", "kivodrv_testOK_off1", "kivodrv_testOK_off2",
                                      "kivodrv_testOK_off3"};
  // calls is indexed by tree item, so kSelf (1) picks kivodrv_self_test and kOk3 (4) picks
  // kivodrv_testOK_off3. The fault makes every call of that function return it.
  if (c.fault) sim::stand().failAlways(calls[c.item], c.fault);
  tickOnly({kGroup, c.item});
  // Turns a tree item into the check's number in its question title: kOk1 (2) gives 1 and kOk3 (4)
  // gives 3. kSelf would give 0, but the self-test asks no question, so that value is never used.
  const int check = c.item - kOk1 + 1;
  // The expected answers are queued before start() because the questions pop up inside the run.
  if (c.answer == 0)
    op.expectEnter("Соедините при помощи кабелей SMA-SMA", "ОК отключен " + std::to_string(check));
  else if (c.answer > 0)
    op.expectQuestion("Соедините при помощи кабелей SMA-SMA", c.answer, "ОК отключен " + std::to_string(check));
  if (*c.popup) op.expectEnter(c.popup);
  // Cleared so that the check below shows the run itself marks the settings dirty.
  g->settingsDirty = 0;
  ASSERT_TRUE(start());
  EXPECT_EQ(log(), c.lines);
  // Only the ticked item gets a result image. Every other check must stay at -1.
  for (int i = kSelf; i <= kOk3; ++i) EXPECT_EQ(image(i), i == c.item ? c.image : -1) << i;
  EXPECT_EQ(driverCalls(), c.calls);
  EXPECT_EQ(sim::stand().calls(calls[c.item]), c.calls);
  EXPECT_EQ(g->settingsDirty, 1);
  EXPECT_EQ(g->runBusy, 0);
  // The wiring question has "Да" as button 1 and "Нет" as button 2. Focus is on "Да", Enter gives
  // "Нет", and Escape has no button.
  if (c.answer >= 0) {
    ASSERT_FALSE(asked.empty());
    const ui::PopupRequest& q = asked.front();
    EXPECT_EQ(q.buttons[0], "Да");
    EXPECT_EQ(q.buttons[1], "Нет");
    EXPECT_EQ(q.focusButton, 1);
    EXPECT_EQ(q.enterButton, 2);
    EXPECT_EQ(q.escapeButton, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Checks, CheckOutcomes, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.what); });

// All three wiring questions are answered "Нет", so no driver call is made. The expected titles
// keep their leading spaces, and the third keeps its double space, exactly as the code writes
// them.
TEST_F(Checks, TheWiringQuestionsCarryTheirTitlesAndTexts) {
  module().wiring = 0;
  tickOnly({kGroup, kOk1, kOk2, kOk3});
  op.expectNo("КН2\" и выход \"2\"  устройства \"ZFRSC-42-S+\".\n\n");
  op.expectNo("       - выход \"КАЛИБР\" и вход \"СВ\";\n       - выход \"ОЧ ВЫХ\" и вход \"ОЧ ВХ\".\n");
  op.expectNo("       - выход \"ФАЗА\" и вход \"КН2\".\n");
  ASSERT_TRUE(start());
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "   Проверка \"ОК отключен 1\"");
  EXPECT_EQ(asked[1].title, "   Проверка \"ОК отключен 2\"");
  EXPECT_EQ(asked[2].title, "   Проверка  \"ОК отключен 3\"");
  EXPECT_EQ(asked[0].text.rfind("Соедините при помощи кабелей SMA-SMA:\n", 0), 0u);
  EXPECT_EQ(driverCalls(), 0u);
}

// The self-test passes, OK 1 is answered "Да" but fails unwired, and OK 3 is refused. OK 2 is
// unticked, so it gets no log lines, no image and no driver call.
TEST_F(Checks, EveryTickedCheckRunsInTreeOrder) {
  module().wiring = sim::kWiringNone;
  tickOnly({kGroup, kSelf, kOk1, kOk3});
  op.expectQuestion("Соедините", 1, "ОК отключен 1");
  op.expectQuestion("Соедините", 2, "ОК отключен 3");
  ASSERT_TRUE(start());
  const std::vector<std::string> want = {
      kSelfHead, "Самоконтроль: норма", "\"Самоконтроль\"  -  НОРМА * " + kNow + " *", "",
      kOk1Head, "Тест \"ОК отключен 1\": не подключены КАЛИБР-S, КН1-1, КН2-2",
      "\"ОК отключен 1\"  -  НЕ НОРМА * " + kNow + " *", "",
      "\"ОК отключен 3\"  -  " + kNow, "\"ОК отключен 3\" пропущен оператором", ""};
  EXPECT_EQ(log(), want);
  EXPECT_EQ(image(kSelf), 0);
  EXPECT_EQ(image(kOk1), 1);
  EXPECT_EQ(image(kOk2), -1);
  EXPECT_EQ(image(kOk3), -1);
  EXPECT_EQ(sim::stand().calls("kivodrv_testOK_off2"), 0u);
}

// With the group unticked, its ticked children do not run. The run still marks the settings dirty
// and clears runBusy.
TEST_F(Checks, AnUntickedGroupRunsNothingButTheRunStillEnds) {
  tickOnly({kSelf, kOk2});
  g->settingsDirty = 0;
  ASSERT_TRUE(start());
  EXPECT_TRUE(log().empty() || log() == std::vector<std::string>{""});
  EXPECT_EQ(driverCalls(), 0u);
  EXPECT_EQ(g->settingsDirty, 1);
  EXPECT_EQ(g->runBusy, 0);
}

// The second run resets the self-test's image from 0 to -1. OK 2, refused in that run, gets no
// image either.
TEST_F(Checks, ANewRunClearsTheImagesOfTheLastOne) {
  tickOnly({kGroup, kSelf});
  ASSERT_TRUE(start());
  EXPECT_EQ(image(kSelf), 0);
  tickOnly({kGroup, kOk2});
  op.expectNo("Соедините");
  ASSERT_TRUE(start());
  EXPECT_EQ(image(kSelf), -1);
  EXPECT_EQ(image(kOk2), -1);
}

// A check whose driver call cannot be made never passes.
TEST_F(Checks, ASkippedDriverCallFails) {
  struct Case {
    const char* what;
    int item;
    bool closeSession;  // else: no channel signal
  };
  // Two cases take the signal away from the self-test, and two cases close the session.
  for (const Case& c : {Case{"self-test, no signal", kSelf, false}, Case{"self-test, closed session", kSelf, true},
                        Case{"ОК отключен 2, closed session", kOk2, true}}) {
    SCOPED_TRACE(c.what);
    // The log is cleared so that the second-to-last line is this case's verdict.
    ui::resetTextBox(g->logPanel, kLog, "");
    SignalRec* first = g->kindList[SIGNAL_CHANNEL][0];
    const int count = g->kindCount[SIGNAL_CHANNEL];
    ASSERT_NE(first->channel, nullptr);
    DeviceEntry* device = first->channel->device;
    ASSERT_NE(device, nullptr);
    // A session of 1 stands for a closed one. The saved value is put back right after the run so
    // that later cases and TearDown see the real session.
    const uint32_t session = device->session;
    if (c.closeSession)
      device->session = 1;
    else
      g->kindCount[SIGNAL_CHANNEL] = 0;
    module().wiring = 2;
    tickOnly({kGroup, c.item});
    // The wiring question is answered "Да", so the check goes on to the driver call it cannot
    // make.
    if (c.item != kSelf) op.expectYes("Соедините");
    sim::stand().clearLog();
    ASSERT_TRUE(start());
    device->session = session;
    g->kindCount[SIGNAL_CHANNEL] = count;
    const std::vector<std::string> lines = log();
    ASSERT_GE(lines.size(), 3u);
    // The log ends with an empty line, so its second-to-last line is the verdict.
    EXPECT_EQ(lines[lines.size() - 2], std::string(c.item == kSelf ? "\"Самоконтроль\"" : "\"ОК отключен 2\"") +
                                           "  -  НЕ НОРМА * " + kNow + " *");
    EXPECT_EQ(image(c.item), 1);
    EXPECT_EQ(driverCalls(), 0u);
  }
}

// runBusy marks an acquisition in progress. The press is ignored, and runBusy stays 1 instead of
// being reset to 0 the way a finished check run resets it. loopActive blocks the run in the same
// way.
TEST_F(Checks, AStartDuringAnAcquisitionIsIgnored) {
  tickOnly({kGroup, kSelf});
  g->runBusy = 1;
  ASSERT_TRUE(start());
  EXPECT_EQ(g->runBusy, 1);  // the acquisition's run state stays
  EXPECT_EQ(driverCalls(), 0u);
  g->runBusy = 0;
  g->loopActive = 1;
  ASSERT_TRUE(start());
  g->loopActive = 0;
  EXPECT_EQ(driverCalls(), 0u);
}

// The nested press returns true but starts nothing. Each driver call happens once, and the log
// holds 8 lines: four per check (head, result, verdict and an empty line).
TEST_F(Checks, AStartFromInsideARunningCheckIsIgnored) {
  module().wiring = 1;
  tickOnly({kGroup, kSelf, kOk1});
  // The operator presses "Проверить" again while the wiring question shows.
  op.expectQuestion("Соедините", 1, "ОК отключен 1", [this] { EXPECT_TRUE(start()); });
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::stand().calls("kivodrv_self_test"), 1u);
  EXPECT_EQ(sim::stand().calls("kivodrv_testOK_off1"), 1u);
  EXPECT_EQ(log().size(), 8u);
}

// visible + 5 lines overflow the box, so the first visible line must be total - visible for the
// last line to stay in view. Likewise, 3000 x's come back as 1023.
TEST_F(Checks, WriteLogKeepsTheLastLineInViewAndCutsAtOneKilobyte) {
  int visible = 0;
  ui::getCtrlAttribute(g->logPanel, kLog, ui::ATTR_VISIBLE_LINES, visible);
  for (int i = 0; i < visible + 5; ++i) ASSERT_EQ(WriteLOG(g, "line %d", i), 0);
  int first = -1, total = 0;
  ui::getNumTextBoxLines(g->logPanel, kLog, total);
  ui::getCtrlAttribute(g->logPanel, kLog, ui::ATTR_FIRST_VISIBLE_LINE, first);
  EXPECT_EQ(first, std::max(0, total - visible));
  const std::string longText(3000, 'x');
  ASSERT_EQ(WriteLOG(g, "%s", longText.c_str()), 0);
  EXPECT_EQ(log().back(), std::string(1023, 'x'));
}

// A second instance, on a carrier with a module at position 2, gets a tree root of its own.
TEST_F(Checks, TheTreeGoesWithItsInstance) {
  Globals* other = init(installWithCarrier(carrierWith({2})), 2);
  ASSERT_TRUE(IsInstance(other));
  ASSERT_EQ(tst_tests_Q(other), 0);
  ASSERT_NE(tstRoot(other), nullptr);
  EXPECT_NE(tstRoot(other), tstRoot(g));
  // Building it anew releases the old nodes and starts the items from 0.
  ASSERT_EQ(tst_tests_Q(g), 0);
  // After the rebuild the last check is again item 4 and the tree still has 5 items, not 10.
  EXPECT_EQ(tstRoot(g)->children[0]->children[3]->treeIndex, 4);
  int items = 0;
  ui::getNumListItems(g->tstPanel, kTree, items);
  EXPECT_EQ(items, 5);
}

// The same checks from "Утилиты" > "Проверка": the wait panel's text while
// the driver works, a popup titled by the outcome with the driver's message,
// the log's head and verdict lines, on row 0's session.
struct MenuCheckCase {
  const char* what;
  int item;
  int answer;         // the wiring question's button: 1 "Да", 2 "Нет", 0 Enter; -1 no question
  int wiring;
  ViStatus fault;     // injected into the driver call; 0 none
  const char* report;  // the module's self-test report; "" its own
  // The session is set to 1 to close it, and the run is expected to fail without a driver call.
  bool noSession;     // row 0's session closed (1)
  const char* wait;   // the wait panel's text at the popup, "" no popup
  const char* title;  // the popup's title
  const char* text;   // the popup's text
  std::vector<std::string> lines;
  unsigned calls;
};

// Runs the Checks fixture once for each entry of kMenuOutcomes.
class MenuChecks : public Checks, public ::testing::WithParamInterface<MenuCheckCase> {};

// Menu checks write verdicts without the time and set no image. A refused check writes only its
// skip line and an empty line, with no head line. Without a session, the popup says so and the
// driver is never called.
const MenuCheckCase kMenuOutcomes[] = {
    {"SelfTestPasses", gp_uir::MENU_SUBMENU_2_SELF, -1, sim::kWiringNone, 0, "", false, "Ждите, идет самоконтроль!",
     "Результат самоконтроля", "Самоконтроль: норма", {kSelfHead, "\"Самоконтроль\"  -  НОРМА", ""}, 1},
    {"SelfTestFails", gp_uir::MENU_SUBMENU_2_SELF, -1, 1, 0, "", false, "Ждите, идет самоконтроль!",
     "Ошибка самоконтроля", "Самоконтроль: отключите кабели от входов",
     {kSelfHead, "\"Самоконтроль\"  -  НЕ НОРМА", ""}, 1},
    {"SelfTestMessageWithPercentShownAsItStands", gp_uir::MENU_SUBMENU_2_SELF, -1, sim::kWiringNone, 0,
     "100% %s %n норма", false, "Ждите, идет самоконтроль!", "Результат самоконтроля", "100% %s %n норма",
     {kSelfHead, "\"Самоконтроль\"  -  НОРМА", ""}, 1},
    {"SelfTestOtherDriverErrorFails", gp_uir::MENU_SUBMENU_2_SELF, -1, sim::kWiringNone, VI_ERROR_TMO, "", false,
     "Ждите, идет самоконтроль!", "Ошибка самоконтроля", "", {kSelfHead, "\"Самоконтроль\"  -  НЕ НОРМА", ""}, 1},
    {"SelfTestWithoutSessionFails", gp_uir::MENU_SUBMENU_2_SELF, -1, sim::kWiringNone, 0, "", true,
     "Ждите, идет самоконтроль!", "Ошибка самоконтроля", "Нет сеанса связи с модулем",
     {kSelfHead, "\"Самоконтроль\"  -  НЕ НОРМА", ""}, 0},
    {"OkOff2WiredPasses", gp_uir::MENU_SUBMENU_2_OK2, 1, 2, 0, "", false, "Ждите, идет проверка \"ОК отключен 2\"!",
     "Результат проверки \"ОК отключен 2\"", "Тест \"ОК отключен 2\": норма",
     {kOk2Head, "\"ОК отключен 2\"  -  НОРМА", ""}, 1},
    {"OkOff1UnwiredFails", gp_uir::MENU_SUBMENU_2_OK1, 1, sim::kWiringNone, 0, "", false,
     "Ждите, идет проверка \"ОК отключен 1\"!", "Ошибка проверки \"ОК отключен 1\"",
     "Тест \"ОК отключен 1\": не подключены КАЛИБР-S, КН1-1, КН2-2", {kOk1Head, "\"ОК отключен 1\"  -  НЕ НОРМА", ""},
     1},
    {"OkOff3WiredPasses", gp_uir::MENU_SUBMENU_2_OK3, 1, 3, 0, "", false, "Ждите, идет проверка \"ОК отключен 3\"!",
     "Результат проверки \"ОК отключен 3\"", "Тест \"ОК отключен 3\": норма",
     {"\"ОК отключен 3\"  -  " + kNow, "\"ОК отключен 3\"  -  НОРМА", ""}, 1},
    {"OkOff3RefusedIsSkipped", gp_uir::MENU_SUBMENU_2_OK3, 2, 3, 0, "", false, "", "", "",
     {"\"ОК отключен 3\" пропущен оператором", ""}, 0},
    {"OkOff1EnterAnswersNo", gp_uir::MENU_SUBMENU_2_OK1, 0, 1, 0, "", false, "", "", "",
     {"\"ОК отключен 1\" пропущен оператором", ""}, 0},
};

TEST_P(MenuChecks, WaitPanelPopupAndLogLines) {
  const MenuCheckCase& c = GetParam();
  module().wiring = c.wiring;
  module().selfTestReport = c.report;
  static const char* const calls[] = {"kivodrv_self_test", "kivodrv_testOK_off1", "kivodrv_testOK_off2",
                                      "kivodrv_testOK_off3"};
  // The calls table is indexed by this difference. So the four menu items must follow one another
  // in the order self-test, OK 1, OK 2, OK 3.
  const int check = c.item - gp_uir::MENU_SUBMENU_2_SELF;
  if (c.fault) sim::stand().failAlways(calls[check], c.fault);
  DeviceEntry& row0 = g->devices[0];
  const uint32_t session = row0.session;
  if (c.noSession) row0.session = 1;
  if (c.answer > 0)
    op.expectQuestion("Соедините при помощи кабелей SMA-SMA", c.answer, "ОК отключен " + std::to_string(check));
  else if (c.answer == 0)
    op.expectEnter("Соедините при помощи кабелей SMA-SMA", "ОК отключен " + std::to_string(check));
  std::string waitText;
  int waitVisible = 0;
  // The callback runs while the result popup is showing and samples the wait panel's text and
  // visibility at that moment.
  if (*c.title)
    op.expectMessage(c.text, c.title, [&] {
      ui::getCtrlVal(waitPanel, gp_uir::PANEL_TEXTMSG, waitText);
      ui::getPanelAttribute(waitPanel, ui::ATTR_VISIBLE, waitVisible);
    });
  ASSERT_TRUE(op.pickMenu(g->mainMenuBar, c.item));
  row0.session = session;
  // Every expected popup must have been used up by the menu check.
  EXPECT_EQ(op.pendingPopups(), 0u);
  if (*c.title) {
    EXPECT_EQ(asked.back().title, c.title);
    if (*c.text) {
      EXPECT_EQ(asked.back().text, c.text);
    }
    EXPECT_EQ(waitText, c.wait);
    EXPECT_EQ(waitVisible, 1);
  }
  int visibleAfter = -1;
  // Once the check is over, the wait panel must be hidden again.
  ui::getPanelAttribute(waitPanel, ui::ATTR_VISIBLE, visibleAfter);
  EXPECT_EQ(visibleAfter, 0);
  EXPECT_EQ(log(), c.lines);
  EXPECT_EQ(sim::stand().calls(calls[check]), c.calls);
  EXPECT_EQ(g->runBusy, 0);
}

INSTANTIATE_TEST_SUITE_P(Checks, MenuChecks, ::testing::ValuesIn(kMenuOutcomes),
                         [](const auto& info) { return std::string(info.param.what); });

// While runBusy is set, the menu's self-test does nothing.
TEST_F(Checks, AMenuCheckDuringAnAcquisitionOrAnotherCheckIsIgnored) {
  g->runBusy = 1;
  ASSERT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_SUBMENU_2_SELF));
  g->runBusy = 0;
  EXPECT_EQ(driverCalls(), 0u);
  // From the window's wiring question, the menu's self-test does not start.
  module().wiring = 1;
  tickOnly({kGroup, kOk1});
  // Picking the menu self-test from inside the window's wiring question must not start it. Only OK
  // 1's driver call is made.
  op.expectQuestion("Соедините", 1, "ОК отключен 1",
                    [this] { EXPECT_TRUE(op.pickMenu(g->mainMenuBar, gp_uir::MENU_SUBMENU_2_SELF)); });
  ASSERT_TRUE(start());
  EXPECT_EQ(sim::stand().calls("kivodrv_self_test"), 0u);
  EXPECT_EQ(sim::stand().calls("kivodrv_testOK_off1"), 1u);
}

}  // namespace
