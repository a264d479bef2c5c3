// The measuring cursors of the time graph on an assembled panel: snapping
// to the window's samples, the nearest trace, the binding lists and their
// callback, the readouts and the difference readout, a bound cursor on an
// offset trace and on the phase of the second input, a cursor left outside
// a scrolled window and its keeper, cursors whose signal changed slot or
// left the graph, and when placing does nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graph_work_fixture.h"
#include "slot_fixture.h"

namespace {

// A sample period that is a power of two, so that sample positions are exact.
constexpr double kDt = 1.0 / 1048576;

std::string readout(int n, double x, double y) {
  char text[128];
  std::snprintf(text, sizeof text, " x%d = %.3e\n y%d = %.5f", n, x, n, y);
  return text;
}

class Cursors : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    if (HasFatalFailure()) return;
    // 1024 samples, 16 of them before the trigger; samples 100 to 299 visible.
    timeGraph(1024, kDt, 16 * kDt, 100, 200);
  }
  int place(int cursor, double x, double y, int graph = GRAPH_TIME) { return crXY(g, graph, cursor, x, y, 1); }
  std::string caption(int note) { return model().annotations.at(note - 1).caption; }
  const ui::GraphAnnotation& note(int n) { return model().annotations.at(n - 1); }
  const ui::GraphCursor& shown(int n) { return model().cursors[n - 1]; }
  const CursorRec& cursor(int n) { return time().cursors[n - 1]; }
  double right() { return left() + time().winSpan * kDt; }
};

TEST_F(Cursors, ABoundCursorSnapsToTheNearestSampleOfTheWindow) {
  channel(0, ramp(1024));  // C1, marked in both lists as the only signal
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  const struct {
    const char* what;
    double x;
    int sample;
  } cases[] = {
      {"a quarter sample before the right edge", xOf(300) - 0.25 * kDt, 299},
      {"past the right edge", xOf(400), 299},
      {"left of the window", xOf(100) - 5 * kDt, 100},
      {"0.4 of a sample after a sample", xOf(150.4), 150},
      {"0.6 of a sample after it", xOf(150.6), 151},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(place(0, c.x, 0.9), 0);
    EXPECT_EQ(cursor(1).bound, 1);
    EXPECT_EQ(cursor(1).boundSlot, 0);
    EXPECT_DOUBLE_EQ(cursor(1).xValue, xOf(c.sample));
    EXPECT_DOUBLE_EQ(cursor(1).value, c.sample * 0.001);
    EXPECT_DOUBLE_EQ(shown(1).x, xOf(c.sample));
    EXPECT_DOUBLE_EQ(shown(1).y, c.sample * 0.001) << "on its trace, not at the clicked height";
    EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(c.sample), c.sample * 0.001));
  }
}

TEST_F(Cursors, AFreeCursorRefersToTheNearestTraceAndTheLaterSlotOfEqualDistances) {
  const struct {
    const char* what;
    double c1, c2, y;
    int slot;
  } cases[] = {
      {"equal distances", 0.25, 0.75, 0.5, 1},
      {"equal distances, the traces the other way round", 0.75, 0.25, 0.5, 1},
      {"nearer the first", 0.25, 0.75, 0.375, 0},
      {"nearer the second", 0.25, 0.75, 0.625, 1},
  };
  channel(0, std::vector<double>(1024));
  channel(1, std::vector<double>(1024));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    record(&g->signalPool[SIGNAL_CHANNEL][0], std::vector<double>(1024, c.c1));
    record(&g->signalPool[SIGNAL_CHANNEL][1], std::vector<double>(1024, c.c2));
    grRefresh(g, GRAPH_TIME, nullptr);
    time().tools[TOOL_CURSORS].value = 1;
    mark(0, kScreen);
    ASSERT_EQ(place(0, xOf(150), c.y), 0);
    EXPECT_EQ(cursor(1).boundSlot, c.slot);
    EXPECT_EQ(cursor(1).bound, 0);
    EXPECT_DOUBLE_EQ(cursor(1).value, c.y) << "free: its own height";
  }
}

TEST_F(Cursors, TheReadoutsShowEachCursorAndTheirDistanceAtTheRightEdge) {
  channel(0, ramp(1024));
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  // Cursor 1 "Экран": the clicked point, unsnapped; cursor 2 on C1.
  mark(0, kScreen);
  const double x1 = xOf(110.3), y1 = 0.123456;
  ASSERT_EQ(place(0, x1, y1), 0);
  ASSERT_EQ(place(1, xOf(250.2), 0.0), 0);
  EXPECT_EQ(cursor(1).bound, 0);
  EXPECT_DOUBLE_EQ(cursor(1).xValue, x1);
  EXPECT_DOUBLE_EQ(cursor(1).value, y1);
  EXPECT_DOUBLE_EQ(shown(1).x, x1);
  EXPECT_DOUBLE_EQ(shown(1).y, y1);
  EXPECT_EQ(cursor(2).bound, 1);

  EXPECT_EQ(caption(cursor(1).annotation), readout(1, x1, y1));
  EXPECT_EQ(caption(cursor(2).annotation), readout(2, xOf(250), 0.25));
  char delta[128];
  std::snprintf(delta, sizeof delta, "dx = %.3e\ndy = %.5f", xOf(250) - x1, 0.25 - y1);
  EXPECT_EQ(caption(time().deltaNote), delta);

  // Left of the right edge by 290, 190 and 90 pixels (200 samples on 500
  // pixels), 50 pixels above the bottom (1024 steps on 512 pixels).
  const double perPixel = 200.0 / 500 * kDt;
  const double y = -1 + 50 * 2 * time().yUnit;
  const struct {
    int note;
    double pixels;
  } places[] = {{cursor(1).annotation, 290}, {cursor(2).annotation, 190}, {time().deltaNote, 90}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.note);
    EXPECT_DOUBLE_EQ(note(p.note).x, right() - p.pixels * perPixel);
    EXPECT_DOUBLE_EQ(note(p.note).y, y);
    EXPECT_EQ(note(p.note).xOffset, 0);
    EXPECT_EQ(note(p.note).yOffset, 0);
  }
}

// The readouts side by side need 290 pixels (a hundred each, from cursor
// 1's place to the right edge); on a narrower plot they stand one above the
// other where the difference stands, cursor 2 and cursor 1 higher up by
// their two lines and a gap each.
TEST_F(Cursors, OnAPlotNarrowerThanTheReadoutsTheyStandOneAboveTheOther) {
  channel(0, ramp(1024));
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  const int notes[3] = {cursor(1).annotation, cursor(2).annotation, time().deltaNote};
  const double y = -1 + 50 * 2 * time().yUnit;
  for (int width : {290, 289, 120}) {
    SCOPED_TRACE(width);
    time().plotWidth = width;
    ASSERT_EQ(place(0, xOf(110), 0.1), 0);
    ASSERT_EQ(place(1, xOf(250), 0.2), 0);
    const double perPixel = 200.0 / width * kDt;
    if (width >= 290) {
      EXPECT_DOUBLE_EQ(note(notes[0]).x, right() - 290 * perPixel);
      EXPECT_DOUBLE_EQ(note(notes[1]).x, right() - 190 * perPixel);
      for (int n : notes) EXPECT_DOUBLE_EQ(note(n).y, y);
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(note(notes[k]).x, right() - 90 * perPixel);
      EXPECT_NEAR(note(notes[k]).y, y + (2 - k) * 28 * 2 * time().yUnit, 1e-12);
    }
  }
}

TEST_F(Cursors, ABoundCursorSitsOnItsOffsetTraceAndReadsTheSample) {
  SignalRec* c1 = channel(0, std::vector<double>(1024, 0.5));
  c1->range = 2;
  time().slots[0].vOffset = 100;
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  const double u = time().yUnit;
  ASSERT_EQ(place(0, xOf(150), 0.25 + 100 * u), 0);
  EXPECT_DOUBLE_EQ(cursor(1).y, 0.25 + 100 * u);
  EXPECT_DOUBLE_EQ(shown(1).y, 0.25 + 100 * u);
  EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(150), 0.5));

  // The trace moves: the cursor follows at the next redraw, its reading stays.
  time().slots[0].vOffset = -50;
  grRefresh(g, GRAPH_TIME, nullptr);
  EXPECT_DOUBLE_EQ(shown(1).y, 0.25 - 50 * u);
  EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(150), 0.5));
}

TEST_F(Cursors, ACursorLeftOfAScrolledWindowIsShownAtTheLeftEdgeAndKeepsItsPlace) {
  channel(0, ramp(1024));
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  ASSERT_EQ(place(0, xOf(120), 0), 0);
  ASSERT_EQ(place(1, xOf(200), 0), 0);
  ASSERT_TRUE(op.press(gp, gp_uir::GP_ENDW));
  ASSERT_EQ(time().winStart, 824u);
  EXPECT_DOUBLE_EQ(shown(1).x, xOf(824));
  EXPECT_DOUBLE_EQ(cursor(1).x, xOf(120)) << "the record keeps where it was put";
  EXPECT_DOUBLE_EQ(cursor(1).xValue, xOf(120));
  EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(120), 0.12));

  // The control dragged both cursors elsewhere; the keeper brings them back.
  ui::setGraphCursor(gp, gp_uir::GP_GRAPH, 1, xOf(900), 0.5);
  ui::setGraphCursor(gp, gp_uir::GP_GRAPH, 2, xOf(950), 0.5);
  g->activeCursor = 2;
  crDeferPanel = gp;
  crKeepOSC(nullptr);
  EXPECT_DOUBLE_EQ(shown(1).x, xOf(824));
  EXPECT_DOUBLE_EQ(shown(1).y, 0.12);
  EXPECT_DOUBLE_EQ(shown(2).x, xOf(824));
  EXPECT_DOUBLE_EQ(shown(2).y, 0.2);
  EXPECT_EQ(model().activeCursor, 2);
  EXPECT_DOUBLE_EQ(cursor(1).x, xOf(120));
}

TEST_F(Cursors, TheSecondInputsPhaseReadsNinetyDegreesLessOutsideTheVoltMode) {
  ASSERT_EQ(g->channels[1].input, 1);
  channel(0, std::vector<double>(1024, 12.5));
  channel(1, std::vector<double>(1024, 120));
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    g->workMode = mode;
    grRefresh(g, GRAPH_TIME, nullptr);
    time().tools[TOOL_CURSORS].value = 1;
    mark(0, 1);  // cursor 1 on C2, the second input
    mark(1, 0);  // cursor 2 on C1
    ASSERT_EQ(place(0, xOf(150), 0), 0);
    ASSERT_EQ(place(1, xOf(160), 0), 0);
    EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(150), mode ? 30.0 : 120.0));
    EXPECT_EQ(caption(cursor(2).annotation), readout(2, xOf(160), 12.5));
    EXPECT_NE(caption(time().deltaNote).find("dy = 107.50000"), std::string::npos)
        << "the difference of the samples: " << caption(time().deltaNote);
    // Each bound cursor sits on its trace: the phase trace stands one unit
    // higher outside the volt mode.
    const double gain = 1.0 / g->signalPool[SIGNAL_CHANNEL][1].range;
    EXPECT_DOUBLE_EQ(cursor(1).y, 120 * gain + (mode ? 1.0 : 0.0));
  }
}

TEST_F(Cursors, AMarkOnASignalOnNoGraphMovesToTheOnlySignalShownOrToTheScreen) {
  const struct {
    const char* what;
    std::vector<int> inputs;  // channel signals on the time graph
    int ticked, marked;
  } cases[] = {
      {"F1 with two slots", {0, 1}, 2, kScreen},
      {"F1 with one slot", {1}, 2, 1},
      {"a signal on the graph", {0, 1}, 1, 1},
      {"\"Экран\"", {0, 1}, kScreen, kScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sgDelete(g, GRAPH_TIME, nullptr);
    for (int input : c.inputs) channel(input, ramp(1024));
    // F1 exists but is on no graph.
    static char path[] = "/data/f1.wfm";
    if (!sgPoolSignal(g, 2)) scCreate(g, SIGNAL_FILE, GRAPH_TIME, path, path);
    ASSERT_NE(sgPoolSignal(g, 2), nullptr);
    ASSERT_EQ(sgPoolSignal(g, 2)->onGraph, 0);
    ARMGCallback(time().tools[TOOL_BINDING].toolbar, time().tools[TOOL_BINDING].position, ui::EVENT_COMMIT, g, 0,
                 0);
    const int pk = time().pkPanel;
    const ui::Control* list2 = ui::findPanel(pk)->control(gp_uir::PK_RADIOGROUP2);
    std::vector<int> before;
    for (const auto& item : list2->items) before.push_back(item.mark);
    ASSERT_TRUE(op.tick(pk, gp_uir::PK_RADIOGROUP1, c.ticked, true)) << op.lastRefusal();
    const ui::Control* list1 = ui::findPanel(pk)->control(gp_uir::PK_RADIOGROUP1);
    ASSERT_EQ(list1->items.size(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(list1->items[i].mark, i == c.marked ? 1 : 0) << "item " << i;
    std::vector<int> after;
    for (const auto& item : list2->items) after.push_back(item.mark);
    EXPECT_EQ(after, before) << "the other cursor's list";
  }
}

TEST_F(Cursors, ACursorFollowsItsSignalToAnotherSlotAndIsFreedWhenTheSignalLeaves) {
  static char path[] = "/data/f1.wfm";
  channel(0, std::vector<double>(1024, 0.25));
  channel(1, std::vector<double>(1024, 0.75));
  SignalRec* f1 = scCreate(g, SIGNAL_FILE, GRAPH_TIME, path, path);
  ASSERT_NE(f1, nullptr);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f1), 0);
  f1->range = 1;
  record(f1, std::vector<double>(1024, -0.5));
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  mark(0, 1);  // C2, slot 1
  ASSERT_EQ(place(0, xOf(150), 0), 0);
  ASSERT_EQ(cursor(1).boundSlot, 1);
  const double u = time().yUnit;

  // C1 goes: C2 moves up to slot 0, the cursor stays on it.
  ASSERT_EQ(sgDel(g, GRAPH_TIME, 0), 0);
  ASSERT_EQ(time().slots[0].signal, &g->signalPool[SIGNAL_CHANNEL][1]);
  time().slots[0].vOffset = 10;
  time().slots[1].vOffset = 200;
  grRefresh(g, GRAPH_TIME, nullptr);
  EXPECT_EQ(cursor(1).bound, 1);
  EXPECT_EQ(cursor(1).boundSlot, 0);
  EXPECT_DOUBLE_EQ(shown(1).y, 0.75 + 10 * u) << "on C2's trace";

  // C2 goes: the cursor is free where it stood, not on F1 now in slot 0.
  ASSERT_EQ(sgDel(g, GRAPH_TIME, 0), 0);
  ASSERT_EQ(time().slots[0].signal, f1);
  grRefresh(g, GRAPH_TIME, nullptr);
  EXPECT_EQ(cursor(1).bound, 0);
  EXPECT_EQ(cursor(1).boundSlot, -1);
  EXPECT_EQ(cursor(1).boundSignal, nullptr);
  EXPECT_DOUBLE_EQ(shown(1).y, 0.75 + 10 * u);
  EXPECT_EQ(caption(cursor(1).annotation), readout(1, xOf(150), 0.75));

  // The last slot goes as well: refreshing reads no empty slot.
  mark(1, 2);
  ASSERT_EQ(place(1, xOf(160), 0), 0);
  ASSERT_EQ(cursor(2).boundSignal, f1);
  ASSERT_EQ(sgDel(g, GRAPH_TIME, 0), 0);
  ASSERT_EQ(crRefresh(g, GRAPH_TIME), 0);
  EXPECT_EQ(cursor(2).bound, 0);
  EXPECT_EQ(cursor(2).boundSignal, nullptr);
  EXPECT_EQ(caption(cursor(2).annotation), readout(2, xOf(160), -0.5));
}

TEST_F(Cursors, PlacingActsOnlyWithTheCursorToolOrATriggerFromAnInput) {
  channel(0, ramp(1024));
  grRefresh(g, GRAPH_TIME, nullptr);
  const struct {
    const char* what;
    int graph, cursor, toolOn, source;
    bool acts;
  } cases[] = {
      {"tool off, program trigger", GRAPH_TIME, 0, 0, 0, false},
      {"tool off, channel 1 trigger", GRAPH_TIME, 0, 0, 1, true},
      {"tool off, external trigger", GRAPH_TIME, 1, 0, 3, true},
      {"tool on", GRAPH_TIME, 1, 1, 0, true},
      {"the spectrum graph, tool off, channel 2 trigger", GRAPH_SPECTRUM, 0, 0, 2, false},
      {"the trigger-level cursor", GRAPH_TIME, 2, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GraphRec& gr = g->graphs[c.graph];
    gr.tools[TOOL_CURSORS].value = c.toolOn;
    g->config.triggerSource = static_cast<int16_t>(c.source);
    CursorRec& cr = gr.cursors[c.cursor];
    cr.x = cr.xValue = -7;
    const double shownBefore = model(c.graph).cursors[c.cursor % 2].x;
    EXPECT_EQ(place(c.cursor, xOf(150), 0.5, c.graph), 0);
    EXPECT_EQ(cr.x != -7, c.acts);
    if (!c.acts) {
      EXPECT_EQ(cr.xValue, -7);
      EXPECT_EQ(model(c.graph).cursors[c.cursor % 2].x, shownBefore);
    }
  }
}

}  // namespace
