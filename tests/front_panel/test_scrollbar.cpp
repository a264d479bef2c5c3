// The graph scroll bar through the headless operator: geometry, attributes,
// drawing, zones, keys, the held-button repeat on a fake clock, scroll
// callbacks that refuse, rewrite or reach back into the bar, and discards.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "headless_fixture.h"
#include "scrollbar.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "util/clock.h"

using namespace ui;

namespace {

// One notification the bar made to Scroll, as its reason and value; the defaulted == lets a test
// compare a whole sequence of them in one EXPECT_EQ.
struct Call {
  int reason, value;
  bool operator==(const Call&) const = default;
};
// Scroll and every test share this log, so SetUp empties it and tests clear it again just before
// the step whose notifications they check.
std::vector<Call> calls;
// An optional hook that decides what Scroll returns. Its int* is the address the bar passes, so a
// hook can write a new value there. The tests show that a nonzero return for reasons 1 to 5
// refuses the step.
std::function<int(int panel, int ctrl, int reason, int* value)> react;

// Every bar gets this callback from make. It logs each notification first, then answers 0 unless
// react is set.
int Scroll(int panel, int ctrl, int reason, void*, int value, int* address) {
  calls.push_back({reason, value});
  return react ? react(panel, ctrl, reason, address) : 0;
}

// Each test gets a fresh, displayed 600 by 600 panel. Bars are made on it at 10,10 and driven
// through op for the pointer or operatorKey for keys.
class ScrollBarTest : public HeadlessTest {
 protected:
  // calls and react are globals that outlive a test, so both are reset before anything is made.
  void SetUp() override {
    calls.clear();
    react = nullptr;
    panel = newPanel(0, "Полосы", 0, 0, 600, 600);
    displayPanel(panel);
  }
  // Some hooks capture a test's locals by reference, and some tests install a FakeClock that lives
  // on their stack; dropping both here leaves neither reachable once the test has returned.
  void TearDown() override {
    react = nullptr;
    util::setClock(nullptr);
  }
  // ScrollBar_Create returns -1 for a panel that does not exist; EXPECT_GT reports a failed create
  // but still returns the handle.
  int make(bool vertical) {
    const int c = ScrollBar_Create(panel, 10, 10, vertical ? 1 : 0, Scroll, nullptr);
    EXPECT_GT(c, 0);
    return c;
  }
  // The bar's record is the control's callback data. The reference lets tests read the thumb's
  // geometry and the pressed zone, and also write them.
  ScrollBarInfo& info(int c) { return *static_cast<ScrollBarInfo*>(ctrlCallbackData(panel, c)); }
  // -99 stays in v if the getter writes nothing, so a silent failure shows up beside the
  // return-code check.
  int get(int c, int attr) {
    int v = -99;
    EXPECT_EQ(ScrollBar_GetAttribute(panel, c, attr, &v), 0);
    return v;
  }
  void set(int c, int attr, int v) { ASSERT_EQ(ScrollBar_SetAttribute(panel, c, attr, v), 0) << attr << " " << v; }
  // A click at the coordinate along the bar, released at once.
  void click(int c, double along) {
    // The across coordinate is fixed at 5, inside the 16-pixel thickness; along goes on x for a
    // horizontal bar and on y for a vertical one.
    const bool v = info(c).flags & SCROLLBAR_FLAG_VERTICAL;
    ASSERT_TRUE(op.graphPress(panel, c, v ? 5 : along, v ? along : 5));
    ASSERT_TRUE(op.graphRelease(panel, c));
  }
  int panel = 0;
};

// The defaults depend on orientation: 16 across and 120 along, with the two swapped for a
// horizontal bar.
TEST_F(ScrollBarTest, ANewBarHasItsDefaults) {
  for (bool vertical : {true, false}) {
    const int c = make(vertical);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_WIDTH), vertical ? 16 : 120);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_HEIGHT), vertical ? 120 : 16);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_VERTICAL), vertical ? 1 : 0);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_PROPORTIONAL_THUMB), 1);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_COLOR), 0xC0C0C0);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_PAGE_SIZE), 10);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_MIN), 0);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_MAX), 100);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 0);
    // The graph's axes are its pixels.
    double x0, x1, y0, y1;
    getAxisRange(panel, c, x0, x1, y0, y1);
    // The axes stop short of the sides: x ends 3 below the width and y runs from 1 to 2 below the
    // height, so a vertical bar has x up to 13 and y from 1 to 118.
    EXPECT_EQ(x1, (vertical ? 16 : 120) - 3);
    EXPECT_EQ(y0, 1);
    EXPECT_EQ(y1, (vertical ? 120 : 16) - 2);
    EXPECT_EQ(graphOf(panel, c)->cursors[0].color, VAL_TRANSPARENT);
  }
  // A create on panel 999 fails with -1 and makes no record, so the live count is just the two
  // bars made in the loop.
  EXPECT_EQ(ScrollBar_Create(999, 0, 0, 1, nullptr, nullptr), -1);
  EXPECT_EQ(ScrollBar_LiveCount(), 2);
}

// For a 400-wide horizontal bar the thumb's middle is 33 at value 0 (edges 15 and 51) and 364 at
// value 100 (346 and 382). That is 331 pixels of travel, which is trackLength. A vertical bar of
// 120 moves its 16-pixel thumb from 87..103 at value 0 to 16..32 at value 100.
TEST_F(ScrollBarTest, ThumbGeometry) {
  struct Case {
    const char* what;
    bool vertical;
    int side, page, max, value, proportional;
    int upper, lower;
    double track, start;
  };
  const Case cases[] = {
      {"vertical, value 0 at the top", true, 120, 10, 100, 0, 1, 103, 87, 71, 25},
      {"vertical, value 100 at the bottom", true, 120, 10, 100, 100, 1, 32, 16, 71, 25},
      {"horizontal 400, value 0", false, 400, 10, 100, 0, 1, 51, 15, 331, 33},
      {"horizontal 400, value 100", false, 400, 10, 100, 100, 1, 382, 346, 331, 33},
      {"page 0: no thumb", true, 120, 0, 100, 0, 1, -1, -1, 0, 0},
      {"page past the range fills the track", true, 120, 200, 100, 0, 1, 103, 15, -1, 61},
      {"value above a lowered maximum: at the end", true, 120, 10, 50, 80, 1, 34, 16, 69, 26},
      {"fixed thumb", false, 400, 50, 100, 0, 0, 31, 15, 351, 23},
  };
  // The value is set while the maximum is still 100, so 80 is accepted before the maximum drops to
  // 50. A page of 0 leaves no thumb (edges -1) and its track goes unchecked; a page of 200 spans
  // the whole track, 15 to 103, with a track length of -1.
  for (const Case& k : cases) {
    const int c = make(k.vertical);
    set(c, k.vertical ? ATTR_SCROLLBAR_HEIGHT : ATTR_SCROLLBAR_WIDTH, k.side);
    set(c, ATTR_SCROLLBAR_PAGE_SIZE, k.page);
    set(c, ATTR_SCROLLBAR_VALUE, k.value);
    set(c, ATTR_SCROLLBAR_MAX, k.max);
    set(c, ATTR_SCROLLBAR_PROPORTIONAL_THUMB, k.proportional);
    const ScrollBarInfo& b = info(c);
    EXPECT_EQ(b.thumbUpper, k.upper) << k.what;
    EXPECT_EQ(b.thumbLower, k.lower) << k.what;
    if (k.upper >= 0) {
      EXPECT_EQ(b.trackLength, k.track) << k.what;
      EXPECT_EQ(b.trackStart, k.start) << k.what;
    }
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), k.value) << k.what;  // a lowered maximum keeps the value
  }
}

// The table checks these rules. -3 comes for a value outside min..max, a maximum not above the
// minimum, a minimum not below the maximum, a colour outside 0..0xFFFFFF, a length below 64, a
// thickness below 16, or any side above 32767. -4 comes for attributes 0 and 10. -1 comes for a
// control that is not a bar or does not exist. The accepted rows run in order on h, so value 100
// is set after the minimum has become 99.
TEST_F(ScrollBarTest, AttributesRefuseWhatTheyCannotTake) {
  const int h = make(false), v = make(true);
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 300, 10);
  struct Case {
    int ctrl, attr, value, rc;
  };
  const Case cases[] = {
      {h, ATTR_SCROLLBAR_VALUE, 101, -3},    {h, ATTR_SCROLLBAR_VALUE, -1, -3},
      {h, ATTR_SCROLLBAR_MAX, 0, -3},        {h, ATTR_SCROLLBAR_MIN, 100, -3},
      {h, ATTR_SCROLLBAR_COLOR, 0x1000000, -3}, {h, ATTR_SCROLLBAR_COLOR, -1, -3},
      {h, ATTR_SCROLLBAR_WIDTH, 63, -3},     {h, ATTR_SCROLLBAR_HEIGHT, 15, -3},
      {h, ATTR_SCROLLBAR_WIDTH, 32768, -3},  {v, ATTR_SCROLLBAR_HEIGHT, 32768, -3},
      {v, ATTR_SCROLLBAR_WIDTH, 15, -3},     {v, ATTR_SCROLLBAR_HEIGHT, 63, -3},
      {h, 0, 1, -4},                         {h, 10, 1, -4},
      {button, ATTR_SCROLLBAR_VALUE, 1, -1}, {999, ATTR_SCROLLBAR_VALUE, 1, -1},
      {h, ATTR_SCROLLBAR_WIDTH, 64, 0},      {h, ATTR_SCROLLBAR_HEIGHT, 16, 0},
      {v, ATTR_SCROLLBAR_WIDTH, 16, 0},      {v, ATTR_SCROLLBAR_HEIGHT, 32767, 0},
      {h, ATTR_SCROLLBAR_MIN, 99, 0},        {h, ATTR_SCROLLBAR_VALUE, 100, 0},
  };
  for (const Case& k : cases) {
    const long before = graphOf(panel, h)->refreshes;
    // Only h's attributes 1 to 9 are read beforehand; a get of 0 or 10 would fail, and other
    // controls are not compared.
    const int old = k.ctrl == h && k.attr >= 1 && k.attr <= 9 ? get(h, k.attr) : 0;
    EXPECT_EQ(ScrollBar_SetAttribute(panel, k.ctrl, k.attr, k.value), k.rc) << k.attr << " = " << k.value;
    // A refused set on h must keep the old value and must not redraw, so the graph's refresh count
    // stays the same.
    if (k.rc == -3 && k.ctrl == h) {
      EXPECT_EQ(get(h, k.attr), old);
      EXPECT_EQ(graphOf(panel, h)->refreshes, before) << "a refused set draws nothing";
    }
  }
  // Reads refuse the same way: -1 for a command button and -4 for attribute 10.
  int out = 0;
  EXPECT_EQ(ScrollBar_GetAttribute(panel, button, 1, &out), -1);
  EXPECT_EQ(ScrollBar_GetAttribute(panel, h, 10, &out), -4);
  EXPECT_TRUE(calls.empty()) << "a set tells the scroll callback nothing";
}

// Any nonzero value means vertical, so 5 on a vertical bar is no change and draws nothing. A 0
// then swaps the sides: the height of 300 becomes the width, in the control's own ATTR_WIDTH as
// well.
TEST_F(ScrollBarTest, OrientationSwapsTheSidesOnlyWhenItChanges) {
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_HEIGHT, 300);
  const long before = graphOf(panel, c)->refreshes;
  set(c, ATTR_SCROLLBAR_VERTICAL, 5);
  EXPECT_EQ(graphOf(panel, c)->refreshes, before);
  set(c, ATTR_SCROLLBAR_VERTICAL, 0);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_WIDTH), 300);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_HEIGHT), 16);
  int w = 0;
  getCtrlAttribute(panel, c, ATTR_WIDTH, w);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(info(c).thumbLower, 15);  // drawn as a horizontal bar
}

using Line = std::array<double, 5>;  // x1, y1, x2, y2, colour

// Returns up to count plots starting at index from, never past the last one, each as its two ends
// and its colour; the colour is a double so a whole line compares as one array.
std::vector<Line> lines(const Graph& g, std::size_t from, std::size_t count) {
  std::vector<Line> out;
  for (std::size_t i = from; i < from + count && i < g.plots.size(); ++i) {
    const GraphPlot& p = g.plots[i];
    out.push_back({p.x1, p.y1, p.x2, p.y2, double(p.color)});
  }
  return out;
}

// k is black; L and D are the light and dark edges of the default 0xC0C0C0. Per channel, (192 +
// 768) >> 2 = 240 = 0xF0, and (192 >> 2) * 3 = 144 = 0x90.
TEST_F(ScrollBarTest, ButtonsAndArrowsOfBothOrientations) {
  const double k = 0, L = 0xF0F0F0, D = 0x909090;
  const int v = make(true), h = make(false);
  // The drawing pass: the bar, the first button (separator, two lead edges,
  // two trailing edges, seven arrow lines), the second button, the track,
  // the thumb.
  const Graph& gv = *graphOf(panel, v);
  // One rectangle for the bar and 12 plots for each button, then two plots at 25 and 26, then the
  // thumb's four edges at 27 to 30, for 31 in all.
  ASSERT_EQ(gv.plots.size(), 31u);
  EXPECT_EQ(gv.plots[0].type, GraphPlot::Type::Rectangle);
  EXPECT_EQ(gv.plots[0].fillColor, 0xC0C0C0);
  EXPECT_EQ(gv.plots[0].x2, 16);
  EXPECT_EQ(gv.plots[0].y2, 120);
  const std::vector<Line> firstV = {
      {0, 104, 16, 104, k}, {0, 118, 16, 118, L}, {0, 120, 0, 105, L}, {0, 105, 16, 105, D},
      {13, 120, 13, 105, D}, {5, 109, 7, 109, k}, {5, 110, 7, 110, k}, {5, 111, 7, 111, k},
      {3, 112, 9, 112, k},  {4, 113, 8, 113, k},  {5, 114, 7, 114, k}, {6, 115, 6, 115, k}};
  const std::vector<Line> secondV = {
      {0, 15, 16, 15, k}, {0, 14, 16, 14, L}, {0, 1, 0, 14, L}, {0, 1, 16, 1, D}, {13, 1, 13, 14, D},
      {5, 11, 7, 11, k},  {5, 10, 7, 10, k},  {5, 9, 7, 9, k},  {3, 8, 9, 8, k},  {4, 7, 8, 7, k},
      {5, 6, 7, 6, k},    {6, 5, 6, 5, k}};
  EXPECT_EQ(lines(gv, 1, 12), firstV);
  EXPECT_EQ(lines(gv, 13, 12), secondV);
  const Graph& gh = *graphOf(panel, h);
  const std::vector<Line> firstH = {
      {14, 0, 14, 16, k}, {0, 0, 0, 16, L}, {0, 14, 13, 14, L}, {13, 0, 13, 16, D}, {0, 1, 13, 1, D},
      {9, 9, 9, 7, k},    {8, 9, 8, 7, k},  {7, 9, 7, 7, k},    {6, 11, 6, 5, k},   {5, 10, 5, 6, k},
      {4, 9, 4, 7, k},    {3, 8, 3, 8, k}};
  const std::vector<Line> secondH = {
      {103, 0, 103, 16, k}, {104, 0, 104, 16, L}, {104, 14, 120, 14, L}, {117, 0, 117, 16, D},
      {104, 1, 120, 1, D},  {107, 9, 107, 7, k},  {108, 9, 108, 7, k},   {109, 9, 109, 7, k},
      {110, 11, 110, 5, k}, {111, 10, 111, 6, k}, {112, 9, 112, 7, k},   {113, 8, 113, 8, k}};
  EXPECT_EQ(lines(gh, 1, 12), firstH);
  EXPECT_EQ(lines(gh, 13, 12), secondH);
  // Thumb of the vertical bar at value 0 (edges 87 and 103).
  const std::vector<Line> thumbV = {
      {0, 103, 13, 103, L}, {0, 87, 0, 103, L}, {0, 87, 13, 87, D}, {13, 87, 13, 103, D}};
  EXPECT_EQ(lines(gv, 27, 4), thumbV);

  // Held down, the first button shows sunken: no separator, colours exchanged.
  ASSERT_TRUE(op.graphPress(panel, v, 5, 110));
  const std::vector<Line> pressed = {{0, 118, 16, 118, D}, {0, 120, 0, 105, D}, {0, 105, 16, 105, L},
                                     {13, 120, 13, 105, L}};
  EXPECT_EQ(lines(gv, 1, 4), pressed);
  // One plot fewer than the 31 above, since the separator is dropped.
  EXPECT_EQ(gv.plots.size(), 30u);
  ASSERT_TRUE(op.graphRelease(panel, v));
  EXPECT_EQ(lines(gv, 1, 12), firstV);
}

// Per channel, 0x10, 0x20 and 0x30 give light 196, 200 and 204 (0xC4C8CC) and dark 12, 24 and 36
// (0x0C1824).
TEST_F(ScrollBarTest, EdgeColoursFollowTheBarColour) {
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_COLOR, 0x102030);
  const Graph& g = *graphOf(panel, c);
  EXPECT_EQ(g.plots[0].fillColor, 0x102030);
  EXPECT_EQ(g.plots[2].color, 0xC4C8CC);  // light: (c + 768) >> 2
  EXPECT_EQ(g.plots[4].color, 0x0C1824);  // dark: (c >> 2) * 3
}

// The cases show these reasons: 1 is a step down from the first button and 2 a step up from the
// second. 3 and 4 are pages of 10 down or up from the track on either side of the thumb, and 6
// comes at every release. A press on the thumb sends only 6. On the vertical bar, 104 and 118 fall
// in the first button and 103 lies just past it, in the track.
TEST_F(ScrollBarTest, ZonesOfAClick) {
  struct Case {
    bool vertical;
    double at;
    int value;
    std::vector<Call> calls;
  };
  // Value 50: a vertical thumb between 52 and 68, a horizontal one of 120
  // between 42 and 76.
  const Case cases[] = {
      {true, 104, 49, {{1, 49}, {6, 49}}},  {true, 118, 49, {{1, 49}, {6, 49}}},
      {true, 15, 51, {{2, 51}, {6, 51}}},   {true, 103, 40, {{3, 40}, {6, 40}}},
      {true, 40, 60, {{4, 60}, {6, 60}}},   {true, 60, 50, {{6, 50}}},
      {false, 14, 49, {{1, 49}, {6, 49}}},  {false, 103, 51, {{2, 51}, {6, 51}}},
      {false, 20, 40, {{3, 40}, {6, 40}}},  {false, 90, 60, {{4, 60}, {6, 60}}},
  };
  for (const Case& k : cases) {
    const int c = make(k.vertical);
    set(c, ATTR_SCROLLBAR_VALUE, 50);
    calls.clear();
    click(c, k.at);
    EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), k.value) << (k.vertical ? "vertical " : "horizontal ") << k.at;
    EXPECT_EQ(calls, k.calls) << k.at;
    // Every release leaves no zone pressed.
    EXPECT_EQ(info(c).pressedZone, ZONE_NONE);
  }
  // Page 0: no thumb, no zones; a click changes nothing.
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_PAGE_SIZE, 0);
  set(c, ATTR_SCROLLBAR_VALUE, 50);
  calls.clear();
  // With page 0, even 110, inside the first button, is no zone; the release's 6 is all that comes.
  click(c, 110);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 50);
  EXPECT_EQ(calls, (std::vector<Call>{{6, 50}}));
}

// Up and down step by 1 with reasons 1 and 2. Page keys move by 10 with 3 and 4 and clamp at the
// ends, so 95 becomes 100. Home and end jump with reason 5. Up at the minimum still notifies 1 but
// sends no 6. Left, right and letters are taken (1) but do nothing, on a horizontal bar too. Tab
// is passed on (0).
TEST_F(ScrollBarTest, Keys) {
  struct Case {
    const char* what;
    int code, from, to, result;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      {"down", VAL_DOWN_ARROW_VKEY, 0, 1, 1, {{2, 1}, {6, 1}}},
      {"up at the minimum", VAL_UP_ARROW_VKEY, 0, 0, 1, {{1, 0}}},
      {"up", VAL_UP_ARROW_VKEY, 50, 49, 1, {{1, 49}, {6, 49}}},
      {"page up", VAL_PAGE_UP_VKEY, 50, 40, 1, {{3, 40}, {6, 40}}},
      {"page down near the end", VAL_PAGE_DOWN_VKEY, 95, 100, 1, {{4, 100}, {6, 100}}},
      {"home", VAL_HOME_VKEY, 50, 0, 1, {{5, 0}, {6, 0}}},
      {"end", VAL_END_VKEY, 50, 100, 1, {{5, 100}, {6, 100}}},
      {"left", VAL_LEFT_ARROW_VKEY, 50, 50, 1, {}},
      {"right", VAL_RIGHT_ARROW_VKEY, 50, 50, 1, {}},
      {"a letter", 'a', 50, 50, 1, {}},
      {"tab", VAL_TAB_VKEY, 50, 50, 0, {}},
      {"shift tab", VAL_TAB_VKEY | VAL_SHIFT_MODIFIER, 50, 50, 0, {}},
  };
  for (bool vertical : {true, false}) {
    const int c = make(vertical);
    // The cases run in turn on one bar, and each sets its own starting value.
    for (const Case& k : cases) {
      set(c, ATTR_SCROLLBAR_VALUE, k.from);
      calls.clear();
      EXPECT_EQ(operatorKey(panel, c, k.code), k.result) << k.what;
      EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), k.to) << k.what;
      EXPECT_EQ(calls, k.calls) << k.what;
    }
  }
  // Keys work without a thumb.
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_PAGE_SIZE, 0);
  // The keys need no thumb: End still reaches the maximum with page 0.
  ASSERT_TRUE(op.key(panel, c, VAL_END_VKEY));
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 100);
}

// The press steps at once. Repeats begin only when more than 0.5 s has passed on the fake clock,
// and from then on each event dispatch takes one step.
TEST_F(ScrollBarTest, AHeldButtonStepsAtOnceThenAfterHalfASecondOncePerDispatch) {
  util::FakeClock clock(2024, 3, 1, 12);
  util::setClock(&clock);
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_VALUE, 50);
  ASSERT_TRUE(op.graphPress(panel, c, 5, 110));  // the top button
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 49);
  // Five dispatches at the press's instant and one at exactly 0.5 s take no step; 1 ms more does.
  for (int i = 0; i < 5; ++i) processSystemEvents();
  clock.advance(0.5);
  processSystemEvents();
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 49) << "nothing within 500 ms";
  clock.advance(0.001);
  processSystemEvents();
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 48);
  processSystemEvents();
  processSystemEvents();
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 46) << "one step per dispatch, no timer";
  // Off the button the steps stop, the chain goes on; back on, they resume.
  ASSERT_TRUE(op.graphMove(panel, c, 5, 60));
  processSystemEvents();
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 46);
  ASSERT_TRUE(op.graphMove(panel, c, 5, 110));
  processSystemEvents();
  // Back on the button, the value goes from 46 to 44 by the dispatch after the move.
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 44);
  calls.clear();
  // A release after repeated steps reports only the end, with the value reached.
  ASSERT_TRUE(op.graphRelease(panel, c));
  EXPECT_EQ(calls, (std::vector<Call>{{6, 44}}));
  for (int i = 0; i < 5; ++i) processSystemEvents();
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 44);
  EXPECT_FALSE(info(c).repeatPosted) << "the release ends the chain";
}

// 165.5 is half of the 331-pixel travel of a 400-wide bar and gives 50, because the value follows
// the pointer's displacement from where it grabbed the thumb. A move to 1000 clamps to 100. Each
// move notifies 5 and the release notifies 6.
TEST_F(ScrollBarTest, ThumbDrag) {
  const int c = make(false);
  set(c, ATTR_SCROLLBAR_WIDTH, 400);
  ASSERT_TRUE(op.graphPress(panel, c, 40, 5));  // 7 right of the middle at 33
  ASSERT_TRUE(op.graphMove(panel, c, 40 + 165.5, 5));
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 50);
  ASSERT_TRUE(op.graphMove(panel, c, 1000, 5));
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 100);
  ASSERT_TRUE(op.graphRelease(panel, c));
  EXPECT_EQ(calls, (std::vector<Call>{{5, 50}, {5, 100}, {6, 100}}));
  // A thumb that fills the track leaves nothing to drag.
  set(c, ATTR_SCROLLBAR_VALUE, 0);
  set(c, ATTR_SCROLLBAR_PAGE_SIZE, 1000);
  // A page of 1000 over a range of 100 fills the track. With no travel left, a press and drag keep
  // 0, and only the release's 6 comes.
  ASSERT_LE(info(c).trackLength, 0);
  calls.clear();
  ASSERT_TRUE(op.graphPress(panel, c, 200, 5));
  ASSERT_TRUE(op.graphMove(panel, c, 300, 5));
  ASSERT_TRUE(op.graphRelease(panel, c));
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 0);
  EXPECT_EQ(calls, (std::vector<Call>{{6, 0}}));
}

// Pressing the thumb anywhere on it and letting go without a move keeps the
// value, at every value of bars of several sizes and ranges; so does a drag
// that comes back to where it started.
TEST_F(ScrollBarTest, AThumbPressedAndReleasedInPlaceKeepsTheValue) {
  struct Case {
    bool vertical;
    int side, maximum, page;
  };
  // Ranges of 7 and 37 on 257 and 300 pixels put many pixels on each value; 1000 on 400 pixels
  // puts several values on each pixel.
  const Case cases[] = {{true, 120, 100, 10},  {false, 120, 100, 10}, {true, 400, 1000, 50},
                        {false, 400, 1000, 50}, {true, 300, 37, 5},    {false, 257, 7, 1}};
  for (const Case& k : cases) {
    const int c = make(k.vertical);
    set(c, k.vertical ? ATTR_SCROLLBAR_HEIGHT : ATTR_SCROLLBAR_WIDTH, k.side);
    set(c, ATTR_SCROLLBAR_MAX, k.maximum);
    set(c, ATTR_SCROLLBAR_PAGE_SIZE, k.page);
    const double across = 5;
    auto at = [&](double along) { return k.vertical ? std::array{across, along} : std::array{along, across}; };
    for (int value = 0; value <= k.maximum; ++value) {
      set(c, ATTR_SCROLLBAR_VALUE, value);
      const int lower = info(c).thumbLower, upper = info(c).thumbUpper;
      for (int along : {lower, (lower + upper) / 2, upper}) {
        SCOPED_TRACE(testing::Message() << (k.vertical ? "vertical " : "horizontal ") << k.side << " max "
                                        << k.maximum << " value " << value << " at " << along);
        calls.clear();
        const auto p = at(along);
        ASSERT_TRUE(op.graphPress(panel, c, p[0], p[1]));
        // The press must land in the thumb zone, or the release check below would be testing a
        // button or page step instead.
        ASSERT_EQ(info(c).pressedZone, ZONE_THUMB);
        ASSERT_TRUE(op.graphRelease(panel, c));
        EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), value);
        EXPECT_EQ(calls, (std::vector<Call>{{6, value}}));
      }
      // Away by three pixels and back again.
      const int middle = (lower + upper) / 2;
      const auto p = at(middle), q = at(middle + 3);
      ASSERT_TRUE(op.graphPress(panel, c, p[0], p[1]));
      ASSERT_TRUE(op.graphMove(panel, c, q[0], q[1]));
      ASSERT_TRUE(op.graphMove(panel, c, p[0], p[1]));
      ASSERT_TRUE(op.graphRelease(panel, c));
      EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), value) << "back at the press";
    }
    // Each case's bar is discarded before the next one is made at the same place.
    discardCtrl(panel, c);
  }
}

// A drag puts the thumb's middle where the pointer takes it, to the pixel,
// on both orientations.
TEST_F(ScrollBarTest, ADraggedThumbIsDrawnUnderThePointer) {
  for (bool vertical : {true, false}) {
    const int c = make(vertical);
    set(c, vertical ? ATTR_SCROLLBAR_HEIGHT : ATTR_SCROLLBAR_WIDTH, 400);
    set(c, ATTR_SCROLLBAR_MAX, 10000);
    set(c, ATTR_SCROLLBAR_VALUE, 5000);
    // The middle is the integer mean of the two edges, both here and in the check below.
    const int start = (info(c).thumbLower + info(c).thumbUpper) / 2;
    auto at = [&](double along) { return vertical ? std::array{5.0, along} : std::array{along, 5.0}; };
    ASSERT_TRUE(op.graphPress(panel, c, at(start)[0], at(start)[1]));
    for (int d : {-40, -1, 1, 17, 60}) {
      ASSERT_TRUE(op.graphMove(panel, c, at(start + d)[0], at(start + d)[1]));
      EXPECT_EQ((info(c).thumbLower + info(c).thumbUpper) / 2, start + d) << vertical << " by " << d;
    }
    ASSERT_TRUE(op.graphRelease(panel, c));
    discardCtrl(panel, c);
  }
}

// A hook that refuses reasons 1 to 5 leaves the value at 50 after up, down, page up, page down,
// home and a click on the first button.
TEST_F(ScrollBarTest, ScrollCallbacksRefuseAndRewrite) {
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_VALUE, 50);
  react = [](int, int, int reason, int*) { return reason <= 5 ? 1 : 0; };
  for (int code : {VAL_UP_ARROW_VKEY, VAL_DOWN_ARROW_VKEY, VAL_PAGE_UP_VKEY, VAL_PAGE_DOWN_VKEY, VAL_HOME_VKEY})
    operatorKey(panel, c, code);
  click(c, 104);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 50);
  EXPECT_EQ(calls.back(), (Call{6, 50})) << "a release always ends with SCROLL_END";
  // A rewritten value is brought into the range for reasons 1 to 5 ...
  react = [](int, int, int reason, int* v) { return reason == 2 ? (*v = 500, 0) : 0; };
  // The down step's 500 is clamped to the maximum of 100.
  operatorKey(panel, c, VAL_DOWN_ARROW_VKEY);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 100);
  // Up's 7 is taken as written, a jump far beyond one step, because it lies in the range.
  react = [](int, int, int reason, int* v) { return reason == 1 ? (*v = 7, 0) : 0; };
  operatorKey(panel, c, VAL_UP_ARROW_VKEY);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 7);
  // ... and stored as it is at the end.
  react = [](int, int, int reason, int* v) { return reason == 6 ? (*v = 500, 0) : 0; };
  // From 7 the step notifies 8, and the end notification's 500 is stored without clamping, above
  // the maximum.
  operatorKey(panel, c, VAL_DOWN_ARROW_VKEY);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 500);
}

// From 0 a down key notifies 1. A set to 30 inside the end notification succeeds and reads back 30
// there, but once the callback returns, the notified 1 is stored over it.
TEST_F(ScrollBarTest, ASetInsideANotificationGivesWayToTheNotifiedValue) {
  const int c = make(true);
  int seenInside = -1, rc = -1;
  react = [&](int p, int ctrl, int reason, int*) {
    if (reason != 6) return 0;
    rc = ScrollBar_SetAttribute(p, ctrl, ATTR_SCROLLBAR_VALUE, 30);  // the lock is the caller's own
    ScrollBar_GetAttribute(p, ctrl, ATTR_SCROLLBAR_VALUE, &seenInside);
    return 0;
  };
  operatorKey(panel, c, VAL_DOWN_ARROW_VKEY);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(seenInside, 30);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 1);
  // Unless the callback writes it into the notification's int.
  react = [&](int p, int ctrl, int reason, int* v) {
    if (reason == 6) ScrollBar_SetAttribute(p, ctrl, ATTR_SCROLLBAR_VALUE, *v = 30);
    return 0;
  };
  // From 1 the step notifies 2; writing 30 into the notification's int as well makes 30 the stored
  // value.
  operatorKey(panel, c, VAL_DOWN_ARROW_VKEY);
  EXPECT_EQ(get(c, ATTR_SCROLLBAR_VALUE), 30);
}

// The press on the first button posts a repeat. Discarding the bar while that repeat is pending
// frees the record at once, as the live count shows.
TEST_F(ScrollBarTest, ARepeatPendingAtTheDiscardTouchesNothing) {
  util::FakeClock clock(2024, 3, 1, 12);
  util::setClock(&clock);
  const int live = ScrollBar_LiveCount();
  const int c = make(true);
  set(c, ATTR_SCROLLBAR_VALUE, 50);
  ASSERT_TRUE(op.graphPress(panel, c, 5, 110));
  ASSERT_TRUE(info(c).repeatPosted);
  EXPECT_EQ(discardCtrl(panel, c), 0);
  EXPECT_EQ(ScrollBar_LiveCount(), live);
  // A new bar may take the freed record's place; the old repeat leaves it be.
  const int d = make(true);
  set(d, ATTR_SCROLLBAR_VALUE, 50);
  // pressedZone is written through the record, so the stale repeat would step d if it reached it;
  // the zone is reset before the panel goes.
  info(d).pressedZone = ZONE_FIRST_BUTTON;  // as if held, so a stray step would show
  clock.advance(1);
  calls.clear();
  // These two dispatches come after more than the 0.5 s delay, giving the old repeat its chance;
  // d's value and the log stay untouched.
  processSystemEvents();
  processSystemEvents();
  EXPECT_EQ(get(d, ATTR_SCROLLBAR_VALUE), 50);
  EXPECT_TRUE(calls.empty());
  info(d).pressedZone = ZONE_NONE;
  // Discarding the panel frees its bars.
  discardPanel(panel);
  EXPECT_EQ(ScrollBar_LiveCount(), live);
  // After the panel is discarded, d's handle no longer names a bar, so the set returns -1.
  EXPECT_EQ(ScrollBar_SetAttribute(panel, d, ATTR_SCROLLBAR_VALUE, 1), -1);
}

// Here the discard comes during reason 2 from a key. The key still counts as taken, and a set
// right after the discard in the same callback already sees no bar (-1). The record is freed by
// the time the key returns, and no end notification follows.
TEST_F(ScrollBarTest, ADiscardFromTheBarsOwnCallbackWaitsUntilItUnwinds) {
  const int live = ScrollBar_LiveCount();
  const int c = make(true);
  int inside = 0;
  react = [&](int p, int ctrl, int reason, int*) {
    if (reason == 2) {
      discardCtrl(p, ctrl);
      inside = ScrollBar_SetAttribute(p, ctrl, ATTR_SCROLLBAR_VALUE, 1);
    }
    return 0;
  };
  EXPECT_EQ(operatorKey(panel, c, VAL_DOWN_ARROW_VKEY), 1);
  EXPECT_EQ(inside, -1);
  EXPECT_EQ(ScrollBar_LiveCount(), live);
  EXPECT_EQ(calls, (std::vector<Call>{{2, 1}})) << "a discarded bar notifies nothing more";
  // The same from a held button's repeat.
  util::FakeClock clock(2024, 3, 1, 12);
  util::setClock(&clock);
  const int d = make(true);
  react = [&](int p, int ctrl, int reason, int*) {
    if (reason == 1) discardCtrl(p, ctrl);
    return 0;
  };
  set(d, ATTR_SCROLLBAR_VALUE, 50);
  // The press's immediate step notifies 1, and the hook discards d there, so the count is back
  // before the press returns; the dispatch afterwards finds the bar already gone.
  ASSERT_TRUE(op.graphPress(panel, d, 5, 110));
  EXPECT_EQ(ScrollBar_LiveCount(), live);
  processSystemEvents();
}

}  // namespace
