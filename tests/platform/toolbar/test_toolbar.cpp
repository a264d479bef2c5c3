// Toolbar strips: stacking, item placement, hiding, callbacks and
// pull-downs. The operator's script verbs on toolbar items are tested with
// the other script verbs (tests/platform/ui/test_operator_script.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "toolbar/toolbar.h"
#include "toolbar_fixture.h"
#include "ui/model.h"

using namespace toolbar;
using namespace tbtest;

namespace {

int left(int tb, int pos) {
  int panel = 0, ctrl = 0, x = -1;
  getCtrlFromIndex(tb, pos, panel, ctrl);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, x);
  return x;
}

TEST_F(Toolbar, StripsStackAndItemsSitAtCumulativeWidths) {
  const int a = strip({{ITEM_SPACE, 4}, {ITEM_COMMAND_BUTTON, 50}, {ITEM_SEPARATOR, 2}, {ITEM_TEXT_BUTTON, 80}});
  const int b = strip({{ITEM_TOGGLE_BUTTON, 18}});
  ui::Panel* pa = ui::findPanel(stripPanel(a));
  ui::Panel* pb = ui::findPanel(stripPanel(b));
  EXPECT_EQ(pa->parent, host);
  EXPECT_EQ(pa->top, 0);
  EXPECT_EQ(pb->top, STRIP_HEIGHT);
  EXPECT_EQ(pa->height, STRIP_HEIGHT);
  int panel = 0, ctrl = -1;
  getCtrlFromIndex(a, 1, panel, ctrl);
  EXPECT_EQ(ctrl, 0) << "a space has no control";
  EXPECT_EQ(left(a, 2), 4);
  EXPECT_EQ(left(a, 3), 54);
  EXPECT_EQ(left(a, 4), 56);
  EXPECT_EQ(numItems(a), 4);
  EXPECT_EQ(insertItem(a, 99, 3, 1, "", CALL_NONE, nullptr, nullptr), ui::UI_ERR_VALUE) << "type 3 is no item";
}

TEST_F(Toolbar, HiddenItemsTakeNoRoomAndComeBack) {
  const int tb = strip({{ITEM_COMMAND_BUTTON, 50}, {ITEM_COMMAND_BUTTON, 30}, {ITEM_TEXT_BOX, 82}});
  activateItem(tb, 2, 0, 1);
  EXPECT_EQ(left(tb, 3), 50);
  EXPECT_EQ(itemActive(tb, 2), 0);
  activateItem(tb, 1, 0, 1);
  EXPECT_EQ(left(tb, 3), 0);
  activateItem(tb, 2, 1, 1);
  EXPECT_EQ(left(tb, 3), 30);
  setItemAttribute(tb, 2, ITEM_ATTR_WIDTH, 10);
  EXPECT_EQ(left(tb, 3), 10);
}

TEST_F(Toolbar, ItemCallbacksGetTheStripAndPosition) {
  const int tb = strip({{ITEM_SEPARATOR, 2}, {ITEM_COMMAND_BUTTON, 50}});
  int data = 7;
  setCallbackData(tb, &data);
  EXPECT_EQ(callbackData(tb), &data);
  int panel = 0, ctrl = 0;
  getCtrlFromIndex(tb, 2, panel, ctrl);
  ASSERT_TRUE(op.press(panel, ctrl));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].toolbar, tb);
  EXPECT_EQ(calls()[0].position, 2);
  EXPECT_EQ(calls()[0].event, ui::EVENT_COMMIT);
  EXPECT_EQ(calls()[0].data, &host);
  EXPECT_EQ(calls()[0].d1 | calls()[0].d2, 0);
  // Dimmed: the operator cannot press it.
  setItemAttribute(tb, 2, ITEM_ATTR_DIMMED, 1);
  EXPECT_FALSE(op.press(panel, ctrl));
}

TEST_F(Toolbar, AttributesAndValues) {
  const int tb = strip({{ITEM_TOGGLE_BUTTON, 18}, {ITEM_COLOR_BOX, 18}, {ITEM_TEXT_BUTTON, 40}});
  setAttribute(tb, TB_ATTR_SIZE, 1000);
  ui::Value v;
  getAttribute(tb, TB_ATTR_SIZE, v);
  EXPECT_EQ(std::get<int>(v), 500);
  EXPECT_EQ(setItemVal(tb, 1, 1), 0);
  int on = 0;
  getItemVal(tb, 1, on);
  EXPECT_EQ(on, 1);
  setItemVal(tb, 2, 0xFF0066);
  getItemVal(tb, 2, on);
  EXPECT_EQ(on, 0xFF0066);
  setItemAttribute(tb, 3, ITEM_ATTR_OFF_TEXT, std::string("Запуск:"));
  setItemAttribute(tb, 1, ITEM_ATTR_IMAGE, std::string("icon:GO"));
  setItemAttribute(tb, 1, ITEM_ATTR_TOOLTIP, std::string("Фронт/Срез сигнала\n(для вычисления задержки)"));
  setAttribute(tb, TB_ATTR_BACKGROUND, std::string("icon:OSN2"));
  int panel = 0, ctrl = 0;
  std::string s;
  getCtrlFromIndex(tb, 3, panel, ctrl);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LABEL_TEXT, s);
  EXPECT_EQ(s, "Запуск:");
  getCtrlFromIndex(tb, 1, panel, ctrl);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_IMAGE_NAME, s);
  EXPECT_EQ(s, "icon:GO");
  ui::getPanelAttribute(panel, ui::ATTR_IMAGE_NAME, s);
  EXPECT_EQ(s, "icon:OSN2");
}

TEST_F(Toolbar, AStripGoesWithItsHost) {
  const int tb = strip({{ITEM_COMMAND_BUTTON, 50}});
  ui::discardPanel(host);
  EXPECT_LT(stripPanel(tb), 0);
  EXPECT_LT(display(tb), 0);
  // Panel handles come back after an emptied model: the old strip stays gone
  // and a new host's first strip starts at its top.
  ui::resetAll();
  host = ui::loadPanel(0, resource(), "HOST");
  ui::newPanel(host, "", 0, 0, 10, 10);  // takes the old strip's handle again
  EXPECT_LT(stripPanel(tb), 0);
  const int fresh = newToolbar(host, 0, "", 0, 0);
  EXPECT_EQ(ui::findPanel(stripPanel(fresh))->top, 0);
}

}  // namespace

TEST_F(Toolbar, ItemsSwitchedWithoutRedrawMoveAtTheNextLayout) {
  // The run button gives its place to the stop button: the items after
  // them stay where they are until the call that redraws, and end where
  // one switch at a time would have put them.
  const int tb = strip({{ITEM_COMMAND_BUTTON, 40}, {ITEM_COMMAND_BUTTON, 40}, {ITEM_TEXT_BOX, 82}});
  activateItem(tb, 2, 0, 1);
  ASSERT_EQ(left(tb, 3), 40);
  activateItem(tb, 1, 0, 0);
  EXPECT_EQ(itemActive(tb, 1), 0);
  EXPECT_EQ(left(tb, 3), 40) << "moved without a redraw";
  activateItem(tb, 2, 1, 1);
  EXPECT_EQ(left(tb, 2), 0);
  EXPECT_EQ(left(tb, 3), 40);
}
