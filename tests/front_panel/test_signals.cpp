// Signals on the graphs of an assembled panel, on the simulated stand and a
// fake clock: slot order and name tags, the pool's reuse, renaming, the
// cursor-binding lists, the channel buttons, the slots' parameter windows
// and toolbars, the menus and pickers, the position handles' drag, the
// input coupling seen in a record, and closing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "data/globals.h"
#include "gp/gp.h"
#include "gp/graph.h"
#include "gp/msr_window.h"
#include "gp/pulse_window.h"
#include "gp/signals.h"
#include "gp/store.h"
#include "gp_uir.h"
#include "kivo_internal.h"
#include "kivo_osc.h"
#include "panel_fixture.h"
#include "sim/physics.h"
#include "sim/stand.h"
#include "toolbar/toolbar.h"
#include "ui/graph.h"
#include "ui/model.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace fs = std::filesystem;

namespace {

class Signals : public PanelTest {
 protected:
  Signals() {
    util::setClock(&clock);
    sim::useClock(&clock);
  }
  ~Signals() override {
    sim::useClock(nullptr);
    util::setClock(nullptr);
  }

  // A panel after its first display (without the event loop) on a stand
  // whose module has the sources given.
  Globals* panel(sim::Source input1 = {}) {
    sim::Stand st = carrierWith({2});
    st.resources[0].position(2).module.sources[0] = input1;
    Globals* g = init(installWithCarrier(std::move(st)));
    if (!g) return nullptr;
    EXPECT_EQ(kivoStartPanel(g), 0);
    return g;
  }

  static SignalRec* C(Globals* g, int k) { return &g->signalPool[SIGNAL_CHANNEL][k]; }
  SignalRec* file(Globals* g, const char* path = "/data/a.wfm") {
    paths.emplace_back(path);
    return scCreate(g, SIGNAL_FILE, GRAPH_TIME, path, paths.back().data());
  }
  static SignalRec* computed(Globals* g) { return scCreate(g, SIGNAL_COMPUTED, GRAPH_TIME, "", &g->formulas[0]); }

  static std::vector<std::string> slotNames(Globals* g, int graph) {
    std::vector<std::string> out;
    const GraphRec& gr = g->graphs[graph];
    for (int i = 0; i < gr.slotCount; ++i) out.push_back(gr.slots[i].signal->name);
    return out;
  }
  static int ctrlInt(int panel, int ctrl, int attr) {
    int v = -1;
    ui::getCtrlAttribute(panel, ctrl, attr, v);
    return v;
  }
  static std::string ctrlText(int panel, int ctrl, int attr) {
    std::string v;
    ui::getCtrlAttribute(panel, ctrl, attr, v);
    return v;
  }
  // The labels (and check marks) of a menu's entries after an item.
  static std::vector<std::string> menuAfter(int bar, int menu, int after) {
    std::vector<int> ids;
    ui::getMenuEntries(bar, menu, ids);
    std::vector<std::string> out;
    bool past = after == 0;
    for (int id : ids) {
      const ui::MenuNode* n = ui::findMenuBar(bar)->node(id);
      if (past) out.push_back(n->label + (n->checked ? " ✓" : ""));
      past = past || id == after;
    }
    return out;
  }
  static std::vector<std::string> pickerItems(const ToolItem& it) {
    std::vector<std::string> out;
    int n = 0;
    ui::getNumListItems(it.valuePanel, it.valueCtrl, n);
    for (int i = 0; i < n; ++i) {
      std::string label;
      ui::Value v;
      ui::getLabelFromIndex(it.valuePanel, it.valueCtrl, i, label);
      ui::getValueFromIndex(it.valuePanel, it.valueCtrl, i, v);
      out.push_back(label + "=" + std::to_string(std::get<int>(v)));
    }
    return out;
  }
  // Presses a channel button as the operator does: the toggle changes, then
  // the commit.
  void toggle(Globals* g, SignalRec* s, int value) {
    ASSERT_TRUE(op.edit(g->armPanel, s->chButton, value));
  }
  // Works an item of a slot's toolbar: a value into its control (a text
  // into the name box, a colour into the colour box, a toggle's state),
  // then the commit.
  static void work(const ToolItem& it, const ui::Value& value = 0) {
    if (std::holds_alternative<std::string>(value))
      ui::setCtrlVal(it.valuePanel, it.valueCtrl, value);
    else
      toolbar::setItemVal(it.toolbar, it.position, std::get<int>(value));
    ARMCCallback(it.toolbar, it.position, ui::EVENT_COMMIT, nullptr, 0, 0);
  }
  static double mean(const char* path) {
    std::vector<double> v;
    if (std::FILE* f = std::fopen(path, "rb")) {
      double x;
      while (std::fread(&x, sizeof x, 1, f) == 1) v.push_back(x);
      std::fclose(f);
    }
    return v.empty() ? NAN : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
  }

  util::FakeClock clock{2026, 12, 16, 9};
  std::vector<std::string> paths;
};

TEST_F(Signals, SlotsFollowThePoolAndTheirTagsStandOneUnderAnother) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* f1 = file(g);
  ASSERT_NE(f1, nullptr);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, C(g, 0)), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, C(g, 1)), 0);
  const GraphRec& time = g->graphs[GRAPH_TIME];
  const int gp = time.gpPanel;
  EXPECT_EQ(slotNames(g, GRAPH_TIME), (std::vector<std::string>{"C1", "C2", "F1"}));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const GraphSlot& slot = time.slots[i];
    EXPECT_EQ(slot.signal->slotNo[GRAPH_TIME], i + 1);
    EXPECT_EQ(slot.shown, 1);
    EXPECT_EQ(ctrlInt(gp, slot.nameTag, ui::ATTR_TOP), 29 + 24 * i);
    EXPECT_EQ(ctrlInt(gp, slot.nameTag, ui::ATTR_LEFT), 32);
    EXPECT_EQ(ctrlText(gp, slot.nameTag, ui::ATTR_LABEL_TEXT), slot.signal->name);
    EXPECT_EQ(ctrlInt(gp, slot.nameTag, ui::ATTR_LABEL_COLOR), slot.signal->colour);
    EXPECT_EQ(ctrlInt(gp, slot.posHandle, ui::ATTR_LEFT), 65);
    // The handle keeps to the strip: the graph's axis name at its left edge
    // stays whole.
    const int handleRight = 65 + ctrlInt(gp, slot.posHandle, ui::ATTR_WIDTH);
    EXPECT_LE(handleRight, ctrlInt(gp, gp_uir::GP_PCH, ui::ATTR_LEFT) + ctrlInt(gp, gp_uir::GP_PCH, ui::ATTR_WIDTH));
    EXPECT_LE(handleRight, ctrlInt(gp, gp_uir::GP_GRAPH, ui::ATTR_LEFT));
    EXPECT_EQ(ctrlInt(gp, slot.posHandle, ui::ATTR_BACK_COLOR), slot.signal->colour);
    EXPECT_EQ(ui::findPanel(gp)->control(slot.posHandle)->callback, sgDrvrCallback);
    EXPECT_EQ(ui::findPanel(gp)->control(slot.nameTag)->callback, ARMXCallback);
  }
  EXPECT_EQ(g->devices[0].inUse, 1);

  // Removing C1 from the time graph: C2 moves up to slot 0 and its tag to 29.
  const int c1Tag = time.slots[0].nameTag;
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, C(g, 0)), 0);
  EXPECT_EQ(slotNames(g, GRAPH_TIME), (std::vector<std::string>{"C2", "F1"}));
  EXPECT_EQ(C(g, 1)->slotNo[GRAPH_TIME], 1);
  EXPECT_EQ(ctrlInt(gp, time.slots[0].nameTag, ui::ATTR_TOP), 29);
  EXPECT_EQ(ctrlInt(gp, time.slots[1].nameTag, ui::ATTR_TOP), 53);
  EXPECT_EQ(ui::findPanel(gp)->control(c1Tag), nullptr) << "its tag is gone";
  EXPECT_EQ(C(g, 0)->slotNo[GRAPH_TIME], 0);
  EXPECT_EQ(C(g, 0)->onGraph, 0);
  EXPECT_EQ(g->kindCount[SIGNAL_CHANNEL], 2) << "a channel signal stays";
  EXPECT_EQ(g->devices[0].session > 1, true) << "C2 still uses the module";

  // Every slot gone: the module session closes with the last channel.
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, nullptr), 0);
  EXPECT_EQ(time.slotCount, 0);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 0) << "a file signal ends on its home graph";
  EXPECT_EQ(g->devices[0].session, 0u);
}

TEST_F(Signals, AFreedPoolSlotIsTakenAgainWithItsNameAndColour) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* f1 = file(g, "/data/one.wfm");
  SignalRec* f2 = file(g, "/data/two.wfm");
  ASSERT_TRUE(f1 && f2);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f2), 0);
  // F1's record on file: removing it from its home graph deletes it.
  ASSERT_NE(f1->files[0].dataPath[0], 0);
  const double v[4] = {1, 2, 3, 4};
  ASSERT_EQ(dtWrite(g, f1->files[0].dataPath, nullptr, 0, 4, v), 1);
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, f1), 0);
  EXPECT_FALSE(fs::exists(f1->files[0].dataPath));
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 1);
  EXPECT_EQ(g->kindList[SIGNAL_FILE][0], f2);

  SignalRec* again = file(g, "/data/three.wfm");
  ASSERT_EQ(again, f1);
  EXPECT_STREQ(again->name, "F1");
  EXPECT_EQ(again->colour, 0xFFFFA0);
  EXPECT_STREQ(again->label, "F1: /data/three.wfm");
  EXPECT_EQ(g->kindList[SIGNAL_FILE][0], f1) << "the list keeps pool order";
  EXPECT_EQ(g->kindList[SIGNAL_FILE][1], f2);

  // A third one is refused, in English as well.
  g->language = 1;
  op.expectMessage("Panel doesn't dispay more then 2 signals of that type");
  EXPECT_EQ(file(g, "/data/four.wfm"), nullptr);
  EXPECT_EQ(g->kindCount[SIGNAL_FILE], 2);
}

TEST_F(Signals, ARenameKeepsFiveCharactersAndTheDescriptionOfItsOwn) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = C(g, 0);
  toggle(g, c1, 1);
  ASSERT_EQ(c1->slotNo[GRAPH_TIME], 1);
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[0];
  const std::string description = "КИВО мез.№ 2 на Крейт 1,1";
  const ToolItem& measured = g->tbMsrParam[4];
  const int add = g->graphs[GRAPH_TIME].toolbar[3].menuHandle;
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"Сигнал7", "Сигна"},  // seven Cyrillic letters: the first five
      {"a: b:", "a: b:"},    // a name holding the label's separator
      {"Ж", "Ж"},            // and the description is still whole
      {"ab😀cdef", "ab😀cd"},  // four-byte characters count as one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    work(slot.slotToolbar[0], std::string(c.typed));
    EXPECT_STREQ(c1->name, c.name);
    EXPECT_EQ(std::string(c1->label), std::string(c.name) + ": " + description);
    EXPECT_EQ(ctrlText(g->graphs[0].gpPanel, slot.nameTag, ui::ATTR_LABEL_TEXT), c.name);
    EXPECT_EQ(menuAfter(add, 2, gp_uir::MADD_CH_SEPARATOR),
              (std::vector<std::string>{std::string(c.name) + ": " + description + " ✓"}));
    EXPECT_EQ(pickerItems(measured), (std::vector<std::string>{"=-1", std::string(c.name) + "=0"}));
  }

  // A description longer than the label holds: 141 whole characters.
  std::string path = "/";
  for (int i = 0; i < 200; ++i) path += "ж";
  SignalRec* f1 = file(g, path.c_str());
  ASSERT_NE(f1, nullptr);
  const std::string label = f1->label;
  EXPECT_EQ(label.rfind("F1: /жж", 0), 0u);
  int chars = 0;
  for (char ch : label) chars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  EXPECT_EQ(chars, 141);
  EXPECT_EQ(label.back(), std::string("ж").back()) << "the cut ends on a whole letter";
  EXPECT_EQ(f1->description, path);
}

TEST_F(Signals, TheCursorListsMarkTheFirstShownSignalOrTheScreen) {
  const struct {
    const char* what;
    std::vector<int> shown;  // pool places put on the time graph
    int marked;              // on the time graph's lists
  } cases[] = {
      {"no signal", {}, 6},
      {"C1 and M1", {0, 4}, 0},
      {"M1 alone", {4}, 4},
      {"F2 and M1", {3, 4}, 3},
      {"C2, F1 and M1", {1, 2, 4}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Globals* g = panel();
    ASSERT_TRUE(IsInstance(g));
    for (int p : c.shown) {
      // The pool's signals up to this one, only this one shown.
      while (!sgPoolSignal(g, p)) ASSERT_NE(p < 4 ? file(g) : computed(g), nullptr);
      ASSERT_EQ(sgCreate(g, GRAPH_TIME, sgPoolSignal(g, p)), 0);
    }
    if (c.shown.empty()) {
      // A signal that comes and goes leaves the screen marked.
      ASSERT_EQ(sgCreate(g, GRAPH_TIME, C(g, 0)), 0);
      ASSERT_EQ(sgDelete(g, GRAPH_TIME, C(g, 0)), 0);
    }
    for (int list : {gp_uir::PK_RADIOGROUP1, gp_uir::PK_RADIOGROUP2}) {
      const ui::Control* tree = ui::findPanel(g->graphs[0].pkPanel)->control(list);
      ASSERT_EQ(tree->items.size(), 7u);
      for (int i = 0; i < 7; ++i) EXPECT_EQ(tree->items[i].mark, i == c.marked ? 1 : 0) << list << " item " << i;
    }
  }
}

TEST_F(Signals, AReleasedChannelLeavesEveryGraphGreyAndAPressBringsItBack) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = C(g, 0);
  const int arm = g->armPanel;
  const int button = c1->chButton;
  // Not shown yet: grey.
  EXPECT_EQ(ctrlInt(arm, button, ATTR_ON_COLOR), 0x808080);
  EXPECT_EQ(ctrlInt(arm, button, ATTR_OFF_COLOR), 0xE0E0E0);
  toggle(g, c1, 1);
  EXPECT_EQ(slotNames(g, GRAPH_TIME), std::vector<std::string>{"C1"});
  EXPECT_EQ(ctrlInt(arm, button, ATTR_ON_COLOR), 0xFFFF00);
  EXPECT_EQ(ctrlInt(arm, button, ATTR_OFF_COLOR), 0xFFFFC0);
  int value = -1;
  ui::getCtrlVal(arm, button, value);
  EXPECT_EQ(value, 0) << "released after it brought the channel";
  ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, c1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_HISTOGRAM, c1), 0);

  // Pressed: its parameter window opens beside the channel buttons.
  toggle(g, c1, 1);
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[0];
  EXPECT_TRUE(ui::findPanel(slot.paramPanel)->displayed);
  EXPECT_EQ(ui::findPanel(slot.paramPanel)->top, 27);
  EXPECT_EQ(ui::findPanel(slot.paramPanel)->left, 84);
  EXPECT_EQ(ctrlInt(arm, gp_uir::ARM_VOLT, ui::ATTR_DIMMED), 0);

  // Released: gone from all three graphs, the button grey, the module input off.
  sim::stand().clearLog();
  toggle(g, c1, 0);
  for (int graph = 0; graph < 3; ++graph) {
    EXPECT_EQ(g->graphs[graph].slotCount, 0) << graph;
    EXPECT_EQ(c1->slotNo[graph], 0) << graph;
  }
  EXPECT_EQ(c1->onGraph, 0);
  EXPECT_EQ(ctrlInt(arm, button, ATTR_ON_COLOR), 0x808080);
  EXPECT_EQ(ctrlInt(arm, button, ATTR_OFF_COLOR), 0xE0E0E0);
  EXPECT_EQ(ctrlInt(arm, gp_uir::ARM_VOLT, ui::ATTR_DIMMED), 1);
  EXPECT_EQ(sim::stand().calls("kivodrv_close"), 1u);
  EXPECT_EQ(g->devices[0].session, 0u);
  EXPECT_EQ(ctrlInt(g->graphs[0].pkPanel, gp_uir::PK_STRING1, ui::ATTR_TEXT_COLOR), 0xC0C0C0);

  // Pressed again: back on the time graph, the module session reopened.
  toggle(g, c1, 1);
  EXPECT_EQ(slotNames(g, GRAPH_TIME), std::vector<std::string>{"C1"});
  EXPECT_GT(g->devices[0].session, 1u);
  EXPECT_EQ(ctrlInt(arm, button, ATTR_OFF_COLOR), 0xFFFFC0);
  EXPECT_EQ(ctrlInt(g->graphs[0].pkPanel, gp_uir::PK_STRING1, ui::ATTR_TEXT_COLOR), 0xFFFF00);
}

TEST_F(Signals, ANameTagOpensItsParameterWindowAndSelectsItsSlot) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  toggle(g, C(g, 0), 1);
  toggle(g, C(g, 1), 1);
  toggle(g, C(g, 0), 1);  // C1 pressed, its window open
  const GraphRec& time = g->graphs[GRAPH_TIME];
  ASSERT_TRUE(op.press(time.gpPanel, time.slots[1].nameTag));
  const ui::Panel* pq1 = ui::findPanel(time.slots[0].paramPanel);
  const ui::Panel* pq2 = ui::findPanel(time.slots[1].paramPanel);
  EXPECT_FALSE(pq1->displayed);
  EXPECT_TRUE(pq2->displayed);
  EXPECT_EQ(pq2->top, 40 + 25);
  EXPECT_EQ(pq2->left, 54);
  EXPECT_EQ(g->selGraph, 0);
  EXPECT_EQ(g->selSlot, 1);
  int c1 = -1, c2 = -1;
  ui::getCtrlVal(g->armPanel, C(g, 0)->chButton, c1);
  ui::getCtrlVal(g->armPanel, C(g, 1)->chButton, c2);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(c2, 1);
  EXPECT_EQ(ctrlInt(g->armPanel, gp_uir::ARM_VOLT, ui::ATTR_DIMMED), 0);
}

TEST_F(Signals, EachSlotsParameterWindowHoldsItsKindsToolbar) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* f1 = file(g);
  SignalRec* m1 = computed(g);
  const struct {
    const char* what;
    SignalRec* s;
    int graph;
    int items;   // toolbar items built (a row that starts a strip is none)
    int width;   // given to the window's sizing
    int strips;  // rows of the toolbar
    bool formula;
  } cases[] = {
      {"channel at home", C(g, 0), GRAPH_TIME, 21, 340, 1, false},
      {"file at home", f1, GRAPH_TIME, 21, 200, 1, false},
      {"computed at home", m1, GRAPH_TIME, 20, 285, 2, true},
      {"computed on the spectrum graph", m1, GRAPH_SPECTRUM, 3, 140, 1, false},
      {"channel on the histogram graph", C(g, 0), GRAPH_HISTOGRAM, 3, 140, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(sgCreate(g, c.graph, c.s), 0);
    const GraphSlot& slot = g->graphs[c.graph].slots[c.s->slotNo[c.graph] - 1];
    int built = 0;
    for (const ToolItem& it : slot.slotToolbar) built += it.toolbar > 0;
    EXPECT_EQ(built, c.items);
    EXPECT_EQ(slot.slotToolbar[0].tipRu, "Имя сигнала (не более 5-ти символов)");
    EXPECT_EQ(slot.slotToolbar[2].tipRu, "Отображение сигнала");
    const ui::Panel* pq = ui::findPanel(slot.paramPanel);
    ASSERT_NE(pq, nullptr);
    EXPECT_EQ(pq->parent, g->graphs[c.graph].gpPanel);
    EXPECT_EQ(pq->width, c.width + 14);
    if (c.formula) {
      // The window holds its formula panels below the strips.
      for (int f : slot.formulaPanels) {
        const ui::Panel* fp = ui::findPanel(f);
        ASSERT_NE(fp, nullptr);
        EXPECT_GE(pq->height, fp->top + fp->height);
        EXPECT_GE(pq->width, fp->left + fp->width);
      }
    } else {
      EXPECT_EQ(pq->height, c.strips * 24 + 2);
    }
    const ui::Panel* host = ui::findPanel(toolbar::hostPanel(slot.slotToolbar[0].toolbar));
    EXPECT_EQ(host->width, c.width - 1);
    EXPECT_EQ(pq->callbackData, g);
    int shown = -1;
    toolbar::getItemVal(slot.slotToolbar[2].toolbar, slot.slotToolbar[2].position, shown);
    EXPECT_EQ(shown, 1) << "the display toggle shows the slot";
    EXPECT_EQ(slot.formulaPanels[0] > 0, c.formula);
    EXPECT_EQ(slot.formulaPanels[1] > 0, c.formula);
    if (c.formula) {
      EXPECT_EQ(ui::panelConstant(slot.formulaPanels[0]), "CLC");
      // The default waveform, a sine, shows its parameter boxes in place
      // of the formula keypad.
      EXPECT_FALSE(ui::findPanel(slot.formulaPanels[0])->displayed);
      EXPECT_TRUE(ui::findPanel(slot.formulaPanels[1])->displayed);
      EXPECT_EQ(ui::findPanel(slot.formulaPanels[0])->top, 49);
      EXPECT_EQ(ctrlInt(slot.formulaPanels[1], gp_uir::CLC2_K, ui::ATTR_MAX_VALUE),
                int(g->graphs[GRAPH_TIME].winSpan));
      // The formula editor opens PQ to 140 pixels and closes it to 50.
      work(slot.slotToolbar[8], 1);
      EXPECT_EQ(ui::findPanel(slot.paramPanel)->height, 140);
      EXPECT_EQ(ui::findPanel(slot.paramPanel)->width, 299);
      work(slot.slotToolbar[8], 0);
      EXPECT_EQ(ui::findPanel(slot.paramPanel)->height, 50);
    }
  }
  // Removing M1 from its home graph ends it, from the spectrum graph too.
  const int spectrumPq = g->graphs[GRAPH_SPECTRUM].slots[0].paramPanel;
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, m1), 0);
  EXPECT_EQ(g->graphs[GRAPH_SPECTRUM].slotCount, 0);
  EXPECT_EQ(ui::findPanel(spectrumPq), nullptr);
  EXPECT_EQ(g->kindCount[SIGNAL_COMPUTED], 0);
  EXPECT_EQ(slotNames(g, GRAPH_HISTOGRAM), std::vector<std::string>{"C1"}) << "C1 keeps its other slot";
  EXPECT_EQ(C(g, 0)->onGraph, 1);
}

TEST_F(Signals, TheToolbarsColourDisplayAndPairButtons) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = C(g, 0);
  toggle(g, c1, 1);
  GraphSlot& slot = g->graphs[GRAPH_TIME].slots[0];
  const int gp = g->graphs[GRAPH_TIME].gpPanel;

  work(slot.slotToolbar[1], 0x3366FF);
  EXPECT_EQ(c1->colour, 0x3366FF);
  EXPECT_EQ(ctrlInt(gp, slot.nameTag, ui::ATTR_LABEL_COLOR), 0x3366FF);
  EXPECT_EQ(ctrlInt(gp, slot.posHandle, ui::ATTR_BACK_COLOR), 0x3366FF);
  EXPECT_EQ(ctrlInt(g->armPanel, c1->chButton, ATTR_ON_COLOR), 0x3366FF);
  EXPECT_EQ(ctrlInt(g->armPanel, c1->chButton, ATTR_OFF_COLOR), 0xF3E6FF);
  EXPECT_EQ(ctrlInt(g->graphs[0].pkPanel, gp_uir::PK_STRING1, ui::ATTR_TEXT_COLOR), 0x3366FF);

  // The display toggle off deletes the trace's plots.
  slot.plots[0].plot = ui::plotLine(gp, gp_uir::GP_GRAPH, 0, 0, 1, 1, c1->colour);
  work(slot.slotToolbar[2], 0);
  EXPECT_EQ(slot.shown, 0);
  EXPECT_EQ(slot.plots[0].plot, 0);
  EXPECT_TRUE(ui::graphOf(gp, gp_uir::GP_GRAPH)->plots.empty());
  work(slot.slotToolbar[2], 1);
  EXPECT_EQ(slot.shown, 1);

  // Pairs: the chosen button inactive, the other active, the settings changed.
  auto shownPair = [](const ToolItem& a, const ToolItem& b) {
    return std::to_string(toolbar::itemActive(a.toolbar, a.position)) +
           std::to_string(toolbar::itemActive(b.toolbar, b.position));
  };
  const ToolItem& closed = slot.slotToolbar[6];
  const ToolItem& open = slot.slotToolbar[7];
  EXPECT_EQ(shownPair(closed, open), "01") << "closed at the start";
  g->settingsDirty = 0;
  work(open);
  EXPECT_EQ(g->channels[0].coupling, 1);
  EXPECT_EQ(shownPair(closed, open), "10");
  EXPECT_EQ(g->settingsDirty, 1);
  g->settingsDirty = 0;
  work(closed);
  EXPECT_EQ(g->channels[0].coupling, 0);
  EXPECT_EQ(shownPair(closed, open), "01");
  EXPECT_EQ(g->settingsDirty, 1);

  const ToolItem& oneMeg = g->tbTrigger[10];
  const ToolItem& fifty = g->tbTrigger[11];
  ASSERT_EQ(oneMeg.tipRu, "Входное сопротивление 1 МОм");
  g->settingsDirty = 0;
  work(oneMeg);
  EXPECT_EQ(oneMeg.value, 1);
  EXPECT_EQ(shownPair(oneMeg, fifty), "01");
  EXPECT_EQ(g->settingsDirty, 1);
  work(fifty);
  EXPECT_EQ(oneMeg.value, 0);
  EXPECT_EQ(shownPair(oneMeg, fifty), "10");
}

TEST_F(Signals, TheCouplingPairTakesOrLeavesTheSourcesOffset) {
  Globals* g = panel(sim::Source{sim::SourceForm::Sine, 0.2, 1e7, 0.3});
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = C(g, 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, c1), 0);
  GraphAxis& axis = g->config.axes[GRAPH_TIME];
  axis.N = 10000;  // 40 whole cycles at 4e-10 s
  axis.dt = 4e-10;
  axis.T = axis.N * axis.dt;
  const GraphSlot& slot = g->graphs[GRAPH_TIME].slots[0];
  const struct {
    const char* what;
    int row;
    double mean;
  } cases[] = {{"open: the offset passes", 7, 0.3}, {"closed: the offset is taken out", 6, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    work(slot.slotToolbar[c.row]);
    g->runBusy = 1;
    ASSERT_EQ(oscStart(g), 0);
    ASSERT_EQ(oscWait(g, -1), 0);
    g->runBusy = 0;
    ASSERT_EQ(c1->files[0].count, 10000);
    EXPECT_NEAR(mean(c1->files[0].dataPath), c.mean, 0.02);
  }
}

TEST_F(Signals, TheMenusAndPickersListTheSignalsInPoolOrder) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* f1 = file(g, "/f.wfm");
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, C(g, 1)), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_SPECTRUM, C(g, 1)), 0);
  const int add = g->graphs[GRAPH_TIME].toolbar[3].menuHandle;
  const int add1 = g->graphs[GRAPH_SPECTRUM].toolbar[3].menuHandle;
  const int save = g->graphs[GRAPH_TIME].toolbar[4].menuHandle;
  const std::string c2 = "C2: КИВО мез.№ 2 на Крейт 1,2";
  EXPECT_EQ(menuAfter(add, 2, gp_uir::MADD_CH_SEPARATOR), (std::vector<std::string>{c2 + " ✓", "F1: /f.wfm ✓"}));
  EXPECT_EQ(menuAfter(add1, 2, gp_uir::MADD1_CH_SEPARATOR), (std::vector<std::string>{c2 + " ✓", "F1: /f.wfm"}));
  EXPECT_EQ(menuAfter(save, 2, gp_uir::MSAVE_CH_ALL), (std::vector<std::string>{c2, "F1: /f.wfm"}));
  EXPECT_EQ(menuAfter(add, gp_uir::MADD_CH_MT, 0),
            (std::vector<std::string>{"C1: КИВО мез.№ 2 на Крейт 1,1", c2 + " ✓"}));
  // The measurement rows' pickers have their "no signal" item first.
  for (const ToolItem* picker : {&g->tbMsrParam[4], &g->tbMsrParam[6]})
    EXPECT_EQ(pickerItems(*picker), (std::vector<std::string>{"=-1", "C2=1", "F1=2"}));
  for (const ToolItem* picker : {&g->tbPulse[3], &g->tbPulseMore[8]})
    EXPECT_EQ(pickerItems(*picker), (std::vector<std::string>{"C2=1", "F1=2"}));
  EXPECT_EQ(sgPoolSignal(g, 1), C(g, 1));
  // The generator's boxes wake at 0.
  EXPECT_EQ(g->tbGnr[3].enabled, 1);
  EXPECT_EQ(g->tbGnr[4].enabled, 1);
  EXPECT_EQ(ctrlInt(g->tbGnr[3].valuePanel, g->tbGnr[3].valueCtrl, ui::ATTR_DIMMED), 0);

  // C1 comes in before both; a picker on F1 goes back to its first item
  // when F1 leaves.
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, C(g, 0)), 0);
  EXPECT_EQ(pickerItems(g->tbPulse[3]), (std::vector<std::string>{"C1=0", "C2=1", "F1=2"}));
  ui::setCtrlIndex(g->tbPulse[3].valuePanel, g->tbPulse[3].valueCtrl, 2);
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, f1), 0);
  EXPECT_EQ(pickerItems(g->tbPulse[3]), (std::vector<std::string>{"C1=0", "C2=1"}));
  int index = -1;
  ui::getCtrlIndex(g->tbPulse[3].valuePanel, g->tbPulse[3].valueCtrl, index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(menuAfter(add, 2, gp_uir::MADD_CH_SEPARATOR).size(), 2u) << "F1 has left the menus";
  EXPECT_EQ(menuAfter(save, 2, gp_uir::MSAVE_CH_ALL).size(), 2u);
  // C2 leaves the spectrum graph only: unchecked there, still listed.
  ASSERT_EQ(sgDelete(g, GRAPH_SPECTRUM, C(g, 1)), 0);
  EXPECT_EQ(menuAfter(add1, 2, gp_uir::MADD1_CH_SEPARATOR),
            (std::vector<std::string>{"C1: КИВО мез.№ 2 на Крейт 1,1", c2}));
  // Nothing to save: "Сохранить все сигналы" dimmed.
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, nullptr), 0);
  EXPECT_TRUE(menuAfter(save, 2, gp_uir::MSAVE_CH_ALL).empty());
  EXPECT_EQ(ui::findMenuBar(save)->node(gp_uir::MSAVE_CH_ALL)->dimmed, 1);
}

// A removed signal leaves every measurement row and the pulse window: a
// signal that comes back under its name (a new F1, the channel shown
// again) is measured by none of them until it is chosen again.
TEST_F(Signals, ARemovedSignalLeavesTheMeasurementRowsAndThePulseWindow) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* c1 = C(g, 0);
  SignalRec* f1 = file(g);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, c1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, f1), 0);
  const ToolItem& measured = g->tbMsrParam[4];
  const ToolItem& reference = g->tbMsrParam[6];
  const auto shown = [](const ToolItem& picker) {
    int i = -1;
    std::string label;
    ui::getCtrlIndex(picker.valuePanel, picker.valueCtrl, i);
    ui::getLabelFromIndex(picker.valuePanel, picker.valueCtrl, i, label);
    return label;
  };
  // The item of the signal (index 0 for none) chosen, as the ring's commit.
  const auto chooseAt = [&](const ToolItem& picker, int i) {
    ASSERT_EQ(ui::setCtrlIndex(picker.valuePanel, picker.valueCtrl, i), ui::UI_OK);
    PADDCallback(picker.valuePanel, picker.valueCtrl, ui::EVENT_COMMIT, g, 0, 0);
  };
  const auto choose = [&](const ToolItem& picker, SignalRec* s) {
    const int i = sgFindListIndex(g, picker.valuePanel, picker.valueCtrl, s, nullptr);
    ASSERT_GE(i, 0);
    chooseAt(picker, i);
  };
  const auto cell = [&](int column, int row) {
    std::string v;
    ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, column, row, v);
    return v;
  };
  const auto count = [&](int row) {
    int v = -1;
    ui::getTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 7, row, v);
    return v;
  };
  // Rows 1 "C1", 2 "F1(C1)", 3 "F1", each with results; a new row's
  // pickers show no signal.
  struct Row {
    SignalRec *meas, *ref;
  };
  const Row rows[] = {{c1, nullptr}, {f1, c1}, {f1, nullptr}};
  for (int r = 1; r <= 3; ++r) {
    MSRCallback(g->tbMsr[3].toolbar, g->tbMsr[3].position, ui::EVENT_COMMIT, g, 0, 0);
    ASSERT_EQ(g->msrCurrentRow, r);
    EXPECT_EQ(shown(measured), "") << r;
    EXPECT_EQ(shown(reference), "") << r;
    EXPECT_EQ(cell(2, r), "-");
    choose(measured, rows[r - 1].meas);
    if (rows[r - 1].ref) choose(reference, rows[r - 1].ref);
    ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 3, r, std::string("1.0"));
    ui::setTableCellVal(g->msrPanel, gp_uir::MSR_TABLE, 7, r, 4);
  }
  EXPECT_EQ(cell(2, 1), "C1");
  EXPECT_EQ(cell(2, 2), "F1(C1)");
  EXPECT_EQ(cell(2, 3), "F1");
  EXPECT_EQ(shown(measured), "F1");
  // The pulse window measures F1 against C1.
  choose(g->tbPulse[3], f1);
  choose(g->tbPulseMore[8], c1);
  ASSERT_EQ(impMeasuredSignal(g), f1);

  // F1 goes, and another file signal takes its place and name.
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, f1), 0);
  SignalRec* again = file(g, "/data/b.wfm");
  ASSERT_EQ(again, f1);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, again), 0);
  EXPECT_EQ(g->msrRows[2].measSignal, nullptr);
  EXPECT_EQ(g->msrRows[2].refSignal, c1);
  EXPECT_EQ(g->msrRows[3].measSignal, nullptr);
  EXPECT_EQ(g->msrRows[1].measSignal, c1);
  EXPECT_EQ(cell(2, 1), "C1");
  EXPECT_EQ(cell(3, 1), "1.0") << "a row without F1 keeps its results";
  EXPECT_EQ(cell(2, 2), "(C1)");
  EXPECT_EQ(cell(2, 3), "-");
  for (int r : {2, 3}) {
    EXPECT_EQ(cell(3, r), "-") << r;
    EXPECT_EQ(count(r), 0) << r;
  }
  EXPECT_EQ(shown(measured), "") << "the current row's picker lost F1";
  EXPECT_EQ(impMeasuredSignal(g), nullptr);
  EXPECT_EQ(impReferenceSignal(g), c1);

  // C1 leaves and is shown again.
  ASSERT_EQ(sgDelete(g, GRAPH_TIME, c1), 0);
  ASSERT_EQ(sgCreate(g, GRAPH_TIME, c1), 0);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(g->msrRows[r].measSignal, nullptr) << r;
    EXPECT_EQ(g->msrRows[r].refSignal, nullptr) << r;
    EXPECT_EQ(cell(2, r), "-") << r;
  }
  EXPECT_EQ(impReferenceSignal(g), nullptr);
  // Choosing "no signal" leaves a row without one, too.
  choose(measured, c1);
  EXPECT_EQ(cell(2, 3), "C1");
  chooseAt(measured, 0);
  EXPECT_EQ(g->msrRows[3].measSignal, nullptr);
  EXPECT_EQ(cell(2, 3), "-");
}

TEST_F(Signals, DraggingAPositionHandleMovesItsTraceByWholeSteps) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  toggle(g, C(g, 0), 1);
  toggle(g, C(g, 1), 1);
  GraphRec& time = g->graphs[GRAPH_TIME];
  const int gp = time.gpPanel;
  ASSERT_GT(time.plotHeight, 0);
  ASSERT_EQ(time.yPos, 512);
  const int graphTop = ctrlInt(gp, gp_uir::GP_GRAPH, ui::ATTR_TOP);
  const int graphLeft = ctrlInt(gp, gp_uir::GP_GRAPH, ui::ATTR_LEFT);
  // The pointer a quarter of the plot area down: 256 steps above the middle.
  auto pointAt = [&](double fraction) {
    ui::notePointer(gp, graphLeft + 10, graphTop + time.plotTop + int(std::lround(fraction * time.plotHeight)));
  };
  const int handle = time.slots[1].posHandle;
  const std::size_t plotsBefore = ui::graphOf(gp, gp_uir::GP_GRAPH)->plots.size();
  // The offset of the trace whose zero line is at that pixel: P minus the
  // pixel's steps below the top.
  auto offsetAt = [&](double fraction) {
    return int(std::lround(512 - std::lround(fraction * time.plotHeight) * 1024.0 / time.plotHeight));
  };
  sgDrvrCallback(gp, handle, ui::EVENT_DRAG, g, 0, 0);
  pointAt(0.25);
  sgDrvrCallback(gp, handle, ui::EVENT_DROP, g, 0, 0);
  EXPECT_EQ(time.slots[1].vOffset, offsetAt(0.25));
  EXPECT_NEAR(time.slots[1].vOffset, 256, 4);
  EXPECT_EQ(time.slots[0].vOffset, 0);
  const ui::Graph* graph = ui::graphOf(gp, gp_uir::GP_GRAPH);
  EXPECT_EQ(graph->plots.size(), plotsBefore + 2) << "the name and the level line";
  pointAt(0.75);
  sgDrvrCallback(gp, handle, ui::EVENT_DROPPED, g, 0, 0);
  EXPECT_EQ(time.slots[1].vOffset, offsetAt(0.75));
  EXPECT_NEAR(time.slots[1].vOffset, -256, 4);
  EXPECT_EQ(ui::graphOf(gp, gp_uir::GP_GRAPH)->plots.size(), plotsBefore) << "the marks are gone";

  // A handle of the spectrum graph with the same control id moves no trace
  // of the time graph.
  const int spectrum = g->graphs[GRAPH_SPECTRUM].gpPanel;
  sgDrvrCallback(spectrum, handle, ui::EVENT_DRAG, g, 0, 0);
  pointAt(0.5);
  sgDrvrCallback(gp, handle, ui::EVENT_DROPPED, g, 0, 0);
  EXPECT_EQ(time.slots[1].vOffset, offsetAt(0.75));
}

TEST_F(Signals, ClosingDeletesEverySignalsFilesAndTheSessions) {
  Globals* g = panel();
  ASSERT_TRUE(IsInstance(g));
  SignalRec* f1 = file(g);
  const double v[2] = {1, 2};
  for (SignalRec* s : {C(g, 0), f1}) ASSERT_EQ(dtWrite(g, s->files[0].dataPath, nullptr, 0, 2, v), 1);
  ASSERT_EQ(gpClose(g), 0);
  for (SignalRec* s : {C(g, 0), f1}) EXPECT_FALSE(fs::exists(s->files[0].dataPath));
  EXPECT_EQ(g->devices[0].session, 0u);
  EXPECT_EQ(g->quitRequest.load(), 1);
}

}  // namespace
