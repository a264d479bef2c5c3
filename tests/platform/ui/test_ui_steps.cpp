// Stepping value controls as an operator does: the increment arrows of a
// numeric, the keys and the mouse on knobs and slides, selectors with and
// without items, and the text a number reads as.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "ui/model.h"
#include "ui/resource.h"

using namespace ui;

namespace {

// What a callback saw: the event and the control's value at that moment.
struct StepHeard {
  int event;
  double value;
  bool operator==(const StepHeard&) const = default;
};
void PrintTo(const StepHeard& h, std::ostream* os) { *os << "event " << h.event << " at " << h.value; }

std::vector<StepHeard>& stepHeard() {
  static std::vector<StepHeard> h;
  return h;
}
int Hear(int panel, int ctrl, int event, void*, int, int) {
  if (event == EVENT_GOT_FOCUS || event == EVENT_LOST_FOCUS) return 0;
  double v = std::numeric_limits<double>::quiet_NaN();
  getCtrlVal(panel, ctrl, v);
  stepHeard().push_back({event, v});
  return 0;
}
// Keeps the keys it hears: the control does not step.
int KeepKeys(int panel, int ctrl, int event, void* data, int d1, int d2) {
  Hear(panel, ctrl, event, data, d1, d2);
  return event == EVENT_KEYPRESS ? 1 : 0;
}

enum { COUNT = 2, PERIOD, STEP_KNOB, SOURCE, SWITCH, LABEL };

const Resource& stepResource() {
  static const Resource res{
      .name = "steps.uir",
      .panels = {{.constant = "P",
                  .title = "Шаги",
                  .height = 200,
                  .width = 300,
                  .controls =
                      {
                          {.constant = "COUNT", .kind = Kind::Numeric, .value = 5, .top = 10, .left = 10,
                           .width = 80, .height = 20, .callback = "Hear",
                           .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 9}, {ATTR_INCR_VALUE, 2}}},
                          {.constant = "PERIOD", .kind = Kind::Numeric, .value = 4e-10, .top = 40, .left = 10,
                           .width = 80, .height = 20, .callback = "Hear"},
                          {.constant = "KNOB", .kind = Kind::Slide, .value = 0.5, .top = 70, .left = 10,
                           .width = 100, .height = 20, .callback = "Hear",
                           .attrs = {{ATTR_MIN_VALUE, -1.0}, {ATTR_MAX_VALUE, 1.0}, {ATTR_INCR_VALUE, 0.25}}},
                          {.constant = "SOURCE", .kind = Kind::Selector, .value = 0, .top = 100, .left = 10,
                           .width = 100, .height = 20, .callback = "Hear",
                           .items = {{"Программа", 0}, {"Канал 1", 1}, {"Канал 2", 2}, {"ЗАПУСК ВХ", 3}}},
                          {.constant = "SWITCH", .kind = Kind::Selector, .value = 0, .top = 130, .left = 10,
                           .width = 50, .height = 20, .callback = "Hear",
                           .attrs = {{ATTR_MIN_VALUE, 0}, {ATTR_MAX_VALUE, 1}}},
                          {.constant = "LABEL", .kind = Kind::TextMessage, .value = std::string("x"), .top = 160,
                           .left = 10},
                      }}},
      .callbacks = {.controls = {{"Hear", Hear}}},
  };
  return res;
}

class UiSteps : public HeadlessTest {
 protected:
  void SetUp() override {
    stepHeard().clear();
    p = loadPanel(0, stepResource(), "P");
    ASSERT_GT(p, 0);
    displayPanel(p);
  }
  void TearDown() override { resetAll(); }
  double value(int ctrl) {
    double v = std::numeric_limits<double>::quiet_NaN();
    getCtrlVal(p, ctrl, v);
    return v;
  }
  std::vector<StepHeard> take() {
    std::vector<StepHeard> out;
    out.swap(stepHeard());
    return out;
  }
  int p = 0;
};

TEST_F(UiSteps, AnArrowClickHoldsTheSteppedValueThroughTheClickThenCommits) {
  ASSERT_TRUE(op.arrow(p, COUNT, 1));
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_LEFT_CLICK, 7}, {EVENT_LEFT_CLICK_UP, 7}, {EVENT_VAL_CHANGED, 7},
                                        {EVENT_COMMIT, 7}}));
  EXPECT_EQ(getActiveCtrl(p), COUNT);
  // At the top of the range the value stays: the click and its release
  // come, no change and no commit.
  ASSERT_TRUE(op.arrow(p, COUNT, 1));
  EXPECT_EQ(value(COUNT), 9);
  take();
  ASSERT_TRUE(op.arrow(p, COUNT, 1));
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_LEFT_CLICK, 9}, {EVENT_LEFT_CLICK_UP, 9}}));
  // Down twice: each click on its own.
  ASSERT_TRUE(op.arrow(p, COUNT, -2));
  EXPECT_EQ(value(COUNT), 5);
  EXPECT_EQ(take().size(), 8u);

  // A double steps by its increment (1 by default) and keeps the digits.
  ASSERT_TRUE(op.arrow(p, PERIOD, 1));
  EXPECT_DOUBLE_EQ(value(PERIOD), 1 + 4e-10);
  // A callback that puts its own value on the release has it at the commit.
  installCtrlCallback(p, PERIOD, [](int panel, int ctrl, int event, void* d, int d1, int d2) {
    Hear(panel, ctrl, event, d, d1, d2);
    if (event == EVENT_LEFT_CLICK_UP) setCtrlVal(panel, ctrl, 8e-10);
    return 0;
  }, nullptr);
  setCtrlVal(p, PERIOD, 2.0);
  take();
  ASSERT_TRUE(op.arrow(p, PERIOD, -1));
  const std::vector<StepHeard> got = take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1], (StepHeard{EVENT_LEFT_CLICK_UP, 1.0})) << "the release sees the stepped value";
  EXPECT_EQ(got[3], (StepHeard{EVENT_COMMIT, 8e-10}));

  // Boxes without arrows, and controls that have none, refuse the click.
  setCtrlAttribute(p, COUNT, ATTR_SHOW_INCDEC_ARROWS, 0);
  EXPECT_FALSE(op.arrow(p, COUNT, 1));
  EXPECT_FALSE(op.arrow(p, STEP_KNOB, 1));
  EXPECT_FALSE(op.arrow(p, SOURCE, 1));
  EXPECT_TRUE(op.arrow(p, SWITCH, 1)) << "a selector without items is a number box";
  EXPECT_EQ(value(SWITCH), 1);
  setCtrlAttribute(p, PERIOD, ATTR_DIMMED, 1);
  EXPECT_FALSE(op.arrow(p, PERIOD, 1));
}

TEST_F(UiSteps, KeysStepKnobsSelectorsAndNumericsInsideTheirRange) {
  const struct {
    int ctrl;
    double from;
    int key;
    double to;
  } cases[] = {
      {STEP_KNOB, 0.5, VAL_UP_ARROW_VKEY, 0.75},      {STEP_KNOB, 0.5, VAL_RIGHT_ARROW_VKEY, 0.75},
      {STEP_KNOB, 0.5, VAL_DOWN_ARROW_VKEY, 0.25},    {STEP_KNOB, 0.5, VAL_LEFT_ARROW_VKEY, 0.25},
      {STEP_KNOB, 0.5, VAL_PAGE_UP_VKEY, 1.0},        {STEP_KNOB, -0.5, VAL_PAGE_DOWN_VKEY, -1.0},
      {STEP_KNOB, 0.5, VAL_HOME_VKEY, -1.0},          {STEP_KNOB, -0.5, VAL_END_VKEY, 1.0},
      {SOURCE, 1, VAL_UP_ARROW_VKEY, 2},         {SOURCE, 3, VAL_RIGHT_ARROW_VKEY, 3},
      {SOURCE, 2, VAL_HOME_VKEY, 0},             {SOURCE, 0, VAL_END_VKEY, 3},
      {COUNT, 5, VAL_UP_ARROW_VKEY, 7},          {COUNT, 5, VAL_PAGE_DOWN_VKEY, 0},
      {COUNT, 5, VAL_RIGHT_ARROW_VKEY, 5},       {COUNT, 5, VAL_END_VKEY, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ctrl) + " from " + std::to_string(c.from) + " key " + std::to_string(c.key));
    ASSERT_EQ(setCtrlVal(p, c.ctrl, c.from), 0);
    take();
    ASSERT_TRUE(op.key(p, c.ctrl, c.key));
    EXPECT_DOUBLE_EQ(value(c.ctrl), c.to);
    std::vector<StepHeard> want{{EVENT_KEYPRESS, c.from}};
    if (c.to != c.from) want.insert(want.end(), {{EVENT_VAL_CHANGED, c.to}, {EVENT_COMMIT, c.to}});
    EXPECT_EQ(take(), want);
  }
  // A callback that consumes the key keeps the control where it is.
  installCtrlCallback(p, STEP_KNOB, KeepKeys, nullptr);
  setCtrlVal(p, STEP_KNOB, 0.0);
  take();
  ASSERT_TRUE(op.key(p, STEP_KNOB, VAL_UP_ARROW_VKEY));
  EXPECT_EQ(value(STEP_KNOB), 0.0);
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_KEYPRESS, 0.0}}));
}

TEST_F(UiSteps, AKnobTurnedWithTheMouseMovesOnWholeIncrementsAndCommitsOnRelease) {
  // The pointer passes 0.6 (0.5 on the scale's steps: no change), 0.9
  // (1.0) and beyond the end (still 1.0), then back to 0.2 (0.25).
  ASSERT_TRUE(op.turn(p, STEP_KNOB, {0.6, 0.9, 7.0, 0.2}));
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_LEFT_CLICK, 0.5},
                                        {EVENT_VAL_CHANGED, 1.0},
                                        {EVENT_VAL_CHANGED, 0.25},
                                        {EVENT_LEFT_CLICK_UP, 0.25},
                                        {EVENT_COMMIT, 0.25}}));
  EXPECT_EQ(getActiveCtrl(p), STEP_KNOB);
  // Turned and brought back: no commit; pressed and released: a click.
  ASSERT_TRUE(op.turn(p, STEP_KNOB, {1.0, 0.25}));
  EXPECT_EQ(take().back().event, EVENT_LEFT_CLICK_UP);
  ASSERT_TRUE(op.turn(p, STEP_KNOB, {}));
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_LEFT_CLICK, 0.25}, {EVENT_LEFT_CLICK_UP, 0.25}}));

  // An integer knob stands on whole positions.
  const int whole = newCtrl(p, Kind::Slide, "", 10, 150, 100, 20);
  setCtrlAttribute(p, whole, ATTR_MIN_VALUE, 0);
  setCtrlAttribute(p, whole, ATTR_MAX_VALUE, 30);
  installCtrlCallback(p, whole, Hear, nullptr);
  ASSERT_TRUE(op.turn(p, whole, {1.4, 2.6}));
  Value v;
  getCtrlVal(p, whole, v);
  EXPECT_EQ(v, Value(3));

  // Moves and releases need the press on that knob; only slides are turned.
  EXPECT_EQ(operatorSlideMove(p, STEP_KNOB, 0.0), UI_ERR_STATE);
  EXPECT_EQ(operatorSlideRelease(p, STEP_KNOB, 0, 0), UI_ERR_STATE);
  EXPECT_EQ(operatorSlidePress(p, COUNT, 0, 0), UI_ERR_CONTROL);
  EXPECT_FALSE(op.turn(p, COUNT, {1}));
  setCtrlAttribute(p, STEP_KNOB, ATTR_CTRL_MODE, VAL_INDICATOR);
  EXPECT_FALSE(op.turn(p, STEP_KNOB, {0.0}));
}

TEST_F(UiSteps, ASelectorWithItemsChoosesAmongThemAndOneWithoutHoldsANumber) {
  ASSERT_EQ(setCtrlVal(p, SOURCE, 2), 0);
  int index = -1;
  getCtrlIndex(p, SOURCE, index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(setCtrlVal(p, SOURCE, 7), UI_ERR_VALUE) << "no item holds 7";
  EXPECT_EQ(value(SOURCE), 2);
  ASSERT_TRUE(op.choose(p, SOURCE, 3));
  EXPECT_EQ(value(SOURCE), 3);
  EXPECT_EQ(take(), (std::vector<StepHeard>{{EVENT_VAL_CHANGED, 3}, {EVENT_COMMIT, 3}}));
  EXPECT_FALSE(op.choose(p, SOURCE, 4));
  EXPECT_EQ(numericText(*findPanel(p)->control(SOURCE)), "ЗАПУСК ВХ");

  // Items given at run time make a number selector choose, and clearing
  // them makes it a number again.
  ASSERT_EQ(insertListItem(p, SWITCH, -1, "выкл", 0), 0);
  ASSERT_EQ(insertListItem(p, SWITCH, -1, "вкл", 1), 1);
  ASSERT_TRUE(op.choose(p, SWITCH, 1));
  EXPECT_EQ(value(SWITCH), 1);
  ASSERT_EQ(clearListCtrl(p, SWITCH), 0);
  ASSERT_TRUE(op.edit(p, SWITCH, 1));
  EXPECT_EQ(value(SWITCH), 1);
  EXPECT_EQ(insertListItem(p, STEP_KNOB, -1, "x", 0), UI_ERR_CONTROL) << "a slide has no items";
}

TEST(UiNumberText, TwoDigitsOrEngineeringNotationWhereTheyWouldHideTheValue) {
  const struct {
    double v;
    int precision;
    const char* text;
  } cases[] = {
      {0.0, 2, "0.00"},        {1.5, 2, "1.50"},          {-0.01, 2, "-0.01"},      {9999999.5, 1, "9999999.5"},
      {6.4e-9, 2, "6.4e-9"},   {4e-10, 2, "400e-12"},     {1.6384e-6, 2, "1.6384e-6"},
      {0.00999, 2, "9.99e-3"}, {-2.5e-5, 2, "-25e-6"},    {4.19392e-4, 2, "419.392e-6"},
      {1e-9, 2, "1e-9"},       {1.25e9, 2, "1.25e9"},     {1e7, 2, "10e6"},         {2441406.25, 2, "2441406.25"},
      {1.2345678e-6, 2, "1.23457e-6"}, {999.9999e-6, 2, "1e-3"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.v, c.precision), c.text) << c.v;
}

}  // namespace
