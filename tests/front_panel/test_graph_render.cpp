// The redraw of the time and spectrum graphs from the sample store: the
// vertical view and the zero lines, the X axis and the time text, the scale
// texts, records that do not belong to the time base, long records through
// their envelope, interpolated windows with their sample marks, the
// spectrum maximum, the amplitude-and-phase mode, one-signal redraws, a
// graph without slots, the zoom and offset resets and the vertical bar.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "gp/graph.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "headless_fixture.h"
#include "scrollbar.h"
#include "slot_fixture.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/ui.h"

namespace {

namespace fs = std::filesystem;
using Type = ui::GraphPlot::Type;

// Height in pixels of the toolbar above each graph's plot area; the expected top of a zero-line
// handle adds it to the step position.
constexpr int kRenderInset = 27;
// Background colour of both graphs; every text plot the redraw makes is expected to be filled with
// it.
constexpr int kBackground = 0x203040;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A sine with its period counted in samples; 1024 samples at the default period of 64 make 16
// whole cycles, so the trace reaches ±amplitude.
std::vector<double> sine(std::size_t n, double amplitude = 1.0, double period = 64) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(2 * M_PI * double(i) / period);
  return v;
}

// Raw doubles in host byte order, replacing any earlier file; these bytes become a record's data
// or envelope file for the store to read.
void writeDoubles(const char* path, const std::vector<double>& v) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(double)));
  ASSERT_TRUE(out.good()) << path;
}

// Each test gets fresh globals, a private temp directory for record files, both graph windows and
// fixed vertical scales. The time graph has 1024 steps of 2/1024, so its home view spans 2 units.
// The spectrum graph has 1000 steps of 0.1 from -90 to 10, homed at 100, which is yMax / yUnit.
class GraphRender : public HeadlessTest {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing six X characters in place, so the template must live in
    // writable storage; std::string::data() is writable since C++17.
    std::string name = (fs::temp_directory_path() / "kivo_render_XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    g->tempDir = dir.string();
    g->config.graphColour = kBackground;
    g->config.sampleWidth = 8;
    for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) window(graph);
    GraphRec& time = g->graphs[GRAPH_TIME];
    time.ySteps = 1024;
    time.yHome = time.yPos = 512;
    time.yUnit = 2.0 / 1024;
    GraphRec& fft = g->graphs[GRAPH_SPECTRUM];
    fft.ySteps = 1000;
    fft.yMax = 10;
    fft.yMin = -90;
    fft.yUnit = 0.1;
    fft.yHome = fft.yPos = 100;
    // The maximum annotation is made once here with an empty caption; the spectrum test reads its
    // caption and position back after each redraw.
    fft.maxNote = ui::addGraphAnnotation(fft.gpPanel, gp_uir::GP_GRAPH, 0, 0, "", 0, 0);
    // Both axes start with their whole record in the window: 1024 time samples 1 ns apart and 512
    // spectrum bins 1 MHz apart.
    axis(GRAPH_TIME, 1024, 1e-9);
    axis(GRAPH_SPECTRUM, 512, 1e6);
  }
  void TearDown() override {
    // grShowSamples and the store chunk are process-wide, so they go back to their defaults or
    // they would carry into the next test.
    grShowSamples = 0;
    setStoreChunkForTests(0);
    // Every pooled signal is closed before the panels are discarded and the globals freed.
    for (auto& kind : g->signalPool)
      for (SignalRec& s : kind) dtClose(g, &s);
    for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) ui::discardPanel(g->graphs[graph].gpPanel);
    FreeGlobals(g);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // A graph window under a toolbar of 27 pixels; the record learns its
  // plot area as the resize does.
  void window(int graph) {
    GraphRec& gr = g->graphs[graph];
    gr.gpPanel = ui::loadPanel(0, gp_uir::resource(), gp_uir::GP);
    ASSERT_GT(gr.gpPanel, 0);
    nodes[graph].topInset = kRenderInset;
    nodes[graph].panel = gr.gpPanel;
    gr.windowNode = &nodes[graph];
    ui::displayPanel(gr.gpPanel);
    // The plot area size is read back after the panel is displayed, so it includes the toolbar
    // inset set above.
    ui::getCtrlAttribute(gr.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_WIDTH, gr.plotWidth);
    ui::getCtrlAttribute(gr.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_PLOT_AREA_HEIGHT, gr.plotHeight);
    ASSERT_GT(gr.plotHeight, 100);
    // All zooms and the read step start at 1; most tests end by checking that a redraw left
    // readStep at 1.
    gr.yZoom = gr.xZoom = gr.readStep = 1;
  }
  // The graph's axis with the whole record visible.
  void axis(int graph, int n, double dt, double pre = 0) {
    // The axis record holds the sample count, dt, the total span n × dt and the pretrigger; 1024
    // samples at 1e-9 span 1.024e-6 s. Tests change N and dt here to make the time base disagree
    // with a written record.
    g->config.axes[graph] = {graph, graph == GRAPH_SPECTRUM, n, 512, dt, n * dt, pre};
    g->graphs[graph].winStart = 0;
    // winStart and winSpan count samples, not seconds.
    g->graphs[graph].winSpan = static_cast<uint32_t>(n);
  }
  // A channel signal of the module's input shown in a new slot of the graph.
  SignalRec* channel(int input, int graph = GRAPH_TIME, int vOffset = 0) {
    g->channels[input].input = static_cast<int16_t>(input);
    // The channel record is passed as the signal's source, so its input number is set before
    // creation.
    SignalRec* s = scCreate(g, SIGNAL_CHANNEL, graph, "", &g->channels[input]);
    EXPECT_NE(s, nullptr);
    if (s) slot(graph, s, vOffset);
    return s;
  }
  SignalRec* fileSignal(int graph = GRAPH_TIME) {
    SignalRec* s = scCreate(g, SIGNAL_FILE, graph, "", path);
    EXPECT_NE(s, nullptr);
    if (s) slot(graph, s, 0);
    return s;
  }
  // The slot's vertical offset is in view steps. A picture button stands in as the zero-line
  // handle whose top the redraw moves. Range 1 makes full scale fill the home view.
  GraphSlot& slot(int graph, SignalRec* s, int vOffset) {
    GraphSlot& sl = addSlotForTest(g, graph, s);
    sl.vOffset = vOffset;
    sl.posHandle = ui::newCtrl(g->graphs[graph].gpPanel, ui::Kind::PictureButton, "", 0, 0);
    s->range = 1;
    return sl;
  }
  // A record in the signal's group as its writer leaves it: the raw samples,
  // and the envelope of a long one.
  void record(SignalRec* s, int group, const std::vector<double>& v, double step) {
    SampleFileRec& f = s->files[group];
    // Creating the signal must already have given this group a data path to write to.
    ASSERT_NE(f.dataPath[0], '\0');
    writeDoubles(f.dataPath, v);
    // Only records at least one store chunk long get an envelope, one value per ENVELOPE_BLOCK
    // samples rounded up; dtCreateObraz must report exactly that many values.
    if (v.size() >= storeChunk()) {
      std::vector<double> env((v.size() + ENVELOPE_BLOCK - 1) / ENVELOPE_BLOCK);
      ASSERT_EQ(dtCreateObraz(g, v.data(), uint32_t(v.size()), env.data()), env.size());
      writeDoubles(f.envPath, env);
      f.envValid = 1;
    }
    // The record is marked valid only after its files are written; the span is count × step, e.g.
    // 1024 × 1e-9 = 1.024e-6 s.
    f.valid = 1;
    f.count = int32_t(v.size());
    f.step = step;
    f.span = double(v.size()) * step;
  }

  // The control's in-memory model; the tests inspect its plots and axes instead of pixels.
  const ui::Graph& model(int graph) { return *ui::graphOf(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH); }
  const ui::GraphPlot* plot(int graph, int handle) {
    for (const ui::GraphPlot& p : model(graph).plots)
      if (p.handle == handle) return &p;
    return nullptr;
  }
  int count(int graph, Type type) {
    int n = 0;
    for (const ui::GraphPlot& p : model(graph).plots) n += p.type == type;
    return n;
  }
  const ui::GraphPlot* slotPlot(int graph, int k, int record) {
    // Handle held in record `record` of slot k: 0 is the trace, 1 the scale text, 7 the sample
    // marks and 8 the reference value. Handle 0 means no plot.
    const int h = g->graphs[graph].slots[k].plots[record].plot;
    return h > 0 ? plot(graph, h) : nullptr;
  }
  ui::GraphAxis axisOf(int graph, bool x) { return x ? model(graph).xAxis : model(graph).yAxis; }
  int ctrlAttr(int graph, int ctrl, int a) {
    // The sentinel keeps a failed read from passing as a real attribute value.
    int v = -9999;
    ui::getCtrlAttribute(g->graphs[graph].gpPanel, ctrl, a, v);
    return v;
  }
  // Pixels from the top of the plot area down to a point's y, as the views
  // draw it (the last row stands for the bottom of the axis).
  double pixelsBelowTop(int graph, double y) {
    const GraphRec& gr = g->graphs[graph];
    int w = 0, h = 0;
    ui::getCtrlAttribute(gr.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_WIDTH, w);
    ui::getCtrlAttribute(gr.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_HEIGHT, h);
    // The plot area is computed from the control's full size, the same way the views place it.
    const ui::PlotArea area = ui::plotAreaOf(model(graph), w, h);
    double px = 0, py = 0;
    ui::graphToPixel(model(graph), area, 0, y, px, py);
    return py - area.top;
  }

  fs::path dir;
  Globals* g = nullptr;
  BasePanel nodes[2];
  // Source path of file signals; scCreate receives the buffer itself.
  char path[16] = "in.wfm";
};

// ---- the time graph's view ----

TEST_F(GraphRender, TheVerticalViewAndTheZeroLineFollowPositionZoomAndOffset) {
  struct Case {
    const char* what;
    int P;
    double Z;
    int vOffset;
    double bottom, top, offset;
  };
  // The view top is P × yUnit × Z and the bottom is 1024 steps lower. For "moved up": 768 × 2/1024
  // = 1.5 and 1.5 − 2 = −0.5. At zoom 1 the trace offset is vOffset × yUnit: 256 × 2/1024 = 0.5.
  const Case cases[] = {
      {"home: -1 to +1", 512, 1, 0, -1, 1, 0},
      {"vOffset 256: zero line at +0.5", 512, 1, 256, -1, 1, 0.5},
      {"zoomed in twice", 512, 0.5, 0, -0.5, 0.5, 0},
      {"moved up a quarter screen", 768, 1, -128, -0.5, 1.5, -0.25},
  };
  SignalRec* s = channel(0);
  record(s, 0, sine(1024), 1e-9);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gr.yPos = c.P;
    gr.yZoom = c.Z;
    gr.slots[0].vOffset = c.vOffset;
    ASSERT_EQ(grRefresh(g, GRAPH_TIME, nullptr), 0);
    const ui::GraphAxis y = axisOf(GRAPH_TIME, false);
    EXPECT_EQ(y.mode, ui::VAL_MANUAL);
    EXPECT_DOUBLE_EQ(y.min, c.bottom);
    EXPECT_DOUBLE_EQ(y.max, c.top);
    const ui::GraphPlot* trace = slotPlot(GRAPH_TIME, 0, 0);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->type, Type::Waveform);
    EXPECT_EQ(trace->count(), 1024u);
    EXPECT_DOUBLE_EQ(trace->gain, 1.0);  // range 1 V: full scale fills the home view
    EXPECT_DOUBLE_EQ(trace->offset, c.offset);
    EXPECT_EQ(trace->color, s->colour);
    // The handle at the zero line: (P - vOffset / Z) steps below the top.
    const int want = kRenderInset + int((c.P - c.vOffset / c.Z) * gr.plotHeight / 1024);
    EXPECT_EQ(ctrlAttr(GRAPH_TIME, gr.slots[0].posHandle, ui::ATTR_TOP), want);
    EXPECT_EQ(ctrlAttr(GRAPH_TIME, gr.slots[0].posHandle, ui::ATTR_VISIBLE), 1);
    EXPECT_EQ(gr.readStep, 1.0);
  }
}

TEST_F(GraphRender, TheXAxisHasAHundredthOfADivisionOfRoomAndTheTimeTextShowsOneDivision) {
  struct Case {
    const char* what;
    int language;
    int n;
    double dt, pre;
    uint32_t start, span;
    double xMin, xMax;
    const char* text;
  };
  // The axis gets a hundredth of a division of room on the left. 1000 × 1 ns over 10 divisions is
  // 100 ns per division, so xMin is −1 ns. In the second case the start is 1024 × 0.4 ns − 100 ns
  // = 309.6 ns, a division is 40 ns and the room is 0.4 ns.
  const Case cases[] = {
      {"1000 samples at 1 ns", 0, 1000, 1e-9, 0, 0, 1000, -1e-9, 1e-6, "100.000E-9с/дел"},
      {"a window after a pretrigger, English", 1, 2048, 4e-10, 1e-7, 1024, 1000, 3.096e-7 - 4e-10, 7.096e-7,
       "40.000E-9s/seg"},
  };
  SignalRec* s = channel(0);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->language = c.language;
    axis(GRAPH_TIME, c.n, c.dt, c.pre);
    gr.winStart = c.start;
    gr.winSpan = c.span;
    record(s, 0, sine(std::size_t(c.n)), c.dt);
    // Twice: the second redraw replaces the time text.
    grRefresh(g, GRAPH_TIME, nullptr);
    grRefresh(g, GRAPH_TIME, s);
    const ui::GraphAxis x = axisOf(GRAPH_TIME, true);
    EXPECT_EQ(x.mode, ui::VAL_MANUAL);
    EXPECT_NEAR(x.min, c.xMin, 1e-18);
    EXPECT_NEAR(x.max, c.xMax, 1e-18);
    const ui::GraphPlot* text = plot(GRAPH_TIME, gr.timeText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.text);
    EXPECT_NEAR(text->x1, c.xMax, 1e-18);
    EXPECT_DOUBLE_EQ(text->y1, -1.0);  // the bottom edge
    EXPECT_EQ(text->color, 0xFFFFFF);
    EXPECT_EQ(text->fillColor, kBackground);
    EXPECT_EQ(text->font, "NIAppMetaFont");
    // The trace starts at the window's left end.
    const ui::GraphPlot* trace = slotPlot(GRAPH_TIME, 0, 0);
    ASSERT_NE(trace, nullptr);
    // The trace begins at winStart × dt − pretrigger, and its step x2 is one sample's dt.
    EXPECT_NEAR(trace->x1, c.start * c.dt - c.pre, 1e-18);
    EXPECT_DOUBLE_EQ(trace->x2, c.dt);
  }
  // Two text plots remain after both cases and both redraws, so each redraw replaced its texts
  // rather than adding more.
  EXPECT_EQ(count(GRAPH_TIME, Type::Text), 2);  // one scale text, one time text
}

TEST_F(GraphRender, ScaleTextsStandAtTheRightEdgeTwelvePixelsApartFrom24BelowTheTop) {
  // Two channels and one file signal fill slots 0 to 2; the file signal gets the same scale text
  // as a channel.
  SignalRec* sig[3] = {channel(0), channel(1), fileSignal()};
  sig[1]->range = 0.5;
  for (SignalRec* s : sig) record(s, 0, sine(1024), 1e-9);
  grRefresh(g, GRAPH_TIME, nullptr);
  // Each text shows a fifth of the range per division: range 1 gives 0.200, range 0.5 gives 0.100.
  const char* texts[3] = {"0.200 В/дел ", "0.100 В/дел ", "0.200 В/дел "};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const ui::GraphPlot* text = slotPlot(GRAPH_TIME, k, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->type, Type::Text);
    EXPECT_EQ(text->text, texts[k]);
    EXPECT_DOUBLE_EQ(text->x1, 1024 * 1e-9);
    // Slot k's text sits 12 × (k + 2) pixels down: 24, 36 and 48.
    EXPECT_NEAR(pixelsBelowTop(GRAPH_TIME, text->y1), 12 * (k + 2), 0.5);
    EXPECT_EQ(text->color, sig[k]->colour);
    EXPECT_EQ(text->fillColor, kBackground);
  }
  EXPECT_NEAR(pixelsBelowTop(GRAPH_TIME, slotPlot(GRAPH_TIME, 2, 1)->y1), 48, 0.5);
}

// ---- records the redraw cannot show ----

TEST_F(GraphRender, ARecordThatCannotBeDrawnLosesItsTraceWhileTheAxesFollowTheTimeBase) {
  struct Case {
    const char* what;
    void (*change)(Globals*, SignalRec*);
  };
  // Each change spoils one thing after a first, good draw: the time base no longer matches the
  // record, the range cannot scale it, or a long window lacks its envelope.
  const Case cases[] = {
      {"the time base changed its period", [](Globals* g, SignalRec*) { g->config.axes[0].dt = 2e-9; }},
      {"the time base changed its length",
       [](Globals* g, SignalRec*) {
         g->config.axes[0].N = 4096;
         g->graphs[0].winSpan = 4096;
       }},
      {"range 0", [](Globals*, SignalRec* s) { s->range = 0; }},
      {"negative range", [](Globals*, SignalRec* s) { s->range = -1; }},
      {"range NaN", [](Globals*, SignalRec* s) { s->range = kNaN; }},
      {"infinite range", [](Globals*, SignalRec* s) { s->range = INFINITY; }},
      {"a long window without its envelope",
       [](Globals*, SignalRec* s) {
         // 2048 samples are a long window for pieces of 1024.
         setStoreChunkForTests(1024);
         s->files[0].envValid = 0;
       }},
  };
  SignalRec* s = channel(0);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The axis, chunk, range and record are restored on each pass because the previous case
    // changed them.
    axis(GRAPH_TIME, 2048, 1e-9);
    setStoreChunkForTests(0);
    s->range = 1;
    record(s, 0, sine(2048), 1e-9);
    grRefresh(g, GRAPH_TIME, nullptr);
    ASSERT_NE(slotPlot(GRAPH_TIME, 0, 0), nullptr);
    ASSERT_EQ(ctrlAttr(GRAPH_TIME, gr.slots[0].posHandle, ui::ATTR_VISIBLE), 1);

    c.change(g, s);
    grRefresh(g, GRAPH_TIME, nullptr);
    // Both the trace and the scale text handles are cleared, and the zero-line handle is hidden.
    EXPECT_EQ(count(GRAPH_TIME, Type::Waveform), 0);
    EXPECT_EQ(gr.slots[0].plots[0].plot, 0);
    EXPECT_EQ(gr.slots[0].plots[1].plot, 0);
    EXPECT_EQ(ctrlAttr(GRAPH_TIME, gr.slots[0].posHandle, ui::ATTR_VISIBLE), 0);
    // The time text and the X axis show the time base in force.
    const GraphAxis& ax = g->config.axes[GRAPH_TIME];
    // After "length" this is 4096 × 1 ns; after "period" it is 2048 × 2 ns.
    const double right = gr.winSpan * ax.dt;
    ASSERT_NE(plot(GRAPH_TIME, gr.timeText), nullptr);
    // The single text left is the time text; the scale text went with the trace.
    EXPECT_EQ(count(GRAPH_TIME, Type::Text), 1);
    EXPECT_DOUBLE_EQ(axisOf(GRAPH_TIME, true).max, right);
    EXPECT_EQ(gr.readStep, 1.0);
  }
}

TEST_F(GraphRender, ARecordThatIsNotValidLeavesTheGraphAsItIs) {
  SignalRec* s = channel(0);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  // Ranges set before a redraw of a signal with no valid record must survive it.
  ui::setAxisRange(gr.gpPanel, gp_uir::GP_GRAPH, 5, 6, 7, 8);
  grRefresh(g, GRAPH_TIME, s);
  EXPECT_TRUE(model(GRAPH_TIME).plots.empty());
  EXPECT_EQ(gr.timeText, 0);
  EXPECT_EQ(axisOf(GRAPH_TIME, true).min, 5);
  EXPECT_EQ(axisOf(GRAPH_TIME, false).max, 8);
}

// ---- what a redraw reads ----

TEST_F(GraphRender, A2MWindowOfA4MRecordIsDrawnFrom1953EnvelopeValues) {
  // 4194304 samples are 4096 blocks of 1024. The ±0.01 alternation makes each block's minimum and
  // maximum differ, so the check can tell which one was drawn.
  constexpr int kN = 4194304;
  std::vector<double> v(kN);
  for (int i = 0; i < kN; ++i) v[i] = std::sin(i / 5000.0) + (i % 2 ? 0.01 : -0.01);
  SignalRec* s = channel(0);
  axis(GRAPH_TIME, kN, 4e-10);
  record(s, 0, v, 4e-10);
  ASSERT_EQ(s->files[0].envValid, 1);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  // 1048576 = 1024 × 1024, so the window starts at block 1024. 2000000 / 1024 = 1953.125, which
  // gives 1953 values, one per 1024 samples.
  gr.winStart = 1048576;
  gr.winSpan = 2000000;
  grRefresh(g, GRAPH_TIME, nullptr);

  const ui::GraphPlot* trace = slotPlot(GRAPH_TIME, 0, 0);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->count(), 1953u);
  EXPECT_EQ(gr.readCount, 1953u);
  EXPECT_DOUBLE_EQ(trace->x1, 1048576 * 4e-10);
  EXPECT_DOUBLE_EQ(trace->x2, 1024 * 4e-10);
  // Envelope values from block 1024 on: minimum of an even block, maximum
  // of an odd one.
  std::vector<double> env(kN / 1024);
  dtCreateObraz(g, v.data(), kN, env.data());
  for (std::size_t j : {std::size_t(0), std::size_t(1), std::size_t(1952)})
    EXPECT_EQ((*trace->values)[j], env[1024 + j]) << j;
  EXPECT_EQ(gr.readStep, 1.0);
}

TEST_F(GraphRender, A100SampleWindowIsInterpolatedTo500ValuesAllMarkedRedInOnePlot) {
  // Interpolation and sample marks are both switched on; the vOffset of 64 and range 2 make the
  // marks' gain and offset matter.
  g->config.interpOn = 1;
  grShowSamples = 1;
  SignalRec* s = channel(0, GRAPH_TIME, 64);
  s->range = 2;
  record(s, 0, sine(1024), 1e-9);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  gr.winStart = 200;
  gr.winSpan = 100;
  grRefresh(g, GRAPH_TIME, nullptr);

  const ui::GraphPlot* trace = slotPlot(GRAPH_TIME, 0, 0);
  ASSERT_NE(trace, nullptr);
  ASSERT_EQ(trace->count(), 500u);
  // The 100 ns window divided by 512 gives 0.1953125 ns per interpolated value.
  EXPECT_DOUBLE_EQ(trace->x2, 0.1953125 * 1e-9);
  EXPECT_EQ(gr.readStep, 1.0);

  // One point series in the slot's record 7: a mark on every value.
  EXPECT_EQ(count(GRAPH_TIME, Type::Point), 0);
  ASSERT_EQ(count(GRAPH_TIME, Type::Points), 1);
  const ui::GraphPlot* marks = slotPlot(GRAPH_TIME, 0, 7);
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(marks->type, Type::Points);
  EXPECT_EQ(marks->color, 0xFF0000);
  EXPECT_EQ(marks->pointStyle, ui::VAL_EMPTY_SQUARE);
  ASSERT_EQ(marks->count(), 500u);
  for (std::size_t j = 0; j < 500; j += 37) {
    // Every 37th mark is checked, and it must lie exactly on the drawn value at the same index: x
    // = x1 + j × x2 and y = gain × value + offset.
    EXPECT_DOUBLE_EQ((*marks->xs)[j], trace->x1 + double(j) * trace->x2) << j;
    EXPECT_DOUBLE_EQ((*marks->ys)[j], trace->gain * (*trace->values)[j] + trace->offset) << j;
  }

  grShowSamples = 0;
  // Turning the marks off and redrawing must remove the point series and clear record 7.
  grRefresh(g, GRAPH_TIME, nullptr);
  EXPECT_EQ(count(GRAPH_TIME, Type::Points), 0);
  EXPECT_EQ(gr.slots[0].plots[7].plot, 0);
}

// ---- the spectrum graph ----

TEST(GraphMaxText, TheFrequencyIsWrittenWithTheFirstExponentThatFits) {
  struct Case {
    double level, f;
    const char* text;
  };
  const Case cases[] = {
      {-3.25, 1.5e6, "-3.250 дБм\n1.500e6 Гц"},
      {0, 1000, "0.000 дБм\n1000.000 Гц"},
      {0, 1, "0.000 дБм\n1.000 Гц"},
      {0, 0, "0.000 дБм\n0.000e-12 Гц"},
      {1, 2.5e13, "1.000 дБм\n25.000e12 Гц"},
      {1, 2.5e9, "1.000 дБм\n2.500e9 Гц"},
      {1, 12500, "1.000 дБм\n12.500e3 Гц"},
      {1, 0.5, "1.000 дБм\n500.000e-3 Гц"},
      {1, 2.5e-5, "1.000 дБм\n25.000e-6 Гц"},
      {1, 2.5e-8, "1.000 дБм\n25.000e-9 Гц"},
      {1, 2.5e-10, "1.000 дБм\n250.000e-12 Гц"},
  };
  // The cases show that 1 to 1000 are written without an exponent. Other frequencies take an
  // exponent that is a multiple of 3, from 12 down to −12, with 1 to 3 digits before the point;
  // zero falls through to e-12.
  for (const Case& c : cases) EXPECT_EQ(grMaxText(c.level, c.f, false), c.text) << c.f;
  // English: the same numbers with the English units.
  EXPECT_EQ(grMaxText(0.795, 203451, true), "0.795 dBm\n203.451e3 Hz");
  EXPECT_EQ(grMaxText(0, 1000, true), "0.000 dBm\n1000.000 Hz");
}

TEST_F(GraphRender, TheSpectrumMaximumIsAnnotatedAtTheLowerOfEqualMaxima) {
  struct Case {
    const char* what;
    double df;
    std::vector<std::size_t> peaks;  // bins holding the maximum
    const char* text;
  };
  // Every other bin holds −60, so the bins listed are the only maxima.
  const Case cases[] = {
      {"two equal maxima", 1500, {1000, 1500}, "-3.250 дБм\n1.500e6 Гц"},
      {"exactly 1000 Hz", 500, {2}, "-3.250 дБм\n1000.000 Гц"},
      {"the first bin", 1500, {0}, "-3.250 дБм\n0.000e-12 Гц"},
  };
  SignalRec* s = channel(0, GRAPH_SPECTRUM);
  const GraphRec& gr = g->graphs[GRAPH_SPECTRUM];
  const int panel = gr.gpPanel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    axis(GRAPH_SPECTRUM, 2048, c.df);
    std::vector<double> v(2048, -60.0);
    // The peak level −3.25 is what the caption and the annotation's y value must show.
    for (std::size_t bin : c.peaks) v[bin] = -3.25;
    record(s, 1, v, c.df);
    grRefresh(g, GRAPH_SPECTRUM, nullptr);

    const ui::GraphPlot* trace = slotPlot(GRAPH_SPECTRUM, 0, 0);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->count(), 2048u);
    EXPECT_EQ(trace->gain, 1.0);
    EXPECT_EQ(trace->offset, 0.0);
    EXPECT_EQ(trace->x1, 0.0);
    EXPECT_EQ(trace->x2, c.df);
    EXPECT_DOUBLE_EQ(axisOf(GRAPH_SPECTRUM, false).min, -90);
    EXPECT_DOUBLE_EQ(axisOf(GRAPH_SPECTRUM, false).max, 10);

    // With equal maxima the lower bin is reported: 1000 × 1500 Hz = 1.5 MHz.
    const double f = double(c.peaks[0]) * c.df;
    std::string caption;
    double x = 0, y = 0;
    int colour = 0, dx = -1, dy = -1;
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_CAPTION, caption);
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_XVALUE, x);
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_YVALUE, y);
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_CAPTION_COLOR, colour);
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_XOFFSET, dx);
    ui::getAnnotationAttribute(panel, gp_uir::GP_GRAPH, gr.maxNote, ui::ATTR_ANNOTATION_YOFFSET, dy);
    EXPECT_EQ(caption, c.text);
    // The annotation stands 7 bins right of the peak, e.g. 1.5e6 + 10500 Hz, with no pixel offset.
    EXPECT_DOUBLE_EQ(x, f + 7 * c.df);
    EXPECT_EQ(y, -3.25);
    EXPECT_EQ(colour, 0x00FFFF);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(gr.readStep, 1.0);
  }
}

// The spectrum's X axis spans the visible window: a zoomed window shows its
// frequencies, the whole spectrum comes back with the whole window.
TEST_F(GraphRender, TheSpectrumsXAxisFollowsItsWindow) {
  SignalRec* s = channel(0, GRAPH_SPECTRUM);
  GraphRec& gr = g->graphs[GRAPH_SPECTRUM];
  axis(GRAPH_SPECTRUM, 2048, 1500);
  record(s, 1, std::vector<double>(2048, -60.0), 1500);
  const struct {
    uint32_t start, span;
  } windows[] = {{0, 2048}, {512, 256}, {1000, 1}, {0, 2048}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.start);
    gr.winStart = w.start;
    gr.winSpan = w.span;
    grRefresh(g, GRAPH_SPECTRUM, nullptr);
    // For {512, 256} the axis runs from 768000 to 1152000 Hz.
    EXPECT_DOUBLE_EQ(axisOf(GRAPH_SPECTRUM, true).min, w.start * 1500.0);
    EXPECT_DOUBLE_EQ(axisOf(GRAPH_SPECTRUM, true).max, (w.start + w.span) * 1500.0);
  }
}

// A callback that would start a redraw must wait until the redraw is over.
TEST_F(GraphRender, TheSpectrumRedrawRunsNoCallbackInsideIt) {
  SignalRec* s = channel(0, GRAPH_SPECTRUM);
  record(s, 1, std::vector<double>(512, -10.0), 1e6);
  // A captureless lambda can become a plain function pointer, so the counter is static rather than
  // captured.
  static int ran = 0;
  ran = 0;
  ui::postDeferredCall([](void*) { ++ran; }, nullptr);
  const long before = ui::processCount();
  grRefresh(g, GRAPH_SPECTRUM, nullptr);
  // The event-processing count must not move during the redraw; the posted call runs only at the
  // explicit processSystemEvents below.
  EXPECT_EQ(ui::processCount(), before);
  EXPECT_EQ(ran, 0);
  EXPECT_NE(slotPlot(GRAPH_SPECTRUM, 0, 0), nullptr);
  ui::processSystemEvents();
  EXPECT_EQ(ran, 1);
}

TEST_F(GraphRender, AHiddenSpectrumTraceIsNotDrawn) {
  SignalRec* s = channel(0, GRAPH_SPECTRUM);
  record(s, 1, std::vector<double>(512, -10.0), 1e6);
  // A hidden slot leaves the spectrum graph with no plots at all.
  g->graphs[GRAPH_SPECTRUM].slots[0].shown = 0;
  grRefresh(g, GRAPH_SPECTRUM, nullptr);
  EXPECT_TRUE(model(GRAPH_SPECTRUM).plots.empty());
}

// ---- the amplitude-and-phase mode ----

TEST_F(GraphRender, APhaseTraceStandsOneUnitHigherAndTheReportedValuesAreWrittenAtTheBottomLeft) {
  // workMode 1 selects the amplitude-and-phase mode; both slots get a vOffset of 100 steps.
  g->workMode = 1;
  SignalRec* amp = channel(0, GRAPH_TIME, 100);
  SignalRec* phase = channel(1, GRAPH_TIME, 100);
  amp->range = 30;
  phase->range = 90;
  g->channels[0].measValue = 12.5;
  g->channels[1].measValue = -45;
  record(amp, 0, sine(1024), 1e-9);
  record(phase, 0, sine(1024), 1e-9);
  grRefresh(g, GRAPH_TIME, nullptr);

  const ui::GraphPlot* a = slotPlot(GRAPH_TIME, 0, 0);
  const ui::GraphPlot* p = slotPlot(GRAPH_TIME, 1, 0);
  ASSERT_TRUE(a && p);
  // At zoom 1 the amplitude offset is 100 × 2/1024, about 0.195 units.
  EXPECT_DOUBLE_EQ(a->offset, 100 * 2.0 / 1024);
  EXPECT_DOUBLE_EQ(p->offset, a->offset + 1.0);
  // The gain is 1 / range, so 90 degrees of phase fill one unit.
  EXPECT_DOUBLE_EQ(p->gain, 1.0 / 90);
  // A fifth of each range per division: 30 / 5 = 6 and 90 / 5 = 18.
  EXPECT_EQ(slotPlot(GRAPH_TIME, 0, 1)->text, "6.000 дБ/дел    ");
  EXPECT_EQ(slotPlot(GRAPH_TIME, 1, 1)->text, "18.000 град/дел ");

  // The first input's value on the bottom edge, the second's 4 × (k + 2)
  // pixels above it; both in the slot's record 8.
  const ui::GraphPlot* ra = slotPlot(GRAPH_TIME, 0, 8);
  const ui::GraphPlot* rp = slotPlot(GRAPH_TIME, 1, 8);
  ASSERT_TRUE(ra && rp);
  EXPECT_EQ(ra->text, "12.500 дБ    ");
  EXPECT_EQ(rp->text, "-45.000 град ");
  EXPECT_EQ(ra->x1, 0.0);
  const GraphRec& gr = g->graphs[GRAPH_TIME];
  // The reference values start at x = 0, on the bottom row; the second sits one 12-pixel line
  // above it.
  EXPECT_NEAR(pixelsBelowTop(GRAPH_TIME, ra->y1), gr.plotHeight - 1, 0.5);
  EXPECT_NEAR(pixelsBelowTop(GRAPH_TIME, rp->y1), gr.plotHeight - 1 - 12, 0.5);
  EXPECT_EQ(rp->color, phase->colour);
  EXPECT_EQ(rp->fillColor, kBackground);
}

// ---- deleting and redrawing ----

TEST_F(GraphRender, RedrawingOneSignalReplacesItsPlotsAndLeavesTheOthers) {
  g->workMode = 1;
  grShowSamples = 1;
  SignalRec* one = channel(0);
  SignalRec* two = channel(1);
  record(one, 0, sine(1024), 1e-9);
  record(two, 0, sine(1024), 1e-9);
  grRefresh(g, GRAPH_TIME, nullptr);
  GraphRec& gr = g->graphs[GRAPH_TIME];
  // Both slots have a handle in each of these four records, so a one-signal redraw can be checked
  // against all of them.
  constexpr int kRecords[] = {0, 1, 7, 8};  // trace, scale text, sample marks, reference value
  int before[2][4];
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 4; ++r) {
      before[k][r] = gr.slots[k].plots[kRecords[r]].plot;
      ASSERT_GT(before[k][r], 0) << k << " " << kRecords[r];
    }
  const std::size_t plots = model(GRAPH_TIME).plots.size();

  // Redrawing only `one` must give new handles to its four records and leave slot 1's handles and
  // plots untouched.
  grRefresh(g, GRAPH_TIME, one);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(kRecords[r]);
    EXPECT_EQ(plot(GRAPH_TIME, before[0][r]), nullptr);
    EXPECT_NE(slotPlot(GRAPH_TIME, 0, kRecords[r]), nullptr);
    EXPECT_NE(gr.slots[0].plots[kRecords[r]].plot, before[0][r]);
    EXPECT_EQ(gr.slots[1].plots[kRecords[r]].plot, before[1][r]);
    EXPECT_NE(plot(GRAPH_TIME, before[1][r]), nullptr);
  }
  // The plot count is unchanged, so each replaced plot was deleted, not left orphaned.
  EXPECT_EQ(model(GRAPH_TIME).plots.size(), plots);  // nothing left behind

  // Redrawn without marks and in volts: its old marks and reference value
  // go, those of the other signal stay.
  const int oldMarks = gr.slots[0].plots[7].plot, oldValue = gr.slots[0].plots[8].plot;
  grShowSamples = 0;
  g->workMode = 0;
  grRefresh(g, GRAPH_TIME, one);
  EXPECT_EQ(plot(GRAPH_TIME, oldMarks), nullptr);
  EXPECT_EQ(plot(GRAPH_TIME, oldValue), nullptr);
  EXPECT_EQ(gr.slots[0].plots[7].plot, 0);
  EXPECT_EQ(gr.slots[0].plots[8].plot, 0);
  EXPECT_NE(plot(GRAPH_TIME, before[1][2]), nullptr);
  EXPECT_NE(plot(GRAPH_TIME, before[1][3]), nullptr);

  // One record of a slot, then all plots of the graph.
  const int marks = gr.slots[1].plots[7].plot;
  // ptDelete removes one record of one signal's slot and clears its handle.
  EXPECT_EQ(ptDelete(g, two, 7), 0);
  EXPECT_EQ(plot(GRAPH_TIME, marks), nullptr);
  EXPECT_EQ(gr.slots[1].plots[7].plot, 0);
  // A call with no signal also returns 0.
  EXPECT_EQ(ptDelete(g, nullptr, 7), 0);
  // −1 deletes every slot's plots and the time text, clears all handles and hides the zero-line
  // handles.
  grDelete(g, GRAPH_TIME, -1);
  EXPECT_TRUE(model(GRAPH_TIME).plots.empty());
  EXPECT_EQ(gr.timeText, 0);
  for (int k = 0; k < 2; ++k) {
    for (const PlotRec& p : gr.slots[k].plots) EXPECT_EQ(p.plot, 0);
    EXPECT_EQ(ctrlAttr(GRAPH_TIME, gr.slots[k].posHandle, ui::ATTR_VISIBLE), 0);
  }
}

TEST_F(GraphRender, AGraphWithoutSlotsIsNotTouched) {
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) {
    const GraphRec& gr = g->graphs[graph];
    // A line that belongs to no slot; a redraw of a graph with no slots must neither delete it nor
    // add plots.
    const int line = ui::plotLine(gr.gpPanel, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFFFF00);
    EXPECT_EQ(grRefresh(g, graph, nullptr), 0);
    EXPECT_NE(plot(graph, line), nullptr) << graph;
    EXPECT_EQ(model(graph).plots.size(), 1u) << graph;
  }
}

// ---- resets and the vertical bar ----

TEST_F(GraphRender, TheVerticalBarFollowsPositionAndZoom) {
  struct Case {
    int graph, home, P;
    double Z;
    int max, value;
  };
  // The bar's maximum is ySteps / Z truncated: 1024 / 2 = 512, 1024 / 0.5 = 2048 and 1000 / 3 =
  // 333.
  const Case cases[] = {
      {GRAPH_TIME, 512, 512, 1, 1024, 512},    // home
      {GRAPH_TIME, 512, 256, 2, 512, 512},     // zoomed in, moved down
      {GRAPH_TIME, 512, 1000, 0.5, 2048, 536}, // zoomed out, moved up
      {GRAPH_SPECTRUM, 100, 100, 1, 1000, 100},
      {GRAPH_SPECTRUM, 100, 90, 3, 333, 43},   // toward zero
  };
  for (const Case& c : cases) {
    GraphRec& gr = g->graphs[c.graph];
    // One scroll bar per graph is created on first use and kept across cases.
    if (gr.vScrollBar <= 0) gr.vScrollBar = ScrollBar_Create(gr.gpPanel, 30, 600, 1, nullptr, nullptr);
    ASSERT_GT(gr.vScrollBar, 0);
    gr.yHome = c.home;
    gr.yPos = c.P;
    gr.yZoom = c.Z;
    grSetY(g, c.graph);
    int max = 0, value = 0;
    ScrollBar_GetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_MAX, &max);
    ScrollBar_GetAttribute(gr.gpPanel, gr.vScrollBar, ATTR_SCROLLBAR_VALUE, &value);
    EXPECT_EQ(max, c.max) << c.graph << " " << c.P << " " << c.Z;
    EXPECT_EQ(value, c.value) << c.graph << " " << c.P << " " << c.Z;
  }
}

TEST_F(GraphRender, ResetsBringBackTheWholeRecordTheHomeViewAndZeroOffsets) {
  SignalRec* t = channel(0, GRAPH_TIME, 300);
  SignalRec* f = channel(1, GRAPH_SPECTRUM);
  record(t, 0, sine(1024), 1e-9);
  record(f, 1, std::vector<double>(512, -10.0), 1e6);
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) {
    GraphRec& gr = g->graphs[graph];
    // Every view setting is moved off home so the reset has something to restore.
    gr.xZoom = 0.25;
    gr.winStart = 100;
    gr.winSpan = 200;
    gr.yZoom = 4;
    gr.yPos = gr.yHome = 7;
    gr.yUnit = 1;
  }
  // New spectrum limits, so the reset home becomes yMax / yUnit = 20 / 0.1 = 200.
  g->graphs[GRAPH_SPECTRUM].yMax = 20;
  g->graphs[GRAPH_SPECTRUM].yMin = -80;

  struct Want {
    int graph;
    uint32_t span;
    int home;
    double unit;
  };
  // The reset restores a zoom of 1, the whole window (1024 time samples, 512 bins) and the home
  // position and unit, then redraws so the trace holds winSpan values.
  for (const Want& w : {Want{GRAPH_TIME, 1024, 512, 2.0 / 1024}, Want{GRAPH_SPECTRUM, 512, 200, 0.1}}) {
    SCOPED_TRACE(w.graph);
    ASSERT_EQ(grRscr(g, w.graph), 0);
    const GraphRec& gr = g->graphs[w.graph];
    EXPECT_EQ(gr.xZoom, 1.0);
    EXPECT_EQ(gr.winStart, 0u);
    EXPECT_EQ(gr.winSpan, w.span);
    EXPECT_EQ(gr.yZoom, 1.0);
    EXPECT_EQ(gr.yHome, w.home);
    EXPECT_EQ(gr.yPos, w.home);
    EXPECT_DOUBLE_EQ(gr.yUnit, w.unit);
    ASSERT_NE(slotPlot(w.graph, 0, 0), nullptr);  // redrawn
    EXPECT_EQ(slotPlot(w.graph, 0, 0)->count(), w.span);
  }
  // The reset keeps the slot's vOffset of 300 steps: 300 × 2/1024.
  EXPECT_DOUBLE_EQ(slotPlot(GRAPH_TIME, 0, 0)->offset, 300 * 2.0 / 1024);
  // grMove0 zeroes the slot offsets and redraws, so the trace offset drops to 0.
  ASSERT_EQ(grMove0(g, GRAPH_TIME), 0);
  EXPECT_EQ(g->graphs[GRAPH_TIME].slots[0].vOffset, 0);
  EXPECT_EQ(slotPlot(GRAPH_TIME, 0, 0)->offset, 0.0);
}

}  // namespace
