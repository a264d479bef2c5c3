// The manual generator controls of the calibration panel.
#include <limits>
#include <vector>

#include "P_kivo_uir.h"
#include "calibration.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"

namespace {

// The levels handed to the generator (V): element 0 from kU0 or kU1,
// whichever was read last, 1 from kU2, 2 from kU3; and how many of them.
double GenAmplitudes[3] = {};
int GenValueCount = 1;

const char* const kGenErrorTitle = "Ошибка КИВО";

// The generator controls are CALIBR's own, outside the tab control: they are
// always addressed on CALIBR, never through the active page.
const int kModeControls[] = {uir::CALIBR_kU0,     uir::CALIBR_kU1,     uir::CALIBR_kU2,     uir::CALIBR_kU3,
                             uir::CALIBR_kFREQ,   uir::CALIBR_kNM,     uir::CALIBR_TXTGN_1, uir::CALIBR_TXTGN_2,
                             uir::CALIBR_TXTGN_3, uir::CALIBR_TXTGN_4, uir::CALIBR_TXTGN_5, uir::CALIBR_TXTGN_6};

std::vector<int> shownInMode(int mode) {
  switch (mode) {
    case 1: return {uir::CALIBR_kU0, uir::CALIBR_TXTGN_1};
    case 2:
      return {uir::CALIBR_TXTGN_1, uir::CALIBR_kU1,     uir::CALIBR_kU2,     uir::CALIBR_kU3,    uir::CALIBR_kFREQ,
              uir::CALIBR_TXTGN_6, uir::CALIBR_TXTGN_2, uir::CALIBR_TXTGN_3, uir::CALIBR_TXTGN_4};
    case 3: return {uir::CALIBR_kNM, uir::CALIBR_TXTGN_5};
    default: return {};
  }
}

// Reads a level or period field, keeps it within [lo, hi] (a value within
// a double epsilon of a limit becomes the limit), writes the result back.
double readLimited(int ctrl, double lo, double hi) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  double v = 0;
  ui::getCtrlVal(CALIBR, ctrl, v);
  if (v < lo + eps)
    v = lo;
  else if (v > hi - eps)
    v = hi;
  ui::setCtrlVal(CALIBR, ctrl, v);
  return v;
}

ViSession genSession() { return InstrTable[0].session; }

}  // namespace

// ---- the manual generator ----

void SetGenDefaults() {
  if (!CalibState) return;
  CalibState->genMode = 1;
  CalibState->genOutput = 0;
  CalibState->genRamp = 1.0;
}

KIVO_CTRL_CALLBACK(CallbackR1) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT || !CalibState) return 0;
  int mode = 0;
  ui::getCtrlVal(CALIBR, uir::CALIBR_kR1, mode);
  CalibState->genMode = mode;
  for (int c : kModeControls) ui::setCtrlAttribute(CALIBR, c, ui::ATTR_VISIBLE, 0);
  for (int c : shownInMode(mode)) ui::setCtrlAttribute(CALIBR, c, ui::ATTR_VISIBLE, 1);
  ui::getCtrlVal(CALIBR, uir::CALIBR_kR2, CalibState->genOutput);
  // The fields of the mode are read now; the generator itself takes the new
  // mode at its next switching on.
  switch (mode) {
    case 1:
      CallbackU0(CALIBR, uir::CALIBR_kU0, ui::EVENT_COMMIT, nullptr, 0, 0);
      GenValueCount = 1;
      break;
    case 2:
      for (int c : {uir::CALIBR_kU1, uir::CALIBR_kU2, uir::CALIBR_kU3})
        CallbackU(CALIBR, c, ui::EVENT_COMMIT, nullptr, 0, 0);
      CallbackFreq(CALIBR, uir::CALIBR_kFREQ, ui::EVENT_COMMIT, nullptr, 0, 0);
      GenValueCount = 3;
      break;
    case 3:
      CallbackNM(CALIBR, uir::CALIBR_kNM, ui::EVENT_COMMIT, nullptr, 0, 0);
      GenValueCount = 1;
      break;
    default: break;
  }
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackU0) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  GenAmplitudes[0] = readLimited(uir::CALIBR_kU0, -1.25, 1.25);
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackU) {
  (void)panel, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  int element = -1;
  switch (control) {
    case uir::CALIBR_kU1: element = 0; break;
    case uir::CALIBR_kU2: element = 1; break;
    case uir::CALIBR_kU3: element = 2; break;
    default: return 0;
  }
  GenAmplitudes[element] = readLimited(control, -2.5, 2.5);
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackFreq) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  const double v = readLimited(uir::CALIBR_kFREQ, 8e-8, 1e-3);
  if (CalibState) CalibState->genPeriod = v;
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackNM) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  const double v = readLimited(uir::CALIBR_kNM, 1e-5, 1e-3);
  if (CalibState) CalibState->genRamp = v;
  return 0;
}

KIVO_CTRL_CALLBACK(CallbackStartGen) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT || !CalibState) return 0;
  const ViSession session = genSession();
  int on = 0;
  ui::getCtrlVal(CALIBR, uir::CALIBR_kSTARTG, on);
  ViStatus status = VI_SUCCESS;
  if (on) {
    ui::getCtrlVal(CALIBR, uir::CALIBR_kR2, CalibState->genOutput);
    // ГНПТ and ГЛН both take the ramp period.
    const double period = CalibState->genMode == 2 ? CalibState->genPeriod : CalibState->genRamp;
    status = kivodrv_setGenerator(session, static_cast<ViInt16>(CalibState->genOutput),
                                  static_cast<ViInt16>(CalibState->genMode), 0, static_cast<ViInt16>(GenValueCount),
                                  GenAmplitudes, period);
  } else {
    ui::processSystemEvents();
    ui::setCtrlVal(CALIBR, uir::CALIBR_kSTARTG, 0);
    status = kivodrv_offGenerator(session);
  }
  DrvStatus = status;
  if (status < -1) {
    ui::messagePopup(kGenErrorTitle, DriverText(VI_NULL, status));
    DrvStatus = kivodrv_offGenerator(session);
    ui::setCtrlVal(CALIBR, uir::CALIBR_kSTARTG, 0);
  }
  return 0;
}
