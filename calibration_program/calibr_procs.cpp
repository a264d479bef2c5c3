// The search procedures of the calibration pages "ГНПТ" (generator DC
// levels from an outside voltmeter), "Смещение нуля " (the zero-offset
// register of every input set-up) and "Смещение нуля и диапазона АЦП" (the
// OFFSET and RANGE words of both ADC cores).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "P_kivo_uir.h"
#include "calibr_code.h"
#include "calibr_meas.h"
#include "calibr_procs.h"
#include "calibration.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"

namespace {

const char* const kOperatorTitle = "Сообщение оператору";
const char* const kCablesOff = "Отключите от КИВО все кабели.";

// The wiring of the amplitude-and-phase path: the outside RF device (its
// name filled in) between the module's inputs and the signal generator.
const char* const kRfDevicePrompt =
    "Подключите устройство %s к КИВО и генератору сигналов следующим образом:\n"
    "\t- вход \"ИФ ВХ1\" соедините  с входом \"2\" устройства кабелем SMA-SMA;\n"
    "\t- вход \"ИФ ВХ2\" соедините  с входом \"1\" устройства кабелем SMA-SMA;\n"
    "\t- выход генератора соедините с входом \"S\" устройства кабелем SMA-BNC.\n\n"
    "Установите на генераторе формирование гармонического сигнала частотой 100 МГц и уровнем 0 дБм.";
const char* const kInPhaseDevice = "ZFRSC-42-S+";
const char* const kQuadratureDevice = "ZMSCQ-2-120+";
const char* const kAttenuatorPrompt = "Между входом входом \"1\" устройства и кабелем SMA-SMA включите аттенюатор VAT-15+.";

ViSession moduleSession() { return InstrTable[0].session; }

void setBox(int ctrl, int on) { ui::setCtrlVal(CalibState->pagePanel, ctrl, on); }

// The operator's start toggle; a toggle that cannot be read counts as off,
// so that no wait outlives its panel.
bool startIsOn() {
  int on = 0;
  if (ui::getCtrlVal(CALIBR, uir::CALIBR_kStart, on) < 0) return false;
  return on != 0;
}

const char* levelDbm(int level) { return level == 0 ? "10" : "0"; }
const char* ifChannelName(int channel) { return channel == 0 ? "Амплитуда" : "Фаза"; }

// ---- page "ГНПТ" ----

struct GnptStep {
  int range;     // generator range 1 or 2 (block slot range - 1)
  double level;  // test level, V; 0 for the zero step
};
constexpr GnptStep kGnptSteps[6] = {{1, 0.0}, {1, 0.3}, {1, -0.3}, {2, 0.0}, {2, 1.0}, {2, -1.0}};
// 65536 generator codes span 2.5 V. Conversions multiply by the codes
// before they divide by the span: the other order changes the last bit of
// some results.
constexpr double kGnptCodes = 65536.0;
constexpr double kGnptSpan = 2.5;
constexpr double kGnptMidCode = 32768.0;
constexpr double kGnptPeriod = 0.001;

// ---- page "Смещение нуля " ----

struct ZeroOfsStep {
  int path, channel, level, filter;
  int box, result;
};
constexpr ZeroOfsStep kZeroOfsSteps[10] = {
    {0, 0, 0, 0, uir::TBL1_kCHECK11, uir::TBL1_kNUM11}, {0, 0, 0, 1, uir::TBL1_kCHECK12, uir::TBL1_kNUM12},
    {0, 0, 1, 0, uir::TBL1_kCHECK13, uir::TBL1_kNUM13}, {0, 0, 1, 1, uir::TBL1_kCHECK14, uir::TBL1_kNUM14},
    {0, 1, 0, 0, uir::TBL1_kCHECK21, uir::TBL1_kNUM21}, {0, 1, 0, 1, uir::TBL1_kCHECK22, uir::TBL1_kNUM22},
    {0, 1, 1, 0, uir::TBL1_kCHECK23, uir::TBL1_kNUM23}, {0, 1, 1, 1, uir::TBL1_kCHECK24, uir::TBL1_kNUM24},
    {1, 0, 0, 0, uir::TBL1_kCHECK31, uir::TBL1_kNUM31}, {1, 1, 0, 0, uir::TBL1_kCHECK32, uir::TBL1_kNUM32},
};
// By path and selector (the level on the digitizer, the channel on ИРаиФ).
struct ZeroOfsSetup {
  std::uint16_t offsetStart, rangeStart;
  double tolerance, target;
};
constexpr ZeroOfsSetup kZeroOfsSetups[2][2] = {
    {{0, 0x2400, 0.0012, 0.0}, {0, 0x1000, 0.0004, 0.0}},
    {{0, 0x6800, 0.06, 0.0}, {0, 0x6200, 0.2, -88.0}},
};
constexpr int kZeroOfsSarBits = 12;
constexpr int kZeroOfsTrackLimit = 200;
constexpr std::uint16_t kZeroOfsMax = 0x0FFF;  // the register holds 12 bits

// The zero-offset register of a set-up: the channel's own on the digitizer;
// on ИРаиФ the register numbered channel + 2, the one the measurement set-up
// of the ADC page loads with the codes found here.
int zeroOfsRegister(int path, int channel) { return path == 0 ? channel : channel + 2; }

// ---- page "Смещение нуля и диапазона АЦП" ----

struct AdcStep {
  int path, channel, level;
  int box;
  int results[4];  // OFFSET A, RANGE A, OFFSET B, RANGE B
};
constexpr AdcStep kAdcSteps[6] = {
    {0, 0, 0, uir::TBL2_kCHECK11, {uir::TBL2_kNUM11, uir::TBL2_kNUM12, uir::TBL2_kNUM13, uir::TBL2_kNUM14}},
    {0, 0, 1, uir::TBL2_kCHECK12, {uir::TBL2_kNUM15, uir::TBL2_kNUM16, uir::TBL2_kNUM17, uir::TBL2_kNUM18}},
    {0, 1, 0, uir::TBL2_kCHECK21, {uir::TBL2_kNUM21, uir::TBL2_kNUM22, uir::TBL2_kNUM23, uir::TBL2_kNUM24}},
    {0, 1, 1, uir::TBL2_kCHECK22, {uir::TBL2_kNUM25, uir::TBL2_kNUM26, uir::TBL2_kNUM27, uir::TBL2_kNUM28}},
    {1, 0, 0, uir::TBL2_kCHECK31, {uir::TBL2_kNUM31, uir::TBL2_kNUM32, uir::TBL2_kNUM33, uir::TBL2_kNUM34}},
    {1, 1, 0, uir::TBL2_kCHECK32, {uir::TBL2_kNUM35, uir::TBL2_kNUM36, uir::TBL2_kNUM37, uir::TBL2_kNUM38}},
};
// By set-up: digitizer levels 0 and 1, then ИРаиФ channels 0 and 1.
struct AdcSetup {
  std::uint16_t offsetStart, rangeStart;
  double target[2];  // OFFSET, RANGE
  double tolerance;
  double genLevel[2];  // digitizer only
};
constexpr AdcSetup kAdcSetups[4] = {
    {0x0000, 0x2400, {0.0, 0.9}, 0.001, {0.0, 0.9}},
    {0x0000, 0x1000, {0.0, 0.3}, 0.00032, {0.0, 0.3}},
    {0x0000, 0x6800, {0.0, 15.0}, 0.03, {0.0, 0.0}},
    {0x0000, 0x6200, {-88.0, 0.0}, 0.09, {0.0, 0.0}},
};
enum AdcPass { kOffsetPass = 0, kRangePass = 1 };
constexpr const char* kAdcPassName[2] = {"OFFSET", "RANGE"};
// The words of a pass, core A first.
constexpr int kAdcPassWords[2][2] = {{kAdcOffsetA, kAdcOffsetB}, {kAdcRangeA, kAdcRangeB}};
constexpr int kAdcCycleLimit = 400;
constexpr int kAdcInBandNeeded = 2;
constexpr std::uint16_t kAdcRangeMax = 0x7FFF;  // the RANGE words hold 15 bits
constexpr double kAdcGenPeriod = 8e-08;

const AdcSetup& adcSetup(const AdcStep& s) { return kAdcSetups[s.path == 0 ? s.level : 2 + s.channel]; }

// The wiring prompt of an ИРаиФ step's pass.
std::string adcWiringPrompt(int channel, int pass) {
  char text[1024];
  if (channel == 0 && pass == kRangePass) return kAttenuatorPrompt;
  const char* device = channel == 1 && pass == kOffsetPass ? kQuadratureDevice : kInPhaseDevice;
  std::snprintf(text, sizeof text, kRfDevicePrompt, device);
  return text;
}

std::string adcModeText(const AdcStep& s, int pass, const char* prefix, const char* ifName) {
  char line[400];
  if (s.path == 0)
    std::snprintf(line, sizeof line, "%sРежим - Диджитайзер; канал %d; %s дБм; %s.", prefix, s.channel + 1,
                  levelDbm(s.level), kAdcPassName[pass]);
  else
    std::snprintf(line, sizeof line, "%sРежим - %s;  %s; %s.", prefix, ifName, ifChannelName(s.channel),
                  kAdcPassName[pass]);
  return line;
}

bool strictlyInBand(double v, double target, double tol) { return v > target - tol && v < target + tol; }

}  // namespace

// ---- page "ГНПТ" ----

int CalibrGnptLevels() {
  const ViSession session = moduleSession();
  MeasSelector::channel = 2;
  const bool all = CalibState->step < 0;
  const int first = all ? 0 : CalibState->step, last = all ? 5 : CalibState->step;
  ShowVoltagePrompt(1);

  for (int r = first; r <= last && r >= 0 && r < 6; ++r) {
    const GnptStep& st = kGnptSteps[r];
    const int slot = st.range - 1;
    const bool zeroStep = st.level == 0.0;
    if (all) setBox(uir::TBL5_kCHECK1 + r, 1);

    double value = kGnptMidCode;
    if (!zeroStep) value = kGnptCodes * st.level / kGnptSpan + kGnptMidCode - WorkBlock->gnptZero[slot];
    const double values[3] = {value, value, value};

    CalibState->voltageEntered = 0;
    DrvStatus = kivodrv_setGenerator(session, 2, 1, static_cast<ViInt16>(st.range), 3, values, kGnptPeriod);
    if (DrvStatus < 0) break;
    ShowVoltagePrompt(2);
    // The reading is typed at once, without a click into the field first.
    ui::setActiveCtrl(CalibState->pagePanel, uir::TBL5_kINPUT);

    // The operator reads the voltmeter and types the voltage. A level step
    // divides by it, so a zero (or a non-number anywhere) is no reading:
    // the entry is dropped and the procedure goes on waiting.
    bool entered = false;
    for (;;) {
      ui::processSystemEvents();
      if (!startIsOn()) break;
      if (!CalibState->voltageEntered) continue;
      const double v = CalibState->typedVoltage;
      if (!std::isfinite(v) || (!zeroStep && v == 0.0)) {
        CalibState->voltageEntered = 0;
        continue;
      }
      entered = true;
      break;
    }
    if (entered) {
      const double v = CalibState->typedVoltage;
      double result = 0;
      if (zeroStep) {
        result = kGnptCodes * v / kGnptSpan * WorkBlock->gnptKPlus[slot];
        WorkBlock->gnptZero[slot] = result;
      } else if (st.level > 0) {
        result = st.level / v;
        WorkBlock->gnptKPlus[slot] = result;
      } else {
        result = st.level / v;  // -|U| / V
        WorkBlock->gnptKMinus[slot] = result;
      }
      ui::setCtrlVal(CalibState->pagePanel, uir::TBL5_kD1 + r, result);
    }
    CalibState->voltageEntered = 0;

    DrvStatus = kivodrv_offGenerator(session);
    if (DrvStatus < 0) break;
    ui::processSystemEvents();
    if (all) setBox(uir::TBL5_kCHECK1 + r, 0);
    if (!startIsOn()) break;
  }

  CalibState->voltageEntered = 0;
  ShowVoltagePrompt(1);
  return DrvStatus;
}

// ---- page "Смещение нуля " ----

int CalibrZeroOffset() {
  const ViSession session = moduleSession();
  const bool all = CalibState->step < 0;
  std::vector<int> steps;
  if (all)
    for (int s = 0; s < 8; ++s) steps.push_back(s);
  else if (CalibState->step < 10)
    steps.push_back(CalibState->step);

  int status = 0;  // of the last driver call
  prot_step(1, "Калибровка Смещение нуля.");
  ui::processSystemEvents();

  for (const int s : steps) {
    const ZeroOfsStep& st = kZeroOfsSteps[s];
    if (s >= 8) {
      if (AskOperator(kRfDevicePrompt, s == 8 ? kInPhaseDevice : kQuadratureDevice)) return -1;
    } else if (!all || s == 0) {
      if (AskOperator("%s\n", kCablesOff)) return -1;
    }
    setBox(st.box, 1);
    // In a run of all steps the running step's box is ticked only while it
    // runs, however it ends; a box the operator ticked stays ticked.
    auto endStep = [&] {
      if (all) setBox(st.box, 0);
    };
    if (IsCalibrStopped()) {
      endStep();
      return status;
    }

    MeasSelector::path = st.path;
    MeasSelector::channel = st.channel;
    if (st.path == 0) {
      MeasSelector::level = st.level;
      MeasSelector::filter = st.filter;
    }
    char line[kCalibLineChars];
    if (st.path == 0)
      std::snprintf(line, sizeof line, "Режим - Диджитайзер; канал %d; %s дБм; фильтр - %s", st.channel + 1,
                    levelDbm(st.level), st.filter ? "вкл." : "выкл.");
    else
      std::snprintf(line, sizeof line, "Режим - ИРаиФ;  %s.", ifChannelName(st.channel));
    prot_step(0, line);

    const ZeroOfsSetup& setup = kZeroOfsSetups[st.path][st.path == 0 ? st.level : st.channel];
    for (int w = 0; w < 8; ++w) AdcRegBlock[0][w] = DriverBlock->adcReg[w][st.channel][st.level][st.path];
    AdcRegBlock[0][kAdcOffsetA] = AdcRegBlock[0][kAdcOffsetB] = setup.offsetStart;
    AdcRegBlock[0][kAdcRangeA] = AdcRegBlock[0][kAdcRangeB] = setup.rangeStart;

    status = ConfigCalibrMeas();
    if (status < 0) {
      endStep();
      return status;
    }

    const int reg = zeroOfsRegister(st.path, st.channel);
    std::uint16_t code = 0x800;
    CalibState->sarTopBit = kZeroOfsSarBits - 1;
    CalibState->sarCode = code;
    // One measurement at the code under search; false ends the procedure
    // (status holds a failing driver status, or the operator stopped).
    bool stopped = false;
    auto measure = [&]() -> bool {
      status = DrvStatus = kivodrv_setRG_OFF(session, static_cast<ViInt16>(reg), static_cast<ViInt16>(code));
      if (status < 0) return false;
      status = AcquireCalibrWave(1);
      if (status < 0) return false;
      ShowMeasResults(1);
      return true;
    };

    for (int i = 0; i < kZeroOfsSarBits; ++i) {
      if (!measure()) break;
      StepCalibrCode(kSarFalling, i, CalibState->coreMean[0], setup.target, 0.0, &code);
      CalibState->sarCode = code;
      if (IsCalibrStopped()) {
        stopped = true;
        break;
      }
    }
    if (status < 0 || stopped) {
      endStep();
      return status;
    }

    int inBand = 0;
    for (int i = 0; i < kZeroOfsTrackLimit && inBand < 4; ++i) {
      if (!measure()) break;
      const double reading = CalibState->coreMean[0];
      const std::uint16_t before = code;
      StepCalibrCode(kStepBand, i, reading, setup.tolerance, setup.target, &code);
      // The register holds 12 bits: a code that would step past either end
      // stays at it (the step then fails as a search out of reach would).
      if (code > kZeroOfsMax) code = before;
      CalibState->sarCode = code;
      inBand = std::fabs(reading - setup.target) < setup.tolerance ? inBand + 1 : 0;
      if (IsCalibrStopped()) {
        stopped = true;
        break;
      }
    }
    endStep();
    if (status < 0 || stopped) return status;

    if (inBand < 3) {
      char text[400];
      if (st.path == 0)
        std::snprintf(text, sizeof text, "%sРежим - Диджитайзер; канал %d; %s дБм; фильтр - %s",
                      " Ошибка калибровки Смещения нуля.\n ", st.channel + 1, levelDbm(st.level),
                      st.filter ? "вкл." : "выкл.");
      else
        std::snprintf(text, sizeof text, "%sРежим - ИРаФ;  %s.", " Ошибка калибровки Смещения нуля.\n ",
                      ifChannelName(st.channel));
      ui::messagePopup(" Ошибка калибровки ", text);
      return status;
    }
    ui::setCtrlVal(CalibState->pagePanel, st.result, static_cast<int>(code));
    WorkBlock->zeroOfs[st.path][st.channel][st.level][st.filter] = code;
  }
  return status;
}

// ---- page "Смещение нуля и диапазона АЦП" ----

int CalibrAdcZeroRange() {
  const ViSession session = moduleSession();
  const bool all = CalibState->step < 0;
  std::vector<std::vector<int>> groups;
  if (all)
    groups = {{0, 1, 2, 3}, {4, 5}};
  else if (CalibState->step < 6)
    groups = {{CalibState->step}};

  int status = 0;  // of the last configuration or driver call
  prot_step(1, "Калибровка нуля и диапазона АЦП.\n");

  for (const auto& group : groups) {
    if (group.back() <= 3) ui::messagePopup(kOperatorTitle, kCablesOff);
    for (const int s : group) {
      const AdcStep& st = kAdcSteps[s];
      const AdcSetup& setup = adcSetup(st);
      for (int iteration = 1; iteration <= 2; ++iteration) {
        for (int pass = kOffsetPass; pass <= kRangePass; ++pass) {
          if (IsCalibrStopped()) return status;
          if (all) setBox(st.box, 1);
          // A declined wiring prompt ends the procedure as the other
          // procedures end theirs, so that a cycle of runs ends too.
          if (st.path == 1 && AskOperator("%s", adcWiringPrompt(st.channel, pass).c_str())) return -1;

          MeasSelector::path = st.path;
          MeasSelector::channel = st.channel;
          MeasSelector::level = st.level;
          prot_step(0, adcModeText(st, pass, "", "ИРаиФ"));

          std::uint16_t* words = AdcRegBlock[0];
          const auto& work = WorkBlock->adcReg;
          for (int w = 0; w < 8; ++w) words[w] = DriverBlock->adcReg[w][st.channel][st.level][st.path];
          const bool freshOffset = iteration == 1 && pass == kOffsetPass;
          words[kAdcOffsetA] = freshOffset ? setup.offsetStart : work[kAdcOffsetA][st.channel][st.level][st.path];
          words[kAdcOffsetB] = freshOffset ? setup.offsetStart : work[kAdcOffsetB][st.channel][st.level][st.path];
          words[kAdcRangeA] = iteration == 1 ? setup.rangeStart : work[kAdcRangeA][st.channel][st.level][st.path];
          words[kAdcRangeB] = iteration == 1 ? setup.rangeStart : work[kAdcRangeB][st.channel][st.level][st.path];

          status = ConfigCalibrMeas();
          if (status < 0) return status;
          if (st.path == 0) {
            const double level = setup.genLevel[pass];
            status = DrvStatus = kivodrv_setGenerator(session, static_cast<ViInt16>(st.channel), 1, 0, 1, &level,
                                                      kAdcGenPeriod);
            if (status < 0) return status;
          }

          const double target = setup.target[pass];
          const int kind = pass == kOffsetPass ? kStepSignMag8 : kStepBand16;
          int inBand = 0;
          for (int cycle = 0; cycle < kAdcCycleLimit && inBand < kAdcInBandNeeded;) {
            status = DrvStatus = kivodrv_setRG_ADC(session, static_cast<ViInt16>(st.channel),
                                                   static_cast<ViInt16>(st.level),
                                                   static_cast<ViInt16>(MeasSelector::filter), words);
            if (status < 0) return status;
            status = AcquireCalibrWave(1);
            if (status < 0) return status;
            SplitAdcCores(WaveBuf);
            ShowMeasResults(1);

            // Core B moves on even cycles, core A on odd ones.
            const int core = cycle % 2 == 1 ? 0 : 1;
            std::uint16_t* word = &words[kAdcPassWords[pass][core]];
            const std::uint16_t before = *word;
            StepCalibrCode(kind, cycle, CalibState->coreMean[core], setup.tolerance, target, word);
            // A RANGE word holds 15 bits: it stays at its end rather than
            // wrap round to the far end of the scale.
            if (pass == kRangePass && *word > kAdcRangeMax) *word = before;

            const bool both = strictlyInBand(CalibState->coreMean[0], target, setup.tolerance) &&
                              strictlyInBand(CalibState->coreMean[1], target, setup.tolerance);
            inBand = both ? inBand + 1 : 0;
            ++cycle;
            if (IsCalibrStopped()) {
              if (all) setBox(st.box, 0);
              return status;
            }
          }
          if (all) setBox(st.box, 0);

          if (inBand >= kAdcInBandNeeded) {
            for (int core = 0; core < 2; ++core) {
              const int w = kAdcPassWords[pass][core];
              WorkBlock->adcReg[w][st.channel][st.level][st.path] = words[w];
              const int field = pass == kOffsetPass ? (core == 0 ? 0 : 2) : (core == 0 ? 1 : 3);
              ui::setCtrlVal(CalibState->pagePanel, st.results[field], static_cast<int>(words[w]));
            }
          } else {
            ui::messagePopup(" Ошибка калибровки ",
                             adcModeText(st, pass, " Ошибка калибровки нуля и диапазона АЦП.\n ", "ИРаФ"));
          }
        }
      }
    }
  }
  return status;
}
