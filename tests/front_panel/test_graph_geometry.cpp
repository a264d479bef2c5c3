// The graph windows' layout on given sizes (handle strip, graph, both scroll
// bars with their arrow buttons and frames, the smallest height), the
// position handles and traces at a resize, the visible window inside the
// record and the time boxes it re-ranges, the sampling-period table, the
// function and parameter windows' sizes, and the settings after start-up.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/startup.h"
#include "data/tool_tables.h"
#include "data/toolbars.h"
#include "gp/graph_geometry.h"
#include "gp_uir.h"
#include "headless_fixture.h"
#include "scrollbar.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/model.h"

namespace {

// Height in pixels of the toolbar over each graph panel. The layout tables below build on it: the
// strip and graph tops of 28 are kInset + 1, and a window shrunk too far is raised to kInset + 20
// = 47.
constexpr int kInset = 27;
// Passed as the last argument of tbLoad in loadStrip, for every strip these tests load.
constexpr int kSize = 17;

// A control's rectangle in the order geomBoxOf reads it: top, left, width, height. The defaulted
// == lets EXPECT_EQ compare whole boxes, and the stream operator below prints them when a check
// fails.
struct GeomBox {
  int top, left, width, height;
  bool operator==(const GeomBox&) const = default;
};
// Only the top and left of a control, for the arrow buttons and frames, whose sizes the layout
// test does not check.
struct Spot {
  int top, left;
  bool operator==(const Spot&) const = default;
};
// Without these printers gtest would show a failing GeomBox or Spot as raw bytes instead of its
// four or two numbers.
std::ostream& operator<<(std::ostream& os, const GeomBox& b) {
  return os << "{" << b.top << ", " << b.left << ", " << b.width << ", " << b.height << "}";
}
std::ostream& operator<<(std::ostream& os, const Spot& s) { return os << "{" << s.top << ", " << s.left << "}"; }

// Reads an integer control attribute and ignores the getter's result. If the getter does not write
// v, the test sees -9999, a value no layout in these tables expects.
int attr(int panel, int ctrl, int a) {
  int v = -9999;
  ui::getCtrlAttribute(panel, ctrl, a, v);
  return v;
}
// The double counterpart of attr, used for the min, max and increment of numeric boxes. It has the
// same -9999 start value.
double dattr(int panel, int ctrl, int a) {
  double v = -9999;
  ui::getCtrlAttribute(panel, ctrl, a, v);
  return v;
}
// Four separate attribute reads put together in GeomBox order, so a whole rectangle can be
// compared in one EXPECT_EQ.
GeomBox geomBoxOf(int panel, int ctrl) {
  return {attr(panel, ctrl, ui::ATTR_TOP), attr(panel, ctrl, ui::ATTR_LEFT), attr(panel, ctrl, ui::ATTR_WIDTH),
          attr(panel, ctrl, ui::ATTR_HEIGHT)};
}
// Scroll bars are read through their own API with an out pointer. Unlike attr, a non-zero return
// is reported as a failure and names the attribute, so an unknown bar id does not pass silently as
// -9999.
int barAttr(int panel, int bar, int a) {
  int v = -9999;
  EXPECT_EQ(ScrollBar_GetAttribute(panel, bar, a, &v), 0) << "attribute " << a;
  return v;
}
// Panel-level counterpart of attr, for the height, width and title-bar flags a layout may change.
int panelAttr(int panel, int a) {
  int v = -9999;
  ui::getPanelAttribute(panel, a, v);
  return v;
}

// The arrow buttons and frames in the order of the tables below.
constexpr int kArrows[16] = {
    gp_uir::GP_STARTH, gp_uir::GP_STARTH2, gp_uir::GP_ENDH2, gp_uir::GP_ENDH, gp_uir::GP_SH,  gp_uir::GP_SH2,
    gp_uir::GP_EH,     gp_uir::GP_EH2,     gp_uir::GP_STARTW, gp_uir::GP_STARTW2, gp_uir::GP_ENDW2, gp_uir::GP_ENDW,
    gp_uir::GP_SW,     gp_uir::GP_SW2,     gp_uir::GP_EW2,     gp_uir::GP_EW,
};

// Each test gets a fresh instance from NewGlobals, and TearDown frees it. SetUp gives the time
// graph 1024 vertical steps, the spectrum 1000 and every graph a zoom of 1. The layout and handle
// tests depend on these: in the layout table the vertical page is 1024 at zoom 1 and 2000 for the
// spectrum at zoom 2, i.e. ySteps × zoom. Panels made by a test stay alive unless the test
// discards them.
class GraphGeometry : public HeadlessTest {
 protected:
  void SetUp() override {
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    // These step counts also match the start-up expectations below, where yUnit is 2/1024 for the
    // time graph and 2/1000 for the spectrum.
    g->graphs[GRAPH_TIME].ySteps = 1024;
    g->graphs[GRAPH_SPECTRUM].ySteps = 1000;
    // Zoom 1 everywhere, so a test that does not set a zoom gets a non-zero one. The handle test
    // shows that a zoom of 0 sends handles to the top.
    for (GraphRec& gr : g->graphs) gr.yZoom = 1;
  }
  void TearDown() override { FreeGlobals(g); }

  // A graph window as the assembly makes it: panel GP under its toolbar of
  // 27 pixels, height x width.
  int window(int graph, int height, int width) {
    // Loads a new GP panel on each call and stores it in the graph record. Tests that call it
    // twice for one graph, as the axes test does per case, replace gpPanel, so they discard the
    // old panel themselves.
    GraphRec& gr = g->graphs[graph];
    gr.gpPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::GP);
    // nodes is indexed by graph, so only graphs 0 to 2 may be passed. The record keeps a pointer
    // to this fixture member, which stays valid for the whole test.
    nodes[graph].topInset = kInset;
    nodes[graph].panel = gr.gpPanel;
    gr.windowNode = &nodes[graph];
    // The size is set before the panel is shown, so the first grSize starts from exactly height ×
    // width.
    ui::setPanelSize(gr.gpPanel, height, width);
    ui::displayPanel(gr.gpPanel);
    return gr.gpPanel;
  }
  // A slot of the graph with a position handle on its window.
  GraphSlot& addSlot(int graph, SignalRec* signal, int vOffset = 0) {
    // Appends a slot at slotCount and advances the count. Callers keep the returned reference to
    // set plots and read the handle back after a layout.
    GraphRec& gr = g->graphs[graph];
    GraphSlot& s = gr.slots[gr.slotCount++];
    s.signal = signal;
    s.vOffset = vOffset;
    // A picture button at top 0, left 0 on the graph panel. Any later top reflects where grSize
    // placed it.
    s.posHandle = ui::newCtrl(gr.gpPanel, ui::Kind::PictureButton, "", 0, 0);
    return s;
  }
  int loadStrip(ToolItem* items, const char* table, int first, int count) {
    // host 0 means no host panel yet. One panel, made on first use, carries every strip a test
    // loads.
    if (!host) {
      host = ui::newPanel(0, "Окно", 0, 0, 600, 1200);
      ui::displayPanel(host);
    }
    const ToolTable& t = toolTable(table);
    // Loads count rows of the named tool table, starting at row first, into items. The strips'
    // value boxes are then read through ToolItem::valuePanel and valueCtrl.
    return tbLoad(g, items, t.rows.data() + first, count, gp_uir::IMAGES_OSN2, gp_uir::TOOL, host, 0, 0, 0, kSize);
  }

  Globals* g = nullptr;
  BasePanel nodes[3];
  int host = 0;
};

// ---- the layout of a graph window ----

TEST_F(GraphGeometry, AResizeLaysOutTheStripTheGraphBothScrollBarsAndTheirArrows) {
  // One window size and zoom, and the geometry a single grSize must give.
  struct Case {
    const char* what;
    int graph, height, width;
    double zoom;
    uint32_t span;
    int panelHeight;  // after the layout
    GeomBox strip, graph_;
    GeomBox vBar, hBar;   // width and height of the bars; {0, 0, 0, 0}: no bar
    int vPage, hPage;
    Spot arrows[16];  // in the order of kArrows; unused without bars
  };
  // Derivation for the first row: the graph is 640 − 82 − 16 = 542 wide and 400 − 27 − 16 − 2 =
  // 355 high. The horizontal bar sits at 400 − 17 = 383 and the vertical one at 640 − 17 = 623.
  // The spectrum row gives 800 − 98 = 702 and 300 − 45 = 255. The shrunk row gives 47 − 45 = 2.
  // The horizontal page is winSpan (1024, then 512).
  const Case cases[] = {
      {"time graph 400 x 640", GRAPH_TIME, 400, 640, 1.0, 1024, 400,
       {28, 30, 51, 355}, {28, 82, 542, 355},
       {59, 623, 16, 292}, {383, 61, 530, 16}, 1024, 1024,
       {{28, 625}, {44, 625}, {352, 625}, {368, 625}, {27, 624}, {43, 624}, {351, 624}, {367, 624},
        {384, 31}, {384, 47}, {384, 592}, {384, 608}, {383, 30}, {383, 46}, {383, 592}, {383, 608}}},
      {"spectrum graph 300 x 800 zoomed twice, half the record shown", GRAPH_SPECTRUM, 300, 800, 2.0, 512, 300,
       {28, 30, 51, 255}, {28, 82, 702, 255},
       {59, 783, 16, 192}, {283, 61, 690, 16}, 2000, 512,
       {{28, 785}, {44, 785}, {252, 785}, {268, 785}, {27, 784}, {43, 784}, {251, 784}, {267, 784},
        {284, 31}, {284, 47}, {284, 752}, {284, 768}, {283, 30}, {283, 46}, {283, 752}, {283, 768}}},
      // Too low for its vertical bar: the bar refuses the height and keeps
      // the one it was made with.
      {"time graph shrunk to 30: it takes its inset + 20", GRAPH_TIME, 30, 640, 1.0, 1024, 47,
       {28, 30, 51, 2}, {28, 82, 542, 2},
       {59, 623, 16, 120}, {30, 61, 530, 16}, 1024, 1024,
       {{28, 625}, {44, 625}, {-1, 625}, {15, 625}, {27, 624}, {43, 624}, {-2, 624}, {14, 624},
        {31, 31}, {31, 47}, {31, 592}, {31, 608}, {30, 30}, {30, 46}, {30, 592}, {30, 608}}},
      {"histogram graph 200 x 500: no scroll bars", GRAPH_HISTOGRAM, 200, 500, 1.0, 1024, 200,
       {28, 30, 51, 171}, {28, 82, 418, 171}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, {}},
  };
  // Each case loads its own window and discards it at the end, so the bars and arrows of one case
  // cannot leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int p = window(c.graph, c.height, c.width);
    GraphRec& gr = g->graphs[c.graph];
    gr.yZoom = c.zoom;
    gr.winSpan = c.span;
    // The arrows' boxes before the layout are needed only for the histogram row, to show that a
    // graph without bars leaves its arrows where they were.
    std::vector<GeomBox> arrowsBefore;
    for (int a : kArrows) arrowsBefore.push_back(geomBoxOf(p, a));

    // grSize returns 0 on success. The remaining checks are meaningless if it refused, hence
    // ASSERT.
    ASSERT_EQ(grSize(g, c.graph), 0);
    EXPECT_EQ(panelAttr(p, ui::ATTR_HEIGHT), c.panelHeight);
    EXPECT_EQ(panelAttr(p, ui::ATTR_WIDTH), c.width);
    EXPECT_EQ(geomBoxOf(p, gp_uir::GP_PCH), c.strip);
    EXPECT_EQ(geomBoxOf(p, gp_uir::GP_GRAPH), c.graph_);
    // A zero bar width in the table marks the histogram row, which gets no scroll bars at all.
    if (c.vBar.width == 0) {
      EXPECT_EQ(gr.vScrollBar, 0);
      EXPECT_EQ(gr.hScrollBar, 0);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(geomBoxOf(p, kArrows[i]), arrowsBefore[i]) << "arrow " << i;
    } else {
      ASSERT_GT(gr.vScrollBar, 0);
      ASSERT_GT(gr.hScrollBar, 0);
      EXPECT_EQ(geomBoxOf(p, gr.vScrollBar), c.vBar);
      EXPECT_EQ(geomBoxOf(p, gr.hScrollBar), c.hBar);
      EXPECT_EQ(barAttr(p, gr.vScrollBar, ATTR_SCROLLBAR_VERTICAL), 1);
      EXPECT_EQ(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_VERTICAL), 0);
      EXPECT_EQ(barAttr(p, gr.vScrollBar, ATTR_SCROLLBAR_PAGE_SIZE), c.vPage);
      EXPECT_EQ(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_PAGE_SIZE), c.hPage);
      // The horizontal maximum is 1024 even for the spectrum row, whose window spans 512. The bar
      // covers the whole record while its page covers the window.
      EXPECT_EQ(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_MAX), 1024) << "the record's length";
      for (int i = 0; i < 16; ++i) {
        // Only top and left are compared. The arrows' widths and heights are not part of the
        // expected table.
        const GeomBox b = geomBoxOf(p, kArrows[i]);
        EXPECT_EQ((Spot{b.top, b.left}), c.arrows[i]) << "arrow " << i;
      }
    }
    ui::discardPanel(p);
  }
}

TEST_F(GraphGeometry, AWindowAtItsInsetPlus16KeepsItsHeightAndTheGraphKeepsItsOwn) {
  // Height 43, the smallest this test shows being kept as it is: the graph panel is not raised.
  const int p = window(GRAPH_TIME, kInset + 16, 640);
  const GeomBox before = geomBoxOf(p, gp_uir::GP_GRAPH);
  grSize(g, GRAPH_TIME);
  EXPECT_EQ(panelAttr(p, ui::ATTR_HEIGHT), kInset + 16);
  // No room left under the bars: the graph moves but keeps its height.
  EXPECT_EQ(geomBoxOf(p, gp_uir::GP_GRAPH), (GeomBox{28, 82, 542, before.height}));

  // One pixel lower, 42, is under the limit, and grSize resizes the panel to kInset + 20 = 47, as
  // in the shrunk row of the table.
  ui::setPanelSize(p, kInset + 15, 640);
  grSize(g, GRAPH_TIME);
  EXPECT_EQ(panelAttr(p, ui::ATTR_HEIGHT), kInset + 20);
}

TEST_F(GraphGeometry, EachLayoutMakesBothScrollBarsAnew) {
  const int p = window(GRAPH_TIME, 400, 640);
  grSize(g, GRAPH_TIME);
  // The ids from the first layout, to compare against the second.
  const int v = g->graphs[0].vScrollBar, h = g->graphs[0].hScrollBar;
  // The live count after one layout. A second layout that leaked the old bars would raise it by
  // two.
  const int live = ScrollBar_LiveCount();
  grSize(g, GRAPH_TIME);
  EXPECT_NE(g->graphs[0].vScrollBar, v);
  EXPECT_NE(g->graphs[0].hScrollBar, h);
  EXPECT_EQ(ScrollBar_LiveCount(), live) << "the old bars are discarded";
  // The old ids no longer resolve to a graph on the panel.
  EXPECT_EQ(ui::graphOf(p, v), nullptr);
  EXPECT_EQ(ui::graphOf(p, h), nullptr);
}

// ---- position handles and traces ----

TEST_F(GraphGeometry, TheHandlesStandAtTheirTracesZeroLinesAndTheTracesGoUntilTheNextRedraw) {
  const int p = window(GRAPH_TIME, 400, 640);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  // With yPos 512, ySteps 1024 and unit 2/1024 at zoom 1, the plot area shows values from −1 to
  // +1.
  gr.yPos = 512;
  gr.yUnit = 2.0 / 1024;
  SignalRec a{}, b{};
  GraphSlot& s0 = addSlot(GRAPH_TIME, &a, 0);
  GraphSlot& s1 = addSlot(GRAPH_TIME, &b, 100);
  grSize(g, GRAPH_TIME);  // the plot area's height, read back
  ASSERT_GT(gr.plotHeight, 0);

  // The zero line y = vOffset·u in pixels below the top of the plot area,
  // which shows (P − S)·Z·u to P·Z·u.
  auto zeroLine = [&](const GraphSlot& s) {
    // Worked example at zoom 1: top = 512·2/1024 = 1 and bottom = −1. Slot 0 (vOffset 0) lands at
    // half the plot height. Slot 1 (vOffset 100) lands at (1 − 0.195)/2 ≈ 0.402 of the height.
    const double top = gr.yPos * gr.yZoom * gr.yUnit, bottom = (gr.yPos - gr.ySteps) * gr.yZoom * gr.yUnit;
    return int((top - s.vOffset * gr.yUnit) / (top - bottom) * gr.plotHeight);
  };
  // Each layout on a new size: the handles go by the plot area the graph
  // has after it, not by the one it had before (a window shrunk by a
  // function window, grown by a maximise).
  for (auto [zoom, height] : {std::pair{1.0, 400}, std::pair{3.0, 250}, std::pair{0.5, 700}, std::pair{1.0, 300}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", height " << height);
    gr.yZoom = zoom;
    // The zoom is set before the resize, so each layout must use both the new zoom and the plot
    // height it reads back after resizing.
    ui::setPanelSize(p, height, 640);
    grSize(g, GRAPH_TIME);
    EXPECT_EQ(gr.plotHeight, attr(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_HEIGHT));
    // Handle tops are in panel coordinates, so the toolbar inset is added to the pixel offset
    // inside the plot area.
    EXPECT_EQ(attr(p, s0.posHandle, ui::ATTR_TOP), kInset + zeroLine(s0));
    EXPECT_EQ(attr(p, s1.posHandle, ui::ATTR_TOP), kInset + zeroLine(s1));
  }

  // A white line that belongs to no slot. It must survive the layout.
  const int other = ui::plotLine(p, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFFFFFF);
  for (GraphSlot* s : {&s0, &s1})
    for (int r : {0, 1}) s->plots[r].plot = ui::plotLine(p, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFF0000);
  grSize(g, GRAPH_TIME);
  // Removed traces leave 0 in the slot, so later code sees no trace to delete.
  EXPECT_EQ(s0.plots[0].plot, 0);
  EXPECT_EQ(s1.plots[0].plot, 0);
  const ui::Graph* graph = ui::graphOf(p, gp_uir::GP_GRAPH);
  std::vector<int> kept;
  // Only Line plots are counted. The time graph's new scale texts are Text plots and do not count
  // here.
  for (const ui::GraphPlot& pl : graph->shown)
    if (pl.type == ui::GraphPlot::Type::Line) kept.push_back(pl.handle);
  EXPECT_EQ(kept, std::vector<int>{other}) << "only the traces and scale texts of the slots go";
}

TEST_F(GraphGeometry, WithoutAZoomOrAPlotHeightTheHandlesGoToTheTop) {
  const int p = window(GRAPH_SPECTRUM, 400, 640);
  GraphRec& gr = g->graphs[GRAPH_SPECTRUM];
  gr.yPos = 500;
  SignalRec a{};
  GraphSlot& s = addSlot(GRAPH_SPECTRUM, &a, 40);
  // No zoom, or a window that leaves the graph a row of pixels.
  for (auto [zoom, height] : {std::pair{0.0, 400}, std::pair{1.0, kInset + 19}}) {
    gr.yZoom = zoom;
    ui::setPanelSize(p, height, 640);
    // The handle is moved to 200 first, so a layout that did not touch it would fail the check.
    ui::setCtrlAttribute(p, s.posHandle, ui::ATTR_TOP, 200);
    ASSERT_EQ(grSize(g, GRAPH_SPECTRUM), 0);
    // Both a zero zoom and a two-pixel plot area (kInset + 19 is raised to 47, leaving height 2)
    // put the handle at the top of the graph, right under the toolbar.
    EXPECT_EQ(attr(p, s.posHandle, ui::ATTR_TOP), kInset) << zoom << " " << height;
  }
}

TEST_F(GraphGeometry, TheSpectrumGraphLosesItsTracesButNoText) {
  const int p = window(GRAPH_SPECTRUM, 400, 640);
  SignalRec a{};
  GraphSlot& s = addSlot(GRAPH_SPECTRUM, &a);
  s.plots[0].plot = ui::plotLine(p, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFF0000);
  // On the spectrum, plots[1] is a line, not a scale text, and grSize keeps it.
  s.plots[1].plot = ui::plotLine(p, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFF0000);
  grSize(g, GRAPH_SPECTRUM);
  EXPECT_EQ(s.plots[0].plot, 0);
  EXPECT_GT(s.plots[1].plot, 0);
  // Only plots[1]'s line remains on the graph: the trace in plots[0] is deleted and no text is
  // added.
  EXPECT_EQ(ui::graphOf(p, gp_uir::GP_GRAPH)->plots.size(), 1u);
}

TEST_F(GraphGeometry, TheTimeGraphDrawsEachSlotsScaleTextAtOnceOneLineBelowTheOther) {
  struct Case {
    int workMode, language;
    const char* texts[3];
  };
  // The values scale with the signals' ranges 1.0, 2.5 and 0.5, giving 0.400, 1.000 and 0.200. In
  // mode 1 the second input's slot gets a different unit from the first input and the file signal.
  // Trailing spaces are part of the expected text.
  const Case cases[] = {
      {0, 0, {"0.400 В/дел ", "1.000 В/дел ", "0.200 В/дел "}},
      {0, 1, {"0.400 V/seg", "1.000 V/seg", "0.200 V/seg"}},
      {1, 0, {"0.400 дБ/дел    ", "1.000 град/дел ", "0.200 дБ/дел    "}},
      {1, 1, {"0.400 dB/seg", "1.000 grad/seg", "0.200 dB/seg"}},
  };
  const int p = window(GRAPH_TIME, 400, 640);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  ChannelRec first{}, second{};
  // Only input 1 is set, so the mode-1 unit split depends on this field of the second signal's
  // channel.
  second.input = 1;
  // The module's first and second input, and a file signal.
  SignalRec a{}, b{}, c{};
  a.range = 1.0, a.colour = 0xFF0000, a.channel = &first;
  b.range = 2.5, b.colour = 0x00FF00, b.channel = &second;
  c.range = 0.5, c.colour = 0x0000FF, c.kind = 1;
  addSlot(GRAPH_TIME, &a);
  addSlot(GRAPH_TIME, &b);
  addSlot(GRAPH_TIME, &c);
  g->config.graphColour = 0x101010;
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  ax.N = 4096;
  ax.dt = 4e-10;
  ax.pretrigger = 1e-8;
  // The window covers points 100 to 1100 of the record, and the texts are anchored at its right
  // edge.
  gr.winStart = 100;
  gr.winSpan = 1000;
  gr.yPos = 512;
  gr.yUnit = 2.0 / 1024;
  gr.yZoom = 2.0;
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << t.workMode << ", language " << t.language);
    g->workMode = t.workMode;
    g->language = t.language;
    // A stale height is planted on purpose. If the layout drew the texts before reading the plot
    // area back, their y positions would use 256 and miss the expected value.
    gr.plotHeight = 256;  // as the last layout read it, on another size
    ASSERT_EQ(grSize(g, GRAPH_TIME), 0);
    // 12 pixels of the plot area this layout gave the graph.
    ASSERT_EQ(gr.plotHeight, attr(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_HEIGHT));
    // Worked values: top = 512·2·2/1024 = 2, and one pixel is 1024·2·(2/1024)/plotHeight =
    // 4/plotHeight in axis units.
    const double top = gr.yPos * gr.yZoom * gr.yUnit, pixel = gr.ySteps * gr.yZoom * gr.yUnit / gr.plotHeight;
    const ui::Graph* graph = ui::graphOf(p, gp_uir::GP_GRAPH);
    std::vector<const ui::GraphPlot*> texts;
    // Texts are collected in display order, which must match slot order for the per-slot checks
    // below.
    for (const ui::GraphPlot& pl : graph->shown)
      if (pl.type == ui::GraphPlot::Type::Text) texts.push_back(&pl);
    ASSERT_EQ(texts.size(), 3u) << "the old texts are gone, the new ones shown";
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const ui::GraphPlot& tx = *texts[k];
      // The slot keeps the handle of its own text in plots[1], so the next layout can delete it.
      EXPECT_EQ(tx.handle, gr.slots[k].plots[1].plot);
      EXPECT_EQ(tx.text, t.texts[k]);
      EXPECT_EQ(tx.font, "NIAppMetaFont");
      EXPECT_EQ(tx.color, gr.slots[k].signal->colour);
      EXPECT_EQ(tx.fillColor, 0x101010);
      // Worked value: (100 + 1000) × 4e-10 − 1e-8 = 4.3e-7.
      EXPECT_DOUBLE_EQ(tx.x1, 1100 * 4e-10 - 1e-8) << "the right edge of the window";
      // Slot k's text sits 12·(k+2) pixels below the top: 24 for the first, 36 for the second, 48
      // for the third.
      EXPECT_DOUBLE_EQ(tx.y1, top - 12 * (k + 2) * pixel);
    }
  }
}

TEST_F(GraphGeometry, TheLayoutReadsBackThePlotAreaTheGraphLaidOut) {
  const int p = window(GRAPH_TIME, 400, 640);
  // Axis names and tick labels take margins, so the plot area is smaller than the graph control
  // and offset from it.
  gpInitAxes(g, GRAPH_TIME);  // names and tick labels take margins
  GraphRec& gr = g->graphs[GRAPH_TIME];
  for (int width : {640, 900}) {
    ui::setPanelSize(p, 400, width);
    grSize(g, GRAPH_TIME);
    const ui::PlotArea area =
        ui::plotAreaOf(*ui::graphOf(p, gp_uir::GP_GRAPH), width - 16 - 82, 400 - 16 - kInset - 2);
    EXPECT_EQ((ui::PlotArea{gr.plotLeft, gr.plotTop, gr.plotWidth, gr.plotHeight}), area) << width;
    EXPECT_GT(area.left, 0);
    EXPECT_GT(area.height, 0);
  }
}

// ---- the visible window ----

TEST_F(GraphGeometry, TheVisibleWindowStaysInsideTheRecordAndTheBarFollowsIt) {
  struct Case {
    const char* what;
    int32_t n;
    uint32_t start, span;
    uint32_t wantStart, wantSpan;
  };
  // The restart row takes the whole record as its window (0, 4096), not its old span of 10. In the
  // wrap rows, 0xFFFFFF00 + 0x200 wraps to 0x100 in 32 bits, yet the start still counts as beyond
  // 4096. Also 100 + 0xFFFFFFF0 wraps to 0x54, yet the span is still cut to 4096 − 100 = 3996.
  const Case cases[] = {
      {"inside", 4096, 3000, 1000, 3000, 1000},
      {"a record shorter than the window shrinks it", 1024, 0, 4096, 0, 1024},
      {"a window past the end is cut at it", 4096, 4000, 1000, 4000, 96},
      {"a window starting at the end is empty", 4096, 4096, 10, 4096, 0},
      {"a window starting beyond the record restarts at 0", 4096, 5000, 10, 0, 4096},
      {"a sum that wraps in 32 bits still lies beyond", 4096, 0xFFFFFF00u, 0x200, 0, 4096},
      {"a span that wraps in 32 bits is cut", 4096, 100, 0xFFFFFFF0u, 100, 3996},
      {"a record of more than 2^31 points", int32_t(0x90000000u), 0x80000000u, 0x20000000u, 0x80000000u,
       0x10000000u},
  };
  const int p = window(GRAPH_TIME, 400, 640);
  // One layout first, so the horizontal bar exists for grSetX to update.
  grSize(g, GRAPH_TIME);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->config.axes[GRAPH_TIME].N = c.n;
    gr.winStart = c.start;
    gr.winSpan = c.span;
    ASSERT_EQ(grSetX(g, GRAPH_TIME), 0);
    EXPECT_EQ(gr.winStart, c.wantStart);
    EXPECT_EQ(gr.winSpan, c.wantSpan);
    // The maximum goes first, so that a start past the old maximum is taken.
    EXPECT_EQ(uint32_t(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_MAX)), uint32_t(c.n));
    EXPECT_EQ(uint32_t(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_PAGE_SIZE)), c.wantSpan);
    EXPECT_EQ(uint32_t(barAttr(p, gr.hScrollBar, ATTR_SCROLLBAR_VALUE)), c.wantStart);
  }
}

TEST_F(GraphGeometry, ATimeBoxRunsOverTheRecordFromTheRoundedUpPretriggerInStepsOfDt) {
  struct Case {
    const char* what;
    int source;
    int32_t n;
    double dt, pre;
    double min, max;
  };
  // The rows show the start as −pretrigger/dt steps rounded up: −1.25 gives −1 step (−0.8e-9) and
  // +2.5 gives 3 steps. The end is the start plus N·dt, e.g. −2000 + 10240 steps of 0.8e-9 gives
  // 6.592e-6. Source 0 starts at 0 whatever the pretrigger.
  const Case cases[] = {
      {"program trigger: from 0 whatever the pretrigger", 0, 1024, 4e-10, 1e-7, 0, 1024 * 4e-10},
      {"channel trigger", 1, 10240, 0.8e-9, 1.6e-6, -1.6e-6, 6.592e-6},
      {"a pretrigger between steps is rounded up", 3, 1024, 0.8e-9, 1.0e-9, -0.8e-9, 1023 * 0.8e-9},
      {"a negative pretrigger starts after the trigger", 2, 1024, 0.8e-9, -2e-9, 3 * 0.8e-9, 1027 * 0.8e-9},
      {"a step of 0 gives the record alone", 1, 1024, 0, 1e-6, 0, 0},
      {"a record of more than 2^31 points", 0, int32_t(0x80000000u), 1e-9, 0, 0, 2147483648.0 * 1e-9},
  };
  // A standalone PX1 panel is enough: grSetXRange receives the panel and control to re-range and
  // needs no graph window.
  const int box = ui::loadPanel(0, gp_uir::resource(), gp_uir::PX1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->config.triggerSource = int16_t(c.source);
    GraphAxis& ax = g->config.axes[GRAPH_TIME];
    ax.N = c.n;
    ax.dt = c.dt;
    ax.pretrigger = c.pre;
    ASSERT_EQ(grSetXRange(g, GRAPH_TIME, box, gp_uir::PX1_X1), 0);
    // Tolerances are tiny but non-zero because the bounds come from products of floating-point
    // steps.
    EXPECT_NEAR(dattr(box, gp_uir::PX1_X1, ui::ATTR_MIN_VALUE), c.min, 1e-18);
    EXPECT_NEAR(dattr(box, gp_uir::PX1_X1, ui::ATTR_MAX_VALUE), c.max, 1e-15);
    EXPECT_DOUBLE_EQ(dattr(box, gp_uir::PX1_X1, ui::ATTR_INCR_VALUE), c.dt);
  }
}

TEST_F(GraphGeometry, TheTimeGraphsWindowReRangesTheIntervalBoxesAndTheAveragingBoxes) {
  loadStrip(g->tbMsrParam, "armpq_c", 0, 21);
  loadStrip(g->tbPulseSearch, "armip_c", 0, 15);
  // Rows from 40 of the histogram strip. The histogram's time boxes live in the histogram graph's
  // own toolbar.
  loadStrip(g->graphs[GRAPH_HISTOGRAM].toolbar, "armgm_c", 40, 20);
  // A computed signal's formula panels, and a channel signal's that must
  // stay as they are.
  SignalRec computed{}, channel{};
  computed.kind = 2;
  GraphRec& gr = g->graphs[GRAPH_TIME];
  gr.slotCount = 2;
  gr.slots[0].signal = &channel;
  gr.slots[1].signal = &computed;
  for (GraphSlot& s : gr.slots) {
    // Only slots with a signal get formula panels. A fresh instance has none past slot 1, so the
    // loop stops there.
    if (!s.signal) break;
    s.formulaPanels[0] = ui::loadPanel(0, gp_uir::resource(), gp_uir::CLC);
    s.formulaPanels[1] = ui::loadPanel(0, gp_uir::resource(), gp_uir::CLC2);
  }
  // The channel signal's bound before grSetX, which the formula-panel checks compare against.
  const double untouched = dattr(gr.slots[0].formulaPanels[0], gp_uir::CLC_K, ui::ATTR_MAX_VALUE);

  g->config.triggerSource = 1;
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  ax.N = 10240;
  ax.dt = 0.8e-9;
  ax.pretrigger = 1.6e-6;
  gr.winStart = 1000;
  gr.winSpan = 2000;
  // The window 1000 to 3000 is set, yet the boxes below range over the whole record, matching the
  // channel-trigger row of the previous test.
  ASSERT_EQ(grSetX(g, GRAPH_TIME), 0);

  struct Named {
    const char* what;
    const ToolItem& item;
  };
  const Named boxes[] = {
      {"measurement begin", g->tbMsrParam[15]},  {"measurement end", g->tbMsrParam[17]},
      {"pulse begin", g->tbPulseSearch[11]},     {"pulse end", g->tbPulseSearch[13]},
      {"pulse duration limit", g->tbPulseSearch[3]},
      {"histogram begin", g->graphs[2].toolbar[15]},    {"histogram end", g->graphs[2].toolbar[17]},
  };
  for (const Named& b : boxes) {
    SCOPED_TRACE(b.what);
    ASSERT_GT(b.item.valuePanel, 0);
    EXPECT_NEAR(dattr(b.item.valuePanel, b.item.valueCtrl, ui::ATTR_MIN_VALUE), -1.6e-6, 1e-18);
    EXPECT_NEAR(dattr(b.item.valuePanel, b.item.valueCtrl, ui::ATTR_MAX_VALUE), 6.592e-6, 1e-18);
    EXPECT_DOUBLE_EQ(dattr(b.item.valuePanel, b.item.valueCtrl, ui::ATTR_INCR_VALUE), 0.8e-9);
  }
  const ToolItem& count = g->tbPulseSearch[1];  // the pulse count is no time
  // The pulse-count box is left at a bound above 1e300, so only time boxes take the record's
  // range.
  EXPECT_GT(dattr(count.valuePanel, count.valueCtrl, ui::ATTR_MAX_VALUE), 1e300);

  // For the computed signal both formula panels take the window's span, 2000 points, as the
  // maximum of CLC_K.
  for (int fp : gr.slots[1].formulaPanels) EXPECT_EQ(dattr(fp, gp_uir::CLC_K, ui::ATTR_MAX_VALUE), 2000.0);
  for (int fp : gr.slots[0].formulaPanels) EXPECT_EQ(dattr(fp, gp_uir::CLC_K, ui::ATTR_MAX_VALUE), untouched);

  // The other graphs' windows touch no time box.
  g->config.axes[GRAPH_SPECTRUM].N = 100;
  // A spectrum window of 100 points must leave the time boxes at the time graph's range.
  grSetX(g, GRAPH_SPECTRUM);
  EXPECT_NEAR(dattr(g->tbMsrParam[15].valuePanel, 2, ui::ATTR_MAX_VALUE), 6.592e-6, 1e-18);
}

// ---- tables and window sizes ----

TEST_F(GraphGeometry, TheSamplingPeriodTable) {
  gpInitAxes(g, GRAPH_TIME);
  // The first six rows double from 4e-10. Row 1027 is 1024 times row 4, and the checks cover only
  // these rows.
  const std::pair<int, double> entries[] = {{0, 4e-10},    {1, 8e-10},      {2, 1.6e-9},
                                            {3, 3.2e-9},   {4, 6.4e-9},     {5, 1.28e-8},
                                            {1027, 1024 * 6.4e-9}, {65533, 4.19392e-4}};
  for (auto [k, v] : entries) EXPECT_DOUBLE_EQ(dt_row[k], v) << "entry " << k;
}

TEST_F(GraphGeometry, AParameterWindowIsSizedForItsRows) {
  const int pq = ui::loadPanel(0, gp_uir::resource(), gp_uir::PQ);
  const int strips = ui::newPanel(pq, "", 0, 0, 10, 10);
  // Three rows, width 230. The expected sizes follow from these: the panel is 74 × 244, the strips
  // panel 72 × 229, and PQ_Q is placed at left 227.
  ASSERT_EQ(gpSetPQSize(g, pq, strips, 3, 230, "Параметры сигнала"), 0);
  EXPECT_EQ(panelAttr(pq, ui::ATTR_HEIGHT), 74);
  EXPECT_EQ(panelAttr(pq, ui::ATTR_WIDTH), 244);
  EXPECT_EQ(panelAttr(strips, ui::ATTR_HEIGHT), 72);
  EXPECT_EQ(panelAttr(strips, ui::ATTR_WIDTH), 229);
  EXPECT_EQ(attr(pq, gp_uir::PQ_Q, ui::ATTR_LEFT), 227);
  // The instance is set as the panel's callback data, so its callbacks can reach the globals.
  EXPECT_EQ(ui::panelCallbackData(pq), g);
  std::string title;
  ui::getPanelAttribute(pq, ui::ATTR_TITLE, title);
  EXPECT_EQ(title, "Параметры сигнала");

  const int bare = ui::loadPanel(0, gp_uir::resource(), gp_uir::PQ);
  // An empty title hides the title bar and leaves a default title in place, checked below.
  gpSetPQSize(g, bare, strips, 1, 100, "");
  EXPECT_EQ(panelAttr(bare, ui::ATTR_TITLEBAR_VISIBLE), 0);
  ui::getPanelAttribute(bare, ui::ATTR_TITLE, title);
  EXPECT_EQ(title, "Параметры");
}

TEST_F(GraphGeometry, AFunctionWindowFitsItsControlAndKeeps30PixelsAtLeast) {
  // The table takes the panel's width and its height less 22 (300 gives 278). A panel under 30 is
  // raised to 30, leaving the table 8 high, so 20 and 30 both give 30.
  for (auto [height, want, ctrlHeight] : {std::tuple{300, 300, 278}, {20, 30, 8}, {30, 30, 8}}) {
    SCOPED_TRACE(height);
    const int msr = ui::loadPanel(0, gp_uir::resource(), gp_uir::MSR);
    ui::setPanelSize(msr, height, 450);
    ASSERT_EQ(mpSize(g, msr), 0);
    EXPECT_EQ(panelAttr(msr, ui::ATTR_HEIGHT), want);
    EXPECT_EQ(attr(msr, gp_uir::MSR_TABLE, ui::ATTR_WIDTH), 450);
    EXPECT_EQ(attr(msr, gp_uir::MSR_TABLE, ui::ATTR_HEIGHT), ctrlHeight);
  }
}

// ---- axes ----

TEST_F(GraphGeometry, EachGraphsAxesAreNamedInTheInstancesLanguageAndScaled) {
  struct Case {
    int graph, language;
    const char *xName, *yName, *font;
    double yMin, yMax;
  };
  const Case cases[] = {
      {GRAPH_TIME, 0, "Время, с", "Напряжение, В", "", -1, 1},
      {GRAPH_TIME, 1, "Time, s", "Voltage, V", "", -1, 1},
      {GRAPH_SPECTRUM, 0, "Частота, Гц", "дБм", "NIAppMetaFont", 0, 1},
      {GRAPH_SPECTRUM, 1, "Frequency, Hz", "dBm", "NIAppMetaFont", 0, 1},
      {GRAPH_HISTOGRAM, 0, "Напряжение, В", "Относит.частота варианты,W", "", 0, 0.1},
      {GRAPH_HISTOGRAM, 1, "Voltage, V", "Relative variant frequency,W", "", 0, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "graph " << c.graph << ", language " << c.language);
    g->language = c.language;
    // A new window per case, discarded at the end, so each graph's axes are set on a panel of its
    // own.
    const int p = window(c.graph, 400, 640);
    GraphAxis& ax = g->config.axes[c.graph];
    ax.N = 2048;
    ax.dt = 1e-9;
    ax.pretrigger = 2e-7;
    // The axis record is filled before the call so the X range can be checked against it: −2e-7 to
    // 2048·1e-9 − 2e-7.
    ASSERT_EQ(gpInitAxes(g, c.graph), 0);
    const ui::Graph& gr = *ui::graphOf(p, gp_uir::GP_GRAPH);
    EXPECT_EQ(gr.xAxis.name, c.xName);
    EXPECT_EQ(gr.yAxis.name, c.yName);
    EXPECT_EQ(gr.nameFont, c.font);
    EXPECT_TRUE(gr.xAxis.labelsVisible);
    EXPECT_TRUE(gr.yAxis.labelsVisible);
    EXPECT_EQ(gr.yAxis.mode, ui::VAL_MANUAL);
    EXPECT_EQ(gr.yAxis.min, c.yMin);
    EXPECT_EQ(gr.yAxis.max, c.yMax);
    if (c.graph == GRAPH_HISTOGRAM) {
      // Volts, as its name says, until the first histogram sets the range:
      // the full scale of the time graph at home.
      EXPECT_EQ(gr.xAxis.mode, ui::VAL_MANUAL);
      EXPECT_EQ(gr.xAxis.min, -1);
      EXPECT_EQ(gr.xAxis.max, 1);
    } else {
      // Automatic X, still over the whole record in its units while nothing
      // is plotted.
      EXPECT_EQ(gr.xAxis.mode, ui::VAL_AUTOSCALE);
      EXPECT_DOUBLE_EQ(gr.xAxis.min, -2e-7);
      EXPECT_DOUBLE_EQ(gr.xAxis.max, 2048 * 1e-9 - 2e-7);
    }
    // The names and labels took room: the record holds the plot area as it
    // is now, which pointer and zoom arithmetic go by.
    const GraphRec& rec = g->graphs[c.graph];
    int w = 0, h = 0, left = 0, top = 0;
    ui::getCtrlAttribute(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_WIDTH, w);
    ui::getCtrlAttribute(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_HEIGHT, h);
    ui::getCtrlAttribute(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_LEFT, left);
    ui::getCtrlAttribute(p, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_TOP, top);
    // The four values the record caches must equal the graph's plot area right after gpInitAxes,
    // not an earlier layout's.
    EXPECT_EQ((std::array{rec.plotWidth, rec.plotHeight, rec.plotLeft, rec.plotTop}), (std::array{w, h, left, top}));
    EXPECT_GT(left, 0);
    ui::discardPanel(p);
  }
}

// ---- start-up settings ----

TEST_F(GraphGeometry, StartUpAfterALoadedConfigurationSetsTheBlockTheGraphsAndTheControls) {
  // A configuration loaded over the block before the start-up settings.
  PanelConfig& pc = g->config;
  // Loaded values that differ from the start-up defaults, so each check below shows a value that
  // was either kept or reset.
  pc.axes[0].N = 2048;
  pc.axes[0].dt = 8e-10;
  pc.axes[0].T = 1.6384e-6;
  pc.axes[0].pretrigger = 1e-7;
  // The applied levels differ from the set ones. The checks expect the applied values to replace
  // the set ones.
  pc.level1 = 0.5, pc.level1Applied = 0.25;
  pc.level2 = -0.5, pc.level2Applied = -0.125;
  pc.filterOn = 0, pc.interpOn = 0, pc.syncOn = 1;
  pc.knobScale = -7, pc.sampleWidth = 4, pc.fftWindow = 1, pc.fftUnits = 0;
  pc.autoTrigger = 1, pc.cycleMode = 1, pc.testMode = 1;
  // Stale data flag set, to show that start-up clears it.
  g->dataStale = 1;
  g->language = 1;
  g->armPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::ARM);
  const int main = ui::loadPanel(0, gp_uir::resource(), gp_uir::MAIN);
  g->mainMenuBar = ui::loadMenuBar(main, gp_uir::resource(), "MENU");
  // Both menu checks are set to the opposite of what language 1 and test mode 1 should give.
  ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_SNH, ui::ATTR_CHECKED, 1);
  ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_SUBMENU_4_RUS, ui::ATTR_CHECKED, 1);
  loadStrip(g->tbTrigger, "armm_c", 0, 35);
  loadStrip(g->graphs[GRAPH_HISTOGRAM].toolbar, "armgm_c", 40, 20);
  // Non-default window, zoom and read step on every graph, so the reset to 0, 1 and span 1024 is
  // visible.
  for (GraphRec& gr : g->graphs) gr.winStart = 7, gr.xZoom = 4, gr.yZoom = 2, gr.readStep = 3;

  ASSERT_EQ(gpInit(g), 0);

  // The last acquisition as the loaded block had it, its length included.
  const GraphRec& t = g->graphs[GRAPH_TIME];
  // lastN keeps the loaded 2048, so the last acquisition is copied before the block's N is set
  // back to 1024.
  EXPECT_EQ(t.lastN, 2048);
  EXPECT_EQ(t.lastDt, 8e-10);
  EXPECT_EQ(t.lastT, 1.6384e-6);
  EXPECT_EQ(t.setPretrigger, 0.0) << "the program trigger has no pretrigger";
  // The block: the time base kept but its length back to 1024.
  EXPECT_EQ(pc.axes[0].N, 1024);
  EXPECT_EQ(pc.axes[0].dt, 8e-10);
  EXPECT_EQ(pc.axes[0].T, 1.6384e-6);
  EXPECT_EQ(pc.level1, 0.25);
  EXPECT_EQ(pc.level2, -0.125);
  // Filter and interpolation work only at the fastest period.
  EXPECT_EQ(pc.filterOn, 0);
  EXPECT_EQ(pc.interpOn, 0);
  EXPECT_EQ(pc.syncOn, 0);
  EXPECT_EQ(pc.knobScale, 1);
  EXPECT_EQ(pc.sampleWidth, 8);
  EXPECT_EQ(pc.fftWindow, 5);
  EXPECT_EQ(pc.fftUnits, 2);
  EXPECT_EQ(g->settingsDirty, 1);
  EXPECT_EQ(g->dataStale, 0);

  // The graphs.
  for (int k = 0; k < 3; ++k) {
    const GraphRec& gr = g->graphs[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(gr.readStep, 1.0);
    EXPECT_EQ(gr.xZoom, 1.0);
    EXPECT_EQ(gr.yZoom, 1.0);
    EXPECT_EQ(gr.winStart, 0u);
    EXPECT_EQ(gr.winSpan, 1024u);
  }
  EXPECT_EQ(t.yHome, 512);
  EXPECT_EQ(t.yPos, 512);
  EXPECT_EQ(t.yUnit, 2.0 / 1024);
  const GraphRec& f = g->graphs[GRAPH_SPECTRUM];
  EXPECT_EQ(f.yMax, 1.0);
  EXPECT_EQ(f.yMin, -1.0);
  EXPECT_EQ(f.yUnit, 2.0 / 1000);
  EXPECT_EQ(f.yPos, 500);
  EXPECT_EQ(f.histYMin, 0.0);
  EXPECT_EQ(f.histYMax, 1.0);
  const GraphRec& h = g->graphs[GRAPH_HISTOGRAM];
  EXPECT_EQ(h.histYMin, 0.0);
  EXPECT_EQ(h.histYMax, 0.1);
  const ToolItem& segments = g->graphs[GRAPH_HISTOGRAM].toolbar[12];
  EXPECT_EQ(dattr(segments.valuePanel, segments.valueCtrl, ui::ATTR_MAX_VALUE), 100.0);

  // The controls.
  EXPECT_DOUBLE_EQ(dattr(g->armPanel, gp_uir::ARM_TIME, ui::ATTR_MIN_VALUE), 4.096e-7);
  EXPECT_DOUBLE_EQ(dattr(g->armPanel, gp_uir::ARM_TIME, ui::ATTR_MAX_VALUE), 0.419392 * 4294967295.0);
  int v = -1;
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_AUTOTRIG, v);
  EXPECT_EQ(v, 1);
  ui::getCtrlVal(g->armPanel, gp_uir::ARM_AUTO, v);
  EXPECT_EQ(v, 1);
  const ToolItem& cycle = g->tbTrigger[4];
  // Guards the index: the value check below is meaningful only if item 4 of the loaded table is
  // the cycle button.
  ASSERT_EQ(cycle.tipRu, "Цикл");
  toolbar::getItemVal(cycle.toolbar, cycle.position, v);
  EXPECT_EQ(v, 1);
  auto checked = [&](int item) {
    int c = -1;
    ui::getMenuBarAttribute(g->mainMenuBar, item, ui::ATTR_CHECKED, c);
    return c;
  };
  EXPECT_EQ(checked(gp_uir::MENU_INSTR_SNH), 0);
  EXPECT_EQ(checked(gp_uir::MENU_INSTR_TEST), 1) << "the block's test mode";
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_RUS), 0);
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_ENG), 1);

  // Second pass with language, cycle and test mode flipped, so the menu and toolbar must follow
  // the block on each call, not just the first.
  g->language = 0;
  pc.cycleMode = 0;
  pc.testMode = 0;
  gpInit(g);
  EXPECT_EQ(checked(gp_uir::MENU_INSTR_TEST), 0);
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_RUS), 1);
  EXPECT_EQ(checked(gp_uir::MENU_SUBMENU_4_ENG), 0);
  toolbar::getItemVal(cycle.toolbar, cycle.position, v);
  EXPECT_EQ(v, 0);
}

TEST_F(GraphGeometry, TheBlockAfterStartUpIsTheOneAFreshInstanceSaves) {
  gpInit(g);
  // Start-up is run twice, as the application runs it, and the saved block must be the same
  // afterwards.
  gpInit(g);  // the assembly's, then the display's own
  std::array<uint8_t, kPanelConfigSize> image{};
  // The block is encoded and decoded again, so the checks see only what survives the saved image.
  pcEncode(g->config, image);
  const PanelConfig back = pcDecode(image);
  EXPECT_EQ(back.fftWindow, 5);
  EXPECT_EQ(back.fftUnits, 2);
  EXPECT_EQ(back.sampleWidth, 8);
  EXPECT_EQ(back.knobScale, 1);
  for (int k : {GRAPH_TIME, GRAPH_HISTOGRAM}) {
    EXPECT_EQ(back.axes[k].N, 1024) << k;
    EXPECT_EQ(back.axes[k].dt, 4e-10) << k;
    EXPECT_EQ(back.axes[k].T, 4.096e-7) << k;
  }
  // The spectrum's record holds the spectrum of that time base: half the
  // points, df = 1 / T, up to half the sampling rate.
  EXPECT_EQ(back.axes[GRAPH_SPECTRUM].N, 512);
  // Worked values: the time record lasts 1024 × 4e-10 = 4.096e-7 s, so df is about 2.44e6 Hz and
  // the top is 1/(8e-10) = 1.25e9 Hz.
  EXPECT_DOUBLE_EQ(back.axes[GRAPH_SPECTRUM].dt, 1 / 4.096e-7);
  EXPECT_DOUBLE_EQ(back.axes[GRAPH_SPECTRUM].T, 1 / (2 * 4e-10));
  for (size_t i = 256; i < kPanelConfigSize; ++i) EXPECT_EQ(image[i], 0) << "the fourth axis record, byte " << i;
}

TEST_F(GraphGeometry, EveryRoutineRefusesWhatIsNoInstanceOrNoGraph) {
  int local = 0;
  // A pointer to a plain int, not an instance from NewGlobals. Each routine below returns -1 for
  // it.
  Globals* bad = reinterpret_cast<Globals*>(&local);
  EXPECT_EQ(grSize(bad, 0), -1);
  EXPECT_EQ(grSetX(bad, 0), -1);
  EXPECT_EQ(gpInit(bad), -1);
  EXPECT_EQ(mpSize(nullptr, 1), -1);
  // Graph indices just outside 0..2 on both sides. Every routine that takes a graph index returns
  // -1 for them.
  for (int graph : {-1, 3}) {
    EXPECT_EQ(grSize(g, graph), -1);
    EXPECT_EQ(grSetX(g, graph), -1);
    EXPECT_EQ(grSetXRange(g, graph, 1, 2), -1);
    EXPECT_EQ(gpInitAxes(g, graph), -1);
    EXPECT_EQ(grPlaceScrollH(g, graph, 0, 0, 0), -1);
  }
}

}  // namespace
