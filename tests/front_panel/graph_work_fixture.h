// An assembled panel whose time graph the test sets up by hand: the
// record's length, sample period and pretrigger, the visible window and the
// plot area's size, channel signals with records in the sample store, and
// the graph tools switched as the operator switches them.  On the simulated
// stand and a fake clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/globals.h"
#include "gp/cursors.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/interact.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "util/clock.h"

class GraphWorkTest : public PanelTest {
 protected:
  GraphWorkTest() {
    util::setClock(&clock);
    sim::useClock(&clock);
    clock.advance(100);
  }
  ~GraphWorkTest() override {
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }
  void SetUp() override {
    PanelTest::SetUp();
    grKeyPressed = 0;
    crDeferPanel = 0;
    g = instance();
    ASSERT_TRUE(IsInstance(g));
    ASSERT_EQ(kivoStartPanel(g), 0);
    ui::displayPanel(g->mainPanel);
    gp = time().gpPanel;
    ASSERT_GT(gp, 0);
  }

  GraphRec& time() { return g->graphs[GRAPH_TIME]; }
  const ui::Graph& model(int graph = GRAPH_TIME) { return *ui::graphOf(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH); }

  // The time graph's record of n samples at dt after pre, the window
  // [start, start + span) visible on a plot area of w by h pixels, at home
  // vertically (P = H = 512, Z = 1, S = 1024).
  void timeGraph(int n, double dt, double pre, uint32_t start, uint32_t span, int w = 500, int h = 512) {
    g->config.axes[GRAPH_TIME] = {GRAPH_TIME, 0, n, 512, dt, n * dt, pre};
    GraphRec& gr = time();
    gr.winStart = start;
    gr.winSpan = span;
    gr.plotWidth = w;
    gr.plotHeight = h;
    gr.xZoom = gr.yZoom = 1;
    gr.yPos = gr.yHome = 512;
    gr.readStep = 1;
    grSetX(g, GRAPH_TIME);
    grSetY(g, GRAPH_TIME);
  }
  // A whole record of n samples at dt shown, with the program trigger and
  // every read delivering the samples themselves (no interpolation): what
  // the analyses' tests work on.
  void plainRecord(int n, double dt) {
    g->config.interpOn = 0;
    g->config.triggerSource = 0;
    timeGraph(n, dt, 0, 0, n);
  }
  double left() const {
    const GraphAxis& ax = g->config.axes[GRAPH_TIME];
    return g->graphs[GRAPH_TIME].winStart * ax.dt - ax.pretrigger;
  }
  // X of sample i of the record.
  double xOf(double i) const {
    const GraphAxis& ax = g->config.axes[GRAPH_TIME];
    return i * ax.dt - ax.pretrigger;
  }

  // The channel signal of input 0 or 1 (C1, C2) on the time graph at range
  // 1, its record holding v under the current time base.
  SignalRec* channel(int input, const std::vector<double>& v) {
    SignalRec* s = &g->signalPool[SIGNAL_CHANNEL][input];
    EXPECT_EQ(sgCreate(g, GRAPH_TIME, s), 0);
    s->range = 1;
    record(s, v);
    return s;
  }
  void record(SignalRec* s, const std::vector<double>& v) {
    SampleFileRec& f = s->files[0];
    ASSERT_EQ(dtWrite(g, f.dataPath, f.envPath, 0, uint32_t(v.size()), v.data()), 1);
    const GraphAxis& ax = g->config.axes[GRAPH_TIME];
    f.valid = 1;
    f.count = int32_t(v.size());
    f.step = ax.dt;
    f.span = double(v.size()) * ax.dt;
  }
  // Sample i of the record reads i / 1000.
  std::vector<double> ramp(int n, double scale = 0.001) const {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = i * scale;
    return v;
  }

  // A tool of the time graph switched on or off through its toolbar.
  void tool(int row, int on, int graph = GRAPH_TIME) {
    const ToolItem& it = g->graphs[graph].tools[row];
    ASSERT_GT(it.toolbar, 0) << row;
    toolbar::setItemVal(it.toolbar, it.position, on);
    ARMGCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
  }
  int strip(int row, int graph = GRAPH_TIME) {
    const ToolItem& it = g->graphs[graph].tools[row];
    int v = -1;
    toolbar::getItemVal(it.toolbar, it.position, v);
    return v;
  }
  // Marks an item of a cursor's binding list directly (no callback).
  void mark(int cursor, int item, int graph = GRAPH_TIME) {
    const int pk = g->graphs[graph].pkPanel;
    const int list = cursor == 0 ? gp_uir::PK_RADIOGROUP1 : gp_uir::PK_RADIOGROUP2;
    for (int i = 0; i < 7; ++i) ui::setTreeItemAttribute(pk, list, i, ui::ATTR_MARK_STATE, i == item ? 1 : 0);
  }
  static constexpr int kScreen = 6;

  // The operator's mouse on the time graph, pixels of its plot area.
  bool mouse(ui::headless::Operator::Mouse what, double x, double y, int keys = 0) {
    return op.mouse(gp, gp_uir::GP_GRAPH, what, x, y, keys);
  }
  using M = ui::headless::Operator::Mouse;

  util::FakeClock clock{2026, 12, 16, 9};
  Globals* g = nullptr;
  int gp = 0;
};
