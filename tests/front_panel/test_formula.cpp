// Computed signals on an assembled panel: the generated forms across chunk
// borders (the store's chunk shrunk so that small records take several),
// the square wave's duty, the noise and the moving average with its history,
// the envelope of a long record, a stop during a build, a formula over a
// stored channel record through the operator's own steps, a refused
// formula's popup, the keypad and the form panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/progress.h"
#include "formula/formula.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "graph_work_fixture.h"

namespace {

constexpr double kFormulaPi = 3.141592653589793;
constexpr double kFormulaDt = 4e-10;
constexpr int kFormulaN = 10240;
// The computed signal's toolbar: the waveform menu, "Построить сигнал",
// the formula box.
constexpr int kRowWaveform = 4, kRowBuild = 5, kRowFormula = 7;

std::vector<double> readAll(const char* path) {
  std::vector<double> v;
  if (std::FILE* f = std::fopen(path, "rb")) {
    double x;
    while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
    std::fclose(f);
  }
  return v;
}

class Formula : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    if (HasFatalFailure()) return;
    plainRecord(kFormulaN, kFormulaDt);
  }
  void TearDown() override {
    setStoreChunkForTests(0);
    GraphWorkTest::TearDown();
  }

  // M1 on the time graph, its form chosen from its waveform menu.
  SignalRec* addM1(int form = FORM_SINE) {
    SignalRec* s = scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]);
    EXPECT_NE(s, nullptr);
    if (!s) return nullptr;
    EXPECT_EQ(sgCreate(g, GRAPH_TIME, s), 0);
    m1 = s;
    // Its parameter window, opened from its name tag.
    EXPECT_TRUE(op.press(time().gpPanel, slot().nameTag)) << op.lastRefusal();
    choose(form);
    return s;
  }
  int k() const { return m1->slotNo[GRAPH_TIME] - 1; }
  GraphSlot& slot() { return time().slots[k()]; }
  int keypad() { return slot().formulaPanels[0]; }
  int formPanel() { return slot().formulaPanels[1]; }
  const ToolItem& box() { return slot().slotToolbar[kRowFormula]; }
  std::string boxText() {
    std::string t;
    ui::getCtrlVal(box().valuePanel, box().valueCtrl, t);
    return t;
  }
  void choose(int form) {
    ASSERT_TRUE(op.pickMenu(slot().slotToolbar[kRowWaveform].menuHandle, 3 + form)) << op.lastRefusal();
  }
  // The form panel's boxes, as the operator sets them (no commit).
  void form(double U, double F, double P, double D, double noise = 0, double K = 0) {
    const int p = formPanel();
    ui::setCtrlVal(p, gp_uir::CLC2_U, U);
    ui::setCtrlVal(p, gp_uir::CLC2_F, F);
    ui::setCtrlVal(p, gp_uir::CLC2_P, P);
    ui::setCtrlVal(p, gp_uir::CLC2_D, D);
    ui::setCtrlVal(p, gp_uir::CLC2_N, noise);
    ui::setCtrlVal(p, gp_uir::CLC2_K, K);
    ASSERT_EQ(fnFormWave(g, GRAPH_TIME, k(), slot().slotToolbar[kRowWaveform].menuChoice), 0);
  }
  // A build as the acquisition loop makes it, which ends the run state.
  int build() {
    const int r = fnFormDrw(g, GRAPH_TIME, k());
    procSTOP(g);
    return r;
  }
  // "Построить сигнал" in the signal's toolbar.
  void pressBuild() {
    const ToolItem& it = slot().slotToolbar[kRowBuild];
    ARMCCallback(it.toolbar, it.position, ui::EVENT_COMMIT, nullptr, 0, 0);
  }
  std::vector<double> record() { return readAll(m1->files[0].dataPath); }

  SignalRec* m1 = nullptr;
};

// The three generators: one build in chunks of 1024 points (every border
// and an odd envelope block at each) gives the record that one chunk
// gives, the sine is the closed form at F dt = 0.0004, the square wave of
// D = 2 is high half of every period, and the envelope is the store's.
TEST_F(Formula, GeneratorsContinueAcrossChunkBorders) {
  addM1();
  for (int f : {FORM_SINE, FORM_SQUARE, FORM_TRIANGLE}) {
    SCOPED_TRACE(f);
    choose(f);
    form(1.0, 1e6, 30, 2);
    setStoreChunkForTests(0);
    ASSERT_EQ(build(), 0);
    const std::vector<double> whole = record();
    setStoreChunkForTests(1024);
    ASSERT_EQ(build(), 0);
    const std::vector<double> chunked = record();
    ASSERT_EQ(chunked.size(), size_t(kFormulaN));
    ASSERT_EQ(whole.size(), size_t(kFormulaN));
    for (int i = 0; i < kFormulaN; ++i) ASSERT_NEAR(chunked[i], whole[i], 1e-9) << i;
    EXPECT_EQ(m1->files[0].valid, 1);
    EXPECT_EQ(m1->files[0].count, kFormulaN);
    EXPECT_DOUBLE_EQ(m1->files[0].step, kFormulaDt);
    // The envelope, written as the store writes a long record's.
    ASSERT_EQ(m1->files[0].envValid, 1);
    std::vector<double> want(kFormulaN / ENVELOPE_BLOCK);
    dtCreateObraz(g, chunked.data(), kFormulaN, want.data());
    EXPECT_EQ(readAll(m1->files[0].envPath), want);
    if (f == FORM_SINE) {
      for (int i = 0; i < kFormulaN; ++i) ASSERT_NEAR(chunked[i], std::sin(2 * kFormulaPi * 0.0004 * i + 30 * kFormulaPi / 180), 1e-9) << i;
    }
    if (f == FORM_SQUARE) {
      // Four whole periods of 2500 points.
      int high = 0;
      for (int i = 0; i < 10000; ++i) high += chunked[i] > 0;
      EXPECT_EQ(high, 5000);
    }
  }
  EXPECT_STREQ(m1->label, ("M1: f(x)=" + boxText()).c_str());
  EXPECT_EQ(boxText().rfind("1.00*tri(2*Pi*", 0), 0u) << boxText();
}

// K = 4: value n is the mean of values n-4 .. n-1 of the record before the
// averaging, zeros before its start, across chunk borders; K = 0 averages
// nothing.  Noise of 10 % of U stays within 0.1 of the clean wave.
TEST_F(Formula, MovingAverageCarriesItsHistoryAndNoiseIsScaledByU) {
  addM1();
  setStoreChunkForTests(1024);
  form(1.0, 1e6, 0, 2, 0, 0);
  ASSERT_EQ(build(), 0);
  const std::vector<double> clean = record();
  form(1.0, 1e6, 0, 2, 0, 4);
  ASSERT_EQ(build(), 0);
  const std::vector<double> averaged = record();
  ASSERT_EQ(averaged.size(), size_t(kFormulaN));
  for (int n = 0; n < kFormulaN; ++n) {
    double sum = 0;
    for (int j = n - 4; j < n; ++j) sum += j >= 0 ? clean[j] : 0.0;
    ASSERT_NEAR(averaged[n], sum / 4, 1e-12) << n;
  }
  // The next build starts from zeros again, not from the last one's history.
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(record(), averaged);
  form(1.0, 1e6, 0, 2, 10, 1);
  ASSERT_EQ(build(), 0);
  const std::vector<double> noisy = record();
  double largest = 0;
  for (int n = 0; n < kFormulaN; ++n) largest = std::max(largest, std::abs(noisy[n] - clean[n]));
  EXPECT_LE(largest, 0.1);
  EXPECT_GT(largest, 0.05);
  // A formula's noise is scaled by the chunk's largest value.
  choose(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("5"));
  ui::setCtrlVal(keypad(), gp_uir::CLC_N, 10.0);
  ASSERT_EQ(build(), 0);
  const std::vector<double> five = record();
  ASSERT_EQ(five.size(), size_t(kFormulaN));
  largest = 0;
  for (double v : five) largest = std::max(largest, std::abs(v - 5));
  EXPECT_LE(largest, 0.5);
  EXPECT_GT(largest, 0.25);
}

// A stop between chunks: the data stay not valid and the label keeps what
// the last whole build wrote.
TEST_F(Formula, StopDuringBuildLeavesDataNotValidAndLabelUnchanged) {
  addM1();
  setStoreChunkForTests(1024);
  form(1.0, 1e6, 0, 2);
  ASSERT_EQ(build(), 0);
  const std::string label = m1->label;
  choose(FORM_SQUARE);
  op.afterCalls(1, [&] { g->runBusy = 0; });
  EXPECT_NE(build(), 0);
  EXPECT_EQ(m1->files[0].valid, 0);
  EXPECT_EQ(m1->files[0].envValid, 0);
  EXPECT_EQ(std::string(m1->label), label);
  EXPECT_LT(record().size(), size_t(kFormulaN));
}

// A costly formula is asked for a stop as it goes, the terms of its sums
// counted with the points: each point of a sum of 1,000,001 terms polls
// the events 15 or 16 times, and a stop at one of those polls ends the
// build there, in its second point, with the record not valid.
TEST_F(Formula, AStopReachesAFormulaInsideItsSums) {
  plainRecord(1000000, kFormulaDt);
  addM1(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("SUMj0:1000000(j)"));
  int rounds = 0;
  op.when([&] { return ++rounds == 20; }, [&] { g->runBusy = 0; });
  EXPECT_NE(build(), 0);
  EXPECT_EQ(op.pendingActions(), 0u) << "the build polled " << rounds << " times";
  EXPECT_EQ(rounds, 20) << "the stop took effect at the poll it came in";
  EXPECT_EQ(m1->files[0].valid, 0);
}

// The operator's way: "Введите формулу", "C1*2+1" typed, "Построить
// сигнал": M1's record is 2 C1 + 1, over several chunks, with its label.
TEST_F(Formula, TypedFormulaOverAStoredChannel) {
  SignalRec* c1 = channel(0, ramp(kFormulaN));
  setStoreChunkForTests(1024);
  addM1(FORM_FORMULA);
  EXPECT_EQ(boxText(), "");
  ASSERT_TRUE(op.edit(box().valuePanel, box().valueCtrl, std::string("C1*2+1")));
  pressBuild();
  const std::vector<double> c = readAll(c1->files[0].dataPath);
  const std::vector<double> m = record();
  ASSERT_EQ(m.size(), size_t(kFormulaN));
  for (int i = 0; i < kFormulaN; ++i) ASSERT_DOUBLE_EQ(m[i], 2 * c[i] + 1) << i;
  EXPECT_EQ(m1->files[0].valid, 1);
  EXPECT_STREQ(m1->label, "M1: f(x)=C1*2+1");
  EXPECT_STREQ(g->formulas[0].formulaText, "C1*2+1");
}

// t is the time of the point on the time axis, whatever part of the record
// the graph shows.
TEST_F(Formula, TimeIsThatOfThePointOnTheAxis) {
  timeGraph(kFormulaN, kFormulaDt, 1e-6, 4096, 1024);
  addM1(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("t"));
  ASSERT_EQ(build(), 0);
  const std::vector<double> m = record();
  ASSERT_EQ(m.size(), size_t(kFormulaN));
  for (int i : {0, 1, 4096, kFormulaN - 1}) EXPECT_NEAR(m[i], i * kFormulaDt - 1e-6, 1e-18) << i;
}

// A refused formula: the popup "КИВО" with the engine's text, and the
// signal holds no data.
TEST_F(Formula, RefusedFormulaShowsThePopupAndLeavesNoData) {
  channel(0, ramp(kFormulaN));
  addM1(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("(t"));
  op.expectMessage(
      "Ошибка задания формулы.\nКоличество открывающихся скобок не соответствует количеству закрывающихся\n",
      "КИВО");
  EXPECT_NE(build(), 0);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(m1->files[0].valid, 0);
  EXPECT_STREQ(m1->label, "M1: ");
}

// A division by zero at one point: the popup names the signal, the points
// from there on are 0, and the record is complete.
TEST_F(Formula, FailingPointGivesZerosAfterIt) {
  setStoreChunkForTests(1024);
  addM1(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("1/(i-3000)"));
  op.expectMessage("Ошибка операции деления! Деление на ноль!\nM1", "КИВО");
  ASSERT_EQ(build(), 0);
  const std::vector<double> m = record();
  ASSERT_EQ(m.size(), size_t(kFormulaN));
  EXPECT_DOUBLE_EQ(m[2999], 1.0 / (2999 - 3000));
  for (int i = 3000; i < kFormulaN; ++i) ASSERT_EQ(m[i], 0.0) << i;
  EXPECT_EQ(m1->files[0].valid, 1);
}

// The keypad inserts at the caret and moves it behind the insertion; the
// ring inserts its item's value.
TEST_F(Formula, KeypadInsertsAtTheCaret) {
  addM1(FORM_FORMULA);
  const int p = keypad();
  ASSERT_GT(p, 0);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("2*"));
  ASSERT_TRUE(op.press(p, gp_uir::CLC_PI));
  EXPECT_EQ(boxText(), "2*pi");
  ui::setCtrlAttribute(box().valuePanel, box().valueCtrl, ATTR_FORMULA_CARET, 0);
  ASSERT_TRUE(op.press(p, gp_uir::CLC_SO));
  ASSERT_TRUE(op.press(p, gp_uir::CLC_C1));
  EXPECT_EQ(boxText(), "(12*pi");
  ASSERT_TRUE(op.press(p, gp_uir::CLC_PM));
  EXPECT_EQ(boxText(), "(1±2*pi");
  ASSERT_TRUE(op.press(p, gp_uir::CLC_X));
  EXPECT_EQ(boxText(), "(1±t2*pi");
  // The ring's items: label and inserted text.
  const struct {
    int index;
    const char* label;
    const char* inserts;
  } items[] = {{0, "Синус (sin)", "sin(2*Pi*t*10e+6)"},
               {2, "Тангенс (tg)", "0.01*tg(1+2*Pi*t*10e+6)"},
               {9, "Преобразование Фурье (FFT)", "FFT(<имя сигнала>)"},
               {11, "Абсциссы точки (T)", "T(i)*10e6"}};
  int count = 0;
  ui::getNumListItems(p, gp_uir::CLC_F, count);
  EXPECT_EQ(count, 12);
  for (const auto& it : items) {
    SCOPED_TRACE(it.label);
    std::string label;
    ui::getLabelFromIndex(p, gp_uir::CLC_F, it.index, label);
    EXPECT_EQ(label, it.label);
    ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("1+"));
    ui::setCtrlAttribute(box().valuePanel, box().valueCtrl, ATTR_FORMULA_CARET, 1);
    ASSERT_TRUE(op.choose(p, gp_uir::CLC_F, it.index));
    EXPECT_EQ(boxText(), std::string("1") + it.inserts + "+");
  }
}

// The form panel: box D only for the square form, held at 1 or more (a
// duty within 0 ... 100 %); a commit of U writes the form text anew; the
// formula box is white for a formula and grey for a generated form.
TEST_F(Formula, FormPanelShowsDutyForSquareOnly) {
  addM1(FORM_SQUARE);
  const int p = formPanel();
  ASSERT_GT(p, 0);
  int visible = -1;
  ui::getCtrlAttribute(p, gp_uir::CLC2_D, ui::ATTR_VISIBLE, visible);
  EXPECT_EQ(visible, 1);
  ui::setCtrlVal(p, gp_uir::CLC2_D, 0.0);
  double d = -1;
  ui::getCtrlVal(p, gp_uir::CLC2_D, d);
  EXPECT_EQ(d, 1.0);
  ASSERT_TRUE(op.edit(p, gp_uir::CLC2_U, 2.5));
  EXPECT_EQ(boxText().rfind("2.50*squ(2*Pi*", 0), 0u) << boxText();
  int back = -1;
  ui::getCtrlAttribute(box().valuePanel, box().valueCtrl, ui::ATTR_BACK_COLOR, back);
  EXPECT_EQ(back, 0xE0E0E0);
  choose(FORM_SINE);
  ui::getCtrlAttribute(p, gp_uir::CLC2_D, ui::ATTR_VISIBLE, visible);
  EXPECT_EQ(visible, 0);
  choose(FORM_FORMULA);
  ui::setCtrlVal(box().valuePanel, box().valueCtrl, std::string("1"));
  ASSERT_EQ(build(), 0);
  ui::getCtrlAttribute(box().valuePanel, box().valueCtrl, ui::ATTR_BACK_COLOR, back);
  EXPECT_EQ(back, 0xFFFFFF);
}

}  // namespace
