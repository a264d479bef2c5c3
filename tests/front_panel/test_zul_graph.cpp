// The found pulses' marked points on a graph: one scatter plot of the edge
// points or of one chosen point per record.
#include <gtest/gtest.h>

#include <vector>

#include "headless_fixture.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "zul_graph.h"

namespace {

class PulseGraph : public HeadlessTest {
 protected:
  void SetUp() override {
    panel = ui::newPanel(0, "Импульсы", 0, 0, 300, 400);
    graph = ui::newCtrl(panel, ui::Kind::Graph, "", 10, 10);
    ASSERT_GT(graph, 0);
    // Two records whose point k lies at index 100·r + k, its raw value k/10.
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 14; ++k) {
        recs[r].idx[k] = 100 * r + k;
        recs[r].val[k] = k / 10.0;
      }
  }
  ~PulseGraph() override { ui::discardPanel(panel); }
  const ui::GraphPlot* plot(int handle) const {
    for (const auto& p : ui::graphOf(panel, graph)->plots)
      if (p.handle == handle) return &p;
    return nullptr;
  }
  int panel = 0, graph = 0;
  PulseRec recs[2] = {};
};

TEST_F(PulseGraph, EdgePointsOrOnePointPerRecordAsOneScatterPlot) {
  // step 0.5, t0 -2; the values scaled by 2 and moved up by 1.
  const int edges = zul_graphPulse(panel, graph, recs, 2, 0.5, -2, 2, 1, 0, 0x00FF00);
  ASSERT_GT(edges, 0);
  std::vector<double> xs, ys;
  ASSERT_EQ(ui::getPlotPoints(panel, graph, edges, xs, ys), 0);
  ASSERT_EQ(xs.size(), 18u);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 9; ++k) {
      EXPECT_DOUBLE_EQ(xs[std::size_t(9 * r + k)], (100 * r + k) * 0.5 - 2);
      EXPECT_DOUBLE_EQ(ys[std::size_t(9 * r + k)], k / 10.0 * 2 + 1);
    }
  const ui::GraphPlot* p = plot(edges);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->plotStyle, ui::VAL_SCATTER);
  EXPECT_EQ(p->pointStyle, ui::VAL_EMPTY_SQUARE);
  EXPECT_EQ(p->color, 0x00FF00);

  const int starts = zul_graphPulse(panel, graph, recs, 2, 1, 0, 1, 0, 13, 0xFF0000);
  ASSERT_GT(starts, 0);
  ASSERT_EQ(ui::getPlotPoints(panel, graph, starts, xs, ys), 0);
  EXPECT_EQ(xs, (std::vector<double>{13, 113}));
  EXPECT_EQ(ys, (std::vector<double>{1.3, 1.3}));
  EXPECT_EQ(ui::graphOf(panel, graph)->plots.size(), 2u);
}

TEST_F(PulseGraph, NothingToDrawGivesMinusOne) {
  EXPECT_EQ(zul_graphPulse(panel, graph, recs, 0, 1, 0, 1, 0, 0, 0xFF0000), -1);
  EXPECT_EQ(zul_graphPulse(panel, graph, recs, 2, 1, 0, 1, 0, 14, 0xFF0000), -1);
  EXPECT_EQ(zul_graphPulse(panel, graph, recs, 2, 1, 0, 1, 0, -1, 0xFF0000), -1);
  EXPECT_EQ(zul_graphPulse(panel, graph, recs, -3, 1, 0, 1, 0, 0, 0xFF0000), -1);
  EXPECT_TRUE(ui::graphOf(panel, graph)->plots.empty());
}

}  // namespace
