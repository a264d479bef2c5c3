// Tests of front_panel/gp/spectrum: the spectrum build with its units,
// windows and refusals, the spectrum's menus, and the histogram's bars,
// ranges, labels and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "data/progress.h"
#include "data/str_format.h"
#include "gp/fft.h"
#include "gp/timebase.h"
#include "graph_work_fixture.h"
#include "slot_fixture.h"
#include "toolbar/toolbar.h"

namespace {

constexpr int kFftN = 1024;
constexpr double kFftDt = 1e-6;
constexpr int kMenuFirst = 3;
// Spectrum toolbar items (rows 31, 33, 35 to 38) and the histogram's
// interval-count box (row 52).
constexpr int kWindowMenu = 11, kUnitsMenu = 13, kVoltLabel = 15, kVoltBox = 16, kLoadLabel = 17, kLoadBox = 18;
constexpr int kHistBox = 12;

// A sine of RMS a standing on bin k of n samples.
std::vector<double> binSine(int n, int k, double a) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = a * std::sqrt(2.0) * std::sin(2 * std::numbers::pi * k * i / n);
  return v;
}

class SpectrumTest : public GraphWorkTest {
 protected:
  void SetUp() override {
    GraphWorkTest::SetUp();
    timeGraph(kFftN, kFftDt, 0, 0, kFftN);
    setTimeFFT(g);
    g->config.interpOn = 0;
  }
  GraphRec& fft() { return g->graphs[GRAPH_SPECTRUM]; }
  GraphRec& hist() { return g->graphs[GRAPH_HISTOGRAM]; }
  ToolItem& fftItem(int i) { return fft().toolbar[i]; }

  // A channel signal with record v, on the time graph and on `graph`.
  SignalRec* onGraph(int input, const std::vector<double>& v, int graph) {
    SignalRec* s = channel(input, v);
    addSlotForTest(g, graph, s);
    return s;
  }
  void pickWindow(int code) { MFFTWCallback(fftItem(kWindowMenu).menuHandle, code + kMenuFirst, g, 0); }
  void pickUnits(int units) { MFFTYCallback(fftItem(kUnitsMenu).menuHandle, units + kMenuFirst, g, 0); }
  void setBox(const ToolItem& it, double v) {
    ASSERT_GT(it.valuePanel, 0);
    ASSERT_EQ(ui::setCtrlVal(it.valuePanel, it.valueCtrl, v), ui::UI_OK);
  }
  // The spectrum file of the signal, as many values as its group says.
  std::vector<double> spectrum(SignalRec* s) {
    uint32_t n = uint32_t(s->files[1].count);
    double step = 1;
    double* buf = nullptr;
    std::vector<double> out;
    if (dtRead(g, s, 1, 1, 0, &n, &step, &buf)) out.assign(buf, buf + n);
    std::free(buf);
    return out;
  }
  static int visible(int panel) {
    int v = -1;
    ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, v);
    return v;
  }
  // The whole record as the histogram's interval.
  void wholeInterval() { hist().histInterval = {0, 0.0, kFftN * kFftDt}; }
  std::vector<double> barsX, barsY;
  bool bars(SignalRec* s) {
    const int plot = hist().slots[s->slotNo[GRAPH_HISTOGRAM] - 1].plots[0].plot;
    if (plot <= 0) return false;
    return ui::getPlotPoints(hist().gpPanel, gp_uir::GP_GRAPH, plot, barsX, barsY) == ui::UI_OK;
  }
};

// ---- the spectrum ----

TEST_F(SpectrumTest, SpectrumGroupOneHoldsTheBinsWithStepCountAndSpan) {
  SignalRec* s = onGraph(0, binSine(kFftN, 16, 0.5), GRAPH_SPECTRUM);
  pickWindow(0);
  pickUnits(0);
  fft().readStep = 7;
  BuildFFT(g, nullptr);
  const SampleFileRec& f = s->files[1];
  const GraphAxis& ax = g->config.axes[GRAPH_SPECTRUM];
  EXPECT_EQ(f.valid, 1);
  EXPECT_EQ(f.envValid, 1);
  EXPECT_EQ(f.count, kFftN / 2);
  EXPECT_DOUBLE_EQ(f.step, 1.0 / (kFftN * kFftDt));
  EXPECT_DOUBLE_EQ(f.step, ax.dt);
  EXPECT_DOUBLE_EQ(f.span, ax.T);
  EXPECT_EQ(fft().readStep, 1.0);
  const std::vector<double> v = spectrum(s);
  ASSERT_EQ(v.size(), std::size_t(kFftN / 2));
  EXPECT_NEAR(v[16], 0.5, 1e-9);
  EXPECT_NEAR(v[15], 0, 1e-9);
  EXPECT_EQ(model(GRAPH_SPECTRUM).yAxis.name, "В");
  // The graph shows the stored spectrum.
  EXPECT_GT(fft().slots[0].plots[0].plot, 0);
}

TEST_F(SpectrumTest, SpectrumLongRecordGetsAnEnvelope) {
  // Store chunks of 1,024 samples: a spectrum of 1,024 bins has an envelope.
  setStoreChunkForTests(1024);
  timeGraph(2 * kFftN, kFftDt, 0, 0, 2 * kFftN);
  setTimeFFT(g);
  // A write of more than one chunk goes on only inside an operation.
  procSTART(g, PROC_READ_RECORD, 2 * kFftN, "", 0);
  SignalRec* s = onGraph(0, binSine(2 * kFftN, 8, 0.1), GRAPH_SPECTRUM);
  procSTOP(g);
  BuildFFT(g, nullptr);
  setStoreChunkForTests(0);
  EXPECT_EQ(s->files[1].valid, 1);
  EXPECT_EQ(s->files[1].envValid, 1);
  EXPECT_TRUE(std::filesystem::exists(s->files[1].envPath));
  EXPECT_EQ(s->files[1].count, kFftN);
  EXPECT_EQ(std::filesystem::file_size(s->files[1].envPath), sizeof(double) * (kFftN / ENVELOPE_BLOCK));
}

// dB against the voltage box and dBm into the load box.
TEST_F(SpectrumTest, SpectrumUnitsDbAndDbm) {
  struct Case {
    int units;
    double rms, box, expected;
    const char* unit;
  };
  const Case cases[] = {
      {1, 0.707, 0.707, 0.0, "дБ"},
      {1, 0.0707, 0.707, -20.0, "дБ"},
      {2, 0.2236, 50, 20 * std::log10(0.2236 / std::sqrt(0.05)), "дБм"},
      {2, 1.0, 1000, 0.0, "дБм"},
  };
  SignalRec* s = onGraph(0, std::vector<double>(kFftN, 0.0), GRAPH_SPECTRUM);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units * 1000 + c.box);
    record(s, binSine(kFftN, 32, c.rms));
    pickWindow(0);
    pickUnits(c.units);
    setBox(fftItem(c.units == 1 ? kVoltBox : kLoadBox), c.box);
    BuildFFT(g, nullptr);
    const std::vector<double> out = spectrum(s);
    ASSERT_EQ(out.size(), std::size_t(kFftN / 2));
    EXPECT_NEAR(out[32], c.expected, 1e-6);
    EXPECT_DOUBLE_EQ(g->config.fftReference, c.box);
    EXPECT_EQ(model(GRAPH_SPECTRUM).yAxis.name, c.unit);
  }
}

// A bin of exactly 0 V has no level: in dB and dBm it stands at the floor of
// the spectrum, the level of its weakest other bin, never above a real one.
// A record of 0.5 V DC under the second window has half its bins exactly 0
// V: its maximum is the DC bin, -6.021 dB against 1 V, also on the graph's
// note. A silent record stands wholly at the level of the smallest normal
// amplitude.
TEST_F(SpectrumTest, AnExactZeroBinStandsAtTheSpectrumsFloorNeverAtItsMaximum) {
  GraphRec& gr = fft();
  if (gr.maxNote <= 0) gr.maxNote = ui::addGraphAnnotation(gr.gpPanel, gp_uir::GP_GRAPH, 0, 0, "", 0, 0);
  ASSERT_GT(gr.maxNote, 0);
  SignalRec* s = onGraph(0, std::vector<double>(kFftN, 0.5), GRAPH_SPECTRUM);
  pickWindow(1);
  pickUnits(0);
  BuildFFT(g, nullptr);
  const std::vector<double> volts = spectrum(s);
  ASSERT_EQ(volts.size(), std::size_t(kFftN / 2));
  std::vector<std::size_t> zeros;
  double weakest = 1e300;
  for (std::size_t i = 0; i < volts.size(); ++i)
    if (volts[i] == 0)
      zeros.push_back(i);
    else
      weakest = std::min(weakest, volts[i]);
  ASSERT_GT(zeros.size(), 100u) << "the fixture has exact zero bins";
  ASSERT_EQ(zeros.front(), 2u);
  ASSERT_NEAR(volts[0], 0.5, 1e-12);

  const struct {
    int units;
    double box, ref;
    const char* caption;
  } cases[] = {
      {1, 1.0, 1.0, "-6.021 дБм"},
      {2, 50, std::sqrt(0.05), "6.990 дБм"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units == 1 ? "dB" : "dBm");
    pickUnits(c.units);
    setBox(fftItem(c.units == 1 ? kVoltBox : kLoadBox), c.box);
    BuildFFT(g, nullptr);
    const std::vector<double> level = spectrum(s);
    ASSERT_EQ(level.size(), volts.size());
    const double floor = 20 * std::log10(weakest / c.ref);
    for (std::size_t i : zeros) ASSERT_DOUBLE_EQ(level[i], floor) << "bin " << i;
    for (double x : level) ASSERT_GE(x, floor);
    EXPECT_EQ(std::max_element(level.begin(), level.end()) - level.begin(), 0);
    EXPECT_NEAR(level[0], 20 * std::log10(0.5 / c.ref), 1e-9);
    std::string caption;
    ui::getAnnotationAttribute(gr.gpPanel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_CAPTION, caption);
    EXPECT_EQ(caption.rfind(c.caption, 0), 0u) << caption;
  }

  record(s, std::vector<double>(kFftN, 0.0));
  BuildFFT(g, nullptr);
  for (double x : spectrum(s))
    ASSERT_DOUBLE_EQ(x, 20 * std::log10(std::numeric_limits<double>::min() / std::sqrt(0.05)));
}

// The stored spectrum is, to the last bit, the windowed record's amplitude
// spectrum (analysis::AmpPhaseSpectrum) in the unit shown, 20 log10(a / ref)
// taken as 20 / ln 10 ln(a) - 20 log10(ref), a bin of 0 V at the level of
// the weakest other one: noise with a tone over more bins than one block of
// the build's pass and a few more (4097 bins), and a DC record whose window
// leaves exact zeros in a whole number of blocks (4096 bins); both again
// long enough for the pass to be split between two threads; each record
// windowed from the store's copy in memory and, that copy let go of, read
// from its file.
TEST_F(SpectrumTest, TheStoredSpectrumIsTheWindowedAmplitudeSpectrumBitForBit) {
  const auto noisy = [](int n) {
    std::vector<double> v = binSine(n, 300, 0.3);
    for (int i = 0; i < n; ++i) v[i] += 1e-3 * std::sin(1.7 * i * i) + 0.01;
    return v;
  };
  const struct {
    std::vector<double> record;
    int window, units;
    double box;
  } cases[] = {
      {noisy(8194), 0, 0, 0},   {noisy(8194), 5, 0, 0},   {noisy(8194), 5, 1, 0.3},
      {noisy(8194), 6, 2, 50},  {std::vector<double>(8192, 0.5), 1, 0, 0},
      {std::vector<double>(8192, 0.5), 1, 1, 1.0}, {std::vector<double>(8192, 0.5), 2, 2, 600},
      {noisy(262150), 5, 2, 50}, {std::vector<double>(262144, 0.5), 1, 1, 1.0},
  };
  SignalRec* s = onGraph(0, std::vector<double>(kFftN, 0.0), GRAPH_SPECTRUM);
  for (const auto& c : cases) {
    for (const bool fromFile : {false, true}) {
      const int n = int(c.record.size());
      SCOPED_TRACE(testing::Message() << n << " points, window " << c.window << ", units " << c.units
                                      << (fromFile ? ", from the file" : ""));
      timeGraph(n, kFftDt, 0, 0, n);
      setTimeFFT(g);
      record(s, c.record);
      if (fromFile) dtForget(g, s->files[0].dataPath);
      pickWindow(c.window);
      pickUnits(c.units);
      if (c.units != 0) setBox(fftItem(c.units == 1 ? kVoltBox : kLoadBox), c.box);
      BuildFFT(g, nullptr);
      const std::vector<double> out = spectrum(s);

      std::vector<double> x = c.record, want(n / 2);
      analysis::WindowConstants wc{};
      ASSERT_EQ(analysis::ScaledWindow(x, c.window, &wc), 0);
      double df = 0;
      ASSERT_EQ(analysis::AmpPhaseSpectrum(x, true, kFftDt, want, {}, &df), 0);
      if (c.record.front() == c.record.back()) {
        ASSERT_GT(std::count(want.begin(), want.end(), 0.0), 100) << "the fixture has exact zero bins";
      }
      if (c.units != 0) {
        const double ref = c.units == 1 ? c.box : std::sqrt(c.box * 0.001);
        double weakest = std::numeric_limits<double>::infinity();
        for (double a : want)
          if (a > 0) weakest = std::min(weakest, a);
        for (double& a : want)
          a = 20.0 / std::numbers::ln10 * std::log(a == 0 ? weakest : a) - 20.0 * std::log10(ref);
      }
      ASSERT_EQ(out.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(out[k], want[k]) << "bin " << k;
    }
  }
}

TEST_F(SpectrumTest, SpectrumDbmNearZeroForTheRangeTop) {
  // 0.2236 V RMS into 50 Ω is 1 mW: about 0 dBm, under the start-up
  // window (Blackman) as well.
  SignalRec* s = onGraph(0, binSine(kFftN, 64, 0.2236), GRAPH_SPECTRUM);
  pickWindow(5);
  pickUnits(2);
  BuildFFT(g, nullptr);
  EXPECT_NEAR(spectrum(s)[64], 0.0, 0.01);
}

TEST_F(SpectrumTest, SpectrumStaleRecordSkippedSilently) {
  SignalRec* fresh = onGraph(0, binSine(kFftN, 4, 0.1), GRAPH_SPECTRUM);
  SignalRec* stale = onGraph(1, binSine(kFftN, 4, 0.1), GRAPH_SPECTRUM);
  // A record made before the time base changed, and one of another length.
  SampleFileRec old = stale->files[1];
  old.valid = 1;
  old.count = 77;
  old.step = 3.5;
  for (auto change : {+[](SampleFileRec& f) { f.step *= 2; }, +[](SampleFileRec& f) { f.count /= 2; }}) {
    SampleFileRec& f = stale->files[0];
    const SampleFileRec keep = f;
    change(f);
    stale->files[1] = old;
    fresh->files[1].valid = 0;
    BuildFFT(g, nullptr);
    EXPECT_EQ(stale->files[1].valid, 1);
    EXPECT_EQ(stale->files[1].count, 77);
    EXPECT_EQ(stale->files[1].step, 3.5);
    EXPECT_EQ(fresh->files[1].valid, 1);
    f = keep;
  }
  // With one signal given only its slot is built.
  fresh->files[1].valid = 0;
  stale->files[1].valid = 0;
  BuildFFT(g, stale);
  EXPECT_EQ(fresh->files[1].valid, 0);
  EXPECT_EQ(stale->files[1].valid, 1);
}

TEST_F(SpectrumTest, SpectrumRefusedAtTheAnalysisLimit) {
  EXPECT_EQ(ANALYSIS_LIMIT, 31 * 1048576);
  SignalRec* s = onGraph(0, binSine(kFftN, 4, 0.1), GRAPH_SPECTRUM);
  s->files[1].valid = 0;
  g->config.axes[GRAPH_TIME].N = int32_t(ANALYSIS_LIMIT);
  op.expectMessage("Невозможно построить спектр для данного объема данных.");
  BuildFFT(g, nullptr);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_EQ(s->files[1].valid, 0);
  // 1,024 fewer points are taken on (here the record does not match them:
  // passed over without a message).
  g->config.axes[GRAPH_TIME].N = int32_t(ANALYSIS_LIMIT - 1024);
  BuildFFT(g, nullptr);
  EXPECT_EQ(s->files[1].valid, 0);
}

TEST_F(SpectrumTest, SpectrumBuildButtonBuildsAndEndsTheRun) {
  SignalRec* s = onGraph(0, binSine(kFftN, 4, 0.1), GRAPH_SPECTRUM);
  FFTCallback(fft().toolbar[2].toolbar, fft().toolbar[2].position, ui::EVENT_COMMIT, g, 0, 0);
  EXPECT_EQ(s->files[1].valid, 1);
  EXPECT_EQ(g->runBusy, 0);
}

TEST_F(SpectrumTest, SpectrumWindowMenuStoresCodeAndDescription) {
  const char* names[] = {"None", "Hanning", "Hamming", "BlackHarris", "ExactBlack", "Blackman", "FlatTop"};
  const ToolItem& it = fftItem(kWindowMenu);
  ASSERT_GT(it.toolbar, 0);
  for (int code = 0; code < 7; ++code) {
    pickWindow(code);
    EXPECT_EQ(g->config.fftWindow, code);
    ui::Value tip, text;
    toolbar::getItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_TOOLTIP, tip);
    toolbar::getItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, text);
    EXPECT_EQ(std::get<std::string>(tip), fftWindowDescription(code));
    EXPECT_EQ(std::get<std::string>(text), names[code]);
  }
  EXPECT_STREQ(fftWindowDescription(5), "Вид обработки Blackman используется для анализа звука");
  EXPECT_STREQ(fftWindowDescription(1), "Вид обработки: синусоидально-прямоугольный\nДля анализа звуков и вибраций");
  EXPECT_STREQ(fftWindowDescription(7), "");
}

// " В" hides both reference boxes, "дБ" shows only the voltage box, "дБм"
// only the load box.
TEST_F(SpectrumTest, SpectrumUnitsMenuShowsTheBoxTheUnitsNeed) {
  struct Case {
    int units;
    const char* name;
    int volts, load;
  };
  const Case cases[] = {{0, " В", 0, 0}, {1, "дБ", 1, 0}, {2, "дБм", 0, 1}, {1, "дБ", 1, 0}, {0, " В", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pickUnits(c.units);
    EXPECT_EQ(g->config.fftUnits, c.units);
    ui::Value text;
    toolbar::getItemAttribute(fftItem(kUnitsMenu).toolbar, fftItem(kUnitsMenu).position, toolbar::ITEM_ATTR_ON_TEXT,
                              text);
    EXPECT_EQ(std::get<std::string>(text), c.name);
    for (int row : {kVoltLabel, kVoltBox}) {
      EXPECT_EQ(fftItem(row).shown, c.volts);
      EXPECT_EQ(toolbar::itemActive(fftItem(row).toolbar, fftItem(row).position), c.volts);
    }
    for (int row : {kLoadLabel, kLoadBox}) {
      EXPECT_EQ(fftItem(row).shown, c.load);
      EXPECT_EQ(toolbar::itemActive(fftItem(row).toolbar, fftItem(row).position), c.load);
    }
    EXPECT_EQ(visible(fftItem(kVoltBox).valuePanel), c.volts);
    EXPECT_EQ(visible(fftItem(kLoadBox).valuePanel), c.load);
  }
}

TEST_F(SpectrumTest, SpectrumReferenceBoxesStartAndRange) {
  struct Case {
    int item;
    double start, min, max;
  };
  for (const Case& c : {Case{kVoltBox, 0.707, 0.001, 150}, Case{kLoadBox, 50, 1, 1000}, Case{-1, 5, 1, 100}}) {
    // -1: the histogram's interval-count box.
    const ToolItem& it = c.item < 0 ? hist().toolbar[kHistBox] : fftItem(c.item);
    double v = 0, lo = 0, hi = 0;
    ui::getCtrlVal(it.valuePanel, it.valueCtrl, v);
    ui::getCtrlAttribute(it.valuePanel, it.valueCtrl, ui::ATTR_MIN_VALUE, lo);
    ui::getCtrlAttribute(it.valuePanel, it.valueCtrl, ui::ATTR_MAX_VALUE, hi);
    EXPECT_DOUBLE_EQ(v, c.start);
    EXPECT_DOUBLE_EQ(lo, c.min);
    EXPECT_DOUBLE_EQ(hi, c.max);
  }
}

// ---- the histogram ----

class HistogramTest : public SpectrumTest {
 protected:
  void SetUp() override {
    SpectrumTest::SetUp();
    wholeInterval();
    setBox(hist().toolbar[kHistBox], 5);
    hist().histYMax = 0.1;
  }
  // 768 samples of 0 and 256 of 1.
  static std::vector<double> threeZerosAndOne() {
    std::vector<double> v(kFftN, 0.0);
    for (int i = 3 * kFftN / 4; i < kFftN; ++i) v[i] = 1.0;
    return v;
  }
};

TEST_F(HistogramTest, HistogramRelativeFrequenciesAsBarsWithLabels) {
  SignalRec* s = onGraph(0, threeZerosAndOne(), GRAPH_HISTOGRAM);
  BuildGST(g, nullptr);
  ASSERT_TRUE(bars(s));
  const std::vector<double> expected = {0.75, 0, 0, 0, 0.25};
  ASSERT_EQ(barsY.size(), expected.size());
  double sum = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(barsY[i], expected[i]) << i;
    EXPECT_NEAR(barsX[i], 0.1 + 0.2 * double(i), 1e-12) << i;
    sum += barsY[i];
  }
  EXPECT_DOUBLE_EQ(sum, 1.0);
  EXPECT_EQ(g->config.histBins, 5);
  // Bars from zero in the signal's colour.
  const ui::Graph& m = model(GRAPH_HISTOGRAM);
  ASSERT_EQ(m.plots.size(), 1u);
  EXPECT_EQ(m.plots[0].plotStyle, ui::VAL_VERTICAL_BAR);
  EXPECT_EQ(m.plots[0].color, s->colour);
  // The first histogram of 0.75 raises the Y axis to 0.85.
  EXPECT_DOUBLE_EQ(hist().histYMax, 0.85);
  EXPECT_EQ(m.yAxis.mode, ui::VAL_MANUAL);
  EXPECT_DOUBLE_EQ(m.yAxis.min, 0);
  EXPECT_DOUBLE_EQ(m.yAxis.max, 0.85);
  EXPECT_DOUBLE_EQ(m.xAxis.min, 0);
  EXPECT_DOUBLE_EQ(m.xAxis.max, 1);
  // One label per interval at its centre.
  ASSERT_EQ(m.xAxis.items.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    double c = barsX[i];
    EXPECT_DOUBLE_EQ(m.xAxis.items[i].value, barsX[i]);
    EXPECT_EQ(m.xAxis.items[i].label, strFormat(kFormatEngineering, &c, 1));
  }
  // A full redraw starts the labels afresh; Y keeps its largest value.
  hist().histYMax = 0.9;
  BuildGST(g, nullptr);
  EXPECT_EQ(model(GRAPH_HISTOGRAM).xAxis.items.size(), 5u);
  EXPECT_DOUBLE_EQ(hist().histYMax, 0.9);
}

TEST_F(HistogramTest, HistogramTwoSignalsGatherTheXRange) {
  std::vector<double> second(kFftN);
  for (int i = 0; i < kFftN; ++i) second[i] = -2.0 + 2.5 * i / (kFftN - 1);  // -2 .. 0.5
  SignalRec* a = onGraph(0, threeZerosAndOne(), GRAPH_HISTOGRAM);
  SignalRec* b = onGraph(1, second, GRAPH_HISTOGRAM);
  GSTCallback(hist().toolbar[2].toolbar, hist().toolbar[2].position, ui::EVENT_COMMIT, g, 0, 0);
  EXPECT_DOUBLE_EQ(hist().histXMin, -2.0);
  EXPECT_DOUBLE_EQ(hist().histXMax, 1.0);
  const ui::Graph& m = model(GRAPH_HISTOGRAM);
  EXPECT_DOUBLE_EQ(m.xAxis.min, -2.0);
  EXPECT_DOUBLE_EQ(m.xAxis.max, 1.0);
  // Each signal's bars span its own values only.
  ASSERT_TRUE(bars(a));
  EXPECT_NEAR(barsX.front(), 0.1, 1e-12);
  EXPECT_NEAR(barsX.back(), 0.9, 1e-12);
  ASSERT_TRUE(bars(b));
  EXPECT_NEAR(barsX.front(), -2.0 + 0.25, 1e-12);
  EXPECT_NEAR(barsX.back(), 0.5 - 0.25, 1e-12);
  double sum = 0;
  for (double y : barsY) sum += y;
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_EQ(m.xAxis.items.size(), 10u);
  EXPECT_EQ(g->runBusy, 0);
}

// Intervals that lie outside the record or run backwards draw nothing.
TEST_F(HistogramTest, HistogramIntervalOutsideTheRecordDrawsNothing) {
  SignalRec* s = onGraph(0, threeZerosAndOne(), GRAPH_HISTOGRAM);
  struct Case {
    double t1, t2;
    bool drawn;
  };
  const Case cases[] = {
      {0, kFftN * kFftDt, true},
      {100 * kFftDt, 200 * kFftDt, true},
      {200 * kFftDt, 100 * kFftDt, false},          // end before begin
      {100 * kFftDt, 100 * kFftDt, false},          // empty
      {-10 * kFftDt, 100 * kFftDt, false},          // begins before the record
      {0, (kFftN + 1) * kFftDt, false},             // ends past it
      {0, std::nan(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t1 / kFftDt * 10000 + c.t2 / kFftDt);
    hist().histInterval = {3, c.t1, c.t2};
    BuildGST(g, nullptr);
    EXPECT_EQ(bars(s), c.drawn);
    EXPECT_EQ(model(GRAPH_HISTOGRAM).plots.size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(HistogramTest, HistogramRefusedAtTheAnalysisLimit) {
  SignalRec* s = onGraph(0, threeZerosAndOne(), GRAPH_HISTOGRAM);
  // The record as long as the limit (only its first samples are stored).
  g->config.axes[GRAPH_TIME].N = int32_t(ANALYSIS_LIMIT);
  s->files[0].count = int32_t(ANALYSIS_LIMIT);
  hist().histInterval = {0, 0.0, double(ANALYSIS_LIMIT) * kFftDt};
  // A full redraw draws nothing and says nothing; the build says why.
  grRefresh(g, GRAPH_HISTOGRAM, nullptr);
  EXPECT_FALSE(bars(s));
  op.expectMessage("Невозможно построить гистограмму для данного объема данных.");
  BuildGST(g, nullptr);
  EXPECT_EQ(op.pendingPopups(), 0u);
  EXPECT_FALSE(bars(s));
  // One point fewer is taken on.
  hist().histInterval = {0, 0.0, double(ANALYSIS_LIMIT - 1) * kFftDt};
  BuildGST(g, nullptr);
  EXPECT_TRUE(bars(s));
}

// With interpolation on, a window of at most 512 samples is shown as a fit;
// the histogram still counts the interval's own samples, over their count.
TEST_F(HistogramTest, HistogramOfAShortIntervalCountsItsSamplesWithInterpolationOn) {
  SignalRec* s = onGraph(0, threeZerosAndOne(), GRAPH_HISTOGRAM);
  g->config.interpOn = 1;
  struct Case {
    int from, to;  // sample indices
    double zeros;  // the share of the first bar
  };
  for (const Case& c : {Case{700, 1000, 68.0 / 300}, Case{760, 776, 0.5}, Case{256, 1024, 512.0 / 768}}) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    hist().histInterval = {3, c.from * kFftDt, c.to * kFftDt};
    BuildGST(g, nullptr);
    ASSERT_TRUE(bars(s));
    const std::vector<double> expected = {c.zeros, 0, 0, 0, 1 - c.zeros};
    ASSERT_EQ(barsY.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(barsY[i], expected[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(hist().histXMin, 0.0);
    EXPECT_DOUBLE_EQ(hist().histXMax, 1.0);
  }
}

TEST_F(HistogramTest, HistogramIntervalCountFromTheBox) {
  SignalRec* s = onGraph(0, ramp(kFftN), GRAPH_HISTOGRAM);
  for (int bins : {1, 10, 100}) {
    setBox(hist().toolbar[kHistBox], bins);
    GSTCallback(hist().toolbar[kHistBox].valuePanel, hist().toolbar[kHistBox].valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
    ASSERT_TRUE(bars(s));
    EXPECT_EQ(barsY.size(), std::size_t(bins));
    double sum = 0;
    for (double y : barsY) sum += y;
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

}  // namespace
