// The operator's actions pressed at every event round of each other on an
// assembled panel, headless, with the simulated module on a fake clock:
// "Пуск" (a single and a continuous run), "Стоп", "Измерить", the spectrum,
// histogram, pulse and formula builds and a save of the signals. Each action
// is taken (its result is there at the end) unless a stop pressed after it
// ended it, or refused with a message (a save after a stop that cut a
// record's transfer short has no record to save); a run goes on after what
// was done during it; and the start controls show what runs: the run state
// while something runs, the idle state once nothing does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "formula/formula.h"
#include "gp/fft.h"
#include "gp/graph.h"
#include "gp/measure.h"
#include "gp/msr_window.h"
#include "gp/pulse_window.h"
#include "gp/run.h"
#include "gp/signal_files.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "slot_fixture.h"
#include "toolbar/toolbar.h"
#include "tool_input.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace run_actions {

namespace fs = std::filesystem;

constexpr int32_t kN = 1024;
constexpr double kDt = 4e-10;
constexpr int kGoIdle = 0x66CC;
// The rounds of a continuous run's first pass and the start of its second.
constexpr long kStopRounds = 60;
constexpr int kTable = gp_uir::MSR_TABLE;
// The computed signal's toolbar rows: waveform menu, build, formula box.
constexpr int kRowWaveform = 4, kRowBuild = 5, kRowFormula = 7;

enum class Act { Run, Stop, Measure, Spectrum, Histogram, Pulses, Formula, Save };
const Act kActs[] = {Act::Run, Act::Stop, Act::Measure, Act::Spectrum, Act::Histogram, Act::Pulses, Act::Formula,
                     Act::Save};

const char* nameOf(Act a) {
  switch (a) {
    case Act::Run: return "\"Пуск\"";
    case Act::Stop: return "\"Стоп\"";
    case Act::Measure: return "\"Измерить\"";
    case Act::Spectrum: return "the spectrum's build";
    case Act::Histogram: return "the histogram's build";
    case Act::Pulses: return "the pulse search";
    case Act::Formula: return "M1's build";
    case Act::Save: return "the signals saved";
  }
  return "?";
}

class RunActions : public PanelTest {
 protected:
  RunActions() {
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  ~RunActions() override {
    setStoreChunkForTests(0);
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }

  // A panel on a module with 20 MHz square waves between 0 and 1 V on both
  // inputs: C1, C2 and M1 = C2*2+1 on the time graph, the measurement table
  // with C1's frequency, the spectra of C1 and C2, the histogram and the
  // pulses of C1.
  void SetUp() override {
    PanelTest::SetUp();
    op.onFailure([this](const std::string& what) { operatorFailures.push_back(what); });
    sim::Stand s;
    sim::Resource& carrier = s.addCarrier("VXI0::1::INSTR");
    carrier.name = "Крейт 1";
    sim::Module& m = carrier.putModule(2).position(2).module;
    m.sources[0] = {sim::SourceForm::Square, 0.5, 20e6, 0.5};
    m.sources[1] = {sim::SourceForm::Square, 0.5, 20e6, 0.5, 90};
    g = init(installWithCarrier(std::move(s)));
    ASSERT_TRUE(IsInstance(g));
    ASSERT_EQ(kivoStartPanel(g), 0);
    ui::displayPanel(g->mainPanel);
    GraphAxis& a = g->config.axes[GRAPH_TIME];
    a.N = kN;
    a.dt = kDt;
    a.T = kN * kDt;
    a.pretrigger = 0;
    g->graphs[GRAPH_TIME].winStart = 0;
    g->graphs[GRAPH_TIME].winSpan = kN;
    g->config.triggerSource = 0;
    g->config.interpOn = 0;
    g->settingsDirty = 1;
    for (int input : {0, 1}) {
      SignalRec* s = &g->signalPool[SIGNAL_CHANNEL][input];
      ASSERT_EQ(sgCreate(g, GRAPH_TIME, s), 0);
      ASSERT_NE(s->channel, nullptr);
      s->rangeIndex = 1;
      s->range = 1.0;
      if (s->channel->device) s->channel->device->inUse = 1;
      (input == 0 ? c1 : c2) = s;
    }
    m1 = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
    ASSERT_NE(m1, nullptr);
    ASSERT_EQ(sgCreate(g, GRAPH_TIME, m1), 0);
    ASSERT_TRUE(op.press(g->graphs[GRAPH_TIME].gpPanel, m1Slot().nameTag)) << op.lastRefusal();
    ASSERT_TRUE(op.pickMenu(m1Slot().slotToolbar[kRowWaveform].menuHandle, 3 + FORM_FORMULA));
    const ToolItem& formula = m1Slot().slotToolbar[kRowFormula];
    ASSERT_TRUE(op.edit(formula.valuePanel, formula.valueCtrl, std::string("C2*2+1")));
    for (int item : {gp_uir::MFUNC_1_FFT, gp_uir::MFUNC_1_GST, gp_uir::MFUNC_1_MSR, gp_uir::MFUNC_1_IMP})
      ASSERT_TRUE(op.pickMenu(g->mfuncMenuBar, item)) << op.lastRefusal();
    ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, c1), 0);
    ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, c2), 0);
    ASSERT_EQ(sgCreate(g, GRAPH_HISTOGRAM, c1), 0);
    g->graphs[GRAPH_HISTOGRAM].histInterval = {0, 0.0, a.T};
    g->impInterval = {0, 0.0, a.T};
    box(g->tbPulseSearch[1], 64);   // capacity
    box(g->tbPulseSearch[3], 0);    // minimum width
    box(g->tbPulseSearch[6], 0);    // zero level
    box(g->tbPulseSearch[8], 0.5);  // amplitude threshold
    choose(g->tbPulse[3], c1);
    // The measurement table's row, as the measurement window writes it.
    const int r = ui::insertTableRows(g->msrPanel, kTable, -1, 1);
    ASSERT_EQ(r, 1);
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_NAME, r, std::string("Частота, Гц"));
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_SIGNAL, r, std::string(c1->name));
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_T1, r, 0.0);
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_T2, r, a.T);
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_COUNT, r, 0);
    g->msrRows[r] = MsrRow{0, 0.0, a.T, c1, nullptr, 50.0, 0.0};
    saved = dir / "pair.wfm";
    g->lastDir = dir.string();
    // A first record: what the evaluations work on.
    ASSERT_TRUE(pressItem(g->tbTrigger[TRG_RUN]));
    ui::processSystemEvents();
    ASSERT_EQ(c1->files[0].valid, 1);
    ASSERT_EQ(m1->files[0].valid, 1);
    expectIdle("after the first record");
  }

  void box(const ToolItem& it, double v) { setToolBox(it, v); }
  void choose(const ToolItem& ring, const SignalRec* s) { chooseSignal(g, ring, s); }
  GraphSlot& m1Slot() { return g->graphs[GRAPH_TIME].slots[m1->slotNo[GRAPH_TIME] - 1]; }
  bool pressItem(const ToolItem& item) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(item.toolbar, item.position, p, c);
    return op.press(p, c);
  }
  bool cycle(int on) {
    int p = 0, c = 0;
    toolbar::getCtrlFromIndex(g->tbTrigger[TRG_CYCLE].toolbar, g->tbTrigger[TRG_CYCLE].position, p, c);
    return op.edit(p, c, on);
  }
  static unsigned count(const char* operation) { return sim::stand().calls(operation); }
  int goColour() const {
    int c = -1;
    ui::getCtrlAttribute(g->armPanel, gp_uir::ARM_GO, ui::ATTR_BACK_COLOR, c);
    return c;
  }
  std::string tableValue() const {
    std::string v;
    ui::getTableCellVal(g->msrPanel, kTable, MSR_COL_CURRENT, 1, v);
    return v;
  }
  // The record of a signal, empty when it holds none.
  std::vector<double> samples(SignalRec* s) {
    if (!s->files[0].valid) return {};
    uint32_t n = kN;
    double step = 1;
    double* buf = nullptr;
    std::vector<double> out;
    if (dtRead(g, s, 0, 1, 0, &n, &step, &buf)) out.assign(buf, buf + n);
    std::free(buf);
    return out;
  }
  int histogramPlot() const {
    return g->graphs[GRAPH_HISTOGRAM].slots[c1->slotNo[GRAPH_HISTOGRAM] - 1].plots[0].plot;
  }

  // The panel at rest: no loop, no run, the start controls idle.
  void expectIdle(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_FALSE(gpLoopActive(g));
    EXPECT_EQ(g->runBusy, 0);
    EXPECT_EQ(goColour(), kGoIdle);
    EXPECT_EQ(g->tbTrigger[TRG_RUN].shown, 1) << "\"Пуск\" shown";
    EXPECT_EQ(g->tbTrigger[TRG_STOP].shown, 0) << "\"Стоп\" hidden";
  }
  // The start controls show what runs. A run asked for shows its run state
  // once its loop begins, at the next round of events.
  void expectControlsShowTheRunState() {
    if (runAsked && count("kivodrv_trigger") == triggersAtAsk && !gpLoopActive(g)) return;
    const bool running = g->runBusy != 0;
    EXPECT_EQ(goColour() != kGoIdle, running) << "GO";
    EXPECT_EQ(g->tbTrigger[TRG_STOP].shown, running ? 1 : 0) << "\"Стоп\"";
  }

  // Every result an action makes, gone.
  void clearResults() {
    ui::setTableCellVal(g->msrPanel, kTable, MSR_COL_CURRENT, 1, std::string("-"));
    c1->files[1].valid = c2->files[1].valid = 0;
    grDelete(g, GRAPH_HISTOGRAM, -1);
    c1->pulseCount = 0;
    ui::deleteTableRows(g->impPanel, gp_uir::IMP_TABLE, 1, -1);
    // M1 holds a record, which a save takes, but not its formula's.
    SampleFileRec& f = m1->files[0];
    const std::vector<double> zeros(kN, 0.0);
    ASSERT_EQ(dtWrite(g, f.dataPath, f.envPath, 0, kN, zeros.data()), 1);
    f.valid = 1;
    std::error_code ec;
    fs::remove(saved, ec);
  }

  // The action as the operator takes it; false when the control does not
  // take it (hidden or dimmed: not there to press).
  bool press(Act a) {
    switch (a) {
      case Act::Run:
        if (!pressItem(g->tbTrigger[TRG_RUN])) return false;
        runAsked = true;
        triggersAtAsk = count("kivodrv_trigger");
        return true;
      case Act::Stop: return pressItem(g->tbTrigger[TRG_STOP]);
      case Act::Measure: return pressItem(g->tbMsr[MSR_TB_MEASURE]);
      case Act::Spectrum: return pressItem(g->graphs[GRAPH_SPECTRUM].toolbar[2]);
      case Act::Histogram: return pressItem(g->graphs[GRAPH_HISTOGRAM].toolbar[2]);
      case Act::Pulses: return pressItem(g->tbPulse[PULSE_TB_SEARCH]);
      case Act::Formula: return pressItem(m1Slot().slotToolbar[kRowBuild]);
      case Act::Save:
        op.expectFile("Сохранить сигнал", saved);
        MSAVECallback(g->graphs[GRAPH_TIME].toolbar[4].menuHandle, gp_uir::MSAVE_CH_ALL, g, 0);
        return true;
    }
    return false;
  }

  // What the action's result lacks; empty when it is there.
  std::string missing(Act a, unsigned readsBefore) {
    switch (a) {
      case Act::Run:
        return count("kivodrv_readWaveform") >= readsBefore + 2 ? "" : "both records of the run";
      case Act::Stop: return "";
      case Act::Measure: return tableValue() != "-" ? "" : "C1's frequency measured";
      case Act::Spectrum: return c1->files[1].valid == 1 && c2->files[1].valid == 1 ? "" : "the spectra of C1 and C2";
      case Act::Histogram: return histogramPlot() > 0 ? "" : "C1's histogram drawn";
      case Act::Pulses: return c1->pulseCount > 0 ? "" : "C1's pulses found";
      case Act::Formula: {
        const std::vector<double> m = samples(m1), c = samples(c2);
        if (m.size() != std::size_t(kN) || c.size() != std::size_t(kN)) return "M1 built on C2's record";
        for (int i = 0; i < kN; ++i)
          if (std::fabs(m[i] - (2 * c[i] + 1)) > 1e-9) return "M1 = C2*2+1";
        return "";
      }
      case Act::Save: {
        std::error_code ec;
        return fs::file_size(saved, ec) == SIGNAL_FILE_HEADER + 3 * (SIGNAL_BLOCK_HEAD + 8 * kN) ? ""
                                                                                               : "the signals saved";
      }
    }
    return "?";
  }
  void expectTaken(Act a, unsigned readsBefore) { EXPECT_EQ(missing(a, readsBefore), "") << "taken"; }

  void pair(Act first, Act second, bool continuous);
  void everyOtherAfter(Act first, bool continuous = false);

  util::FakeClock clock{2026, 12, 16, 9};
  Globals* g = nullptr;
  SignalRec *c1 = nullptr, *c2 = nullptr, *m1 = nullptr;
  fs::path saved;
  std::vector<std::string> operatorFailures;
  bool runAsked = false;  // "Пуск" pressed: its loop begins
  unsigned triggersAtAsk = 0;
};

// The second action at every round of the first one's event processing,
// from the round of its press to the first round after it has ended. A
// continuous run never ends by itself: the second action comes at every
// round of its first pass and the start of its second, and the run then
// takes two more records, and the second action's result is there, before
// it is stopped. "Стоп" as the first action stops a continuous run at each
// round of its first pass and the start of its second (continuous mode then
// off, so that a run begun after it ends by itself); the second action
// comes at every round of the stopped run's end.
void RunActions::pair(Act first, Act second, bool continuous) {
  const long stopRounds = first == Act::Stop ? kStopRounds : 0;
  for (long stopAt = 0; stopAt <= stopRounds; ++stopAt)
    for (long round = 0;; ++round) {
      SCOPED_TRACE(testing::Message() << nameOf(first) << (first == Act::Stop ? " at round " : "")
                                      << (first == Act::Stop ? std::to_string(stopAt) : std::string()) << ", then "
                                      << nameOf(second) << " " << round << " rounds later");
      ASSERT_LE(round, 400) << "the first action never ends";
      if (continuous && round > kStopRounds) break;
      clearResults();
      runAsked = false;
      g->settingsDirty = 1;
      sim::stand().clearLog();
      unsigned readsAtFirst = 0, readsAtSecond = 0;
      bool firstOver = false, secondPressed = false, stopAfter = false, firstPressed = false;
      const auto secondAction = [&] {
        // Over: the first action's callback has returned and nothing runs.
        firstOver = firstPressed && !gpLoopActive(g) && g->runBusy == 0;
        readsAtSecond = count("kivodrv_readWaveform");
        // A continuous run goes on: two more records, with the second
        // action's result there (forty without: it never comes), then it is
        // stopped; unless the second action stopped it.
        if (continuous && second != Act::Stop) {
          op.when(
              [&] {
                const unsigned reads = count("kivodrv_readWaveform");
                return reads >= readsAtSecond + 4 &&
                       (missing(second, readsAtSecond).empty() || reads >= readsAtSecond + 40);
              },
              [&] { EXPECT_TRUE(press(Act::Stop)) << op.lastRefusal(); });
        }
        secondPressed = press(second);
        stopAfter = second == Act::Stop && secondPressed;
        if (continuous && second == Act::Stop && !secondPressed)
          op.when([&] { return count("kivodrv_readWaveform") >= readsAtSecond + 4; },
                  [&] { EXPECT_TRUE(press(Act::Stop)) << op.lastRefusal(); });
      };
      if (first == Act::Stop) {
        ASSERT_TRUE(cycle(1));
        op.afterCalls(stopAt, [&] {
          // Before the loop has begun "Стоп" is not shown yet: the run
          // then takes its pass and ends.
          if (!press(Act::Stop)) {
            EXPECT_FALSE(gpLoopActive(g)) << op.lastRefusal();
          }
          firstPressed = true;
          EXPECT_TRUE(cycle(0));
          op.afterCalls(round, secondAction);
        });
        ASSERT_TRUE(press(Act::Run));
      } else {
        if (continuous) {
          ASSERT_TRUE(cycle(1));
        }
        op.afterCalls(round, secondAction);
        readsAtFirst = count("kivodrv_readWaveform");
        ASSERT_TRUE(press(first)) << op.lastRefusal();
        firstPressed = true;
      }
      for (int i = 0; i < 1000 && (op.pendingActions() != 0 || gpLoopActive(g) || g->runBusy != 0); ++i) {
        ui::processSystemEvents();
        expectControlsShowTheRunState();
      }
      ASSERT_EQ(op.pendingActions(), 0u) << (continuous ? "the run went on" : "");
      if (continuous) {
        ASSERT_TRUE(cycle(0));
      }
      expectIdle("at the end");
      // A save finds no record to save after a stop that cut a record's
      // transfer short, and says so.
      bool saveRefused = false;
      for (const std::string& f : operatorFailures) {
        const bool noRecord = c1->files[0].valid == 0 || c2->files[0].valid == 0 || m1->files[0].valid == 0;
        if ((first == Act::Save || second == Act::Save) && noRecord &&
            f.find("popup nobody expected: message «КИВО» Ошибка записи данных") != std::string::npos)
          saveRefused = true;
        else
          ADD_FAILURE() << "operator: " << f;
      }
      operatorFailures.clear();
      if (first != Act::Stop && !stopAfter && !(first == Act::Save && saveRefused)) expectTaken(first, readsAtFirst);
      if (secondPressed && !(second == Act::Save && saveRefused)) expectTaken(second, readsAtSecond);
      if (HasFailure()) return;
      if (firstOver) break;
    }
}

// Every other action at every round of the first one.
void RunActions::everyOtherAfter(Act first, bool continuous) {
  for (Act second : kActs)
    if (second != first) {
      pair(first, second, continuous);
      if (HasFailure()) return;
    }
}

TEST_F(RunActions, EveryActionAtEveryRoundOfARun) { everyOtherAfter(Act::Run); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAContinuousRun) { everyOtherAfter(Act::Run, true); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAStoppedRunsEnd) { everyOtherAfter(Act::Stop); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAMeasurement) { everyOtherAfter(Act::Measure); }
TEST_F(RunActions, EveryActionAtEveryRoundOfASpectrum) { everyOtherAfter(Act::Spectrum); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAHistogram) { everyOtherAfter(Act::Histogram); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAPulseSearch) { everyOtherAfter(Act::Pulses); }
TEST_F(RunActions, EveryActionAtEveryRoundOfAFormulaBuild) { everyOtherAfter(Act::Formula); }
TEST_F(RunActions, EveryActionAtEveryRoundOfASave) { everyOtherAfter(Act::Save); }

}  // namespace run_actions
