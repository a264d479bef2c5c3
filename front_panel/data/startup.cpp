// The start-up settings: the axes of each graph and the settings of the
// instance that a session starts from (see startup.h).
#include "data/startup.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "data/language.h"
#include "data/record_queries.h"
#include "gp/cursors.h"
#include "gp/fft.h"
#include "gp/graph_geometry.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

// The first entry of a value menu (item n stands for the value n - 3).
constexpr int kFirstMenuEntry = 3;

// The toolbar copy of a graph window.
ToolItem* graphToolbar(Globals* g, int graph) { return g->graphs[graph].toolbar; }

// Graph units per vertical step for a screen of S steps spanning 2 units;
// 0 for a graph whose steps were never set.
double unitOf(int steps) { return steps > 0 ? 2.0 / steps : 0.0; }

// A graph's axis names, both tick labels shown. The names and labels take
// room from the plot area, which the record reads again: every pixel to
// sample or step conversion goes by it.
void nameAxes(Globals* g, int graph, const char* xRu, const char* yRu, const char* xEn, const char* yEn) {
  const int panel = g->graphs[graph].gpPanel;
  ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_XNAME, std::string(inLanguage(g, xRu, xEn)));
  ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_YNAME, std::string(inLanguage(g, yRu, yEn)));
  ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_XLABEL_VISIBLE, 1);
  ui::setCtrlAttribute(panel, gp_uir::GP_GRAPH, ui::ATTR_YLABEL_VISIBLE, 1);
  grReadPlotArea(g->graphs[graph]);
}

void scaleAxis(Globals* g, int graph, int axis, int mode, double min, double max) {
  ui::setAxisScalingMode(g->graphs[graph].gpPanel, gp_uir::GP_GRAPH, axis, mode, min, max);
}

}  // namespace

int gpInitAxes(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  GraphAxis& ax = g->config.axes[graph];
  gr.readStep = 1.0;
  gr.xZoom = 1.0;
  gr.yZoom = 1.0;
  gr.winStart = 0;
  gr.winSpan = static_cast<uint32_t>(ax.N);
  grSetX(g, graph);
  g->config.sampleWidth = kPcSampleWidth;

  // The X axis over the visible window in its units first, then following
  // what is plotted.
  scaleAxis(g, graph, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, -1, 1);
  const VisibleWindow window = visibleWindow(gr, ax);
  scaleAxis(g, graph, ui::VAL_XAXIS, ui::VAL_MANUAL, window.left, window.right);
  scaleAxis(g, graph, ui::VAL_XAXIS, ui::VAL_AUTOSCALE, 0, 0);

  switch (graph) {
    case GRAPH_HISTOGRAM: {
      nameAxes(g, graph, "Напряжение, В", "Относит.частота варианты,W", "Voltage, V", "Relative variant frequency,W");
      gr.histYMin = 0;
      gr.histYMax = 0.1;
      scaleAxis(g, graph, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, gr.histYMin, gr.histYMax);
      // Its X axis is in volts: until the first histogram sets its range it
      // spans the time graph's full scale at home, not the record's time.
      scaleAxis(g, graph, ui::VAL_XAXIS, ui::VAL_MANUAL, -1, 1);
      const ToolItem& segments = graphToolbar(g, GRAPH_HISTOGRAM)[GRAPH_TB_HIST_SEGMENTS];
      if (segments.valuePanel > 0)
        ui::setCtrlAttribute(segments.valuePanel, segments.valueCtrl, ui::ATTR_MAX_VALUE, 100.0);
      crLvlmod();
      break;
    }
    case GRAPH_SPECTRUM: {
      gr.yMax = 1.0;
      gr.yMin = -1.0;
      gr.yUnit = unitOf(gr.ySteps);
      gr.yPos = gr.yUnit > 0 ? static_cast<int32_t>(std::lround(1.0 / gr.yUnit)) : 0;
      nameAxes(g, graph, "Частота, Гц", "дБм", "Frequency, Hz", "dBm");
      ui::setCtrlAttribute(gr.gpPanel, gp_uir::GP_GRAPH, ui::ATTR_XYNAME_FONT, std::string(GRAPH_FONT));
      g->config.fftWindow = kPcFftWindow;
      g->config.fftUnits = kPcFftUnits;
      const ToolItem* tb = graphToolbar(g, GRAPH_SPECTRUM);
      MFFTWCallback(tb[GRAPH_TB_FFT_WINDOW].menuHandle, g->config.fftWindow + kFirstMenuEntry, g, 0);
      MFFTYCallback(tb[GRAPH_TB_FFT_UNITS].menuHandle, g->config.fftUnits + kFirstMenuEntry, g, 0);
      scaleAxis(g, graph, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, 0, 1);
      gr.histYMin = 0;
      gr.histYMax = 1;
      crLvlmod();
      break;
    }
    case GRAPH_TIME: {
      gr.yHome = 512;
      gr.yPos = 512;
      gr.yUnit = unitOf(gr.ySteps);
      g->config.knobScale = kPcKnobScale;
      nameAxes(g, graph, "Время, с", "Напряжение, В", "Time, s", "Voltage, V");
      // The time slide reaches 0.419392 × the unsigned 32-bit image of
      // -(1 / knobScale): with 1, 4294967295 × 0.419392.
      const uint32_t span = static_cast<uint32_t>(-(1 / int32_t(g->config.knobScale)));
      ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_TIME, ui::ATTR_MIN_VALUE, 4.096e-7);
      ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_TIME, ui::ATTR_MAX_VALUE, 0.419392 * span);
      gpBuildDtRow();
      ax.N = kPcTimeAxisN;
      gr.winSpan = kPcTimeAxisN;
      break;
    }
  }
  return 0;
}

int gpInit(Globals* g) {
  if (!IsInstance(g)) return -1;
  GraphRec& time = g->graphs[GRAPH_TIME];
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  time.lastDt = ax.dt;
  time.lastT = ax.T;
  time.lastN = ax.N;
  time.setPretrigger = ax.pretrigger;

  PanelConfig& pc = g->config;
  g->settingsDirty = 1;
  pc.filterOn = 1;
  pc.interpOn = 1;
  // The levels of the last acquisition win over edited ones.
  pc.level1 = pc.level1Applied;
  pc.level2 = pc.level2Applied;
  pc.syncOn = 0;
  if (g->mainMenuBar > 0) {
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_SNH, ui::ATTR_CHECKED, 0);
    // The test mode comes with the settings: its item shows the mode the
    // module will be set to.
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_INSTR_TEST, ui::ATTR_CHECKED, pc.testMode != 0 ? 1 : 0);
  }
  g->dataStale = 0;

  setMaster(g);
  setSource(g);
  setMasteG(g);
  setSourcG(g);
  setTime(g);
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM}) gpInitAxes(g, graph);

  if (g->mainMenuBar > 0) {
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_SUBMENU_4_RUS, ui::ATTR_CHECKED, g->language == 0 ? 1 : 0);
    ui::setMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_SUBMENU_4_ENG, ui::ATTR_CHECKED, g->language != 0 ? 1 : 0);
  }
  if (g->armPanel > 0) {
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_AUTOTRIG, pc.autoTrigger);
    ui::setCtrlVal(g->armPanel, gp_uir::ARM_AUTO, pc.cycleMode);
  }
  const ToolItem& cycle = g->tbTrigger[TRG_CYCLE];
  if (cycle.toolbar != 0) toolbar::setItemVal(cycle.toolbar, cycle.position, pc.cycleMode ? 1 : 0);
  return 0;
}
