// The evaluations that keep data while they process events (the
// measurement table, the spectrum, the histogram, the pulse search, the
// formula build), disturbed at every round of their event processing: the
// window closed by its close box or from the function menu, its signal
// removed, the same evaluation started again, a new record taken and
// processed.  Nothing they hold goes under them (the sanitizer pass sees
// every read), a closed window's arrays go once the evaluation has ended,
// and the panel stays usable: the next evaluation gives its results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/progress.h"
#include "formula/formula.h"
#include "gp/fft.h"
#include "gp/measure.h"
#include "gp/msr_window.h"
#include "gp/pulse_window.h"
#include "gp/run.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp/timebase.h"
#include "graph_work_fixture.h"
#include "heap_bytes.h"
#include "slot_fixture.h"
#include "tool_input.h"
#include "ui/table.h"

namespace {

constexpr int kN = 8192;
constexpr double kDt = 1e-6;
// A record's samples: the arrays an evaluation keeps hold at least a
// record's values.
constexpr std::size_t kRecordBytes = kN * sizeof(double);
constexpr int kTable = gp_uir::MSR_TABLE;
// The computed signal's toolbar rows: waveform menu, build, formula box.
constexpr int kRowWaveform = 4, kRowBuild = 5, kRowFormula = 7;

// A square wave between 0 and 1 V of `period` samples, starting high at
// sample `shift`.
std::vector<double> square(int period, int shift) {
  std::vector<double> v(kN);
  for (int i = 0; i < kN; ++i) v[i] = ((i + period - shift % period) % period) < period / 2 ? 1.0 : 0.0;
  return v;
}

// Loop: the table evaluated as the acquisition loop processes a record
// with the measurement window shown.
enum class Build { Table, Loop, Spectrum, Histogram, Pulses, Formula };
enum class Act { CloseBox, Untick, RemoveSignal, Again, NewRecord, DeleteRow, AddRow };

const char* nameOf(Build b) {
  switch (b) {
    case Build::Table: return "measurement table";
    case Build::Loop: return "record's processing with the table";
    case Build::Spectrum: return "spectrum";
    case Build::Histogram: return "histogram";
    case Build::Pulses: return "pulse search";
    case Build::Formula: return "formula build";
  }
  return "?";
}
const char* nameOf(Act a) {
  switch (a) {
    case Act::CloseBox: return "its window's close box";
    case Act::Untick: return "its window unticked in the function menu";
    case Act::RemoveSignal: return "C1 removed";
    case Act::Again: return "the same evaluation started again";
    case Act::NewRecord: return "a new record taken and processed";
    case Act::DeleteRow: return "the first row deleted";
    case Act::AddRow: return "a row added after the first";
  }
  return "?";
}

class EvaluationLifetime : public GraphWorkTest {
 protected:
  void TearDown() override {
    setStoreChunkForTests(0);
    GraphWorkTest::TearDown();
  }

  // A new instance, its window for the build shown, C1 and C2 on the time
  // graph with square waves, and what the build works on.
  void fresh(Build b) {
    if (IsInstance(g)) oscFree(g);
    g = instance();
    ASSERT_TRUE(IsInstance(g));
    ASSERT_EQ(kivoStartPanel(g), 0);
    ui::displayPanel(g->mainPanel);
    plainRecord(kN, kDt);
    setTimeFFT(g);
    m1 = nullptr;
    c1 = c2 = nullptr;
    restore(b);
    switch (b) {
      case Build::Table:
      case Build::Loop:
        show(FN_MEASURE);
        fourRows();
        break;
      case Build::Spectrum:
        show(FN_SPECTRUM);
        addSlotForTest(g, GRAPH_SPECTRUM, c2);
        break;
      case Build::Histogram:
        show(FN_HISTOGRAM);
        addSlotForTest(g, GRAPH_HISTOGRAM, c2);
        g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, kN * kDt};
        break;
      case Build::Pulses:
        show(FN_PULSE);
        g->impInterval = {0, 0.0, kN * kDt};
        box(g->tbPulseSearch[1], 4);    // capacity
        box(g->tbPulseSearch[3], 0);    // minimum width
        box(g->tbPulseSearch[6], 0);    // zero level
        box(g->tbPulseSearch[8], 0.5);  // amplitude threshold
        break;
      case Build::Formula: {
        m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
        ASSERT_NE(m1, nullptr);
        ASSERT_EQ(sgCreate(g, GRAPH_TIME, m1), 0);
        ASSERT_TRUE(op.press(time().gpPanel, m1Slot().nameTag)) << op.lastRefusal();
        ASSERT_TRUE(op.pickMenu(m1Slot().slotToolbar[kRowWaveform].menuHandle, 3 + FORM_FORMULA));
        const ToolItem& it = m1Slot().slotToolbar[kRowFormula];
        ASSERT_TRUE(op.edit(it.valuePanel, it.valueCtrl, std::string("C2*2+1")));
        break;
      }
    }
  }

  // What a disturbance changed, as it was: C1 on the time graph (and on the
  // build's graph, or as the measured signal), both records.
  void restore(Build b) {
    setStoreChunkForTests(0);
    if (!c1 || c1->slotNo[GRAPH_TIME] == 0) {
      c1 = channel(0, square(256, 0));
      if (b == Build::Spectrum) addSlotForTest(g, GRAPH_SPECTRUM, c1);
      if (b == Build::Histogram) addSlotForTest(g, GRAPH_HISTOGRAM, c1);
    }
    record(c1, square(256, 0));
    if (!c2) c2 = channel(1, square(256, 64));
    record(c2, square(256, 64));
    // A row added or deleted: the four rows again.
    if ((b == Build::Table || b == Build::Loop) && msrRowCount(g) != 4) {
      ui::deleteTableRows(g->msrPanel, kTable, 1, msrRowCount(g));
      for (MsrRow& r : g->msrRows) r = MsrRow{};
      fourRows();
    }
    // A removed signal leaves the table's rows.
    if (b == Build::Table || b == Build::Loop) {
      g->msrRows[1].measSignal = g->msrRows[2].measSignal = g->msrRows[3].measSignal = c1;
      g->msrRows[2].refSignal = c2;
    }
    if (b == Build::Pulses && g->impPanel > 0) {
      choose(g->tbPulse[3], c1);
      choose(g->tbPulseMore[8], c2);
    }
    // The evaluations' writes in several pieces: each piece is a round of
    // event processing.
    setStoreChunkForTests(1024);
  }

  void show(int fn) {
    if (!g->fnShown[fn]) {
      ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT + fn));
    }
    ASSERT_TRUE(g->fnShown[fn]);
  }
  static void box(const ToolItem& it, double v) { setToolBox(it, v); }
  void choose(const ToolItem& ring, const SignalRec* s) { chooseSignal(g, ring, s); }
  void fourRows() {
    row("Частота, Гц", c1);
    row("Фаза, град.", c1, c2);
    row("SNR, дБ", c1);
    row("Средн.знач, В", c2);
  }
  // The values the table shows, row by row.
  std::vector<std::string> shownValues() const {
    std::vector<std::string> v(msrRowCount(g));
    for (int r = 1; r <= int(v.size()); ++r) ui::getTableCellVal(g->msrPanel, kTable, MSR_COL_CURRENT, r, v[r - 1]);
    return v;
  }
  // A row over the whole record, as the measurement window writes it.
  void row(const std::string& name, SignalRec* s, SignalRec* ref = nullptr) {
    const int msr = g->msrPanel;
    const int r = ui::insertTableRows(msr, kTable, -1, 1);
    ASSERT_GT(r, 0);
    std::string signal = s->name;
    if (ref) signal += std::string("(") + ref->name + ")";
    ui::setTableCellVal(msr, kTable, MSR_COL_NAME, r, name);
    ui::setTableCellVal(msr, kTable, MSR_COL_SIGNAL, r, signal);
    for (int column : {MSR_COL_CURRENT, MSR_COL_AVERAGE}) ui::setTableCellVal(msr, kTable, column, r, std::string("-"));
    ui::setTableCellVal(msr, kTable, MSR_COL_T1, r, 0.0);
    ui::setTableCellVal(msr, kTable, MSR_COL_T2, r, kN * kDt);
    ui::setTableCellVal(msr, kTable, MSR_COL_COUNT, r, 0);
    g->msrRows[r] = MsrRow{0, 0.0, kN * kDt, s, ref, 50.0, 0.0};
  }
  GraphSlot& m1Slot() { return time().slots[m1->slotNo[GRAPH_TIME] - 1]; }

  bool pressItem(const ToolItem& item) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }

  // The evaluation as the operator starts it.
  void start(Build b) {
    switch (b) {
      case Build::Table: EXPECT_TRUE(pressItem(g->tbMsr[2])) << op.lastRefusal(); break;
      case Build::Loop:
        // The run state of a run, as its start sets it.
        g->runBusy = 1;
        afterStart(g, nullptr);
        break;
      case Build::Spectrum:
        BuildFFT(g, nullptr);
        procSTOP(g);
        break;
      case Build::Histogram:
        BuildGST(g, nullptr);
        procSTOP(g);
        break;
      case Build::Pulses: {
        const ToolItem& it = g->tbPulse[2];
        IMPCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
        break;
      }
      case Build::Formula: {
        const ToolItem& it = m1Slot().slotToolbar[kRowBuild];
        ARMCCallback(it.toolbar, it.position, ui::EVENT_COMMIT, nullptr, 0, 0);
        break;
      }
    }
  }

  // The bytes the arrays the build keeps from one evaluation to the next
  // still hold: what letting them go gives back to the heap (which lets
  // them go).
  std::size_t heldWorkBytes(Build b) const {
    switch (b) {
      case Build::Table:
      case Build::Loop: return testsupport::bytesReleasedBy([&] { msrReleaseWork(g); });
      case Build::Spectrum: return testsupport::bytesReleasedBy(fftReleaseWork);
      case Build::Histogram: return testsupport::bytesReleasedBy(gstReleaseWork);
      case Build::Pulses: return testsupport::bytesReleasedBy(impReleaseWork);
      default: return 0;
    }
  }

  static int fnOf(Build b) {
    switch (b) {
      case Build::Table:
      case Build::Loop: return FN_MEASURE;
      case Build::Spectrum: return FN_SPECTRUM;
      case Build::Histogram: return FN_HISTOGRAM;
      case Build::Pulses: return FN_PULSE;
      case Build::Formula: return -1;
    }
    return -1;
  }

  // The disturbance, inside the evaluation's event processing.
  void disturb(Build b, Act a) {
    const int fn = fnOf(b);
    switch (a) {
      case Act::CloseBox: EXPECT_TRUE(op.closePanel(g->fnNode[fn]->panel)) << op.lastRefusal(); break;
      case Act::Untick: EXPECT_TRUE(op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT + fn)); break;
      case Act::RemoveSignal:
        sgDelete(g, GRAPH_TIME, c1);
        c1 = nullptr;
        break;
      case Act::Again: start(b == Build::Loop ? Build::Table : b); break;
      case Act::NewRecord:
        // What the acquisition loop does with a record: written into the
        // channels' files, then processed by the shown windows.
        setStoreChunkForTests(0);
        record(c1, square(128, 0));
        record(c2, square(128, 32));
        setStoreChunkForTests(1024);
        afterStart(g, nullptr);
        break;
      case Act::DeleteRow:
      case Act::AddRow:
      {
        // The row buttons as the window's toolbar calls them, on the first
        // row's cell.
        ui::setActiveTableCell(g->msrPanel, kTable, 1, 1);
        const ToolItem& it = g->tbMsr[a == Act::DeleteRow ? MSR_TB_DELETE : MSR_TB_ADD];
        MSRCallback(it.toolbar, it.position, ui::EVENT_COMMIT, g, 0, 0);
      }
        break;
    }
  }

  // The evaluation undisturbed, with its window shown again, gives its
  // results on C2.
  void expectUsable(Build b) {
    if (fnOf(b) >= 0) show(fnOf(b));
    switch (b) {
      case Build::Table:
      case Build::Loop: {
        start(b);
        std::string mean;
        // The mean of C2 is the last row, whatever rows moved.
        ui::getTableCellVal(g->msrPanel, kTable, MSR_COL_CURRENT, msrRowCount(g), mean);
        EXPECT_NE(mean, "-") << "the mean of C2 measured";
        break;
      }
      case Build::Spectrum:
        start(b);
        EXPECT_EQ(c2->files[1].valid, 1) << "the spectrum of C2 built";
        break;
      case Build::Histogram: {
        start(b);
        const GraphRec& h = g->graphs[GRAPH_HISTOGRAM];
        ASSERT_GT(c2->slotNo[GRAPH_HISTOGRAM], 0);
        EXPECT_GT(h.slots[c2->slotNo[GRAPH_HISTOGRAM] - 1].plots[0].plot, 0) << "the bars of C2 drawn";
        break;
      }
      case Build::Pulses:
        choose(g->tbPulse[3], c2);
        start(b);
        EXPECT_GT(c2->pulseCount, 0) << "the pulses of C2 found";
        break;
      case Build::Formula:
        start(b);
        EXPECT_EQ(m1->files[0].valid, 1) << "M1 built";
        break;
    }
  }

  void everyRound(Build b, const std::vector<Act>& acts);

  SignalRec *c1 = nullptr, *c2 = nullptr, *m1 = nullptr;
};

// Each disturbance at every round of the evaluation's event processing,
// from the first to the last, on one instance: after each the panel goes on
// with what the disturbance left and C1 back.
void EvaluationLifetime::everyRound(Build b, const std::vector<Act>& acts) {
  for (Act a : acts)
    for (long round = 1;; ++round) {
      SCOPED_TRACE(testing::Message() << "the " << nameOf(b) << ", " << nameOf(a) << " at round " << round);
      ASSERT_LE(round, 200) << "the evaluation never ends";
      if (round == 1)
        fresh(b);
      else
        restore(b);
      if (HasFatalFailure()) return;
      bool fired = false;
      op.afterCalls(round, [&] {
        fired = true;
        disturb(b, a);
      });
      start(b);
      // Past the last round: the disturbance comes after the evaluation.
      if (!fired) {
        while (op.pendingActions() != 0) ui::processSystemEvents();
        break;
      }
      if (a == Act::CloseBox || a == Act::Untick) {
        EXPECT_LT(heldWorkBytes(b), kRecordBytes / 2) << "the closed window's arrays went";
      }
      // The build started inside the first one built every spectrum; the
      // first one, stopped by its end, leaves them as they are.
      if (b == Build::Spectrum && a == Act::Again) {
        EXPECT_EQ(c1->files[1].valid, 1);
        EXPECT_EQ(c2->files[1].valid, 1);
      }
      // Rows that moved under the evaluation show their own values or none:
      // each value shown is the one an undisturbed evaluation gives it.
      if (a == Act::DeleteRow || a == Act::AddRow) {
        const std::vector<std::string> disturbed = shownValues();
        start(b);
        const std::vector<std::string> own = shownValues();
        ASSERT_EQ(disturbed.size(), own.size());
        for (std::size_t r = 0; r < own.size(); ++r) {
          if (disturbed[r] != "-") {
            EXPECT_EQ(disturbed[r], own[r]) << "row " << r + 1;
          }
        }
      }
      expectUsable(b);
      if (HasFailure()) return;
    }
}

const std::vector<Act> kWindowActs = {Act::CloseBox, Act::Untick, Act::RemoveSignal, Act::Again, Act::NewRecord};

TEST_F(EvaluationLifetime, TheMeasurementTableDisturbedAtEveryRound) { everyRound(Build::Table, kWindowActs); }
// "Удалить" and "Добавить" while the table is evaluated.
TEST_F(EvaluationLifetime, TheTablesRowsMovedAtEveryRound) { everyRound(Build::Table, {Act::DeleteRow, Act::AddRow}); }
// "Измерить" pressed again while a record is processed.
TEST_F(EvaluationLifetime, TheTableOfAProcessedRecordDisturbedAtEveryRound) { everyRound(Build::Loop, kWindowActs); }
TEST_F(EvaluationLifetime, TheSpectrumDisturbedAtEveryRound) { everyRound(Build::Spectrum, kWindowActs); }
TEST_F(EvaluationLifetime, TheHistogramDisturbedAtEveryRound) { everyRound(Build::Histogram, kWindowActs); }
TEST_F(EvaluationLifetime, ThePulseSearchDisturbedAtEveryRound) { everyRound(Build::Pulses, kWindowActs); }
// A computed signal has no function window.
TEST_F(EvaluationLifetime, TheFormulaBuildDisturbedAtEveryRound) {
  everyRound(Build::Formula, {Act::RemoveSignal, Act::Again, Act::NewRecord});
}

}  // namespace
