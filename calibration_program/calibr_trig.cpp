// The trigger-level calibration of the page "Калибровка уровней ": for every
// trigger source, input level and comparator, the comparator code Np that
// switches at 0 V and the slope Kp from the code that switches at half the
// reference level.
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
#include "drivers/nestdrv.h"
#include "ui/ui.h"
#include "util/clock.h"

int TrigLevelSarStep(int step, unsigned short mask, short* code);
// The windows a comparator's code Np and slope Kp must lie in.
bool TrigCodeInWindow(unsigned np);
bool TrigSlopeInWindow(double kp);

namespace {

const char* const kTitle = "КИВО, Калибровка уровней запуска";
const char* const kWiringPrompt = "Соедините кабелем \"SMA-SMA\" выход \"КАЛИБР\" и вход \"СВ\".";
constexpr int kSources = 3;
// Input levels calibrated per source; the СВ input (source 2) only at level 0.
constexpr int kLevelsOf[kSources] = {2, 2, 1};
// Reference level by source and input level, V, and the slope constant.
constexpr double kRef[kSources][2] = {{1.0, 0.316}, {1.0, 0.316}, {2.0, 0.0}};
constexpr double kSlopeK[kSources] = {0.315, 0.315, 0.2};
constexpr double kCodeSpan = 4096.0;
constexpr int kSarSteps = 12;
constexpr std::uint16_t kSarStart = 0x800;
// Flag of each comparator in module register 10.
constexpr std::uint16_t kRegister = 10;
constexpr unsigned short kFlagMask[2] = {0x100, 0x200};
constexpr double kSettle = 0.001;  // s, after a new comparator code
constexpr double kEventLevel = 1e-5;

// Np lies strictly inside its window.
constexpr unsigned kNpLow = 0x600, kNpHigh = 0xB00;
// Kp bounds, both inclusive.
constexpr double kKpLow = 0.6, kKpHigh = 1.2;

// The working code of the successive approximation between its steps.
std::uint16_t sarWork = kSarStart;

ViSession moduleSession() { return InstrTable[0].session; }

int resultBox(int src, int level, int comparator, bool slope) {
  const int n = 4 * src + 2 * level + comparator;  // box number - 1
  return (slope ? uir::TBL7_kKP1 : uir::TBL7_kNP1) + 2 * n;
}

void npFailure(unsigned np) {
  char text[400];
  std::snprintf(text, sizeof text,
                " Ошибка калибровки. Код Np выходит за допустимые границы.\n Допустимые значения: 0x600< Np < "
                "0xB00.\n Расчитан. значение : 0x%X",
                np);
  ui::messagePopup(kTitle, text);
}

void kpFailure(double kp) {
  char text[400];
  std::snprintf(text, sizeof text,
                " Ошибка калибровки. Значение Kp выходит за допустимые границы.\n Допустимые значения: 0.8 < Kp < "
                "1.2.\n Расчитан. значение : %1.2f",
                kp);
  ui::messagePopup(kTitle, text);
}

}  // namespace

bool TrigCodeInWindow(unsigned np) { return np > kNpLow && np < kNpHigh; }
bool TrigSlopeInWindow(double kp) { return kp >= kKpLow && kp <= kKpHigh; }

int TrigLevelSarStep(int step, unsigned short mask, short* code) {
  if (step == 0) sarWork = kSarStart;
  ViUInt16 reg = 0;
  const ViStatus status = nestdrv_m_in16(moduleSession(), kRegister, &reg);
  const unsigned flags = reg & mask;
  const std::uint16_t tried = std::uint16_t(1u << (11 - step));
  if (flags != 0)
    sarWork |= tried;
  else
    sarWork &= std::uint16_t(~tried);
  ui::setCtrlVal(CalibState->pagePanel, uir::TBL7_kFL1, static_cast<int>(flags));
  if (step < 11) sarWork |= std::uint16_t(tried >> 1);
  *code = static_cast<short>(sarWork);
  return status;
}

int CalibrTrigLevels() {
  if (AskOperator("%s", kWiringPrompt)) return -1;

  const ViSession session = moduleSession();
  const int panel = CalibState->pagePanel;
  MeasAux = 0.0;
  MeasSelector::path = 0;
  ConfigCalibrMeas();

  // The comparator codes of the source, then a pair of zeros that the event
  // set-up also gets.
  ViReal64 levels[4] = {0.0, 0.0, 0.0, 0.0};
  ViReal64* const zeroPair = &levels[2];
  ViReal64 eventLevel = kEventLevel;
  bool generatorOn = false;

  // One code search with the generator as set: false after a failing call.
  auto search = [&](int src, int comparator, std::uint16_t& found) {
    std::uint16_t code = kSarStart;
    for (int step = 0; step < kSarSteps; ++step) {
      levels[0] = levels[1] = code;
      levels[2] = levels[3] = 0.0;
      DrvStatus = kivodrv_configLevels(session, static_cast<ViInt16>(src), 1, levels);
      if (DrvStatus < 0) return false;
      ui::setCtrlVal(panel, uir::TBL7_kCODE, static_cast<int>(code));
      util::delay(kSettle);
      DrvStatus = kivodrv_config(session);
      if (DrvStatus < 0) return false;
      short next = 0;
      DrvStatus = TrigLevelSarStep(step, kFlagMask[comparator], &next);
      if (DrvStatus < 0) return false;
      code = static_cast<std::uint16_t>(next);
    }
    found = code;
    return true;
  };
  auto setGenerator = [&](int src, double volts) {
    const ViReal64 value = volts;
    DrvStatus = kivodrv_setGenerator(session, static_cast<ViInt16>(src), 1, 0, 1, &value, 0.0);
    if (DrvStatus >= 0) generatorOn = true;
    return DrvStatus >= 0;
  };
  auto offGenerator = [&] {
    generatorOn = false;
    DrvStatus = kivodrv_offGenerator(session);
    return DrvStatus >= 0;
  };

  // Runs all combinations; false at the first failure of any kind.
  auto run = [&]() -> bool {
    DrvStatus = kivodrv_config(session);
    if (DrvStatus < 0) return false;
    for (int src = 0; src < kSources; ++src) {
      const ViInt16 source = static_cast<ViInt16>(src);
      // Its status is replaced by the next call's.
      DrvStatus = kivodrv_configEvents(session, source, 0, 0, 0, &eventLevel, zeroPair, zeroPair);
      for (int g = 0; g < kLevelsOf[src]; ++g) {
        DrvStatus = kivodrv_configInput(session, 2, 1, 0, static_cast<ViInt16>(g), 0, &MeasAux);
        if (DrvStatus < 0) return false;
        DrvStatus = kivodrv_config(session);
        if (DrvStatus < 0) return false;
        const double ref = kRef[src][g], k = kSlopeK[src];
        for (int d = 0; d < 2; ++d) {
          std::uint16_t np = 0, n2 = 0;
          if (!setGenerator(src, 0.0) || !search(src, d, np) || !offGenerator()) return false;
          if (!TrigCodeInWindow(np)) {
            npFailure(np);
            return false;
          }
          WorkBlock->trigNp[d][src][g][0] = np;
          ui::setCtrlVal(panel, resultBox(src, g, d, false), static_cast<int>(np));

          const double u = 0.5 * ref;
          if (!setGenerator(src, u) || !search(src, d, n2)) return false;
          const int rise = int(n2) - int(np);
          const double kp = rise / (kCodeSpan * u * k / ref);
          if (!offGenerator()) return false;
          if (!TrigSlopeInWindow(kp)) {
            kpFailure(kp);
            return false;
          }
          WorkBlock->trigKp[d][src][g][0] = kp;
          ui::setCtrlVal(panel, resultBox(src, g, d, true), kp);
        }
      }
    }
    return true;
  };

  run();
  if (DrvStatus < 0) {
    // A search cut short by the module leaves no generator running.
    if (generatorOn) kivodrv_offGenerator(session);
    std::snprintf(ErrText, sizeof ErrText, "%s", DriverText(VI_NULL, DrvStatus).c_str());
    ui::messagePopup(kTitle, ErrText);
  }
  return DrvStatus;
}
