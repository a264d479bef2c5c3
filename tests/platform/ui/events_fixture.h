// The fixture of the tests of events through the headless operator: the
// test resource's MAIN shown and DLG loaded, and a panel callback that
// records the geometry each event finds.
#pragma once

#include <vector>

#include "headless_fixture.h"
#include "test_resource.h"
#include "ui/model.h"

class UiEvents : public HeadlessTest {
 protected:
  void SetUp() override {
    uitest::seen().clear();
    main = ui::loadPanel(0, uitest::resource(), "MAIN");
    dlg = ui::loadPanel(0, uitest::resource(), "DLG");
    ASSERT_GT(main, 0);
    ui::displayPanel(main);
  }
  void TearDown() override { ui::installCtrlCallback(main, uitest::START, uitest::Record, nullptr); }
  int main = 0, dlg = 0;
};

namespace uitest {

struct GeometrySeen {
  int panel, event, top, left, height, width;
};
inline std::vector<GeometrySeen>& geometrySeen() {
  static std::vector<GeometrySeen> s;
  return s;
}
inline int RecordGeometry(int panel, int event, void*, int, int) {
  const ui::Panel* p = ui::findPanel(panel);
  geometrySeen().push_back({panel, event, p->top, p->left, p->height, p->width});
  return 0;
}

}  // namespace uitest
