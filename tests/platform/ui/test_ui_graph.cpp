// The graph control in the model: plots kept with their handles, what the
// views are shown, cursor 1 under the operator's mouse; keys typed into
// controls; controls made and discarded at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graph_fixture.h"
#include "headless_fixture.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/resource.h"

using namespace ui;

namespace {

using uigraph::consumeResult;
using uigraph::Event;
using uigraph::events;
using uigraph::RecordGraph;
using uigraph::withoutClickRows;

// Handles are positive, each differs from the last, and plots keep the order they were made in.
// Deleting l1 closes the gap, so l2 moves from index 2 to index 1. A second delete of the same
// handle gives UI_ERR_INDEX, and the handle -1 empties both the plots and what the views are
// shown.
TEST_F(UiGraph, PlotsKeepTheirHandlesAndDeleteOneOrAll) {
  const int r = plotRectangle(panel, graph, 0, -1, 50, 1, 0xFF0000, 0x00FF00);
  const int l1 = plotLine(panel, graph, 0, 0, 100, 0, 0xFFFFFF);
  const int l2 = plotLine(panel, graph, 10, -1, 10, 1, 0x0000FF);
  ASSERT_GT(r, 0);
  EXPECT_NE(r, l1);
  EXPECT_NE(l1, l2);
  const Graph* g = graphOf(panel, graph);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->plots.size(), 3u);
  EXPECT_EQ(g->plots[0].type, GraphPlot::Type::Rectangle);
  EXPECT_EQ(g->plots[0].fillColor, 0x00FF00);
  // plots[2] is l2, the line that starts at x 10, so x1 holds its first point's X as it was
  // passed.
  EXPECT_EQ(g->plots[2].x1, 10);

  EXPECT_EQ(deleteGraphPlot(panel, graph, l1, VAL_IMMEDIATE_DRAW), 0);
  ASSERT_EQ(g->plots.size(), 2u);
  EXPECT_EQ(g->plots[1].handle, l2);
  EXPECT_EQ(deleteGraphPlot(panel, graph, l1, VAL_IMMEDIATE_DRAW), UI_ERR_INDEX);
  EXPECT_EQ(deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW), 0);
  EXPECT_TRUE(g->plots.empty());
  EXPECT_TRUE(g->shown.empty());
  // A handle is never given twice.
  EXPECT_GT(plotLine(panel, graph, 0, 0, 1, 1, 0), l2);
}

// With ATTR_REFRESH_GRAPH at 0, new plots and delayed deletes change only the plots. refreshGraph
// then copies the current plots into shown. After the delete-all and the (5,5)-(6,6) line, only
// that last line is shown, with x2 6.
TEST_F(UiGraph, WithoutSelfRefreshTheViewsSeeChangesOnlyOnRefresh) {
  plotLine(panel, graph, 0, 0, 1, 1, 0);
  const Graph* g = graphOf(panel, graph);
  EXPECT_EQ(g->shown.size(), 1u);  // shown at once by default
  setCtrlAttribute(panel, graph, ATTR_REFRESH_GRAPH, 0);
  plotLine(panel, graph, 0, 0, 2, 2, 0);
  // VAL_DELAYED_DRAW removes every plot, yet shown keeps the first line, whose x2 is 1, until the
  // refresh.
  deleteGraphPlot(panel, graph, -1, VAL_DELAYED_DRAW);
  plotLine(panel, graph, 5, 5, 6, 6, 0);
  EXPECT_EQ(g->shown.size(), 1u);
  EXPECT_EQ(g->shown[0].x2, 1);
  refreshGraph(panel, graph);
  ASSERT_EQ(g->shown.size(), 1u);
  EXPECT_EQ(g->shown[0].x2, 6);
  // An immediate-draw delete empties shown at once, even while self-refresh is still off.
  deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW);
  EXPECT_TRUE(g->shown.empty());
}

// Each refusal has its own code. A control that is no graph gives UI_ERR_CONTROL, and graphOf
// returns null for it. Equal X bounds (5, 5) and Y bounds the wrong way round (2 over 1) give
// UI_ERR_VALUE. Cursor 3 gives UI_ERR_INDEX, and a draw mode of 7 gives UI_ERR_VALUE.
TEST_F(UiGraph, WrongCallsAreRefused) {
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  EXPECT_EQ(plotLine(panel, button, 0, 0, 1, 1, 0), UI_ERR_CONTROL);
  EXPECT_EQ(graphOf(panel, button), nullptr);
  EXPECT_EQ(setAxisRange(panel, graph, 5, 5, 0, 1), UI_ERR_VALUE);
  EXPECT_EQ(setAxisRange(panel, graph, 0, 1, 2, 1), UI_ERR_VALUE);
  EXPECT_EQ(setGraphCursor(panel, graph, 3, 0, 0), UI_ERR_INDEX);
  EXPECT_EQ(deleteGraphPlot(panel, graph, -1, 7), UI_ERR_VALUE);
}

// A move with no button held is refused. The press sends EVENT_LEFT_CLICK and then
// EVENT_VAL_CHANGED at the press point. Each move sends EVENT_VAL_CHANGED with its point, and
// (500, -9), past the default axes, is clamped to their edges at 100 and -1. The release sends
// EVENT_COMMIT at the last point, and a second release finds nothing held.
TEST_F(UiGraph, TheMouseMovesCursorOneWhileTheButtonIsHeld) {
  EXPECT_FALSE(op.graphMove(panel, graph, 10, 0));  // no button held
  ASSERT_TRUE(op.graphPress(panel, graph, 25, 0.5));
  ASSERT_TRUE(op.graphMove(panel, graph, 30, 0.25));
  ASSERT_TRUE(op.graphMove(panel, graph, 500, -9));  // outside: at the axes' edge
  ASSERT_TRUE(op.graphRelease(panel, graph));
  EXPECT_FALSE(op.graphRelease(panel, graph));
  const std::vector<Event> want = {{EVENT_LEFT_CLICK, 0, 25, 0.5},
                                   {EVENT_VAL_CHANGED, 0, 25, 0.5},
                                   {EVENT_VAL_CHANGED, 0, 30, 0.25},
                                   {EVENT_VAL_CHANGED, 0, 100, -1},
                                   {EVENT_COMMIT, 0, 100, -1}};
  // The five events must come in exactly this order, with these coordinates.
  EXPECT_EQ(withoutClickRows(), want);
  EXPECT_EQ(getActiveCtrl(panel), graph);  // a graph takes the keyboard
  // Once the graph is dimmed the press is refused, so the mouse can no longer move cursor 1.
  setCtrlAttribute(panel, graph, ATTR_DIMMED, 1);
  EXPECT_FALSE(op.graphPress(panel, graph, 1, 0));
}

// Two paths are checked. An arrow the callback does not take moves the active cursor and commits.
// Tab stays on the graph while consumeResult is 1, and moves to the next control once it is 0.
// Shift+Tab from that control comes back to the graph.
TEST_F(UiGraph, AKeyTheCallbackConsumesStaysAndAnUnconsumedTabMovesOn) {
  const int next = newCtrl(panel, Kind::Numeric, "Число", 250, 10);
  ASSERT_TRUE(op.key(panel, graph, VAL_UP_ARROW_VKEY));
  // A key the callback leaves: an arrow moves the active cursor, which
  // commits.
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].event, EVENT_KEYPRESS);
  EXPECT_EQ(events()[0].d1, VAL_UP_ARROW_VKEY);
  EXPECT_EQ(events()[1].event, EVENT_COMMIT);
  // The up arrow raises the cursor's y and leaves its x, so the commit reports a larger y than the
  // keypress did, with the same x.
  EXPECT_GT(events()[1].y, events()[0].y);
  EXPECT_EQ(events()[1].x, events()[0].x);
  events().clear();
  // With this value the Tab key is reported to the graph's callback and the keyboard stays on the
  // graph.
  consumeResult = 1;
  op.key(panel, graph, VAL_TAB_VKEY);
  EXPECT_EQ(getActiveCtrl(panel), graph);
  consumeResult = 0;
  op.key(panel, graph, VAL_TAB_VKEY);
  EXPECT_EQ(getActiveCtrl(panel), next);
  op.key(panel, next, VAL_TAB_VKEY | VAL_SHIFT_MODIFIER);
  EXPECT_EQ(getActiveCtrl(panel), graph);
}

// The cross-hair style takes VAL_SHORT_CROSS and refuses 5. Cursor 3 and active cursor 0 are out
// of range. After setActiveGraphCursor(2), the mouse press moves cursor 2 to x 40 and leaves
// cursor 1 where it was.
TEST_F(UiGraph, CursorStylesTheActiveCursorThePointsOfAPlotAndAPointInAxisUnits) {
  EXPECT_EQ(setCursorAttribute(panel, graph, 2, ATTR_CROSS_HAIR_STYLE, VAL_SHORT_CROSS), 0);
  int style = 0;
  EXPECT_EQ(getCursorAttribute(panel, graph, 2, ATTR_CROSS_HAIR_STYLE, style), 0);
  EXPECT_EQ(style, VAL_SHORT_CROSS);
  EXPECT_EQ(setCursorAttribute(panel, graph, 2, ATTR_CROSS_HAIR_STYLE, 5), UI_ERR_VALUE);
  EXPECT_EQ(setCursorAttribute(panel, graph, 3, ATTR_CROSS_HAIR_STYLE, 0), UI_ERR_INDEX);
  EXPECT_EQ(setActiveGraphCursor(panel, graph, 2), 0);
  EXPECT_EQ(setActiveGraphCursor(panel, graph, 0), UI_ERR_INDEX);
  // The press moves the active cursor, cursor 2 now.
  ASSERT_TRUE(op.graphPress(panel, graph, 40, 0.5));
  ASSERT_TRUE(op.graphRelease(panel, graph));
  double x = 0, y = 0;
  getGraphCursor(panel, graph, 2, x, y);
  EXPECT_EQ(x, 40);
  getGraphCursor(panel, graph, 1, x, y);
  EXPECT_NE(x, 40);

  const double values[] = {1, 2, 3};
  // The waveform {1, 2, 3}, with gain 2, offset 1, start 10 and step 0.5, reads back as x = 10 +
  // j*0.5 = {10, 10.5, 11} and y = 2*v + 1 = {3, 5, 7}.
  const int w = plotWaveform(panel, graph, values, 3, 2, 1, 10, 0.5, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0);
  std::vector<double> xs, ys;
  ASSERT_EQ(getPlotPoints(panel, graph, w, xs, ys), 0);
  EXPECT_EQ(xs, (std::vector<double>{10, 10.5, 11}));
  EXPECT_EQ(ys, (std::vector<double>{3, 5, 7}));
  // A line plot has no point list, so getPlotPoints refuses it with UI_ERR_VALUE. A handle that
  // was never given, 9999, gives UI_ERR_INDEX.
  EXPECT_EQ(getPlotPoints(panel, graph, plotLine(panel, graph, 0, 0, 1, 1, 0), xs, ys), UI_ERR_VALUE);
  EXPECT_EQ(getPlotPoints(panel, graph, 9999, xs, ys), UI_ERR_INDEX);

  // A point of the panel at the plot area's corners is the axes' ends.
  const Graph& gr = *graphOf(panel, graph);
  // Panel coordinates are the control's ATTR_LEFT and ATTR_TOP plus the plot area's own offsets.
  // Pixel rows grow downward while Y grows upward, so the top-left pixel maps to X min and Y max.
  int left = 0, top = 0, width = 0, height = 0, ctrlLeft = 0, ctrlTop = 0;
  getCtrlAttribute(panel, graph, ATTR_PLOT_AREA_LEFT, left);
  getCtrlAttribute(panel, graph, ATTR_PLOT_AREA_TOP, top);
  getCtrlAttribute(panel, graph, ATTR_PLOT_AREA_WIDTH, width);
  getCtrlAttribute(panel, graph, ATTR_PLOT_AREA_HEIGHT, height);
  getCtrlAttribute(panel, graph, ATTR_LEFT, ctrlLeft);
  getCtrlAttribute(panel, graph, ATTR_TOP, ctrlTop);
  ASSERT_EQ(getGraphCoordsFromPoint(panel, graph, ctrlLeft + left, ctrlTop + top, x, y), 0);
  EXPECT_DOUBLE_EQ(x, gr.xAxis.min);
  EXPECT_DOUBLE_EQ(y, gr.yAxis.max);
  // The last pixel sits at width-1 and height-1 from the area's corner, and it maps to X max and Y
  // min.
  getGraphCoordsFromPoint(panel, graph, ctrlLeft + left + width - 1, ctrlTop + top + height - 1, x, y);
  EXPECT_DOUBLE_EQ(x, gr.xAxis.max);
  EXPECT_DOUBLE_EQ(y, gr.yAxis.min);
}

// Check marks are free at first, so ticking items 0 and 2 leaves both marked. Once
// ATTR_RADIO_MARKS is set, ticking item 1 clears the others. It sends EVENT_MARK_STATE_CHANGE,
// with the item's index 1 in d1, and then EVENT_COMMIT.
TEST_F(UiGraph, RadioMarksKeepOneMarkAndCommit) {
  const int tree = newCtrl(panel, Kind::Tree, "Список", 250, 10);
  for (int i = 0; i < 3; ++i) insertListItem(panel, tree, -1, "item", i);
  installCtrlCallback(panel, tree, RecordGraph, nullptr);
  ASSERT_TRUE(op.tick(panel, tree, 0, true));
  ASSERT_TRUE(op.tick(panel, tree, 2, true));
  int marks[3];
  for (int i = 0; i < 3; ++i) getTreeItemAttribute(panel, tree, i, ATTR_MARK_STATE, marks[i]);
  EXPECT_EQ((std::vector<int>(marks, marks + 3)), (std::vector<int>{1, 0, 1})) << "check marks are free";
  // The events from the free ticks are dropped, so only the radio tick's two events are counted
  // below.
  events().clear();
  setCtrlAttribute(panel, tree, ATTR_RADIO_MARKS, 1);
  ASSERT_TRUE(op.tick(panel, tree, 1, true));
  for (int i = 0; i < 3; ++i) getTreeItemAttribute(panel, tree, i, ATTR_MARK_STATE, marks[i]);
  EXPECT_EQ((std::vector<int>(marks, marks + 3)), (std::vector<int>{0, 1, 0}));
  ASSERT_EQ(events().size(), 2u);
  EXPECT_EQ(events()[0].event, EVENT_MARK_STATE_CHANGE);
  EXPECT_EQ(events()[0].d1, 1);
  EXPECT_EQ(events()[1].event, EVENT_COMMIT);
  // Unticking the only radio mark is refused and leaves it set.
  EXPECT_FALSE(op.tick(panel, tree, 1, false)) << "a radio mark goes by marking another item";
}

// Counts EVENT_DISCARD deliveries to every control that has CountDiscard installed. The test that
// reads it sets it back to 0 first.
int discards = 0;
// Matches the control callback's six arguments, counts only the discard event, and returns 0 for
// every event.
int CountDiscard(int, int, int event, void*, int, int) {
  if (event == EVENT_DISCARD) ++discards;
  return 0;
}

// discardCtrl sends EVENT_DISCARD to the control's callback once. After that, every call with the
// id gives UI_ERR_CONTROL, and the next control gets a larger id instead of reusing a.
// discardPanel sends the event to b and to graph, so the count reaches 3.
TEST_F(UiGraph, DiscardedControlsHearItAndTheirIdsAreNotUsedAgain) {
  discards = 0;
  const int a = newCtrl(panel, Kind::CommandButton, "А", 250, 10);
  installCtrlCallback(panel, a, CountDiscard, nullptr);
  EXPECT_EQ(discardCtrl(panel, a), 0);
  EXPECT_EQ(discards, 1);
  EXPECT_EQ(discardCtrl(panel, a), UI_ERR_CONTROL);
  EXPECT_EQ(setCtrlAttribute(panel, a, ATTR_LABEL_TEXT, std::string("x")), UI_ERR_CONTROL);
  const int b = newCtrl(panel, Kind::Graph, "", 0, 0);
  EXPECT_GT(b, a);
  installCtrlCallback(panel, b, CountDiscard, nullptr);
  installCtrlCallback(panel, graph, CountDiscard, nullptr);
  discardPanel(panel);
  EXPECT_EQ(discards, 3);
}

}  // namespace

// ---- axes, plot area, texts, annotations, cursors ----

namespace {

// Reads one int attribute and records a failure, tagged with the attribute's number, if the read
// fails. On a failed read it returns -99 untouched, so the comparison that follows fails too.
int attr(int panel, int ctrl, int a) {
  int v = -99;
  EXPECT_EQ(getCtrlAttribute(panel, ctrl, a, v), 0) << a;
  return v;
}

// One row of the plot-area table: the axis names, the label flags and the control's size go in,
// and the expected rectangle comes out.
struct AreaCase {
  const char* what;
  std::string xName, yName;
  int xLabels, yLabels;
  int width, height;
  PlotArea want;
};

// X labels alone take 21 pixels at each side and 18 at the bottom. Y labels alone take 48 at the
// left and 6 at the top and bottom. With both, each side takes the larger margin: 48, 21, 6 and
// 18. Each name adds 14 on its side, which gives 62 at the left and 32 at the bottom. A control
// narrower than 62+21 = 83, or lower than 6+32 = 38, gets a width or height of 0.
TEST_F(UiGraph, ThePlotAreaFollowsNamesLabelsAndSize) {
  const std::vector<AreaCase> cases = {
      {"bare", "", "", 0, 0, 300, 200, {0, 0, 300, 200}},
      {"names only", "t, s", "U, V", 0, 0, 300, 200, {14, 0, 286, 186}},
      {"Y name only", "", "U, V", 0, 0, 300, 200, {14, 0, 286, 200}},
      {"labels only", "", "", 1, 1, 300, 200, {48, 6, 231, 176}},
      {"X labels only", "", "", 1, 0, 300, 200, {21, 0, 258, 182}},
      {"Y labels only", "", "", 0, 1, 300, 200, {48, 6, 252, 188}},
      {"names and labels", "t, s", "U, V", 1, 1, 300, 200, {62, 6, 217, 162}},
      {"too small for its margins", "t", "U", 1, 1, 40, 20, {62, 6, 0, 0}},
      {"just its margins", "t", "U", 1, 1, 83, 38, {62, 6, 0, 0}},
      {"one pixel past its margins", "t", "U", 1, 1, 84, 39, {62, 6, 1, 1}},
      {"empty control", "", "", 0, 0, 0, 0, {0, 0, 0, 0}},
  };
  // Every row sets all six attributes on the same graph. This includes the empty names and zero
  // flags, which undo what the row before set.
  for (const AreaCase& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_XNAME, k.xName), 0);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_YNAME, k.yName), 0);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_XLABEL_VISIBLE, k.xLabels), 0);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_YLABEL_VISIBLE, k.yLabels), 0);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_WIDTH, k.width), 0);
    ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_HEIGHT, k.height), 0);
    const PlotArea got{attr(panel, graph, ATTR_PLOT_AREA_LEFT), attr(panel, graph, ATTR_PLOT_AREA_TOP),
                       attr(panel, graph, ATTR_PLOT_AREA_WIDTH), attr(panel, graph, ATTR_PLOT_AREA_HEIGHT)};
    EXPECT_EQ(got, k.want);
    // plotAreaOf works the rectangle out from the Graph and a size alone, so the attribute path
    // and the function are held to the same answer.
    EXPECT_EQ(plotAreaOf(*graphOf(panel, graph), k.width, k.height), k.want);
  }
}

// Labels are hidden and names empty by default. Setting ATTR_XLABEL_VISIBLE to 5 reads back as 1.
// Values of the wrong type, VAL_TRANSPARENT as plot background, -1 as graph background and any
// write to a plot-area attribute are all refused, and the refused writes leave plotColor as it
// was.
TEST_F(UiGraph, GraphAttributesDefaultReadBackAndRefuseWhatTheyCannotTake) {
  EXPECT_EQ(attr(panel, graph, ATTR_XLABEL_VISIBLE), 0);
  EXPECT_EQ(attr(panel, graph, ATTR_YLABEL_VISIBLE), 0);
  EXPECT_EQ(attr(panel, graph, ATTR_PLOT_BGCOLOR), 0x000000);
  EXPECT_EQ(attr(panel, graph, ATTR_GRAPH_BGCOLOR), 0xC0C0C0);
  std::string s = "?";
  EXPECT_EQ(getCtrlAttribute(panel, graph, ATTR_XNAME, s), 0);
  EXPECT_EQ(s, "");
  // A graph made at run time is its plot area.
  EXPECT_EQ(attr(panel, graph, ATTR_PLOT_AREA_WIDTH), 300);
  EXPECT_EQ(attr(panel, graph, ATTR_PLOT_AREA_HEIGHT), 200);

  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_YNAME, std::string("Напряжение, В")), 0);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_XYNAME_FONT, std::string("AppMetaFont")), 0);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_PLOT_BGCOLOR, 0x102030), 0);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_GRAPH_BGCOLOR, 0xFFFFFF), 0);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_XLABEL_VISIBLE, 5), 0);
  const Graph* g = graphOf(panel, graph);
  EXPECT_EQ(g->yAxis.name, "Напряжение, В");
  EXPECT_EQ(g->nameFont, "AppMetaFont");
  EXPECT_EQ(g->plotColor, 0x102030);
  EXPECT_EQ(g->backColor, 0xFFFFFF);
  EXPECT_EQ(attr(panel, graph, ATTR_XLABEL_VISIBLE), 1);

  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_XNAME, 3), UI_ERR_VALUE);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_XLABEL_VISIBLE, std::string("1")), UI_ERR_VALUE);
  // The plot background must be a plain colour, so VAL_TRANSPARENT is refused here.
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_PLOT_BGCOLOR, VAL_TRANSPARENT), UI_ERR_VALUE);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_GRAPH_BGCOLOR, -1), UI_ERR_VALUE);
  // The plot-area attributes are worked out from the names, labels and size, so setting them gives
  // UI_ERR_ATTRIBUTE instead of UI_ERR_VALUE.
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_PLOT_AREA_WIDTH, 10), UI_ERR_ATTRIBUTE);
  EXPECT_EQ(setCtrlAttribute(panel, graph, ATTR_PLOT_AREA_TOP, 0), UI_ERR_ATTRIBUTE);
  EXPECT_EQ(g->plotColor, 0x102030);
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  // A button has no graph attributes, so both setting and getting them give UI_ERR_ATTRIBUTE.
  EXPECT_EQ(setCtrlAttribute(panel, button, ATTR_XNAME, std::string("x")), UI_ERR_ATTRIBUTE);
  int v = 0;
  EXPECT_EQ(getCtrlAttribute(panel, button, ATTR_PLOT_AREA_WIDTH, v), UI_ERR_ATTRIBUTE);
}

// G has an X name and both kinds of labels but no Y name. That gives a left margin of 48 and a
// bottom of 18+14 = 32, so 300-48-21 = 231 wide and 200-6-32 = 162 high. H has no attributes, so
// all of it is plot area.
TEST_F(UiGraph, AResourceGraphTakesItsAttributesFromTheResource) {
  Resource res;
  res.panels.push_back({.constant = "P", .title = "П", .height = 300, .width = 400});
  res.panels[0].controls.push_back({.constant = "G", .kind = Kind::Graph, .width = 300, .height = 200,
                                    .attrs = {{ATTR_XNAME, std::string("Время, с")}, {ATTR_XLABEL_VISIBLE, 1},
                                              {ATTR_YLABEL_VISIBLE, 1}, {ATTR_PLOT_BGCOLOR, 0x000080}}});
  res.panels[0].controls.push_back({.constant = "H", .kind = Kind::Graph, .width = 300, .height = 200});
  const int p = loadPanel(0, res, "P");
  const Graph* g = graphOf(p, ctrlId(p, "G"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->xAxis.name, "Время, с");
  EXPECT_TRUE(g->xAxis.labelsVisible);
  EXPECT_EQ(g->plotColor, 0x000080);
  EXPECT_EQ(plotAreaOf(*g, 300, 200), (PlotArea{48, 6, 231, 162}));
  EXPECT_EQ(attr(p, ctrlId(p, "H"), ATTR_PLOT_AREA_WIDTH), 300);
}

// graphToPixel puts an axis minimum on the area's first pixel and its maximum on the last pixel,
// width-1 or height-1 away, with Y turned over. The pixel values are doubles, so graphFromPixel
// gives back (37.5, 0.25) within floating error.
TEST_F(UiGraph, AxisUnitsMapOntoThePlotAreaAndBack) {
  setCtrlAttribute(panel, graph, ATTR_XLABEL_VISIBLE, 1);
  setCtrlAttribute(panel, graph, ATTR_YLABEL_VISIBLE, 1);
  const Graph& g = *graphOf(panel, graph);  // axes 0..100, -1..1
  const PlotArea a = plotAreaOf(g, 300, 200);
  double px = 0, py = 0;
  graphToPixel(g, a, 0, -1, px, py);
  EXPECT_EQ(px, a.left);
  EXPECT_EQ(py, a.top + a.height - 1);
  graphToPixel(g, a, 100, 1, px, py);
  EXPECT_EQ(px, a.left + a.width - 1);
  EXPECT_EQ(py, a.top);
  double x = 0, y = 0;
  graphToPixel(g, a, 37.5, 0.25, px, py);
  graphFromPixel(g, a, px, py, x, y);
  EXPECT_NEAR(x, 37.5, 1e-9);
  EXPECT_NEAR(y, 0.25, 1e-9);
  // An empty plot area puts everything at its corner.
  graphToPixel(g, PlotArea{5, 7, 0, 0}, 50, 0, px, py);
  EXPECT_EQ(px, 5);
  EXPECT_EQ(py, 7);
}

// For 0..100 with 500 and 50, the step comes out as 10 and the ticks run from 0 to 100, both ends
// included. For -1..1 with 100 and 24, the step is 0.5.
TEST_F(UiGraph, TicksFallOnRoundStepsAndTheirLabelsFitTheirRoom) {
  double step = 0;
  std::vector<double> ticks = graphTicks(0, 100, 500, 50, step);
  EXPECT_EQ(step, 10);
  ASSERT_EQ(ticks.size(), 11u);
  EXPECT_EQ(ticks.front(), 0);
  EXPECT_EQ(ticks.back(), 100);
  ticks = graphTicks(-1, 1, 100, 24, step);
  EXPECT_EQ(step, 0.5);
  EXPECT_EQ(ticks, (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  // A range with equal ends, or a third argument of 0, gives no ticks at all.
  EXPECT_TRUE(graphTicks(1, 1, 100, 24, step).empty());
  EXPECT_TRUE(graphTicks(0, 1, 0, 24, step).empty());

  struct Label {
    double value, step;
    const char* want;
  };
  // A label has just the decimals its step needs. Very small and very large values use a short
  // exponent form, such as 1.2e-7 and 3e6, while 123456 with step 1 stays plain.
  for (const Label& k : std::vector<Label>{{0, 1, "0"},
                                           {0.5, 0.1, "0.5"},
                                           {-0.25, 0.05, "-0.25"},
                                           {20, 5, "20"},
                                           {1.2e-7, 2e-8, "1.2e-7"},
                                           {-4e-9, 1e-9, "-4e-9"},
                                           {3e6, 1e6, "3e6"},
                                           {123456, 1, "123456"}}) {
    EXPECT_EQ(graphTickLabel(k.value, k.step), k.want) << k.value;
  }
  // The ranges run from lo to lo + 7.3*|lo|, or to 7.3 when lo is 0; for example -250 gives
  // -250..1575. For every one of them, each tick label must fit in kGraphLabelChars characters.
  for (double lo : {-1e-9, 0.0, 3.3e-6, -250.0, 1e5}) {
    const double hi = lo + std::abs(lo == 0 ? 1 : lo) * 7.3;
    for (double t : graphTicks(lo, hi, 400, 24, step))
      EXPECT_LE(graphTickLabel(t, step).size(), static_cast<std::size_t>(kGraphLabelChars)) << t;
  }
}

// One autoscale row: a function that plots onto the graph, and the X and Y ranges the axes should
// take from it.
struct ScaleCase {
  const char* what;
  std::function<void(int panel, int graph)> plot;
  double xMin, xMax, yMin, yMax;
};

// For a line and a rectangle, the ranges are the union of their corners. The rectangle is counted
// even with a transparent fill: -2..3 and 1..8 joined with 0..10 and 0..5 give -2..10 and 0..8.
TEST_F(UiGraph, AutoscaledAxesSpanWhatThePlotsShow) {
  const std::vector<ScaleCase> cases = {
      {"line and rectangle",
       [](int p, int g) {
         plotLine(p, g, 0, 0, 10, 5, 0xFFFFFF);
         plotRectangle(p, g, -2, 1, 3, 8, 0xFF0000, VAL_TRANSPARENT);
       },
       -2, 10, 0, 8},
      {"a text's anchor", [](int p, int g) { plotText(p, g, 4, -20, "T", "", 0xFFFFFF, VAL_TRANSPARENT); }, 3.6, 4.4,
       -22, -18},
      {"one point at zero", [](int p, int g) { plotLine(p, g, 0, 0, 0, 0, 0xFFFFFF); }, -1, 1, -1, 1},
      {"a waveform's values through gain and offset, no numbers left out",
       [](int p, int g) {
         const double v[] = {1, -3, std::nan(""), 2, std::numeric_limits<double>::infinity()};
         // The five samples span x 5 to 5 + 4*0.5 = 7, so even the infinite last sample keeps its
         // place on X. Y counts only the finite values 2*1+1 = 3, 2*(-3)+1 = -5 and 2*2+1 = 5.
         plotWaveform(p, g, v, 5, 2, 1, 5, 0.5, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0xFFFF00);
       },
       5, 7, -5, 5},
      {"a negative gain turns the values over",
       [](int p, int g) {
         const double v[] = {0, 4, 1};
         // Times -0.5, the values {0, 4, 1} become 0, -2 and -0.5, so Y spans -2..0, and the three
         // samples at step 1 span X 0..2.
         plotWaveform(p, g, v, 3, -0.5, 0, 0, 1, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0xFFFF00);
       },
       0, 2, -2, 0},
      {"a waveform with a line",
       [](int p, int g) {
         const double v[] = {0.5, 0.25};
         plotWaveform(p, g, v, 2, 1, 0, 10, 10, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0xFFFF00);
         // The two samples at step 10 span x 10..20 and y 0.25..0.5. The line adds -4 on X, and 0
         // and 3 on Y.
         plotLine(p, g, -4, 3, 0, 0, 0xFFFFFF);
       },
       -4, 20, 0, 3},
      {"a point series leaves out points that are no numbers",
       [](int p, int g) {
         const double xs[] = {1, std::nan(""), 3, 4}, ys[] = {2, 9, -4, std::nan("")};
         // Only (1, 2) and (3, -4) are whole points, so the 9 and the 4, whose partners are NaN,
         // are left out.
         plotPoints(p, g, xs, ys, 4, VAL_EMPTY_SQUARE, 0xFF0000);
       },
       1, 3, -4, 2},
      {"one point mark", [](int p, int g) { plotPoint(p, g, 2, 3, VAL_SOLID_SQUARE, 0xFF0000); }, 1.8, 2.2, 2.7, 3.3},
      {"values that are no numbers are left out",
       [](int p, int g) {
         plotLine(p, g, 1, 2, std::nan(""), 4, 0xFFFFFF);
         // Here each coordinate is judged on its own. The first line's y of 4 counts even though
         // its x2 is NaN, while a point series drops the whole point.
         plotLine(p, g, 3, -1, 5, std::numeric_limits<double>::infinity(), 0xFFFFFF);
       },
       1, 5, -1, 4},
  };
  // A text anchor at (4, -20) spans a tenth of its value on each side: 3.6..4.4 and -22..-18. The
  // lone point mark (2, 3) gives 1.8..2.2 and 2.7..3.3, and a lone point at zero gets -1..1.
  for (const ScaleCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Each row starts with no plots and with both axes set back to autoscale, so no row's range
    // leaks into the next.
    deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW);
    ASSERT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, VAL_AUTOSCALE, 0, 0), 0);
    ASSERT_EQ(setAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0), 0);
    k.plot(panel, graph);
    int mode = -1;
    double lo = 0, hi = 0;
    ASSERT_EQ(getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi), 0);
    EXPECT_EQ(mode, VAL_AUTOSCALE);
    EXPECT_NEAR(lo, k.xMin, 1e-12);
    EXPECT_NEAR(hi, k.xMax, 1e-12);
    ASSERT_EQ(getAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, mode, lo, hi), 0);
    EXPECT_NEAR(lo, k.yMin, 1e-12);
    EXPECT_NEAR(hi, k.yMax, 1e-12);
  }
}

// Autoscale with no plots keeps the last range, here the default manual 0..100. A line then sets X
// to exactly its own extent, with no padding, and deleting the line leaves that range in place.
TEST_F(UiGraph, AutoscaleKeepsTheLastRangeWithoutPlotsAndFollowsWhatIsShown) {
  int mode = -1;
  double lo = 0, hi = 0;
  // No plots: the manual range stays in use.
  ASSERT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, VAL_AUTOSCALE, 0, 0), 0);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(mode, VAL_AUTOSCALE);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  plotLine(panel, graph, 20, 0, 30, 0.5, 0xFFFFFF);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 30);
  // The Y axis stays manual.
  getAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, mode, lo, hi);
  EXPECT_EQ(mode, VAL_MANUAL);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 1);
  // Deleting every plot leaves the last range computed.
  deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 30);
  // Without self-refresh the range follows the refresh, as the views do.
  setCtrlAttribute(panel, graph, ATTR_REFRESH_GRAPH, 0);
  // With self-refresh off, the new line does not touch the range until refreshGraph, just as shown
  // does not change.
  plotLine(panel, graph, 40, 0, 50, 0, 0xFFFFFF);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(hi, 30);
  refreshGraph(panel, graph);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(lo, 40);
  EXPECT_EQ(hi, 50);
  // Back to manual, and setAxisRange makes both axes manual.
  ASSERT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, VAL_MANUAL, -5, 5), 0);
  getAxisScalingMode(panel, graph, VAL_XAXIS, mode, lo, hi);
  EXPECT_EQ(mode, VAL_MANUAL);
  EXPECT_EQ(lo, -5);
  setAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0);
  // setAxisRange puts both axes back to manual, even the Y axis that was just switched to
  // autoscale.
  ASSERT_EQ(setAxisRange(panel, graph, 0, 1, 0, 1), 0);
  getAxisScalingMode(panel, graph, VAL_LEFT_YAXIS, mode, lo, hi);
  EXPECT_EQ(mode, VAL_MANUAL);

  // Equal bounds, a NaN or an infinite bound, axis 2, axis 5 and scaling mode 2 are each refused
  // with UI_ERR_VALUE.
  EXPECT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, VAL_MANUAL, 3, 3), UI_ERR_VALUE);
  EXPECT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, VAL_MANUAL, 0, std::nan("")), UI_ERR_VALUE);
  EXPECT_EQ(setAxisScalingMode(panel, graph, 2, VAL_MANUAL, 0, 1), UI_ERR_VALUE);
  EXPECT_EQ(setAxisScalingMode(panel, graph, VAL_XAXIS, 2, 0, 1), UI_ERR_VALUE);
  EXPECT_EQ(getAxisScalingMode(panel, graph, 5, mode, lo, hi), UI_ERR_VALUE);
  EXPECT_EQ(setAxisRange(panel, graph, 0, std::numeric_limits<double>::infinity(), 0, 1), UI_ERR_VALUE);
}

// A text is a plot like any other. It takes the next handle, appears in shown after the line, and
// keeps its text, font, anchor, colour and fill as they were passed.
TEST_F(UiGraph, TextsArePlotsWithTheirFontAndColours) {
  const int line = plotLine(panel, graph, 0, 0, 1, 1, 0xFFFFFF);
  const int t = plotText(panel, graph, 12.5, 0.5, "1.000 В/дел", "AppMetaFont", 0x00FF00, 0x000000);
  ASSERT_GT(t, line);
  const Graph* g = graphOf(panel, graph);
  ASSERT_EQ(g->shown.size(), 2u);
  const GraphPlot& p = g->shown[1];
  EXPECT_EQ(p.type, GraphPlot::Type::Text);
  EXPECT_EQ(p.text, "1.000 В/дел");
  EXPECT_EQ(p.font, "AppMetaFont");
  EXPECT_EQ(p.x1, 12.5);
  EXPECT_EQ(p.y1, 0.5);
  EXPECT_EQ(p.color, 0x00FF00);
  EXPECT_EQ(p.fillColor, 0x000000);
  // An empty text with no font is still taken as a plot and gets a handle after t.
  EXPECT_GT(plotText(panel, graph, 0, 0, "", "", 0, VAL_TRANSPARENT), t);
  EXPECT_EQ(deleteGraphPlot(panel, graph, t, VAL_IMMEDIATE_DRAW), 0);
  ASSERT_EQ(g->plots.size(), 2u);
  EXPECT_EQ(g->plots[0].handle, line);
  EXPECT_EQ(deleteGraphPlot(panel, graph, t, VAL_IMMEDIATE_DRAW), UI_ERR_INDEX);
  EXPECT_EQ(plotText(panel, graph, 0, 0, "x", "", -1, 0), UI_ERR_VALUE);
  EXPECT_EQ(plotText(panel, graph, 0, 0, "x", "", 0, 0x2000000), UI_ERR_VALUE);
  // graph+100 is no control. The result is UI_ERR_CONTROL even though the colour -1 is also out of
  // range, so the control is checked before the values.
  EXPECT_EQ(plotText(panel, graph + 100, 0, 0, "x", "", -1, 0), UI_ERR_CONTROL);
}

TEST_F(UiGraph, WaveformsPointsAndSeriesReadBackWithTheirData) {
  std::vector<double> v = {0.5, -0.25, 1};
  // The waveform's span is stored with it. xMax is x0 + 2*dx = -1e-8 + 8e-10. The y values
  // 2*0.5+0.1 = 1.1, 2*(-0.25)+0.1 = -0.4 and 2*1+0.1 = 2.1 give yMin -0.4 and yMax 2.1.
  const int w = plotWaveform(panel, graph, v.data(), v.size(), 2, 0.1, -1e-8, 4e-10, VAL_CONNECTED_POINTS,
                             VAL_SOLID_SQUARE, VAL_DASH, 3, 0x00FF00);
  v[0] = 99;  // the model holds its own copy
  const int pt = plotPoint(panel, graph, 10, 0.5, VAL_SIMPLE_DOT, 0xFF0000);
  const std::vector<double> xs = {1, 2, 3, 4}, ys = {0.1, 0.2, -0.3, 0.4};
  const int series = plotPoints(panel, graph, xs.data(), ys.data(), xs.size(), VAL_EMPTY_SQUARE, 0xFF00FF);
  // A null pointer with a count of 0 is taken as an empty waveform. With a count of 2 it is
  // refused, as the refusal test shows.
  const int empty = plotWaveform(panel, graph, nullptr, 0, 1, 0, 0, 1, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID, 1,
                                 VAL_TRANSPARENT);
  ASSERT_GT(w, 0);
  EXPECT_GT(pt, w);
  EXPECT_GT(series, pt);
  EXPECT_GT(empty, series);
  const Graph* g = graphOf(panel, graph);
  ASSERT_EQ(g->plots.size(), 4u);

  const GraphPlot& wf = g->plots[0];
  EXPECT_EQ(wf.handle, w);
  EXPECT_EQ(wf.type, GraphPlot::Type::Waveform);
  ASSERT_EQ(wf.count(), 3u);
  EXPECT_EQ(*wf.values, (std::vector<double>{0.5, -0.25, 1}));
  EXPECT_EQ(wf.gain, 2);
  EXPECT_EQ(wf.offset, 0.1);
  EXPECT_EQ(wf.x1, -1e-8);
  EXPECT_EQ(wf.x2, 4e-10);
  EXPECT_EQ(wf.plotStyle, VAL_CONNECTED_POINTS);
  EXPECT_EQ(wf.pointStyle, VAL_SOLID_SQUARE);
  EXPECT_EQ(wf.lineStyle, VAL_DASH);
  EXPECT_EQ(wf.pointFrequency, 3);
  EXPECT_EQ(wf.color, 0x00FF00);
  EXPECT_DOUBLE_EQ(wf.xMax, -1e-8 + 8e-10);
  EXPECT_DOUBLE_EQ(wf.yMin, -0.4);
  EXPECT_DOUBLE_EQ(wf.yMax, 2.1);
  // The views are shown the same values, not a copy of them.
  ASSERT_EQ(g->shown.size(), 4u);
  EXPECT_EQ(g->shown[0].values.get(), wf.values.get());
  // Beyond sharing the buffer, the shown plot equals the stored one in every field.
  EXPECT_EQ(g->shown[0], wf);

  const GraphPlot& p1 = g->plots[1];
  EXPECT_EQ(p1.type, GraphPlot::Type::Point);
  EXPECT_EQ(p1.x1, 10);
  EXPECT_EQ(p1.y1, 0.5);
  EXPECT_EQ(p1.pointStyle, VAL_SIMPLE_DOT);
  EXPECT_EQ(p1.color, 0xFF0000);
  const GraphPlot& ps = g->plots[2];
  EXPECT_EQ(ps.type, GraphPlot::Type::Points);
  ASSERT_EQ(ps.count(), 4u);
  EXPECT_EQ(*ps.xs, xs);
  EXPECT_EQ(*ps.ys, ys);
  EXPECT_EQ(ps.pointStyle, VAL_EMPTY_SQUARE);
  EXPECT_EQ(ps.color, 0xFF00FF);
  EXPECT_EQ(g->plots[3].count(), 0u);

  // Deleting one keeps the others and their data; -1 deletes them all.
  EXPECT_EQ(deleteGraphPlot(panel, graph, pt, VAL_IMMEDIATE_DRAW), 0);
  ASSERT_EQ(g->shown.size(), 3u);
  EXPECT_EQ(g->shown[0].handle, w);
  EXPECT_EQ(g->shown[1].handle, series);
  EXPECT_EQ(*g->shown[1].ys, ys);
  EXPECT_EQ(deleteGraphPlot(panel, graph, pt, VAL_IMMEDIATE_DRAW), UI_ERR_INDEX);
  EXPECT_EQ(deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW), 0);
  EXPECT_TRUE(g->plots.empty());
  EXPECT_TRUE(g->shown.empty());
}

// Every argument out of range gives UI_ERR_VALUE and adds no plot. That covers null data, a gain,
// offset or start that is not finite, an increment of 0 or below or NaN, the style numbers, a
// point frequency of 0 and a colour past VAL_TRANSPARENT. A control that is no graph gives
// UI_ERR_CONTROL.
TEST_F(UiGraph, WaveformAndPointArgumentsOutOfRangeAreRefused) {
  const double v[] = {1, 2};
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // Fixes the count at 2, so each case changes one argument against otherwise valid values.
  auto wave = [&](const double* values, double gain, double offset, double x0, double dx, int plotStyle,
                  int pointStyle, int lineStyle, int frequency, int color) {
    return plotWaveform(panel, graph, values, 2, gain, offset, x0, dx, plotStyle, pointStyle, lineStyle, frequency,
                        color);
  };
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"no values", [&] { return wave(nullptr, 1, 0, 0, 1, 0, 0, 0, 1, 0); }},
      {"gain not finite", [&] { return wave(v, inf, 0, 0, 1, 0, 0, 0, 1, 0); }},
      {"offset no number", [&] { return wave(v, 1, nan, 0, 1, 0, 0, 0, 1, 0); }},
      {"initial x not finite", [&] { return wave(v, 1, 0, -inf, 1, 0, 0, 0, 1, 0); }},
      {"increment 0", [&] { return wave(v, 1, 0, 0, 0, 0, 0, 0, 1, 0); }},
      {"increment below 0", [&] { return wave(v, 1, 0, 0, -1, 0, 0, 0, 1, 0); }},
      {"increment no number", [&] { return wave(v, 1, 0, 0, nan, 0, 0, 0, 1, 0); }},
      {"plot style", [&] { return wave(v, 1, 0, 0, 1, 4, 0, 0, 1, 0); }},
      {"point style", [&] { return wave(v, 1, 0, 0, 1, 0, 3, 0, 1, 0); }},
      {"line style", [&] { return wave(v, 1, 0, 0, 1, 0, 0, -1, 1, 0); }},
      {"point frequency 0", [&] { return wave(v, 1, 0, 0, 1, 0, 0, 0, 0, 0); }},
      {"colour", [&] { return wave(v, 1, 0, 0, 1, 0, 0, 0, 1, VAL_TRANSPARENT + 1); }},
      {"point: style", [&] { return plotPoint(panel, graph, 0, 0, -1, 0); }},
      {"point: colour", [&] { return plotPoint(panel, graph, 0, 0, 0, -1); }},
      {"series: no xs", [&] { return plotPoints(panel, graph, nullptr, v, 2, 0, 0); }},
      {"series: no ys", [&] { return plotPoints(panel, graph, v, nullptr, 2, 0, 0); }},
      {"series: style", [&] { return plotPoints(panel, graph, v, v, 2, 3, 0); }},
  };
  for (const auto& k : cases) EXPECT_EQ(k.call(), UI_ERR_VALUE) << k.what;
  EXPECT_TRUE(graphOf(panel, graph)->plots.empty());
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  EXPECT_EQ(plotWaveform(panel, button, v, 2, 1, 0, 0, 1, 0, 0, 0, 1, 0), UI_ERR_CONTROL);
  EXPECT_EQ(plotPoint(panel, button, 0, 0, 0, 0), UI_ERR_CONTROL);
  EXPECT_EQ(plotPoints(panel, button, v, v, 2, 0, 0), UI_ERR_CONTROL);
}

TEST_F(UiGraph, AHandedOverWaveformHoldsTheValuesACopiedOneWouldHold) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::vector<double> v = {0.5, nan, -0.25, inf, 1, -inf, 0.75};
  const int copied = plotWaveform(panel, graph, v.data(), v.size(), -2, 0.1, -1e-8, 4e-10, VAL_THIN_LINE,
                                  VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0x00FF00);
  // The plot is given its own vector, so handed is the only place its values live.
  const PlotValues handed = shareValues(std::vector<double>(v));
  const int shared = plotSharedWaveform(panel, graph, handed, -2, 0.1, -1e-8, 4e-10, VAL_THIN_LINE,
                                        VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0x00FF00);
  ASSERT_GT(copied, 0);
  ASSERT_GT(shared, copied);
  const Graph* g = graphOf(panel, graph);
  ASSERT_EQ(g->plots.size(), 2u);
  // plotSharedWaveform keeps the very buffer it is given, while plotWaveform made its own.
  EXPECT_EQ(g->plots[1].values.get(), handed.get()) << "kept, not copied";
  ASSERT_EQ(g->plots[0].count(), v.size());
  // memcmp compares the bits, so the NaN match in place, where == on the doubles would always fail
  // for them.
  EXPECT_EQ(std::memcmp(g->plots[0].values->data(), v.data(), v.size() * sizeof(double)), 0);
  // Everything else as the copy has it: the span (the finite values only,
  // the negative gain turning it over) and the styles.
  GraphPlot same = g->plots[1];
  same.handle = copied;
  same.values = g->plots[0].values;
  EXPECT_EQ(same, g->plots[0]);
  // With gain -2 and offset 0.1, the finite values 0.5, -0.25, 1 and 0.75 become -0.9, 0.6, -1.9
  // and -1.4, which gives -1.9..0.6.
  EXPECT_DOUBLE_EQ(same.yMin, -1.9);
  EXPECT_DOUBLE_EQ(same.yMax, 0.6);

  // Null shared values, an increment of 0, and a control that is no graph are refused, and the
  // graph keeps its two plots.
  EXPECT_EQ(plotSharedWaveform(panel, graph, nullptr, 1, 0, 0, 1, 0, 0, 0, 1, 0), UI_ERR_VALUE);
  EXPECT_EQ(plotSharedWaveform(panel, graph, handed, 1, 0, 0, 0, 0, 0, 0, 1, 0), UI_ERR_VALUE) << "increment 0";
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  EXPECT_EQ(plotSharedWaveform(panel, button, handed, 1, 0, 0, 1, 0, 0, 0, 1, 0), UI_ERR_CONTROL);
  EXPECT_EQ(graphOf(panel, graph)->plots.size(), 2u);
}

// A long trace's storage serves the next long trace once nothing holds it:
// never while a plot (or what the views are shown) still holds it, and
// never for a short plot.
TEST_F(UiGraph, LongPlotStorageIsReusedOnlyWhenNoPlotHoldsIt) {
  constexpr std::size_t n = 1000003;
  {
    // Whatever earlier plots left that would fit is taken out of the way.
    std::vector<double> a = plotStorage(n), b = plotStorage(n);
  }
  // Taken after the clearing block, so its buffer is new. That buffer's address is what the rest
  // of the test watches for.
  std::vector<double> first = plotStorage(n);
  ASSERT_EQ(first.size(), n);
  for (std::size_t j = 0; j < n; ++j) first[j] = std::sin(0.001 * double(j));
  const double* at = first.data();
  const std::vector<double> expected = first;
  // Moving the vector keeps its buffer, so the plot holds the block at `at` without a copy.
  const int trace = plotSharedWaveform(panel, graph, shareValues(std::move(first)), 1, 0, 0, 1, VAL_THIN_LINE,
                                       VAL_EMPTY_SQUARE, VAL_SOLID, 1, 0xFFFFFF);
  ASSERT_GT(trace, 0);
  const Graph* g = graphOf(panel, graph);
  {
    // Writing -5 over this buffer and then finding the shown values unchanged proves the two do
    // not share storage.
    std::vector<double> other = plotStorage(n);
    EXPECT_NE(other.data(), at) << "the plot still holds it";
    other.assign(n, -5);
  }
  EXPECT_EQ(*g->shown[0].values, expected) << "what is shown stays as it was plotted";

  // Deleted without a refresh: the views are still shown it.
  ASSERT_EQ(setCtrlAttribute(panel, graph, ATTR_REFRESH_GRAPH, 0), 0);
  // The plot is gone, but with self-refresh off shown still holds the values, so the block must
  // stay taken.
  ASSERT_EQ(deleteGraphPlot(panel, graph, trace, VAL_NO_DRAW), 0);
  EXPECT_NE(plotStorage(n).data(), at) << "the views are still shown it";
  // After the refresh nothing holds the block, so the long request below gets it back at its full
  // length n.
  ASSERT_EQ(refreshGraph(panel, graph), 0);

  // A request for 100 values, or a quarter of n, must not be given the long block.
  EXPECT_NE(plotStorage(100).data(), at) << "a short plot takes no long storage";
  EXPECT_NE(plotStorage(n / 4).data(), at) << "nor one of a quarter of its length";
  const std::vector<double> again = plotStorage(n);
  EXPECT_EQ(again.data(), at);
  EXPECT_EQ(again.size(), n);
}

// A copied long waveform holds its values and spans their finite range
// whether its storage is new or a deleted plot's, longer than it needs and
// holding other values.
TEST_F(UiGraph, ACopiedLongWaveformIsItsValuesInNewAndInRecycledStorage) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // The first round gets new storage. The next two can get the deleted plot's block, which is
  // longer than 19001 values and still holds the earlier values, and those must not show in the
  // plot.
  for (const std::size_t n : {std::size_t(20000), std::size_t(19001), std::size_t(20000)}) {
    SCOPED_TRACE(n);
    std::vector<double> v(n);
    for (std::size_t j = 0; j < n; ++j) v[j] = std::sin(0.01 * double(j + n));
    v[n / 3] = nan;
    // Odd n gets +inf and even n gets -inf, so both signs are dropped from the span across the
    // rounds.
    v[n / 2] = n % 2 ? inf : -inf;
    v[n - 1] = 3;
    const int h = plotWaveform(panel, graph, v.data(), n, 2, 0, 0, 1, VAL_THIN_LINE, VAL_EMPTY_SQUARE, VAL_SOLID,
                               1, 0x00FF00);
    ASSERT_GT(h, 0);
    const Graph* g = graphOf(panel, graph);
    ASSERT_EQ(g->plots.size(), 1u);
    ASSERT_EQ(g->plots[0].count(), n);
    EXPECT_EQ(std::memcmp(g->plots[0].values->data(), v.data(), n * sizeof(double)), 0);
    double lo = inf, hi = -inf;
    for (double x : v)
      if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    // With gain 2, the span is twice the finite minimum. The top is 2*3 = 6, because the sines
    // never go above 1.
    EXPECT_DOUBLE_EQ(g->plots[0].yMin, 2 * lo);
    EXPECT_DOUBLE_EQ(g->plots[0].yMax, 6);
    // Deleting the plot frees its storage for the next round.
    ASSERT_EQ(deleteGraphPlot(panel, graph, h, VAL_IMMEDIATE_DRAW), 0);
  }
}

// Text boxes, laid out by the model with the fixed metrics for every view:
// the bottom-left corner at the anchor, moved inside the plot area.
TEST_F(UiGraph, ATextStandsOnItsAnchorInsideThePlotArea) {
  // Turning on the labels gives the plot area margins, so the area's edges differ from the
  // control's.
  setCtrlAttribute(panel, graph, ATTR_XLABEL_VISIBLE, 1);
  setCtrlAttribute(panel, graph, ATTR_YLABEL_VISIBLE, 1);
  const Graph& g = *graphOf(panel, graph);
  const PlotArea a = plotAreaOf(g, 300, 200);
  const int right = a.left + a.width - 1, bottom = a.top + a.height - 1;
  // Where the box's left and bottom rows are expected: at the anchor's pixel, or pushed to one
  // edge of the plot area.
  enum Where { kAnchor, kLeftEdge, kRightEdge, kTopEdge, kBottomEdge };
  const struct {
    const char* what;
    double x, y;
    Where h, v;  // where the box's left (or right) and bottom (or top) are expected
  } cases[] = {
      {"inside: bottom-left at the anchor", 50, 0, kAnchor, kAnchor},
      {"at the right end of X: at the right edge", 100, 0, kRightEdge, kAnchor},
      {"at the top of Y: at the top edge", 50, 1, kAnchor, kTopEdge},
      {"the top-right corner", 100, 1, kRightEdge, kTopEdge},
      {"the bottom-left corner stays", 0, -1, kAnchor, kAnchor},
      {"left of and below the axes", -40, -3, kLeftEdge, kBottomEdge},
      {"far beyond the right end", 1e300, 0.5, kRightEdge, kAnchor},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    GraphPlot t;
    t.type = GraphPlot::Type::Text;
    t.text = "1.000 В/дел";
    t.x1 = k.x, t.y1 = k.y;
    PlotArea box;
    ASSERT_TRUE(textBoxOf(g, a, t, box));
    // "1.000 В/дел" is 11 characters. The Cyrillic letters count once each, not by their UTF-8
    // bytes, and 2 pixels are added to the width.
    EXPECT_EQ(box.width, 11 * kGraphCharWidth + 2);
    EXPECT_EQ(box.height, kGraphTextHeight);
    double fx = 0, fy = 0;
    graphToPixel(g, a, k.x, k.y, fx, fy);
    // 1e300 maps far past the int range, so the pixel is capped before rounding, and the case
    // still expects the right edge.
    const int px = int(std::lround(std::min(fx, 1e8))), py = int(std::lround(fy));
    // Pushed right means the box's last column is the area's right pixel, so left = right - width
    // + 1.
    EXPECT_EQ(box.left, k.h == kAnchor ? px : k.h == kLeftEdge ? a.left : right - box.width + 1);
    // Pushed up means the box's top row is a.top. Pushed down means its bottom row is the area's
    // bottom pixel.
    EXPECT_EQ(box.top + box.height - 1, k.v == kAnchor ? py : k.v == kTopEdge ? a.top + box.height - 1 : bottom);
  }
  GraphPlot t;
  t.type = GraphPlot::Type::Text;
  t.x1 = 100, t.y1 = 1;
  t.text = "dx = 1.000e-06\ndy = 0.50000";  // two lines, the longer one counts
  PlotArea box;
  ASSERT_TRUE(textBoxOf(g, a, t, box));
  // The box is as wide as the 14-character line and 24 high for two lines. At the top-right corner
  // it is pushed into that corner.
  EXPECT_EQ(box, (PlotArea{right + 1 - (14 * kGraphCharWidth + 2), a.top, 14 * kGraphCharWidth + 2, 24}));
  t.text = std::string(60, 'W');  // wider than the plot area: from its left
  ASSERT_TRUE(textBoxOf(g, a, t, box));
  EXPECT_EQ(box.left, a.left);
  t.text = "";
  EXPECT_FALSE(textBoxOf(g, a, t, box)) << "an empty text has no box";
  t.text = "x", t.x1 = std::nan("");
  // An anchor with a NaN coordinate has no position, so there is no box.
  EXPECT_FALSE(textBoxOf(g, a, t, box));
}

TEST_F(UiGraph, AnnotationCaptionsStandAtTheirPointOrInsideWhenAlwaysVisible) {
  const Graph& g = *graphOf(panel, graph);
  const PlotArea a = plotAreaOf(g, 300, 200);  // the whole control: no names, no labels
  // The first annotation on a graph is number 1.
  ASSERT_EQ(addGraphAnnotation(panel, graph, 50, 0, "-3.250 дБм\n1.500e6 Гц", 4, -6), 1);
  PlotArea box;
  ASSERT_TRUE(annotationBoxOf(g, a, g.annotations[0], box));
  double px = 0, py = 0;
  graphToPixel(g, a, 50, 0, px, py);
  // Both caption lines are 10 characters long, so the box is 10*kGraphCharWidth + 2 wide and 24
  // high. Its top-left corner is the point's rounded pixel moved by (4, -6).
  EXPECT_EQ(box, (PlotArea{int(std::lround(px)) + 4, int(std::lround(py)) - 6, 10 * kGraphCharWidth + 2, 24}))
      << "two lines, the top-left corner at the point plus the offsets";

  // Outside the axes: hidden, unless always visible: then inside the plot area.
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XVALUE, 150.0);
  // x 150 is past the X axis, so the caption is hidden.
  EXPECT_FALSE(annotationBoxOf(g, a, g.annotations[0], box));
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE, 1);
  ASSERT_TRUE(annotationBoxOf(g, a, g.annotations[0], box));
  // Kept visible, it is pushed in until its right edge meets the plot area's right edge.
  EXPECT_EQ(box.left + box.width, a.left + a.width);
  // Inside, but its offsets would put it out of the plot area: brought back.
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XVALUE, 10.0);
  // y -1 is the bottom row. Moved up 6 and then 24 high, the box would go below the area, so it is
  // raised until its bottom meets the area's bottom.
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_YVALUE, -1.0);
  ASSERT_TRUE(annotationBoxOf(g, a, g.annotations[0], box));
  EXPECT_EQ(box.top + box.height, a.top + a.height);

  // Hidden and shown again.
  int visible = -1;
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_VISIBLE, visible), 0);
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_VISIBLE, 0), 0);
  EXPECT_FALSE(annotationBoxOf(g, a, g.annotations[0], box));
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_VISIBLE, visible), 0);
  EXPECT_EQ(visible, 0);
  // The visible flag takes only an int, so a string is refused.
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_VISIBLE, std::string("1")), UI_ERR_VALUE);
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_VISIBLE, 1);
  setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION, std::string());
  EXPECT_FALSE(annotationBoxOf(g, a, g.annotations[0], box)) << "an empty caption shows nothing";
}

// The reduction the views draw a long waveform with, against the least and
// the greatest value of each pixel column found one value at a time.
TEST(WaveformColumnsTest, EachColumnHoldsTheLeastAndGreatestOfItsVisibleValues) {
  const struct {
    const char* what;
    std::size_t n;
    int columns;
    double x0, dx, xMin, xMax, gain, offset;
    bool gaps;  // every seventh value no number
  } cases[] = {
      {"every value visible, odd sizes", 100003, 997, 0, 1, 0, 100002, 1, 0, false},
      {"a window inside the waveform", 50001, 640, -3.3, 1e-3, 5.123, 20.7, 2.5, -1, false},
      {"the time graph's window with its left margin", 1048576, 1000, -1e-8, 4e-10, -1e-8 - 4.194304e-7,
       1048576 * 4e-10 - 1e-8, 1, 0.5, false},
      {"a negative gain", 30011, 333, 2, 0.01, 0, 400, -0.75, 3, false},
      {"fewer values than columns", 101, 1000, 0, 1, 0, 100, 1, 0, false},
      {"a window wider than the waveform", 777, 500, 10, 0.5, 0, 1000, 1, 0, false},
      {"one column", 1001, 1, 0, 1, 0, 1000, 1, 0, false},
      {"values that are no numbers", 20000, 317, 0, 1, 0, 19999, 1, 0, true},
      {"no value in the window", 1000, 100, 0, 1, 1000.5, 2000, 1, 0, false},
  };
  // A fixed seed makes the noise, and so every expected column, the same on each run.
  std::mt19937 random(18);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto values = std::make_shared<std::vector<double>>(k.n);
    for (std::size_t j = 0; j < k.n; ++j)
      (*values)[j] = k.gaps && j % 7 == 3 ? std::nan("") : std::sin(j * 0.001) + 0.3 * noise(random);
    GraphPlot w;
    w.type = GraphPlot::Type::Waveform;
    w.values = values;
    w.x1 = k.x0, w.x2 = k.dx, w.gain = k.gain, w.offset = k.offset;

    const std::size_t cols = std::size_t(k.columns);
    // Each column starts empty, with lo at +inf and hi at -inf, so lo <= hi later means it got a
    // value.
    std::vector<double> lo(cols, std::numeric_limits<double>::infinity()), hi(cols, -lo[0]);
    std::size_t first = k.n, last = 0, visible = 0;
    for (std::size_t j = 0; j < k.n; ++j) {
      const double x = k.x0 + double(j) * k.dx;
      if (x < k.xMin || x > k.xMax) continue;
      // A NaN still counts as visible, because only its X decides that. The window's values run
      // contiguously from first to last.
      first = std::min(first, j), last = j, ++visible;
      const double y = k.gain * (*values)[j] + k.offset;
      if (std::isnan(y)) continue;
      // The window is spread over columns 0 to columns-1 and rounded to the nearest one. With one
      // column every value falls in column 0.
      const auto c = std::size_t(std::lround((x - k.xMin) / (k.xMax - k.xMin) * (k.columns - 1)));
      lo[c] = std::min(lo[c], y), hi[c] = std::max(hi[c], y);
    }
    const WaveformColumns got = waveformColumns(w, k.xMin, k.xMax, k.columns);
    // In the case with no value in the window, xMin 1000.5 lies past the last x of 999, so the
    // count is 0 and first is not checked.
    ASSERT_EQ(got.count, visible);
    if (visible) {
      EXPECT_EQ(got.first, first);
      EXPECT_EQ(last - first + 1, visible);
    }
    ASSERT_EQ(got.filled.size(), cols);
    int filled = 0, wrong = 0;
    for (std::size_t c = 0; c < cols; ++c) {
      const bool any = lo[c] <= hi[c];
      filled += any;
      // The columns are compared exactly, not within a tolerance, so the reduction must get the
      // same gain*value+offset doubles.
      if (bool(got.filled[c]) != any || (any && (got.min[c] != lo[c] || got.max[c] != hi[c]))) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "of " << filled << " filled columns";
  }
  GraphPlot line;
  // A default GraphPlot is no waveform, so no columns are filled for it.
  EXPECT_TRUE(waveformColumns(line, 0, 1, 10).filled.empty()) << "a plot that is no waveform";
}

// Annotations are numbered from 1 in the order they were added. Each attribute reads back in the
// type it was set with, and the background starts as VAL_TRANSPARENT.
TEST_F(UiGraph, AnnotationsAreNumberedFromOneAndReadBack) {
  EXPECT_EQ(addGraphAnnotation(panel, graph, 10, 0.5, "Фронт", 5, -12), 1);
  EXPECT_EQ(addGraphAnnotation(panel, graph, 20, -0.5, "Спад", 0, 0), 2);
  std::string caption;
  int i = 0;
  double d = 0;
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION, caption), 0);
  EXPECT_EQ(caption, "Фронт");
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XOFFSET, i), 0);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_YOFFSET, i), 0);
  EXPECT_EQ(i, -12);
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_YVALUE, d), 0);
  EXPECT_EQ(d, -0.5);
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_BGCOLOR, i), 0);
  EXPECT_EQ(i, VAL_TRANSPARENT);

  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_CAPTION, std::string("")), 0);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_CAPTION_COLOR, 0xFF0000), 0);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_BGCOLOR, 0x202020), 0);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_XVALUE, 42), 0);  // an int for a double
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_YVALUE, 0.75), 0);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_XOFFSET, -3), 0);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE, 1), 0);
  const Graph* g = graphOf(panel, graph);
  ASSERT_EQ(g->annotations.size(), 2u);
  GraphAnnotation want;
  want.caption = "";
  want.captionColor = 0xFF0000;
  want.bgColor = 0x202020;
  want.x = 42;
  want.y = 0.75;
  want.xOffset = -3;
  want.yOffset = 0;
  want.alwaysVisible = true;
  // Every field set above is checked together. yOffset keeps the 0 it was added with.
  EXPECT_EQ(g->annotations[1], want);
  // VAL_TRANSPARENT is a valid annotation background, though not a valid caption colour.
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 2, ATTR_ANNOTATION_BGCOLOR, VAL_TRANSPARENT), 0);

  // Refusals leave the annotation as it was.
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 3, ATTR_ANNOTATION_XVALUE, 1.0), UI_ERR_INDEX);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 0, ATTR_ANNOTATION_XVALUE, 1.0), UI_ERR_INDEX);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION, 7), UI_ERR_VALUE);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XVALUE, std::string("1")), UI_ERR_VALUE);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION_COLOR, VAL_TRANSPARENT), UI_ERR_VALUE);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_BGCOLOR, 0x1000001), UI_ERR_VALUE);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_YVALUE, std::nan("")), UI_ERR_VALUE);
  EXPECT_EQ(setAnnotationAttribute(panel, graph, 1, ATTR_REFRESH_GRAPH, 1), UI_ERR_ATTRIBUTE);
  // A read into a variable of the wrong type is refused just as a write of the wrong type is.
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_CAPTION, i), UI_ERR_VALUE);
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XVALUE, caption), UI_ERR_VALUE);
  EXPECT_EQ(g->annotations[0].caption, "Фронт");
  // An annotation at a NaN point is refused, and so is one on a control that is no graph.
  EXPECT_EQ(addGraphAnnotation(panel, graph, std::nan(""), 0, "x", 0, 0), UI_ERR_VALUE);
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  EXPECT_EQ(addGraphAnnotation(panel, button, 0, 0, "x", 0, 0), UI_ERR_CONTROL);
  g = graphOf(panel, graph);  // a new control may move the panel's controls

  // Deleting the first moves the second down to number 1.
  EXPECT_EQ(deleteGraphAnnotation(panel, graph, 1), 0);
  ASSERT_EQ(g->annotations.size(), 1u);
  EXPECT_EQ(getAnnotationAttribute(panel, graph, 1, ATTR_ANNOTATION_XVALUE, d), 0);
  EXPECT_EQ(d, 42);
  // Only one annotation is left, so number 2 is out of range.
  EXPECT_EQ(deleteGraphAnnotation(panel, graph, 2), UI_ERR_INDEX);
  addGraphAnnotation(panel, graph, 0, 0, "a", 0, 0);
  // -1 deletes all of them, and numbering starts again at 1.
  EXPECT_EQ(deleteGraphAnnotation(panel, graph, -1), 0);
  EXPECT_TRUE(g->annotations.empty());
  EXPECT_EQ(addGraphAnnotation(panel, graph, 0, 0, "b", 0, 0), 1);
}

// Cursor 1 starts in a visible colour and cursor 2 starts as VAL_TRANSPARENT. A cursor set past
// the axes is clamped, so y -2 becomes -1. Colours below 0 or past VAL_TRANSPARENT are refused,
// and so are cursor numbers other than 1 and 2, leaving cursor 2's colour as it was set.
TEST_F(UiGraph, CursorsOneAndTwoKeepTheirPositionsAndColours) {
  const Graph* g = graphOf(panel, graph);
  EXPECT_EQ(g->cursors[0].color, 0xFFFF00);
  EXPECT_EQ(g->cursors[1].color, VAL_TRANSPARENT);  // cursor 2 starts hidden
  ASSERT_EQ(setGraphCursor(panel, graph, 2, 75, 0.5), 0);
  ASSERT_EQ(setCursorColor(panel, graph, 2, 0x00FFFF), 0);
  ASSERT_EQ(setGraphCursor(panel, graph, 1, 25, -2), 0);  // brought inside the axes
  double x = 0, y = 0;
  getGraphCursor(panel, graph, 2, x, y);
  EXPECT_EQ(x, 75);
  EXPECT_EQ(y, 0.5);
  getGraphCursor(panel, graph, 1, x, y);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, -1);
  int color = 0;
  EXPECT_EQ(getCursorColor(panel, graph, 2, color), 0);
  EXPECT_EQ(color, 0x00FFFF);
  EXPECT_EQ(setCursorColor(panel, graph, 1, VAL_TRANSPARENT), 0);
  EXPECT_EQ(g->cursors[0].color, VAL_TRANSPARENT);
  // The mouse moves cursor 1 only.
  ASSERT_TRUE(op.graphPress(panel, graph, 10, 0));
  ASSERT_TRUE(op.graphRelease(panel, graph));
  EXPECT_EQ(g->cursors[0].x, 10);
  EXPECT_EQ(g->cursors[1].x, 75);

  EXPECT_EQ(setGraphCursor(panel, graph, 0, 0, 0), UI_ERR_INDEX);
  EXPECT_EQ(getGraphCursor(panel, graph, 3, x, y), UI_ERR_INDEX);
  EXPECT_EQ(setCursorColor(panel, graph, 3, 0), UI_ERR_INDEX);
  EXPECT_EQ(getCursorColor(panel, graph, 0, color), UI_ERR_INDEX);
  EXPECT_EQ(setCursorColor(panel, graph, 2, -1), UI_ERR_VALUE);
  EXPECT_EQ(setCursorColor(panel, graph, 2, VAL_TRANSPARENT + 1), UI_ERR_VALUE);
  EXPECT_EQ(g->cursors[1].color, 0x00FFFF);
}

}  // namespace
