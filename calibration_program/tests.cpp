#include "tests.h"

#include "P_kivo_uir.h"
#include "data.h"
#include "ui/ui.h"

namespace {

constexpr int kMaxRamK = 4194303;

// Keeps a memory-range field within the module's memory and writes it back.
void clampRamField(int panel, int control) {
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  if (v > kMaxRamK) v = kMaxRamK;
  ui::setCtrlVal(panel, control, v);
}

}  // namespace

KIVO_CTRL_CALLBACK(IACallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_VAL_CHANGED) clampRamField(panel, control);
  return 0;
}

KIVO_CTRL_CALLBACK(FACallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event == ui::EVENT_VAL_CHANGED) clampRamField(panel, control);
  return 0;
}

KIVO_CTRL_CALLBACK(VCallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  int v = 0;
  ui::getCtrlVal(panel, control, v);
  if (v < 1 || v > 51200) ui::setCtrlVal(panel, control, 10240);
  return 0;
}
