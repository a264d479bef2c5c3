// The fixture of the toolbar tests: a shown host panel for strips of items
// whose callback records every call, and a menu bar for their pull-downs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "toolbar/toolbar.h"
#include "ui/model.h"
#include "ui/resource.h"

namespace tbtest {

// One entry per call of Record, its fields in the order of Record's arguments, so a test can read
// back the strip, item position, event, callback data and both event words of each call.
struct Call {
  int toolbar, position, event;
  void* data;
  int d1, d2;
};
// A function-local static, so every test in the process logs to the same vector; SetUp clears it
// before each test so indexes start at 0.
inline std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}
// The item callback every strip installs; it logs the call and returns 0.
inline int Record(int tb, int pos, int event, void* data, int d1, int d2) {
  calls().push_back({tb, pos, event, data, d1, d2});
  return 0;
}
inline std::vector<int>& picks() {
  static std::vector<int> p;
  return p;
}
// The menu callback of both pull-down items; it keeps only the item id, which tests compare with
// menuItemId.
inline void Pick(int, int item, void*, int) { picks().push_back(item); }

// Built once, on the first call: the HOST panel of 400 by 100 and the menu bar PULL, whose one
// menu has two items that name Pick, resolved through callbacks.menus.
inline const ui::Resource& resource() {
  static const ui::Resource res = [] {
    ui::Resource r;
    r.name = "tb";
    r.panels.push_back({.constant = "HOST", .title = "Host", .height = 100, .width = 400});
    ui::MenuBarDef bar{.constant = "PULL"};
    bar.menus.push_back({.constant = "PULL_M", .type = ui::MenuType::Menu, .label = "m",
                         .items = {{.constant = "PULL_M_A", .label = "a", .callback = "Pick"},
                                   {.constant = "PULL_M_B", .label = "b", .callback = "Pick"}}});
    r.menuBars.push_back(bar);
    r.callbacks.menus["Pick"] = Pick;
    return r;
  }();
  return res;
}

}  // namespace tbtest

class Toolbar : public HeadlessTest {
 protected:
  // Both logs are emptied before HOST is loaded and shown, so strips made later sit on a shown
  // parent and no earlier test's calls remain.
  void SetUp() override {
    tbtest::calls().clear();
    tbtest::picks().clear();
    host = ui::loadPanel(0, tbtest::resource(), "HOST");
    ASSERT_GT(host, 0);
    ui::displayPanel(host);
  }
  // A strip of items of the given types and widths, all active.
  int strip(std::vector<std::pair<int, int>> items, const char* tipPrefix = "tip") {
    // Each item is appended with -1 and active 1, its tip numbered from 1 (tip1, tip2, …) so
    // scripts can name it, and its width set through the position insertItem returns.
    const int tb = toolbar::newToolbar(host, 0, "", 0, 0);
    int n = 0;
    for (auto [type, width] : items) {
      const int pos = toolbar::insertItem(tb, -1, type, 1, std::string(tipPrefix) + std::to_string(++n),
                                         toolbar::CALL_ITEM, tbtest::Record, &host);
      toolbar::setItemAttribute(tb, pos, toolbar::ITEM_ATTR_WIDTH, width);
    }
    toolbar::display(tb);
    return tb;
  }
  int host = 0;
};
