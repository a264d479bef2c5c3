// The signal pool, the graph slots with their controls, the menus and
// pickers that list signals, the channel buttons, the signals' toolbars and
// the drag of the position handles.
#include "gp/signals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/dialogs.h"
#include "data/language.h"
#include "data/record_queries.h"
#include "data/tool_tables.h"
#include "data/toolbars.h"
#include "gp/graph.h"
#include "gp/graph_geometry.h"
#include "gp/pulse_window.h"
#include "gp/ranges.h"
#include "gp/run.h"
#include "gp/signal_files.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_drv.h"
#include "kivo_osc.h"
#include "kivo_util.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

constexpr const char* kKindLetter[3] = {"C", "F", "M"};
// Colours by kind and pool slot.
constexpr int32_t kColour[3][SIGNALS_PER_KIND] = {
    {0xFFFF00, 0x00FF00}, {0xFFFFA0, 0xA0FFA0}, {0xFFFF99, 0x99FF99}};
constexpr int kPoolSize = 3 * SIGNALS_PER_KIND;

constexpr int kStripSize = 17;
// Widths of PQ's toolbar: channel, file, computed on the home graph; any
// signal elsewhere.
constexpr int kPqWidth[3] = {340, 200, 285};
constexpr int kPqOtherWidth = 140;
// The formula editor: PQ's height over its value, and its width.
constexpr int kEditorBaseHeight = 50;
constexpr int kEditorRowsHeight = 90;
constexpr int kEditorWidth = 299;
// The formula windows' place in PQ.
constexpr int kFormulaTop = 49;

// Controls on the graph window: the name tag and the position handle start
// here; name tags stand one under another.
constexpr int kTagLeft = 32;
constexpr int kHandleLeft = 65;
// The handle reaches to the right edge of the handle strip (left 30, width
// 51): the graph beside the strip shows its axis name at its left edge.
constexpr int kHandleWidth = 30 + 51 - kHandleLeft;
constexpr int kTagTop = 29;
constexpr int kTagPitch = 24;
// Where a slot's PQ opens: from a channel button, from a name tag.
constexpr int kPqButtonTop = 27, kPqButtonLeft = 84;
constexpr int kPqTagTop = 40, kPqTagLeft = 54;
constexpr int kPqPitch = 25;

// The cursor-binding lists: items 0 to 5 the pool, 6 "Экран".
constexpr int kScreenItem = 6;
constexpr int kListItems = 7;
// The order in which the lists are marked: the last marked stays.
constexpr int kMarkOrder[kPoolSize] = {4, 5, 2, 3, 0, 1};
// The labels of the pool's signals in the cursor-binding window.
constexpr int kPkLabel[kPoolSize] = {gp_uir::PK_STRING1, gp_uir::PK_STRING2, gp_uir::PK_STRING3,
                                     gp_uir::PK_STRING4, gp_uir::PK_STRING5, gp_uir::PK_STRING6};
constexpr int kNoSlotColour = 0xC0C0C0;

// The menu "Каналы" of every signal menu bar, and the last fixed item
// before the signals' items.
constexpr int kChannelsMenu = 2;

// The characters of a UTF-8 text: the bytes that start one.
bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The first `chars` characters of the text.
std::string firstChars(const std::string& text, int chars) {
  std::size_t n = 0;
  int seen = 0;
  for (; n < text.size(); ++n)
    if (startsCharacter(text[n]) && seen++ == chars) break;
  return text.substr(0, n);
}

// Copies text into a fixed field, cut at a character boundary so that the
// field always holds whole UTF-8 characters and its terminating zero.
template <std::size_t N>
void putText(char (&field)[N], const std::string& text) {
  std::size_t n = std::min(text.size(), N - 1);
  while (n > 0 && n < text.size() && !startsCharacter(text[n])) --n;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

void makeLabel(SignalRec* s) {
  putText(s->label, firstChars(std::string(s->name) + ": " + s->description, SIGNAL_LABEL_CHARS));
}

bool listed(const Globals* g, int kind, const SignalRec* s) {
  for (int i = 0; i < g->kindCount[kind] && i < SIGNALS_PER_KIND; ++i)
    if (g->kindList[kind][i] == s) return true;
  return false;
}

bool live(const Globals* g, const SignalRec* s) {
  const int k = sgPoolIndex(g, s);
  return k >= 0 && listed(g, k / SIGNALS_PER_KIND, s);
}

// Pool order of two signals of the pool.
bool comesBefore(const Globals* g, const SignalRec* a, const SignalRec* b) {
  return sgPoolIndex(g, a) < sgPoolIndex(g, b);
}

// The slot of the signal on the graph, -1 when it has none there.
int slotOf(const Globals* g, int graph, const SignalRec* s) {
  const GraphRec& gr = g->graphs[graph];
  for (int k = 0; k < slotsInUse(gr); ++k)
    if (gr.slots[k].signal == s) return k;
  return -1;
}

bool hasSlot(const SignalRec* s) { return s->slotNo[0] || s->slotNo[1] || s->slotNo[2]; }

const ToolItem* rowsOf(int kind) { return toolTable("armc_c").rows.data() + SLOT_TB_ROWS * kind; }

int itemValue(const ToolItem& it) {
  int v = 0;
  if (it.toolbar > 0) toolbar::getItemVal(it.toolbar, it.position, v);
  return v;
}

void setCtrlColours(Globals* g, int button, int on, int off) {
  ui::setCtrlAttribute(g->armPanel, button, ATTR_ON_COLOR, on);
  ui::setCtrlAttribute(g->armPanel, button, ATTR_OFF_COLOR, off);
}

void dimRange(Globals* g, int dimmed) {
  if (g->armPanel > 0) ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_DIMMED, dimmed);
}

void setButton(Globals* g, const SignalRec* s, int on) {
  if (g->armPanel > 0 && s->chButton > 0) ui::setCtrlVal(g->armPanel, s->chButton, on);
}

// The signal menu of a graph and its last fixed item.
int addMenuBar(const Globals* g, int graph) { return g->graphs[graph].toolbar[GRAPH_TB_ADD].menuHandle; }
int addMenuFixedEnd(int graph) {
  return graph == GRAPH_TIME ? int(gp_uir::MADD_CH_SEPARATOR) : int(gp_uir::MADD1_CH_SEPARATOR);
}
int saveMenuBar(const Globals* g) { return g->graphs[GRAPH_TIME].toolbar[GRAPH_TB_SAVE].menuHandle; }
// The time graph's submenu of the channel signals, made by the assembly.
int realMenu(int bar) { return bar > 0 ? ui::menuItemId(bar, "MADD_CH_MT") : -1; }

// The signal pickers: measured and reference signal of the measurement
// parameter window and of the pulse windows. Each is the ring of a number
// box laid over its item.
std::vector<ToolItem*> pickers(Globals* g) {
  std::vector<ToolItem*> out;
  for (ToolItem* it : {&g->tbMsrParam[MSRP_TB_MEASURED], &g->tbMsrParam[MSRP_TB_REFERENCE],
                       &g->tbPulse[PULSE_TB_SIGNAL], &g->tbPulseMore[PMORE_TB_REFERENCE]})
    if (it->numberPanel != 0 && it->valuePanel > 0 && it->valuePanel != toolbar::stripPanel(it->toolbar))
      out.push_back(it);
  return out;
}

// The signal's item (any) in a menu: its id, 0 when none.
int menuItemOf(Globals* g, int bar, int menu, int after, const SignalRec* s) {
  return bar > 0 && menu > 0 ? sgFindMenuItem(g, bar, menu, after, s, nullptr) : 0;
}

// Marks one item of a binding list and clears the others.
void markOnly(int panel, int list, int item) {
  for (int i = 0; i < kListItems; ++i) ui::setTreeItemAttribute(panel, list, i, ui::ATTR_MARK_STATE, i == item ? 1 : 0);
}

// The slot that holds this toolbar item: graph, slot and row; false when
// no slot's toolbar has it.
bool findToolSlot(Globals* g, int tb, int position, int& graph, int& slot, int& row) {
  for (graph = 0; graph <= GRAPH_HISTOGRAM; ++graph) {
    GraphRec& gr = g->graphs[graph];
    for (slot = 0; slot < slotsInUse(gr); ++slot)
      for (row = 0; row < SLOT_TB_ROWS; ++row) {
        const ToolItem& it = gr.slots[slot].slotToolbar[row];
        if (it.toolbar == tb && it.position == position && tb > 0) return true;
      }
  }
  return false;
}

// The coupling pair shows the channel's coupling: the chosen button
// inactive, the other one active.
void showCoupling(GraphSlot& slot, int coupling) {
  slot.slotToolbar[SLOT_TB_CLOSED].shown = coupling == 0 ? 0 : 1;
  slot.slotToolbar[SLOT_TB_OPEN].shown = coupling == 0 ? 1 : 0;
  tbSetPos(slot.slotToolbar, SLOT_TB_ROWS);
}

// Every slot of the signal shows its name and colour (with redraw: and its
// trace again).
void showNameEverywhere(Globals* g, SignalRec* s, int redraw) {
  for (int graph = 0; graph <= GRAPH_HISTOGRAM; ++graph)
    if (const int k = slotOf(g, graph, s); k >= 0) setNameX(g, s, graph, k, redraw);
}

// The position handles' drag: the dragged slot, the temporary marks on the
// time graph, the last reading of the pointer.
struct Drag {
  int slot = -1;
  int text = 0, line = 0;
  int x = 0, y = 0;
} drag;

void deleteDragMarks(int panel) {
  for (int* plot : {&drag.text, &drag.line}) {
    if (*plot > 0) ui::deleteGraphPlot(panel, gp_uir::GP_GRAPH, *plot, ui::VAL_DELAYED_DRAW);
    *plot = 0;
  }
}

// The offset of the trace whose zero line stands at the pointer: the
// pointer's height inside the plot area in steps below the top, P − that,
// times Z.
bool pointerOffset(Globals* g, int panel, int& offset) {
  GraphRec& gr = g->graphs[GRAPH_TIME];
  if (ui::getRelativeMouseState(panel, gp_uir::GP_GRAPH, drag.x, drag.y) != 0 || gr.plotHeight <= 0) return false;
  const double steps = double(drag.y - gr.plotTop) * gr.ySteps / gr.plotHeight;
  const double v = std::round((gr.yPos - steps) * gr.yZoom);
  if (!std::isfinite(v)) return false;
  offset = int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
  return true;
}

}  // namespace

// ---- the pool ----

int sgPoolIndex(const Globals* g, const void* s) {
  if (!g || !s) return -1;
  const SignalRec* first = &g->signalPool[0][0];
  for (int k = 0; k < kPoolSize; ++k)
    if (s == first + k) return k;
  return -1;
}

int sgSlotOf(const Globals* g, int graph, const SignalRec* s) {
  if (!g || !s || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return -1;
  const GraphRec& gr = g->graphs[graph];
  const int k = s->slotNo[graph] - 1;
  return k >= 0 && k < slotsInUse(gr) && gr.slots[k].signal == s ? k : -1;
}

SignalRec* sgPoolSignal(Globals* g, int index) {
  if (!IsInstance(g) || index < 0 || index >= kPoolSize) return nullptr;
  SignalRec* s = &g->signalPool[0][0] + index;
  return live(g, s) ? s : nullptr;
}

void sgSetName(SignalRec* s, const char* text) {
  if (!s) return;
  putText(s->name, firstChars(text ? text : "", SIGNAL_NAME_CHARS));
  makeLabel(s);
}

SignalRec* scCreate(Globals* g, int kind, int homeGraph, const char* description, void* pointer) {
  if (!IsInstance(g) || kind < 0 || kind > 2) return nullptr;
  if (g->kindCount[kind] >= SIGNALS_PER_KIND) {
    MessageforOperatorOK(g,
                         inLanguage(g, "Ресурсы панели не позволяют отобразить более %d сигналов данного типа",
                                    "Panel doesn't dispay more then %d signals of that type"),
                         SIGNALS_PER_KIND);
    return nullptr;
  }
  int slot = 0;
  while (slot < SIGNALS_PER_KIND && listed(g, kind, &g->signalPool[kind][slot])) ++slot;
  SignalRec* s = &g->signalPool[kind][slot];
  // Into the list in pool order: the live ones of later slots move down.
  int at = 0;
  while (at < g->kindCount[kind] && g->kindList[kind][at] < s) ++at;
  for (int i = g->kindCount[kind]; i > at; --i) g->kindList[kind][i] = g->kindList[kind][i - 1];
  g->kindList[kind][at] = s;

  *s = SignalRec{};
  if (kind == SIGNAL_CHANNEL) s->channel = static_cast<ChannelRec*>(pointer);
  if (kind == SIGNAL_FILE) s->sourcePath = static_cast<char*>(pointer);
  if (kind == SIGNAL_COMPUTED) s->formula = static_cast<FormulaTable*>(pointer);
  s->homeGraph = homeGraph;
  s->owner = g;
  s->rangeIndex = 1;
  s->kind = kind;
  s->colour = kColour[kind][slot];
  s->description = description ? description : "";
  sgSetName(s, (std::string(kKindLetter[kind]) + std::to_string(slot + 1)).c_str());
  // The signal's sample files, named after it in the instance's temporary
  // directory. Without them (no directory yet, or a path too long) its paths
  // stay empty and every write and read of its records fails.
  dtOpen(g, s);
  ++g->kindCount[kind];
  return s;
}

void scDelete(Globals* g, SignalRec* s) {
  if (!IsInstance(g) || !live(g, s)) return;
  impReleasePulses(g, s);
  const int kind = sgPoolIndex(g, s) / SIGNALS_PER_KIND;
  int at = 0;
  while (g->kindList[kind][at] != s) ++at;
  for (int i = at; i + 1 < g->kindCount[kind]; ++i) g->kindList[kind][i] = g->kindList[kind][i + 1];
  g->kindList[kind][--g->kindCount[kind]] = nullptr;
}

// ---- slots ----

// The parameter window of a computed signal grows to hold its formula
// panels below the strips: the keypad is taller and wider than the strips
// that size the window.
static void growToHold(int pq, const int (&formulaPanels)[2]) {
  int height = 0, width = 0;
  ui::getPanelAttribute(pq, ui::ATTR_HEIGHT, height);
  ui::getPanelAttribute(pq, ui::ATTR_WIDTH, width);
  int needHeight = height, needWidth = width;
  for (int f : formulaPanels) {
    if (f <= 0) continue;
    int top = 0, left = 0, h = 0, w = 0;
    ui::getPanelAttribute(f, ui::ATTR_TOP, top);
    ui::getPanelAttribute(f, ui::ATTR_LEFT, left);
    ui::getPanelAttribute(f, ui::ATTR_HEIGHT, h);
    ui::getPanelAttribute(f, ui::ATTR_WIDTH, w);
    needHeight = std::max(needHeight, top + h);
    needWidth = std::max(needWidth, left + w);
  }
  if (needHeight != height || needWidth != width) ui::setPanelSize(pq, needHeight, needWidth);
}

int sgCreate(Globals* g, int graph, SignalRec* s) {
  if (!IsInstance(g) || !validGraph(graph) || !live(g, s)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int count = slotsInUse(gr);
  if (count >= SLOTS_PER_GRAPH || slotOf(g, graph, s) >= 0) return -1;
  // 1. Pool order: before the first slot whose signal comes later.
  int at = 0;
  while (at < count && comesBefore(g, gr.slots[at].signal, s)) ++at;
  // 2. A channel on the time graph needs its module input.
  if (graph == GRAPH_TIME && s->kind == SIGNAL_CHANNEL && oscAddCh(g, s) != 0) return -1;
  for (int i = count; i > at; --i) gr.slots[i] = gr.slots[i - 1];
  GraphSlot& slot = gr.slots[at];
  slot = GraphSlot{};
  slot.signal = s;
  // 3.
  slot.shown = 1;
  slot.plots[0].on = 1;
  s->onGraph = 1;
  s->slotNo[graph] = at + 1;
  gr.slotCount = count + 1;
  sgLoadPCH(g, graph, at);
  // 4.
  if (graph == s->homeGraph) sgSetPRM(g, graph, at);
  // 5.
  sgSetPosName(g, graph);
  sgAddMenus(g, graph, s);
  sgSaveMenu(g, graph, s, 1);
  // 6.
  sgMarkCursorLists(g, graph);
  return 0;
}

int sgLoadPCH(Globals* g, int graph, int k) {
  if (!IsInstance(g) || !validGraph(graph) || k < 0 || k >= slotsInUse(g->graphs[graph])) return -1;
  GraphRec& gr = g->graphs[graph];
  GraphSlot& slot = gr.slots[k];
  SignalRec* s = slot.signal;
  const int gp = gr.gpPanel;
  if (!s || gp <= 0 || g->imagesPanel <= 0) return -1;
  // 1. The name tag stands on the graph's colour.
  slot.nameTag = ui::duplicateCtrl(g->imagesPanel, gp_uir::IMAGES_CHH, gp, "", 0, kTagLeft);
  if (slot.nameTag > 0) {
    ui::setCtrlAttribute(gp, slot.nameTag, ui::ATTR_BACK_COLOR, g->config.graphColour);
    ui::installCtrlCallback(gp, slot.nameTag, ARMXCallback, g);
  }
  // 2.
  slot.posHandle = ui::duplicateCtrl(g->imagesPanel, gp_uir::IMAGES_SPLITTER, gp, "", 0, kHandleLeft);
  if (slot.posHandle > 0) {
    ui::setCtrlAttribute(gp, slot.posHandle, ui::ATTR_WIDTH, kHandleWidth);
    ui::setCtrlAttribute(gp, slot.posHandle, ui::ATTR_BACK_COLOR, s->colour);
    ui::installCtrlCallback(gp, slot.posHandle, sgDrvrCallback, g);
  }
  // 3. PQ with the signal's toolbar.
  const bool home = graph == s->homeGraph;
  const int pq = LoadPanelInLanguage(g, gp, gp_uir::PQ);
  slot.paramPanel = pq > 0 ? pq : 0;
  if (pq <= 0) return -1;
  const int rows = home ? SLOT_TB_ROWS : SLOT_TB_COMMON;
  const int host =
      tbLoad(g, slot.slotToolbar, rowsOf(s->kind), rows, gp_uir::IMAGES_OSN2, gp_uir::TOOL, pq, 0, 0, 0, kStripSize);
  if (host > 0) ui::setPanelPos(host, 0, 0);
  const int stripRows = home && s->kind == SIGNAL_COMPUTED ? 2 : 1;
  gpSetPQSize(g, pq, host, stripRows, home ? kPqWidth[s->kind] : kPqOtherWidth, "");
  // 4. The formula windows of a computed signal.
  if (home && s->kind == SIGNAL_COMPUTED) {
    const int span = int(std::min<uint32_t>(g->graphs[GRAPH_TIME].winSpan, INT_MAX));
    const int panels[2] = {gp_uir::CLC, gp_uir::CLC2};
    const int points[2] = {gp_uir::CLC_K, gp_uir::CLC2_K};
    for (int i = 0; i < 2; ++i) {
      const int f = LoadPanelInLanguage(g, pq, panels[i]);
      slot.formulaPanels[i] = f > 0 ? f : 0;
      if (f <= 0) continue;
      ui::setPanelAttribute(f, ui::ATTR_TITLEBAR_VISIBLE, 0);
      ui::setPanelPos(f, kFormulaTop, 0);
      ui::installPanelCallback(f, ui::panelCallback(f), g);
      ui::setCtrlAttribute(f, points[i], ui::ATTR_MAX_VALUE, span);
    }
    if (slot.formulaPanels[0] > 0) ui::displayPanel(slot.formulaPanels[0]);
    growToHold(pq, slot.formulaPanels);
  }
  // 5.
  ui::installPanelCallback(pq, ui::panelCallback(pq), g);
  if (host > 0) ui::displayPanel(host);
  const ToolItem& shown = slot.slotToolbar[SLOT_TB_SHOWN];
  if (shown.toolbar > 0) toolbar::setItemVal(shown.toolbar, shown.position, slot.shown);
  return 0;
}

int sgSetPRM(Globals* g, int graph, int k) {
  if (!IsInstance(g) || !validGraph(graph) || k < 0 || k >= slotsInUse(g->graphs[graph])) return -1;
  GraphSlot& slot = g->graphs[graph].slots[k];
  SignalRec* s = slot.signal;
  if (!s || graph != s->homeGraph) return -1;
  if (s->kind == SIGNAL_CHANNEL && s->channel) {
    if (s->channel->device) s->channel->device->inUse = 1;
    showCoupling(slot, s->channel->coupling);
    s->channel->bandwidth = 0;
    setFnc(g, graph, k);
  } else if (s->kind == SIGNAL_COMPUTED) {
    // The waveform menu's first form, as if the operator chose it.
    const ToolItem& form = slot.slotToolbar[SLOT_TB_WAVEFORM];
    std::vector<int> entries;
    ui::getMenuEntries(form.menuHandle, kChannelsMenu, entries);
    for (int e : entries)
      if (!ui::menuItemIsSeparator(form.menuHandle, e)) {
        if (const ui::MenuCallback cb = ui::menuItemCallback(form.menuHandle, e))
          cb(form.menuHandle, e, ui::menuItemCallbackData(form.menuHandle, e), slot.paramPanel);
        break;
      }
  }
  setRange(g, graph, k);
  return 0;
}

int sgSetPosName(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  for (int i = 0; i < slotsInUse(gr); ++i) {
    GraphSlot& slot = gr.slots[i];
    if (!slot.signal) continue;
    slot.signal->slotNo[graph] = i + 1;
    if (slot.nameTag > 0) ui::setCtrlAttribute(gr.gpPanel, slot.nameTag, ui::ATTR_TOP, kTagTop + kTagPitch * i);
    setNameX(g, slot.signal, graph, i, 0);
  }
  return 0;
}

int setNameX(Globals* g, SignalRec* s, int graph, int k, int redraw) {
  if (!IsInstance(g) || !validGraph(graph) || k < 0 || k >= slotsInUse(g->graphs[graph])) return -1;
  GraphRec& gr = g->graphs[graph];
  GraphSlot& slot = gr.slots[k];
  if (!s || slot.signal != s) return -1;
  const int gp = gr.gpPanel;
  if (slot.nameTag > 0) {
    ui::setCtrlAttribute(gp, slot.nameTag, ui::ATTR_LABEL_TEXT, std::string(s->name));
    ui::setCtrlAttribute(gp, slot.nameTag, ui::ATTR_LABEL_COLOR, s->colour);
  }
  const ToolItem& name = slot.slotToolbar[SLOT_TB_NAME];
  if (name.toolbar > 0) ui::setCtrlVal(name.valuePanel, name.valueCtrl, std::string(s->name));
  const ToolItem& colour = slot.slotToolbar[SLOT_TB_COLOUR];
  if (colour.toolbar > 0) toolbar::setItemVal(colour.toolbar, colour.position, s->colour);
  if (s->kind == SIGNAL_CHANNEL && g->armPanel > 0 && s->chButton > 0)
    setCtrlColours(g, s->chButton, s->colour, s->colour | 0xC0C0C0);
  if (const int p = sgPoolIndex(g, s); p >= 0 && gr.pkPanel > 0)
    ui::setCtrlAttribute(gr.pkPanel, kPkLabel[p], ui::ATTR_TEXT_COLOR, s->colour);
  if (slot.posHandle > 0) {
    ui::setCtrlAttribute(gp, slot.posHandle, ui::ATTR_BACK_COLOR, s->colour);
    // The handle shows no text: assistive technology names it by its signal.
    ui::setCtrlAttribute(gp, slot.posHandle, ui::ATTR_ACCESSIBLE_NAME,
                         std::string(inLanguage(g, "Положение ", "Position ")) + s->name);
  }
  sgRenameMenus(g, s);
  if (redraw) grRefresh(g, graph, s);
  return 0;
}

void sgMarkCursorLists(Globals* g, int graph) {
  if (!IsInstance(g) || !validGraph(graph)) return;
  const GraphRec& gr = g->graphs[graph];
  const int pk = gr.pkPanel;
  if (pk <= 0) return;
  for (int list : {gp_uir::PK_RADIOGROUP1, gp_uir::PK_RADIOGROUP2}) {
    // Seven items, one per pool entry and "Экран", made at the first use.
    int items = 0;
    if (ui::getNumListItems(pk, list, items) < 0) continue;
    for (int i = items; i < kListItems; ++i) ui::insertListItem(pk, list, -1, "", i);
    if (slotsInUse(gr) == 0) {
      markOnly(pk, list, kScreenItem);
      continue;
    }
    // The lists hold one mark: of the signals on a graph, the one marked
    // last in this order stays marked.
    for (int k : kMarkOrder) {
      const SignalRec* s = &g->signalPool[0][0] + k;
      if (live(g, s) && s->onGraph) markOnly(pk, list, k);
    }
  }
}

void sgGreyButton(Globals* g, const SignalRec* s) {
  if (!IsInstance(g) || !s || g->armPanel <= 0 || s->chButton <= 0) return;
  setButton(g, s, 0);
  setCtrlColours(g, s->chButton, CH_GREY_ON, CH_GREY_OFF);
}

int sgDel(Globals* g, int graph, int k) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  GraphRec& gr = g->graphs[graph];
  const int count = slotsInUse(gr);
  if (k < 0 || k >= count || !gr.slots[k].signal) return -1;
  GraphSlot& slot = gr.slots[k];
  SignalRec* s = slot.signal;
  const int pool = sgPoolIndex(g, s);
  // 1. Its plots and controls go.
  sgSaveMenu(g, graph, s, 0);
  grDelete(g, graph, k);
  if (slot.paramPanel > 0) ui::discardPanel(slot.paramPanel);
  if (slot.posHandle > 0) ui::discardCtrl(gr.gpPanel, slot.posHandle);
  if (slot.nameTag > 0) ui::discardCtrl(gr.gpPanel, slot.nameTag);
  slot.paramPanel = slot.posHandle = slot.nameTag = 0;
  slot.formulaPanels[0] = slot.formulaPanels[1] = 0;
  s->slotNo[graph] = 0;
  // On a graph while a slot on another graph is left.
  s->onGraph = hasSlot(s) ? 1 : 0;
  if (pool >= 0 && gr.pkPanel > 0) ui::setCtrlAttribute(gr.pkPanel, kPkLabel[pool], ui::ATTR_TEXT_COLOR, kNoSlotColour);
  // 2. Leaving its home graph: its files and its menus go; a file or
  // computed signal ends.
  const bool channel = s->kind == SIGNAL_CHANNEL;
  if (graph == s->homeGraph) {
    dtClose(g, s);
    sgDelMenus(g, s);
    if (!channel) scDelete(g, s);
  }
  // 3. A channel leaving the time graph.
  if (channel && graph == GRAPH_TIME) {
    oscDelCh(g, s);
    sgGreyButton(g, s);
  }
  // 4. The later slots move up.
  for (int i = k; i + 1 < count; ++i) {
    gr.slots[i] = gr.slots[i + 1];
    if (gr.slots[i].signal) gr.slots[i].signal->slotNo[graph] = i + 1;
  }
  gr.slots[count - 1] = GraphSlot{};
  gr.slotCount = count - 1;
  // The selection keeps to its slot.
  if (g->selGraph == graph && g->selSlot > k) --g->selSlot;
  if (g->selGraph == graph && g->selSlot >= gr.slotCount) g->selSlot = std::max(0, gr.slotCount - 1);
  sgMarkCursorLists(g, graph);
  return 0;
}

int sgDelete(Globals* g, int graph, SignalRec* s) {
  if (!IsInstance(g) || !validGraph(graph)) return -1;
  // A signal leaves the other graphs before its home graph, where it may end.
  auto removeFrom = [&](int from) {
    GraphRec& gr = g->graphs[from];
    for (int k = slotsInUse(gr) - 1; k >= 0; --k) {
      SignalRec* t = gr.slots[k].signal;
      if (!t || (s && t != s)) continue;
      if (from == graph || t->homeGraph == graph) sgDel(g, from, k);
    }
  };
  for (int other = 0; other <= GRAPH_HISTOGRAM; ++other)
    if (other != graph) removeFrom(other);
  removeFrom(graph);
  for (int i = 0; i <= GRAPH_HISTOGRAM; ++i) sgSetPosName(g, i);
  return 0;
}

// ---- menus and pickers ----

int sgFindMenuItem(Globals* g, int bar, int menu, int afterItem, const SignalRec* s, int* insertBefore) {
  if (insertBefore) *insertBefore = -1;
  std::vector<int> entries;
  if (ui::getMenuEntries(bar, menu, entries) < 0) return 0;
  bool after = afterItem <= 0;
  for (int e : entries) {
    if (!after) {
      after = e == afterItem;
      continue;
    }
    void* data = ui::menuItemCallbackData(bar, e);
    if (data == s) return e;
    const int p = sgPoolIndex(g, data);
    if (insertBefore && *insertBefore == -1 && p > sgPoolIndex(g, s)) *insertBefore = e;
  }
  return 0;
}

int sgFindListIndex(Globals* g, int panel, int ctrl, const SignalRec* s, int* insertAt) {
  if (insertAt) *insertAt = -1;
  int n = 0;
  if (ui::getNumListItems(panel, ctrl, n) < 0) return -1;
  const int want = sgPoolIndex(g, s);
  for (int i = 0; i < n; ++i) {
    ui::Value v;
    if (ui::getValueFromIndex(panel, ctrl, i, v) < 0 || !std::holds_alternative<int>(v)) continue;
    const int p = std::get<int>(v);
    if (p == want) return i;
    if (insertAt && *insertAt == -1 && p > want) *insertAt = i;
  }
  return -1;
}

int sgAddMenus(Globals* g, int graph, SignalRec* s) {
  if (!IsInstance(g) || !validGraph(graph) || !live(g, s)) return -1;
  // Every graph's signal menu lists the signal.
  for (int gr = 0; gr <= GRAPH_HISTOGRAM; ++gr) {
    const int bar = addMenuBar(g, gr);
    if (bar <= 0) continue;
    int before = -1;
    if (sgFindMenuItem(g, bar, kChannelsMenu, addMenuFixedEnd(gr), s, &before) == 0)
      ui::newMenuItem(bar, kChannelsMenu, s->label, before, MADDCallback, s);
  }
  if (graph != GRAPH_TIME) return 0;
  for (ToolItem* it : pickers(g)) {
    int at = -1;
    if (sgFindListIndex(g, it->valuePanel, it->valueCtrl, s, &at) < 0)
      ui::insertListItem(it->valuePanel, it->valueCtrl, at, s->name, sgPoolIndex(g, s));
  }
  if (s->kind == SIGNAL_CHANNEL) {
    // The generator's mode and connection boxes, both at 0, and the mode
    // applied again.
    ToolItem& mode = g->tbGnr[GNR_TB_MODE];
    ToolItem& connection = g->tbGnr[GNR_TB_CONNECTION];
    for (ToolItem* it : {&mode, &connection}) {
      it->enabled = 1;
      tbSetNum(it);
      if (it->valuePanel > 0) ui::setCtrlVal(it->valuePanel, it->valueCtrl, 0);
    }
    if (mode.valuePanel > 0) MGnrCallback(mode.valuePanel, mode.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  }
  return 0;
}

int sgDelMenus(Globals* g, SignalRec* s) {
  if (!IsInstance(g) || sgPoolIndex(g, s) < 0) return -1;
  for (int gr = 0; gr <= GRAPH_HISTOGRAM; ++gr) {
    const int bar = addMenuBar(g, gr);
    if (const int item = menuItemOf(g, bar, kChannelsMenu, addMenuFixedEnd(gr), s)) ui::discardMenuItem(bar, item);
  }
  const int save = saveMenuBar(g);
  if (const int item = menuItemOf(g, save, kChannelsMenu, gp_uir::MSAVE_CH_ALL, s)) ui::discardMenuItem(save, item);
  for (ToolItem* it : pickers(g)) {
    const int i = sgFindListIndex(g, it->valuePanel, it->valueCtrl, s, nullptr);
    if (i < 0) continue;
    int current = -1;
    ui::getCtrlIndex(it->valuePanel, it->valueCtrl, current);
    ui::deleteListItem(it->valuePanel, it->valueCtrl, i, 1);
    int left = 0;
    ui::getNumListItems(it->valuePanel, it->valueCtrl, left);
    if (current == i && left > 0) ui::setCtrlIndex(it->valuePanel, it->valueCtrl, 0);
  }
  signalRingsForget(g, s);
  return 0;
}

int sgRenameMenus(Globals* g, SignalRec* s) {
  if (!IsInstance(g) || sgPoolIndex(g, s) < 0) return -1;
  const std::string label = s->label;
  auto rename = [&](int bar, int menu, int after) {
    if (const int item = menuItemOf(g, bar, menu, after, s))
      ui::setMenuBarAttribute(bar, item, ui::ATTR_ITEM_NAME, label);
  };
  for (int gr = 0; gr <= GRAPH_HISTOGRAM; ++gr) rename(addMenuBar(g, gr), kChannelsMenu, addMenuFixedEnd(gr));
  rename(saveMenuBar(g), kChannelsMenu, gp_uir::MSAVE_CH_ALL);
  const int add = addMenuBar(g, GRAPH_TIME);
  rename(add, realMenu(add), 0);
  for (ToolItem* it : pickers(g))
    if (const int i = sgFindListIndex(g, it->valuePanel, it->valueCtrl, s, nullptr); i >= 0)
      ui::replaceListItem(it->valuePanel, it->valueCtrl, i, s->name, sgPoolIndex(g, s));
  return 0;
}

int sgSaveMenu(Globals* g, int graph, SignalRec* s, int on) {
  if (!IsInstance(g) || !validGraph(graph) || sgPoolIndex(g, s) < 0) return -1;
  const int bar = addMenuBar(g, graph);
  if (const int item = menuItemOf(g, bar, kChannelsMenu, addMenuFixedEnd(graph), s))
    ui::setMenuBarAttribute(bar, item, ui::ATTR_CHECKED, on ? 1 : 0);
  if (graph != GRAPH_TIME) return 0;
  if (s->kind == SIGNAL_CHANNEL)
    if (const int item = menuItemOf(g, bar, realMenu(bar), 0, s))
      ui::setMenuBarAttribute(bar, item, ui::ATTR_CHECKED, on ? 1 : 0);
  // The save menu: one item per signal of the time graph, after "Сохранить
  // все сигналы", which is dimmed while there is none.
  const int save = saveMenuBar(g);
  if (save <= 0) return 0;
  int before = -1;
  const int item = sgFindMenuItem(g, save, kChannelsMenu, gp_uir::MSAVE_CH_ALL, s, &before);
  if (on && item == 0) ui::newMenuItem(save, kChannelsMenu, s->label, before, MSAVECallback, s);
  if (!on && item != 0) ui::discardMenuItem(save, item);
  std::vector<int> entries;
  ui::getMenuEntries(save, kChannelsMenu, entries);
  const auto all = std::find(entries.begin(), entries.end(), int(gp_uir::MSAVE_CH_ALL));
  const bool signalsLeft = all != entries.end() && std::next(all) != entries.end();
  ui::setMenuBarAttribute(save, gp_uir::MSAVE_CH_ALL, ui::ATTR_DIMMED, signalsLeft ? 0 : 1);
  return 0;
}

// ---- callbacks ----

int CHCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  SignalRec* s = nullptr;
  for (int i = 0; i < g->kindCount[SIGNAL_CHANNEL]; ++i)
    if (g->kindList[SIGNAL_CHANNEL][i]->chButton == control) s = g->kindList[SIGNAL_CHANNEL][i];
  if (!s) return 0;
  GraphRec& time = g->graphs[GRAPH_TIME];
  int off = 0, pressed = 0;
  ui::getCtrlAttribute(panel, control, ATTR_OFF_COLOR, off);
  ui::getCtrlVal(panel, control, pressed);
  if (off == CH_GREY_OFF) {
    // 1. A channel that is not shown comes onto the time graph.
    if (slotOf(g, GRAPH_TIME, s) < 0) sgCreate(g, GRAPH_TIME, s);
    ui::setCtrlVal(panel, control, 0);
  } else if (pressed) {
    // 2. Its parameter window opens; the other channels' close.
    dimRange(g, 0);
    for (int i = 0; i < slotsInUse(time); ++i) {
      GraphSlot& slot = time.slots[i];
      SignalRec* t = slot.signal;
      if (!t || t->kind != SIGNAL_CHANNEL) continue;
      if (t == s) {
        if (slot.paramPanel > 0) {
          ui::setPanelPos(slot.paramPanel, kPqButtonTop + kPqPitch * i, kPqButtonLeft);
          ui::displayPanel(slot.paramPanel);
        }
        g->selGraph = GRAPH_TIME;
        g->selSlot = i;
        grRefresh(g, GRAPH_TIME, s);
      } else {
        setButton(g, t, 0);
        if (slot.paramPanel > 0) ui::hidePanel(slot.paramPanel);
      }
    }
  } else {
    // 3. Released: the channel leaves every graph.
    dimRange(g, 1);
    sgDelete(g, GRAPH_TIME, s);
  }
  setRange(g, GRAPH_TIME, std::max(0, slotOf(g, GRAPH_TIME, s)));
  return 0;
}

int ARMXCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  const int graph = GetGraphs(g, panel);
  if (!validGraph(graph)) return 0;
  GraphRec& gr = g->graphs[graph];
  int k = -1;
  for (int i = 0; i < slotsInUse(gr); ++i)
    if (gr.slots[i].nameTag == control) k = i;
  if (k < 0 || !gr.slots[k].signal) return 0;
  SignalRec* s = gr.slots[k].signal;
  GraphSlot& slot = gr.slots[k];
  if (slot.paramPanel > 0) {
    ui::setPanelPos(slot.paramPanel, kPqTagTop + kPqPitch * k, kPqTagLeft);
    ui::displayPanel(slot.paramPanel);
  }
  g->selGraph = graph;
  g->selSlot = k;
  grRefresh(g, graph, s);
  const bool timeChannel = graph == GRAPH_TIME && s->kind == SIGNAL_CHANNEL;
  if (timeChannel) {
    setButton(g, s, 1);
    dimRange(g, 0);
  }
  for (int i = 0; i < slotsInUse(gr); ++i) {
    if (i == k) continue;
    if (gr.slots[i].paramPanel > 0) ui::hidePanel(gr.slots[i].paramPanel);
    const SignalRec* t = gr.slots[i].signal;
    if (graph == GRAPH_TIME && t && t->kind == SIGNAL_CHANNEL) setButton(g, t, 0);
  }
  return 0;
}

int sgDrvrCallback(int panel, int control, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_DRAG && event != ui::EVENT_DROP && event != ui::EVENT_DROPPED) return 0;
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  // The drag works on the time graph's slots. The other graphs' handles
  // move nothing: their control ids may be those of time-graph handles.
  GraphRec& gr = g->graphs[GRAPH_TIME];
  const int gp = gr.gpPanel;
  if (event == ui::EVENT_DRAG) {
    drag.slot = -1;
    for (int i = 0; i < slotsInUse(gr) && panel == gp; ++i)
      if (gr.slots[i].posHandle == control) drag.slot = i;
    return 0;
  }
  if (panel != gp) return 0;
  const int k = drag.slot;
  if (k < 0 || k >= slotsInUse(gr) || !gr.slots[k].signal) return 0;
  GraphSlot& slot = gr.slots[k];
  SignalRec* s = slot.signal;
  int offset = 0;
  if (!pointerOffset(g, gp, offset)) return 0;
  slot.vOffset = offset;
  deleteDragMarks(gp);
  if (event == ui::EVENT_DROP) {
    // The new level: the signal's name at the left of the visible window
    // and a line across it.
    const GraphAxis& ax = g->config.axes[GRAPH_TIME];
    const auto [left, right] = visibleWindow(gr, ax);
    const double y = offset * gr.yUnit;
    const int text = ui::plotText(gp, gp_uir::GP_GRAPH, left, y, s->name, GRAPH_FONT, s->colour, g->config.graphColour);
    const int line = ui::plotLine(gp, gp_uir::GP_GRAPH, left, y, right, y, s->colour);
    drag.text = text > 0 ? text : 0;
    drag.line = line > 0 ? line : 0;
    ui::refreshGraph(gp, gp_uir::GP_GRAPH);
  } else {
    grRefresh(g, GRAPH_TIME, s);
    drag.slot = -1;
  }
  return 0;
}

int ARMCCallback(int tb, int position, int event, void* callbackData, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetTBarGlobals(callbackData, tb);
  if (!g) return 0;
  // The trigger toolbar's impedance pair: 1 for 1 MΩ, 0 for 50 Ω, kept in
  // the first item; the chosen button inactive, the other active.
  ToolItem& oneMeg = g->tbTrigger[TRG_IMPEDANCE_1M];
  ToolItem& fifty = g->tbTrigger[TRG_IMPEDANCE_50];
  if (tb > 0 && tb == oneMeg.toolbar && (position == oneMeg.position || position == fifty.position)) {
    oneMeg.value = position == oneMeg.position ? 1 : 0;
    oneMeg.shown = oneMeg.value ? 0 : 1;
    fifty.shown = oneMeg.value ? 1 : 0;
    tbSetPos(g->tbTrigger, 35);
    g->settingsDirty = 1;
    return 0;
  }
  int graph = 0, k = 0, row = 0;
  if (!findToolSlot(g, tb, position, graph, k, row)) return 0;
  GraphSlot& slot = g->graphs[graph].slots[k];
  SignalRec* s = slot.signal;
  if (!s) return 0;
  ToolItem& it = slot.slotToolbar[row];
  switch (row) {
    case SLOT_TB_NAME: {
      std::string typed;
      ui::getCtrlVal(it.valuePanel, it.valueCtrl, typed);
      sgSetName(s, typed.c_str());
      showNameEverywhere(g, s, 0);
      return 0;
    }
    case SLOT_TB_COLOUR:
      s->colour = itemValue(it) & 0xFFFFFF;
      showNameEverywhere(g, s, 1);
      return 0;
    case SLOT_TB_SHOWN:
      it.value = itemValue(it) ? 1 : 0;
      slot.shown = it.value;
      slot.plots[0].on = it.value;
      if (slot.shown)
        grRefresh(g, graph, s);
      else
        grDelete(g, graph, k);
      return 0;
    default: break;
  }
  if (s->kind == SIGNAL_CHANNEL && s->channel && (row == SLOT_TB_CLOSED || row == SLOT_TB_OPEN)) {
    s->channel->coupling = row == SLOT_TB_CLOSED ? 0 : 1;
    showCoupling(slot, s->channel->coupling);
    g->settingsDirty = 1;
  } else if (s->kind == SIGNAL_COMPUTED && row == SLOT_TB_EDITOR) {
    it.value = itemValue(it) ? 1 : 0;
    if (slot.paramPanel > 0)
      ui::setPanelSize(slot.paramPanel, kEditorBaseHeight + kEditorRowsHeight * it.value, kEditorWidth);
  } else if (s->kind == SIGNAL_COMPUTED && row == SLOT_TB_BUILD) {
    const OperatorOperation operation(g, [=] { ARMCCallback(tb, position, event, callbackData, 0, 0); });
    if (operation.taken) afterStart(g, s);
  }
  return 0;
}
