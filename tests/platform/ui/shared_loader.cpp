// A shared object that loads a panel of its own resource and reports the
// clock, as a plug-in would: it links the shared UI library, never a copy.
#include "ui/resource.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace {

const ui::Resource& resource() {
  static const ui::Resource res{
      .name = "loader.uir",
      .panels = {{.constant = "PLUGIN",
                  .title = "Панель модуля",
                  .top = 10, .left = 10, .height = 100, .width = 200,
                  .controls = {{.constant = "LEVEL", .kind = ui::Kind::Numeric, .label = "Уровень",
                                .value = 0.25}}}},
  };
  return res;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sharedLoaderLoadPanel() {
  return ui::loadPanel(0, resource(), "PLUGIN");
}

extern "C" __attribute__((visibility("default"))) double sharedLoaderTimer() { return util::timer(); }
