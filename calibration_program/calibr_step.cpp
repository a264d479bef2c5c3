// One calibration step of the active page and the start toggle that runs
// it: the page's search procedure, or on the DES pages one measurement with
// the codes typed there; then the driver's text for a failure and the
// module stopped.
#include "calibr_step.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "P_kivo_uir.h"
#include "calibr_meas.h"
#include "calibr_procs.h"
#include "calibration.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"

namespace {

const char* const kOperatorTitle = "Сообщение оператору";
const char* const kErrorTitle = "Ошибка КИВО";
const char* const kChooseStep = "Выберите режим калибровки!";

// Page 3: DES codes and values by channel and ADC core.
constexpr int kDesCodeFields[2][4] = {{uir::TBL3_kNUM11, uir::TBL3_kNUM12, uir::TBL3_kNUM13, uir::TBL3_kNUM14},
                                      {uir::TBL3_kNUM21, uir::TBL3_kNUM22, uir::TBL3_kNUM23, uir::TBL3_kNUM24}};
constexpr int kDesValueFields[2][4] = {{uir::TBL3_kNUM15, uir::TBL3_kNUM16, uir::TBL3_kNUM17, uir::TBL3_kNUM18},
                                       {uir::TBL3_kNUM25, uir::TBL3_kNUM26, uir::TBL3_kNUM27, uir::TBL3_kNUM28}};
// Page 4: DES_TIME by channel; AP_DELAY and AUTOSYNC by channel.
constexpr int kDesTimeFields[2] = {uir::TBL4_kNUM1, uir::TBL4_kNUM2};
constexpr int kApDelayFields[2] = {uir::TBL4_kNUM3, uir::TBL4_kNUM3_2};
constexpr int kAutosyncFields[2] = {uir::TBL4_kNUM4, uir::TBL4_kNUM4_2};

ViSession moduleSession() { return InstrTable[0].session; }

bool isBit(int v) { return v == 0 || v == 1; }

int startToggle() {
  int on = 0;
  ui::getCtrlVal(CALIBR, uir::CALIBR_kStart, on);
  return on;
}
void startToggleOff() { ui::setCtrlVal(CALIBR, uir::CALIBR_kStart, 0); }

std::uint16_t readWord(int panel, int ctrl) {
  int v = 0;
  ui::getCtrlVal(panel, ctrl, v);
  return static_cast<std::uint16_t>(v);  // the field's 16 bits
}
double readDouble(int panel, int ctrl) {
  double v = 0;
  ui::getCtrlVal(panel, ctrl, v);
  return v;
}

// The driver's current ADC words of a channel (digitizer, level 0, no
// filter) into a set of AdcRegBlock.
void loadDriverWords(int ch, int set) {
  for (int w = 0; w < 8; ++w) AdcRegBlock[set][w] = DriverBlock->adcReg[w][ch][0][0];
}

// One step of the DES pages: the page's codes into AdcRegBlock and
// DesValues, then one measurement with them.
int RunDesStep() {
  const int page = CalibState->page;
  const int panel = CalibState->pagePanel;
  const int step = CalibState->step;
  if (page == 3 || page == 4) {
    if (!isBit(step)) return -1;
    MeasSelector::channel = step;
  }
  if (page == 3) {
    for (int i = 0; i < 4; ++i) {
      AdcRegBlock[0][i] = readWord(panel, kDesCodeFields[step][i]);
      DesValues[i] = readDouble(panel, kDesValueFields[step][i]);
    }
  } else if (page == 4) {
    // The driver gets set 0, so the step's channel goes there.
    loadDriverWords(step, 0);
    AdcRegBlock[0][kAdcDesTime] = readWord(panel, kDesTimeFields[step]);
  } else {  // page code 8: both channels' delays, measured on the first
    for (int ch = 0; ch < 2; ++ch) {
      loadDriverWords(ch, ch);
      AdcRegBlock[ch][kAdcApDelay] = readWord(panel, kApDelayFields[ch]);
      AdcRegBlock[ch][kAdcAutosync] = readWord(panel, kAutosyncFields[ch]);
    }
    MeasSelector::channel = 0;
  }

  int status = ConfigCalibrMeas();
  if (status >= 0) status = AcquireCalibrWave(1);
  if (status >= 0) {
    if (page == 3) SplitAdcCores(WaveBuf);
    ShowMeasResults(1);
  }
  return status;
}

}  // namespace

// ---- the start toggle ----

KIVO_CTRL_CALLBACK(CStartCallback) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_VAL_CHANGED || !CalibState) return 0;

  if (CalibState->stepActive) {
    // Arrives nested inside the running step. A release stops the module
    // and redraws the page; the step sees the toggle off at its next poll.
    // A new press starts nothing: the step keeps the statics and the module
    // to itself, and the toggle stays off, so the step still ends.
    if (startToggle())
      startToggleOff();
    else
      RunCalibrStep(0);
    return 0;
  }

  CalibState->stepActive = 1;
  int on = 0;
  int cycle = 0;
  do {
    ui::processSystemEvents();
    if (!CalibState) break;
    on = startToggle();
    ui::getCtrlVal(CALIBR, uir::CALIBR_kCIKL, cycle);
    DrvStatus = RunCalibrStep(on);
  } while (on != 0 && cycle != 0 && DrvStatus > -1);
  if (CalibState) CalibState->stepActive = 0;
  startToggleOff();
  return 0;
}

// ---- one step ----

int RunCalibrStep(int on) {
  if (!CalibState) return -1;
  const ViSession session = moduleSession();
  int status = -1;
  if (on) {
    ShowMeasResults(0);
    const int page = CalibState->page;
    const bool hasProcedure = page == 0 || page == 1 || page == 2 || page == 5 || page == 6;
    if (CalibState->step < 0 && !hasProcedure) {
      ui::messagePopup(kOperatorTitle, kChooseStep);
      status = -1;
    } else {
      MeasSelector::path = MeasSelector::level = MeasSelector::filter = 0;
      switch (page) {
        case 0: status = CalibrGnptLevels(); break;
        case 1: status = CalibrZeroOffset(); break;
        case 2: status = CalibrAdcZeroRange(); break;
        case 5: status = CalibrGipf(); break;
        case 6: status = CalibrTrigLevels(); break;
        case 3:
        case 4:
        case 8: status = RunDesStep(); break;
        default: status = -1; break;
      }
    }
  } else {
    startToggleOff();
    status = kivodrv_stop(session);
    DrvStatus = status;
    if (status >= 0) {
      ShowCalibrPage(CalibState->pagePanel, CalibState->page);
      IsCalibrStopped();
    }
  }

  if (status < -1) {
    std::snprintf(ErrText, sizeof ErrText, "%s", DriverText(VI_NULL, status).c_str());
    ui::messagePopup(kErrorTitle, ErrText);
    startToggleOff();
  }
  kivodrv_stop(session);
  return status;
}
