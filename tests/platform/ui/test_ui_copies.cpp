// Controls copied at run time onto other panels, the operator's names for
// panels and controls that exist more than once, splitters dragged with the
// mouse, and the digital display of slides.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "copies_fixture.h"
#include "headless_fixture.h"
#include "ui/model.h"

using namespace ui;

namespace {

using uicopies::CH;
using uicopies::GO;
using uicopies::Heard;
using uicopies::heard;
using uicopies::KNOB;
using uicopies::SPLITTER;

// A bare name picks the first made; ":n" or "@n" picks the nth, counted from 1. Zero, an empty or
// non-numeric suffix, a negative count and a count past the copies that exist are all refused.
TEST_F(Copies, NamesWithANumberCountPanelsAndControlsInTheOrderMade) {
  EXPECT_EQ(op.panel("ARM"), arm1) << "the first shown";
  EXPECT_EQ(op.panel("ARM:2"), arm2);
  EXPECT_EQ(op.panel("ARM@2"), arm2);
  EXPECT_EQ(op.panel("ARM:1"), arm1);
  for (const char* bad : {"ARM:3", "ARM:0", "ARM:", "ARM:x", "ARM:-1", "IMAGES:2"})
    EXPECT_EQ(op.panel(bad), UI_ERR_PANEL) << bad;
  EXPECT_EQ(op.ctrl(arm2, "CH"), chA);
  EXPECT_EQ(op.ctrl(arm2, "CH:1"), chA);
  EXPECT_EQ(op.ctrl(arm2, "CH:2"), chB);
  EXPECT_EQ(op.ctrl(arm2, "SPLITTER:1"), handle);
  // A suffix with trailing characters ("2x") or a name with nothing before the colon is refused
  // like an unknown name.
  for (const char* bad : {"CH:3", "CH:0", "CH:", ":1", "KNOB", "CH:2x"})
    EXPECT_EQ(op.ctrl(arm2, bad), UI_ERR_CONTROL) << bad;
  // An unknown panel handle is reported as a panel error before any control name is looked at.
  EXPECT_EQ(op.ctrl(-5, "CH"), UI_ERR_PANEL);
  // A discarded copy gives up its number: the next one moves up.
  ASSERT_EQ(discardCtrl(arm2, chA), 0);
  // After CH:1 is discarded, CH:2 is renumbered CH:1, so the numbers stay contiguous from 1.
  EXPECT_EQ(op.ctrl(arm2, "CH:1"), chB);
  EXPECT_EQ(op.ctrl(arm2, "CH:2"), UI_ERR_CONTROL);
}

// The three expected records are the press, the release and the moved result, in that order.
TEST_F(Copies, ADraggedSplitterHearsDragDropAndDroppedWithThePointerAndMoves) {
  // The splitter lies across at top 0, left 65, 60 x 6: pressed at (70, 3),
  // released 40 pixels lower and 5 to the right.
  ASSERT_TRUE(op.drag(arm2, handle, 70, 3, 75, 43));
  const std::vector<Heard> want = {
      {arm2, handle, EVENT_DRAG, 3, 70, 70, 3, 5, 3},
      {arm2, handle, EVENT_DROP, 43, 75, 75, 43, 10, 43},
      // it went down as far as the pointer did, and only down
      {arm2, handle, EVENT_DROPPED, 43, 75, 75, 43, 10, 3},
  };
  EXPECT_EQ(heard(), want);
  int top = -1, left = -1;
  getCtrlAttribute(arm2, handle, ATTR_TOP, top);
  getCtrlAttribute(arm2, handle, ATTR_LEFT, left);
  // The splitter moved 43 - 3 = 40 pixels, from top 0 to 40; a lying splitter ignores the 5-pixel
  // sideways move, so left stays 65.
  EXPECT_EQ(top, 40);
  EXPECT_EQ(left, 65);
  // It stays inside the client area: 200 high, so its top is at most 194.
  ASSERT_TRUE(op.drag(arm2, handle, 66, 41, 66, 900));
  getCtrlAttribute(arm2, handle, ATTR_TOP, top);
  EXPECT_EQ(top, 194);
  // The press is at y 195 because the splitter now spans 194 to 199; dragging far above clamps its
  // top at 0.
  ASSERT_TRUE(op.drag(arm2, handle, 66, 195, 66, -300));
  getCtrlAttribute(arm2, handle, ATTR_TOP, top);
  EXPECT_EQ(top, 0);
  // A standing splitter moves sideways.
  setCtrlAttribute(arm2, handle, ATTR_WIDTH, 6);
  setCtrlAttribute(arm2, handle, ATTR_HEIGHT, 60);
  ASSERT_TRUE(op.drag(arm2, handle, 67, 10, 97, 80));
  getCtrlAttribute(arm2, handle, ATTR_TOP, top);
  getCtrlAttribute(arm2, handle, ATTR_LEFT, left);
  EXPECT_EQ(top, 0);
  // It moves by the horizontal change only: 65 + (97 - 67) = 95, while top stays 0 despite the
  // 70-pixel vertical move.
  EXPECT_EQ(left, 95);
}

TEST_F(Copies, ADragThePersonCouldNotMakeIsRefused) {
  struct Case {
    const char* what;
    int panel, ctrl, fromX, fromY;
  };
  // The copy is placed at 100, 100, so the case's press at 101, 101 lands on it and only its
  // dimming can refuse the drag.
  const int dimmedHandle = duplicateCtrl(images, SPLITTER, arm2, "", 100, 100);
  setCtrlAttribute(arm2, dimmedHandle, ATTR_DIMMED, 1);
  // With the splitter at left 65, top 0, 6 high, x 64 lies just left of it and y 6 just below it.
  const Case cases[] = {
      {"pressed beside the splitter", arm2, handle, 64, 3},
      {"pressed below it", arm2, handle, 70, 6},
      {"not a splitter", arm2, chA, 12, 12},
      {"a dimmed splitter", arm2, dimmedHandle, 101, 101},
      {"on a panel nobody sees", images, SPLITTER, 1, 1},
  };
  for (const Case& c : cases) EXPECT_FALSE(op.drag(c.panel, c.ctrl, c.fromX, c.fromY, 80, 80)) << c.what;
  // A refused drag sends no events at all.
  EXPECT_TRUE(heard().empty());
  // The model refuses a release without the press.
  EXPECT_EQ(operatorDrop(arm2, handle, 1, 1), UI_ERR_STATE);
  EXPECT_EQ(operatorDragMove(arm2, handle, 1, 1), UI_ERR_STATE);
  EXPECT_EQ(operatorDragStart(arm2, chA, 1, 1), UI_ERR_CONTROL);
  std::string error;
  // A drag line needs a panel, a splitter and exactly four integers; three numbers, a non-number,
  // a missing control or five numbers make the script fail to load.
  for (const char* bad : {"drag ARM SPLITTER 1 2 3\n", "drag ARM SPLITTER 1 2 3 x\n", "drag ARM 1 2 3 4\n",
                          "drag ARM SPLITTER 1 2 3 4 5\n"})
    EXPECT_FALSE(headless::loadOperatorScriptText(op, bad, &error)) << bad;
}

// The pointer position is remembered per panel and only after notePointer; another panel's
// position is not shared.
TEST_F(Copies, ThePointerIsForgottenWithTheModel) {
  int x = 0, y = 0;
  EXPECT_EQ(getRelativeMouseState(arm1, 0, x, y), UI_ERR_STATE) << "never seen";
  notePointer(arm1, 30, 40);
  ASSERT_EQ(getRelativeMouseState(arm1, 0, x, y), 0);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(30, 40));
  EXPECT_EQ(getRelativeMouseState(arm2, 0, x, y), UI_ERR_STATE) << "seen over another panel";
  // Handles start again after a reset: the next model's panel of the same
  // handle has never seen the pointer.
  resetAll();
  // IMAGES is loaded before ARM, so after the reset the new ARM panel gets the same handle as
  // arm1, which the next assert checks.
  loadPanel(0, uicopies::resource(), "IMAGES");
  const int again = loadPanel(0, uicopies::resource(), "ARM");
  ASSERT_EQ(again, arm1);
  EXPECT_EQ(getRelativeMouseState(again, 0, x, y), UI_ERR_STATE);
}

TEST_F(Copies, AClickedKnobHearsTheClickAndLaterThatItLostTheKeyboard) {
  // The copy sits at 50, 20 with the size noted, so its middle is 50 + 20 / 2 = 60 and 20 + 100 /
  // 2 = 70, the coordinates expected in the click record.
  const int knob = duplicateCtrl(images, KNOB, arm1, "Время", 50, 20);  // 100 x 20
  const int go = duplicateCtrl(images, GO, arm1, "Пуск", 100, 20);
  // Takes the control and event of each record so far and clears them, so each check sees only the
  // events of the last action.
  auto events = [] {
    std::vector<std::pair<int, int>> out;
    for (const Heard& h : heard()) out.emplace_back(h.ctrl, h.event);
    heard().clear();
    return out;
  };
  ASSERT_TRUE(op.click(arm1, knob));
  ASSERT_EQ(heard().size(), 2u);
  EXPECT_EQ(heard()[0], (Heard{arm1, knob, EVENT_LEFT_CLICK, 60, 70, -1, -1, -1, -1})) << "in its middle";
  EXPECT_EQ(heard()[1].event, EVENT_LEFT_CLICK_UP);
  EXPECT_EQ(getActiveCtrl(arm1), knob);
  heard().clear();
  ASSERT_TRUE(op.press(arm1, go));
  // Pressing the button takes the keyboard from the knob, so the knob hears LOST_FOCUS before the
  // button's COMMIT.
  EXPECT_EQ(events(), (std::vector<std::pair<int, int>>{{knob, EVENT_LOST_FOCUS}, {go, EVENT_COMMIT}}));
  ASSERT_TRUE(op.press(arm1, go));
  // The knob lost the keyboard on the first press and is not told again.
  EXPECT_EQ(events(), (std::vector<std::pair<int, int>>{{go, EVENT_COMMIT}})) << "lost once";
  // Tabbing away loses it too; a button losing the keyboard hears nothing.
  ASSERT_TRUE(op.click(arm1, knob));
  events();
  // The knob hears the Tab key itself before losing the keyboard, which then lands on the button.
  ASSERT_TRUE(op.key(arm1, knob, VAL_TAB_VKEY));
  EXPECT_EQ(events(), (std::vector<std::pair<int, int>>{{knob, EVENT_KEYPRESS}, {knob, EVENT_LOST_FOCUS}}));
  EXPECT_EQ(getActiveCtrl(arm1), go);
  setCtrlAttribute(arm1, knob, ATTR_DIMMED, 1);
  // A dimmed knob refuses the click.
  EXPECT_FALSE(op.click(arm1, knob));
  setCtrlAttribute(arm1, knob, ATTR_DIMMED, 0);
  // The script reaches the same knob by name and number, and the click gives the knob the keyboard
  // back.
  EXPECT_TRUE(runScript("click ARM:1 KNOB:1\n").empty());
  EXPECT_EQ(events(), (std::vector<std::pair<int, int>>{{knob, EVENT_LEFT_CLICK}, {knob, EVENT_LEFT_CLICK_UP}}));
}

// The setting is stored as 0 or 1 and is copied along with the control.
TEST_F(Copies, SlidesAndNumericsKeepTheirDigitalDisplaySetting) {
  int on = -1;
  ASSERT_EQ(getCtrlAttribute(images, KNOB, ATTR_SHOW_DIG_DISP, on), 0);
  EXPECT_EQ(on, 0) << "off at first";
  ASSERT_EQ(setCtrlAttribute(images, KNOB, ATTR_SHOW_DIG_DISP, 5), 0);
  getCtrlAttribute(images, KNOB, ATTR_SHOW_DIG_DISP, on);
  // Any nonzero value is stored as 1: setting 5 reads back 1.
  EXPECT_EQ(on, 1);
  const int copy = duplicateCtrl(images, KNOB, arm1, "Время", 50, 50);
  getCtrlAttribute(arm1, copy, ATTR_SHOW_DIG_DISP, on);
  EXPECT_EQ(on, 1) << "a copy keeps it";
  EXPECT_EQ(setCtrlAttribute(images, uicopies::NUM, ATTR_SHOW_DIG_DISP, 1), 0);
  // A command button has no digital display, so both setting and reading it are attribute errors;
  // a string value is a value error.
  EXPECT_EQ(setCtrlAttribute(images, GO, ATTR_SHOW_DIG_DISP, 1), UI_ERR_ATTRIBUTE);
  EXPECT_EQ(getCtrlAttribute(images, GO, ATTR_SHOW_DIG_DISP, on), UI_ERR_ATTRIBUTE);
  EXPECT_EQ(setCtrlAttribute(images, KNOB, ATTR_SHOW_DIG_DISP, std::string("1")), UI_ERR_VALUE);
  // The copy reads 1, but the IMAGES knob was set to 1 earlier, so only the second check fails,
  // and its message names that control.
  const std::vector<std::string> failures = runScript("check ARM:1 KNOB :digdisp = 1\ncheck IMAGES KNOB :digdisp = 0\n");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("IMAGES KNOB"), std::string::npos) << failures[0];
}

}  // namespace
