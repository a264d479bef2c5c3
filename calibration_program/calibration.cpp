// The calibration panel: the transfers of the calibration block between the
// working copy, the driver's image and the module's memory; opening and
// closing the panel; page changes and step selection.
#include "calibration.h"

#include <cstring>
#include <string>

#include "P_kivo_uir.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"

static_assert(kReadRPZU == uir::CALIBR_kREAD && kWriteRPZU == uir::CALIBR_kWRITE,
              "the memory buttons pass their own control id as the operation");

namespace {

const char* const kOperatorTitle = "Сообщение оператору";
const char* const kReadFailed = "Ошибка чтения РПЗУ. \n Устанавливаются данные по умолчанию.";
const char* const kWriteFailed = "Ошибка записи РПЗУ. \n";
const char* const kDemoMode = "Отсутствует модуль КИВО - панель запущена в демо режиме.";
const char* const kChooseProtFile = "Выберите файл протокола.";
// A running step works on WorkBlock, DriverBlock, CalibState and WaveBuf.
const char* const kStepRunning = "Идет калибровка. Остановите ее или дождитесь окончания.";

ViSession moduleSession() { return InstrTable[0].session; }
bool demoMode() { return moduleSession() < kNoModuleSession; }
bool stepRunning() { return CalibState && CalibState->stepActive; }

}  // namespace

// ---- the calibration block ----

int CalibrDataRPZU(int op) {
  const ViSession session = moduleSession();
  if (!WorkBlock) WorkBlock = std::make_unique<CalibrationBlock>();
  DrvStatus = 0;

  ViAddr image = nullptr;
  if (kivodrv_dataRPZU_Q(session, &image, &DriverBlockSize) != VI_SUCCESS || !image)
    DriverBlock = &FallbackBlock;
  else
    DriverBlock = static_cast<CalibrationBlock*>(image);

  // With no step chosen the module starts the transfer from its reset state.
  if (!CalibState || CalibState->step < 0) DrvStatus = kivodrv_reset(session);

  if (DrvStatus >= 0) {
    if (DriverBlockSize != static_cast<std::int32_t>(kCalibrationBlockSize)) {
      // An image of another size is not a calibration block of this format:
      // copying it either way would cut it short or run past the program's
      // block, so nothing is moved.
      ui::messagePopup(kOperatorTitle, op == kWriteRPZU ? kWriteFailed : kReadFailed);
      DrvStatus = 0;
    } else if (op == kWriteRPZU && !(CalibState && CalibState->blockRead)) {
      // The working copy was never filled (the read at opening did not run):
      // its zeros would replace every calibration value in the module.
      ui::messagePopup(kOperatorTitle, kWriteFailed);
      DrvStatus = 0;
    } else if (op == kWriteRPZU) {
      std::memcpy(DriverBlock, WorkBlock.get(), kCalibrationBlockSize);
      if (kivodrv_writeDataRPZU(session, DriverBlock, DriverBlockSize) != VI_SUCCESS)
        ui::messagePopup(kOperatorTitle, kWriteFailed);
      DrvStatus = 0;
    } else if (op == kReadRPZU) {
      DrvStatus = kivodrv_readDataRPZU(session, DriverBlock, DriverBlockSize);
      if (DrvStatus != VI_SUCCESS) {
        ui::messagePopup(kOperatorTitle, kReadFailed);
        DrvStatus = 0;
      }
      // The working copy takes the driver's image even after a failed read.
      std::memcpy(WorkBlock.get(), DriverBlock, kCalibrationBlockSize);
      if (CalibState) CalibState->blockRead = 1;
    }
  }

  if (DrvStatus != 0) {
    ui::messagePopup(kOperatorTitle, DriverText(session, DrvStatus));
  }
  return DrvStatus;
}

KIVO_CTRL_CALLBACK(EEPROMCalibrCallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT || !CalibState) return 0;
  int on = 0;
  ui::getCtrlVal(panel, control, on);
  if (on && stepRunning()) {
    ui::messagePopup(kOperatorTitle, kStepRunning);
  } else if (on) {
    ui::processSystemEvents();
    ui::setPanelAttribute(panel, ui::ATTR_WAIT_CURSOR, 1);
    // The button takes no press until the transfer is over.
    ui::setCtrlAttribute(panel, control, ui::ATTR_CTRL_MODE, ui::VAL_INDICATOR);
    CalibrDataRPZU(control);
    ShowCalibrPage(CalibState->pagePanel, CalibState->page);
    ui::setPanelAttribute(panel, ui::ATTR_WAIT_CURSOR, 0);
  }
  ui::setCtrlAttribute(panel, control, ui::ATTR_CTRL_MODE, ui::VAL_HOT);
  ui::setCtrlVal(panel, control, 0);
  if (CalibState) ShowCalibrPage(CalibState->pagePanel, CalibState->page);
  return 0;
}

// ---- opening, pages and steps ----

std::vector<int> StepBoxes(int page) {
  using namespace uir;
  switch (page) {
    case 0: return {TBL5_kCHECK1, TBL5_kCHECK2, TBL5_kCHECK3, TBL5_kCHECK4, TBL5_kCHECK5, TBL5_kCHECK6};
    case 1:
      return {TBL1_kCHECK11, TBL1_kCHECK12, TBL1_kCHECK13, TBL1_kCHECK14, TBL1_kCHECK21,
              TBL1_kCHECK22, TBL1_kCHECK23, TBL1_kCHECK24, TBL1_kCHECK31, TBL1_kCHECK32};
    case 2: return {TBL2_kCHECK11, TBL2_kCHECK12, TBL2_kCHECK21, TBL2_kCHECK22, TBL2_kCHECK31, TBL2_kCHECK32};
    case 3: return {TBL3_kCHECK1, TBL3_kCHECK2};
    case 4:
    case 8: return {TBL4_kCHECK1, TBL4_kCHECK2, TBL4_kCHECK3};
    default: return {};
  }
}

void ShowMainStartCtrls(int visible) {
  ui::setCtrlAttribute(MP, uir::MP_CIKL, ui::ATTR_VISIBLE, visible);
  ui::setCtrlAttribute(MP, uir::MP_STARTSTOP, ui::ATTR_VISIBLE, visible);
}

KIVO_MENU_CALLBACK(mnu_Calibr) {
  (void)menuBar, (void)menuItem, (void)callbackData, (void)panel;
  if (stepRunning()) {
    // Opening afresh would free the buffers the step works on and reset the
    // module under it: show the panel as it is, so the step can be stopped.
    ui::displayPanel(CALIBR);
    ui::messagePopup(kOperatorTitle, kStepRunning);
    return;
  }
  ui::setPanelPos(CALIBR, 86, 5);
  CalibState.reset();
  WorkBlock.reset();
  CalibState = std::make_unique<CalibStateRecord>();
  WorkBlock = std::make_unique<CalibrationBlock>();
  CalibState->step = -1;
  CalibrDataRPZU(kReadRPZU);

  WaveBuf = {};
  CalibState->dt = 4e-10;
  CalibState->recTime = 2.62144e-5;
  CalibState->nSamples = static_cast<int>(CalibState->recTime / CalibState->dt);
  WaveBuf = std::vector<double>(static_cast<std::size_t>(CalibState->nSamples) + 1024, 0.0);

  CalibState->page = 0;
  ui::setCtrlVal(CALIBR, uir::CALIBR_TAB, 0);
  ShowCalibrPage(0, 0);
  ShowColorLegend();
  SetGenDefaults();
  CallbackR1(CALIBR, uir::CALIBR_kR1, ui::EVENT_COMMIT, nullptr, 0, 0);
  ShowVoltagePrompt(1);

  if (demoMode()) ui::messagePopup(kOperatorTitle, kDemoMode);
  ui::setCtrlAttribute(CALIBR, uir::CALIBR_kREAD, ui::ATTR_DIMMED, demoMode() ? 1 : 0);
  ui::setCtrlAttribute(CALIBR, uir::CALIBR_kWRITE, ui::ATTR_DIMMED, demoMode() ? 1 : 0);
  if (!ProtFile.isOpen) ui::messagePopup(kOperatorTitle, kChooseProtFile);
  ui::displayPanel(CALIBR);
}

KIVO_CTRL_CALLBACK(TabCallback) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_ACTIVE_TAB_CHANGE || !CalibState) return 0;
  if (stepRunning()) {
    // The running step's page stays the active one.
    ui::setCtrlVal(panel, control, CalibState->page == 8 ? 4 : CalibState->page);
    ui::messagePopup(kOperatorTitle, kStepRunning);
    return 0;
  }
  int page = 0;
  ui::getCtrlVal(panel, control, page);
  CalibState->page = page;
  ui::processSystemEvents();
  int pagePanel = 0;
  ui::getPanelHandleFromTabPage(panel, control, page, pagePanel);
  CalibState->pagePanel = pagePanel;
  ShowCalibrPage(pagePanel, page);
  if (page == 2 || page == 3) ShowColorLegend();
  RestoreCheckSelection(pagePanel);
  if (page == 0) ShowVoltagePrompt(1);
  ShowCalibrPage(pagePanel, page);
  return 0;
}

void RestoreCheckSelection(int pagePanel) {
  if (!CalibState) return;
  if (CalibState->page == 5) {
    CalibState->step = 0;
    return;
  }
  if (CalibState->page == 6) {
    CalibState->step = -1;
    return;
  }
  for (int box : StepBoxes(CalibState->page)) {
    int ticked = 0;
    ui::getCtrlVal(pagePanel, box, ticked);
    if (ticked) {
      CallbackCheck(pagePanel, box, ui::EVENT_COMMIT, nullptr, 0, 0);
      return;
    }
  }
  CalibState->step = -1;
}

KIVO_CTRL_CALLBACK(CallbackCheck) {
  (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT || !CalibState) return 0;
  // A running step ends at its next look at kStart.
  kivodrv_stop(moduleSession());
  ui::setCtrlVal(CALIBR, uir::CALIBR_kStart, 0);
  DrvStatus = -1;

  int ticked = 0;
  ui::getCtrlVal(panel, control, ticked);
  if (!ticked) {
    CalibState->step = -1;
    return 0;
  }
  const std::vector<int> boxes = StepBoxes(CalibState->page);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] == control)
      CalibState->step = static_cast<int>(i);
    else
      ui::setCtrlVal(panel, boxes[i], 0);
  }
  if (CalibState->page == 4 || CalibState->page == 8) CalibState->page = CalibState->step == 2 ? 8 : 4;
  return 0;
}

KIVO_CTRL_CALLBACK(CloseCalibrCallback) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT) return 0;
  // Nothing is stopped or freed: the next opening renews the panel's state.
  ShowMainStartCtrls(1);
  ui::hidePanel(CALIBR);
  return 0;
}

// ---- calibration steps (the start toggle and the steps: calibr_meas.cpp) ----

void ShowVoltagePrompt(int mode) {
  int pagePanel = 0;
  if (ui::getPanelHandleFromTabPage(CALIBR, uir::CALIBR_TAB, 0, pagePanel) < 0) return;
  ui::resetTextBox(pagePanel, uir::TBL5_TEXTBOX, "     ");
  if (mode == 1) {
    ui::appendTextBoxLine(pagePanel, uir::TBL5_TEXTBOX, " Соедините выход \"КАЛИБР\" с входом измерителя напряжения ");
    ui::appendTextBoxLine(pagePanel, uir::TBL5_TEXTBOX, " и нажмите кнопку \"Запуск\".");
  } else if (mode == 2) {
    ui::appendTextBoxLine(pagePanel, uir::TBL5_TEXTBOX, "Введите измеренное значение в окно  \"Напряжение\" ");
    ui::appendTextBoxLine(pagePanel, uir::TBL5_TEXTBOX, "и нажмите кнопку \"Ввод\".");
  }
}

// The voltage entry of page "ГНПТ": the value typed (or "Ввод" pressed) is
// the voltmeter reading the ГНПТ level calibration waits for.
KIVO_CTRL_CALLBACK(CallbackInput) {
  (void)panel, (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
  if (event != ui::EVENT_COMMIT && event != ui::EVENT_VAL_CHANGED) return 0;
  if (!CalibState) return 0;
  double volts = 0;
  if (ui::getCtrlVal(CalibState->pagePanel, uir::TBL5_kINPUT, volts) < 0) return 0;
  CalibState->typedVoltage = volts;
  CalibState->voltageEntered = 1;
  return 0;
}

// The fields of page "Калибровка уровней " only show what the procedure found.
KIVO_CTRL_CALLBACK(CallbackLV) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
KIVO_CTRL_CALLBACK(CallbackCV) {
  (void)panel, (void)control, (void)event, (void)callbackData, (void)eventData1, (void)eventData2;
  return 0;
}
