// A second shared object that only looks at what another one made: the
// panel it is handed and the clock.
#include <string>

#include "ui/ui.h"
#include "util/clock.h"

extern "C" __attribute__((visibility("default"))) int sharedFinderTitle(int panel, std::string* title) {
  return ui::getPanelAttribute(panel, ui::ATTR_TITLE, *title);
}

extern "C" __attribute__((visibility("default"))) int sharedFinderLevel(int panel, double* level) {
  const int ctrl = ui::ctrlId(panel, "LEVEL");
  if (ctrl < 0) return ctrl;
  return ui::getCtrlVal(panel, ctrl, *level);
}

extern "C" __attribute__((visibility("default"))) int sharedFinderStamp(std::string* date, std::string* time) {
  *date = util::dateStr();
  *time = util::timeStr();
  return 0;
}
