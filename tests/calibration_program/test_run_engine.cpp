// The check run: the walk over the ticked items, header and verdict lines,
// verdict images, the operator's stop and the reset button.
#include <gtest/gtest.h>

#include "common.h"
#include "pkivo_fixture.h"
#include "ui/model.h"
#include "util/clock.h"

namespace {

// Check procedures of the test's own tree.
int calls = 0;
// Returns 1 only once a stop has been asked (StopFlag is 1); during a run it returns 0 so the walk
// goes on to the next ticked item.
std::int32_t Passes(CheckNode*) {
  ++calls;
  return StopFlag == 1 ? 1 : 0;
}
// Marks its own node failed, which the run shows as image 1 on the item and carries up to the
// group and CheckRoot. Its return value follows StopFlag just as Passes does.
std::int32_t Fails(CheckNode* n) {
  ++calls;
  n->failed = 1;
  return StopFlag == 1 ? 1 : 0;
}
// Returns 1 whatever StopFlag holds, so the run treats the check as ended early and writes
// "прерван" lines.
std::int32_t EndsTheRun(CheckNode*) {
  ++calls;
  return 1;  // as after "Нет" to a wiring question
}
// Repeats until a stop is asked, as a check with "Цикл." ticked does.
std::int32_t Repeats(CheckNode*) {
  // Only the operator's stop ends this loop. Each TickProgress_ call gives the test's
  // op.afterCalls hooks their chance to press the button.
  ++calls;
  while (StopFlag == 0) TickProgress_(1, 2);
  return 1;
}

// Each test builds its own check tree under CheckRoot, ticks items in MP_TEST, presses the
// start/stop button and reads back the log lines and item images.
class RunEngine : public PkivoTest {
 protected:
  // Base setup comes first and the counter is cleared for each test. LoadPanels must return 0, or
  // the test is abandoned by ASSERT. MP is shown, and the fake clock is installed so every stamp
  // equals kStamp.
  void SetUp() override {
    PkivoTest::SetUp();
    calls = 0;
    ASSERT_EQ(LoadPanels(), 0);
    ui::displayPanel(MP);
    util::setClock(&clock);
  }
  // The clock is unhooked before base teardown so util keeps no pointer to this fixture's member
  // clock after the fixture is gone.
  void TearDown() override {
    util::setClock(nullptr);
    PkivoTest::TearDown();
  }
  // Group "Проверка" (item 0) with checks at items 1.. from the given procedures.
  void buildTree(std::vector<CheckProc> procs) {
    // One node serves as a template. The group is added with no procedure, then each check gets a
    // new name and its procedure. buildTree({Passes, Fails}) gives the group at item 0, "Проверка
    // 1" at item 1 and "Проверка 2" at item 2.
    CheckNode t;
    t.name = "Проверка";
    CheckNode* group = AddCheckNode(&CheckRoot, t, nullptr);
    int n = 1;
    for (CheckProc p : procs) {
      t.name = "Проверка " + std::to_string(n++);
      AddCheckNode(group, t, p);
    }
    // Puts the finished tree into MP_TEST; it must follow every AddCheckNode call for the items to
    // match the numbering above.
    InsertTreeItems(&CheckRoot);
  }
  void tick(std::initializer_list<int> items) {
    // Ticking sets the item's mark state to 1; the run only visits marked items.
    for (int i : items) ui::setTreeItemAttribute(MP, uir::MP_TEST, i, ui::ATTR_MARK_STATE, 1);
  }
  // The image index an item got from the run: 0 after a pass, 1 after a failure or an end, -1 when
  // it has not been run.
  int image(int item) {
    int v = 0;
    ui::getTreeItemAttribute(MP, uir::MP_TEST, item, ui::ATTR_IMAGE_INDEX, v);
    return v;
  }
  std::string buttonLabel() {
    std::string s;
    ui::getCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_TEXT, s);
    return s;
  }
  // True when the press was accepted by the operator model.
  bool start() { return op.press(MP, uir::MP_STARTSTOP); }

  // The fixed time of this clock is what kStamp spells out, so every header and verdict line
  // carries the same stamp.
  util::FakeClock clock{2026, 12, 16, 8, 0, 0};
};

const std::string kStamp = "12-16-2026 08:00:00";

// Each check writes a header line, two blanks, its verdict and two more blanks. The group's
// verdict follows one extra blank line, giving sixteen lines for two checks.
TEST_F(RunEngine, APassedAndAFailedCheckGiveTheirLinesAndTheGroupFails) {
  buildTree({Passes, Fails});
  tick({0, 1, 2});
  ASSERT_TRUE(start());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                       "*** Проверка 1 ********************  " + kStamp + "  ***",
                       "",
                       "",
                       "*** \"Проверка 1\" - НОРМА ********************  " + kStamp + "  ***",
                       "",
                       "",
                       "*** Проверка 2 ********************  " + kStamp + "  ***",
                       "",
                       "",
                       "*** \"Проверка 2\" - НЕ НОРМА *****************  " + kStamp + "  ***",
                       "",
                       "",
                       "",
                       "*** \"Проверка\" - НЕ НОРМА *****************  " + kStamp + "  ***",
                       "",
                       "",
                   }));
  EXPECT_EQ(image(0), 1);
  EXPECT_EQ(image(1), 0);
  EXPECT_EQ(image(2), 1);
  EXPECT_EQ(CheckRoot.failed, 1);
  EXPECT_EQ(StopFlag, 1);
  EXPECT_EQ(buttonLabel(), "СТАРТ");
  int colour = 0;
  ui::getCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_LABEL_COLOR, colour);
  EXPECT_EQ(colour, 0x000080);

  // A second run clears the images first and the group's failure with it.
  ui::setTreeItemAttribute(MP, uir::MP_TEST, 2, ui::ATTR_MARK_STATE, 0);
  ASSERT_TRUE(start());
  EXPECT_EQ(image(0), 0);
  EXPECT_EQ(image(2), -1);
}

// With no mark at all the run shows the message once with its title, writes no line, changes no
// image and leaves the button reading "СТАРТ".
TEST_F(RunEngine, NothingTickedSaysSoOnceAndWritesNothing) {
  buildTree({Passes});
  op.expectMessage("Отсутствуют выбранные тесты.", "Сообщение оператору");
  ASSERT_TRUE(start());
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(image(0), -1);
  EXPECT_EQ(buttonLabel(), "СТАРТ");
}

// The group alone is ticked, so the message is shown and no procedure runs. The group still gets a
// verdict: four lines, with "НОРМА" second after one blank.
TEST_F(RunEngine, ATickedGroupWithNoTickedCheckSaysSoAndPasses) {
  buildTree({Passes});
  tick({0});
  op.expectMessage("Отсутствуют выбранные тесты.");
  ASSERT_TRUE(start());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(image(0), 0);
  ASSERT_EQ(logLines().size(), 4u);
  EXPECT_EQ(logLines()[1], "*** \"Проверка\" - НОРМА ********************  " + kStamp + "  ***");
}

// A ticked check under an unticked group is not reached, because the walk does not go below an
// unmarked group.
TEST_F(RunEngine, ACheckUnderAnUntickedGroupNeverRuns) {
  buildTree({Passes});
  tick({1});
  op.expectMessage("Отсутствуют выбранные тесты.");
  ASSERT_TRUE(start());
  EXPECT_EQ(calls, 0);
}

TEST_F(RunEngine, AProcedureThatEndsTheRunStopsEverythingAfterIt) {
  buildTree({EndsTheRun, Passes});
  tick({0, 1, 2});
  ASSERT_TRUE(start());
  EXPECT_EQ(calls, 1);
  const auto lines = logLines();
  EXPECT_EQ(lines[3], "*** \"Проверка 1\" прерван ********************  " + kStamp + "  ***");
  EXPECT_EQ(lines[7], "*** \"Проверка\" прерван ********************  " + kStamp + "  ***");
  EXPECT_EQ(image(1), 1);
  EXPECT_EQ(image(2), -1);
}

// The queued answers are used in press order. The first press gets "Нет" and StopFlag stays 0; the
// second gets "Да". Since Repeats returns only after the stop, Passes never runs and calls stays
// 1.
TEST_F(RunEngine, TheOperatorStopsARepeatingCheckWithTheStartButton) {
  buildTree({Repeats, Passes});
  tick({0, 1, 2});
  // While the check repeats: "Нет" leaves the run going, "Да" stops it.
  op.afterCalls(5, [this] {
    EXPECT_EQ(buttonLabel(), "СТОП");
    EXPECT_TRUE(start());
    EXPECT_EQ(StopFlag, 0);
  });
  op.afterCalls(5, [this] {
    EXPECT_TRUE(start());
    EXPECT_EQ(buttonLabel(), "СТАРТ");
    // The walk still unwinds: another press starts nothing.
    EXPECT_TRUE(start());
  });
  op.expectNo("Прервать проверку?");
  op.expectYes("Прервать проверку?");
  ASSERT_TRUE(start());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(logLines()[3], "*** \"Проверка 1\" прерван ********************  " + kStamp + "  ***");
  EXPECT_EQ(StopFlag, 1);
}

// After reset, CIKL is 0, FARAM and TYPE are 1 and the selection index is -1. The group's mark is
// cleared but its child's is not, and the one protocol line written before the press remains.
TEST_F(RunEngine, ResetBringsThePanelBackAndUnticksTheTopItems) {
  buildTree({Passes});
  tick({0, 1});
  ui::setCtrlVal(MP, uir::MP_CIKL, 1);
  ui::setCtrlVal(MP, uir::MP_FARAM, 77);
  ui::setCtrlVal(MP, uir::MP_TYPE, 5);
  ui::setCtrlIndex(MP, uir::MP_TEST, 1);
  prot_write("строка");
  ASSERT_TRUE(op.press(MP, uir::MP_RESET));
  int cikl = 1, faram = 0, type = 0, mark0 = 1, mark1 = 0, index = 0;
  ui::getCtrlVal(MP, uir::MP_CIKL, cikl);
  ui::getCtrlVal(MP, uir::MP_FARAM, faram);
  ui::getCtrlVal(MP, uir::MP_TYPE, type);
  ui::getTreeItemAttribute(MP, uir::MP_TEST, 0, ui::ATTR_MARK_STATE, mark0);
  ui::getTreeItemAttribute(MP, uir::MP_TEST, 1, ui::ATTR_MARK_STATE, mark1);
  ui::getCtrlIndex(MP, uir::MP_TEST, index);
  EXPECT_EQ(cikl, 0);
  EXPECT_EQ(faram, 1);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(mark0, 0);
  EXPECT_EQ(mark1, 1) << "only the top-level items lose their marks";
  EXPECT_EQ(index, -1);
  EXPECT_EQ(logLines().size(), 1u) << "the protocol box keeps its lines";
}

}  // namespace
