// The window assembly of an instance on the default one-module stand: the
// tree it builds, every load of the resource, the channel signals and their
// menus, the run controls, the windows' close callbacks, and a node that
// cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bp.h"
#include "data/assembly.h"
#include "data/progress.h"
#include "data/tool_tables.h"
#include "gp/signal_files.h"
#include "gp/signals.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "panel_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/model.h"

namespace fs = std::filesystem;

namespace {

// Fixture for the assembly tests. It sets the language file after the base fixture's own setup and
// clears it before the base teardown. The file therefore stays set for the whole life of each
// test's instance, including its assembly in gpLoad and its teardown.
class Assembly : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    tbSetLanguageFile(KIVO_LWL);
  }
  void TearDown() override {
    // Cleared here so the language file set for this fixture does not stay in force for tests of
    // other fixtures that run later in the same process.
    tbSetLanguageFile({});
    PanelTest::TearDown();
  }
  // An instance of the default stand, assembled in the language given.
  Globals* built(int language = 0) {
    // Returns null, with no assembly attempted, when the base fixture gives no instance; callers
    // ASSERT on that before touching any window.
    Globals* g = instance();
    if (!g) return nullptr;
    // Must be set before gpLoad: titles and menu labels are chosen during assembly, as InEnglish
    // shows with language 1.
    g->language = language;
    EXPECT_EQ(gpLoad(g), 0);
    g->panelState = 1;  // the teardown discards the windows
    return g;
  }
};

// Reads the panel's title; the string stays empty if the attribute call stores nothing.
std::string title(int panel) {
  std::string t;
  ui::getPanelAttribute(panel, ui::ATTR_TITLE, t);
  return t;
}

// Starts at -1, so a read that stores no value returns -1 instead of a plausible 0 or 1.
int ctrlInt(int panel, int ctrl, int attr) {
  int v = -1;
  ui::getCtrlAttribute(panel, ctrl, attr, v);
  return v;
}

// The entries of a menu, in order.
std::vector<ui::MenuNode> entries(int bar, int menu) {
  std::vector<ui::MenuNode> out;
  // An unknown bar gives an empty list. Otherwise the nodes whose parent is the given menu are
  // copied in the bar's own order, so submenu entries come out in the order they were added.
  if (const ui::MenuBar* b = ui::findMenuBar(bar))
    for (const ui::MenuNode& n : b->nodes)
      if (n.parent == menu) out.push_back(n);
  return out;
}
// Only the label texts of the entries, in the same order, so a whole menu can be compared with one
// vector literal.
std::vector<std::string> labels(int bar, int menu) {
  std::vector<std::string> out;
  for (const ui::MenuNode& n : entries(bar, menu)) out.push_back(n.label);
  return out;
}

// Checks each node of the window tree against a table: its resource panel, owner, root, parent,
// index among siblings, layout kind, fixed sizes, weight, visibility, top inset and title bar.
TEST_F(Assembly, BuildsTheTreeOfTheWindows) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  BasePanel* root = g->bpRoot;
  ASSERT_NE(root, nullptr);
  // The stacked container is the root's child 0; the control panel is child 1, as its row's index
  // says.
  BasePanel* stack = root->children[0];
  GraphRec* gr = g->graphs;
  struct Row {
    const char* name;
    BasePanel* node;
    const char* panel;  // the resource constant ("" an empty panel)
    BasePanel* parent;
    // In this table fixedHeight and fixedWidth hold 0 or 1 for the docked nodes and pixel sizes
    // for the floating ones; the places check below compares the floating sizes with their actual
    // height and width.
    int index, kind, fixedHeight, fixedWidth;
    double weight;
    // Only the root, the stacked container, the control panel, the time graph and the trigger
    // toolbar start visible; the function windows and every floating window start hidden.
    int visible, inset, titleBar;
  };
  const Row rows[] = {
      {"root", root, "MAIN", nullptr, 0, BP_SIDE_BY_SIDE, 0, 0, 1.0, 1, 28, 1},
      {"stacked container", stack, "", root, 0, BP_STACKED, 0, 0, 1.0, 1, 0, 0},
      {"control panel", g->bpArm, "ARM", root, 1, BP_PLAIN, 1, 1, 0.27, 1, 0, 0},
      {"time graph", gr[0].windowNode, "GP", stack, 0, BP_PLAIN, 0, 0, 1.0, 1, 27, 0},
      {"function windows", g->bpFunc, "TOOL", stack, 1, BP_SIDE_BY_SIDE, 0, 0, 0.6, 0, 0, 0},
      {"trigger toolbar", g->bpTrg, "TOOL2", stack, 2, BP_PLAIN, 1, 1, 1.2, 1, 0, 0},
      {"spectrum", gr[1].windowNode, "GP", g->bpFunc, 0, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 27, 0},
      {"histogram", gr[2].windowNode, "GP", g->bpFunc, 1, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 27, 0},
      {"measurements", g->bpMsr, "MSR", g->bpFunc, 2, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 0, 0},
      {"pulses", g->bpImp, "IMP", g->bpFunc, 3, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 0, 0},
      {"temperatures", g->bpTmp, "TMP", g->bpFunc, 4, BP_PLAIN, 1, 0, 1.0, 0, 0, 0},
      {"generator", g->bpGnr, "GNR", g->bpFunc, 5, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 24, 0},
      {"checks", g->bpTst, "TST", g->bpFunc, 6, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 0, 0},
      {"check log", g->bpLog, "LOG", g->bpFunc, 7, BP_SIDE_BY_SIDE, 0, 0, 1.0, 0, 0, 0},
      {"navigator", gr[0].hstNode, "HST", gr[0].windowNode, 0, BP_FLOATING, 144, 216, 1.0, 0, 0, 1},
      // The cursor-binding windows as wide as their title and lists need.
      {"time cursors", gr[0].pcrsNode, "PCRS", gr[0].windowNode, 1, BP_FLOATING, 133, 156, 1.0, 0, 0, 1},
      {"spectrum cursors", gr[1].pcrsNode, "PCRS", gr[1].windowNode, 0, BP_FLOATING, 133, 156, 1.0, 0, 0, 1},
      {"histogram cursors", gr[2].pcrsNode, "PCRS", gr[2].windowNode, 0, BP_FLOATING, 133, 156, 1.0, 0, 0, 1},
      {"measurement parameters", g->bpMsrParam, "PQ", g->bpMsr, 0, BP_FLOATING, 98, 248, 1.0, 0, 0, 1},
      {"pulse search", g->bpImpSearch, "PQ", g->bpImp, 0, BP_FLOATING, 74, 248, 1.0, 0, 0, 1},
      {"additional pulses", g->bpImpExtra, "PQ", g->bpImp, 1, BP_FLOATING, 98, 248, 1.0, 0, 0, 1},
  };
  // SCOPED_TRACE puts the row's name on every failure. The ASSERT on the node ends the test at the
  // first missing node, before its fields are read.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_NE(r.node, nullptr);
    EXPECT_EQ(ui::panelConstant(r.node->panel), r.panel);
    EXPECT_EQ(r.node->owner, g);
    EXPECT_EQ(r.node->root, root);
    EXPECT_EQ(r.node->parent, r.parent);
    EXPECT_EQ(r.node->index, r.index);
    EXPECT_EQ(r.node->kind, r.kind);
    EXPECT_EQ(r.node->fixedHeight, r.fixedHeight);
    EXPECT_EQ(r.node->fixedWidth, r.fixedWidth);
    EXPECT_DOUBLE_EQ(r.node->weight, r.weight);
    EXPECT_EQ(r.node->visible, r.visible);
    EXPECT_EQ(r.node->topInset, r.inset);
    EXPECT_EQ(r.node->hasTitleBar, r.titleBar);
    // The node's visible flag must agree with whether its panel is really on screen, so flag and
    // panel cannot drift apart.
    EXPECT_EQ(ui::panelShown(r.node->panel), r.visible == 1) << "on screen";
  }
  // Root has 2 children (stack, control panel), the stack 3 (time graph, function windows, trigger
  // toolbar), the function windows 8 (indices 0 to 7). The floating nodes hang under their own
  // windows and are not counted here.
  EXPECT_EQ(root->nChildren, 2);
  EXPECT_EQ(stack->nChildren, 3);
  EXPECT_EQ(g->bpFunc->nChildren, 8);

  // The floating windows' stored places and sizes.
  struct Place {
    const char* name;
    BasePanel* node;
    int top, left;
  };
  const Place places[] = {{"navigator", gr[0].hstNode, 45, 300},       {"time cursors", gr[0].pcrsNode, 219, 3},
                          {"spectrum cursors", gr[1].pcrsNode, 165, 3}, {"histogram cursors", gr[2].pcrsNode, 219, 3},
                          {"measurement parameters", g->bpMsrParam, 40, 100},
                          {"pulse search", g->bpImpSearch, 40, 100},   {"additional pulses", g->bpImpExtra, 40, 140}};
  // For each floating window: the node's size equals its fixed size, and both the node and its ui
  // panel sit at the stored top and left.
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.node->top, p.top);
    EXPECT_EQ(p.node->left, p.left);
    EXPECT_EQ(p.node->height, p.node->fixedHeight);
    EXPECT_EQ(p.node->width, p.node->fixedWidth);
    const ui::Panel* panel = ui::findPanel(p.node->panel);
    EXPECT_EQ(panel->top, p.top);
    EXPECT_EQ(panel->left, p.left);
  }

  // The function windows in the order of the menu MFUNC, none shown.
  BasePanel* const functions[8] = {gr[1].windowNode, gr[2].windowNode, g->bpMsr, g->bpImp,
                                   g->bpGnr,         g->bpTmp,         g->bpTst, g->bpLog};
  // fnNode[i] is the window opened by entry i of the function menu, starting with the spectrum at
  // 0 and ending with the log at 7; no entry is shown after assembly.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(g->fnNode[i], functions[i]) << i;
    EXPECT_EQ(g->fnShown[i], 0) << i;
  }

  // Laid out at the size the main window opens with: the control panel at
  // the right, the time graph above the trigger toolbar, one strip high
  // for the program trigger.
  EXPECT_EQ(root->height, 800);
  // Worked layout at 1280x800. The control panel is 120 wide at left 1160 = 1280 - 120, and 772 =
  // 800 - 28 high, 28 being the root's top inset. The stack is 1158 = 1280 - 120 - 2 wide. The
  // time graph is 746 high, then a 2-pixel gap puts the trigger toolbar at 748; 748 + 24 = 772
  // fills the height.
  EXPECT_EQ(root->width, 1280);
  const ui::Panel* main = ui::findPanel(g->mainPanel);
  EXPECT_EQ(main->height, 800);
  EXPECT_EQ(main->width, 1280);
  EXPECT_EQ(g->bpArm->width, 120);
  EXPECT_EQ(g->bpArm->left, 1160);
  EXPECT_EQ(g->bpArm->height, 772);
  EXPECT_EQ(stack->width, 1158);
  EXPECT_EQ(gr[0].windowNode->top, 0);
  EXPECT_EQ(gr[0].windowNode->height, 746);
  EXPECT_EQ(g->bpTrg->top, 748);
  EXPECT_EQ(g->bpTrg->height, 24) << "one strip for the program trigger";

  // Titles: the graph windows take their toolbar's first tip.
  EXPECT_EQ(title(gr[0].gpPanel), "Осциллограммa");
  // Each graph window's title comes from its toolbar's first tip, and the spectrum's node keeps
  // the same text as its title.
  EXPECT_EQ(title(gr[1].gpPanel), "Спектрограмма");
  EXPECT_EQ(title(gr[2].gpPanel), "Гистограмма");
  EXPECT_EQ(gr[1].windowNode->title, "Спектрограмма");
  EXPECT_EQ(title(g->impExtraPanel), "Дополнительные измерения");
  // The main title is built from the first device's name in the stand's device table.
  EXPECT_EQ(title(g->mainPanel), "КИВО мез.№ 2 на Крейт 1");
}

// Nothing of the compiled-in resource may fail to load: every panel, menu
// bar, strip and number box is there, with the sizes the assembly gives.
TEST_F(Assembly, EveryPanelMenuBarAndStripLoads) {
  // Confirms every resource panel, the main menu bar and every toolbar strip was loaded, and
  // checks the places and sizes the assembly gives their hosts.
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  GraphRec* gr = g->graphs;
  // PQ appears three times: the measurement parameters, pulse search and additional pulses windows
  // are separate loads of the same resource panel.
  const std::pair<const char*, int> panels[] = {
      {"MAIN", g->mainPanel},          {"ABOUT", g->aboutPanel},           {"ARM", g->armPanel},
      {"IMAGES", g->imagesPanel},      {"MSR", g->msrPanel},               {"PQ", g->msrParamPanel},
      {"IMP", g->impPanel},            {"PQ", g->impSearchPanel},          {"PQ", g->impExtraPanel},
      {"GNR", g->gnrPanel},            {"TMP", g->tmpPanel},               {"TST", g->tstPanel},
      {"LOG", g->logPanel},            {"GP", gr[0].gpPanel},              {"GP", gr[1].gpPanel},
      {"GP", gr[2].gpPanel},           {"HST", gr[0].hstPanel},            {"PCRS", gr[0].pcrsPanel},
      {"PCRS", gr[1].pcrsPanel},       {"PCRS", gr[2].pcrsPanel},          {"PK", gr[0].pkPanel},
      {"PK", gr[1].pkPanel},           {"PK", gr[2].pkPanel},              {"TOOL", g->toolbarPanel0}};
  for (const auto& [constant, panel] : panels) {
    EXPECT_GT(panel, 0) << constant;
    EXPECT_EQ(ui::panelConstant(panel), constant);
  }
  EXPECT_GT(g->mainMenuBar, 0);
  EXPECT_EQ(ui::getPanelMenuBar(g->mainPanel), g->mainMenuBar);
  // The menu item carries the instance as its callback data, so the handler can reach the
  // instance's state from the event.
  EXPECT_EQ(ui::findMenuBar(g->mainMenuBar)->node(gp_uir::MENU_FILE_PRINT)->callbackData, g);
  EXPECT_EQ(ui::panelCallbackData(g->aboutPanel), g);
  // Each graph's PK panel gets the instance as callback data and is displayed at assembly, while
  // its graph window may still be hidden.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ui::panelCallbackData(gr[i].pkPanel), g);
    EXPECT_TRUE(ui::findPanel(gr[i].pkPanel)->displayed);
  }

  // Every strip of every window: each row of the template is an item of a
  // strip (mode 2 leaves out the hidden rows), with its pull-down and its
  // number box.
  struct Strips {
    // table names a template, first is the template row the items array starts at, count is how
    // many items to check, and perRow marks strips built in the mode that leaves out hidden rows.
    const char* table;
    int first;
    const ToolItem* items;
    int count;
    bool perRow;
  };
  // The three graphs share armgm_c in slices of 20 rows (0-19, 20-39, 40-59). armgr_c builds the
  // time graph's 9 tools and, with one row left out, the spectrum's 8.
  const Strips strips[] = {
      {"armgm_c", 0, gr[0].toolbar, 20, false}, {"armgm_c", 20, gr[1].toolbar, 20, false},
      {"armgm_c", 40, gr[2].toolbar, 20, false}, {"armgr_c", 0, gr[0].tools, 9, true},
      {"armgr_c", 0, gr[1].tools, 8, true},      {"armp_c", 0, g->tbMsr, 7, false},
      {"armpq_c", 0, g->tbMsrParam, 21, false}, {"armi_c", 0, g->tbPulse, 10, false},
      {"armip_c", 0, g->tbPulseSearch, 15, false}, {"armid_c", 0, g->tbPulseMore, 18, false},
      {"armgnr_c", 0, g->tbGnr, 8, false},      {"armtst_c", 0, g->tbTst, 8, false},
      {"armtmp_c", 0, g->tbTmp, 6, false},      {"armlog_c", 0, g->tbLog, 5, false},
      {"armm_c", 0, g->tbTrigger, 35, false}};
  for (const Strips& s : strips) {
    for (int i = 0; i < s.count; ++i) {
      SCOPED_TRACE(std::string(s.table) + " row " + std::to_string(s.first + i));
      const ToolItem& it = s.items[i];
      // An item is left out when it is a new-strip marker, or, in per-row mode, a hidden row; only
      // left-out items have toolbar 0, and every other item has a positive strip handle.
      const bool left = it.type == TB_NEW_STRIP || (s.perRow && it.shown == 0);
      EXPECT_EQ(it.toolbar > 0, !left);
      if (left) continue;
      // An item whose row names a menu bar must have that bar loaded into a positive handle.
      if (it.menuBar != 0) {
        EXPECT_GT(it.menuHandle, 0);
      }
      // An item with a number box gets a value panel of its own, not the strip's panel, holding
      // the box as control 2.
      if (it.numberPanel != 0) {
        EXPECT_NE(it.valuePanel, toolbar::stripPanel(it.toolbar)) << "a number box of its own";
        EXPECT_EQ(it.valueCtrl, 2);
      }
    }
  }
  // Leaving the hidden row out happens per build: the spectrum lacks tool 5 while the shared
  // template row still reads shown = 1, so the time graph's column keeps it.
  EXPECT_EQ(gr[1].tools[5].toolbar, 0) << "the spectrum's column has no \"Отмена сдвига по Y\"";
  EXPECT_EQ(toolTable("armgr_c").rows[5].shown, 1) << "the template stays as it is";
  // The function menu is the pull-down of the time graph toolbar's item 12; callers and tests
  // reach it through mfuncMenuBar.
  EXPECT_EQ(g->mfuncMenuBar, gr[0].toolbar[12].menuHandle);
  ui::Value mark;
  // Item 3 of the time graph toolbar is expected to carry mark 1 right after assembly.
  toolbar::getAttribute(gr[0].toolbar[3].toolbar, toolbar::TB_ATTR_MARK, mark);
  EXPECT_EQ(mark, ui::Value(1));

  // The hosts of the strips.
  struct Host {
    // A width of -1 in the table means the host's width is not checked, only its place and height.
    const char* name;
    int panel, top, left, height, width;
  };
  // The time graph tools host is 2105 high and 29 wide, much taller than the 800-pixel window.
  const Host hosts[] = {
      {"time graph toolbar", g->toolbarPanel0, 0, 0, 24, 480},
      {"time graph tools", gr[0].tools[1].hostPanel, 27, 0, 2105, 29},
      {"spectrum tools", gr[1].tools[1].hostPanel, 27, 0, 165, 29},
      {"spectrum toolbar", gr[1].windowNode->toolbarPanel, 0, 0, 24, -1},
      {"trigger toolbar", g->bpTrg->toolbarPanel, 0, 0, 100, 1200},
      {"measurement toolbar", g->bpMsr->toolbarPanel, 0, 0, 24, -1},
      {"measurement parameters", g->tbMsrParam[0].hostPanel, 0, 0, 98, 230},
      {"pulse toolbar", g->bpImp->toolbarPanel, 0, 0, 23, 1000},
      {"pulse search", g->tbPulseSearch[0].hostPanel, 0, 0, 74, 230},
      {"additional pulses", g->tbPulseMore[0].hostPanel, 0, 0, 98, 204},
      {"generator toolbar", g->bpGnr->toolbarPanel, 0, 0, 23, 1000},
      {"check toolbar", g->bpTst->toolbarPanel, 0, 0, 23, 1000},
      {"log toolbar", g->bpLog->toolbarPanel, 0, 0, 23, 1000},
      {"temperature toolbar", g->bpTmp->toolbarPanel, 0, 0, 24, -1},
  };
  for (const Host& h : hosts) {
    SCOPED_TRACE(h.name);
    const ui::Panel* p = ui::findPanel(h.panel);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->top, h.top);
    EXPECT_EQ(p->left, h.left);
    EXPECT_EQ(p->height, h.height);
    if (h.width >= 0) {
      EXPECT_EQ(p->width, h.width);
    }
  }
  // The hosts cross over: the temperature window's toolbar host loads TOOL2, while the trigger
  // toolbar, whose node is TOOL2, hosts its strip on a TOOL panel.
  EXPECT_EQ(ui::panelConstant(g->bpTmp->toolbarPanel), "TOOL2");
  EXPECT_EQ(ui::panelConstant(g->bpTrg->toolbarPanel), "TOOL");

  // The spectrum range box takes any value and never the keyboard.
  const ToolItem& range = gr[1].toolbar[7];
  double lo = 0, hi = 0;
  ui::getCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_MIN_VALUE, lo);
  ui::getCtrlAttribute(range.valuePanel, range.valueCtrl, ui::ATTR_MAX_VALUE, hi);
  // Bounds of plus and minus 1e14 let any practical value in, and ATTR_NO_FOCUS 1 keeps keyboard
  // focus off the box.
  EXPECT_EQ(lo, -1e14);
  EXPECT_EQ(hi, 1e14);
  EXPECT_EQ(ctrlInt(range.valuePanel, range.valueCtrl, ui::ATTR_NO_FOCUS), 1);
}

// Each graph's two cursors start hidden and free, with their colours and
// an empty readout each in that colour; two more empty readouts follow
// (the difference and, on the spectrum, the maximum).
TEST_F(Assembly, CursorsStartHiddenWithTheirColoursAndReadouts) {
  // The colour is preset before gpLoad; the final check wants it equal to the time graph's plot
  // colour after assembly.
  Globals* g = instance();
  ASSERT_NE(g, nullptr);
  g->config.graphColour = 0x123456;  // read from the time graph
  ASSERT_EQ(gpLoad(g), 0);
  g->panelState = 1;
  for (int graph = 0; graph < 3; ++graph) {
    SCOPED_TRACE(graph);
    const GraphRec& gr = g->graphs[graph];
    const ui::Graph* plot = ui::graphOf(gr.gpPanel, gp_uir::GP_GRAPH);
    ASSERT_NE(plot, nullptr);
    // Four annotations per graph: the two cursor readouts, then the difference and the maximum
    // readouts.
    ASSERT_EQ(plot->annotations.size(), 4u);
    const int colours[2] = {0xFF0066, 0x0099FF};
    for (int c = 0; c < 2; ++c) {
      const CursorRec& r = gr.cursors[c];
      EXPECT_EQ(r.colour, colours[c]);
      // Each cursor starts with cross style 4, unbound (bound 0, slot -1) and transparent at (0,
      // 0), i.e. hidden.
      EXPECT_EQ(r.crossStyle, 4);
      EXPECT_EQ(r.boundSlot, -1);
      EXPECT_EQ(r.bound, 0);
      EXPECT_EQ(plot->cursors[c].color, ui::VAL_TRANSPARENT);
      EXPECT_EQ(plot->cursors[c].x, 0);
      EXPECT_EQ(plot->cursors[c].y, 0);
      // annotation is 1-based while the vector is 0-based: cursor 0 uses annotation 1, stored at
      // index 0. Likewise deltaNote 3 and maxNote 4 sit at indices 2 and 3.
      ASSERT_EQ(r.annotation, c + 1);
      const ui::GraphAnnotation& a = plot->annotations[c];
      EXPECT_EQ(a.caption, "");
      EXPECT_EQ(a.captionColor, colours[c]);
      EXPECT_EQ(a.bgColor, ui::VAL_TRANSPARENT);
      EXPECT_TRUE(a.alwaysVisible);
    }
    EXPECT_EQ(gr.deltaNote, 3);
    EXPECT_EQ(gr.maxNote, 4);
    // The difference and maximum readouts start empty and transparent, yet always visible, like
    // the cursor readouts.
    for (int n = 2; n < 4; ++n) {
      EXPECT_EQ(plot->annotations[n].caption, "");
      EXPECT_EQ(plot->annotations[n].bgColor, ui::VAL_TRANSPARENT);
      EXPECT_TRUE(plot->annotations[n].alwaysVisible);
    }
  }
  EXPECT_EQ(g->config.graphColour, ui::graphOf(g->graphs[0].gpPanel, gp_uir::GP_GRAPH)->plotColor);
}

TEST_F(Assembly, InEnglish) {
  // Language 1 gives English titles, menu names and panel texts from the same resource.
  Globals* g = built(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(title(g->graphs[0].gpPanel), "Waveform");
  EXPECT_EQ(title(g->graphs[1].gpPanel), "Spectrum");
  EXPECT_EQ(title(g->graphs[2].gpPanel), "Histogram");
  EXPECT_EQ(title(g->impExtraPanel), "Additional measurements");
  EXPECT_EQ(title(g->aboutPanel), "  Program versions  ");
  // Only the fixed words are translated; the crate part of the device name stays as the device
  // table gives it.
  EXPECT_EQ(title(g->mainPanel), "KIVO mez.No 2 on Крейт 1");
  std::string label;
  ui::getMenuBarAttribute(g->mainMenuBar, gp_uir::MENU_FILE, ui::ATTR_ITEM_NAME, label);
  EXPECT_EQ(label, "File");
  EXPECT_EQ(ui::findMenuBar(g->mainMenuBar)->node(gp_uir::MENU_FILE_PRINT)->callbackData, g);
  std::string screen;
  ui::getCtrlVal(g->graphs[0].pkPanel, gp_uir::PK_STRING7, screen);
  EXPECT_EQ(screen, "Screen");
  // The trigger's master menu lists " -- " first, then one entry per module prefixed with its
  // 1-based number.
  const int master = g->tbTrigger[8].menuHandle;
  EXPECT_EQ(labels(master, gp_uir::MMSTR_MSTR),
            (std::vector<std::string>{" -- ", "Mez1:KIVO mez.No 2 on Крейт 1"}));
}

// Checks that assembly makes both channel signals, their entries in the add menu, their buttons on
// the control panel and both master menus.
TEST_F(Assembly, MakesTheChannelSignalsTheirMenusAndButtons) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kindCount[SIGNAL_CHANNEL], 2);
  const int arm = g->armPanel;
  const int add = g->graphs[0].toolbar[3].menuHandle;
  // The add menu's item is found by its resource constant; it opens a submenu with one entry per
  // channel signal.
  const ui::MenuNode* real = ui::findMenuBar(add)->node(ui::menuItemId(add, "MADD_CH_MT"));
  ASSERT_NE(real, nullptr);
  EXPECT_TRUE(real->isMenu) << "the item opens a submenu";
  const std::vector<ui::MenuNode> submenu = entries(add, real->id);
  ASSERT_EQ(submenu.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // kindList holds pointers into signalPool in creation order, so entry k is pool slot k.
    SignalRec* s = g->kindList[SIGNAL_CHANNEL][k];
    ASSERT_EQ(s, &g->signalPool[SIGNAL_CHANNEL][k]);
    const std::string name = k == 0 ? "C1" : "C2";
    EXPECT_EQ(std::string(s->name), name);
    // Worked label for k = 0: "C1" + ": " + the device name + "," + "1"; the input number is
    // 1-based while channel->input is 0-based.
    EXPECT_EQ(std::string(s->label), name + ": КИВО мез.№ 2 на Крейт 1," + std::to_string(k + 1));
    EXPECT_EQ(s->colour, k == 0 ? 0xFFFF00 : 0x00FF00);
    EXPECT_EQ(s->owner, g);
    EXPECT_EQ(s->homeGraph, 0);
    // A new channel signal has range index 1, home graph 0 and is not yet on a graph.
    EXPECT_EQ(s->rangeIndex, 1);
    EXPECT_EQ(s->onGraph, 0);
    ASSERT_EQ(s->channel, &g->channels[k]);
    EXPECT_EQ(s->channel->device, &g->devices[0]);
    EXPECT_EQ(s->channel->input, k);
    EXPECT_EQ(submenu[k].label, s->label);
    EXPECT_EQ(submenu[k].callback, MADDCallback);
    EXPECT_EQ(submenu[k].callbackData, s);
    // Its button on the control panel.
    ASSERT_GT(s->chButton, 0);
    EXPECT_EQ(ui::findPanel(arm)->control(s->chButton)->constant, "CH");
    // Buttons are placed at left 52 and stepped 20 pixels down per input, from 403: C1 at 403, C2
    // at 423.
    EXPECT_EQ(ctrlInt(arm, s->chButton, ui::ATTR_LEFT), 52);
    EXPECT_EQ(ctrlInt(arm, s->chButton, ui::ATTR_TOP), 403 + 20 * k);
    std::string on, off;
    ui::getCtrlAttribute(arm, s->chButton, ui::ATTR_ON_TEXT, on);
    ui::getCtrlAttribute(arm, s->chButton, ui::ATTR_OFF_TEXT, off);
    EXPECT_EQ(on, std::to_string(k + 1));
    EXPECT_EQ(off, std::to_string(k + 1));
    EXPECT_EQ(ui::findPanel(arm)->control(s->chButton)->callback, CHCallback);
  }
  // The master menus of the trigger and of the reference frequency.
  const std::pair<int, ui::MenuCallback> masters[] = {{g->tbTrigger[8].menuHandle, MMSTRCallback},
                                                       {g->tbTrigger[14].menuHandle, MMSTRGCallback}};
  for (const auto& [bar, callback] : masters) {
    // The handle is compared with the other pair's handle, so the two bars must be distinct.
    EXPECT_NE(bar, masters[0].first == bar ? masters[1].first : masters[0].first) << "two menu bars";
    const auto list = entries(bar, gp_uir::MMSTR_MSTR);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].label, " -- ");
    EXPECT_EQ(list[1].label, "Мез1:КИВО мез.№ 2 на Крейт 1");
    for (const ui::MenuNode& n : list) {
      EXPECT_EQ(n.callback, callback);
      EXPECT_EQ(n.callbackData, g);
    }
  }
}

// A second module in the device table gets its master-menu entries, but the
// pool holds two channel signals: its inputs get none, and the operator is
// told once.
TEST_F(Assembly, ChannelSignalsEndWhereThePoolEnds) {
  // The device table is grown to two modules before gpLoad, the second a copy of the first under
  // another name.
  Globals* g = instance();
  ASSERT_NE(g, nullptr);
  g->devCount = 2;
  g->devices[1] = g->devices[0];
  g->devices[1].name = "КИВО мез.№ 3 на Крейт 1";
  // The message is expected before gpLoad because assembly raises it when the channel pool runs
  // out.
  op.expectMessage("Ресурсы панели не позволяют отобразить более 2 сигналов данного типа", "КИВО");
  ASSERT_EQ(gpLoad(g), 0);
  g->panelState = 1;
  EXPECT_EQ(g->kindCount[SIGNAL_CHANNEL], 2);
  // Master menus come from the device table, not the pool, so both modules are listed as Мез1 and
  // Мез2.
  EXPECT_EQ(labels(g->tbTrigger[14].menuHandle, gp_uir::MMSTR_MSTR),
            (std::vector<std::string>{" -- ", "Мез1:КИВО мез.№ 2 на Крейт 1", "Мез2:КИВО мез.№ 3 на Крейт 1"}));
  // Both channel signals stay on module 1's inputs; module 2's inputs get no channel and no
  // button, as the count of CH controls shows.
  EXPECT_EQ(g->channels[0].device, &g->devices[0]);
  EXPECT_EQ(g->channels[1].device, &g->devices[0]);
  int buttons = 0;
  for (const ui::Control& c : ui::findPanel(g->armPanel)->controls) buttons += c.constant == "CH";
  EXPECT_EQ(buttons, 2);
}

TEST_F(Assembly, SignalsTakeTheirPoolSlotsNamesAndColours) {
  // A bare instance without assembly; scCreate works on it alone, and it is freed by FreeGlobals
  // at the end.
  Globals* g = NewGlobals();
  ASSERT_NE(g, nullptr);
  struct Case {
    int kind;
    const char* names[2];
    int colours[2];
  };
  // Each kind has its own name prefix (C, F, M) and its own pair of colours for pool slots 0 and
  // 1.
  const Case cases[] = {{SIGNAL_CHANNEL, {"C1", "C2"}, {0xFFFF00, 0x00FF00}},
                        {SIGNAL_FILE, {"F1", "F2"}, {0xFFFFA0, 0xA0FFA0}},
                        {SIGNAL_COMPUTED, {"M1", "M2"}, {0xFFFF99, 0x99FF99}}};
  char path[] = "/tmp/a.wfm";
  for (const Case& c : cases)
    for (int k = 0; k < 2; ++k) {
      // Two creations per kind fill pool slots 0 and 1 in order; only the kind's own source field
      // is set (channel, source path or formula).
      SignalRec* s = scCreate(g, c.kind, 0, "", path);
      ASSERT_EQ(s, &g->signalPool[c.kind][k]);
      EXPECT_EQ(g->kindList[c.kind][k], s);
      EXPECT_STREQ(s->name, c.names[k]);
      EXPECT_EQ(s->colour, c.colours[k]);
      EXPECT_EQ(s->kind, c.kind);
      EXPECT_EQ(s->channel != nullptr, c.kind == SIGNAL_CHANNEL);
      EXPECT_EQ(s->sourcePath != nullptr, c.kind == SIGNAL_FILE);
      EXPECT_EQ(s->formula != nullptr, c.kind == SIGNAL_COMPUTED);
    }
  // A third file signal finds the pool full: the operator is told, null is returned and the count
  // stays 2.
  op.expectMessage("Ресурсы панели не позволяют отобразить более 2 сигналов данного типа");
  EXPECT_EQ(scCreate(g, SIGNAL_FILE, 0, "", path), nullptr);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 2);

  // A description longer than the label holds is cut between two letters.
  std::string longText;
  // Each "ж" is two bytes in UTF-8, so the text is 400 bytes and 200 characters.
  for (int i = 0; i < 200; ++i) longText += "ж";
  // With the count back to 0 the next file signal takes slot 0 again and is named F1.
  g->kindCount[SIGNAL_FILE] = 0;
  SignalRec* s = scCreate(g, SIGNAL_FILE, 0, longText.c_str(), path);
  ASSERT_NE(s, nullptr);
  const std::string label = s->label;
  EXPECT_EQ(label.rfind("F1: жж", 0), 0u);
  int characters = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), which equals the number of
  // characters.
  for (char c : label) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // Worked numbers: "F1: " is 4 one-byte characters, leaving 137 letters of 2 bytes each; 4 + 274
  // = 278 bytes, and (278 - 4) % 2 == 0, so no letter is split.
  EXPECT_EQ(characters, 141) << "141 characters, not bytes";
  EXPECT_EQ((label.size() - 4) % 2, 0u) << "whole letters only";
  FreeGlobals(g);
}

TEST_F(Assembly, TheRunControlsFollowTheOperation) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  const int gp = g->graphs[0].gpPanel;
  const ToolItem& run = g->tbTrigger[2];
  const ToolItem& stop = g->tbTrigger[3];
  // One string sums up the run controls: GO's label and back colour, whether the run and stop
  // items are active, and the visibility of the progress slide and text.
  auto state = [&] {
    std::string label;
    ui::getCtrlAttribute(g->armPanel, gp_uir::ARM_GO, ui::ATTR_LABEL_TEXT, label);
    return label + " " + std::to_string(ctrlInt(g->armPanel, gp_uir::ARM_GO, ui::ATTR_BACK_COLOR)) + " run " +
           std::to_string(toolbar::itemActive(run.toolbar, run.position)) + " stop " +
           std::to_string(toolbar::itemActive(stop.toolbar, stop.position)) + " slide " +
           std::to_string(ctrlInt(gp, gp_uir::GP_SLIDE, ui::ATTR_VISIBLE)) +
           std::to_string(ctrlInt(gp, gp_uir::GP_TEXT, ui::ATTR_VISIBLE));
  };
  // The idle colour is read from the panel as loaded, because the colour after a stop (0x66CC)
  // need not equal it.
  const std::string idleAtStart = "ПУСК " + std::to_string(ctrlInt(g->armPanel, gp_uir::ARM_GO, ui::ATTR_BACK_COLOR)) +
                                  " run 1 stop 0 slide 00";
  EXPECT_EQ(state(), idleAtStart);
  // An acquisition turns GO into СТОП on 0xFF0000 and swaps the active item from run to stop, with
  // no progress yet.
  procSTART(g, PROC_ACQUISITION, 0, "", 0);
  EXPECT_EQ(state(), "СТОП " + std::to_string(0xFF0000) + " run 0 stop 1 slide 00");
  // A first timed operation expects 3 s: its progress shows.
  procSTART(g, PROC_READ_RECORD, 1024, "Чтение данных C1", 0x00FF00);
  EXPECT_EQ(state(), "СТОП " + std::to_string(0xFF0000) + " run 0 stop 1 slide 11");
  std::string text;
  ui::getCtrlVal(gp, gp_uir::GP_TEXT, text);
  EXPECT_EQ(text, "Чтение данных C1");
  EXPECT_EQ(ctrlInt(gp, gp_uir::GP_SLIDE, ui::ATTR_BACK_COLOR), 0x00FF00);
  procSTOP(g);
  EXPECT_EQ(state(), "ПУСК " + std::to_string(0x66CC) + " run 1 stop 0 slide 00");
  // The items keep their strip's order: a number box after them stays on its item.
  const ToolItem& pretrigger = g->tbTrigger[20];
  int panel = 0, ctrl = 0;
  toolbar::getCtrlFromIndex(pretrigger.toolbar, pretrigger.position, panel, ctrl);
  EXPECT_EQ(ui::findPanel(pretrigger.valuePanel)->left, ctrlInt(panel, ctrl, ui::ATTR_LEFT) + 2);
}

// Puts a line, a text and a visible position handle on every graph, then checks that the panel
// reset removes all three and zeroes the records that held them.
TEST_F(Assembly, ThePanelResetClearsEveryGraphAndForgetsItsPlots) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  for (int graph = 0; graph < 3; ++graph) {
    GraphRec& gr = g->graphs[graph];
    gr.slots[0].plots[0].plot = ui::plotLine(gr.gpPanel, gp_uir::GP_GRAPH, 0, 0, 1, 1, 0xFFFF00);
    gr.timeText = ui::plotText(gr.gpPanel, gp_uir::GP_GRAPH, 0, 0, "t", "", 0xFFFFFF, ui::VAL_TRANSPARENT);
    // A signal's position handle beside the graph.
    gr.slots[0].posHandle = ui::duplicateCtrl(g->imagesPanel, gp_uir::IMAGES_SPLITTER, gr.gpPanel, "", 0, 0);
    ASSERT_GT(gr.slots[0].posHandle, 0);
    ui::setCtrlAttribute(gr.gpPanel, gr.slots[0].posHandle, ui::ATTR_VISIBLE, 1);
  }
  // Another item of the trigger toolbar changes nothing.
  const ToolItem& reset = g->tbTrigger[5];
  ASSERT_EQ(reset.tipRu, "Сброс панели");
  // Configuring the neighbouring item (position + 1) must leave the time graph's two plots in
  // place.
  cfgBP(g, reset.toolbar, reset.position + 1, 0);
  EXPECT_EQ(ui::graphOf(g->graphs[0].gpPanel, gp_uir::GP_GRAPH)->plots.size(), 2u);
  // A commit on the reset item clears every graph, zeroes the stored plot and text handles and
  // hides the position handles.
  MBPCallback(reset.toolbar, reset.position, ui::EVENT_COMMIT, g, 0, 0);
  for (int graph = 0; graph < 3; ++graph) {
    const GraphRec& gr = g->graphs[graph];
    EXPECT_TRUE(ui::graphOf(gr.gpPanel, gp_uir::GP_GRAPH)->plots.empty()) << graph;
    EXPECT_EQ(gr.slots[0].plots[0].plot, 0) << graph;
    EXPECT_EQ(gr.timeText, 0) << graph;
    EXPECT_EQ(ctrlInt(gr.gpPanel, gr.slots[0].posHandle, ui::ATTR_VISIBLE), 0) << "handles go with the drawing " << graph;
  }
}

// Opens the spectrum through the function menu, closes it two ways, then resizes the main window
// and closes ABOUT.
TEST_F(Assembly, AClosedFunctionWindowGivesItsRoomBack) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  GraphRec& time = g->graphs[0];
  BasePanel* spectrum = g->graphs[1].windowNode;
  op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT);
  ui::processSystemEvents();
  ASSERT_EQ(g->fnShown[0], 1);
  EXPECT_TRUE(ui::panelShown(spectrum->panel));
  // Worked share: 746 minus a 2-pixel gap leaves 744; 744 × 1.0 / 1.6 = 465 for the time graph,
  // and the remaining 279 goes to the function windows.
  EXPECT_EQ(time.windowNode->height, 465) << "the time graph shares by weight, 1.0 against 0.6";
  // Its close request (the window system's close of the window) hides it
  // as its close button does: the tree gives the room back and the menu
  // mark goes.
  op.closePanel(spectrum->panel);
  ui::processSystemEvents();
  EXPECT_EQ(spectrum->visible, 0);
  EXPECT_FALSE(ui::panelShown(spectrum->panel));
  // The function windows' container hides too, since the spectrum was its only visible child.
  EXPECT_EQ(g->bpFunc->visible, 0);
  EXPECT_EQ(g->fnShown[0], 0);
  int checked = -1;
  ui::getMenuBarAttribute(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT, ui::ATTR_CHECKED, checked);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(time.windowNode->height, 746);
  EXPECT_EQ(g->bpRoot, spectrum->root) << "the record stays";
  // The window's own callback alone does the same.
  op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT);
  ui::processSystemEvents();
  ASSERT_EQ(time.windowNode->height, 465);
  // The close callback gets no callback data, yet the window is hidden and the room given back, so
  // the panel handle alone is enough.
  CloseGPanel(spectrum->panel, ui::EVENT_CLOSE, nullptr, 0, 0);
  EXPECT_EQ(spectrum->visible, 0);
  EXPECT_EQ(g->fnShown[0], 0);
  EXPECT_EQ(time.windowNode->height, 746);
  ui::getMenuBarAttribute(g->mfuncMenuBar, gp_uir::MFUNC_1_FFT, ui::ATTR_CHECKED, checked);
  EXPECT_EQ(checked, 0);

  // The operator resizes the main window: the tree is laid out anew (the
  // control panel, lower than its controls, with its scroll bar).
  op.resize(g->mainPanel, 0, 0, 700, 1000);
  ui::processSystemEvents();
  EXPECT_EQ(g->bpArm->left, 864);
  EXPECT_EQ(time.windowNode->height, 646);
  EXPECT_EQ(g->bpTrg->top, 648);

  // ABOUT closes by hiding.
  ui::displayPanel(g->aboutPanel);
  op.closePanel(g->aboutPanel);
  ui::processSystemEvents();
  EXPECT_FALSE(ui::panelShown(g->aboutPanel));
  EXPECT_TRUE(IsInstance(g));
}

// The control panel keeps its width; where the window is lower than its
// controls reach, its scroll bar stands beside them and the time graph
// gives up that much width. Collapsed to its arrow it needs none.
TEST_F(Assembly, TheControlPanelScrollsWhereTheWindowIsLowerThanIt) {
  Globals* g = built();
  ASSERT_NE(g, nullptr);
  const int arm = g->armPanel;
  // The height the control panel's controls reach; over 600, so the low cases below must scroll.
  const int needs = ui::panelContentHeight(arm);
  ASSERT_GT(needs, 600);
  BasePanel* time = g->graphs[0].windowNode;
  struct Case {
    int height;
    int armWidth;
  } cases[] = {{needs + 28, 120}, {needs + 27, 120 + ui::kPanelScrollBarWidth}, {572, 136}, {1000, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    op.resize(g->mainPanel, 0, 0, c.height, 1000);
    ui::processSystemEvents();
    ui::PanelGeometry p;
    ASSERT_EQ(ui::getPanelGeometry(arm, p), ui::UI_OK);
    EXPECT_EQ(p.width, c.armWidth);
    EXPECT_EQ(p.left, 1000 - c.armWidth);
    EXPECT_EQ(g->bpArm->width, 120) << "the node keeps its own width";
    // The time graph takes the rest less a 2-pixel gap, e.g. 1000 - 120 - 2 = 878.
    EXPECT_EQ(time->width, 1000 - c.armWidth - 2);
  }
  // Collapsed in a low window: the arrow alone, no scroll bar.
  op.resize(g->mainPanel, 0, 0, 572, 1000);
  ui::processSystemEvents();
  // Collapsing leaves a 10-pixel arrow with no scroll bar; expanding in the same low window brings
  // back 136.
  op.press(arm, gp_uir::ARM_mRIGHT);
  ui::processSystemEvents();
  ui::PanelGeometry p;
  ui::getPanelGeometry(arm, p);
  EXPECT_EQ(p.width, 10);
  op.press(arm, gp_uir::ARM_mLEFT);
  ui::processSystemEvents();
  ui::getPanelGeometry(arm, p);
  EXPECT_EQ(p.width, 136);
  // The window manager lets the window be made no smaller than the
  // toolbars beside the control panel.
  int minHeight = 0, minWidth = 0;
  ui::getPanelAttribute(g->mainPanel, ui::ATTR_MIN_HEIGHT, minHeight);
  ui::getPanelAttribute(g->mainPanel, ui::ATTR_MIN_WIDTH, minWidth);
  // The main window cannot be made smaller than 720x480.
  EXPECT_EQ(minHeight, 480);
  EXPECT_EQ(minWidth, 720);
}

// The close controls of the floating windows: a parameter window closes; a
// channel's parameter window on the time graph also dims the range control
// and releases the channel's button, unless the graph holds 6 slots or more.
TEST_F(Assembly, TheFloatingWindowsCloseThroughTheirOwnControls) {
  struct Case {
    const char* name;
    int slots;
    bool released;
  };
  // Three cases: no slot, one slot of C1, and six slots; only the one-slot case releases the
  // channel.
  for (const Case c : {Case{"no slot", 0, false}, Case{"a channel's window", 1, true}, Case{"six slots", 6, false}}) {
    SCOPED_TRACE(c.name);
    Globals* g = built();
    ASSERT_NE(g, nullptr);
    SignalRec* c1 = g->kindList[SIGNAL_CHANNEL][0];
    GraphRec& time = g->graphs[0];
    // Slots are set directly and given the measurement parameter panel as their parameter panel,
    // so closing that panel counts as closing C1's window.
    time.slotCount = c.slots;
    for (int i = 0; i < c.slots; ++i) {
      time.slots[i].signal = c1;
      time.slots[i].paramPanel = g->msrParamPanel;
    }
    // C1's button is switched on first so that a release shows as 0.
    ui::setCtrlVal(g->armPanel, c1->chButton, 1);
    op.pickMenu(g->mfuncMenuBar, gp_uir::MFUNC_1_MSR);
    ui::processSystemEvents();
    bp_displayBP(g->bpMsrParam);
    ASSERT_TRUE(ui::findPanel(g->msrParamPanel)->displayed);
    // The close control sits at the window's top right: top 0, and left plus width equals 248, the
    // node's fixed width.
    EXPECT_EQ(ctrlInt(g->msrParamPanel, gp_uir::PQ_Q, ui::ATTR_TOP), 0);
    EXPECT_EQ(ctrlInt(g->msrParamPanel, gp_uir::PQ_Q, ui::ATTR_LEFT) + ctrlInt(g->msrParamPanel, gp_uir::PQ_Q, ui::ATTR_WIDTH),
              248) << "at the window's top right";
    // press returns false when the control cannot be pressed; lastRefusal gives the reason in the
    // failure.
    ASSERT_TRUE(op.press(g->msrParamPanel, gp_uir::PQ_Q)) << op.lastRefusal();
    ui::processSystemEvents();
    EXPECT_FALSE(ui::findPanel(g->msrParamPanel)->displayed);
    EXPECT_EQ(g->bpMsrParam->visible, 0);
    // Only in the one-slot case are the range control dimmed and C1's button released; with 0 or 6
    // slots both stay as they were.
    EXPECT_EQ(ctrlInt(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_DIMMED), c.released ? 1 : 0);
    int value = -1;
    ui::getCtrlVal(g->armPanel, c1->chButton, value);
    EXPECT_EQ(value, c.released ? 0 : 1);
    // Slots are emptied before the cursor window check, so they no longer point at the measurement
    // panel.
    time.slotCount = 0;

    bp_displayBP(time.pcrsNode);
    ASSERT_TRUE(ui::findPanel(time.pcrsPanel)->displayed);
    ASSERT_TRUE(op.press(time.pcrsPanel, gp_uir::PCRS_Q));
    ui::processSystemEvents();
    EXPECT_FALSE(ui::findPanel(time.pcrsPanel)->displayed);
    EXPECT_EQ(time.pcrsNode->visible, 0);
    // Each case frees its instance before the next case builds a new one.
    oscFree(g);
  }
}

// The assembly needs every node of its tree: when one cannot be made, the
// operator is told and the instance is torn down at once, whichever node it
// was (the first, one in the middle, the last).
TEST_F(Assembly, ANodeThatCannotBeMadeEndsThePanel) {
  // Nodes 0, 1, 7 and 20 stand for the first, two in the middle and the last of the 21 nodes.
  for (int node : {0, 1, 7, 20}) {
    SCOPED_TRACE(node);
    Globals* g = instance();
    ASSERT_NE(g, nullptr);
    // The next assembly fails when it comes to making this node.
    gpFailNode(node);
    fs::path temp;
    // The action runs while the message is shown, recording the temporary directory while the
    // instance still exists to read it.
    op.expectMessage("Не возможно занять память", "КИВО", [&] { temp = g->tempDir; });
    // kivo_display still returns 0; the failure shows in the instance being gone, its temporary
    // directory removed, no module session open and no operator action left pending.
    EXPECT_EQ(kivo_display(g), 0);
    EXPECT_FALSE(IsInstance(g));
    EXPECT_FALSE(temp.empty());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(sim::stand().openCount(sim::SessionKind::Module), 0u);
    EXPECT_EQ(op.pendingActions(), 0u);
  }
  // 21 nodes in all: with the 22nd failing nothing fails.
  Globals* g = instance();
  // Node 21 does not exist, so the whole tree is made.
  gpFailNode(21);
  // The queued action checks that the panel is assembled and closes it through kivo_close, which
  // takes the instance as an integer handle.
  op.then([&] {
    EXPECT_EQ(g->panelState, 1);
    intptr_t h = reinterpret_cast<intptr_t>(g);
    kivo_close(&h);
  });
  EXPECT_EQ(kivo_display(g), 0);
}

}  // namespace
