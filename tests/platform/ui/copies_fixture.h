// The fixture of the tests of controls copied at run time: two ARM panels,
// the second holding two copies of the toggle CH and one of the splitter,
// the first one copy of CH; every callback records what it heard with
// where the pointer was.
#pragma once

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "ui/model.h"
#include "ui/operator_script.h"
#include "ui/resource.h"

namespace uicopies {

struct Heard {
  int panel, ctrl, event, d1, d2;
  int panelX, panelY;  // getRelativeMouseState(panel, 0) as the callback ran (-1: none)
  int ctrlX, ctrlY;    // ... relative to the control
  bool operator==(const Heard&) const = default;
};

inline std::vector<Heard>& heard() {
  static std::vector<Heard> h;
  return h;
}

inline int Listen(int panel, int ctrl, int event, void*, int d1, int d2) {
  if (event == ui::EVENT_DISCARD) return 0;
  Heard h{panel, ctrl, event, d1, d2, -1, -1, -1, -1};
  ui::getRelativeMouseState(panel, 0, h.panelX, h.panelY);
  ui::getRelativeMouseState(panel, ctrl, h.ctrlX, h.ctrlY);
  heard().push_back(h);
  return 0;
}

inline const ui::Resource& resource() {
  static const ui::Resource res{
      .name = "copies.uir",
      .panels =
          {
              {.constant = "IMAGES",
               .controls =
                   {
                       {.constant = "CH", .kind = ui::Kind::ToggleButton, .label = "1", .callback = "Listen"},
                       {.constant = "SPLITTER", .kind = ui::Kind::Splitter, .top = 0, .left = 0, .width = 60,
                        .height = 6, .callback = "Listen"},
                       {.constant = "KNOB", .kind = ui::Kind::Slide, .value = 0.5, .width = 100, .height = 20, .callback = "Listen",
                        .attrs = {{ui::ATTR_MIN_VALUE, 0.0}, {ui::ATTR_MAX_VALUE, 1.0}}},
                       {.constant = "NUM", .kind = ui::Kind::Numeric, .value = 1},
                       {.constant = "GO", .kind = ui::Kind::CommandButton, .label = "Пуск", .callback = "Listen"},
                   }},
              {.constant = "ARM", .title = "Пульт", .top = 20, .left = 20, .height = 200, .width = 300},
          },
      .callbacks = {.controls = {{"Listen", Listen}}},
  };
  return res;
}

enum { CH = 2, SPLITTER, KNOB, NUM, GO };

}  // namespace uicopies

class Copies : public HeadlessTest {
 protected:
  void SetUp() override {
    uicopies::heard().clear();
    images = ui::loadPanel(0, uicopies::resource(), "IMAGES");
    arm1 = ui::loadPanel(0, uicopies::resource(), "ARM");
    arm2 = ui::loadPanel(0, uicopies::resource(), "ARM");
    ASSERT_GT(arm2, 0);
    ui::displayPanel(arm1);
    ui::displayPanel(arm2);
    // ARM:2 holds two copies of CH and one of the splitter, ARM:1 one of CH.
    chA = ui::duplicateCtrl(images, uicopies::CH, arm2, "", 10, 10);
    chB = ui::duplicateCtrl(images, uicopies::CH, arm2, "", 40, 10);
    handle = ui::duplicateCtrl(images, uicopies::SPLITTER, arm2, "", 0, 65);
    ui::duplicateCtrl(images, uicopies::CH, arm1, "", 10, 10);
    ASSERT_GT(chA, 0);
    ASSERT_GT(chB, chA);
    ASSERT_GT(handle, chB);
  }
  int images = 0, arm1 = 0, arm2 = 0, chA = 0, chB = 0, handle = 0;
};
