#include "data/assembly.h"

#include <cstdio>
#include <string>
#include <vector>

#include "data/dialogs.h"
#include "data/language.h"
#include "data/startup.h"
#include "data/tool_tables.h"
#include "data/toolbars.h"
#include "gp/cursors.h"
#include "gp/measure.h"
#include "gp/gp.h"
#include "gp/graph_geometry.h"
#include "gp/signal_files.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "localize/localize.h"
#include "test.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/ui.h"

namespace {

// Every strip's text size and background picture.
constexpr int kStripSize = 17;
constexpr int kStripBackground = gp_uir::IMAGES_OSN2;
// Pixels kept free at the top: the main window's menu bar, a graph
// window's toolbar, the generator window's toolbar.
constexpr int kMainInset = 28;
constexpr int kGraphInset = 27;
constexpr int kGeneratorInset = 24;
// The main window's size when it opens.
constexpr int kMainHeight = 800;
constexpr int kMainWidth = 1280;
// The smallest the operator may make it: as wide as the trigger toolbar's
// row of run, source and reference items (578 pixels) beside the control
// panel with its scroll bar, and as high as the time graph's column of
// tools with a function window under it. The control panel scrolls where
// the window is lower than it.
constexpr int kMainMinHeight = 480;
constexpr int kMainMinWidth = 720;
// The trigger toolbar window holds its two strips.
constexpr int kTriggerHeight = 2 * toolbar::STRIP_HEIGHT;
// The time graph's toolbar host; the progress text and slide stand to its
// right, in the same band.
constexpr int kTimeToolbarWidth = 480;
constexpr int kProgressTextWidth = 150;
constexpr int kProgressSlideWidth = 100;
// Cursor records: colours of cursors 1 and 2, the cross-hair style they
// start with.
constexpr int kCursorColour[2] = {0xFF0066, 0x0099FF};
constexpr int kCrossStyle = 4;
// The spectrum range box takes any value the module can give.
constexpr double kSpectrumRangeLimit = 1e14;
// The channel buttons on ARM: left, top of the first, pitch.
constexpr int kChannelButtonLeft = 52;
constexpr int kChannelButtonTop = 403;
constexpr int kChannelButtonPitch = 20;
// The cursor-binding window's height; its width is the one its panel is
// laid out for (cursorWindowWidth).
constexpr int kCursorWindowHeight = 133;
// The time graph holds at most this many slots for a parameter window's
// close to release its channel.
constexpr int kQCloseSlotLimit = 6;

// The node the next assembly fails to make (-1: none) and the nodes it made.
int failingNode = -1;
int nodesMade = 0;

const ToolItem* rowsOf(const char* table, int first = 0) { return toolTable(table).rows.data() + first; }


// A node of the instance's tree; nullptr when it cannot be made.
BasePanel* makeNode(Globals* g, BasePanel* parent, int uirPanel, int kind, int height, int width, double weight,
                    int visible, int closeTemplate, int* panelOut) {
  // Docked windows have no title bar; floating ones and the root have one.
  const int titleBar = !parent || kind == BP_FLOATING ? 1 : 0;
  if (nodesMade++ == failingNode) bp_failNextCreate();
  return bp_createBP(g, g->bpRoot, parent, uirPanel, kind, -1, height, width, weight, visible, g->imagesPanel,
                     closeTemplate, g->language, titleBar, panelOut);
}

// The width of the cursor-binding window: its panel's, wide enough for
// its title and for the two lists with their labels.
int cursorWindowWidth() {
  for (const ui::PanelDef& p : gp_uir::resource().panels)
    if (p.constant == "PCRS") return p.width;
  return 0;
}

// A floating window's stored place inside its parent, where it shows.
void placeFloating(BasePanel* n, int top, int left) {
  n->top = top;
  n->left = left;
  ui::setPanelPos(n->panel, top, left);
}

// The strips of a template table on a host in the window's top band. A
// host given no size is as high as its strips; its width follows the
// window (the tree widens it up to the close button).
int loadStrips(Globals* g, ToolItem* items, const char* table, int first, int count, int hostId, int parent,
               int height, int width, int mode) {
  const int host =
      tbLoad(g, items, rowsOf(table, first), count, kStripBackground, hostId, parent, height, width, mode, kStripSize);
  if (host <= 0) return host;
  ui::setPanelPos(host, 0, 0);
  if (height == 0 || width == 0) {
    std::vector<int> strips;
    ui::getChildPanels(host, strips);
    int current = 0;
    ui::getPanelAttribute(host, ui::ATTR_WIDTH, current);
    ui::setPanelSize(host, int(strips.size()) * toolbar::STRIP_HEIGHT, current);
  }
  return host;
}

// The close control Q of a parameter window stands at its top right.
void placeCloseControl(int panel, int ctrl) {
  int width = 0, button = 0;
  ui::getPanelAttribute(panel, ui::ATTR_WIDTH, width);
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_WIDTH, button);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_TOP, 0);
  ui::setCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, width - button);
}

// A parameter window: a floating PQ with its strips and its close control.
BasePanel* loadParamWindow(Globals* g, BasePanel* parent, int height, int width, int top, int left, int* panelOut,
                           ToolItem* items, const char* table, int count, int hostHeight, int hostWidth) {
  BasePanel* n = makeNode(g, parent, gp_uir::PQ, BP_FLOATING, height, width, 1.0, 0, 0, panelOut);
  if (!n) return nullptr;
  placeFloating(n, top, left);
  ui::setPanelSize(n->panel, height, width);
  loadStrips(g, items, table, 0, count, gp_uir::TOOL, n->panel, hostHeight, hostWidth, 0);
  placeCloseControl(n->panel, gp_uir::PQ_Q);
  return n;
}

// The resource's own EXIT of a window that gets a close button: it calls
// back with no node and so does nothing; the close button at the window's
// top right closes it.
void hideOwnExit(int panel, int ctrl) { ui::setCtrlAttribute(panel, ctrl, ui::ATTR_VISIBLE, 0); }

void setFunctionWindow(Globals* g, int index, BasePanel* n) {
  g->fnNode[index] = n;
  g->fnShown[index] = 0;
}

// The instance's node whose panel this is, or nullptr.
BasePanel* nodeOf(Globals* g, int panel) {
  void* data = ui::panelCallbackData(panel);
  return bp_owner(data) == g ? static_cast<BasePanel*>(data) : nullptr;
}

// Hides a window of the tree through its node, any other panel directly.
void hideWindow(Globals* g, int panel) {
  if (BasePanel* n = nodeOf(g, panel))
    bp_hideBP(n);
  else
    ui::hidePanel(panel);
}

// A docked window without a title bar keeps its title in the resource, in
// the instance's language, as its panel's title: nothing draws it, and it is
// the name the window has for assistive technology.
void keepTitle(Globals* g, BasePanel* n, int uirPanel) {
  if (!n || !n->title.empty()) return;
  std::string title;
  for (const ui::PanelDef& p : gp_uir::resource().panels)
    if (p.number == uirPanel) {
      title = p.title;
      localize::Texts english;
      if (g->language != 0 && localize::readLanguageFile(tbLanguageFile(), english) == localize::LOC_OK)
        if (const std::string* t = english.title(p.constant)) title = *t;
    }
  const auto first = title.find_first_not_of(' ');
  title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(' ') - first + 1);
  n->title = title;
  ui::setPanelAttribute(n->panel, ui::ATTR_TITLE, title);
}

// A function window with its strips (mode 0) in the top band.
BasePanel* loadFunctionWindow(Globals* g, BasePanel* parent, int uirPanel, int kind, int height, int width,
                              double weight, int visible, int closeTemplate, int* panelOut, ToolItem* items,
                              const char* table, int count, int hostId, int hostHeight, int hostWidth) {
  BasePanel* n = makeNode(g, parent, uirPanel, kind, height, width, weight, visible, closeTemplate, panelOut);
  if (!n) return nullptr;
  keepTitle(g, n, uirPanel);
  n->toolbarPanel = loadStrips(g, items, table, 0, count, hostId, n->panel, hostHeight, hostWidth, 0);
  return n;
}

}  // namespace

void gpFailNode(int node) { failingNode = node; }

Globals* menuInstance(int menuBar) {
  void* data = ui::menuItemCallbackData(menuBar, gp_uir::MENU_FILE_PRINT);
  return IsInstance(data) ? static_cast<Globals*>(data) : nullptr;
}

int gpLoad(Globals* g) {
  if (!IsInstance(g) || g->bpRoot) return -1;
  nodesMade = 0;
  struct Once {
    ~Once() { failingNode = -1; }
  } once;
  if (g->imagesPanel <= 0 || !ui::panelExists(g->imagesPanel))
    g->imagesPanel = LoadPanelInLanguage(g, 0, gp_uir::IMAGES);

  // 1. The root on MAIN, at the size the window opens with.
  BasePanel* root = makeNode(g, nullptr, gp_uir::MAIN, BP_SIDE_BY_SIDE, 0, 0, 1.0, 1, gp_uir::IMAGES_EXIT,
                             &g->mainPanel);
  if (!root) return -1;
  g->bpRoot = root;
  {
    // Not heard by the tree: the root takes the size itself.
    ui::setPanelSizeQuietly(g->mainPanel, kMainHeight, kMainWidth);
    root->height = kMainHeight;
    root->width = kMainWidth;
    ui::setPanelAttribute(g->mainPanel, ui::ATTR_MIN_HEIGHT, kMainMinHeight);
    ui::setPanelAttribute(g->mainPanel, ui::ATTR_MIN_WIDTH, kMainMinWidth);
  }

  // 2. The menu bar; its item "Печать" calls back with the instance.
  const int bar = LoadMenuBarInLanguage(g, g->mainPanel, gp_uir::MENU);
  g->mainMenuBar = bar;
  if (bar > 0)
    if (const int print = ui::menuItemId(bar, "MENU_FILE_PRINT"); print > 0)
      ui::installMenuCallback(bar, print, ui::menuItemCallback(bar, print), g);

  // 3. ABOUT, with the instance as its callback data.
  g->aboutPanel = LoadPanelInLanguage(g, 0, gp_uir::ABOUT);
  if (g->aboutPanel > 0) ui::installPanelCallback(g->aboutPanel, ui::panelCallback(g->aboutPanel), g);

  // 4.
  root->topInset = kMainInset;

  // 5. The stacked container, then the control panel (it keeps its width).
  BasePanel* stack = makeNode(g, root, 0, BP_STACKED, 0, 0, 1.0, 1, 0, nullptr);
  if (!stack) return -1;
  g->bpArm = makeNode(g, root, gp_uir::ARM, BP_PLAIN, 1, 1, 0.27, 1, 0, &g->armPanel);
  if (!g->bpArm) return -1;
  keepTitle(g, g->bpArm, gp_uir::ARM);
  // Its controls scroll where the window is lower than they reach.
  ui::setPanelAttribute(g->armPanel, ui::ATTR_SCROLL_BARS, 1);

  // 6. The time graph.
  if (grLoad(g, GRAPH_TIME, stack, BP_PLAIN, 1.0, 1, 0) != 0) return -1;
  grSize(g, GRAPH_TIME);
  ui::displayPanel(g->mainPanel);

  // 7., 8. The function windows, hidden, each with its close button.
  g->bpFunc = makeNode(g, stack, gp_uir::TOOL, BP_SIDE_BY_SIDE, 0, 0, 0.6, 0, 0, nullptr);
  if (!g->bpFunc) return -1;
  BasePanel* fn = g->bpFunc;
  const int close = gp_uir::IMAGES_EXIT;
  if (grLoad(g, GRAPH_SPECTRUM, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 ||
      grLoad(g, GRAPH_HISTOGRAM, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 ||
      gpLoadMSR(g, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 || gpLoadIMP(g, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 ||
      gpLoadTMP(g, fn, BP_PLAIN, 1.0, 0, close) != 0 || gpLoadGNR(g, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 ||
      gpLoadTST(g, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0 || gpLoadLOG(g, fn, BP_SIDE_BY_SIDE, 1.0, 0, close) != 0)
    return -1;

  // 9., 10.
  if (gpLoadTRG(g, stack, BP_PLAIN, 1.2, 1, 0) != 0) return -1;
  bp_setPosBP(root);

  // 11. The time graph's toolbar host.
  GraphRec& time = g->graphs[GRAPH_TIME];
  if (time.toolbar[GRAPH_TB_ADD].toolbar > 0)
    toolbar::setAttribute(time.toolbar[GRAPH_TB_ADD].toolbar, toolbar::TB_ATTR_MARK, 1);
  g->toolbarPanel0 = time.windowNode->toolbarPanel;
  ui::setPanelSize(g->toolbarPanel0, toolbar::STRIP_HEIGHT, kTimeToolbarWidth);

  // 12.
  chLoad(g);
  gpInit(g);
  return 0;
}

int grLoad(Globals* g, int graph, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g) || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return -1;
  GraphRec& gr = g->graphs[graph];
  BasePanel* n = makeNode(g, parent, gp_uir::GP, kind, 0, 0, weight, visible, closeTemplate, &gr.gpPanel);
  if (!n) return -1;
  gr.windowNode = n;
  const int gp = gr.gpPanel;

  // The graph's toolbar; its first item's tip is the window's title.
  n->toolbarPanel =
      loadStrips(g, gr.toolbar, "armgm_c", GRAPH_TB_ROWS * graph, GRAPH_TB_ROWS, gp_uir::TOOL, gp, 0, 0, 0);
  n->title = inLanguage(g, gr.toolbar[GRAPH_TB_TITLE].tipRu.c_str(), gr.toolbar[GRAPH_TB_TITLE].tipEn.c_str());
  ui::setPanelAttribute(gp, ui::ATTR_TITLE, n->title);
  n->topInset = kGraphInset;

  if (graph == GRAPH_TIME) {
    gr.hstNode = makeNode(g, n, gp_uir::HST, BP_FLOATING, 144, 216, 1.0, 0, 0, &gr.hstPanel);
    if (!gr.hstNode) return -1;
    placeFloating(gr.hstNode, 45, 300);
    ui::installCtrlCallback(gr.hstPanel, gp_uir::HST_EXIT, bp_ClosePanelCallback, gr.hstNode);
    const int column = loadStrips(g, gr.tools, "armgr_c", 0, 9, gp_uir::TOOL, gp, 2105, 29, 2);
    ui::setPanelPos(column, kGraphInset, 0);
    ui::setGraphCursor(gp, gp_uir::GP_GRAPH, 1, 0, 0);
    ui::setGraphCursor(gp, gp_uir::GP_GRAPH, 2, 0, 0);
    // Graph texts stand on the time graph's plot colour.
    int plotColour = 0;
    if (ui::getCtrlAttribute(gp, gp_uir::GP_GRAPH, ui::ATTR_PLOT_BGCOLOR, plotColour) == 0)
      g->config.graphColour = plotColour;
    g->mfuncMenuBar = gr.toolbar[GRAPH_TB_FUNCTIONS].menuHandle;
    // The progress text and slide, in the toolbar band to the right of the
    // toolbar; they show while a long operation runs.
    const int left = kTimeToolbarWidth + 4;
    ui::setCtrlAttribute(gp, gp_uir::GP_TEXT, ui::ATTR_TOP, 4);
    ui::setCtrlAttribute(gp, gp_uir::GP_TEXT, ui::ATTR_LEFT, left);
    ui::setCtrlAttribute(gp, gp_uir::GP_TEXT, ui::ATTR_WIDTH, kProgressTextWidth);
    ui::setCtrlAttribute(gp, gp_uir::GP_SLIDE, ui::ATTR_TOP, 4);
    ui::setCtrlAttribute(gp, gp_uir::GP_SLIDE, ui::ATTR_LEFT, left + kProgressTextWidth + 4);
    ui::setCtrlAttribute(gp, gp_uir::GP_SLIDE, ui::ATTR_WIDTH, kProgressSlideWidth);
  }
  // Only the time graph shows progress.
  ui::setCtrlAttribute(gp, gp_uir::GP_TEXT, ui::ATTR_VISIBLE, 0);
  ui::setCtrlAttribute(gp, gp_uir::GP_SLIDE, ui::ATTR_VISIBLE, 0);

  if (graph == GRAPH_SPECTRUM) {
    // The spectrum's column has no "Отмена сдвига по Y" (its own copy; the
    // table stays as it is).
    std::vector<ToolItem> column(rowsOf("armgr_c"), rowsOf("armgr_c") + 8);
    column[TOOL_OFFSETS_RESET].shown = 0;
    const int host =
        tbLoad(g, gr.tools, column.data(), 8, kStripBackground, gp_uir::TOOL, gp, 165, 29, 2, kStripSize);
    ui::setPanelPos(host, kGraphInset, 0);
    setFunctionWindow(g, 0, n);
    const ToolItem& range = gr.toolbar[GRAPH_TB_SPECTRUM_RANGE];
    ui::setCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_NO_FOCUS, 1);
    ui::setCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_SHOW_INCDEC_ARROWS, 0);
    ui::setCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_MIN_VALUE, -kSpectrumRangeLimit);
    ui::setCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_MAX_VALUE, kSpectrumRangeLimit);
  }
  if (graph == GRAPH_HISTOGRAM) {
    // The histogram has no scroll bars: their arrows and frames stay hidden.
    for (int ctrl : {gp_uir::GP_STARTH, gp_uir::GP_STARTH2, gp_uir::GP_ENDH, gp_uir::GP_ENDH2, gp_uir::GP_STARTW,
                     gp_uir::GP_STARTW2, gp_uir::GP_ENDW, gp_uir::GP_ENDW2, gp_uir::GP_SH, gp_uir::GP_SH2,
                     gp_uir::GP_EH, gp_uir::GP_EH2, gp_uir::GP_SW, gp_uir::GP_SW2, gp_uir::GP_EW, gp_uir::GP_EW2})
      ui::setCtrlAttribute(gp, ctrl, ui::ATTR_VISIBLE, 0);
    setFunctionWindow(g, 1, n);
  }
  return crLoad(g, graph);
}

int crLoad(Globals* g, int graph) {
  if (!IsInstance(g) || graph < GRAPH_TIME || graph > GRAPH_HISTOGRAM) return -1;
  GraphRec& gr = g->graphs[graph];
  gr.pcrsNode = makeNode(g, gr.windowNode, gp_uir::PCRS, BP_FLOATING, kCursorWindowHeight, cursorWindowWidth(), 1.0,
                         0, 0, &gr.pcrsPanel);
  if (!gr.pcrsNode) return -1;
  placeFloating(gr.pcrsNode, graph == GRAPH_SPECTRUM ? 165 : 219, 3);
  gr.pkPanel = LoadPanelInLanguage(g, gr.pcrsPanel, gp_uir::PK);
  if (gr.pkPanel > 0) {
    ui::setPanelAttribute(gr.pkPanel, ui::ATTR_TITLEBAR_VISIBLE, 0);
    ui::setPanelPos(gr.pkPanel, 30, 0);
    ui::installPanelCallback(gr.pkPanel, ui::panelCallback(gr.pkPanel), g);
    ui::displayPanel(gr.pkPanel);
    // One signal per list: marking one clears the list's other marks.
    for (int list : {gp_uir::PK_RADIOGROUP1, gp_uir::PK_RADIOGROUP2})
      ui::setCtrlAttribute(gr.pkPanel, list, ui::ATTR_RADIO_MARKS, 1);
  }
  const int gp = gr.gpPanel;
  // An empty readout that shows whatever part of the axes it stands on.
  auto note = [gp](int colour) {
    const int n = ui::addGraphAnnotation(gp, gp_uir::GP_GRAPH, 0, 0, "", 0, 0);
    if (n <= 0) return 0;
    if (colour >= 0) ui::setAnnotationAttribute(gp, gp_uir::GP_GRAPH, n, ui::ATTR_ANNOTATION_CAPTION_COLOR, colour);
    ui::setAnnotationAttribute(gp, gp_uir::GP_GRAPH, n, ui::ATTR_ANNOTATION_BGCOLOR, ui::VAL_TRANSPARENT);
    ui::setAnnotationAttribute(gp, gp_uir::GP_GRAPH, n, ui::ATTR_ANNOTATION_CAPTION_ALWAYS_VISIBLE, 1);
    return n;
  };
  for (int c = 0; c < 2; ++c) {
    CursorRec& r = gr.cursors[c];
    r.colour = kCursorColour[c];
    r.crossStyle = kCrossStyle;
    r.boundSlot = -1;
    // Hidden until the cursor tool shows them. The histogram has no cursor
    // tool: its graph's cursors stay hidden for good.
    ui::setCursorColor(gp, gp_uir::GP_GRAPH, c + 1, ui::VAL_TRANSPARENT);
    ui::setCursorAttribute(gp, gp_uir::GP_GRAPH, c + 1, ui::ATTR_CROSS_HAIR_STYLE, r.crossStyle);
    r.annotation = note(r.colour);
  }
  // The difference readout and the spectrum's maximum readout.
  gr.deltaNote = note(-1);
  gr.maxNote = note(-1);
  return 0;
}

int gpLoadMSR(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  g->bpMsr = loadFunctionWindow(g, parent, gp_uir::MSR, kind, 0, 0, weight, visible, closeTemplate, &g->msrPanel,
                                g->tbMsr, "armp_c", MSR_TB_ROWS, gp_uir::TOOL, 0, 0);
  if (!g->bpMsr) return -1;
  g->bpMsrParam = loadParamWindow(g, g->bpMsr, 98, 248, 40, 100, &g->msrParamPanel, g->tbMsrParam, "armpq_c",
                                  MSRP_TB_ROWS, 98, 230);
  if (!g->bpMsrParam) return -1;
  // The measured and the reference signal's pickers start with an empty
  // item, "no signal", which a row without a signal shows; the signals
  // come in after it.
  for (int row : {MSRP_TB_MEASURED, MSRP_TB_REFERENCE}) {
    const ToolItem& it = g->tbMsrParam[row];
    if (it.valuePanel > 0 && it.valueCtrl > 0) ui::insertListItem(it.valuePanel, it.valueCtrl, 0, "", -1);
  }
  setFunctionWindow(g, 2, g->bpMsr);
  return 0;
}

int gpLoadIMP(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  g->bpImp = loadFunctionWindow(g, parent, gp_uir::IMP, kind, 0, 0, weight, visible, closeTemplate, &g->impPanel,
                                g->tbPulse, "armi_c", PULSE_TB_ROWS, gp_uir::TOOL, 23, 1000);
  if (!g->bpImp) return -1;
  g->bpImpSearch = loadParamWindow(g, g->bpImp, 74, 248, 40, 100, &g->impSearchPanel, g->tbPulseSearch, "armip_c",
                                   PSEARCH_TB_ROWS, 74, 230);
  if (!g->bpImpSearch) return -1;
  g->bpImpExtra = loadParamWindow(g, g->bpImp, 98, 248, 40, 140, &g->impExtraPanel, g->tbPulseMore, "armid_c",
                                  PMORE_TB_ROWS, 98, 204);
  if (!g->bpImpExtra) return -1;
  g->bpImpExtra->title = inLanguage(g, "Дополнительные измерения", "Additional measurements");
  ui::setPanelAttribute(g->impExtraPanel, ui::ATTR_TITLE, g->bpImpExtra->title);
  setFunctionWindow(g, 3, g->bpImp);
  return 0;
}

int gpLoadTMP(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  // Its height follows the container, its width is shared by weight.
  g->bpTmp = loadFunctionWindow(g, parent, gp_uir::TMP, kind, 1, 0, weight, visible, closeTemplate, &g->tmpPanel,
                                g->tbTmp, "armtmp_c", 6, gp_uir::TOOL2, 0, 0);
  if (!g->bpTmp) return -1;
  hideOwnExit(g->tmpPanel, gp_uir::TMP_EXIT);
  setFunctionWindow(g, 5, g->bpTmp);
  return 0;
}

int gpLoadGNR(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  g->bpGnr = loadFunctionWindow(g, parent, gp_uir::GNR, kind, 0, 0, weight, visible, closeTemplate, &g->gnrPanel,
                                g->tbGnr, "armgnr_c", GNR_TB_ROWS, gp_uir::TOOL2, 23, 1000);
  if (!g->bpGnr) return -1;
  hideOwnExit(g->gnrPanel, gp_uir::GNR_EXIT);
  g->bpGnr->topInset = kGeneratorInset;
  setFunctionWindow(g, 4, g->bpGnr);
  return 0;
}

int gpLoadTST(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  g->bpTst = loadFunctionWindow(g, parent, gp_uir::TST, kind, 0, 0, weight, visible, closeTemplate, &g->tstPanel,
                                g->tbTst, "armtst_c", 8, gp_uir::TOOL2, 23, 1000);
  if (!g->bpTst) return -1;
  tst_tests_Q(g);
  setFunctionWindow(g, 6, g->bpTst);
  return 0;
}

int gpLoadLOG(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  g->bpLog = loadFunctionWindow(g, parent, gp_uir::LOG, kind, 0, 0, weight, visible, closeTemplate, &g->logPanel,
                                g->tbLog, "armlog_c", 5, gp_uir::TOOL2, 23, 1000);
  if (!g->bpLog) return -1;
  setFunctionWindow(g, 7, g->bpLog);
  return 0;
}

int gpLoadTRG(Globals* g, BasePanel* parent, int kind, double weight, int visible, int closeTemplate) {
  if (!IsInstance(g)) return -1;
  // It keeps its own height: two strips until the time base sets it.
  g->bpTrg = loadFunctionWindow(g, parent, gp_uir::TOOL2, kind, 1, 1, weight, visible, closeTemplate, nullptr,
                                g->tbTrigger, "armm_c", TRG_ROWS, gp_uir::TOOL, 100, 1200);
  if (!g->bpTrg) return -1;
  g->bpTrg->height = kTriggerHeight;
  bp_loadBP(g->bpTrg);
  return 0;
}

int chLoad(Globals* g) {
  if (!IsInstance(g)) return -1;
  // 1. The submenu of the channel signals.
  const int add = g->graphs[GRAPH_TIME].toolbar[GRAPH_TB_ADD].menuHandle;
  const int real = add > 0 ? ui::menuItemId(add, "MADD_CH_MT") : -1;
  const int channels = real > 0 ? ui::newSubMenu(add, real) : -1;

  // 2. The main window's title. kivo_init named the instance and its module
  // before the language was known: an English one gets English names now.
  if (g->language != 0 && g->devCount > 0 && g->devices[0].position > 0) {
    DeviceEntry& d = g->devices[0];
    g->panelTitle = "mez.No " + std::to_string(unsigned(d.position)) + " on " + g->carrierName;
    d.name = "KIVO " + g->panelTitle;
  }
  ui::setPanelAttribute(g->mainPanel, ui::ATTR_TITLE, (inLanguage(g, "КИВО ", "KIVO ")) + g->panelTitle);

  // 3. The master menus of the trigger and the reference frequency.
  struct Master {
    int bar, menu;
    ui::MenuCallback callback;
  };
  Master masters[2] = {{g->tbTrigger[TRG_MASTER].menuHandle, 0, MMSTRCallback},
                       {g->tbTrigger[TRG_REF_MASTER].menuHandle, 0, MMSTRGCallback}};
  for (Master& m : masters) {
    m.menu = m.bar > 0 ? ui::menuItemId(m.bar, "MMSTR_MSTR") : -1;
    if (m.menu > 0) ui::newMenuItem(m.bar, m.menu, " -- ", -1, m.callback, g);
  }

  // 4. Per module: its master-menu entries, then a channel signal per input.
  for (int d = 0; d < g->devCount; ++d) {
    DeviceEntry& dev = g->devices[d];
    char entry[300];
    std::snprintf(entry, sizeof entry, "%s%d:%s", inLanguage(g, "Мез", "Mez"), d + 1, dev.name.c_str());
    for (const Master& m : masters)
      if (m.menu > 0) ui::newMenuItem(m.bar, m.menu, entry, -1, m.callback, g);
    for (int input = 1; input <= 2; ++input) {
      const int made = g->kindCount[SIGNAL_CHANNEL];
      ChannelRec* ch = made < SIGNALS_PER_KIND ? &g->channels[made] : nullptr;
      char description[300];
      std::snprintf(description, sizeof description, "%s,%i", dev.name.c_str(), input);
      SignalRec* s = scCreate(g, SIGNAL_CHANNEL, GRAPH_TIME, description, ch);
      if (!s) return 0;  // the remaining inputs get no signal
      ch->device = &dev;
      ch->input = int16_t(input - 1);
      if (channels > 0) ui::newMenuItem(add, channels, s->label, -1, MADDCallback, s);
      const int button = ui::duplicateCtrl(g->imagesPanel, gp_uir::IMAGES_CH, g->armPanel, "",
                                           kChannelButtonTop + kChannelButtonPitch * made, kChannelButtonLeft);
      if (button > 0) {
        const std::string number = std::to_string(made + 1);
        ui::setCtrlAttribute(g->armPanel, button, ui::ATTR_ON_TEXT, number);
        ui::setCtrlAttribute(g->armPanel, button, ui::ATTR_OFF_TEXT, number);
        // One button a pitch high, so that the buttons stand one under another.
        ui::setCtrlAttribute(g->armPanel, button, ui::ATTR_HEIGHT, kChannelButtonPitch);
        s->chButton = button;
        // Grey: the channel is not shown until its button brings it.
        sgGreyButton(g, s);
      }
    }
  }
  return 0;
}

int CloseGPanel(int panel, int event, void* callbackData, int, int) {
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  if (event == ui::EVENT_PANEL_SIZE) {
    const int graph = GetGraphs(g, panel);
    if (graph >= 0)
      grSize(g, graph);
    else if (panel == g->msrPanel || panel == g->impPanel || panel == g->tstPanel || panel == g->logPanel)
      mpSize(g, panel);
  } else if (event == ui::EVENT_CLOSE) {
    // As the close button: the tree gives the room to the other windows.
    if (BasePanel* n = nodeOf(g, panel))
      bp_closeWindow(g, n);
    else
      ui::hidePanel(panel);
  }
  return 0;
}

int CloseMainPanel(int panel, int event, void* callbackData, int, int) {
  Globals* g = GetGlobals(callbackData, panel);
  if (!g) return 0;
  if (event == ui::EVENT_PANEL_SIZE) {
    if (g->bpRoot) bp_setPosBP(g->bpRoot);
  } else if (event == ui::EVENT_CLOSE) {
    if (MessageforOperator(g, "%s", inLanguage(g, "Завершить работу?", "Close panel?")) == 0) {
      g->quitRequest = 1;
      gpRemoveTempDir(g);
    }
  }
  return 0;
}

int ClosePanel(int panel, int event, void*, int, int) {
  if (event == ui::EVENT_CLOSE) ui::hidePanel(panel);
  return 0;
}

int CloseQPanel(int panel, int, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  Globals* g = GetGlobals(nullptr, panel);
  if (!g) return 0;
  hideWindow(g, panel);
  const GraphRec& time = g->graphs[GRAPH_TIME];
  if (time.slotCount >= kQCloseSlotLimit) return 0;
  for (int i = 0; i < time.slotCount; ++i) {
    const GraphSlot& slot = time.slots[i];
    if (!slot.signal || slot.signal->kind != SIGNAL_CHANNEL || slot.paramPanel != panel) continue;
    ui::setCtrlAttribute(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_DIMMED, 1);
    if (slot.signal->chButton > 0) ui::setCtrlVal(g->armPanel, slot.signal->chButton, 0);
    break;
  }
  return 0;
}

int ClosePCRSPanel(int panel, int, int event, void*, int, int) {
  if (event != ui::EVENT_COMMIT) return 0;
  if (Globals* g = GetGlobals(nullptr, panel))
    hideWindow(g, panel);
  else
    ui::hidePanel(panel);
  return 0;
}
