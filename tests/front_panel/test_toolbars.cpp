// The front panel's toolbar strips built from their template tables: strips
// and positions, number boxes following their items, the tool columns, the
// pull-downs and the picture copy, both languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/tool_tables.h"
#include "data/toolbars.h"
#include "gp/fft.h"
#include "gp/ranges.h"
#include "gp/timebase.h"
#include "gp_uir.h"
#include "headless_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/operator_script.h"

namespace {

// Font size handed to every tbLoad here. A text button in a strip comes out four points smaller,
// 17 - 4 = 13, as the trigger test checks.
constexpr int kSize = 17;

// Reads a control's left edge through the ui attribute call. The -1 stays in v if the call writes
// nothing, and no expected left in these tests equals it.
int ctrlLeft(int panel, int ctrl) {
  int v = -1;
  ui::getCtrlAttribute(panel, ctrl, ui::ATTR_LEFT, v);
  return v;
}
// The handle must name a live panel, because the lookup's result is dereferenced at once.
ui::Panel& panelOf(int h) { return *ui::findPanel(h); }

// The label of a pull-down entry.
std::string entryLabel(int bar, std::string_view constant) {
  // Resolves the entry's id from its constant name in the bar, then reads the text the bar shows
  // for it. The menu tests compare this against the Russian or the English label.
  std::string s;
  ui::getMenuBarAttribute(bar, ui::menuItemId(bar, constant), ui::ATTR_ITEM_NAME, s);
  return s;
}

// Each test gets fresh globals, one displayed host window and the language file. loadTrigger and
// loadGraph build strips from the real templates, so the row numbers below index those tables.
class Toolbars : public HeadlessTest {
 protected:
  void SetUp() override {
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
    // Parent 0 makes this a top-level panel, and every toolbar in these tests is built inside it.
    window = ui::newPanel(0, "Окно", 0, 0, 600, 1200);
    ui::displayPanel(window);
    // Loaded before any toolbar, so tbLoad can take English tips, texts and menu labels when
    // g->language is 1.
    tbSetLanguageFile(KIVO_LWL);
  }
  void TearDown() override {
    // Cleared before the globals go, so no later test inherits this file.
    tbSetLanguageFile({});
    FreeGlobals(g);
  }
  // The trigger toolbar as the assembly builds it.
  int loadTrigger() {
    const ToolTable& t = toolTable("armm_c");
    // Uses all 35 rows of the trigger template, and g->tbTrigger gets one ToolItem per row. The
    // host comes out 100 high and 1200 wide inside window, as the first test checks.
    return tbLoad(g, g->tbTrigger, t.rows.data(), 35, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 100, 1200, 0, kSize);
  }
  // One graph's toolbar: its 20 rows of the graph table.
  int loadGraph(int graph) {
    const ToolTable& t = toolTable("armgm_c");
    // The graph template holds 20 rows per graph, so graph 1 starts at row 20 and graph 2 at row
    // 40. With 60 rows in the table, graphs 0 to 2 are possible.
    return tbLoad(g, g->graphs[graph].toolbar, t.rows.data() + 20 * graph, 20, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 0, 0,
                  0, kSize);
  }
  // Created in SetUp and freed in TearDown, and every callback-data check compares against it.
  Globals* g = nullptr;
  int window = 0;
};

TEST_F(Toolbars, TheTriggerToolbarHasTwoStripsTheSecondBelowTheFirst) {
  const int host = loadTrigger();
  EXPECT_EQ(panelOf(host).parent, window);
  EXPECT_EQ(panelOf(host).height, 100);
  EXPECT_EQ(panelOf(host).width, 1200);
  const ToolItem* t = g->tbTrigger;
  // Row 16 is the table's strip split (see the ToolTables test). Rows 0 to 15 fill the first strip
  // and rows 17 to 34 the second.
  const int first = t[0].toolbar, second = t[17].toolbar;
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(t[row].toolbar, first) << row;
  for (int row = 17; row < 35; ++row) EXPECT_EQ(t[row].toolbar, second) << row;
  EXPECT_EQ(t[16].toolbar, 0) << "the split row is not an item";
  // The second strip stacks exactly one strip height under the first, with no gap between them.
  EXPECT_EQ(panelOf(toolbar::stripPanel(second)).top, panelOf(toolbar::stripPanel(first)).top + toolbar::STRIP_HEIGHT);
  // 16 counts rows 0 to 15 and 18 counts rows 17 to 34; the split row counts in neither.
  EXPECT_EQ(toolbar::numItems(first), 16);
  EXPECT_EQ(toolbar::numItems(second), 18);
  // Positions count from 1 in each strip.
  EXPECT_EQ(t[2].position, 3);
  EXPECT_EQ(t[17].position, 1);
  EXPECT_EQ(t[34].position, 18);
  // Run and stop share a callback; only run shows. The toolbar's callback
  // data leads an item callback to the instance.
  EXPECT_EQ(t[2].callback, t[3].callback);
  EXPECT_EQ(toolbar::itemActive(first, t[2].position), 1);
  EXPECT_EQ(toolbar::itemActive(first, t[3].position), 0);
  EXPECT_EQ(GetTBarGlobals(nullptr, first), g);
  EXPECT_EQ(ui::ctrlCallbackData(t[2].valuePanel, t[2].valueCtrl), g);
  // A picture item shows its IMAGES picture; the strip its background.
  std::string image;
  // One string is reused for three reads: the button's picture name, the strip's background, then
  // the text button's label.
  ui::getCtrlAttribute(t[2].valuePanel, t[2].valueCtrl, ui::ATTR_IMAGE_NAME, image);
  EXPECT_EQ(image, "icon:GO");
  ui::getPanelAttribute(toolbar::stripPanel(first), ui::ATTR_IMAGE_NAME, image);
  EXPECT_EQ(image, "icon:OSN2");
  // A text button shows its text in the strip's font.
  ui::getCtrlAttribute(t[7].valuePanel, t[7].valueCtrl, ui::ATTR_LABEL_TEXT, image);
  EXPECT_EQ(image, "Запуск:");
  int fontSize = 0;
  ui::getCtrlAttribute(t[7].valuePanel, t[7].valueCtrl, ui::ATTR_TEXT_POINT_SIZE, fontSize);
  EXPECT_EQ(fontSize, kSize - 4);
}

TEST_F(Toolbars, TheEmptyLastRowIsAHiddenSeparatorOfWidthZero) {
  loadTrigger();
  // Row 34, position 18 of the second strip, is still built. It has an item of width 0 that is
  // inactive and backed by a decoration control, so it takes no room.
  const ToolItem& empty = g->tbTrigger[34];
  ui::Value width;
  toolbar::getItemAttribute(empty.toolbar, empty.position, toolbar::ITEM_ATTR_WIDTH, width);
  // The width comes back as a ui::Value. std::get throws if that value does not hold an int, which
  // fails the test.
  EXPECT_EQ(std::get<int>(width), 0);
  EXPECT_EQ(toolbar::itemActive(empty.toolbar, empty.position), 0);
  const ui::Control* c = panelOf(empty.valuePanel).control(empty.valueCtrl);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, ui::Kind::Decoration);
}

TEST_F(Toolbars, ItemsAndNumberBoxesMoveUnderSetPos) {
  loadTrigger();
  ToolItem* t = g->tbTrigger;
  // Second strip: 17, 18, 19 (their labels as wide as their texts need),
  // then the pretrigger box 20.
  const int before = t[17].width + t[18].width + t[19].width;
  // The number box is a child panel of the strip, separate from the item, and control 2 on it is
  // the number field.
  const int strip = toolbar::stripPanel(t[20].toolbar);
  ASSERT_EQ(panelOf(t[20].valuePanel).parent, strip);
  EXPECT_EQ(t[20].valueCtrl, 2);
  auto boxLeft = [&](int row) { return panelOf(t[row].valuePanel).left; };
  int carrier = 0, ctrl = 0;
  toolbar::getCtrlFromIndex(t[20].toolbar, t[20].position, carrier, ctrl);
  EXPECT_EQ(ctrlLeft(carrier, ctrl), before);
  // The box sits 2 pixels right of its item's left and 2 below the strip top, 78 wide and 18 high.
  // Its field is as wide as the box.
  EXPECT_EQ(boxLeft(20), before + 2);
  EXPECT_EQ(panelOf(t[20].valuePanel).top, 2);
  EXPECT_EQ(panelOf(t[20].valuePanel).width, 78);
  EXPECT_EQ(panelOf(t[20].valuePanel).height, 18);
  int w = 0;
  ui::getCtrlAttribute(t[20].valuePanel, 2, ui::ATTR_WIDTH, w);
  EXPECT_EQ(w, 78);
  EXPECT_EQ(ui::ctrlCallbackData(t[20].valuePanel, 2), g);
  // The field, the box panel's first control, calls TimeCallback with g as data.
  EXPECT_EQ(panelOf(t[20].valuePanel).controls[0].callback, &TimeCallback);
  EXPECT_FALSE(ui::panelShown(t[21].valuePanel)) << "a hidden row's box stays hidden";

  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> shown;  // row, shown
    int row;                                 // a number-box row
    int left;                                // its box's left, or -1 for hidden
  };
  // The cases run in order on the same items, and each starts from the shown flags the previous
  // one left. Case 2 undoes case 1 and case 4 undoes case 3, so the final case starts with rows 18
  // and 21 as they were at load.
  const Case cases[] = {
      {"an earlier item hidden moves the box left", {{18, 0}}, 20, before - t[18].width + 2},
      {"the item shown again moves it back", {{18, 1}}, 20, before + 2},
      {"a box after a newly shown box follows it", {{21, 1}}, 21, before + t[20].width + 2},
      {"the hidden box's item hides the box", {{21, 0}}, 21, -1},
      // 17, 18, 19, then the separators 23 and 28, the levels text 29 and box 30
      {"the mode switch: pretrigger off, levels on", {{20, 0}, {29, 1}, {30, 1}, {31, 1}}, 31,
       before + 2 + 2 + t[29].width + t[30].width + 2},
  };
  for (const Case& c : cases) {
    for (auto [row, shown] : c.shown) t[row].shown = shown;
    // tbSetPos relays all 35 rows from their shown flags. It moves each number box with its item
    // and shows or hides it.
    tbSetPos(t, 35);
    if (c.left < 0) {
      EXPECT_FALSE(ui::panelShown(t[c.row].valuePanel)) << c.what;
    } else {
      EXPECT_TRUE(ui::panelShown(t[c.row].valuePanel)) << c.what;
      EXPECT_EQ(boxLeft(c.row), c.left) << c.what;
    }
  }
  // Dimming reaches the box's control.
  t[31].enabled = 0;
  // Disabling row 31 and calling tbSetNum on that one item is enough for its box's control 2 to
  // read as dimmed.
  tbSetNum(&t[31]);
  int dimmed = 0;
  ui::getCtrlAttribute(t[31].valuePanel, 2, ui::ATTR_DIMMED, dimmed);
  EXPECT_EQ(dimmed, 1);
}

TEST_F(Toolbars, ABoxHiddenAtTheStartFitsItsItemOnceShown) {
  loadTrigger();
  ToolItem* t = g->tbTrigger;
  // Each number-box row hidden in the table, shown with the item after it:
  // the box is its item's width less 4 and ends before that item begins.
  const struct {
    std::vector<int> show;
    int row, next;
  } cases[] = {
      {{24, 25, 26, 27}, 26, 27},  // the second duration threshold before the ">" button
      {{29, 30, 31}, 31, 32},      // the second level before the slope button
      {{21, 22}, 21, 22},          // the delay before the skip count
  };
  // These cases accumulate too. By the third one, rows 24 to 27 and 29 to 31 are still shown, so
  // each check runs with everything the earlier cases opened.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    for (int row : c.show) t[row].shown = 1;
    tbSetPos(t, 35);
    const ui::Panel& box = panelOf(t[c.row].valuePanel);
    EXPECT_EQ(box.width, t[c.row].width - 4);
    int w = 0, top = -1, h = 0;
    ui::getCtrlAttribute(t[c.row].valuePanel, 2, ui::ATTR_WIDTH, w);
    ui::getCtrlAttribute(t[c.row].valuePanel, 2, ui::ATTR_TOP, top);
    ui::getCtrlAttribute(t[c.row].valuePanel, 2, ui::ATTR_HEIGHT, h);
    EXPECT_EQ(w, t[c.row].width - 4);
    EXPECT_EQ(top, 0) << "the box's control fills it";
    EXPECT_EQ(h, box.height);
    int carrier = 0, next = 0;
    toolbar::getCtrlFromIndex(t[c.next].toolbar, t[c.next].position, carrier, next);
    // The box's right edge, left plus width, must not pass the next item's left, so the box never
    // covers the button after it.
    EXPECT_LE(box.left + box.width, ctrlLeft(carrier, next));
  }
}

TEST_F(Toolbars, OnlyTheEntryFieldsAmongTheTextBoxesTakeTheKeyboard) {
  // armc_c has 63 rows split at 48. A channel slot uses rows 0 to 20 and the computed-signal slot
  // rows 42 to 62, each loaded as its own 21-item toolbar in one host.
  const ToolTable& slot = toolTable("armc_c");
  const int host = ui::newPanel(window, "", 0, 0, 48, 600);
  ToolItem channel[21], computed[21];
  tbLoad(g, channel, slot.rows.data(), 21, gp_uir::IMAGES_OSN2, 0, host, 0, 0, 0, kSize);
  tbLoad(g, computed, slot.rows.data() + 42, 21, gp_uir::IMAGES_OSN2, 0, host, 0, 0, 0, kSize);
  loadTrigger();
  loadGraph(0);
  // Reads NO_FOCUS on the item's own control. 0 lets a text field take the keyboard; 1 keeps focus
  // off a carrier that holds a number box or ring.
  auto noFocus = [](const ToolItem& it) {
    int panel = 0, ctrl = 0, v = -1;
    toolbar::getCtrlFromIndex(it.toolbar, it.position, panel, ctrl);
    ui::getCtrlAttribute(panel, ctrl, ui::ATTR_NO_FOCUS, v);
    return v;
  };
  EXPECT_EQ(noFocus(channel[0]), 0) << "the signal's name";
  EXPECT_EQ(noFocus(computed[0]), 0) << "the computed signal's name";
  EXPECT_EQ(noFocus(computed[7]), 0) << "the formula";
  EXPECT_EQ(noFocus(g->tbTrigger[20]), 1) << "the carrier of the pretrigger box";
  EXPECT_EQ(noFocus(g->graphs[0].toolbar[14]), 1) << "the carrier of the mode ring";
}

TEST_F(Toolbars, ToolColumnsLeaveOutHiddenRows) {
  // armgr_c has 14 rows. The time graph's column uses the first 9, and the spectrum's column uses
  // a copy of the first 8.
  const ToolTable& t = toolTable("armgr_c");
  const int timeHost = tbLoad(g, g->graphs[0].tools, t.rows.data(), 9, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 2105, 29,
                              2, kSize);
  // A copy, so hiding row 5 changes only the spectrum's column.
  std::vector<ToolItem> spectrum(t.rows.begin(), t.rows.begin() + 8);
  spectrum[5].shown = 0;  // this copy has no Y-shift reset
  const int spectrumHost =
      tbLoad(g, g->graphs[1].tools, spectrum.data(), 8, gp_uir::IMAGES_OSN2, gp_uir::TOOL, window, 165, 29, 2, kSize);
  EXPECT_EQ(t.rows[5].shown, 1) << "the template stays as it was";
  struct Case {
    const char* what;
    int host;
    const ToolItem* items;
    int count;
    std::vector<int> built;  // rows with a strip, in order
  };
  const Case cases[] = {
      {"time graph", timeHost, g->graphs[0].tools, 9, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"spectrum graph", spectrumHost, g->graphs[1].tools, 8, {1, 2, 3, 4, 6, 7}},
  };
  // A row hidden at load time gets no strip at all and its toolbar stays 0. Row 0 in both columns
  // and row 5 in the spectrum copy are missing from built.
  for (const Case& c : cases) {
    std::vector<int> built;
    for (int row = 0; row < c.count; ++row)
      if (c.items[row].toolbar != 0) built.push_back(row);
    EXPECT_EQ(built, c.built) << c.what;
    // One strip per built row, stacked into a column.
    for (std::size_t k = 0; k < built.size(); ++k) {
      const ToolItem& it = c.items[built[k]];
      EXPECT_EQ(it.position, 1) << c.what;
      // Each built row is a one-item strip at position 1. Strip k sits k strip heights from the
      // top, so skipped rows leave no gap in the column.
      EXPECT_EQ(panelOf(toolbar::stripPanel(it.toolbar)).top, static_cast<int>(k) * toolbar::STRIP_HEIGHT) << c.what;
    }
  }
  // Rows never built are skipped when callbacks change them.
  g->graphs[0].tools[0].shown = 1;
  g->graphs[1].tools[5].shown = 1;
  // tbSetPos returns 0 even with a never-built row now marked shown. It builds no strip for that
  // row, so its toolbar stays 0.
  EXPECT_EQ(tbSetPos(g->graphs[0].tools, 9), 0);
  EXPECT_EQ(tbSetPos(g->graphs[1].tools, 8), 0);
  EXPECT_EQ(g->graphs[0].tools[0].toolbar, 0);

  // What the operator sees: neither column has the navigator button.
  std::vector<std::string> failures;
  // Failed script checks are collected instead of failing the test, so the two expected failures
  // can be counted and inspected.
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  std::string error;
  ASSERT_TRUE(ui::headless::loadOperatorScriptText(op,
                                                   "check tool TOOL@1 Оконный навигатор = hidden\n"
                                                   "check tool TOOL@2 Отмена сдвига по Y = hidden\n"
                                                   "check tool TOOL@1 Отмена сдвига по Y = shown\n"
                                                   "tool TOOL@1 Масштабирование по X\n"
                                                   "check tool TOOL@1 Масштабирование по X = on\n",
                                                   &error))
      << error;
  // Queued after the script lines, so the event loop started by runUserInterface ends once the
  // last line has run.
  op.then([] { ui::quitUserInterface(0); });
  ui::runUserInterface();
  // Rows left out have no item at all: a check finds none (not a hidden one).
  ASSERT_EQ(failures.size(), 2u);
  for (const std::string& f : failures) EXPECT_NE(f.find("(found no such item)"), std::string::npos) << f;
}

TEST_F(Toolbars, PullDownsNumberTheirEntriesAndCallBackWithTheInstance) {
  loadGraph(0);
  // Row 12 of graph 0's strip carries a pull-down. Its handle is both the item's menuHandle and
  // what the strip reports for that position.
  const ToolItem& more = g->graphs[0].toolbar[12];  // "Дополнительные функции" with MFUNC
  ASSERT_GT(more.menuHandle, 0);
  EXPECT_EQ(toolbar::pulldownMenu(more.toolbar, more.position), more.menuHandle);
  std::vector<int> menus, entries;
  ui::getMenuEntries(more.menuHandle, 0, menus);
  ASSERT_FALSE(menus.empty());
  // The first menu has id 2, and its 8 entries have ids 3 to 10: entry i is i + 3. The trigger
  // window test picks entries the same way, as 3 + n.
  EXPECT_EQ(menus[0], 2);
  ui::getMenuEntries(more.menuHandle, 2, entries);
  ASSERT_EQ(entries.size(), 8u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i], static_cast<int>(i) + 3);
    // Every entry calls back with g as data, which is how an entry callback finds its instance.
    EXPECT_EQ(ui::findMenuBar(more.menuHandle)->node(entries[i])->callbackData, g);
  }
  EXPECT_EQ(entryLabel(more.menuHandle, "MFUNC_1_FFT"), "Спектрограмма");
  // Row 0 gives the window its title: the last letter is Latin.
  EXPECT_EQ(g->graphs[0].toolbar[0].tipRu, "Осциллограммa");
  // The operator reaches the pull-down through its item.
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  std::string error;
  // The script reads an entry's checked state and selects MADD_CH_MT through the bars' constants;
  // both lines must pass.
  ASSERT_TRUE(ui::headless::loadOperatorScriptText(op,
                                                   "check menu MFUNC MFUNC_1_FFT :checked = 0\n"
                                                   "menu MADD MADD_CH_MT\n",
                                                   &error))
      << error;
  op.then([] { ui::quitUserInterface(0); });
  ui::runUserInterface();
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Toolbars, TheModeRingIsACopyOfTheImagesRingLaidOverItsItem) {
  loadGraph(0);
  // Row 14 is placed as a copy. Its value control is a second control on the item's own carrier,
  // distinct from the item's control.
  const ToolItem& mode = g->graphs[0].toolbar[14];
  int carrier = 0, ctrl = 0;
  toolbar::getCtrlFromIndex(mode.toolbar, mode.position, carrier, ctrl);
  ASSERT_EQ(mode.valuePanel, carrier);
  ASSERT_NE(mode.valueCtrl, ctrl);
  const ui::Control* copy = panelOf(carrier).control(mode.valueCtrl);
  ASSERT_NE(copy, nullptr);
  // The copy keeps the IMAGES ring's constant, kind and callback, and takes g as callback data.
  EXPECT_EQ(copy->constant, "RING22");
  EXPECT_EQ(copy->kind, ui::Kind::Ring);
  EXPECT_EQ(copy->callback, &ProcREJIM);
  EXPECT_EQ(copy->callbackData, g);
  // Laid over its item 2 pixels in from the item's left and 2 from the top, 84 wide.
  EXPECT_EQ(ctrlLeft(carrier, mode.valueCtrl), ctrlLeft(carrier, ctrl) + 2);
  int top = 0, width = 0;
  ui::getCtrlAttribute(carrier, mode.valueCtrl, ui::ATTR_TOP, top);
  ui::getCtrlAttribute(carrier, mode.valueCtrl, ui::ATTR_WIDTH, width);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(width, 84);
  // Volts first, the amplitude-and-phase mode second.
  ASSERT_EQ(copy->items.size(), 2u);
  EXPECT_EQ(copy->items[0].label, "Вольты");
  EXPECT_EQ(copy->items[1].label, "ИРаиФ");
}

TEST_F(Toolbars, EnglishTipsTextsAndMenus) {
  // Set before loading, so the strips are built with the English texts.
  g->language = 1;
  loadTrigger();
  loadGraph(0);
  const ToolItem* t = g->tbTrigger;
  std::string s;
  ui::getCtrlAttribute(t[2].valuePanel, t[2].valueCtrl, ui::ATTR_TOOLTIP_TEXT, s);
  EXPECT_EQ(s, "Run");
  ui::getCtrlAttribute(t[7].valuePanel, t[7].valueCtrl, ui::ATTR_LABEL_TEXT, s);
  EXPECT_EQ(s, "Trigger:");
  // Menu entries take their English text from the language file loaded in SetUp.
  EXPECT_EQ(entryLabel(t[9].menuHandle, "MSRC_SRCE_0"), "Program");
  EXPECT_EQ(entryLabel(g->graphs[0].toolbar[12].menuHandle, "MFUNC_1_FFT"), "Spectrogram");
  // The mode ring laid over its item speaks English; its values stay.
  const ToolItem& mode = g->graphs[0].toolbar[14];
  const ui::Control* ring = panelOf(mode.valuePanel).control(mode.valueCtrl);
  ASSERT_EQ(ring->items.size(), 2u);
  EXPECT_EQ(ring->items[0].label, "Volts");
  EXPECT_EQ(ring->items[1].label, "AP");
  EXPECT_EQ(ring->items[1].value, ui::Value(1));
  // The script finds items by the tip the operator sees.
  std::vector<std::string> failures;
  op.onFailure([&](const std::string& f) { failures.push_back(f); });
  std::string error;
  // The script finds items by their English tip, spelled as in the table. It presses Cickl and
  // expects it to switch on.
  ASSERT_TRUE(ui::headless::loadOperatorScriptText(op,
                                                   "check tool TOOL@1 Stop = hidden\n"
                                                   "check tool TOOL@1 Cickl = off\n"
                                                   "tool TOOL@1 Cickl\n"
                                                   "check tool TOOL@1 Cickl = on\n"
                                                   "check tool TOOL@2 Undo times = dimmed\n",
                                                   &error))
      << error;
  op.then([] { ui::quitUserInterface(0); });
  ui::runUserInterface();
  EXPECT_TRUE(failures.empty()) << failures.front();
}

TEST_F(Toolbars, AMenuBarTheLanguageFileLacksLoadsInRussian) {
  // The file holds one line of the form MENU, bar, constant, tab, text, for the MSRC bar only.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kivo_toolbars_no_mfunc.lwl";
  {
    std::ofstream out(file, std::ios::binary);
    out << "MENU MSRC MSRC_SRCE_0\tProgram\n";
  }
  // Replaces the file SetUp loaded, and TearDown clears it again.
  tbSetLanguageFile(file);
  g->language = 1;
  loadTrigger();
  loadGraph(0);
  EXPECT_EQ(entryLabel(g->tbTrigger[9].menuHandle, "MSRC_SRCE_0"), "Program");
  // MFUNC has no line in the file, so its whole bar stays in Russian, while the MSRC bar above
  // took its English entry.
  EXPECT_EQ(entryLabel(g->graphs[0].toolbar[12].menuHandle, "MFUNC_1_FFT"), "Спектрограмма");
  std::string tip;
  const ToolItem& more = g->graphs[0].toolbar[12];
  ui::getCtrlAttribute(more.valuePanel, more.valueCtrl, ui::ATTR_TOOLTIP_TEXT, tip);
  EXPECT_EQ(tip, "Additional functions") << "tips come from the table";
  std::filesystem::remove(file);
}

TEST(ToolTables, KeepTheirSizesSplitsAndTextsAsTheWindowsShowThem) {
  struct Size {
    const char* table;
    std::size_t rows;
    std::vector<int> splits;  // rows that start a new strip
  };
  // Each split index is a TB_NEW_STRIP row. armm_c's 16 is the row the trigger test expects to
  // have no item.
  const Size sizes[] = {
      {"armm_c", 35, {16}}, {"armgm_c", 60, {}},          {"armgr_c", 14, {}},  {"armp_c", 7, {}},
      {"armpq_c", 22, {2, 9, 13}}, {"armi_c", 10, {}},    {"armip_c", 17, {4, 9}}, {"armid_c", 18, {2, 5, 10}},
      {"armgnr_c", 8, {}},  {"armtst_c", 8, {}},          {"armtmp_c", 6, {}},  {"armlog_c", 5, {}},
      {"armc_c", 63, {48}},
  };
  // The count of 13 ties this list to the registry, so a table added without an entry here fails
  // this check.
  EXPECT_EQ(toolTables().size(), 13u);
  for (const Size& c : sizes) {
    const ToolTable& t = toolTable(c.table);
    EXPECT_EQ(t.rows.size(), c.rows) << c.table;
    std::vector<int> splits;
    for (std::size_t i = 0; i < t.rows.size(); ++i)
      if (t.rows[i].type == TB_NEW_STRIP) splits.push_back(static_cast<int>(i));
    EXPECT_EQ(splits, c.splits) << c.table;
  }
  struct Text {
    const char* table;
    int row;
    // A pointer to member that picks which text field of the row is compared.
    std::string ToolItem::*field;
    const char* text;
  };
  // The texts are pinned byte for byte as the windows show them, spelling and trailing spaces
  // included, as in rows 22 and 24 of armm_c.
  const Text texts[] = {
      {"armm_c", 4, &ToolItem::tipEn, "Cickl"},
      {"armm_c", 22, &ToolItem::tipEn, "Admission number "},
      {"armm_c", 24, &ToolItem::textRu, "T, с  "},
      {"armp_c", 4, &ToolItem::tipEn, "Delite"},
      {"armpq_c", 0, &ToolItem::tipRu, "Пареметр измерения"},
      {"armpq_c", 7, &ToolItem::textEn, "R,Omh"},
      {"armpq_c", 14, &ToolItem::tipEn, "Mesurements interval"},
      {"armip_c", 10, &ToolItem::tipEn, "Measurments interval, s"},
      {"armc_c", 0, &ToolItem::tipEn, "Signal name (no more 5 simbols)"},
      {"armc_c", 50, &ToolItem::tipEn, "Formule editor"},
      {"armtmp_c", 2, &ToolItem::tipEn, "$$$$$$$$$$$$$$"},
      // longer in UTF-8 than any fixed 50-byte buffer
      {"armid_c", 6, &ToolItem::tipRu, "Разница фаз измеряемого и опорного сигнала, град"},
      {"armid_c", 15, &ToolItem::tipRu, "Фронт/Срез сигнала\n(для вычисления задержки)"},
  };
  for (const Text& c : texts)
    EXPECT_EQ(toolTable(c.table).rows[static_cast<std::size_t>(c.row)].*c.field, c.text) << c.table << " " << c.row;
  // A box-only callback: the row runs none itself, its number box does.
  const ToolItem& segments = toolTable("armgm_c").rows[52];
  EXPECT_EQ(segments.callbackKind, 2);
  EXPECT_EQ(segments.callback, &GSTCallback);
  EXPECT_EQ(segments.numberPanel, gp_uir::PIMN);
  // Row 14 is the mode ring that the ring test finds laid over its item.
  EXPECT_EQ(toolTable("armgm_c").rows[14].placement, TB_PLACE_COPY);
}

}  // namespace
