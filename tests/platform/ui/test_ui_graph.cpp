// The graph control in the model: plots kept with their handles, what the
// views are shown, cursor 1 under the operator's mouse; keys typed into
// controls; controls made and discarded at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/operator_script.h"
#include "ui/resource.h"

using namespace ui;

namespace {

struct Event {
  int event, d1;
  double x, y;
  bool operator==(const Event&) const = default;
};
std::vector<Event>& events() {
  static std::vector<Event> e;
  return e;
}
int consumeResult = 0;

int RecordGraph(int panel, int ctrl, int event, void*, int d1, int) {
  double x = 0, y = 0;
  getGraphCursor(panel, ctrl, 1, x, y);
  events().push_back({event, d1, x, y});
  return event == EVENT_KEYPRESS ? consumeResult : 0;
}

class UiGraph : public HeadlessTest {
 protected:
  void SetUp() override {
    events().clear();
    consumeResult = 0;
    panel = newPanel(0, "Графики", 0, 0, 300, 400);
    displayPanel(panel);
    graph = newCtrl(panel, Kind::Graph, "", 10, 10);
    ASSERT_GT(graph, 0);
    ASSERT_EQ(setAxisRange(panel, graph, 0, 100, -1, 1), 0);
    installCtrlCallback(panel, graph, RecordGraph, nullptr);
  }
  int panel = 0, graph = 0;
};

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

TEST_F(UiGraph, WithoutSelfRefreshTheViewsSeeChangesOnlyOnRefresh) {
  plotLine(panel, graph, 0, 0, 1, 1, 0);
  const Graph* g = graphOf(panel, graph);
  EXPECT_EQ(g->shown.size(), 1u);  // shown at once by default
  setCtrlAttribute(panel, graph, ATTR_REFRESH_GRAPH, 0);
  plotLine(panel, graph, 0, 0, 2, 2, 0);
  deleteGraphPlot(panel, graph, -1, VAL_DELAYED_DRAW);
  plotLine(panel, graph, 5, 5, 6, 6, 0);
  EXPECT_EQ(g->shown.size(), 1u);
  EXPECT_EQ(g->shown[0].x2, 1);
  refreshGraph(panel, graph);
  ASSERT_EQ(g->shown.size(), 1u);
  EXPECT_EQ(g->shown[0].x2, 6);
  deleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW);
  EXPECT_TRUE(g->shown.empty());
}

TEST_F(UiGraph, WrongCallsAreRefused) {
  const int button = newCtrl(panel, Kind::CommandButton, "Пуск", 250, 10);
  EXPECT_EQ(plotLine(panel, button, 0, 0, 1, 1, 0), UI_ERR_CONTROL);
  EXPECT_EQ(graphOf(panel, button), nullptr);
  EXPECT_EQ(setAxisRange(panel, graph, 5, 5, 0, 1), UI_ERR_VALUE);
  EXPECT_EQ(setAxisRange(panel, graph, 0, 1, 2, 1), UI_ERR_VALUE);
  EXPECT_EQ(setGraphCursor(panel, graph, 2, 0, 0), UI_ERR_INDEX);
  EXPECT_EQ(deleteGraphPlot(panel, graph, -1, 7), UI_ERR_VALUE);
}

TEST_F(UiGraph, TheMouseMovesCursorOneWhileTheButtonIsHeld) {
  EXPECT_FALSE(op.graphMove(panel, graph, 10, 0));  // no button held
  ASSERT_TRUE(op.graphPress(panel, graph, 25, 0.5));
  ASSERT_TRUE(op.graphMove(panel, graph, 30, 0.25));
  ASSERT_TRUE(op.graphMove(panel, graph, 500, -9));  // outside: at the axes' edge
  ASSERT_TRUE(op.graphRelease(panel, graph));
  EXPECT_FALSE(op.graphRelease(panel, graph));
  const std::vector<Event> want = {{EVENT_VAL_CHANGED, 0, 25, 0.5},
                                   {EVENT_VAL_CHANGED, 0, 30, 0.25},
                                   {EVENT_VAL_CHANGED, 0, 100, -1},
                                   {EVENT_COMMIT, 0, 100, -1}};
  EXPECT_EQ(events(), want);
  EXPECT_EQ(getActiveCtrl(panel), graph);  // a graph takes the keyboard
  setCtrlAttribute(panel, graph, ATTR_DIMMED, 1);
  EXPECT_FALSE(op.graphPress(panel, graph, 1, 0));
}

TEST_F(UiGraph, AKeyTheCallbackConsumesStaysAndAnUnconsumedTabMovesOn) {
  const int next = newCtrl(panel, Kind::Numeric, "Число", 250, 10);
  ASSERT_TRUE(op.key(panel, graph, VAL_UP_ARROW_VKEY));
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].event, EVENT_KEYPRESS);
  EXPECT_EQ(events()[0].d1, VAL_UP_ARROW_VKEY);
  consumeResult = 1;
  op.key(panel, graph, VAL_TAB_VKEY);
  EXPECT_EQ(getActiveCtrl(panel), graph);
  consumeResult = 0;
  op.key(panel, graph, VAL_TAB_VKEY);
  EXPECT_EQ(getActiveCtrl(panel), next);
  op.key(panel, next, VAL_TAB_VKEY | VAL_SHIFT_MODIFIER);
  EXPECT_EQ(getActiveCtrl(panel), graph);
}

TEST_F(UiGraph, ScriptLinesPressMoveReleaseAndType) {
  std::string error;
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "graph drag P G 1 2\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "graph press P G 1\n", &error));
  EXPECT_FALSE(headless::loadOperatorScriptText(op, "key P G up\n", &error));
  // Controls made at run time have no constant: a resource panel is named.
  Resource res;
  res.panels.push_back({.constant = "P", .title = "П", .height = 200, .width = 300});
  res.panels[0].controls.push_back({.constant = "G", .kind = Kind::Graph, .top = 0, .left = 0, .width = 200, .height = 100});
  const int p = loadPanel(0, res, "P");
  displayPanel(p);
  const int g = ctrlId(p, "G");
  setAxisRange(p, g, 0, 10, 0, 10);
  installCtrlCallback(p, g, RecordGraph, nullptr);
  ASSERT_TRUE(headless::loadOperatorScriptText(op,
                                               "graph press P G 2 3\n"
                                               "graph move P G 4.5 5\n"
                                               "graph release P G\n"
                                               "key P G 0xE00\n",
                                               &error))
      << error;
  while (op.pendingActions() > 0) waitForOperator(0);
  const std::vector<Event> want = {{EVENT_VAL_CHANGED, 0, 2, 3},
                                   {EVENT_VAL_CHANGED, 0, 4.5, 5},
                                   {EVENT_COMMIT, 0, 4.5, 5},
                                   {EVENT_KEYPRESS, VAL_PAGE_DOWN_VKEY, 4.5, 5}};
  EXPECT_EQ(events(), want);
}

int discards = 0;
int CountDiscard(int, int, int event, void*, int, int) {
  if (event == EVENT_DISCARD) ++discards;
  return 0;
}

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
