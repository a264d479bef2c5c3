// The window tree on small trees of the test's own: sizes by weight and
// fixed size, containers that hide and return, border drags, floating
// windows, insertion order, showing, hiding and closing.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bp.h"
#include "data/globals.h"
#include "data/toolbars.h"
#include "gp_uir.h"
#include "headless_fixture.h"
#include "ui/model.h"
#include "ui/resource.h"

using namespace ui;

namespace {

// One call to Own as recorded: the panel's constant, the event, the callback data and the panel's
// size at that moment.
struct Heard {
  std::string panel;
  int event;
  void* data;
  int height, width;
};
// A single function-local list shared by every test. SetUp empties it, and tests clear it again
// just before the step they watch.
std::vector<Heard>& heard() {
  static std::vector<Heard> h;
  return h;
}
// The windows' own callback from the resource.
int Own(int panel, int event, void* data, int, int) {
  const Panel* p = findPanel(panel);
  heard().push_back({panelConstant(panel), event, data, p ? p->height : 0, p ? p->width : 0});
  return 0;
}

// Panel numbers by the ASCII order of the constants.
enum { ARM = 1, ROOT = 2, WIN = 3 };

// Static, so the pointer handed to bp_useResource stays valid for the whole run. ARM is 300 by 10,
// with mRIGHT hidden and mLEFT shown, both calling MoveLRCallback. ROOT and WIN name Own, which
// the callbacks table maps by name.
const Resource& treeResource() {
  static const Resource res{
      .name = "tree.uir",
      .panels = {{.constant = "ARM", .title = "Пульт", .height = 300, .width = 10,
                  .controls = {{.constant = "mRIGHT", .kind = Kind::CommandButton, .width = 10, .height = 20,
                                .callback = "MoveLRCallback", .attrs = {{ATTR_VISIBLE, 0}}},
                               {.constant = "mLEFT", .kind = Kind::CommandButton, .width = 10, .height = 20,
                                .callback = "MoveLRCallback"}}},
                 {.constant = "ROOT", .title = "Окно", .top = 40, .left = 40, .height = 600, .width = 800,
                  .callback = "Own"},
                 {.constant = "WIN", .title = "Спектр", .height = 100, .width = 100, .callback = "Own"}},
      .callbacks = {.controls = {{"MoveLRCallback", MoveLRCallback}}, .panels = {{"Own", Own}}},
  };
  return res;
}

// Each test builds its own tree on this resource. TearDown deletes root unless a test already did
// so and set root to nullptr, so a loop that rebuilds the root must delete and clear it on each
// pass.
class Tree : public HeadlessTest {
 protected:
  void SetUp() override {
    heard().clear();
    bp_useResource(&treeResource());
    g = NewGlobals();
    ASSERT_NE(g, nullptr);
  }
  void TearDown() override {
    if (root) bp_delBP(root);
    FreeGlobals(g);
    // Dropped last, so later tests do not build from this resource.
    bp_useResource(nullptr);
  }
  // The root on ROOT, height x width, with a top inset.
  BasePanel* makeRoot(int kind, int height = 600, int width = 800, int inset = 0) {
    // Sets the ROOT panel's size and the node's stored height and width to the same values, so the
    // first layout starts from them. inset is kept clear above the children: 28 makes a stacked
    // root's first child start at top 28.
    root = bp_createBP(g, nullptr, nullptr, ROOT, kind, -1, 0, 0, 1.0, 1, 0, 0, 0, 1, nullptr);
    setPanelSize(root->panel, height, width);
    root->height = height;
    root->width = width;
    root->topInset = inset;
    return root;
  }
  // Position -1 appends, as does any position outside the list. The second-to-last argument is 1
  // only for BP_FLOATING.
  BasePanel* add(BasePanel* parent, int kind, double weight, int visible = 1, int position = -1, int uir = 0,
                 int fixedHeight = 0, int fixedWidth = 0) {
    return bp_createBP(g, root, parent, uir, kind, position, fixedHeight, fixedWidth, weight, visible, 0, 0, 0,
                       kind == BP_FLOATING, nullptr);
  }
  // A fixed-size child keeps the size it is given.
  BasePanel* addFixed(BasePanel* parent, int size) {
    // Fixes the size along the parent's axis: height in a stacked parent, width otherwise. The
    // size is stored on the node and loaded with bp_loadBP so the layout takes it as given.
    const bool stacked = parent->kind == BP_STACKED;
    BasePanel* n = add(parent, BP_PLAIN, 1.0, 1, -1, 0, stacked ? 1 : 0, stacked ? 0 : 1);
    (stacked ? n->height : n->width) = size;
    bp_loadBP(n);
    return n;
  }
  Globals* g = nullptr;
  BasePanel* root = nullptr;
};

const Panel& panelOf(const BasePanel* n) { return *findPanel(n->panel); }

// ---- sizes ----

TEST_F(Tree, ChildrenShareTheFreeSpaceByWeightAfterFixedSizesAndGaps) {
  struct Case {
    const char* what;
    int kind, height, width, inset;
    std::vector<double> weights;  // a negative entry -n: a fixed child of n pixels
    std::vector<int> sizes, starts;
  };
  // Each gap between siblings is 2 pixels, taken before sharing. Worked example: stacked 600 with
  // inset 28 and a 50-pixel fixed child leaves 600 - 28 - 50 - 2 - 2 = 518, so 259 each, starting
  // at 28, 28 + 259 + 2 = 289 and 289 + 50 + 2 = 341. Shares round to nearest with a half going
  // up: 299 / 2 = 149.5 gives 150, and 1498 x 0.1 = 149.8 gives 150.
  const Case cases[] = {
      {"stacked, equal", BP_STACKED, 600, 800, 0, {1, 1}, {299, 299}, {0, 301}},
      {"stacked, inset and a fixed child", BP_STACKED, 600, 800, 28, {1, -50, 1}, {259, 50, 259}, {28, 289, 341}},
      {"stacked, a tie rounds up", BP_STACKED, 301, 800, 0, {1, 1}, {150, 150}, {0, 152}},
      {"stacked, over 1000 keeps its share", BP_STACKED, 1500, 800, 0, {0.9, 0.1}, {1348, 150}, {0, 1350}},
      {"stacked, a weight of 0 gives 1 pixel", BP_STACKED, 600, 800, 0, {1, 0}, {598, 1}, {0, 600}},
      {"side by side, equal", BP_SIDE_BY_SIDE, 600, 800, 0, {1, 1}, {399, 399}, {0, 401}},
      {"side by side, a fixed child", BP_SIDE_BY_SIDE, 600, 800, 0, {1, -120, 1}, {338, 120, 338}, {0, 340, 462}},
      {"side by side, no 1000 rule", BP_SIDE_BY_SIDE, 600, 2000, 0, {0.9, 0.1}, {1798, 200}, {0, 1800}},
      {"side by side, a tie rounds up", BP_SIDE_BY_SIDE, 600, 301, 0, {1, 1}, {150, 150}, {0, 152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeRoot(c.kind, c.height, c.width, c.inset);
    std::vector<BasePanel*> kids;
    for (double w : c.weights) kids.push_back(w < 0 ? addFixed(root, static_cast<int>(-w)) : add(root, BP_PLAIN, w));
    bp_setPosBP(root);
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Panel& p = panelOf(kids[i]);
      const bool stacked = c.kind == BP_STACKED;
      EXPECT_EQ(stacked ? p.height : p.width, c.sizes[i]) << "child " << i;
      EXPECT_EQ(stacked ? p.top : p.left, c.starts[i]) << "child " << i;
      // Across the axis each child spans the whole root: the full width when stacked, the height
      // less the inset when side by side.
      EXPECT_EQ(stacked ? p.width : p.height, stacked ? c.width : c.height - c.inset) << "child " << i;
      EXPECT_EQ(stacked ? p.left : p.top, stacked ? 0 : c.inset) << "child " << i;
      EXPECT_TRUE(p.displayed);
      // The node holds what its panel shows.
      EXPECT_EQ(kids[i]->height, p.height);
      EXPECT_EQ(kids[i]->width, p.width);
    }
    // Deleted here rather than in TearDown, because the next case builds a new root in the same
    // fixture.
    bp_delBP(root);
    root = nullptr;
  }
}

TEST_F(Tree, ANegativeWeightIsLaidOutOnePixelWide) {
  makeRoot(BP_SIDE_BY_SIDE);
  BasePanel* a = add(root, BP_PLAIN, 2.5);
  // The weight sum, 2.5 - 0.5 = 2, divides the share, so a gets more than the 798 free pixels
  // while b is drawn 1 pixel wide.
  BasePanel* b = add(root, BP_PLAIN, -0.5);
  bp_setPosBP(root);
  EXPECT_EQ(panelOf(b).width, 1);
  EXPECT_EQ(panelOf(a).width, 998);  // 798 x 2.5 / 2 = 997.5
}

// ---- containers ----

TEST_F(Tree, AContainerWhoseWindowsAreAllHiddenHidesAndReturnsWithOne) {
  makeRoot(BP_STACKED);
  BasePanel* top = add(root, BP_PLAIN, 1.0);
  // The container and both its windows start hidden, with visible 0, so the first layout gives top
  // all 600 pixels.
  BasePanel* box = add(root, BP_SIDE_BY_SIDE, 0.6, 0);
  BasePanel* s1 = add(box, BP_SIDE_BY_SIDE, 1.0, 0);
  BasePanel* s2 = add(box, BP_SIDE_BY_SIDE, 1.0, 0);
  bp_setPosBP(root);
  EXPECT_EQ(panelOf(top).height, 600);
  EXPECT_FALSE(panelOf(box).displayed);

  // Showing one window inside makes the hidden container visible and lays it out. 598 x 0.6 / 1.6
  // = 224.25 gives 224, placed at 374 + 2 = 376.
  bp_displayBP(s2);
  EXPECT_EQ(box->visible, 1);
  EXPECT_TRUE(panelShown(s2->panel));
  EXPECT_FALSE(panelOf(s1).displayed);
  EXPECT_EQ(panelOf(top).height, 374);  // 598 x 1.0 / 1.6
  EXPECT_EQ(panelOf(box).height, 224);
  EXPECT_EQ(panelOf(box).top, 376);
  EXPECT_EQ(panelOf(s2).width, 800);  // the only shown window of the container
  EXPECT_EQ(panelOf(s2).height, 224);

  bp_displayBP(s1);
  EXPECT_EQ(panelOf(s1).width, 399);
  EXPECT_EQ(panelOf(s2).left, 401);

  // With its last shown window hidden, the container hides itself and top takes back the full
  // height.
  bp_hideBP(s1);
  bp_hideBP(s2);
  EXPECT_EQ(box->visible, 0);
  EXPECT_FALSE(panelOf(box).displayed);
  EXPECT_EQ(panelOf(top).height, 600);
}

// ---- border drags ----

TEST_F(Tree, ABorderDragMovesWeightToTheNeighbourOrIsPutBack) {
  struct Case {
    const char* what;
    int kind;
    int dragged;             // which of the three windows
    int start, size;         // the proposed left (top) edge and width (height)
    bool middleFixed;
    std::vector<int> sizes;  // of the three afterwards
  };
  // Three windows of 265 pixels at 0, 267 and 534 (side by side in 800,
  // stacked in 800); with the middle one fixed at 265 the others get 266.
  const Case cases[] = {
      {"first left edge: put back", BP_SIDE_BY_SIDE, 0, 10, 255, false, {265, 265, 265}},
      {"first top edge: put back", BP_STACKED, 0, 10, 255, false, {265, 265, 265}},
      {"right edge out", BP_SIDE_BY_SIDE, 0, 0, 365, false, {365, 165, 265}},
      {"bottom edge out", BP_STACKED, 0, 0, 365, false, {365, 165, 265}},
      {"left edge of the last", BP_SIDE_BY_SIDE, 2, 484, 315, false, {265, 215, 315}},
      {"below the minimum counts as 100", BP_SIDE_BY_SIDE, 0, 0, 40, false, {100, 431, 265}},
      {"a fixed neighbour: put back", BP_SIDE_BY_SIDE, 0, 0, 365, true, {266, 265, 266}},
      {"the neighbour falls to 1 pixel", BP_SIDE_BY_SIDE, 0, 0, 790, false, {791, 1, 265}},
  };
  // Moving the first window's leading edge is put back. A trailing edge moves weight only between
  // the two windows that share it: the first widened from 265 to 365 takes 100 from the middle,
  // leaving 165.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool across = c.kind == BP_SIDE_BY_SIDE;
    makeRoot(c.kind, across ? 600 : 800, across ? 800 : 600);
    displayPanel(root->panel);
    std::vector<BasePanel*> w;
    for (int i = 0; i < 3; ++i)
      w.push_back(i == 1 && c.middleFixed ? addFixed(root, 265) : add(root, BP_PLAIN, 1.0));
    bp_setPosBP(root);
    const double sumBefore = w[0]->weight + w[1]->weight + w[2]->weight;
    const Panel& p = panelOf(w[c.dragged]);
    // op.resize takes top, left, height, width. Side by side the drag changes left and width;
    // stacked it changes top and height.
    if (across)
      ASSERT_TRUE(op.resize(w[c.dragged]->panel, p.top, c.start, p.height, c.size));
    else
      ASSERT_TRUE(op.resize(w[c.dragged]->panel, c.start, p.left, c.size, p.width));
    int at = 0;
    for (int i = 0; i < 3; ++i) {
      const Panel& q = panelOf(w[i]);
      EXPECT_EQ(across ? q.width : q.height, c.sizes[i]) << "window " << i;
      EXPECT_EQ(across ? q.left : q.top, at) << "window " << i;
      // Expected starts follow from the sizes: each window begins 2 pixels after the previous one
      // ends.
      at += c.sizes[i] + 2;
    }
    // Weight moves between neighbours only, so the total stays the same within rounding, also when
    // the drag is put back.
    EXPECT_NEAR(w[0]->weight + w[1]->weight + w[2]->weight, sumBefore, 1e-12);
    bp_delBP(root);
    root = nullptr;
  }
}

TEST_F(Tree, AWeightTransferFromAStoredSizeOfZeroIsPutBack) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* a = add(root, BP_PLAIN, 1.0);
  BasePanel* b = add(root, BP_PLAIN, 1.0);
  bp_setPosBP(root);
  // A stored width of 0 would put a zero under the weight transfer. The resize must leave both
  // weights at 1 and finite.
  a->width = 0;  // as a panel that once reported no width
  ASSERT_TRUE(op.resize(a->panel, 0, 0, 600, 300));
  EXPECT_EQ(a->weight, 1.0);
  EXPECT_EQ(b->weight, 1.0);
  EXPECT_EQ(panelOf(a).width, 0);
  EXPECT_TRUE(std::isfinite(a->weight));
}

TEST_F(Tree, AMovedDockedWindowIsPutBackInItsPlace) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  add(root, BP_PLAIN, 1.0);
  BasePanel* b = add(root, BP_PLAIN, 1.0);
  bp_setPosBP(root);
  // op.move takes top, then left. A docked window's place comes from the layout, so it returns to
  // 0, 401.
  ASSERT_TRUE(op.move(b->panel, 30, 420));
  EXPECT_EQ(panelOf(b).top, 0);
  EXPECT_EQ(panelOf(b).left, 401);
}

// ---- floating windows ----

TEST_F(Tree, FloatingWindowsOutsideAResizedParentLandTenPixelsInside) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* docked = add(root, BP_PLAIN, 1.0);
  // Two hidden floating windows on WIN, fixed at 144 by 216 and 133 by 82, positioned before the
  // first layout.
  BasePanel* far = add(root, BP_FLOATING, 1.0, 0, -1, WIN, 144, 216);
  BasePanel* near = add(root, BP_FLOATING, 1.0, 0, -1, WIN, 133, 82);
  setPanelPos(far->panel, 500, 700);
  setPanelPos(near->panel, 100, 50);
  bp_setPosBP(root);
  bp_displayBP(far);
  EXPECT_EQ(panelOf(far).height, 144);  // a floating window takes its fixed size when shown
  EXPECT_EQ(panelOf(far).width, 216);
  int floating = 0;
  getPanelAttribute(far->panel, ATTR_FLOATING, floating);
  EXPECT_EQ(floating, 1);

  // The root shrinks to 400 by 600. far, at 500, 700, now lies outside and lands at 400 - 10 =
  // 390, 600 - 10 = 590, with its node's top updated. near, at 100, 50, is still inside and stays.
  ASSERT_TRUE(op.resize(root->panel, 40, 40, 400, 600));
  EXPECT_EQ(panelOf(far).top, 390);
  EXPECT_EQ(panelOf(far).left, 590);
  EXPECT_EQ(far->top, 390);
  EXPECT_EQ(panelOf(near).top, 100);
  EXPECT_EQ(panelOf(near).left, 50);
  EXPECT_EQ(panelOf(docked).width, 600);  // and the root laid out at its new size
  EXPECT_EQ(panelOf(docked).height, 400);

  // A floating window moved by the operator keeps where it was put.
  ASSERT_TRUE(op.move(far->panel, 20, 30));
  EXPECT_EQ(far->top, 20);
  EXPECT_EQ(far->left, 30);
}

TEST_F(Tree, ALayoutThatNarrowsAWindowPullsItsFloatingWindowsInside) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  add(root, BP_PLAIN, 1.0);
  BasePanel* graph = add(root, BP_PLAIN, 1.0);
  // The navigator floats over graph, not over the root, so graph's width bounds it: 399 with two
  // windows.
  BasePanel* nav = add(graph, BP_FLOATING, 1.0, 0, -1, WIN, 144, 216);
  bp_setPosBP(root);
  setPanelPos(nav->panel, 10, 350);
  nav->left = 350;
  nav->top = 10;
  // The third window narrows graph to 265 on the next layout. nav, at left 350, lies past that and
  // is pulled to 265 - 10 = 255 on both panel and node, while its top is kept.
  add(root, BP_PLAIN, 1.0);  // a third window: each gets 265
  bp_setPosBP(root);
  EXPECT_EQ(panelOf(graph).width, 265);
  EXPECT_EQ(panelOf(nav).left, 255);
  EXPECT_EQ(nav->left, 255);
  EXPECT_EQ(panelOf(nav).top, 10);
}

// ---- the lists ----

TEST_F(Tree, InsertionRenumbersLaterSiblingsAndOutOfRangePositionsAppend) {
  makeRoot(BP_SIDE_BY_SIDE);
  BasePanel* a = add(root, BP_PLAIN, 1.0);
  BasePanel* b = add(root, BP_PLAIN, 1.0);
  // Traced: a and b append; first at 0 gives first, a, b; 17 and -5 are out of range and append;
  // mid at 2 lands between a and b.
  BasePanel* first = add(root, BP_PLAIN, 1.0, 1, 0);
  BasePanel* past = add(root, BP_PLAIN, 1.0, 1, 17);
  BasePanel* below = add(root, BP_PLAIN, 1.0, 1, -5);
  BasePanel* mid = add(root, BP_PLAIN, 1.0, 1, 2);
  const std::vector<BasePanel*> order = {first, a, mid, b, past, below};
  ASSERT_EQ(root->nChildren, 6);
  // Each child's index field matches its slot in children.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(root->children[i], order[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(root->children[i]->index, i);
  }
  // Deleting one closes the gap.
  bp_delBP(a);
  EXPECT_EQ(root->nChildren, 5);
  EXPECT_EQ(root->children[1], mid);
  EXPECT_EQ(mid->index, 1);
  // weightSum drops by the deleted child's weight, leaving five weights of 1.
  EXPECT_EQ(root->weightSum, 5.0);
}

TEST_F(Tree, AFullListOrNoMemoryMakesNoNodeAndNoPanel) {
  makeRoot(BP_SIDE_BY_SIDE);
  // Docked and floating children fill separate lists of BP_MAX_CHILDREN each. The second loop
  // succeeds although nChildren is already full.
  for (int i = 0; i < BP_MAX_CHILDREN; ++i) ASSERT_NE(add(root, BP_PLAIN, 1.0), nullptr);
  for (int i = 0; i < BP_MAX_CHILDREN; ++i) ASSERT_NE(add(root, BP_FLOATING, 1.0), nullptr);
  // Counted before the failing creates, none of which may leave a panel behind.
  const std::size_t panels = panelHandles().size();
  EXPECT_EQ(add(root, BP_PLAIN, 1.0), nullptr);
  EXPECT_EQ(add(root, BP_FLOATING, 1.0), nullptr);
  EXPECT_EQ(root->nChildren, BP_MAX_CHILDREN);
  // Makes the next create fail, here for a root node, as when memory runs out.
  bp_failNextCreate();
  EXPECT_EQ(bp_createBP(g, nullptr, nullptr, ROOT, BP_PLAIN, -1, 0, 0, 1, 1, 0, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(panelHandles().size(), panels);
}

// ---- close buttons ----

TEST_F(Tree, ACloseButtonSitsTopRightAndHidesItsWindow) {
  // The close button is copied from IMAGES_EXIT on the IMAGES panel, and the template's width
  // decides its place.
  const int images = loadPanel(0, gp_uir::resource(), gp_uir::IMAGES);
  int templateWidth = 0;
  getCtrlAttribute(images, gp_uir::IMAGES_EXIT, ATTR_WIDTH, templateWidth);
  ASSERT_GT(templateWidth, 0);
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* left = add(root, BP_PLAIN, 1.0);
  // Made with the images panel and IMAGES_EXIT, the window gets a close button with no label that
  // calls back with the node as data.
  BasePanel* win = bp_createBP(g, root, root, 0, BP_SIDE_BY_SIDE, -1, 0, 0, 1.0, 1, images, gp_uir::IMAGES_EXIT,
                               0, 0, nullptr);
  ASSERT_NE(win->closeButton, 0);
  EXPECT_EQ(ctrlCallbackData(win->panel, win->closeButton), win);
  std::string text = "?";
  getCtrlAttribute(win->panel, win->closeButton, ATTR_LABEL_TEXT, text);
  EXPECT_EQ(text, "");
  // The window's toolbar strip reaches up to the button.
  win->toolbarPanel = newPanel(win->panel, "", 0, 0, 24, 50);
  bp_setPosBP(root);

  int top = -1, at = -1;
  getCtrlAttribute(win->panel, win->closeButton, ATTR_TOP, top);
  getCtrlAttribute(win->panel, win->closeButton, ATTR_LEFT, at);
  EXPECT_EQ(top, 0);
  // Worked for win at width 399: the strip narrows to 399 minus the template width, and the button
  // sits 2 pixels past the strip's end, at the top.
  EXPECT_EQ(at, 399 - templateWidth + 2);
  EXPECT_EQ(findPanel(win->toolbarPanel)->width, 399 - templateWidth);

  ASSERT_TRUE(op.press(win->panel, win->closeButton));
  EXPECT_EQ(win->visible, 0);
  EXPECT_FALSE(panelOf(win).displayed);
  EXPECT_EQ(panelOf(left).width, 800);  // the other window closes up

  // Shown again at its former width, the button is back at the right.
  setCtrlAttribute(win->panel, win->closeButton, ATTR_LEFT, 0);
  // The left was zeroed just above, so this checks that bp_displayBP itself places the button
  // again.
  bp_displayBP(win);
  getCtrlAttribute(win->panel, win->closeButton, ATTR_LEFT, at);
  EXPECT_EQ(at, 399 - templateWidth + 2);
  discardPanel(images);
}

TEST_F(Tree, OnlyWindowsWithoutATitleBarOrWithoutAParentGetACloseButton) {
  const int images = loadPanel(0, gp_uir::resource(), gp_uir::IMAGES);
  struct Case {
    const char* what;
    bool child;
    int kind, titleBar, closeTemplate;
    bool button;
  };
  const Case cases[] = {
      {"a docked window", true, BP_PLAIN, 0, gp_uir::IMAGES_EXIT, true},
      {"a floating window without a title bar", true, BP_FLOATING, 0, gp_uir::IMAGES_EXIT, true},
      {"a titled floating window", true, BP_FLOATING, 1, gp_uir::IMAGES_EXIT, false},
      {"a titled root", false, BP_SIDE_BY_SIDE, 1, gp_uir::IMAGES_EXIT, true},
      {"no template", true, BP_PLAIN, 0, 0, false},
  };
  makeRoot(BP_SIDE_BY_SIDE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A non-child is created without root or parent and deleted at the end of its case, since
    // TearDown deletes only the fixture's root.
    BasePanel* n = bp_createBP(g, c.child ? root : nullptr, c.child ? root : nullptr, 0, c.kind, -1, 0, 0, 1.0, 1,
                               images, c.closeTemplate, 0, c.titleBar, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->closeButton != 0, c.button);
    // The button, when made, is the panel's only control; without one the panel has none.
    EXPECT_EQ(static_cast<int>(findPanel(n->panel)->controls.size()), c.button ? 1 : 0);
    if (!c.child) bp_delBP(n);
  }
  discardPanel(images);
}

// ---- the language file ----

TEST_F(Tree, AnEnglishInstanceLocalisesAPanelOfTheResourceWhenAsked) {
  // No test resource here, so ARM and HST come from gp_uir and the texts from the language file.
  bp_useResource(nullptr);
  tbSetLanguageFile(KIVO_LWL);
  struct Case {
    const char* what;
    int language, localize;
    const char* title;
    const char* label;
  };
  // English appears only when the instance is English and localize is 1. Either condition alone
  // leaves the Russian texts.
  const Case cases[] = {
      {"English, localised", 1, 1, "Window navigator", "RUN"},
      {"English, not asked", 1, 0, "Оконный навигатор", "ПУСК"},
      {"Russian, asked", 0, 1, "Оконный навигатор", "ПУСК"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g->language = c.language;
    root = bp_createBP(g, nullptr, nullptr, gp_uir::ARM, BP_PLAIN, -1, 0, 0, 1.0, 1, 0, 0, c.localize, 0, nullptr);
    BasePanel* nav = bp_createBP(g, root, root, gp_uir::HST, BP_FLOATING, -1, 144, 216, 1.0, 0, 0, 0, c.localize,
                                 1, nullptr);
    std::string s;
    getCtrlAttribute(root->panel, gp_uir::ARM_GO, ATTR_LABEL_TEXT, s);
    EXPECT_EQ(s, c.label);
    EXPECT_EQ(nav->title, c.title);  // read after the texts were given
    getPanelAttribute(nav->panel, ATTR_TITLE, s);
    EXPECT_EQ(s, c.title);
    // Deleting the root deletes its floating child with it.
    bp_delBP(root);
    root = nullptr;
  }
  tbSetLanguageFile({});
}

// ---- callbacks ----

TEST_F(Tree, ShowingAWindowCallsItsOwnCallbackAtItsNewSize) {
  makeRoot(BP_SIDE_BY_SIDE);
  add(root, BP_PLAIN, 1.0);
  BasePanel* win = add(root, BP_SIDE_BY_SIDE, 1.0, 0, -1, WIN);
  // The panel callback belongs to the tree: bp_pBaseCallback with the node as data. The resource's
  // Own is kept on the node as uirCallback.
  EXPECT_EQ(win->uirCallback, &Own);
  EXPECT_EQ(panelCallback(win->panel), &bp_pBaseCallback);
  EXPECT_EQ(panelCallbackData(win->panel), win);
  EXPECT_EQ(GetGlobals(nullptr, win->panel), g);  // a node leads to its instance
  bp_setPosBP(root);
  heard().clear();
  bp_displayBP(win);
  // Detached while laid out, the window hears its new size from its own
  // callback, the tree's staying out.
  ASSERT_FALSE(heard().empty());
  for (const auto& h : heard()) {
    EXPECT_EQ(h.panel, "WIN");
    EXPECT_EQ(h.event, EVENT_PANEL_SIZE);
    EXPECT_EQ(h.width, 399);
    EXPECT_EQ(h.data, win->uirCallbackData);
  }
  // A neighbour opening narrows it: its callback hears that size too.
  BasePanel* third = add(root, BP_SIDE_BY_SIDE, 1.0, 0, 0);
  bp_setPosBP(root);
  heard().clear();
  // third was inserted at position 0 and laid out while hidden. Showing it takes width from WIN,
  // whose callback is the first to hear.
  bp_displayBP(third);
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard().front().panel, "WIN");
  EXPECT_EQ(heard().front().width, panelOf(win).width);
  EXPECT_LT(panelOf(win).width, 399);
}

TEST_F(Tree, APlainWindowHearsTheLayoutAsNoChangeAndASecondLayoutRaisesNothing) {
  makeRoot(BP_STACKED);
  displayPanel(root->panel);
  BasePanel* graph = add(root, BP_PLAIN, 1.0, 1, -1, WIN);
  BasePanel* other = add(root, BP_PLAIN, 0.6);
  // Layout alone calls Own here, with the node as data. 598 / 1.6 = 373.75 gives 374, and other
  // starts at 374 + 2.
  bp_setPosBP(root);
  // Its own callback ran with the node as data, at the new size, and the
  // tree kept its weights.
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard().back().data, graph);
  EXPECT_EQ(heard().back().height, 374);
  EXPECT_EQ(graph->weight, 1.0);
  EXPECT_EQ(other->weight, 0.6);
  EXPECT_EQ(panelOf(other).top, 376);

  heard().clear();
  // Sizes and positions are unchanged, so the second layout raises no event.
  bp_setPosBP(root);
  EXPECT_TRUE(heard().empty());
}

TEST_F(Tree, AWindowWithItsOwnCallbackHearsTheLayoutMoveIt) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* first = add(root, BP_PLAIN, 1.0);
  BasePanel* win = add(root, BP_PLAIN, 1.0, 1, -1, WIN);
  // The hidden floating child on WIN adds no call: exactly two are heard below.
  add(win, BP_FLOATING, 1.0, 0, -1, WIN, 50, 50);
  bp_setPosBP(root);
  heard().clear();
  // A narrower first window moves the second one left and widens it.
  first->weight = 0.5;
  bp_loadBP(first);
  bp_setPosBP(root);
  // One size event, then one move event with the node as data. The node's left follows its panel
  // to first's width + 2.
  ASSERT_EQ(heard().size(), 2u);
  EXPECT_EQ(heard()[0].event, EVENT_PANEL_SIZE);
  EXPECT_EQ(heard()[1].event, EVENT_PANEL_MOVE);
  EXPECT_EQ(heard()[1].data, win);
  EXPECT_EQ(panelOf(win).left, win->left);
  EXPECT_EQ(win->left, panelOf(first).width + 2);
}

TEST_F(Tree, ClosingAWindowHidesItTurnsItsIndicatorOffAndKeepsTheNode) {
  struct Case {
    const char* what;
    bool request;  // the window's close request, or its close control
  };
  // Both close paths must leave the same state: window and container hidden, menu item unchecked,
  // node kept.
  for (const Case c : {Case{"close request", true}, Case{"close control", false}}) {
    SCOPED_TRACE(c.what);
    makeRoot(BP_STACKED);
    displayPanel(root->panel);
    add(root, BP_PLAIN, 1.0);
    BasePanel* box = add(root, BP_SIDE_BY_SIDE, 0.6);
    BasePanel* msr = add(box, BP_SIDE_BY_SIDE, 1.0, 1, -1, WIN);
    g->mfuncMenuBar = newMenuBar(root->panel);
    const int menu = newMenu(g->mfuncMenuBar, "Функции", -1);
    // Eight entries calling MFUNCallback with g. Entry 5 is the one tied to fnNode[2] and
    // fnShown[2] in this test.
    for (int i = 0; i < 8; ++i) newMenuItem(g->mfuncMenuBar, menu, "окно", -1, MFUNCallback, g);
    g->fnNode[2] = msr;
    // Shown through the menu, so fnShown and the checkmark are set before closing.
    MFUNCallback(g->mfuncMenuBar, 5, g, root->panel);  // shown through its menu item
    ASSERT_EQ(g->fnShown[2], 1);
    int checked = 0;
    getMenuBarAttribute(g->mfuncMenuBar, 5, ATTR_CHECKED, checked);
    ASSERT_EQ(checked, 1);
    ASSERT_TRUE(panelShown(msr->panel));
    heard().clear();

    // The request goes through the operator closing the panel. The other path calls
    // bp_ClosePanelCallback directly with a commit event and the node as data.
    if (c.request)
      ASSERT_TRUE(op.closePanel(msr->panel));
    else
      bp_ClosePanelCallback(msr->panel, 0, EVENT_COMMIT, msr, 0, 0);
    EXPECT_EQ(msr->visible, 0);
    EXPECT_FALSE(panelShown(msr->panel));
    EXPECT_EQ(box->visible, 0);  // its only window went
    EXPECT_FALSE(panelOf(box).displayed);
    EXPECT_EQ(g->fnShown[2], 0);
    getMenuBarAttribute(g->mfuncMenuBar, 5, ATTR_CHECKED, checked);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(bp_owner(msr), g);
    if (c.request) {
      ASSERT_FALSE(heard().empty());
      EXPECT_EQ(heard()[0].event, EVENT_CLOSE);  // its own callback heard the request first
    }
    bp_displayBP(msr);  // and it can be shown again
    EXPECT_TRUE(panelShown(msr->panel));
    // Cleared before the root goes, so nothing in g still points at msr's node.
    discardMenuBar(g->mfuncMenuBar);
    g->mfuncMenuBar = 0;
    g->fnNode[2] = nullptr;
    bp_delBP(root);
    root = nullptr;
  }
}

TEST_F(Tree, AFloatingWindowClosedByItsRequestIsHiddenAndKept) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* nav = add(root, BP_FLOATING, 1.0, 0, -1, WIN, 144, 216);
  bp_displayBP(nav);
  ASSERT_TRUE(panelShown(nav->panel));
  ASSERT_TRUE(op.closePanel(nav->panel));
  EXPECT_FALSE(panelOf(nav).displayed);
  EXPECT_EQ(nav->visible, 0);
  EXPECT_EQ(bp_owner(nav), g);
}

TEST_F(Tree, TheArrowButtonsWidenAndNarrowTheControlPanel) {
  makeRoot(BP_SIDE_BY_SIDE);
  displayPanel(root->panel);
  BasePanel* graphs = add(root, BP_STACKED, 1.0);
  // ARM is fixed in both dimensions and loaded, so it keeps the resource's width of 10.
  BasePanel* arm = add(root, BP_PLAIN, 0.27, 1, -1, ARM, 1, 1);
  bp_loadBP(arm);
  bp_setPosBP(root);
  EXPECT_EQ(panelOf(arm).width, 10);
  const int left = ctrlId(arm->panel, "mLEFT"), right = ctrlId(arm->panel, "mRIGHT");
  // mLEFT widens ARM to 120 and graphs takes the rest, 800 - 120 - 2 = 678. The arrows then swap:
  // mLEFT hidden, mRIGHT shown.
  ASSERT_TRUE(op.press(arm->panel, left));
  EXPECT_EQ(panelOf(arm).width, 120);
  EXPECT_EQ(panelOf(graphs).width, 678);
  int v = -1;
  getCtrlAttribute(arm->panel, left, ATTR_VISIBLE, v);
  EXPECT_EQ(v, 0);
  getCtrlAttribute(arm->panel, right, ATTR_VISIBLE, v);
  EXPECT_EQ(v, 1);
  // mRIGHT returns ARM to 10 and graphs to 800 - 10 - 2 = 788.
  ASSERT_TRUE(op.press(arm->panel, right));
  EXPECT_EQ(panelOf(arm).width, 10);
  EXPECT_EQ(panelOf(graphs).width, 788);
}

TEST_F(Tree, DeletingTheRootFreesEveryRecord) {
  makeRoot(BP_STACKED);
  BasePanel* box = add(root, BP_SIDE_BY_SIDE, 1.0);
  BasePanel* leaf = add(box, BP_PLAIN, 1.0);
  BasePanel* nav = add(leaf, BP_FLOATING, 1.0);
  const int leafPanel = leaf->panel;
  bp_delBP(root);
  // bp_owner gives nullptr for every node of the deleted tree, floating children included.
  for (const BasePanel* n : {root, box, leaf, nav}) EXPECT_EQ(bp_owner(n), nullptr);
  EXPECT_EQ(panelCallbackData(leafPanel), nullptr);  // no panel leads to a freed record
  // Cleared so TearDown does not delete the root a second time.
  root = nullptr;
}

}  // namespace
