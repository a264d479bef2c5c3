// How the operator works the time graph of an assembled panel: the click
// zoom in X and in Y with its limits and the tools that switch themselves
// off, the rubber band, the cross-hair styles, the keyboard step, the
// cursor drag, the scroll bars, the jump buttons and the continuous scroll;
// and the histogram graph's hover tip.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph_work_fixture.h"
#include "bp.h"
#include "scrollbar.h"

namespace {

// Ctrl with a click zooms in X, Shift with a click zooms in Y.
constexpr int kCtrl = ui::VAL_MENUKEY_MODIFIER, kShift = ui::VAL_SHIFT_MODIFIER;
// 2^-20 s is exact in binary, so times built from sample counts compare exactly.
constexpr double kInteractDt = 1.0 / 1048576;

class Interact : public GraphWorkTest {
 protected:
  // Returns -1 if the attribute could not be read.
  int bar(int ctrl, int attr) {
    int v = -1;
    ScrollBar_GetAttribute(gp, ctrl, attr, &v);
    return v;
  }
  int hBar(int attr) { return bar(time().hScrollBar, attr); }
  int vBar(int attr) { return bar(time().vScrollBar, attr); }
  std::vector<const ui::GraphPlot*> plotsOf(ui::GraphPlot::Type type, int graph = GRAPH_TIME) {
    std::vector<const ui::GraphPlot*> out;
    for (const ui::GraphPlot& p : model(graph).plots)
      if (p.type == type) out.push_back(&p);
    return out;
  }
  int dimmed(int ctrl) {
    int v = -1;
    ui::getCtrlAttribute(gp, ctrl, ui::ATTR_DIMMED, v);
    return v;
  }
};

// ---- zoom ----

TEST_F(Interact, AnXZoomClickKeepsTheSampleUnderThePointer) {
  // 2000 samples, a window from sample 100 spanning 1000 samples on 500 pixels, so 2 samples per
  // pixel. Pixel 250 is sample 600. Zooming in gives 1 sample per pixel, so 600 - 250 = 350.
  // Zooming out again gives 600 - 500 = 100.
  timeGraph(2000, kInteractDt, 0, 100, 1000);
  ASSERT_TRUE(mouse(M::Left, 250, 100, kCtrl));
  EXPECT_EQ(time().winSpan, 500u);
  EXPECT_EQ(time().winStart, 350u) << "sample 600 still at pixel 250";
  EXPECT_EQ(time().xZoom, 0.5);
  // The bar's maximum is the record length, its value the window start, and its page the span.
  EXPECT_EQ(hBar(ATTR_SCROLLBAR_MAX), 2000);
  EXPECT_EQ(hBar(ATTR_SCROLLBAR_VALUE), 350);
  EXPECT_EQ(hBar(ATTR_SCROLLBAR_PAGE_SIZE), 500);

  ASSERT_TRUE(mouse(M::Right, 250, 100, kCtrl));
  EXPECT_EQ(time().winSpan, 1000u);
  EXPECT_EQ(time().winStart, 100u);
  EXPECT_EQ(time().xZoom, 1.0);
}

// In halves the span and the zoom factor; out doubles them. The span never goes below one sample,
// and a start of 10 zoomed out to a span of 200 stops at 0 rather than going below it. When the
// doubled span is cut back to the whole record, the factor is kept.
TEST_F(Interact, XZoomStepsStayInsideTheRecordAndAboveOneSample) {
  const struct {
    const char* what;
    int n;
    uint32_t start, span;
    double xZoom;
    M click;
    int dx;
    uint32_t start2, span2;
    double xZoom2;
  } cases[] = {
      {"in, on a window past the end of a shorter record", 1000, 800, 400, 1, M::Left, 400, 800, 200, 0.5},
      {"in, double click", 1000, 0, 1000, 1, M::LeftDouble, 0, 0, 500, 0.5},
      {"in, two samples to one", 1000, 10, 2, 1.0 / 512, M::Left, 499, 10, 1, 1.0 / 1024},
      {"in, one sample: nothing", 1000, 10, 1, 1.0 / 1024, M::Left, 499, 10, 1, 1.0 / 1024},
      {"out from 600 of 1000: the whole record", 1000, 200, 600, 0.5, M::Right, 0, 0, 1000, 0.5},
      {"out, the whole record: nothing", 1000, 0, 1000, 1, M::Right, 250, 0, 1000, 1},
      {"out near the start: no wrap", 2000, 10, 100, 1, M::Right, 400, 0, 200, 2},
      {"out, double click", 2000, 500, 500, 1, M::RightDouble, 250, 250, 1000, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    timeGraph(c.n, kInteractDt, 0, 0, c.n);
    // Set as they are, not brought inside the record.
    time().winStart = c.start;
    time().winSpan = c.span;
    time().xZoom = c.xZoom;
    ASSERT_TRUE(mouse(c.click, c.dx, 100, kCtrl));
    EXPECT_EQ(time().winStart, c.start2);
    EXPECT_EQ(time().winSpan, c.span2);
    EXPECT_EQ(time().xZoom, c.xZoom2);
  }
}

TEST_F(Interact, TheXToolSwitchesItselfOffBelowTenSamplesAndCtrlGoesOn) {
  // The window spans 20 samples, and each click halves the span with integer division.
  timeGraph(1000, kInteractDt, 0, 0, 20);
  tool(TOOL_ZOOM_X, 1);
  ASSERT_EQ(time().tools[TOOL_ZOOM_X].value, 1);
  const struct {
    int keys;
    uint32_t span;
    int toolOn;
  } clicks[] = {{0, 10, 1}, {0, 5, 0}, {0, 5, 0}, {kCtrl, 2, 0}};
  for (const auto& c : clicks) {
    ASSERT_TRUE(mouse(M::Left, 0, 100, c.keys));
    EXPECT_EQ(time().winSpan, c.span);
    EXPECT_EQ(time().tools[TOOL_ZOOM_X].value, c.toolOn);
    EXPECT_EQ(strip(TOOL_ZOOM_X), c.toolOn) << "the strip shows it";
  }
}

TEST_F(Interact, AYZoomClickKeepsTheStepUnderThePointer) {
  // 1024 steps on 600 pixels: pixel 100 is step 170.
  const struct {
    const char* what;
    int P;
    double Z;
    M click;
    int dy;
    int P2;
    double Z2;
  } cases[] = {
      {"in", 512, 1, M::Left, 100, 854, 0.5},
      {"out", 855, 0.5, M::Right, 100, 512, 1},
      {"out, rounded toward zero", -101, 0.25, M::Right, 0, -50, 0.5},
      {"in, double click", 512, 1, M::LeftDouble, 0, 1024, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    timeGraph(1000, kInteractDt, 0, 0, 1000, 500, 600);
    time().yPos = c.P;
    time().yZoom = c.Z;
    ASSERT_TRUE(mouse(c.click, 10, c.dy, kShift));
    EXPECT_EQ(time().yPos, c.P2);
    EXPECT_EQ(time().yZoom, c.Z2);
    // The vertical bar's maximum is 1024/Z and its value is (512 - P) + 512/Z. For the "in" case
    // that gives a maximum of 2048 and a value of -342 + 1024 = 682.
    EXPECT_EQ(vBar(ATTR_SCROLLBAR_MAX), int(1024 / c.Z2));
    EXPECT_EQ(vBar(ATTR_SCROLLBAR_VALUE), int((512 - c.P2) + 512 / c.Z2));
    EXPECT_EQ(vBar(ATTR_SCROLLBAR_PAGE_SIZE), 1024);
    EXPECT_EQ(time().winSpan, 1000u) << "X untouched";
  }
}

TEST_F(Interact, TheYZoomStopsAtItsLimits) {
  timeGraph(1000, kInteractDt, 0, 0, 1000);
  tool(TOOL_ZOOM_Y, 1);
  // With the tool on, 0.0016 halves to 0.0008; that is below 0.001, so the tool switches off.
  time().yZoom = 0.0016;
  ASSERT_TRUE(mouse(M::Left, 10, 0, 0));
  EXPECT_EQ(time().yZoom, 0.0008);
  EXPECT_EQ(time().tools[TOOL_ZOOM_Y].value, 0) << "below 0.001 the tool goes off";
  EXPECT_EQ(strip(TOOL_ZOOM_Y), 0);
  const int P = time().yPos;

  // Half of that would be below 0.0005: refused, by click and by rectangle.
  ASSERT_TRUE(mouse(M::Left, 10, 0, kShift));
  EXPECT_EQ(time().yZoom, 0.0008);
  EXPECT_EQ(time().yPos, P);
  // A rubber band that would zoom Y past the limit is refused as well; the window stays as it was,
  // but the rectangle is still removed.
  tool(TOOL_ZOOM_RECT, 1);
  ASSERT_TRUE(mouse(M::Press, 100, 100));
  ASSERT_TRUE(mouse(M::Drag, 300, 200));
  ASSERT_TRUE(mouse(M::Release, 300, 200));
  EXPECT_EQ(time().yZoom, 0.0008);
  EXPECT_EQ(time().yPos, P);
  EXPECT_EQ(time().winSpan, 1000u);
  EXPECT_EQ(time().winStart, 0u);
  EXPECT_TRUE(plotsOf(ui::GraphPlot::Type::Rectangle).empty());
}

TEST_F(Interact, ARubberBandZoomsIntoTheRectangleWhicheverWayItWasDrawn) {
  // 2 samples and 2 steps per pixel.
  const struct {
    const char* what;
    int x0, y0, x1, y1, x2, y2;
  } bands[] = {
      {"upper left to lower right", 100, 100, 250, 200, 400, 300},
      {"lower right to upper left", 400, 300, 250, 200, 100, 100},
      {"lower left to upper right", 100, 300, 250, 200, 400, 100},
  };
  for (const auto& b : bands) {
    SCOPED_TRACE(b.what);
    // The window is 1000 samples from sample 100 on 500 pixels. Pixels 100 to 400 cover samples
    // 300 to 900, giving start 300 and span 600. Pixels 100 to 300 cover steps 200 to 600, a
    // height of 400 steps.
    timeGraph(2000, kInteractDt, 0, 100, 1000);
    tool(TOOL_ZOOM_RECT, 1);
    const double u = time().yUnit;
    ASSERT_TRUE(mouse(M::Press, b.x0, b.y0));
    ASSERT_TRUE(mouse(M::Drag, b.x1, b.y1));
    ASSERT_TRUE(mouse(M::Drag, b.x2, b.y2));
    // The rectangle shown while dragging: from the press to the pointer.
    const auto rects = plotsOf(ui::GraphPlot::Type::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->handle, time().zoomRect);
    // While dragging, the rectangle runs from the press to the latest pointer position, so the
    // first drag point does not fix a corner.
    EXPECT_DOUBLE_EQ(rects[0]->x1, xOf(100 + 2 * b.x0));
    EXPECT_DOUBLE_EQ(rects[0]->y1, 1 - 2 * b.y0 * u);
    EXPECT_DOUBLE_EQ(rects[0]->x2, xOf(100 + 2 * b.x2));
    EXPECT_DOUBLE_EQ(rects[0]->y2, 1 - 2 * b.y2 * u);
    ASSERT_TRUE(mouse(M::Release, b.x2, b.y2));
    EXPECT_TRUE(plotsOf(ui::GraphPlot::Type::Rectangle).empty());
    // On release the rectangle is deleted and the press's Y mark is reset to -1.
    EXPECT_EQ(time().zoomRect, 0);
    EXPECT_EQ(time().zoomY0, -1);
    EXPECT_EQ(time().winStart, 300u);
    EXPECT_EQ(time().winSpan, 600u);
    EXPECT_EQ(time().yZoom, 400.0 / 1024);
    EXPECT_EQ(time().yPos, 798) << "trunc(1024 (512 - 200) / 400)";
    EXPECT_EQ(time().xZoom, 1.0);
    EXPECT_EQ(hBar(ATTR_SCROLLBAR_VALUE), 300);
    EXPECT_EQ(hBar(ATTR_SCROLLBAR_PAGE_SIZE), 600);
    tool(TOOL_ZOOM_RECT, 0);
  }
}

TEST_F(Interact, ARubberBandWithoutWidthOrHeightChangesNothing) {
  for (int flat : {0, 1}) {
    SCOPED_TRACE(flat ? "no height" : "no width");
    timeGraph(2000, kInteractDt, 0, 100, 1000);
    tool(TOOL_ZOOM_RECT, 1);
    ASSERT_TRUE(mouse(M::Press, 100, 100));
    ASSERT_TRUE(mouse(M::Drag, flat ? 300 : 100, flat ? 100 : 300));
    ASSERT_TRUE(mouse(M::Release, flat ? 300 : 100, flat ? 100 : 300));
    // A band with no width or no height changes neither the window nor the Y zoom.
    EXPECT_TRUE(plotsOf(ui::GraphPlot::Type::Rectangle).empty()) << "the rectangle goes all the same";
    EXPECT_EQ(time().winStart, 100u);
    EXPECT_EQ(time().winSpan, 1000u);
    EXPECT_EQ(time().yZoom, 1.0);
    EXPECT_EQ(time().yPos, 512);
  }
}

// ---- cursors ----

TEST_F(Interact, TheRightButtonCyclesTheActiveCursorsCrossHair) {
  timeGraph(1000, kInteractDt, 0, 0, 1000);
  tool(TOOL_CURSORS, 1);
  for (int active : {1, 2}) {
    SCOPED_TRACE(active);
    g->activeCursor = active;
    // 2 - active is the other cursor's index: active 1 gives index 1, active 2 gives index 0.
    const int other = time().cursors[2 - active].crossStyle;
    std::vector<int> styles, shown;
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(mouse(M::Right, 100, 100));
      styles.push_back(time().cursors[active - 1].crossStyle);
      shown.push_back(model().cursors[active - 1].style);
    }
    // Four right clicks step the active cursor through styles 2, 1, 0 and 4; the graph shows each
    // one, and the other cursor keeps its style.
    EXPECT_EQ(styles, (std::vector<int>{2, 1, 0, 4}));
    EXPECT_EQ(shown, styles);
    EXPECT_EQ(time().cursors[2 - active].crossStyle, other);
  }
}

TEST_F(Interact, AnArrowKeyMovesTheActiveCursorByExactlyOneSample) {
  // 10,240 samples of 1 ns: the control's own step, a pixel, is many samples.
  timeGraph(10240, 1e-9, 0, 0, 10240);
  channel(0, ramp(10240));
  grRefresh(g, GRAPH_TIME, nullptr);
  tool(TOOL_CURSORS, 1);
  for (int bound : {0, 1}) {
    SCOPED_TRACE(bound ? "bound to C1" : "free");
    // mark(0, 0) binds cursor 1 to channel 1's trace, so its value follows the ramp; kScreen
    // leaves it free.
    mark(0, bound ? 0 : kScreen);
    ASSERT_EQ(crXY(g, GRAPH_TIME, 0, 5000e-9, 0.5, 1), 0);
    g->activeCursor = 1;
    const double x0 = time().cursors[0].x;
    ASSERT_TRUE(op.key(gp, gp_uir::GP_GRAPH, ui::VAL_RIGHT_ARROW_VKEY));
    // Each arrow press moves the cursor one 1 ns sample, not one pixel. Bound to the ramp, sample
    // 5001 reads 5.001.
    EXPECT_DOUBLE_EQ(time().cursors[0].x, x0 + 1e-9);
    if (bound) {
      EXPECT_DOUBLE_EQ(time().cursors[0].value, 5.001);
    }
    EXPECT_DOUBLE_EQ(model().cursors[0].x, x0 + 1e-9) << "the keeper shows it there";
    EXPECT_EQ(grKeyPressed, 0);
    ASSERT_TRUE(op.key(gp, gp_uir::GP_GRAPH, ui::VAL_LEFT_ARROW_VKEY));
    EXPECT_DOUBLE_EQ(time().cursors[0].x, x0);
    EXPECT_DOUBLE_EQ(time().cursors[1].x, 0) << "cursor 2 stays at the left edge";
  }
}

TEST_F(Interact, TheNearerCursorFollowsThePointerWhileTheButtonIsDown) {
  // Two samples per pixel; cursors 1 and 2 free at samples 100 and 300.
  const struct {
    const char* what;
    int press, moved;
  } cases[] = {
      {"nearer cursor 2", 101, 2},
      {"halfway: cursor 1", 100, 1},
      {"nearer cursor 1", 40, 1},
      {"right of both", 400, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    timeGraph(1000, kInteractDt, 0, 0, 1000);
    tool(TOOL_CURSORS, 1);
    ASSERT_EQ(crXY(g, GRAPH_TIME, 0, xOf(100), 0, 1), 0);
    ASSERT_EQ(crXY(g, GRAPH_TIME, 1, xOf(300), 0, 1), 0);
    const int still = 3 - c.moved;
    const double stillX = time().cursors[still - 1].x;
    // The operator moves on each time the cursor stands where the pointer
    // is, and lets go after the last move; a cursor that does not follow
    // leaves the button held until the script runs out.
    const int path[] = {c.press, c.press + 20, c.press + 40};
    const auto at = [&] { return time().cursors[c.moved - 1].x; };
    std::vector<double> seen;
    std::size_t reached = 0;
    for (int i = 0; i < 20; ++i)
      op.then([&] {
        if (reached == 3 || at() != xOf(2 * path[reached])) return;
        seen.push_back(at());
        if (++reached < 3)
          mouse(M::Drag, path[reached], 50 * int(reached));
        else
          mouse(M::Release, path[2], 100);
      });
    // Cleared here; the drag must set it to this panel.
    crDeferPanel = 0;
    ASSERT_TRUE(mouse(M::Press, c.press, 0));
    // Events are processed until the script's actions run out, up to 20 rounds.
    for (int i = 0; i < 20 && op.pendingActions() > 0; ++i) ui::processSystemEvents();
    EXPECT_EQ(g->activeCursor, c.moved);
    EXPECT_EQ(model().activeCursor, c.moved);
    EXPECT_EQ(seen, (std::vector<double>{xOf(2 * c.press), xOf(2 * (c.press + 20)), xOf(2 * (c.press + 40))}));
    // The release at pixel 100 puts the cursor at y = 1 - 200 yUnit, since there are 2 steps per
    // pixel.
    EXPECT_DOUBLE_EQ(time().cursors[c.moved - 1].y, 1 - 100 * 2 * time().yUnit);
    EXPECT_EQ(time().cursors[still - 1].x, stillX);
    EXPECT_EQ(crDeferPanel, gp);
  }
}

// ---- scrolling ----

TEST_F(Interact, TheVerticalJumpsGoToTheTopAndTheBottomOfTheRange) {
  timeGraph(1000, kInteractDt, 0, 0, 1000);
  ASSERT_EQ(grRscr(g, GRAPH_TIME), 0);
  // With P = 512 and Z = 1 the formula gives the value 512. STARTH sets P to 1024, so the value
  // becomes 0; ENDH sets P to 0, so the value becomes 1024.
  EXPECT_EQ(vBar(ATTR_SCROLLBAR_MAX), 1024);
  EXPECT_EQ(vBar(ATTR_SCROLLBAR_VALUE), 512);
  ASSERT_TRUE(op.press(gp, gp_uir::GP_STARTH));
  EXPECT_EQ(time().yPos, 1024);
  EXPECT_EQ(vBar(ATTR_SCROLLBAR_VALUE), 0);
  ASSERT_TRUE(op.press(gp, gp_uir::GP_ENDH));
  EXPECT_EQ(time().yPos, 0);
  EXPECT_EQ(vBar(ATTR_SCROLLBAR_VALUE), 1024);
}

TEST_F(Interact, TheHorizontalBarMovesTheWindowWhenItIsReleased) {
  const struct {
    int value;
    int kept;
    uint32_t start;
  } cases[] = {{2000, 1999, 1500}, {1600, 1600, 1500}, {1500, 1500, 1500}, {1499, 1499, 1499}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    timeGraph(2000, kInteractDt, 0, 700, 500);
    int value = c.value;
    ASSERT_EQ(ScrolW(gp, time().hScrollBar, SCROLL_END, nullptr, c.value, &value), 0);
    EXPECT_EQ(value, c.kept);
    EXPECT_EQ(hBar(ATTR_SCROLLBAR_VALUE), c.kept);
    EXPECT_EQ(time().winStart, c.start);
    EXPECT_EQ(time().winSpan, 500u);
  }
  // Only the end of an interaction moves it.
  timeGraph(2000, kInteractDt, 0, 700, 500);
  int value = 100;
  // SCROLL_SET, unlike SCROLL_END, leaves the window where it is.
  ScrolW(gp, time().hScrollBar, SCROLL_SET, nullptr, 100, &value);
  EXPECT_EQ(time().winStart, 700u);
}

TEST_F(Interact, ScrollingRightAtTheEndOnlyAdvancesTheBarUntilItReachesTheEnd) {
  // 1000 samples on 300 pixels: p = 4 samples a step.
  timeGraph(2000, kInteractDt, 0, 1000, 1000, 300);
  ASSERT_EQ(hBar(ATTR_SCROLLBAR_VALUE), 1000);
  time().scrollRun = 1;
  int steps = 0;
  // The window cannot start past 1000, because 1000 + 1000 = 2000. Each step only moves the bar by
  // 4, and after (1996 - 1000) / 4 = 249 steps the next step would reach 2000 and stops the run.
  while (grScrollStep(g, GRAPH_TIME, gp_uir::GP_ENDW2)) {
    ++steps;
    ASSERT_EQ(time().winStart, 1000u);
    ASSERT_EQ(hBar(ATTR_SCROLLBAR_VALUE), 1000 + 4 * steps);
    ASSERT_LT(steps, 1000);
  }
  EXPECT_EQ(steps, 249) << "the bar at 1996; 1996 + 4 reaches N";
  EXPECT_EQ(hBar(ATTR_SCROLLBAR_VALUE), 1996);
  EXPECT_EQ(time().winStart, 1000u);
  EXPECT_EQ(time().scrollRun, 0);
}

TEST_F(Interact, AContinuousScrollDimsTheOtherTogglesWhileItRuns) {
  timeGraph(2000, kInteractDt, 0, 10, 1000);
  const int toggles[] = {gp_uir::GP_STARTW2, gp_uir::GP_STARTH2, gp_uir::GP_ENDH2, gp_uir::GP_ENDW2};
  std::vector<int> during;
  // Reads the toggles' dimmed state after the first call of the scroll run.
  op.afterCalls(1, [&] {
    for (int t : toggles) during.push_back(dimmed(t));
  });
  ASSERT_TRUE(op.press(gp, gp_uir::GP_STARTW2));
  EXPECT_EQ(during, (std::vector<int>{0, 1, 1, 1}));
  // At 2 samples a step, starting from 10, the run reaches 0 and ends by itself, leaving all four
  // toggles undimmed again.
  EXPECT_EQ(time().winStart, 0u) << "2 samples a step, stopped at the start";
  EXPECT_EQ(time().scrollRun, 0);
  for (int t : toggles) EXPECT_EQ(dimmed(t), 0) << t;
}

// ---- the histogram's hover tip ----

class InteractTip : public Interact {
 protected:
  // A histogram of `bins` bars, one unit wide at 0.5, 1.5, ..., each of
  // height 0.5, on the histogram graph from -1 to bins + 1 and 0 to 1.
  void histogram(int bins) {
    GraphRec& hist = g->graphs[GRAPH_HISTOGRAM];
    hp = hist.gpPanel;
    bp_displayBP(hist.windowNode);
    // The channel's signal is set up on the histogram graph; its first plot is then replaced with
    // the bars drawn here.
    ASSERT_EQ(sgCreate(g, GRAPH_HISTOGRAM, &g->signalPool[SIGNAL_CHANNEL][0]), 0);
    std::vector<double> xs(bins), ys(bins, 0.5);
    for (int i = 0; i < bins; ++i) xs[i] = i + 0.5;
    hist.slots[0].plots[0].plot = ui::plotPoints(hp, gp_uir::GP_GRAPH, xs.data(), ys.data(), xs.size(), 0, 0xFF00FF);
    ASSERT_GT(hist.slots[0].plots[0].plot, 0);
    ui::setAxisRange(hp, gp_uir::GP_GRAPH, -1, bins + 1, 0, 1);
    // The tip reads the bins counted in histBins, as used by TheTipReadsAtMostAHundredBins.
    g->config.histBins = bins;
  }
  // The pointer moved over (x, y) of the graph, t seconds after the start.
  void hover(double t, double x, double y) {
    // Moves the fake clock on so that timer() - t0 equals t before the move is sent.
    clock.advance(t - (util::timer() - t0));
    const ui::Graph& m = model(GRAPH_HISTOGRAM);
    int w = 0, h = 0;
    ui::getCtrlAttribute(hp, gp_uir::GP_GRAPH, ui::ATTR_WIDTH, w);
    ui::getCtrlAttribute(hp, gp_uir::GP_GRAPH, ui::ATTR_HEIGHT, h);
    const ui::PlotArea area = ui::plotAreaOf(m, w, h);
    double px = 0, py = 0;
    ui::graphToPixel(m, area, x, y, px, py);
    // The pointer is given relative to the plot area's top left corner; the simulation's refusal
    // message is shown if the move is not accepted.
    ASSERT_TRUE(op.mouse(hp, gp_uir::GP_GRAPH, M::Move, px - area.left, py - area.top)) << op.lastRefusal();
  }
  std::vector<std::string> tips() {
    std::vector<std::string> out;
    for (const ui::GraphPlot* p : plotsOf(ui::GraphPlot::Type::Text, GRAPH_HISTOGRAM)) out.push_back(p->text);
    return out;
  }
  int hp = 0;
  // Taken when the fixture is built, so the hover times count from the start of the test.
  double t0 = util::timer();
};

TEST_F(InteractTip, ATipShowsOnlyBetweenOneAndTwoSecondsOfHovering) {
  histogram(20);
  const struct {
    double t;
    bool tip;
  } moves[] = {{0, false}, {0.5, false}, {0.99, false}, {1.01, true}, {1.5, true}, {1.99, true},
               {2.01, false}, {2.5, false}, {3.1, false}, {3.6, true}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.t);
    hover(m.t, 5.5, 0.5);  // the top of bar 5
    // "W = 0.50" is the height of the bar under the pointer, printed with two decimals.
    EXPECT_EQ(tips(), m.tip ? std::vector<std::string>{"W = 0.50"} : std::vector<std::string>{});
    EXPECT_EQ(g->graphs[GRAPH_HISTOGRAM].tipText > 0, m.tip);
  }
}

TEST_F(InteractTip, TheTipReadsAtMostAHundredBins) {
  histogram(150);
  hover(0, 0, 0);
  // 150 bins are drawn, but bar 120 lies past the first hundred that the tip reads, so no tip
  // appears even inside the time window.
  hover(1.5, 120.5, 0.5);
  EXPECT_EQ(tips(), std::vector<std::string>{}) << "bar 120 is past what the tip reads";
  hover(1.6, 50.5, 0.5);
  EXPECT_EQ(tips(), std::vector<std::string>{"W = 0.50"});
}

}  // namespace
