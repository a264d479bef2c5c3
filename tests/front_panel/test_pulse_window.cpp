// The pulse measurements window on an assembled panel: the table and its
// average row, period and duty ratio, delay and phase against a reference,
// the edge buttons, the rings, the interval held to the record, the
// capacity held to its box, the peak line of a trace, and the measurement's
// guard against itself and against releases made while its search runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "gp/pulse_window.h"
#include "gp/signals.h"
#include "gp/fft.h"
#include "graph_work_fixture.h"
#include "ui/table.h"
#include "zul_analys.h"

namespace {

constexpr double kPulseDt = 1e-6;
constexpr int kPulseN = 2000;
constexpr int kPeriod = 100, kWidth = 40, kFirst = 50;
constexpr int kPulseTable = gp_uir::IMP_TABLE;

// `count` rectangular pulses of 1 V, kWidth samples wide, kPeriod apart,
// the first rising at sample `first`; 0 V elsewhere.
std::vector<double> train(int count, int first = kFirst) {
  std::vector<double> v(kPulseN, 0.0);
  for (int p = 0; p < count; ++p)
    for (int i = 0; i < kWidth; ++i) {
      const int k = first + p * kPeriod + i;
      if (k < kPulseN) v[k] = 1.0;
    }
  return v;
}

class PulseWindow : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    if (HasFatalFailure()) return;
    plainRecord(kPulseN, kPulseDt);
    ASSERT_GT(g->impPanel, 0);
    g->impInterval = {0, 0.0, kPulseN * kPulseDt};
    box(g->tbPulseSearch[1], 20);   // capacity
    box(g->tbPulseSearch[3], 0);    // minimum width
    box(g->tbPulseSearch[6], 0);    // zero level
    box(g->tbPulseSearch[8], 0.5);  // amplitude threshold
  }

  static void box(const ToolItem& it, double v) {
    ASSERT_GT(it.valuePanel, 0);
    ASSERT_EQ(ui::setCtrlVal(it.valuePanel, it.valueCtrl, v), 0);
  }
  static double boxValue(const ToolItem& it) {
    double v = -12345;
    EXPECT_EQ(ui::getCtrlVal(it.valuePanel, it.valueCtrl, v), 0);
    return v;
  }
  double period() { return boxValue(g->tbPulseMore[1]); }
  double duty() { return boxValue(g->tbPulseMore[4]); }
  double phase() { return boxValue(g->tbPulseMore[7]); }
  double delay() { return boxValue(g->tbPulseMore[14]); }

  // The ring's item of the signal chosen, as the operator chooses it.
  void choose(const ToolItem& ring, const SignalRec* s) {
    const int i = sgFindListIndex(g, ring.valuePanel, ring.valueCtrl, s, nullptr);
    ASSERT_GE(i, 0);
    ASSERT_EQ(ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, i), 0);
    PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  }
  void measured(const SignalRec* s) { choose(g->tbPulse[3], s); }
  void reference(const SignalRec* s) { choose(g->tbPulseMore[8], s); }
  void press(const ToolItem& it) {
    ASSERT_GT(it.toolbar, 0);
    IMPCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
  }
  void search() { press(g->tbPulse[2]); }

  int rows() {
    int n = -1;
    ui::getNumTableRows(g->impPanel, kPulseTable, n);
    return n;
  }
  std::string cell(int column, int row) {
    std::string s;
    EXPECT_EQ(ui::getTableCellVal(g->impPanel, kPulseTable, column, row, s), 0);
    return s;
  }
  const ui::Table& table() { return *ui::tableOf(g->impPanel, kPulseTable); }
};

// Ten pulses in room for twenty: the average row and ten pulse rows filled,
// the rest empty; period, duty ratio and the average of the widths.
TEST_F(PulseWindow, TenPulsesFillElevenRowsWithTheirAverage) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  ASSERT_EQ(g->impSignal, c1);
  search();
  ASSERT_EQ(c1->pulseCount, 10);
  ASSERT_EQ(rows(), 21);
  const ui::Table& t = table();
  EXPECT_TRUE(t.rowLabelsShown);
  EXPECT_EQ(t.rowLabels[0], "Ср.");
  EXPECT_NE(t.rowMarks[0], 0);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(t.rowLabels[i], std::to_string(i));
    EXPECT_EQ(t.rowMarks[i], 0);
    for (int column = 1; column <= 7; ++column) EXPECT_FALSE(cell(column, i + 1).empty()) << column << " " << i;
    EXPECT_NEAR(std::stod(cell(2, i + 1)), kWidth * kPulseDt, 1e-9);
  }
  for (int r = 12; r <= 21; ++r) {
    EXPECT_EQ(t.rowLabels[r - 1], "");
    for (int column = 1; column <= 7; ++column) EXPECT_EQ(cell(column, r), "");
  }
  // The average row: the mean top level and width; no leading-edge time.
  EXPECT_NEAR(std::stod(cell(1, 1)), 1.0, 1e-6);
  EXPECT_NEAR(std::stod(cell(2, 1)), kWidth * kPulseDt, 1e-9);
  EXPECT_EQ(cell(3, 1), "");
  EXPECT_NEAR(period(), kPeriod * kPulseDt, 1e-9);
  EXPECT_NEAR(duty(), double(kPeriod) / kWidth, 1e-6);
  EXPECT_EQ(g->impBusy, 0);
  EXPECT_EQ(time().readStep, 1.0);
}

TEST_F(PulseWindow, TwoPulsesGiveNoPeriodNorDuty) {
  SignalRec* c1 = channel(0, train(2));
  measured(c1);
  search();
  EXPECT_EQ(c1->pulseCount, 2);
  EXPECT_EQ(rows(), 21);
  EXPECT_FALSE(cell(2, 3).empty());
  EXPECT_TRUE(std::isnan(period()));
  EXPECT_TRUE(std::isnan(duty()));
}

// The reference's pulses lead the measured ones: an identical train, one
// lagging by a quarter and one by three quarters of a period.
TEST_F(PulseWindow, DelayAndPhaseAgainstTheReference) {
  struct Case {
    int lag;
    double phase;
  };
  SignalRec* c1 = channel(0, train(10));
  SignalRec* c2 = channel(1, train(10));
  measured(c1);
  reference(c2);
  for (const Case& c : {Case{0, 0.0}, Case{kPeriod / 4, 90.0}, Case{3 * kPeriod / 4, -90.0}}) {
    SCOPED_TRACE(c.lag);
    record(c1, train(10, kFirst + c.lag));
    search();
    EXPECT_NEAR(delay(), c.lag * kPulseDt, 1e-9);
    EXPECT_NEAR(phase(), c.phase, 1e-6);
  }
}

// An edge button swaps only its own pair and measures nothing; the next
// measurement takes the edge it shows.
TEST_F(PulseWindow, EdgeButtonsSwitchOnlyTheirTwins) {
  SignalRec* c1 = channel(0, train(10));
  SignalRec* c2 = channel(1, train(10));
  measured(c1);
  reference(c2);
  ToolItem* more = g->tbPulseMore;
  auto active = [&](int row) { return toolbar::itemActive(more[row].toolbar, more[row].position); };
  ASSERT_EQ(active(12), 1);
  ASSERT_EQ(active(13), 0);
  press(more[12]);
  EXPECT_EQ(active(12), 0);
  EXPECT_EQ(active(13), 1);
  EXPECT_EQ(active(15), 1);
  EXPECT_EQ(active(16), 0);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(c1->pulseCount, 0);
  // The reference's falling edge of its first pulse against the measured
  // rising edge that follows it.
  search();
  EXPECT_NEAR(delay(), (kPeriod - kWidth) * kPulseDt, 1e-9);
  press(more[13]);
  press(more[15]);
  EXPECT_EQ(active(12), 1);
  EXPECT_EQ(active(13), 0);
  EXPECT_EQ(active(15), 0);
  EXPECT_EQ(active(16), 1);
  // The reference's second rising edge against the next measured fall.
  search();
  EXPECT_NEAR(delay(), kWidth * kPulseDt, 1e-9);
}

// A ring item of a signal that is not on the time graph: no measured
// signal, and the search does nothing.
TEST_F(PulseWindow, SignalOffTheTimeGraphIsNoMeasuredSignal) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  SignalRec* f1 = scCreate(g, SIGNAL_FILE, GRAPH_SPECTRUM, "spectrum only", nullptr);
  ASSERT_NE(f1, nullptr);
  const ToolItem& ring = g->tbPulse[3];
  const int item = ui::insertListItem(ring.valuePanel, ring.valueCtrl, -1, "F1", sgPoolIndex(g, f1));
  ASSERT_GE(item, 0);
  int n = 0;
  ui::getNumListItems(ring.valuePanel, ring.valueCtrl, n);
  ui::setCtrlIndex(ring.valuePanel, ring.valueCtrl, n - 1);
  PADDCallback(ring.valuePanel, ring.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  EXPECT_EQ(g->impSignal, nullptr);
  box(g->tbPulseMore[1], 7);
  search();
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(period(), 7);
  EXPECT_EQ(c1->pulseCount, 0);
}

// The interval is held to the record; an empty one is no data, and one of
// the analyses' limit is refused.
TEST_F(PulseWindow, IntervalHeldToTheRecord) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  g->impInterval = {3, -1.0, 1.0};
  search();
  EXPECT_EQ(c1->pulseCount, 10);
  EXPECT_EQ(rows(), 21);
  for (const auto& [t1, t2] : {std::pair{5e-4, 5e-4}, std::pair{5.0, 6.0}, std::pair{double(NAN), 1e-3}}) {
    g->impInterval = {3, t1, t2};
    op.expectMessage("Нет данных C1");
    search();
    EXPECT_EQ(rows(), 0);
  }
  // A held window of the analyses' limit is refused before anything
  // changes.
  g->impInterval = {0, 0.0, kPulseN * kPulseDt};
  search();
  ASSERT_EQ(rows(), 21);
  c1->files[0].count = int32_t(ANALYSIS_LIMIT);
  g->impInterval = {0, 0.0, double(ANALYSIS_LIMIT) * kPulseDt};
  op.expectMessage("Невозможно измерить импульсы для данного объема данных.");
  search();
  EXPECT_EQ(rows(), 21);
}

// A capacity below 1 in its box counts as 1.
TEST_F(PulseWindow, CapacityHeldToOne) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  for (double capacity : {0.0, -5.0}) {
    box(g->tbPulseSearch[1], capacity);
    search();
    EXPECT_EQ(c1->pulseCount, 1);
    EXPECT_EQ(rows(), 2);
  }
}

// The peak line of a trace with a pretrigger and a vertical offset lies on
// the trace's peaks.
TEST_F(PulseWindow, PeakLineLiesOnTheTracePeaks) {
  timeGraph(kPulseN, kPulseDt, 300 * kPulseDt, 0, kPulseN);
  std::vector<double> v(kPulseN);
  for (int i = 0; i < kPulseN; ++i) v[i] = 0.8 * std::sin(2 * M_PI * (i - 25 + kPeriod / 4) / kPeriod);
  SignalRec* c1 = channel(0, v);
  GraphSlot& slot = time().slots[c1->slotNo[GRAPH_TIME] - 1];
  slot.vOffset = 2;
  slot.plots[5].on = 1;
  grRefresh(g, GRAPH_TIME, nullptr);
  ASSERT_GT(slot.plots[5].plot, 0);
  std::vector<double> xs, ys;
  ASSERT_EQ(ui::getPlotPoints(gp, gp_uir::GP_GRAPH, slot.plots[5].plot, xs, ys), 0);
  ASSERT_EQ(xs.size(), size_t(kPulseN / kPeriod));
  const double base = grTraceBase(g, GRAPH_TIME, slot);
  for (size_t k = 0; k < xs.size(); ++k) {
    EXPECT_NEAR(xs[k], xOf(25 + kPeriod * double(k)), 0.05 * kPulseDt) << k;
    EXPECT_NEAR(ys[k], 0.8 + base, 1e-3) << k;
  }
}

// A search button pressed while the search yields waits for it to end, and
// the post-acquisition call made then is ignored: both leave the running
// one alone.
TEST_F(PulseWindow, SecondMeasurementInsideARunningOneWaitsOrIsIgnored) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  int busy = -1, rowsAfter = -1;
  int16_t stop = -1;
  op.afterCalls(1, [&] {
    busy = g->impBusy;
    search();
    BuildIMP(g);
    rowsAfter = rows();
    stop = g->stopFlag;
  });
  search();
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(rowsAfter, 0);
  EXPECT_EQ(stop, 0);
  EXPECT_EQ(c1->pulseCount, 10);
  EXPECT_EQ(rows(), 21);
  EXPECT_EQ(g->impBusy, 0);
}

// A ring change or a deletion while the search runs: the records it writes
// stay until the measurement ends, which then goes no further; the signal
// holds none.
TEST_F(PulseWindow, ReleaseDuringTheSearchWaitsForItsEnd) {
  SignalRec* c1 = channel(0, train(10));
  SignalRec* c2 = channel(1, train(10));
  for (int deletion : {0, 1}) {
    SCOPED_TRACE(deletion);
    SignalRec* target = c1;
    if (deletion) {
      target = scCreate(g, SIGNAL_FILE, GRAPH_TIME, "file", nullptr);
      ASSERT_NE(target, nullptr);
      ASSERT_EQ(sgCreate(g, GRAPH_TIME, target), 0);
      target->range = 1;
      record(target, train(10));
    }
    measured(target);
    ASSERT_EQ(g->impSignal, target);
    PulseRec* written = nullptr;
    size_t waiting = 0;
    op.afterCalls(1, [&] {
      written = target->pulses;
      if (deletion)
        sgDelete(g, GRAPH_TIME, target);
      else
        measured(c2);
      waiting = g->impDeferred.waiting.size();
      EXPECT_EQ(target->pulses, nullptr);
    });
    search();
    EXPECT_NE(written, nullptr);
    EXPECT_EQ(waiting, 1u);
    EXPECT_TRUE(g->impDeferred.waiting.empty());
    EXPECT_EQ(target->pulses, nullptr);
    EXPECT_EQ(target->pulseCount, 0);
    EXPECT_EQ(rows(), 0);
  }
}

// Outside a measurement the records go at once.
TEST_F(PulseWindow, ReleaseOutsideAMeasurementIsImmediate) {
  SignalRec* c1 = channel(0, train(10));
  measured(c1);
  search();
  ASSERT_NE(c1->pulses, nullptr);
  impReleasePulses(g, c1);
  EXPECT_EQ(c1->pulses, nullptr);
  EXPECT_EQ(c1->pulseCount, 0);
  EXPECT_TRUE(g->impDeferred.waiting.empty());
}

}  // namespace
