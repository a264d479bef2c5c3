/*
 * Builds the host program's UI resource: one "HOST" panel with four command buttons in a row and a
 * string control set to indicator mode for results. The callback names the buttons carry are
 * mapped to the host's functions, and resource() builds the whole resource once and returns that
 * same object on every call.
 */
#include "host_uir.h"

namespace host_uir {

namespace {

using namespace ui;

// Each button has the same top, width 140 and height 28, so callers space them by left edge alone:
// 10, 160, 310, 460 leaves a 10-pixel gap.
CtrlDef button(const char* constant, const char* label, int left, const char* callback) {
  return {.constant = constant, .kind = Kind::CommandButton, .label = label, .top = 20, .left = left, .width = 140,
          .height = 28, .callback = callback};
}

Resource build() {
  Resource res;
  res.name = "kivo_host.uir";
  res.panels.push_back({.constant = "HOST",
                        .title = "Хост панели КИВО",
                        .top = 60, .left = 60, .height = 110, .width = 620,
                        .controls = {
                            button("OPEN", "Открыть панель", 10, "HostOpen"),
                            button("HIDE", "Скрыть панель", 160, "HostHide"),
                            button("CLOSE", "Закрыть панель", 310, "HostClose"),
                            button("EXIT", "Выход", 460, "HostExit"),
                            {.constant = "RESULT", .kind = Kind::String, .label = "Результат",
                             .value = std::string(""), .top = 70, .left = 100, .width = 500, .height = 22,
                             .attrs = {{ATTR_CTRL_MODE, VAL_INDICATOR}}},
                        }});
  // Maps each callback name given to a button to its function.
  res.callbacks.controls = {{"HostOpen", HostOpen}, {"HostHide", HostHide}, {"HostClose", HostClose},
                            {"HostExit", HostExit}};
  return res;
}

}  // namespace

const Resource& resource() {
  // A function-local static, so it is built on the first call only.
  static const Resource res = build();
  return res;
}

}  // namespace host_uir
