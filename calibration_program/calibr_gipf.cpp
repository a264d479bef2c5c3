// The ГИПФ calibration of the page "ГИПФ": per range the offset and the gain
// register of the pulse generator, searched against the module's own
// reading, then the coefficient KD of the volts output.
#include <cstdint>
#include <cstdio>

#include "P_kivo_uir.h"
#include "calibr_code.h"
#include "calibr_meas.h"
#include "calibr_procs.h"
#include "calibration.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"
#include "util/clock.h"

// While running, the page's range selector and value fields only show.
void SetGipfCtrlMode(int running);

namespace {

constexpr const char* kRangeName[3] = {"", "1 В", "2.5 В"};
enum GipfRegister { kOffsetReg = 0, kGainReg = 1 };
constexpr const char* kRegisterName[2] = {"смещения", "усиления"};

// Generator waveform values by range slot and register.
constexpr double GipfGenValues[3][2][3] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{512, 512, 512}, {62, 62, 62}},
    {{512, 512, 512}, {332, 332, 332}},
};
constexpr double GipfGainTarget[3] = {0.0, 0.9, 0.9};
constexpr double GipfKdLevel = 0.175;
constexpr double kGipfPeriod = 8e-8;
constexpr double kSettle = 0.01;
constexpr std::uint16_t kStartCode = 0x8000;
constexpr int kSarBits = 16;
constexpr int kTrackLimit = 100;
constexpr int kCrossingsDone = 4;
constexpr int kCrossingsNeeded = 3;

ViSession moduleSession() { return InstrTable[0].session; }

void show(int ctrl, int v) { ui::setCtrlVal(CalibState->pagePanel, ctrl, v); }
void show(int ctrl, double v) { ui::setCtrlVal(CalibState->pagePanel, ctrl, v); }

void showRange(int r) {
  show(uir::TBL6_kDACS, static_cast<int>(WorkBlock->gipfDacS[r]));
  show(uir::TBL6_kDACGN, static_cast<int>(WorkBlock->gipfDacGn[r]));
  show(uir::TBL6_kKD, WorkBlock->gipfKd[r]);
}

bool above(double v, double target) { return v > target; }
bool below(double v, double target) { return v < target; }

// How one run of the procedure ends.
enum class End { Done, Stopped, Failed };

class GipfRun {
 public:
  int status = 0;  // of the last driver call

  // One measurement with the code under search loaded; false when a driver
  // call or the acquisition failed.
  bool measure(int reg, std::uint16_t code) {
    const ViSession s = moduleSession();
    status = DrvStatus = kivodrv_setRG_CAL(s, static_cast<ViInt16>(reg + 1), code);
    if (status < 0) return false;
    show(uir::TBL6_kState, static_cast<int>(code));
    status = DrvStatus = kivodrv_configGen(s);
    if (status < 0) return false;
    util::delay(kSettle);
    status = AcquireCalibrWave(0);
    if (status < 0) return false;
    show(uir::TBL6_kSUM, CalibState->coreMean[0]);
    return true;
  }

  // The search of one register of range r; the code found is stored.
  End searchRegister(int r, int reg) {
    char line[kCalibLineChars];
    std::snprintf(line, sizeof line, "Калибровка %s; диапазон %s.", kRegisterName[reg], kRangeName[r]);
    prot_step(0, line);
    if (IsCalibrStopped()) return End::Stopped;

    const ViSession s = moduleSession();
    status = DrvStatus =
        kivodrv_setGenerator(s, 0, 2, static_cast<ViInt16>(r + 1), 3, GipfGenValues[r][reg], kGipfPeriod);
    if (status < 0) return End::Failed;

    std::uint16_t code = kStartCode;
    CalibState->sarTopBit = kSarBits - 1;
    const double target = reg == kOffsetReg ? 0.0 : GipfGainTarget[r];

    // The reading rises with the code.
    for (int i = 0; i < kSarBits; ++i) {
      if (!measure(reg, code)) return End::Failed;
      StepCalibrCode(kSarRising, i, CalibState->coreMean[0], target, 0.0, &code);
      CalibState->sarCode = code;
      if (IsCalibrStopped()) return End::Stopped;
    }

    // One code up or down per reading: once the target is found the
    // readings alternate about it. A tracking compares only readings of its
    // own: the first one has nothing before it to cross from.
    int crossings = 0;
    bool havePrevious = false;
    for (int i = 0; i < kTrackLimit && crossings < kCrossingsDone; ++i) {
      if (!measure(reg, code)) return End::Failed;
      const double reading = CalibState->coreMean[0];
      const std::uint16_t before = code;
      StepCalibrCode(kStepTrack, i, reading, target, 0.0, &code);
      // The register ends at 0x0000 and 0xFFFF: a step past either end
      // stays there, and the tracking then fails as one out of reach.
      if ((before == 0x0000 && code == 0xFFFF) || (before == 0xFFFF && code == 0x0000)) code = before;
      CalibState->sarCode = code;
      const double previous = CalibState->coreMean[1];
      const bool crossed = havePrevious && ((above(previous, target) && below(reading, target)) ||
                                            (below(previous, target) && above(reading, target)));
      crossings = crossed ? crossings + 1 : 0;
      CalibState->coreMean[1] = reading;
      havePrevious = true;
      if (IsCalibrStopped()) return End::Stopped;
    }

    if (crossings < kCrossingsNeeded) {
      char text[200];
      std::snprintf(text, sizeof text, "Ошибка калибровки. Регистр %s; диапазон %s.", kRegisterName[reg],
                    kRangeName[r]);
      ui::messagePopup("Ошибка калибровки", text);
      return End::Stopped;
    }
    if (reg == kOffsetReg) {
      WorkBlock->gipfDacS[r] = DriverBlock->gipfDacS[r] = code;
    } else {
      WorkBlock->gipfDacGn[r] = DriverBlock->gipfDacGn[r] = code;
    }
    showRange(r);
    ui::processSystemEvents();
    return End::Done;
  }

  End run() {
    const ViSession s = moduleSession();
    for (int r = 1; r <= 2; ++r) {
      show(uir::TBL6_kDI, r);
      show(uir::TBL6_kDACS, static_cast<int>(kStartCode));
      show(uir::TBL6_kDACGN, static_cast<int>(kStartCode));
      show(uir::TBL6_kKD, WorkBlock->gipfKd[r]);
      prot_step(1, "ГИПФ.\n");
      if (IsCalibrStopped()) return End::Stopped;

      MeasSelector::path = 0;
      MeasSelector::channel = 0;
      MeasSelector::level = 0;
      MeasSelector::filter = 0;
      status = ConfigCalibrMeas();
      if (status < 0) return End::Failed;
      status = DrvStatus = kivodrv_stop(s);
      if (status < 0) return End::Failed;
      status = DrvStatus = kivodrv_config(s);
      if (status < 0) return End::Failed;

      for (int reg = kOffsetReg; reg <= kGainReg; ++reg) {
        const End e = searchRegister(r, reg);
        if (e != End::Done) return e;
      }
    }

    // Slot 0 runs on the codes of range "1 В".
    for (CalibrationBlock* b : {WorkBlock.get(), DriverBlock}) {
      b->gipfDacGn[0] = b->gipfDacGn[1];
      b->gipfDacS[0] = b->gipfDacS[1];
    }

    show(uir::TBL6_kDI, 0);
    MeasSelector::level = 1;
    status = DrvStatus = kivodrv_configInput(s, 0, 1, 0, 1, 0, &MeasAux);
    if (status < 0) return End::Failed;
    const double levels[3] = {GipfKdLevel, GipfKdLevel, GipfKdLevel};
    status = DrvStatus = kivodrv_setGenerator(s, 0, 2, 0, 3, levels, kGipfPeriod);
    if (status < 0) return End::Failed;
    status = DrvStatus = kivodrv_configGen(s);
    if (status < 0) return End::Failed;
    util::delay(kSettle);
    status = AcquireCalibrWave(0);
    if (status < 0) return End::Failed;

    WorkBlock->gipfKd[0] = 500.0 * CalibState->coreMean[0] / GipfKdLevel;
    showRange(0);
    return End::Done;
  }
};

}  // namespace

void SetGipfCtrlMode(int running) {
  if (!CalibState || CalibState->page != 5) return;
  const int mode = running ? ui::VAL_INDICATOR : ui::VAL_HOT;
  for (int ctrl : {uir::TBL6_kDACS, uir::TBL6_kDACGN, uir::TBL6_kKD, uir::TBL6_kDI})
    ui::setCtrlAttribute(CalibState->pagePanel, ctrl, ui::ATTR_CTRL_MODE, mode);
}

int CalibrGipf() {
  if (!CalibState || !WorkBlock || !DriverBlock) return -1;
  SetGipfCtrlMode(1);
  GipfRun run;
  run.run();
  SetGipfCtrlMode(0);
  return run.status;
}
