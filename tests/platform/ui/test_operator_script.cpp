// The operator scripts: each verb's lines, what they do to the panels,
// controls, graphs and toolbar items they name, the checks they make, the
// lines they refuse, and scripts that talk to outside instruments through
// files. The fixtures are those of the tests of events, graphs, copied
// controls and toolbars.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../toolbar/toolbar_fixture.h"
#include "copies_fixture.h"
#include "events_fixture.h"
#include "graph_fixture.h"
#include "headless_fixture.h"
#include "test_resource.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/operator_script.h"
#include "util/clock.h"
#include "util/files.h"

using namespace ui;

namespace {

using uitest::seen;

// ---- actions, checks and bad lines ----

TEST_F(UiEvents, AScriptDrivesTheOperator) {
  // MAIN gets a menu bar so the script's menu line finds MENUBAR; the handle itself is not used.
  const int bar = loadMenuBar(main, uitest::resource(), "MENUBAR");
  (void)bar;
  std::string error;
  // The script is queued before any popup or event runs: the expect lines answer the confirm and
  // prompt calls below, the others fire once runUserInterface runs, and a line that does not load
  // fails the test with its error text.
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "# comment\n"
                                               "expect yes Прервать\n"
                                               "expect prompt Введите => 1.5\n"
                                               "press MAIN START\n"
                                               "edit MAIN NUM 8\n"
                                               "tick MAIN TREE 0 on\n"
                                               "menu MENUBAR M_FILE_QUIT\n"
                                               "after 2 choose MAIN RING 2\n"
                                               "check MAIN NUM = 8\n"
                                               "check MAIN RING #2 = шахматный\n"
                                               "check MAIN RING = 5\n",
                                               &error))
      << error;
  // The tree item is added after the script loaded but before the interface runs, so the tick line
  // finds item 0 when it fires.
  insertTreeItem(main, uitest::TREE, VAL_CHILD, -1, VAL_LAST, "Тест 1", 0);
  // Answered by the "expect yes" line, whose text appears in the message, so the call returns 1
  // without an operator.
  EXPECT_EQ(confirmPopup("Панель", "Прервать проверку?"), 1);
  std::string typed;
  // The "=> 1.5" of the prompt line is what the prompt returns as typed, with 1 as the result.
  EXPECT_EQ(promptPopup("Ввод", "Введите напряжение", typed, 0), 1);
  EXPECT_EQ(typed, "1.5");
  // Runs after the script's last action and ends the loop; runUserInterface then returns the 0
  // given to quitUserInterface.
  op.then([] { quitUserInterface(0); });
  EXPECT_EQ(runUserInterface(), 0);
  // Every scripted action was consumed while the interface ran.
  EXPECT_EQ(op.pendingActions(), 0u);
  int v = 0;
  getCtrlVal(main, uitest::NUM, v);
  EXPECT_EQ(v, 8);
  getCtrlVal(main, uitest::RING, v);
  EXPECT_EQ(v, 5);
  // The first callback call recorded is the commit from "press MAIN START".
  EXPECT_EQ(seen().front().event, EVENT_COMMIT);
}

TEST_F(UiEvents, AScriptChecksTheActiveControl) {
  // START is active before the script runs, so the first check passes.
  setActiveCtrl(main, uitest::START);
  // runScript hands back the failed lines, so the passing checks leave no entry.
  const std::vector<std::string> failures = runScript(
      "check active MAIN START\n"
      "edit MAIN DBL 0.25\n"
      "check active MAIN NUM\n"
      "check active DLG OK\n");
  // Another control there, or none, is a failure.
  ASSERT_EQ(failures.size(), 2u);
  // The edit left DBL active, so the check of NUM fails naming DBL; DLG was only loaded, and the
  // last check finds no active control there.
  EXPECT_NE(failures[0].find("check active MAIN NUM (found DBL)"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("check active DLG OK (found none)"), std::string::npos) << failures[1];
}

TEST_F(UiEvents, AScriptChecksPanelAndControlAttributesAndTheNthPanelOfAConstant) {
  // A second panel of the same constant: MAIN and MAIN@1 name the first loaded, MAIN@2 this one.
  const int second = loadPanel(0, uitest::resource(), "MAIN");
  ASSERT_GT(second, 0);
  setPanelAttribute(second, ATTR_TITLE, std::string("Вторая"));
  displayPanel(main);
  setCtrlAttribute(main, uitest::START, ATTR_BACK_COLOR, 0xFF0000);
  setCtrlAttribute(main, uitest::NUM, ATTR_DIMMED, 1);
  const std::vector<std::string> failures = runScript(
      "check MAIN :title = Главная\n"
      "check MAIN@2 :title = Вторая\n"
      "check MAIN@1 :shown = 1\n"
      "check MAIN@2 :shown = 0\n"
      "check MAIN :width = 500\n"
      "check MAIN START :label = С Т А Р Т\n"
      "check MAIN START :color = 0xFF0000\n"
      "check MAIN NUM :dimmed = 1\n"
      "check MAIN NUM :visible = 1\n"
      // the failing ones name what they found
      "check MAIN@2 :title = Главная\n"
      "check MAIN START :color = 0x66CC00\n"
      "check MAIN@3 :shown = 1\n");
  // Only the three last lines fail: a failed check quotes what it found, and MAIN@3, naming no
  // panel, is reported by that name.
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("(found \"Вторая\")"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("(found \"0xFF0000\")"), std::string::npos) << failures[1];
  EXPECT_NE(failures[2].find("MAIN@3"), std::string::npos) << failures[2];
}

TEST_F(UiEvents, AProgramsOwnLoopWaitsForTheOperatorAndLearnsWhenNoInputCanCome) {
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  // With the fake clock each rest of waitForOperator is counted by fake.slept() instead of passing
  // in real time; setClock(nullptr) puts the clock back at the end.
  util::FakeClock fake(2030, 1, 1);
  util::setClock(&fake);
  int idles = 0;
  op.onIdle([&] { ++idles; });
  bool closed = false;
  // No script is loaded here, so this then action is the only input the operator holds.
  op.then([&] { closed = true; });
  // A loop of the program's own (events, a rest, again): the rest is where
  // the script's next action fires.
  int rounds = 0;
  // The cap of 100 rounds ends the test if the then action never fires.
  while (!closed && rounds < 100) {
    processSystemEvents();
    // True while the operator may still act; each call rests 0.02 s on the fake clock.
    ASSERT_TRUE(waitForOperator(0.02));
    ++rounds;
  }
  EXPECT_TRUE(closed);
  EXPECT_GE(idles, 1);
  // With the script ended and no timer, no input can ever come: the loop
  // is told so instead of spinning for ever, and the script is told why.
  EXPECT_FALSE(waitForOperator(0.02));
  // Only the rounds' rests count: after 3 rounds slept() is 0.06, so the final call that returned
  // false did not rest; 1e-9 covers the floating-point sum.
  EXPECT_NEAR(fake.slept(), 0.02 * rounds, 1e-9);  // each round rested on the clock
  util::setClock(nullptr);
  // The refused wait is also reported to the script's failure callback.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("no action left"), std::string::npos) << failures[0];
}

TEST_F(UiEvents, ABadScriptLineIsNamedAndNothingIsTaken) {
  const std::pair<const char*, const char*> cases[] = {
      {"expect sometimes x\n", "line 2"},
      {"press MAIN\n", "line 2"},
      {"\n\ntick MAIN TREE 0 maybe\n", "line 4"},
      {"after x press MAIN START\n", "line 2"},
      {"expect prompt no arrow\n", "line 2"},
      {"dance MAIN\n", "line 2"},
      {"check active MAIN\n", "line 2"},
      {"check active MAIN START = 1\n", "line 2"},
      {"check MAIN :colour = 1\n", "line 2"},
      {"check MAIN START :size = 1\n", "line 2"},
  };
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(headless::loadOperatorScriptText(op, std::string("expect message a\n") + text, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << error;
  }
  // The valid first line was not queued either: a script with one bad line is taken whole or not
  // at all.
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(op.pendingActions(), 0u);
}

TEST_F(UiEvents, ARefusedScriptedActionIsAFailure) {
  // START is dimmed, so the press is refused and reported as a failure that says so.
  setCtrlAttribute(main, uitest::START, ATTR_DIMMED, 1);
  const std::vector<std::string> failures = runScript("press MAIN START\ncheck MAIN NUM = 6\n");
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("dimmed"), std::string::npos);
  // The check fails naming the 5 that NUM holds.
  EXPECT_NE(failures[1].find("found \"5\""), std::string::npos) << failures[1];
}

// ---- scripts that talk to outside instruments through files ----

std::filesystem::path instrumentDir() {
  // The directory is named with the process id, so test processes running at once do not share
  // instrument files.
  return std::filesystem::temp_directory_path() / ("ui_script_" + std::to_string(::getpid()));
}

// Shows three readings one after another, each until the operator has typed
// it; between readings the instrument shows nothing.  A wiring question
// comes first.
std::vector<int> typedReadings;
// What bench.txt held once the wiring question was answered, or "(none)" if it could not be read.
std::string benchSeen;
// The panel whose NUM the instrument polls; the test sets it before the press.
int seenPanel = 0;

// Acts only on commit: asks the wiring question, reads bench.txt, then for k = 1 to 3 writes k to
// reading.txt, polls up to 100 rounds until NUM shows k, logs what NUM held, and deletes the file.
int ReadingRun(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  const auto reading = instrumentDir() / "reading.txt";
  confirmPopup("Стенд", "Подключите кабель");
  benchSeen = util::readFile(instrumentDir() / "bench.txt").value_or("(none)");
  for (int k = 1; k <= 3; ++k) {
    // Written atomically, so a script watching for the file never reads it half written.
    util::writeFileAtomic(reading, std::to_string(k) + "\n");
    int v = 0;
    for (int polls = 0; polls < 100 && v != k; ++polls) {
      processSystemEvents();
      getCtrlVal(seenPanel, uitest::NUM, v);
    }
    typedReadings.push_back(v);
    // Removing the file and processing one more round of events gives the script a moment with no
    // reading shown before the next one appears.
    std::filesystem::remove(reading);
    processSystemEvents();
  }
  return 0;
}

TEST_F(UiEvents, AScriptTypesEachNewReadingOnceAndActsOnAnswering) {
  std::filesystem::remove_all(instrumentDir());
  std::filesystem::create_directories(instrumentDir());
  typedReadings.clear();
  seenPanel = main;
  installCtrlCallback(main, uitest::START, ReadingRun, nullptr);
  const std::string d = instrumentDir().string();
  std::string error;
  // In "cable\\tin" the script gets a backslash and t, which the write verb stores as a tab;
  // "<path" edits NUM with the file's text, and each of the three identical when lines waits for
  // its own appearance of reading.txt.
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "press MAIN START\n"
                                               "expect yes кабель => write " + d + "/bench.txt cable\\tin\n"
                                               "when appears " + d + "/reading.txt edit MAIN NUM <" + d + "/reading.txt\n"
                                               "when appears " + d + "/reading.txt edit MAIN NUM <" + d + "/reading.txt\n"
                                               "when appears " + d + "/reading.txt edit MAIN NUM <" + d + "/reading.txt\n",
                                               &error))
      << error;
  op.then([] { quitUserInterface(0); });
  EXPECT_EQ(runUserInterface(), 0);
  // The answer's write had finished before confirmPopup returned, since the callback read the file
  // right after.
  EXPECT_EQ(benchSeen, "cable\tin") << "written before the program went on";
  // Each line took one reading: none was typed twice into the same step.
  EXPECT_EQ(typedReadings, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(op.pendingActions(), 0u);
  EXPECT_TRUE(op.failures().empty());
  // The instrument directory is removed again so the next run starts with none.
  std::filesystem::remove_all(instrumentDir());
}

TEST_F(UiEvents, BadInstrumentLinesAreNamed) {
  for (const char* text : {"when exists f press MAIN START\n", "when appears\n", "edit MAIN NUM <\n", "write\n",
                           "expect yes x => dance\n"}) {
    std::string error;
    EXPECT_FALSE(headless::loadOperatorScriptText(op, text, &error)) << text;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  EXPECT_EQ(op.pendingActions(), 0u);
}

TEST_F(UiEvents, AReadingFileThatIsGoneIsAFailure) {
  // A missing file is not caught when the script loads; the edit fails as it runs, with "cannot
  // read".
  const std::vector<std::string> failures = runScript("edit MAIN NUM </nonexistent/reading.txt\n");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("cannot read"), std::string::npos) << failures[0];
}

// ---- panels, graphs, copies and toolbar items ----

TEST_F(UiEvents, AScriptDragsBordersAndMovesPanels) {
  uitest::geometrySeen().clear();
  // The panel callback records the geometry each event finds, showing the panel already resized or
  // moved when its event comes.
  installPanelCallback(main, uitest::RecordGeometry, nullptr);
  std::string error;
  // The third number of resize becomes the height and the second of move the left, as the two
  // checks read back.
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "resize MAIN 40 40 300 450\n"
                                               "move MAIN 5 6\n"
                                               "check MAIN :height = 300\n"
                                               "check MAIN :left = 6\n",
                                               &error))
      << error;
  op.then([] { quitUserInterface(0); });
  EXPECT_EQ(runUserInterface(), 0);
  // One size event then one move event, in the order of the script's lines.
  ASSERT_EQ(uitest::geometrySeen().size(), 2u);
  EXPECT_EQ(uitest::geometrySeen()[0].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(uitest::geometrySeen()[1].event, EVENT_PANEL_MOVE);
  // A wrong count of numbers or one that is no number is refused when the script loads.
  for (const char* bad : {"resize MAIN 1 2 3\n", "move MAIN 1\n", "resize MAIN 1 2 3 x\n", "move MAIN 1 2 3\n"})
    EXPECT_FALSE(headless::loadOperatorScriptText(op, bad, &error)) << bad;
}

TEST_F(UiGraph, ScriptLinesPressMoveReleaseAndType) {
  std::string error;
  // Each of these lines is malformed and refused when loaded, before any panel exists.
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "graph drag P G 1 2\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "graph press P G 1\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "key P G sideways\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "mouse P G hover 1 2\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "mouse P G left 1 2 alt\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "check P G annotation one contains x\n", &error));
  // Controls made at run time have no constant: a resource panel is named.
  Resource res;
  // A resource panel with a graph constant G, which script lines can name as P G.
  res.panels.push_back({.constant = "P", .title = "П", .height = 200, .width = 300});
  res.panels[0].controls.push_back({.constant = "G", .kind = Kind::Graph, .top = 0, .left = 0, .width = 200, .height = 100});
  const int p = loadPanel(0, res, "P");
  displayPanel(p);
  const int g = ctrlId(p, "G");
  // Both axes run 0 to 10, so the script's positions and the recorded cursor are in the same
  // units.
  setAxisRange(p, g, 0, 10, 0, 10);
  installCtrlCallback(p, g, uigraph::RecordGraph, nullptr);
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "graph press P G 2 3\n"
                                               "graph move P G 4.5 5\n"
                                               "graph release P G\n"
                                               "key P G 0xE00\n",
                                               &error))
      << error;
  while (op.pendingActions() > 0) waitForOperator(0);
  // Press gives a click then a value change at 2,3; the move changes the value at 4.5,5; release
  // commits; the key arrives with the cursor unchanged; click rows are zeroed as pixel rows.
  const std::vector<uigraph::Event> want = {{EVENT_LEFT_CLICK, 0, 2, 3},
                                   {EVENT_VAL_CHANGED, 0, 2, 3},
                                   {EVENT_VAL_CHANGED, 0, 4.5, 5},
                                   {EVENT_COMMIT, 0, 4.5, 5},
                                   {EVENT_KEYPRESS, VAL_PAGE_DOWN_VKEY, 4.5, 5}};
  EXPECT_EQ(uigraph::withoutClickRows(), want);
}

// What a callback reads of the mouse: a scripted click's button is down
// while the callback runs its first steps and up once it has processed
// events; a button pressed and held makes each round of a callback's own
// event processing the moment of the script's next action, so that a loop
// that follows the mouse sees every drag point, then the release.
int clickRows[3];
// One entry per round of the callback's loop: the pointer's column and whether the left button
// reads down.
std::vector<std::pair<int, int>> loopSaw;  // pointer x and left button, per round of the loop
// On a click the callback logs the event row less the pointer's row in the control, which leaves
// the control's top: with top 20 and a click at row 50 of the control, d1 is 70 and 70 - 50 = 20.
int MouseReader(int panel, int ctrl, int event, void*, int d1, int d2) {
  if (event != EVENT_LEFT_CLICK && event != EVENT_RIGHT_CLICK) return 0;
  int x = 0, y = 0, left = 0, right = 0, keys = 0;
  getRelativeMouseState(panel, ctrl, x, y, left, right, keys);
  clickRows[0] = d1 - y;  // the event's panel row against the control's row
  // Left counts 1 and right 2, so 3 would mean both buttons down.
  clickRows[1] = left + 2 * right;
  clickRows[2] = keys;
  loopSaw.clear();
  (void)d2;
  // Follows the mouse until both buttons are up; each processSystemEvents round is where the
  // script's next action fires.
  while (left || right) {
    processSystemEvents();
    getRelativeMouseState(panel, ctrl, x, y, left, right, keys);
    loopSaw.push_back({x, left});
  }
  return 0;
}

TEST_F(UiGraph, ScriptedClicksAndDragsReachACallbackThatFollowsTheMouse) {
  Resource res;
  res.panels.push_back({.constant = "P", .title = "П", .height = 300, .width = 400});
  res.panels[0].controls.push_back({.constant = "G", .kind = Kind::Graph, .top = 20, .left = 30, .width = 200, .height = 100});
  const int p = loadPanel(0, res, "P");
  displayPanel(p);
  const int g = ctrlId(p, "G");
  installCtrlCallback(p, g, MouseReader, nullptr);
  std::string error;
  // A right click at column 10 and half the control's height, with ctrl and shift held, which the
  // callback reads as the menu-key and shift modifiers.
  ASSERT_TRUE(headless::loadOperatorScriptText(op, "mouse P G right 10 50% ctrl shift\n", &error)) << error;
  while (op.pendingActions() > 0) waitForOperator(0);
  EXPECT_EQ(clickRows[0], 20) << "eventData1 is the row of the panel";
  EXPECT_EQ(clickRows[1], 2) << "the right button reads down in the callback";
  EXPECT_EQ(clickRows[2], VAL_MENUKEY_MODIFIER | VAL_SHIFT_MODIFIER);
  // The button is already up after the first round, so the loop logs once.
  EXPECT_EQ(loopSaw.size(), 1u) << "up at the first round";

  // The press starts the callback; each drag and the release then fire in one round of its loop.
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "mouse P G press 10 10\n"
                                               "mouse P G drag 40 10\n"
                                               "mouse P G drag 70 10\n"
                                               "mouse P G release 70 10\n",
                                               &error))
      << error;
  while (op.pendingActions() > 0) waitForOperator(0);
  EXPECT_EQ(clickRows[1], 1);
  // Script columns count from the plot area while the callback reads columns from the control's
  // edge, so a drag to 40 reads as the plot area's left plus 40.
  const int left = plotAreaOf(*graphOf(p, g), 200, 100).left;
  const std::vector<std::pair<int, int>> want = {{left + 40, 1}, {left + 70, 1}, {left + 70, 0}};
  EXPECT_EQ(loopSaw, want);
  EXPECT_TRUE(op.failures().empty());
}

TEST_F(Copies, ScriptVerbsTakeNumberedNames) {
  setCtrlAttribute(arm2, chB, ATTR_ON_COLOR, 0x00FF00);
  setCtrlAttribute(arm2, chB, ATTR_OFF_COLOR, 0xC0FFC0);
  // CH:1 and CH:2 name the first and second CH copy on a panel; ARM:2 and ARM@2 both name the
  // second ARM.
  const std::vector<std::string> failures = runScript(
      "press ARM:2 CH:2\n"
      "edit ARM@2 CH:1 1\n"
      "check ARM:2 CH:1 = 1\n"
      "check ARM:2 CH:2 = 0\n"
      "check ARM:2 CH:2 :oncolor = 0x00FF00\n"
      "check ARM:2 CH:2 :offcolor = 0xC0FFC0\n"
      "check ARM:1 CH:1 = 0\n"
      "drag ARM:2 SPLITTER:1 70 2 70 52\n"
      "check ARM:2 SPLITTER:1 :top = 50\n"
      // a name that names nothing is a refused action or a failed check
      "press ARM:2 CH:3\n"
      "check ARM:3 CH:1 = 0\n");
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("press ARM:2 CH:3"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("check ARM:3 CH:1"), std::string::npos) << failures[1];
  std::vector<std::pair<int, int>> got;
  for (const uicopies::Heard& h : uicopies::heard())
    if (h.event == EVENT_COMMIT || h.event == EVENT_DROPPED) got.emplace_back(h.ctrl, h.event);
  // The press commits chB, the edit commits chA and the drag drops the splitter copy; ARM:2 holds
  // only two CH copies, so CH:3 names nothing.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{chB, EVENT_COMMIT}, {chA, EVENT_COMMIT}, {handle, EVENT_DROPPED}}));
  // ARM:1's copy of CH heard nothing, even though its check ran.
  for (const uicopies::Heard& h : uicopies::heard()) EXPECT_EQ(h.panel, arm2) << "every action was on the second ARM";
}

TEST_F(Toolbar, ScriptsPressCheckAndPickFromPullDowns) {
  const int tb = strip({{toolbar::ITEM_COMMAND_BUTTON, 50}, {toolbar::ITEM_COMMAND_BUTTON, 50},
                        {toolbar::ITEM_TOGGLE_BUTTON, 18}, {toolbar::ITEM_MENU_BUTTON, 18},
                        {toolbar::ITEM_TEXT_BUTTON, 30}});
  // Two items share a tip: the first shown, enabled one is pressed.
  toolbar::setItemAttribute(tb, 1, toolbar::ITEM_ATTR_TOOLTIP, std::string("Пуск"));
  // Item 1 is hidden by the next line, so "tool HOST Пуск" presses item 2, the first shown and
  // enabled one with that tip.
  toolbar::setItemAttribute(tb, 2, toolbar::ITEM_ATTR_TOOLTIP, std::string("Пуск"));
  toolbar::activateItem(tb, 1, 0, 1);
  // A tip with a line break, named in the script as "two\\nlines".
  toolbar::setItemAttribute(tb, 3, toolbar::ITEM_ATTR_TOOLTIP, std::string("two\nlines"));
  const int bar1 = ui::loadMenuBar(0, tbtest::resource(), "PULL");
  const int bar2 = ui::loadMenuBar(0, tbtest::resource(), "PULL");
  // Items 4 and 5 pull down the first and second PULL bar, which the script names PULL and PULL@2.
  toolbar::setPulldownMenu(tb, 4, bar1, 2);
  toolbar::setPulldownMenu(tb, 5, bar2, 2);
  ui::setMenuBarAttribute(bar2, ui::menuItemId(bar2, "PULL_M_B"), ui::ATTR_CHECKED, 1);
  // Item 5 is dimmed, so its tip5 check passes and picking from its pull-down is refused.
  toolbar::setItemAttribute(tb, 5, toolbar::ITEM_ATTR_DIMMED, 1);
  const std::vector<std::string> failures = runScript(
      "check tool HOST Пуск = hidden\n"
      "tool HOST Пуск\n"
      "tool HOST two\\nlines\n"
      "check tool HOST two\\nlines = on\n"
      "check tool HOST tip5 = dimmed\n"
      "menu PULL PULL_M_A\n"
      "check menu PULL@2 PULL_M_B :checked = 1\n"
      "menu PULL@2 PULL_M_A\n");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("menu PULL@2"), std::string::npos) << "a dimmed item's pull-down is out of reach";
  // The first recorded call is item 2's press and the last is toggle item 3.
  ASSERT_GE(tbtest::calls().size(), 2u);
  EXPECT_EQ(tbtest::calls()[0].position, 2);
  EXPECT_EQ(tbtest::calls().back().position, 3);
  // Only the pick from the first bar reached Pick.
  ASSERT_EQ(tbtest::picks().size(), 1u);
  EXPECT_EQ(tbtest::picks()[0], ui::menuItemId(bar1, "PULL_M_A"));
}

}  // namespace
