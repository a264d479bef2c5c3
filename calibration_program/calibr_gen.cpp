// The manual generator controls of the calibration panel.
#include "calibration.h"
#include "data.h"
#include "ui/ui.h"

// ---- the manual generator ----

void SetGenDefaults() {
  if (!CalibState) return;
  CalibState->genMode = 1;
  CalibState->genOutput = 0;
  CalibState->genRamp = 1.0;
}

// The generator's controls: the modes' fields and the switching on and off
// come with the generator's own work; until then they change nothing.
KIVO_CTRL_CALLBACK(CallbackR1) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackU0) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackU) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackFreq) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackNM) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackStartGen) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}

