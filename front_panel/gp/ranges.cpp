// Input ranges, the working mode and the channel settings (see ranges.h).
#include "gp/ranges.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/dialogs.h"
#include "data/globals.h"
#include "data/language.h"
#include "gp/cursors.h"
#include "gp/graph.h"
#include "gp/msr_window.h"
#include "gp/print.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/table.h"
#include "ui/ui.h"

namespace {

// Fallback texts of the range button, one per rangeIndex; menuText uses them when the button has
// no menu or its item name cannot be read.
constexpr const char* kRangeTexts[RANGE_COUNT] = {"0 дБм", "10 дБм"};
constexpr int kBandwidthCount = 2;
// Fallback texts of the bandwidth button, indexed by the channel's bandwidth, which setFnc first
// clamps to 0..1.
constexpr const char* kBandwidthTexts[kBandwidthCount] = {"1 ГГц", "470 МГц"};
// The spectrum scale in dBm: all counted channels at the lowest range, or not.
constexpr double kSpectrumLowMin = -100, kSpectrumLowMax = 0;
constexpr double kSpectrumHighMin = -90, kSpectrumHighMax = 10;
// Result columns of the measurement table that carry the number format.
constexpr int kResultColumns[] = {3, 4};

// The text of entry first + index of the menu bar the item opens, in the
// language it was loaded in; fallback when the item has no menu.
std::string menuText(const ToolItem& item, int first, int index, const char* fallback) {
  std::string text;
  // The range and bandwidth menus list their items in index order from `first`, so entry first +
  // index names the index's setting.
  if (item.menuHandle > 0 &&
      ui::getMenuBarAttribute(item.menuHandle, first + index, ui::ATTR_ITEM_NAME, text) == ui::UI_OK)
    return text;
  return fallback;
}

// A text button shows text at its own width (a new text never resizes it).
void showText(const ToolItem& item, const std::string& text) {
  // A button that is not on a toolbar (toolbar 0) is left untouched.
  if (item.toolbar == 0) return;
  toolbar::setItemAttribute(item.toolbar, item.position, toolbar::ITEM_ATTR_ON_TEXT, text);
  toolbar::setItemAttribute(item.toolbar, item.position, toolbar::ITEM_ATTR_OFF_TEXT, text);
  toolbar::setItemAttribute(item.toolbar, item.position, toolbar::ITEM_ATTR_WIDTH, item.width);
}

// The module's second input measures the phase in the amplitude-and-phase
// mode; every other signal counts as the first input.
bool secondInput(const SignalRec* s) { return s->kind == SIGNAL_CHANNEL && s->channel && s->channel->input == 1; }

// A signal counts as shown when any of its three slot numbers is positive.
bool hasSlot(const SignalRec* s) { return s->slotNo[0] > 0 || s->slotNo[1] > 0 || s->slotNo[2] > 0; }

void spectrumScale(Globals* g) {
  int counted = 0;
  bool allLow = true;
  // At most SIGNALS_PER_KIND entries are read even when kindCount is larger; null entries and
  // signals without a slot are skipped, and an out-of-table index is clamped first, so -3 counts
  // as the lowest range.
  for (int i = 0; i < std::min<int>(g->kindCount[SIGNAL_CHANNEL], SIGNALS_PER_KIND); ++i) {
    const SignalRec* s = g->kindList[SIGNAL_CHANNEL][i];
    if (!s || !hasSlot(s)) continue;
    ++counted;
    if (rangeIndexClamp(s->rangeIndex) != 0) allLow = false;
  }
  // With no counted signal the scale keeps its previous bounds and zoom.
  if (counted == 0) return;
  GraphRec& gr = g->graphs[GRAPH_SPECTRUM];
  gr.yMin = allLow ? kSpectrumLowMin : kSpectrumHighMin;
  gr.yMax = allLow ? kSpectrumLowMax : kSpectrumHighMax;
  gr.yZoom = 1;
  // A non-positive step count leaves unit and position as they were, which avoids a division by
  // zero. Example: 10 steps give yUnit = 100 / 10 = 10, with yHome = round(0 / 10) = 0 for the low
  // scale and round(10 / 10) = 1 for the high one.
  if (gr.ySteps > 0) {
    gr.yUnit = (gr.yMax - gr.yMin) / gr.ySteps;
    gr.yHome = gr.yPos = static_cast<int32_t>(std::lround(gr.yMax / gr.yUnit));
  }
  if (gr.gpPanel > 0)
    ui::setAxisScalingMode(gr.gpPanel, gp_uir::GP_GRAPH, ui::VAL_LEFT_YAXIS, ui::VAL_MANUAL, gr.yMin, gr.yMax);
}

// Every trace of the time graph, then of the spectrum graph, with their
// cursors.
void redrawTimeAndSpectrum(Globals* g) {
  // The time graph is redrawn before the spectrum graph; each graph's panel refresh and cursor
  // refresh follow its own traces, and queued draw events are processed once at the end.
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM}) {
    GraphRec& gr = g->graphs[graph];
    for (int k = 0; k < gr.slotCount; ++k) {
      SignalRec* s = gr.slots[k].signal;
      if (!s) continue;
      if (graph == GRAPH_TIME)
        grRefreshOSC(g, s);
      else
        grRefreshFFT(g, s);
    }
    if (gr.gpPanel > 0) ui::refreshGraph(gr.gpPanel, gp_uir::GP_GRAPH);
    crRefresh(g, graph);
  }
  ui::processDrawEvents();
}

// The slot (graph and index) whose toolbar item `row` opens menuBar.
bool slotOfMenu(Globals* g, int menuBar, int row, int& graph, int& slot) {
  // A non-positive menu handle never matches.
  if (menuBar <= 0) return false;
  // The three graphs are searched in order and the first slot whose strip row holds the menu wins;
  // on false, graph and slot hold no usable slot.
  for (graph = 0; graph < 3; ++graph)
    for (slot = 0; slot < g->graphs[graph].slotCount; ++slot)
      if (g->graphs[graph].slots[slot].slotToolbar[row].menuHandle == menuBar) return true;
  return false;
}

bool isCommit(int event) { return event == ui::EVENT_COMMIT; }

}  // namespace

// Example: 5 becomes 1 and -1 becomes 0.
int rangeIndexClamp(int index) { return std::clamp(index, 0, RANGE_COUNT - 1); }

int setRange(Globals* g, int graph, int slot) {
  // -1 for a graph out of range, a slot out of range or an empty slot; nothing is changed then.
  if (!IsInstance(g) || graph < 0 || graph > GRAPH_HISTOGRAM) return -1;
  GraphRec& gr = g->graphs[graph];
  if (slot < 0 || slot >= gr.slotCount || !gr.slots[slot].signal) return -1;
  GraphSlot& sl = gr.slots[slot];
  SignalRec* s = sl.signal;

  // Each of the time and spectrum graphs that has slots goes through grDelete before the range
  // changes, with draw events processed after each; redrawTimeAndSpectrum draws them again at the
  // end.
  for (int other : {GRAPH_TIME, GRAPH_SPECTRUM})
    if (g->graphs[other].slotCount > 0) {
      grDelete(g, other, -1);
      ui::processDrawEvents();
    }

  ToolItem& button = sl.slotToolbar[SLOT_TB_RANGE];
  if (g->workMode == 0) {
    s->rangeIndex = rangeIndexClamp(s->rangeIndex);
    s->range = RANGE_TABLE[s->rangeIndex];
    showText(button, menuText(button, gp_uir::MRNG_RANG_0, s->rangeIndex, kRangeTexts[s->rangeIndex]));
    button.enabled = 1;
  } else {
    // In the amplitude-and-phase mode the index is fixed at 1, the range comes from the input, and
    // the button shows a fixed text and is disabled, so its menu cannot change it.
    s->rangeIndex = 1;
    s->range = secondInput(s) ? RANGE_PHASE : RANGE_AMPLITUDE;
    showText(button, RANGE_AP_TEXT);
    button.enabled = 0;
    if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, gp_uir::ARM_VOLT, 1);
  }
  tbSetPos(sl.slotToolbar, SLOT_TB_ROWS);
  // The module is configured with the range at the next start.
  g->settingsDirty = 1;

  // Only channel signals move the control panel's range ring and call setSource; in the second
  // mode the ring ends at 1 either way.
  if (s->kind == SIGNAL_CHANNEL) {
    if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, gp_uir::ARM_VOLT, s->rangeIndex);
    setSource(g);
  }
  // The spectrum scale is recomputed from every channel signal, not only from this slot's.
  spectrumScale(g);
  redrawTimeAndSpectrum(g);
  return 0;
}

int setFnc(Globals* g, int graph, int slot) {
  if (!IsInstance(g) || graph < 0 || graph > GRAPH_HISTOGRAM) return -1;
  GraphRec& gr = g->graphs[graph];
  if (slot < 0 || slot >= gr.slotCount) return -1;
  GraphSlot& sl = gr.slots[slot];
  SignalRec* s = sl.signal;
  if (!s || s->kind != SIGNAL_CHANNEL || !s->channel) return -1;
  ChannelRec* ch = s->channel;
  // An out-of-range stored bandwidth is written back clamped: 7 becomes 1, -2 becomes 0.
  ch->bandwidth = static_cast<int16_t>(std::clamp<int>(ch->bandwidth, 0, kBandwidthCount - 1));
  const ToolItem& button = sl.slotToolbar[SLOT_TB_BANDWIDTH];
  showText(button, menuText(button, gp_uir::MFNC_RANG_0, ch->bandwidth, kBandwidthTexts[ch->bandwidth]));
  tbSetPos(sl.slotToolbar, SLOT_TB_ROWS);
  g->settingsDirty = 1;
  return 0;
}

void MRNGCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int graph = 0, slot = 0;
  if (!g || !slotOfMenu(g, menuBar, SLOT_TB_RANGE, graph, slot)) return;
  SignalRec* s = g->graphs[graph].slots[slot].signal;
  if (!s) return;
  // The item's offset from the first range item is the new index. setRange is then applied to
  // every time-graph slot that holds the signal, wherever the menu's slot was; a signal absent
  // from the time graph only keeps the new index.
  s->rangeIndex = rangeIndexClamp(menuItem - gp_uir::MRNG_RANG_0);
  GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount; ++k)
    if (time.slots[k].signal == s) setRange(g, GRAPH_TIME, k);
  g->settingsDirty = 1;
}

void MFNCCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int graph = 0, slot = 0;
  if (!g || !slotOfMenu(g, menuBar, SLOT_TB_BANDWIDTH, graph, slot)) return;
  SignalRec* s = g->graphs[graph].slots[slot].signal;
  if (!s || !s->channel) return;
  // Same offset-and-clamp scheme as the range menu; setFnc then shows it on the slot whose menu
  // was used.
  s->channel->bandwidth = static_cast<int16_t>(std::clamp(menuItem - gp_uir::MFNC_RANG_0, 0, kBandwidthCount - 1));
  setFnc(g, graph, slot);
}

int ProcREJIM(int panel, int control, int event, void* callbackData, int, int) {
  if (!isCommit(event)) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  int index = 0;
  ui::getCtrlIndex(panel, control, index);
  // The ring's index is the mode, with a negative index read as 0; only mode 0 is the volts mode.
  g->workMode = std::max(index, 0);
  const bool volts = g->workMode == 0;
  if (g->armPanel > 0) {
    ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_VISIBLE, volts ? 1 : 0);
    ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_B1, ui::ATTR_VISIBLE, volts ? 0 : 1);
    ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_B2, ui::ATTR_VISIBLE, volts ? 0 : 1);
  }
  GraphRec& time = g->graphs[GRAPH_TIME];
  for (int k = 0; k < time.slotCount; ++k) {
    SignalRec* s = time.slots[k].signal;
    if (!s) continue;
    if (!volts && g->armPanel > 0) ui::setCtrlVal(g->armPanel, gp_uir::ARM_VOLT, 1);
    // In mode 0 this preset is replaced by setRange's table value; in the other mode setRange sets
    // the same value again.
    s->range = volts ? 1.0 : secondInput(s) ? RANGE_PHASE : RANGE_AMPLITUDE;
    grDelete(g, GRAPH_TIME, k);
    setRange(g, GRAPH_TIME, k);
  }
  g->settingsDirty = 1;
  return 0;
}

int ProcParamRejim1(int panel, int, int event, void* callbackData, int, int) {
  if (!isCommit(event)) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // Each time-graph slot's trace goes through grDelete; nothing is redrawn here.
  for (int k = 0; k < g->graphs[GRAPH_TIME].slotCount; ++k) grDelete(g, GRAPH_TIME, k);
  g->settingsDirty = 1;
  return 0;
}

int PrintCallback(int panel, int, int event, void* callbackData, int, int) {
  if (!isCommit(event)) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (g) gpPrintPanel(g, g->mainPanel);
  return 0;
}

int ClearCallback(int panel, int, int event, void* callbackData, int, int) {
  if (!isCommit(event)) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // All three graphs go through grDelete with -1.
  for (int graph : {GRAPH_TIME, GRAPH_SPECTRUM, GRAPH_HISTOGRAM}) grDelete(g, graph, -1);
  return 0;
}

int ExitCallback(int panel, int, int event, void* callbackData, int, int) {
  if (!isCommit(event)) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // Only a 0 answer sets quitRequest; nothing here stops a running loop.
  if (MessageforOperator(g, "%s", inLanguage(g, "Завершить работу?", "Close the panel?")) == 0) g->quitRequest = 1;
  return 0;
}

int FRMCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_VAL_CHANGED) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  // Only value changes count, and only while the measurement panel exists and its current row may
  // be edited.
  if (!g || g->msrPanel <= 0 || !msrRowEditable(g)) return 0;
  const ToolItem& formatBox = g->tbMsrParam[MSRP_TB_FORMAT];
  const ToolItem& precisionBox = g->tbMsrParam[MSRP_TB_PRECISION];
  int attr = 0, value = 0;
  if (panel == formatBox.valuePanel && control == formatBox.valueCtrl) {
    attr = ui::CELL_ATTR_NUMBER_FORMAT;
    ui::getCtrlIndex(panel, control, value);
    // The format ring's index is an offset from the decimal format, so index 0 selects decimal.
    value += ui::CELL_FORMAT_DECIMAL;
  } else if (panel == precisionBox.valuePanel && control == precisionBox.valueCtrl) {
    attr = ui::CELL_ATTR_PRECISION;
    double digits = 0;
    ui::getCtrlVal(panel, control, digits);
    // A precision the cells cannot take is brought to the nearest one they can.
    value = std::isfinite(digits) ? int(std::lround(std::clamp(digits, 0.0, double(ui::kMaxCellPrecision)))) : 0;
  } else {
    return 0;
  }
  // The attribute is set on both result columns of the current row only.
  for (int column : kResultColumns)
    ui::setTableCellAttribute(g->msrPanel, gp_uir::MSR_TABLE, column, g->msrCurrentRow, attr, value);
  return 0;
}
