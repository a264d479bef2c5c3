// The time base and the trigger settings, and every control that shows
// them.
#include "gp/timebase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bp.h"
#include "data/globals.h"
#include "data/record_queries.h"
#include "data/toolbars.h"
#include "gp/cursors.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/ranges.h"
#include "gp/signals.h"
#include "gp_uir.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"
#include "util/text.h"

namespace {

// Trigger sources, events and duration modes (positions in their menus).
constexpr int kSourceProgram = 0;
constexpr int kSourceExternal = 3;
constexpr int kSources = 4;
constexpr int kEventEdge = 0, kEventRunt = 1, kEventWindow = 2, kEventLevels = 3, kEventPulse = 4,
              kEventInterval = 5;
constexpr int kEvents = 6;
constexpr int kDurationBelow = 0, kDurationAbove = 1, kDurationBoth = 2;
constexpr int kDurationModes = 3;
constexpr int kRefSources = 4;

// The first entry of a value menu: its item n stands for the value n - 3;
// the entries sit in the bar's menu 2.
constexpr int kFirstMenuEntry = 3;
constexpr int kValueMenu = 2;
// Characters of a master's menu text shown on its toolbar button.
constexpr std::size_t kMasterChars = 4;

// The pretrigger stays this many samples inside either end of the record.
constexpr double kPretriggerMargin = 16;
// The trigger input's level range, volts, and the phase input's, degrees.
constexpr double kExternalLevel = 5.0, kExternalLevelStep = 0.05;
constexpr double kPhaseLevelMin = -180.0;
// The duration thresholds lie in [0, 1 s].
constexpr double kDurationMax = 1.0;
// The fastest sampling period, at which the filter and interpolation work.
constexpr double kFastestPeriod = 4e-10;
// Blocks a record holds at most; the doubled measuring time the time knob
// may reach before it moves to a longer period.
constexpr double kMaxBlocks = TB_MAX_POINTS / TB_BLOCK;
constexpr double kKnobPointLimit = 4294967295.0;
// Positions of the time knob: a table index plus the doublings of a block.
constexpr int kKnobTop = DT_ROW_SIZE - 1 + 22;

bool isChannel(const SignalRec* s) { return s && s->kind == SIGNAL_CHANNEL && s->channel && s->channel->device; }

// The table is built by the time graph's axis set-up; the start-up applies
// the time base before that set-up runs.
void ensureDtRow() {
  if (dt_row[DT_ROW_SIZE - 1] == 0) gpBuildDtRow();
}

// ---- controls ----

void showBox(const ToolItem& it, double v) {
  if (hasValuePanel(it)) ui::setCtrlVal(it.valuePanel, it.valueCtrl, v);
}

double readBox(const ToolItem& it, double fallback) {
  double v = fallback;
  if (hasValuePanel(it) && ui::getCtrlVal(it.valuePanel, it.valueCtrl, v) < 0) v = fallback;
  return v;
}

void rangeCtrl(int panel, int ctrl, double min, double max, double incr) {
  if (panel <= 0) return;
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_INCR_VALUE, incr);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_MIN_VALUE, min);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_MAX_VALUE, max);
}

void rangeBox(const ToolItem& it, double min, double max, double incr) {
  if (hasValuePanel(it)) rangeCtrl(it.valuePanel, it.valueCtrl, min, max, incr);
}

void setArm(Globals* g, int ctrl, double v) {
  if (g->armPanel > 0) ui::setCtrlVal(g->armPanel, ctrl, v);
}

void dimArm(Globals* g, int ctrl, bool dimmed) {
  if (g->armPanel > 0) ui::setCtrlAttribute(g->armPanel, ctrl, ui::ATTR_DIMMED, dimmed ? 1 : 0);
}

// The text of the entry at a position of an item's pull-down; "" when it
// has none there.
std::string menuText(const ToolItem& it, int position) {
  if (it.menuHandle <= 0 || position < 0) return {};
  std::vector<int> ids;
  if (ui::getMenuEntries(it.menuHandle, kValueMenu, ids) < 0 || position >= int(ids.size())) return {};
  std::string text;
  ui::getMenuBarAttribute(it.menuHandle, ids[std::size_t(position)], ui::ATTR_ITEM_NAME, text);
  return text;
}

// A text button shows the text whether on or off.
void showText(const ToolItem& it, const std::string& text) {
  if (it.toolbar == 0) return;
  toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_ON_TEXT, text);
  toolbar::setItemAttribute(it.toolbar, it.position, toolbar::ITEM_ATTR_OFF_TEXT, text);
}

bool isBox(const ToolItem& it, int panel, int control) {
  return hasValuePanel(it) && it.valuePanel == panel && it.valueCtrl == control;
}
bool isItem(const ToolItem& it, int toolbar, int position) {
  return it.toolbar != 0 && it.toolbar == toolbar && it.position == position;
}

Globals* instanceOf(void* callbackData, int panel) {
  if (Globals* g = GetGlobals(callbackData, panel)) return g;
  return GetTBarGlobals(callbackData, panel);
}

// ---- values ----

// x into [lo, hi] (lo when hi lies below it, or x is not a number).
double within(double x, double lo, double hi) { return std::max(lo, std::min(x, hi)); }

// The pretrigger's bounds in a record of n points at dt.
double pretriggerMin(double dt) { return kPretriggerMargin * dt; }
double pretriggerMax(uint32_t n, double dt) { return (double(n) - kPretriggerMargin) * dt; }

// A whole number of blocks nearest to T at dt, at least one and at most as
// many as a record holds; a time that is no number gives one block.
uint32_t pointsFor(double T, double dt) {
  double k = std::round((T * 1e12) / (TB_BLOCK * dt * 1e12));
  if (!(k >= 1)) k = 1;
  if (k > kMaxBlocks) k = kMaxBlocks;
  return uint32_t(k) * TB_BLOCK;
}

// The trigger-level cursor at (chosen pretrigger, first level).
void moveLevelCursor(Globals* g) {
  GraphRec& time = g->graphs[GRAPH_TIME];
  CursorRec& c = time.cursors[2];
  c.x = time.setPretrigger;
  c.y = g->config.level1;
  crI(g, GRAPH_TIME, 2);
}

// The pretrigger the operator chose, within the record, shown on the
// trigger toolbar; the cursor follows it.
void choosePretrigger(Globals* g, double value) {
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const double lo = pretriggerMin(ax.dt);
  g->graphs[GRAPH_TIME].setPretrigger = gpClampStep(value, lo, lo, pretriggerMax(tbPoints(ax), ax.dt));
  moveLevelCursor(g);
  g->settingsDirty = 1;
}

// The measuring time put into the time box, then applied.
void applyTime(Globals* g, double T) {
  g->config.axes[GRAPH_TIME].T = T;
  showBox(g->graphs[GRAPH_TIME].toolbar[GRAPH_TB_TIME], T);
  setT(g);
}

// The spectrum range that a sampling period gives, into the spectrum axis
// and its box.
void showSpectrumRange(Globals* g, double dt) {
  g->config.axes[GRAPH_SPECTRUM].T = 1.0 / (2 * dt);
  showBox(g->graphs[GRAPH_SPECTRUM].toolbar[GRAPH_TB_SPECTRUM_RANGE], g->config.axes[GRAPH_SPECTRUM].T);
}

// ---- the trigger toolbar ----

// Which items of the trigger toolbar a source and event make active.
void setActivity(Globals* g) {
  ToolItem* tb = g->tbTrigger;
  const PanelConfig& pc = g->config;
  const bool on = pc.triggerSource != kSourceProgram;
  const int event = pc.triggerEvent;
  const int mode = pc.durationMode;
  bool levels = false, level2 = false, durations = false, duration1 = false, duration2 = false, durationMode = false,
       slope = false;
  if (on) switch (event) {
      case kEventEdge: levels = slope = true; break;
      case kEventRunt:
      case kEventWindow: levels = level2 = true; break;
      case kEventLevels: levels = level2 = durations = duration1 = true; break;
      case kEventPulse:
        levels = durations = durationMode = true;
        duration1 = mode == kDurationBelow || mode == kDurationBoth;
        duration2 = mode == kDurationAbove || mode == kDurationBoth;
        break;
      case kEventInterval: durations = duration1 = slope = true; break;
      default: break;
    }
  tb[TRG_LEVEL_LABEL].shown = tb[TRG_LEVEL1].shown = levels;
  tb[TRG_LEVEL2].shown = level2;
  tb[TRG_DURATION_LABEL].shown = durations;
  tb[TRG_DURATION1].shown = duration1;
  tb[TRG_DURATION2].shown = duration2;
  tb[TRG_DURATION_MODE].shown = durationMode;
  // A pair shows its choice by the chosen button being the inactive one.
  tb[TRG_RISE].shown = slope && pc.triggerSlope == 0;
  tb[TRG_FALL].shown = slope && pc.triggerSlope != 0;
  const bool external = pc.triggerSource == kSourceExternal;
  const bool megaohm = tb[TRG_IMPEDANCE_1M].value != 0;
  tb[TRG_IMPEDANCE_1M].shown = external && !megaohm;
  tb[TRG_IMPEDANCE_50].shown = external && megaohm;
}

// The ranges of the level knob and both level boxes for a signal; then the
// values are shown in them and read back inside the range, and the read
// values become the levels, applied ones included.
void rangeLevels(Globals* g, const SignalRec& s) {
  PanelConfig& pc = g->config;
  double lo, hi, step;
  if (pc.triggerSource == kSourceExternal) {
    lo = -kExternalLevel, hi = kExternalLevel, step = kExternalLevelStep;
  } else if (s.channel->input == 1 && g->workMode != 0) {
    lo = kPhaseLevelMin, hi = 0.0, step = s.range / 100;
  } else {
    lo = -s.range, hi = s.range, step = s.range / 100;
  }
  ToolItem& box1 = g->tbTrigger[TRG_LEVEL1];
  ToolItem& box2 = g->tbTrigger[TRG_LEVEL2];
  if (g->armPanel > 0) rangeCtrl(g->armPanel, gp_uir::ARM_LEVEL, lo, hi, step);
  rangeBox(box1, lo, hi, step);
  rangeBox(box2, lo, hi, step);
  setArm(g, gp_uir::ARM_LEVEL, pc.level1Applied);
  showBox(box1, pc.level1);
  showBox(box2, pc.level2);
  pc.level1 = readBox(box1, pc.level1);
  pc.level2 = readBox(box2, pc.level2);
  pc.level1Applied = pc.level1;
  pc.level2Applied = pc.level2;
}

// The trigger toolbar's window: one strip for the program trigger, both
// strips otherwise; the window tree makes room for it.
void sizeTriggerToolbar(Globals* g) {
  BasePanel* n = g->bpTrg;
  if (!n) return;
  n->height = (g->config.triggerSource == kSourceProgram ? 1 : 2) * toolbar::STRIP_HEIGHT;
  bp_loadBP(n);
  if (g->bpRoot) bp_setPosBP(g->bpRoot);
}

// ---- the control panel's knobs ----

// The time knob moved by delta positions: T halves once per position down
// and doubles once per position up; the sampling period moves one entry
// first wherever the record would get too short or too long.
void turnTimeKnob(Globals* g, int delta) {
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  int i = dtRowIndex(ax.dt);
  double dt = dt_row[i];
  double T = ax.T;
  for (; delta < 0; ++delta) {
    if (T / 2 / dt <= TB_BLOCK) dt = dt_row[i = std::max(i - 1, 0)];
    T /= 2;
  }
  for (; delta > 0; --delta) {
    if (2 * T / dt >= kKnobPointLimit) dt = dt_row[i = std::min(i + 1, DT_ROW_SIZE - 1)];
    T *= 2;
  }
  ax.dt = dt;
  showBox(g->graphs[GRAPH_TIME].toolbar[GRAPH_TB_DT], dt);
  applyTime(g, T);
}

// A click on a knob shows or hides its digital display; losing the focus
// hides it, a commit shows it.
void digitalDisplay(Globals* g, int ctrl, int event) {
  if (g->armPanel <= 0) return;
  // The time knob's position means nothing to read: its display is the
  // time slide's.
  const int shown = ctrl == gp_uir::ARM_TIME_2 ? gp_uir::ARM_TIME : ctrl;
  int on = 0;
  switch (event) {
    case ui::EVENT_LEFT_CLICK:
      ui::getCtrlAttribute(g->armPanel, shown, ui::ATTR_SHOW_DIG_DISP, on);
      ui::setCtrlAttribute(g->armPanel, shown, ui::ATTR_SHOW_DIG_DISP, on ? 0 : 1);
      break;
    case ui::EVENT_LOST_FOCUS:
      if (ctrl != gp_uir::ARM_TIME && ctrl != gp_uir::ARM_TIME_2)
        ui::setCtrlAttribute(g->armPanel, shown, ui::ATTR_SHOW_DIG_DISP, 0);
      break;
    case ui::EVENT_COMMIT: ui::setCtrlAttribute(g->armPanel, shown, ui::ATTR_SHOW_DIG_DISP, 1); break;
    default: break;
  }
}

// A menu's value: the chosen item's position, when it lies in [0, count).
bool menuValue(int menuItem, int count, int& value) {
  value = menuItem - kFirstMenuEntry;
  return value >= 0 && value < count;
}

}  // namespace

// ---- values ----

std::uint32_t tbPoints(const GraphAxis& axis) { return static_cast<std::uint32_t>(axis.N); }
void tbSetPoints(GraphAxis& axis, std::uint32_t n) { axis.N = static_cast<std::int32_t>(n); }

int dtRowIndex(double dt) {
  ensureDtRow();
  const double* begin = dt_row;
  const double* end = begin + DT_ROW_SIZE;
  const double* at = std::lower_bound(begin, end, dt);
  return at == end ? DT_ROW_SIZE - 1 : int(at - begin);
}

double dtRowNearest(double x) {
  ensureDtRow();
  if (!std::isfinite(x) || x <= dt_row[0]) return dt_row[0];
  const int i = dtRowIndex(x);
  if (x == dt_row[i]) return dt_row[i];
  if (x > dt_row[i]) return dt_row[i];  // beyond the last entry
  const double below = x - dt_row[i - 1], above = dt_row[i] - x;
  // Equal distances as the decimal values have them: their doubles may
  // differ in the last bits.
  const bool tie = std::fabs(below - above) <= 1e-9 * x;
  return tie || above < below ? dt_row[i] : dt_row[i - 1];
}

double gpRoundStep(int panel, int control, double value, double min, double max, double step) {
  if (panel > 0) ui::setCtrlAttribute(panel, control, ui::ATTR_INCR_VALUE, step);
  const double v = within(value, min, max);
  return step > 0 ? std::round(v / step) * step : v;
}

double gpClampStep(double value, double step, double min, double max) {
  if (std::isnan(value) || value < step) return min;
  if (value > max) return max;
  return value;
}

double tbDurationStep(double value) {
  if (value <= 1e-6) return 2e-9;
  if (value <= 1e-3) return 1e-7;
  return 1e-4;
}

// ---- the time base ----

int setT(Globals* g) {
  if (!IsInstance(g)) return -1;
  GraphAxis& ax = g->config.axes[GRAPH_TIME];
  if (!(ax.dt > 0) || !std::isfinite(ax.dt)) ax.dt = dtRowNearest(ax.dt);
  const ToolItem& box = g->graphs[GRAPH_TIME].toolbar[GRAPH_TB_TIME];
  const uint32_t n = pointsFor(readBox(box, ax.T), ax.dt);
  tbSetPoints(ax, n);
  ax.T = double(n) * ax.dt;
  showBox(box, ax.T);
  return setTime(g);
}

int setTimeOSC(Globals* g) {
  if (!IsInstance(g)) return -1;
  ensureDtRow();
  PanelConfig& pc = g->config;
  const GraphAxis& ax = pc.axes[GRAPH_TIME];
  GraphRec& time = g->graphs[GRAPH_TIME];
  const uint32_t n = tbPoints(ax);
  const double dt = ax.dt;
  const double lo = pretriggerMin(dt), hi = pretriggerMax(n, dt);

  // 1. The chosen pretrigger.
  if (pc.triggerSource == kSourceProgram) {
    time.setPretrigger = 0;
  } else {
    time.setPretrigger = within(time.setPretrigger, lo, hi);
    moveLevelCursor(g);
  }
  // 2, 3. The time graph's boxes and the pretrigger box.
  showBox(time.toolbar[GRAPH_TB_DT], dt);
  showBox(time.toolbar[GRAPH_TB_TIME], ax.T);
  const ToolItem& pretrigger = g->tbTrigger[TRG_PRETRIGGER];
  rangeBox(pretrigger, lo, hi, lo);
  showBox(pretrigger, time.setPretrigger);
  // 4.
  setFlagi(g);
  // 5, 6. The control panel: the time slide, the pretrigger knob, the time
  // knob at the period's index plus the doublings of one block.
  if (g->armPanel > 0) {
    // The slide steps by one block, which halves or doubles the time.
    ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_TIME, ui::ATTR_INCR_VALUE, TB_BLOCK * dt);
    setArm(g, gp_uir::ARM_TIME, ax.T);
    rangeCtrl(g->armPanel, gp_uir::ARM_T0, lo, hi, lo);
    setArm(g, gp_uir::ARM_T0, time.setPretrigger);
    const uint32_t blocks = n / TB_BLOCK;
    const int doublings = blocks > 0 ? int(std::bit_width(blocks)) - 1 : 0;
    // The knob's next turn counts from where it is put here.
    g->knobPos = dtRowIndex(dt) + doublings;
    rangeCtrl(g->armPanel, gp_uir::ARM_TIME_2, 0, kKnobTop, 1);
    setArm(g, gp_uir::ARM_TIME_2, g->knobPos);
  }
  // 7. An unzoomed graph shows the whole record.
  if (time.xZoom == 1.0) {
    time.winStart = 0;
    time.winSpan = n;
    grSetX(g, GRAPH_TIME);
    grRefresh(g, GRAPH_TIME, nullptr);
  }
  return 0;
}

int setTimeFFT(Globals* g) {
  if (!IsInstance(g)) return -1;
  PanelConfig& pc = g->config;
  const GraphAxis& t = pc.axes[GRAPH_TIME];
  GraphAxis& f = pc.axes[GRAPH_SPECTRUM];
  const uint32_t n = tbPoints(t);
  tbSetPoints(f, n / 2);
  const bool measurable = n > 0 && t.dt > 0;
  f.dt = measurable ? 1.0 / (double(n) * t.dt) : 0.0;
  f.T = double(n / 2) * f.dt;
  GraphRec& spectrum = g->graphs[GRAPH_SPECTRUM];
  showBox(spectrum.toolbar[GRAPH_TB_SPECTRUM_STEP], f.dt);
  showBox(spectrum.toolbar[GRAPH_TB_SPECTRUM_RANGE], f.T);
  if (spectrum.gpPanel > 0)
    ui::setAxisScalingMode(spectrum.gpPanel, gp_uir::GP_GRAPH, ui::VAL_XAXIS, ui::VAL_MANUAL, 0, f.T);
  spectrum.xZoom = 1.0;
  spectrum.winStart = 0;
  spectrum.winSpan = n / 2;
  grSetX(g, GRAPH_SPECTRUM);
  grRefresh(g, GRAPH_SPECTRUM, nullptr);
  return 0;
}

int setTime(Globals* g) {
  if (!IsInstance(g)) return -1;
  setTimeOSC(g);
  setTimeFFT(g);
  grDelete(g, GRAPH_HISTOGRAM, -1);
  GraphRec& time = g->graphs[GRAPH_TIME];
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  const bool stale = tbPoints(ax) != static_cast<uint32_t>(time.lastN) || ax.dt != time.lastDt;
  g->dataStale = stale ? 1 : 0;
  ToolItem& undo = time.toolbar[GRAPH_TB_UNDO_TIME];
  undo.enabled = stale ? 1 : 0;
  if (undo.toolbar != 0) tbSetPos(&undo, 1);
  if (stale) g->settingsDirty = 1;
  return 0;
}

int setFlagi(Globals* g) {
  if (!IsInstance(g)) return -1;
  PanelConfig& pc = g->config;
  const bool allowed = pc.axes[GRAPH_TIME].dt <= kFastestPeriod && pc.testMode == 0;
  const int bar = g->mainMenuBar;
  if (bar > 0)
    for (int item : {gp_uir::MENU_INSTR_FLTR, gp_uir::MENU_INSTR_ITP})
      ui::setMenuBarAttribute(bar, item, ui::ATTR_DIMMED, allowed ? 0 : 1);
  if (!allowed) {
    pc.filterOn = 0;
    pc.interpOn = 0;
  } else if (bar > 0) {
    int on = 0;
    ui::getMenuBarAttribute(bar, gp_uir::MENU_INSTR_FLTR, ui::ATTR_CHECKED, on);
    pc.filterOn = on ? 1 : 0;
    on = 0;
    ui::getMenuBarAttribute(bar, gp_uir::MENU_INSTR_ITP, ui::ATTR_CHECKED, on);
    pc.interpOn = on ? 1 : 0;
  }
  return 0;
}

// ---- the trigger ----

int setSource(Globals* g) {
  if (!IsInstance(g)) return -1;
  PanelConfig& pc = g->config;
  const int source = pc.triggerSource;
  ToolItem* tb = g->tbTrigger;

  // 1. The control panel.
  dimArm(g, gp_uir::ARM_LEVEL, source == kSourceProgram);
  dimArm(g, gp_uir::ARM_T0, source == kSourceProgram);
  setArm(g, gp_uir::ARM_REJIM, source);

  // 2. The level ranges of the channels the trigger can come from; the last
  // one in slot order has the last word.
  if (source != kSourceProgram) {
    const DeviceEntry* master =
        pc.triggerMaster > 0 && pc.triggerMaster <= g->devCount ? &g->devices[pc.triggerMaster - 1] : nullptr;
    const GraphRec& time = g->graphs[GRAPH_TIME];
    for (int k = 0; k < time.slotCount && k < SLOTS_PER_GRAPH; ++k) {
      const SignalRec* s = time.slots[k].signal;
      if (!isChannel(s)) continue;
      if (pc.triggerMaster != 0 && (s->channel->device != master || s->channel->input != source - 1)) continue;
      rangeLevels(g, *s);
    }
  }

  // 3. The menu buttons.
  showText(tb[TRG_SOURCE], menuText(tb[TRG_SOURCE], source));
  showText(tb[TRG_EVENT], menuText(tb[TRG_EVENT], pc.triggerEvent));
  showText(tb[TRG_DURATION_MODE], menuText(tb[TRG_DURATION_MODE], pc.durationMode));

  // 4, 5. The items, the window's height, the window tree.
  setActivity(g);
  tbSetPos(tb, TRG_ROWS);
  sizeTriggerToolbar(g);
  g->settingsDirty = 1;
  return 0;
}

int setMaster(Globals* g) {
  if (!IsInstance(g)) return -1;
  const ToolItem& it = g->tbTrigger[TRG_MASTER];
  showText(it, util::utf8Truncate(menuText(it, g->config.triggerMaster), kMasterChars));
  g->settingsDirty = 1;
  return 0;
}

int setMasteG(Globals* g) {
  if (!IsInstance(g)) return -1;
  const ToolItem& it = g->tbTrigger[TRG_REF_MASTER];
  showText(it, util::utf8Truncate(menuText(it, g->config.refMaster), kMasterChars));
  g->settingsDirty = 1;
  return 0;
}

int setSourcG(Globals* g) {
  if (!IsInstance(g)) return -1;
  const ToolItem& it = g->tbTrigger[TRG_REF_SOURCE];
  showText(it, menuText(it, g->config.refSource));
  g->settingsDirty = 1;
  return 0;
}

// ---- callbacks ----

int TimeCallback(int panel, int control, int event, void* callbackData, int, int) {
  Globals* g = instanceOf(callbackData, panel);
  if (!g) return 0;
  PanelConfig& pc = g->config;
  GraphAxis& ax = pc.axes[GRAPH_TIME];
  GraphRec& time = g->graphs[GRAPH_TIME];
  const ToolItem& dtBox = time.toolbar[GRAPH_TB_DT];
  const ToolItem& timeBox = time.toolbar[GRAPH_TB_TIME];

  if (isBox(dtBox, panel, control)) {
    if (event == ui::EVENT_LEFT_CLICK_UP) {
      // An arrow of the box: one entry of the table up or down.
      const int i = dtRowIndex(ax.dt);
      const double v = readBox(dtBox, ax.dt);
      const int to = v > ax.dt ? std::min(i + 1, DT_ROW_SIZE - 1) : v < ax.dt ? std::max(i - 1, 0) : i;
      ax.dt = dt_row[to];
      showBox(dtBox, ax.dt);
      showSpectrumRange(g, ax.dt);
      g->settingsDirty = 1;
    } else if (event == ui::EVENT_COMMIT) {
      ax.dt = dtRowNearest(readBox(dtBox, ax.dt));
      showSpectrumRange(g, ax.dt);
      rangeBox(timeBox, TB_BLOCK * ax.dt, double(TB_MAX_POINTS) * ax.dt, TB_BLOCK * ax.dt);
      setT(g);
      showBox(timeBox, ax.T);
      g->settingsDirty = 1;
    }
    return 0;
  }
  if (event != ui::EVENT_COMMIT) return 0;
  if (isBox(timeBox, panel, control)) {
    setT(g);
  } else if (isBox(g->tbTrigger[TRG_PRETRIGGER], panel, control)) {
    choosePretrigger(g, readBox(g->tbTrigger[TRG_PRETRIGGER], time.setPretrigger));
    showBox(g->tbTrigger[TRG_PRETRIGGER], time.setPretrigger);
  } else if (isBox(g->tbTrigger[TRG_DURATION1], panel, control) ||
             isBox(g->tbTrigger[TRG_DURATION2], panel, control)) {
    const bool first = isBox(g->tbTrigger[TRG_DURATION1], panel, control);
    const ToolItem& box = g->tbTrigger[first ? TRG_DURATION1 : TRG_DURATION2];
    const double v = readBox(box, 0.0);
    const double d = gpRoundStep(panel, control, v, 0, kDurationMax, tbDurationStep(v));
    (first ? pc.duration1 : pc.duration2) = d;
    showBox(box, d);
  } else if (isItem(time.toolbar[GRAPH_TB_UNDO_TIME], panel, control)) {
    // The time base of the last record comes back.
    ax.T = time.lastT;
    ax.dt = time.lastDt;
    ax.N = time.lastN;
    setTime(g);
  } else {
    return 0;  // the spectrum graph's boxes only show values
  }
  g->settingsDirty = 1;
  return 0;
}

int ARMCallback(int panel, int control, int event, void* callbackData, int, int) {
  Globals* g = GetGlobals(callbackData, panel);
  if (!g || panel != g->armPanel) return 0;
  PanelConfig& pc = g->config;
  GraphRec& time = g->graphs[GRAPH_TIME];
  const bool change = event == ui::EVENT_VAL_CHANGED || event == ui::EVENT_COMMIT;
  switch (control) {
    case gp_uir::ARM_LEVEL:
      if (change) {
        double v = pc.level1;
        ui::getCtrlVal(panel, control, v);
        if (std::isfinite(v)) pc.level1 = v;
        showBox(g->tbTrigger[TRG_LEVEL1], pc.level1);
        moveLevelCursor(g);
        g->settingsDirty = 1;
      }
      break;
    case gp_uir::ARM_TIME_2: {
      double v = 0;
      ui::getCtrlVal(panel, control, v);
      const int position = int(std::lround(v));
      if (event == ui::EVENT_VAL_CHANGED && position != g->knobPos) {
        const int delta = position - g->knobPos;
        g->knobPos = position;
        turnTimeKnob(g, delta);
        g->settingsDirty = 1;
      } else if (event == ui::EVENT_COMMIT) {
        double now = 0;
        ui::getCtrlVal(panel, control, now);
        g->knobPos = int(std::lround(now));
      }
      break;
    }
    case gp_uir::ARM_TIME:
      if (change) {
        const GraphAxis& ax = pc.axes[GRAPH_TIME];
        double v = ax.T;
        ui::getCtrlVal(panel, control, v);
        const double block = TB_BLOCK * ax.dt;
        // The slide's arrows move it by one block: a step down halves the
        // time, a step up doubles it.
        double T = v;
        if (v == ax.T - block)
          T = ax.T / 2;
        else if (v == ax.T + block)
          T = ax.T * 2;
        if (T != ax.T || v != ax.T) {
          applyTime(g, T);
          g->settingsDirty = 1;
        }
      }
      break;
    case gp_uir::ARM_T0:
      if (change) {
        double v = time.setPretrigger;
        ui::getCtrlVal(panel, control, v);
        choosePretrigger(g, v);
        showBox(g->tbTrigger[TRG_PRETRIGGER], time.setPretrigger);
        setArm(g, gp_uir::ARM_T0, time.setPretrigger);
      }
      break;
    case gp_uir::ARM_VOLT:
      // The range of the selected slot's signal.
      if (event == ui::EVENT_COMMIT) {
        const int k = g->selSlot;
        if (k >= 0 && k < time.slotCount && k < SLOTS_PER_GRAPH && time.slots[k].signal) {
          int index = 0;
          ui::getCtrlVal(panel, control, index);
          time.slots[k].signal->rangeIndex = std::clamp(index, 0, 1);
          setRange(g, GRAPH_TIME, k);
          g->settingsDirty = 1;
        }
      }
      return 0;
    default: return 0;
  }
  digitalDisplay(g, control, event);
  return 0;
}

int LevelCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  PanelConfig& pc = g->config;
  for (int row : {TRG_LEVEL1, TRG_LEVEL2}) {
    const ToolItem& box = g->tbTrigger[row];
    if (!isBox(box, panel, control)) continue;
    double& level = row == TRG_LEVEL1 ? pc.level1 : pc.level2;
    const double v = readBox(box, level);
    if (std::isfinite(v)) level = v;
    showBox(box, level);
    setArm(g, gp_uir::ARM_LEVEL, pc.level1);
    moveLevelCursor(g);
    g->settingsDirty = 1;
  }
  return 0;
}

int SlopeCallback(int toolbarHandle, int position, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, toolbarHandle);
  if (!g) return 0;
  ToolItem* tb = g->tbTrigger;
  const bool rise = isItem(tb[TRG_RISE], toolbarHandle, position);
  if (!rise && !isItem(tb[TRG_FALL], toolbarHandle, position)) return 0;
  g->config.triggerSlope = rise ? 1 : 0;
  tb[TRG_RISE].shown = rise ? 0 : 1;
  tb[TRG_FALL].shown = rise ? 1 : 0;
  tbSetPos(tb, TRG_ROWS);
  g->settingsDirty = 1;
  return 0;
}

int RejimCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  int v = 0;
  if (ui::getCtrlVal(panel, control, v) < 0 || v < 0 || v >= kSources) return 0;
  g->config.triggerSource = int16_t(v);
  setSource(g);
  setTime(g);
  g->settingsDirty = 1;
  return 0;
}

int AutoCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  g->config.cycleMode = v ? 1 : 0;
  const ToolItem& cycle = g->tbTrigger[TRG_CYCLE];
  if (cycle.toolbar != 0) toolbar::setItemVal(cycle.toolbar, cycle.position, g->config.cycleMode);
  g->settingsDirty = 1;
  return 0;
}

int AutoTrigCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  g->config.autoTrigger = v ? 1 : 0;
  g->settingsDirty = 1;
  return 0;
}

void MSRCCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, kSources, v) || v == g->config.triggerSource) return;
  g->config.triggerSource = int16_t(v);
  setSource(g);
  setTime(g);
  g->settingsDirty = 1;
}

void MSRCMCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, kEvents, v) || v == g->config.triggerEvent) return;
  g->config.triggerEvent = int16_t(v);
  setSource(g);
  setTime(g);
  g->settingsDirty = 1;
}

void MTRGCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, kDurationModes, v) || v == g->config.durationMode) return;
  g->config.durationMode = int16_t(v);
  setSource(g);
  setTime(g);
  g->settingsDirty = 1;
}

void MMSTRCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, g->devCount + 1, v) || v == g->config.triggerMaster) return;
  g->config.triggerMaster = int16_t(v);
  setMaster(g);
  setSource(g);
  g->settingsDirty = 1;
}

void MMSTRGCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, g->devCount + 1, v)) return;
  g->config.refMaster = int16_t(v);
  setMasteG(g);
  setSourcG(g);
  g->settingsDirty = 1;
}

void MSRCGCallback(int menuBar, int menuItem, void* callbackData, int panel) {
  Globals* g = GetMnuGlobals(callbackData, menuBar, panel);
  int v = 0;
  if (!g || !menuValue(menuItem, kRefSources, v)) return;
  g->config.refSource = int16_t(v);
  setSourcG(g);
  g->settingsDirty = 1;
}
