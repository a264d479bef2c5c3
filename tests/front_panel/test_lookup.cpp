// How a callback finds its instance: from its callback data, its panel's
// callback data, a window-tree node, or the panel of its menu bar; and
// nothing from data that is no live instance.
#include <gtest/gtest.h>

#include <string>

#include "headless_fixture.h"
#include "kivo_internal.h"
#include "ui/ui.h"

namespace {

// `g` stays live while `freed` and `goneNode` belong to an instance freed in SetUp; the four
// panels carry `g`, a node of `g`, foreign data, or nothing as callback data.
class Lookup : public HeadlessTest {
 protected:
  void SetUp() override {
    g = NewGlobals();
    Globals* gone = NewGlobals();
    ASSERT_TRUE(g && gone);
    RegisterNode(&node, g);
    RegisterNode(&goneNode, gone);
    // `goneNode` stays registered after its instance is freed, so the lookups below must still
    // refuse it.
    oscFree(gone);
    freed = gone;
    ofInstance = ui::newPanel(0, "Осциллограммы", 0, 0, 100, 100);
    ui::installPanelCallback(ofInstance, nullptr, g);
    ofNode = ui::newPanel(0, "Спектр", 0, 0, 100, 100);
    ui::installPanelCallback(ofNode, nullptr, &node);
    ofOther = ui::newPanel(0, "Чужая", 0, 0, 100, 100);
    ui::installPanelCallback(ofOther, nullptr, &other);
    plain = ui::newPanel(0, "Без данных", 0, 0, 100, 100);
  }
  void TearDown() override {
    // Only `node` and `g` are released here; `gone` was already freed in SetUp.
    UnregisterNode(&node);
    oscFree(g);
  }
  Globals* g = nullptr;
  Globals* freed = nullptr;
  int node = 0, goneNode = 0, other = 0;  // stand-ins for window-tree nodes and foreign data
  int ofInstance = 0, ofNode = 0, ofOther = 0, plain = 0;
};

// The callback data is tried first and the panel's data after it; the foreign-data case shows that
// unknown data still falls back to the panel, while a freed instance on a plain panel finds
// nothing.
TEST_F(Lookup, APanelCallbackFindsItsInstance) {
  const struct {
    const char* what;
    void* data;
    int panel;
    bool found;
  } cases[] = {
      {"the instance as callback data", g, 0, true},
      {"the panel's callback data", nullptr, ofInstance, true},
      {"foreign callback data, the panel's instance", &other, ofInstance, true},
      {"a node of the instance on the panel", nullptr, ofNode, true},
      {"foreign data on the panel", nullptr, ofOther, false},
      {"a panel without data", nullptr, plain, false},
      {"no panel", nullptr, 0, false},
      {"a freed instance", freed, plain, false},
      {"a node of a freed instance", &goneNode, plain, false},
  };
  // The result is always either `g` or null, never some other pointer.
  for (const auto& c : cases) EXPECT_EQ(GetGlobals(c.data, c.panel), c.found ? g : nullptr) << c.what;
}

TEST_F(Lookup, AMenuCallbackFindsItsInstance) {
  // Menu bars on ofInstance and on the plain panel, so a lookup through a bar reaches whatever
  // that bar's panel carries.
  const int barOfInstance = ui::newMenuBar(ofInstance);
  const int barOfPlain = ui::newMenuBar(plain);
  const struct {
    const char* what;
    void* data;
    int menuBar, panel;
    bool found;
  } cases[] = {
      {"the instance as callback data", g, 0, 0, true},
      {"a node of the instance as callback data", &node, 0, 0, true},
      {"the panel given", nullptr, 0, ofInstance, true},
      {"the panel of the menu bar", nullptr, barOfInstance, 0, true},
      {"a menu bar on a panel without data", nullptr, barOfPlain, 0, false},
      {"foreign data and nothing else", &other, 0, 0, false},
      {"a freed instance", freed, barOfPlain, plain, false},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMnuGlobals(c.data, c.menuBar, c.panel), c.found ? g : nullptr) << c.what;
}

// The second argument is the toolbar's own data and is used when the first is foreign; a freed
// instance there gives null.
TEST_F(Lookup, AToolbarCallbackAndTheGraphOfAWindow) {
  EXPECT_EQ(GetTBarGlobals(g, nullptr), g);
  EXPECT_EQ(GetTBarGlobals(&other, g), g) << "the toolbar's own data";
  EXPECT_EQ(GetTBarGlobals(&other, freed), nullptr);
  EXPECT_EQ(GetTBarGlobals(nullptr, nullptr), nullptr);

  // Graph 1 is given ofNode as its window; GetGraphs returns the index of the graph with that
  // panel, else -1, and panel 0 matches no graph.
  g->graphs[1].gpPanel = ofNode;
  EXPECT_EQ(GetGraphs(g, ofNode), 1);
  EXPECT_EQ(GetGraphs(g, plain), -1);
  EXPECT_EQ(GetGraphs(g, 0), -1) << "graphs without a window are no match";
  EXPECT_EQ(GetGraphs(freed, ofNode), -1);
}

}  // namespace
