// The retained model: numbering, loading, values, lists, trees, text boxes
// and menus, without any event loop.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "headless_fixture.h"
#include "test_resource.h"
#include "ui/model.h"
#include "ui/resource.h"

using namespace ui;
using uitest::resource;

// Tests of the retained UI model driven only through its public calls: resource numbering,
// loading, value coercion, list, tree and text box contents, tab pages, menu bars, change notices
// and quiet geometry. The UiModel fixture loads the MAIN panel from the test resource before each
// test and keeps its handle in main, so every UiModel test starts from that panel's defaults. The
// two UiModelNotices tests build their own headless Operator instead and install a counting
// Backend with setView before loading MAIN. They can then count the notices each later call sends
// to the view.
class UiModel : public HeadlessTest {
 protected:
  // A load returns a positive handle or a negative code such as UI_ERR_CALLBACK. A fatal failure
  // in SetUp keeps the test body from running.
  void SetUp() override {
    main = loadPanel(0, resource(), "MAIN");
    ASSERT_GT(main, 0);
  }
  // Handle of the MAIN panel loaded in SetUp; 0 only before SetUp runs.
  int main = 0;
};

TEST_F(UiModel, NumbersFollowTheResourceRule) {
  // Panels in ASCII order of their constants, tab pages after all others.
  EXPECT_EQ(panelNumber(resource(), "ABOUT"), 1);
  // The constants sort as ABOUT, DLG, MAIN, so MAIN is 3. That is the number the loadPanel call
  // below uses.
  EXPECT_EQ(panelNumber(resource(), "DLG"), 2);
  EXPECT_EQ(panelNumber(resource(), "MAIN"), 3);
  EXPECT_EQ(panelNumber(resource(), "PAGE_A"), 4);
  EXPECT_EQ(panelNumber(resource(), "PAGE_B"), 5);
  // An unknown constant yields the error code, not a number.
  EXPECT_EQ(panelNumber(resource(), "NONE"), UI_ERR_RESOURCE);
  // Controls from 2 in list order; menus and items from 2, depth first.
  EXPECT_EQ(ctrlNumber(resource(), "MAIN", "START"), 2);
  EXPECT_EQ(ctrlNumber(resource(), "MAIN", "TICK"), uitest::TICK);
  EXPECT_EQ(menuNumber(resource(), "MENUBAR", "M_FILE"), 2);
  // Numbering is depth first: menu M_FILE is 2 and its three items are 3, 4 and 5. M_CMD therefore
  // comes next as 6, which matches the entry lists checked in the menu bar test.
  EXPECT_EQ(menuNumber(resource(), "MENUBAR", "M_FILE_QUIT"), 5);
  EXPECT_EQ(menuNumber(resource(), "MENUBAR", "M_CMD"), 6);
  // The bar itself is numbered 1, which is why its menus start at 2.
  EXPECT_EQ(menuBarNumber(resource(), "MENUBAR"), 1);
  // A loaded panel gets the same ids; loading by number finds the same panel.
  EXPECT_EQ(ctrlId(main, "LOG"), uitest::LOG);
  // Loading the same panel again by number makes a second, separate instance with the same
  // constant.
  const int byNumber = loadPanel(0, resource(), 3);
  EXPECT_EQ(panelConstant(byNumber), "MAIN");
  EXPECT_NE(byNumber, main);
  // Loading never displays a panel.
  EXPECT_FALSE(panelShown(main));
}

TEST_F(UiModel, ExplicitNumbersOverrideTheRule) {
  // By the rule A would be 1 and B 2. A's explicit 7 replaces only its own number, so B keeps 2.
  Resource res{.name = "gaps", .panels = {{.constant = "A", .number = 7}, {.constant = "B"}}};
  EXPECT_EQ(panelNumber(res, "A"), 7);
  EXPECT_EQ(panelNumber(res, "B"), 2);
  // Loading by the explicit number finds A.
  EXPECT_GT(loadPanel(0, res, 7), 0);
}

TEST_F(UiModel, ACallbackThatDoesNotResolveFailsTheLoad) {
  Resource res = resource();
  // With the control callback table emptied, any panel whose controls name a callback fails to
  // load as a whole.
  res.callbacks.controls.clear();
  EXPECT_EQ(loadPanel(0, res, "MAIN"), UI_ERR_CALLBACK);
  EXPECT_EQ(loadPanel(0, res, "DLG"), UI_ERR_CALLBACK);
  // ABOUT names no control callbacks, so it still loads.
  EXPECT_EQ(loadPanel(0, res, "ABOUT") > 0, true);  // no callbacks needed
  const auto missing = unresolvedCallbacks(res);
  // Each reference is listed, duplicates kept: nine controls name Record, so Record appears nine
  // times.
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "Record"), 9);
  Resource menus = resource();
  menus.callbacks.menus.clear();
  // Only the menu callbacks are removed here, so the panel loads but its menu bar fails.
  EXPECT_EQ(loadMenuBar(main, menus, "MENUBAR"), UI_ERR_CALLBACK);
  // A failed menu bar load attaches nothing; 0 means the panel has no bar.
  EXPECT_EQ(getPanelMenuBar(main), 0);
}

TEST_F(UiModel, DefaultsAndAttributesComeFromTheTable) {
  int v = 0;
  double d = 0;
  std::string s;
  EXPECT_EQ(getCtrlVal(main, uitest::NUM, v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(getCtrlVal(main, uitest::DBL, d), 0);
  EXPECT_DOUBLE_EQ(d, 0.5);
  EXPECT_EQ(getCtrlVal(main, uitest::RING, v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(getCtrlAttribute(main, uitest::START, ATTR_LABEL_TEXT, s), 0);
  EXPECT_EQ(s, "С Т А Р Т");
  EXPECT_EQ(getCtrlAttribute(main, uitest::NUM, ATTR_DATA_TYPE, v), 0);
  EXPECT_EQ(v, VAL_INTEGER);
  EXPECT_EQ(getCtrlAttribute(main, uitest::DBL, ATTR_DATA_TYPE, v), 0);
  EXPECT_EQ(v, VAL_DOUBLE);
  EXPECT_EQ(getPanelAttribute(main, ATTR_TITLE, s), 0);
  EXPECT_EQ(s, "Главная");
  // The checks name the unknown part: a bad control id gives UI_ERR_CONTROL, and a bad panel
  // handle gives UI_ERR_PANEL.
  EXPECT_EQ(setCtrlAttribute(main, 99, ATTR_DIMMED, 1), UI_ERR_CONTROL);
  EXPECT_EQ(setCtrlAttribute(999, 2, ATTR_DIMMED, 1), UI_ERR_PANEL);
  // An attribute the text box refuses to set gives UI_ERR_ATTRIBUTE.
  EXPECT_EQ(setCtrlAttribute(main, uitest::LOG, ATTR_TOTAL_LINES, 3), UI_ERR_ATTRIBUTE);
  // Program attributes are stored and read back unchanged.
  EXPECT_EQ(setCtrlAttribute(main, uitest::START, ATTR_USER_BASE + 1, 0x66CC), 0);
  EXPECT_EQ(getCtrlAttribute(main, uitest::START, ATTR_USER_BASE + 1, v), 0);
  EXPECT_EQ(v, 0x66CC);
}

TEST_F(UiModel, ValuesAreCoercedOrRefusedAsTheControlRequires) {
  // rc is the expected return code. stored is what getCtrlVal reads afterwards, so a refused set
  // is checked to leave the earlier value in place.
  struct Case {
    int ctrl;
    Value in;
    int rc;
    Value stored;
  };
  // Rows run in order on one panel, and each row sees the state the rows before it left. The
  // string "7" is refused, and 7 remains from the 6.6 row. The refused ring value 3 leaves 5. The
  // refused integer 1 leaves the cut string. From these rows NUM ranges 1 to 10 and DBL's maximum
  // is 1.0.
  const Case cases[] = {
      {uitest::NUM, 7, 0, 7},
      {uitest::NUM, 42, 0, 10},          // clamped to the maximum
      {uitest::NUM, -3, 0, 1},           // and to the minimum
      {uitest::NUM, 6.6, 0, 7},          // an integer control rounds
      {uitest::NUM, std::string("7"), UI_ERR_VALUE, 7},
      {uitest::DBL, 0.25, 0, 0.25},
      {uitest::DBL, 5, 0, 1.0},
      {uitest::CHK, 7, 0, 1},            // any non-zero ticks the box
      {uitest::RING, 5, 0, 5},           // a ring selects the item holding the value
      {uitest::RING, 3, UI_ERR_VALUE, 5},
      {uitest::STR, std::string("абвгдеж"), 0, std::string("абвгд")},  // cut to 5 characters
      {uitest::STR, 1, UI_ERR_VALUE, std::string("абвгд")},
      {uitest::MSG, std::string("новая"), 0, std::string("новая")},
      {uitest::TAB, 1, 0, 1},
      {uitest::TAB, 2, UI_ERR_INDEX, 1},
      {uitest::START, 1, UI_ERR_VALUE, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(setCtrlVal(main, c.ctrl, c.in), c.rc) << "control " << c.ctrl;
    // A command button holds no value, so its read-back is skipped.
    if (c.ctrl == uitest::START) continue;
    Value now;
    ASSERT_EQ(getCtrlVal(main, c.ctrl, now), 0);
    EXPECT_EQ(now, c.stored) << "control " << c.ctrl;
  }
  int index = -1;
  // Value 5 sits at index 2 of the ring's items.
  EXPECT_EQ(getCtrlIndex(main, uitest::RING, index), 0);
  EXPECT_EQ(index, 2);
  // Narrowing the range pulls the value in.
  setCtrlVal(main, uitest::NUM, 9);
  setCtrlAttribute(main, uitest::NUM, ATTR_MAX_VALUE, 4);
  int v = 0;
  getCtrlVal(main, uitest::NUM, v);
  EXPECT_EQ(v, 4);
  // The default comes back.
  defaultCtrl(main, uitest::NUM);
  getCtrlVal(main, uitest::NUM, v);
  EXPECT_EQ(v, 4);  // 5 clamped to the new maximum
}

TEST_F(UiModel, ListItemsInsertReplaceAndDelete) {
  const int ring = uitest::RING;
  // The ring starts with three items and its default value 1 at index 0. Inserting at 0 returns 0,
  // and index -1 appends at 4, giving five items.
  EXPECT_EQ(insertListItem(main, ring, 0, "первый", 9), 0);
  EXPECT_EQ(insertListItem(main, ring, -1, "последний", 10), 4);
  int n = 0;
  getNumListItems(main, ring, n);
  EXPECT_EQ(n, 5);
  int index = -1;
  // The chosen item was at index 0; the insertion at 0 moves it to 1.
  getCtrlIndex(main, ring, index);
  EXPECT_EQ(index, 1) << "the chosen item moves with the insertion";
  EXPECT_EQ(replaceListItem(main, ring, 4, "иной", 11), 0);
  std::string label;
  getLabelFromIndex(main, ring, 4, label);
  EXPECT_EQ(label, "иной");
  EXPECT_EQ(getIndexFromValue(main, ring, 11, index), 0);
  EXPECT_EQ(index, 4);
  // Count 2 from index 1 removes two of five items, leaving three, so index 3 is out of range.
  EXPECT_EQ(deleteListItem(main, ring, 1, 2), 0);
  getNumListItems(main, ring, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(getLabelFromIndex(main, ring, 3, label), UI_ERR_INDEX);
  // Count -1 deletes from the index to the end, here emptying the ring.
  EXPECT_EQ(deleteListItem(main, ring, 0, -1), 0);
  Value v;
  EXPECT_EQ(getCtrlVal(main, ring, v), UI_ERR_INDEX) << "an empty ring holds no value";
}

TEST_F(UiModel, TreeItemsKeepDepthFirstOrder) {
  const int tree = uitest::TREE;
  const int t1 = insertTreeItem(main, tree, VAL_CHILD, -1, VAL_LAST, "Тест 1", 1);
  const int t2 = insertTreeItem(main, tree, VAL_CHILD, -1, VAL_LAST, "Тест 2", 2);
  const int t11 = insertTreeItem(main, tree, VAL_CHILD, t1, VAL_LAST, "Тест 1.1", 11);
  const int t12 = insertTreeItem(main, tree, VAL_CHILD, 0, VAL_LAST, "Тест 1.2", 12);
  const int t10 = insertTreeItem(main, tree, VAL_CHILD, 0, VAL_FIRST, "Тест 1.0", 10);
  const int t3 = insertTreeItem(main, tree, VAL_SIBLING, 0, VAL_NEXT, "Тест 3", 3);
  // Each insert returns a flat depth-first index, and later inserts shift earlier ones. Test 2
  // goes from 1 to 5 this way. Test 1.1 goes to 1 under item 0, and Test 1.2 goes to 2. Test 1.0
  // as first child takes 1 and pushes the others down. Test 3, as the next sibling of item 0,
  // lands after that item's whole subtree at 4.
  EXPECT_EQ(t1, 0);
  EXPECT_EQ(t2, 1);
  EXPECT_EQ(t11, 1);
  EXPECT_EQ(t12, 2);
  EXPECT_EQ(t10, 1);
  EXPECT_EQ(t3, 4);
  std::vector<std::string> labels;
  int n = 0;
  getNumListItems(main, tree, n);
  for (int i = 0; i < n; ++i) {
    std::string l;
    getLabelFromIndex(main, tree, i, l);
    labels.push_back(l);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Тест 1", "Тест 1.0", "Тест 1.1", "Тест 1.2", "Тест 3", "Тест 2"}));
  int parent = 0;
  // Item 3 is Test 1.2, a child of item 0. Item 5 is Test 2, which is top level and reports parent
  // -1.
  getTreeItemParent(main, tree, 3, parent);
  EXPECT_EQ(parent, 0);
  getTreeItemParent(main, tree, 5, parent);
  EXPECT_EQ(parent, -1);
  std::vector<int> kids;
  // Parent -1 lists the top-level items in flat-index order: Test 1, Test 3 and Test 2.
  getTreeItemChildren(main, tree, -1, kids);
  EXPECT_EQ(kids, (std::vector<int>{0, 4, 5}));

  EXPECT_EQ(setTreeItemAttribute(main, tree, 2, ATTR_MARK_STATE, 1), 0);
  EXPECT_EQ(setTreeItemAttribute(main, tree, 2, ATTR_IMAGE_INDEX, 3), 0);
  int mark = 0, image = 0;
  getTreeItemAttribute(main, tree, 2, ATTR_MARK_STATE, mark);
  getTreeItemAttribute(main, tree, 2, ATTR_IMAGE_INDEX, image);
  EXPECT_EQ(mark, 1);
  EXPECT_EQ(image, 3);
  // Index 6 is one past the six items.
  EXPECT_EQ(setTreeItemAttribute(main, tree, 6, ATTR_MARK_STATE, 1), UI_ERR_INDEX);

  // Deleting a group takes its children along; parents after it shift.
  EXPECT_EQ(deleteListItem(main, tree, 0, 1), 0);
  getNumListItems(main, tree, n);
  EXPECT_EQ(n, 2);
  std::string first;
  getLabelFromIndex(main, tree, 0, first);
  EXPECT_EQ(first, "Тест 3");
  getTreeItemParent(main, tree, 1, parent);
  EXPECT_EQ(parent, -1);
}

TEST_F(UiModel, TextBoxHoldsLinesAndItsScrollPosition) {
  const int log = uitest::LOG;
  appendTextBoxLine(main, log, "строка 1");
  // An embedded newline splits the text into separate lines, so two appends give three lines.
  appendTextBoxLine(main, log, "строка 2\nстрока 3");
  int lines = 0, visible = 0, first = -1;
  getNumTextBoxLines(main, log, lines);
  EXPECT_EQ(lines, 3);
  getCtrlAttribute(main, log, ATTR_VISIBLE_LINES, visible);
  EXPECT_EQ(visible, 4);  // 66 pixels high
  std::string line;
  getTextBoxLine(main, log, 2, line);
  EXPECT_EQ(line, "строка 3");
  // An out-of-range first line is accepted, not refused, and stored clamped to the last line
  // index, here 2.
  EXPECT_EQ(setCtrlAttribute(main, log, ATTR_FIRST_VISIBLE_LINE, 99), 0);
  getCtrlAttribute(main, log, ATTR_FIRST_VISIBLE_LINE, first);
  EXPECT_EQ(first, 2) << "clamped to the last line";
  std::string all;
  // The value joins the lines with newline and adds none at the end.
  getCtrlVal(main, log, all);
  EXPECT_EQ(all, "строка 1\nстрока 2\nстрока 3");
  // Resetting with empty text leaves no lines at all, not one empty line.
  resetTextBox(main, log, "");
  getNumTextBoxLines(main, log, lines);
  EXPECT_EQ(lines, 0);
}

TEST_F(UiModel, TabPagesArePanelsShownByTheActivePage) {
  int pages = 0, a = 0, b = 0;
  getNumTabPages(main, uitest::TAB, pages);
  EXPECT_EQ(pages, 2);
  // Page order follows the tab control, not panel numbers: page 0 is PAGE_B, even though PAGE_A is
  // numbered lower.
  getPanelHandleFromTabPage(main, uitest::TAB, 0, b);
  getPanelHandleFromTabPage(main, uitest::TAB, 1, a);
  EXPECT_EQ(panelConstant(b), "PAGE_B");
  EXPECT_EQ(panelConstant(a), "PAGE_A");
  // Displaying the parent shows only the active page, which is 0 in a fresh fixture.
  displayPanel(main);
  EXPECT_TRUE(panelShown(b));
  EXPECT_FALSE(panelShown(a));
  // The tab control's value is the active page index, so setting it swaps which page is shown.
  setCtrlVal(main, uitest::TAB, 1);
  EXPECT_FALSE(panelShown(b));
  EXPECT_TRUE(panelShown(a));
  // A page panel numbers its own controls from 2, like any panel.
  EXPECT_EQ(ctrlId(a, "GO"), 2);
  // Discarding the panel discards its pages.
  discardPanel(main);
  // The page handle no longer resolves once its parent is gone.
  EXPECT_EQ(findPanel(a), nullptr);
}

TEST_F(UiModel, MenuBarsLoadAndChangeAtRunTime) {
  const int bar = loadMenuBar(main, resource(), "MENUBAR");
  ASSERT_GT(bar, 0);
  EXPECT_EQ(getPanelMenuBar(main), bar);
  const int file = menuItemId(bar, "M_FILE");
  EXPECT_EQ(file, 2);
  EXPECT_EQ(menuItemId(bar, "M_FILE_QUIT"), 5);
  // The loaded items use numbers up to 6, so the first run-time item gets 7.
  const int added = newMenuItem(bar, file, "Файл протокола: /tmp/vux.log", -1, nullptr, nullptr);
  EXPECT_EQ(added, 7) << "run-time items take the next free number";
  std::vector<int> entries;
  getMenuEntries(bar, file, entries);
  EXPECT_EQ(entries, (std::vector<int>{3, 4, 5, 7})) << "appended at the end of its menu";
  // A before-item of 3 inserts ahead of item 3, making the new item first; -1 appends.
  const int before = newMenuItem(bar, file, "Первый", 3, nullptr, nullptr);
  getMenuEntries(bar, file, entries);
  EXPECT_EQ(entries.front(), before);
  EXPECT_EQ(discardMenuItem(bar, added), 0);
  // The id is gone after the first discard, so the second one fails.
  EXPECT_EQ(discardMenuItem(bar, added), UI_ERR_MENU);
  // Parent 0 lists the top-level menus. Items added to or removed from M_FILE leave these
  // unchanged.
  getMenuEntries(bar, 0, entries);
  EXPECT_EQ(entries, (std::vector<int>{2, 6}));
  EXPECT_EQ(setMenuBarAttribute(bar, 3, ATTR_CHECKED, 1), 0);
  int checked = 0;
  getMenuBarAttribute(bar, 3, ATTR_CHECKED, checked);
  EXPECT_EQ(checked, 1);
  std::string label;
  getMenuBarAttribute(bar, 6, ATTR_ITEM_NAME, label);
  EXPECT_EQ(label, "Параметры");
  // An unknown parent menu is refused and no item is made.
  EXPECT_EQ(newMenuItem(bar, 99, "x", -1, nullptr, nullptr), UI_ERR_MENU);
}

// A view that counts the change notices of each control.
struct CountingView : Backend {
  // The map is not owned by the view; the test's map receives the tallies.
  explicit CountingView(std::map<int, int>* counts) : counts(counts) {}
  // operator[] starts an unseen control at 0, so a control that got no notice reads 0 in the
  // checks.
  void controlChanged(int, int ctrl, Change) override { ++(*counts)[ctrl]; }
  // No events or popups are driven here, so pump does nothing and popup returns an empty reply.
  void pump(bool) override {}
  PopupReply popup(const PopupRequest&) override { return {}; }
  std::map<int, int>* counts;
};

TEST(UiModelNotices, OnlyASetThatChangesTheControlNotifiesTheView) {
  ui::headless::Operator op;
  std::map<int, int> notices;
  // The view is installed before the panel is loaded.
  op.setView(std::make_unique<CountingView>(&notices));
  const int main = loadPanel(0, resource(), "MAIN");
  ASSERT_GT(main, 0);
  struct Case {
    const char* what;
    std::function<int()> set;
    int ctrl, notices;
  };
  // Rows run in order and build on each other: the change test compares the held value after
  // coercion. 7.2 rounds to the 7 already held, so no notice is sent. 50 clamps to the 10 that 42
  // already produced, so none is sent either. A tab set is the exception: it notifies even for the
  // page already shown.
  const Case cases[] = {
      {"a new number", [&] { return setCtrlVal(main, uitest::NUM, 7); }, uitest::NUM, 1},
      {"the same number", [&] { return setCtrlVal(main, uitest::NUM, 7); }, uitest::NUM, 0},
      {"a number rounded to the one held", [&] { return setCtrlVal(main, uitest::NUM, 7.2); }, uitest::NUM, 0},
      {"a number clamped to the maximum", [&] { return setCtrlVal(main, uitest::NUM, 42); }, uitest::NUM, 1},
      {"another one clamped to it", [&] { return setCtrlVal(main, uitest::NUM, 50); }, uitest::NUM, 0},
      {"a ring's item", [&] { return setCtrlVal(main, uitest::RING, 5); }, uitest::RING, 1},
      {"the same item", [&] { return setCtrlVal(main, uitest::RING, 5); }, uitest::RING, 0},
      {"a text", [&] { return setCtrlVal(main, uitest::MSG, std::string("новая")); }, uitest::MSG, 1},
      {"the same text", [&] { return setCtrlVal(main, uitest::MSG, std::string("новая")); }, uitest::MSG, 0},
      {"a new label", [&] { return setCtrlAttribute(main, uitest::START, ATTR_LABEL_TEXT, std::string("СТОП")); },
       uitest::START, 1},
      {"the same label", [&] { return setCtrlAttribute(main, uitest::START, ATTR_LABEL_TEXT, std::string("СТОП")); },
       uitest::START, 0},
      {"a colour", [&] { return setCtrlAttribute(main, uitest::START, ATTR_BACK_COLOR, 0xFF0000); }, uitest::START, 1},
      {"the same colour", [&] { return setCtrlAttribute(main, uitest::START, ATTR_BACK_COLOR, 0xFF0000); },
       uitest::START, 0},
      {"hidden", [&] { return setCtrlAttribute(main, uitest::START, ATTR_VISIBLE, 0); }, uitest::START, 1},
      {"hidden again", [&] { return setCtrlAttribute(main, uitest::START, ATTR_VISIBLE, 0); }, uitest::START, 0},
      {"a tab page, even the shown one", [&] { return setCtrlVal(main, uitest::TAB, 0); }, uitest::TAB, 1},
  };
  for (const auto& c : cases) {
    // Clearing per row makes each count belong to that row's call alone.
    notices.clear();
    EXPECT_EQ(c.set(), 0) << c.what;
    EXPECT_EQ(notices[c.ctrl], c.notices) << c.what;
  }
  // A refused set changes nothing and says nothing.
  notices.clear();
  EXPECT_EQ(setCtrlVal(main, uitest::RING, 3), UI_ERR_VALUE);
  EXPECT_EQ(notices[uitest::RING], 0);
}

// What a program reads of callbacks, constants, children and owners by
// handle, and what it gets for handles that name nothing.
TEST_F(UiModel, CallbacksConstantsChildrenAndOwnersReadByHandle) {
  const int bar = loadMenuBar(main, resource(), "MENUBAR");
  ASSERT_GT(bar, 0);
  const int open = menuItemId(bar, "M_FILE_OPEN"), sep = menuItemId(bar, "M_FILE_SEP");
  int data = 0;
  // Installing sets both the function and its data, which are read back by pointer identity.
  installMenuCallback(bar, open, uitest::RecordMenu, &data);
  EXPECT_EQ(menuItemCallback(bar, open), &uitest::RecordMenu);
  EXPECT_EQ(menuItemCallbackData(bar, open), &data);
  EXPECT_FALSE(menuItemIsSeparator(bar, open));
  EXPECT_TRUE(menuItemIsSeparator(bar, sep));
  EXPECT_EQ(getMenuBarPanel(bar), main);
  // A bar made with no panel reports 0, while an unknown bar reports UI_ERR_MENU.
  EXPECT_EQ(getMenuBarPanel(newMenuBar(0)), 0);
  // A bad item on a real bar and a real item on a bad bar both read as null or false, with no
  // error code.
  for (const auto& [b, item] : {std::pair{bar, 99}, std::pair{9999, open}}) {
    EXPECT_EQ(menuItemCallback(b, item), nullptr);
    EXPECT_EQ(menuItemCallbackData(b, item), nullptr);
    EXPECT_FALSE(menuItemIsSeparator(b, item));
  }
  EXPECT_EQ(getMenuBarPanel(9999), UI_ERR_MENU);

  EXPECT_EQ(ctrlCallback(main, uitest::START), &uitest::Record);
  EXPECT_EQ(ctrlConstant(main, uitest::START), "START");
  EXPECT_EQ(ctrlCallback(main, 99), nullptr);
  // An unknown panel yields an empty constant.
  EXPECT_EQ(ctrlConstant(9999, uitest::START), "");

  // The tab pages, then a child made at run time, in the order made.
  int b = 0, a = 0;
  getPanelHandleFromTabPage(main, uitest::TAB, 0, b);
  getPanelHandleFromTabPage(main, uitest::TAB, 1, a);
  const int child = newPanel(main, "", 0, 0, 20, 20);
  // The preset 42 shows that getChildPanels replaces the vector's contents rather than appending.
  std::vector<int> children{42};
  EXPECT_EQ(getChildPanels(main, children), 0);
  // Tab pages come first, then run-time children in creation order.
  EXPECT_EQ(children, (std::vector<int>{b, a, child}));
  EXPECT_EQ(getChildPanels(9999, children), UI_ERR_PANEL);
  EXPECT_TRUE(panelExists(child));
  discardPanel(child);
  EXPECT_FALSE(panelExists(child));
  // Handle 0 names no panel.
  EXPECT_FALSE(panelExists(0));
}

// A view that counts the geometry notices of each panel.
struct GeometryView : Backend {
  explicit GeometryView(std::map<int, int>* counts) : counts(counts) {}
  void panelChanged(int panel, Change what) override {
    // Only geometry changes are counted; other panel notices are ignored.
    if (what == Change::Geometry) ++(*counts)[panel];
  }
  void pump(bool) override {}
  PopupReply popup(const PopupRequest&) override { return {}; }
  std::map<int, int>* counts;
};

// Quiet sizes and moves reach the view, which must show them, and no
// callback; the plain ones reach both.
TEST(UiModelNotices, QuietSizesAndMovesReachTheViewAndNoCallback) {
  ui::headless::Operator op;
  std::map<int, int> notices;
  op.setView(std::make_unique<GeometryView>(&notices));
  // seen() collects callback events and is cleared before loading, so the quiet calls can be
  // checked to add none.
  uitest::seen().clear();
  const int main = loadPanel(0, resource(), "MAIN");
  ASSERT_GT(main, 0);
  EXPECT_EQ(setPanelSizeQuietly(main, 300, 200), 0);
  EXPECT_EQ(setPanelPosQuietly(main, 5, 6), 0);
  // Repeating the size changes nothing, so the count stays at two, from the size and the move.
  EXPECT_EQ(setPanelSizeQuietly(main, 300, 200), 0);  // unchanged: no notice
  EXPECT_EQ(notices[main], 2);
  EXPECT_TRUE(uitest::seen().empty());
  PanelGeometry g;
  EXPECT_EQ(getPanelGeometry(main, g), 0);
  // Arguments run height then width and top then left: the 300 by 200 size becomes height 300 and
  // width 200, and position 5, 6 becomes top 5 and left 6.
  EXPECT_EQ((std::vector<int>{g.top, g.left, g.height, g.width}), (std::vector<int>{5, 6, 300, 200}));
  EXPECT_FALSE(g.displayed);
  displayPanel(main);
  getPanelGeometry(main, g);
  EXPECT_TRUE(g.displayed);

  // A plain resize both calls back with EVENT_PANEL_SIZE and sends a notice, raising the count to
  // 3.
  setPanelSize(main, 310, 200);
  ASSERT_EQ(uitest::seen().size(), 1u);
  EXPECT_EQ(uitest::seen()[0].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(notices[main], 3);

  // Size and place at once: one notice, no callback, and what it was.
  uitest::seen().clear();
  PanelGeometry was;
  // was receives the geometry from before the call: 5, 6, 310 by 200, displayed. The combined move
  // and resize sends one notice, so the count becomes 4.
  EXPECT_EQ(setPanelGeometryQuietly(main, 7, 8, 320, 210, &was), 0);
  EXPECT_EQ((std::vector<int>{was.top, was.left, was.height, was.width}), (std::vector<int>{5, 6, 310, 200}));
  EXPECT_TRUE(was.displayed);
  EXPECT_EQ(notices[main], 4);
  // The was pointer may be left out.
  EXPECT_EQ(setPanelGeometryQuietly(main, 7, 8, 320, 210), 0);  // unchanged: no notice
  EXPECT_EQ(notices[main], 4);
  EXPECT_TRUE(uitest::seen().empty());
  getPanelGeometry(main, g);
  EXPECT_EQ((std::vector<int>{g.top, g.left, g.height, g.width}), (std::vector<int>{7, 8, 320, 210}));
  // A negative height is refused with UI_ERR_VALUE.
  EXPECT_EQ(setPanelGeometryQuietly(main, 0, 0, -1, 5), UI_ERR_VALUE);
  EXPECT_EQ(setPanelGeometryQuietly(9999, 0, 0, 1, 1), UI_ERR_PANEL);

  EXPECT_EQ(setPanelSizeQuietly(main, -1, 200), UI_ERR_VALUE);
  EXPECT_EQ(setPanelSizeQuietly(9999, 1, 1), UI_ERR_PANEL);
  EXPECT_EQ(setPanelPosQuietly(9999, 1, 1), UI_ERR_PANEL);
  EXPECT_EQ(getPanelGeometry(9999, g), UI_ERR_PANEL);
}
