// The measurement engine of the calibration panel: the module's set-up for
// one measurement, the acquisition of a record, the split by ADC core, the
// stop poll and the code adjustment of the searches. The steps and their
// procedures build on it; it calls neither.
#include "calibr_meas.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "P_kivo_uir.h"
#include "calibr_code.h"
#include "common.h"
#include "data.h"
#include "drivers/kivodrv.h"
#include "ui/ui.h"
#include "util/clock.h"

namespace MeasSelector {
int path = 0;
int channel = 0;
int level = 0;
int filter = 0;
}  // namespace MeasSelector

std::uint16_t AdcRegBlock[2][10] = {};
double DesValues[4] = {};
double WaveValue = 0.0;
double MeasAux = 0.0;
char CalibLine[kCalibLineChars] = {};
char ErrText[kErrTextChars] = {};
// Set, the split adds up each core's samples in one running sum in sample
// order instead of its partial sums. The two means differ in their last
// bits; the codes a calibration finds do not, which the tests show through
// it. No header of the program declares it: only the tests' seam
// (tests/calibration_program/core_sum_order.h) sets it.
bool CoreSumsInSampleOrder = false;

namespace {

ViSession moduleSession() { return InstrTable[0].session; }

bool isBit(int v) { return v == 0 || v == 1; }
// The selectors index the two-element arrays of the calibration block.
bool selectorsInRange() {
  return isBit(MeasSelector::path) && isBit(MeasSelector::channel) && isBit(MeasSelector::level) &&
         isBit(MeasSelector::filter);
}

// A driver call's status kept in DrvStatus; true when it did not fail.
bool ok(ViStatus status) {
  DrvStatus = status;
  return status >= 0;
}

int startToggle() {
  int on = 0;
  ui::getCtrlVal(CALIBR, uir::CALIBR_kStart, on);
  return on;
}

}  // namespace

void ResetCalibrMeas() {
  MeasSelector::path = MeasSelector::channel = MeasSelector::level = MeasSelector::filter = 0;
  std::memset(AdcRegBlock, 0, sizeof AdcRegBlock);
  std::memset(DesValues, 0, sizeof DesValues);
  WaveValue = 0.0;
  MeasAux = 0.0;
  std::memset(CalibLine, 0, sizeof CalibLine);
  std::memset(ErrText, 0, sizeof ErrText);
  CoreSumsInSampleOrder = false;
}

// ---- set-up and acquisition ----

int ConfigCalibrMeas() {
  if (!CalibState) return -1;
  const ViSession s = moduleSession();
  const int page = CalibState->page;
  using namespace MeasSelector;
  const auto i16 = [](int v) { return static_cast<ViInt16>(v); };

  if (!ok(kivodrv_configMode(s, 0))) return DrvStatus;
  if (!ok(kivodrv_configModeMeas(s, i16(path)))) return DrvStatus;
  if (!ok(kivodrv_configTrigger(s, page == 6 ? 1 : 0))) return DrvStatus;
  if (!ok(kivodrv_configInput(s, i16(channel), 1, 0, i16(level), i16(filter), &MeasAux))) return DrvStatus;
  if (path != 0 && !ok(kivodrv_configIRAiF(s, 0, 0))) return DrvStatus;
  if (!ok(kivodrv_configTime(s, &CalibState->dt, &CalibState->recTime, &MeasAux))) return DrvStatus;

  const bool usesRegisters = page == 1 || page == 2 || page == 3 || page == 4 || page == 8;
  if (!usesRegisters) return DrvStatus;
  // These set-ups index the calibration block by the selectors.
  if (!selectorsInRange()) return -1;
  const ViInt16 zc = static_cast<ViInt16>(DriverBlock->zeroOfs[path][channel][level][filter]);
  switch (page) {
    case 1: {
      if (!ok(kivodrv_setRG_ADC(s, i16(channel), i16(level), i16(filter), AdcRegBlock[0]))) return DrvStatus;
      const ViReal64 values[1] = {0.0};
      ok(kivodrv_setGenerator(s, i16(path != 0 ? 2 : channel), 1, 0, 1, values, 0.001));
      break;
    }
    case 2: ok(kivodrv_setRG_OFF(s, i16(path != 0 ? channel + 2 : channel), zc)); break;
    case 3:
      if (ok(kivodrv_setRG_OFF(s, i16(channel), zc)))
        ok(kivodrv_setRG_ADC(s, i16(channel), i16(level), i16(filter), nullptr));
      break;
    default:  // 4 and 8
      if (ok(kivodrv_setRG_OFF(s, i16(channel), zc)))
        ok(kivodrv_setRG_ADC(s, i16(channel), i16(level), i16(filter), AdcRegBlock[0]));
      break;
  }
  return DrvStatus;
}

int AcquireCalibrWave(int reconfigure) {
  if (!CalibState) return -1;
  const ViSession s = moduleSession();
  const int page = CalibState->page;
  using namespace MeasSelector;
  const bool storesCodes = page == 3 || page == 4 || page == 8;
  if (storesCodes && !selectorsInRange()) return -1;

  if (reconfigure) {
    if (!ok(kivodrv_stop(s))) return DrvStatus;
    if (!ok(kivodrv_config(s))) return DrvStatus;
    util::delay(0.01);
  }
  if (page == 3) {
    // The driver measures with the trial DES codes and values.
    for (int i = 0; i < 4; ++i) {
      DriverBlock->desCode[channel][i] = AdcRegBlock[0][i];
      DriverBlock->desValue[channel][i] = DesValues[i];
    }
  }
  if (!ok(kivodrv_trigger(s))) return DrvStatus;

  // Back to back, without events: a stop cannot arrive during the wait.
  const double start = util::timer();
  ViInt16 ready = 0;
  do {
    ready = 0;
    kivodrv_ready_Q(s, &ready);
  } while (ready == 0 && util::timer() - start < kRecordWait);
  if ((ready & 1) == 0) {
    // No record: the caller must not go on with the previous one.
    DrvStatus = VI_ERROR_TMO;
    return DrvStatus;
  }

  if (WaveBuf.size() < static_cast<std::size_t>(CalibState->nSamples)) return -1;
  ViInt32 count = CalibState->nSamples;
  if (!ok(kivodrv_readWaveform(s, static_cast<ViInt16>(channel), -1, 0, &count, 1, 0, &WaveValue, WaveBuf.data(),
                               nullptr, nullptr, nullptr)))
    return DrvStatus;
  CalibState->coreMean[0] = WaveValue;

  if (WorkBlock) {
    CalibrationBlock& b = *WorkBlock;
    if (page == 3) {
      for (int i = 0; i < 4; ++i) {
        b.desCode[channel][i] = AdcRegBlock[0][i];
        b.desValue[channel][i] = DesValues[i];
      }
    } else if (page == 4) {
      b.adcReg[kAdcDesTime][channel][level][path] = AdcRegBlock[0][kAdcDesTime];
    } else if (page == 8) {
      for (int ch = 0; ch < 2; ++ch)
        for (int w : {kAdcApDelay, kAdcAutosync}) b.adcReg[w][ch][level][path] = AdcRegBlock[ch][w];
    }
  }
  return DrvStatus;
}

namespace {

// Groups of K samples, four groups at a time: each sample goes to its
// core's part and into one of four partial sums of its core (one for each
// group of the four), and the partial sums are joined pairwise; the groups
// left over are added to the joined sums in order.  Four sums per core keep
// the additions from waiting on one another (one running sum made the
// split as slow as generating the record) and round no worse than one
// running sum does.  Sample m of a group belongs to core K - 1 - m.
template <int K>
void splitGroups(const double* record, double* const* out, int groups, double* sum) {
  static_assert(K == 2 || K == 4);
  double part[K][4] = {};
  int i = 0;
#if defined(__SSE2__)
  // Each group as K / 2 pairs of samples: the pair at sample 2j holds cores
  // K - 1 - 2j and K - 2 - 2j, in this order, so its lanes add to those
  // cores' sums.  The accumulators are named, so that they stay in
  // registers.
  const auto put = [&out, &i](int pair, __m128d g0, __m128d g1, __m128d g2, __m128d g3) {
    double* first = out[K - 1 - 2 * pair] + i;
    double* second = out[K - 2 - 2 * pair] + i;
    _mm_storeu_pd(first, _mm_unpacklo_pd(g0, g1));
    _mm_storeu_pd(second, _mm_unpackhi_pd(g0, g1));
    _mm_storeu_pd(first + 2, _mm_unpacklo_pd(g2, g3));
    _mm_storeu_pd(second + 2, _mm_unpackhi_pd(g2, g3));
  };
  const auto keep = [&part](int pair, __m128d a0, __m128d a1, __m128d a2, __m128d a3) {
    const __m128d a[4] = {a0, a1, a2, a3};
    for (int u = 0; u < 4; ++u) {
      double lanes[2];
      _mm_storeu_pd(lanes, a[u]);
      part[K - 1 - 2 * pair][u] = lanes[0];
      part[K - 2 - 2 * pair][u] = lanes[1];
    }
  };
  __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  __m128d b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  for (; i + 4 <= groups; i += 4) {
    const double* r = record + static_cast<std::size_t>(K) * static_cast<std::size_t>(i);
    const __m128d x0 = _mm_loadu_pd(r), x1 = _mm_loadu_pd(r + K);
    const __m128d x2 = _mm_loadu_pd(r + 2 * K), x3 = _mm_loadu_pd(r + 3 * K);
    a0 = _mm_add_pd(a0, x0), a1 = _mm_add_pd(a1, x1), a2 = _mm_add_pd(a2, x2), a3 = _mm_add_pd(a3, x3);
    put(0, x0, x1, x2, x3);
    if constexpr (K == 4) {
      const __m128d y0 = _mm_loadu_pd(r + 2), y1 = _mm_loadu_pd(r + K + 2);
      const __m128d y2 = _mm_loadu_pd(r + 2 * K + 2), y3 = _mm_loadu_pd(r + 3 * K + 2);
      b0 = _mm_add_pd(b0, y0), b1 = _mm_add_pd(b1, y1), b2 = _mm_add_pd(b2, y2), b3 = _mm_add_pd(b3, y3);
      put(1, y0, y1, y2, y3);
    }
  }
  keep(0, a0, a1, a2, a3);
  if constexpr (K == 4) keep(1, b0, b1, b2, b3);
#else
  for (; i + 4 <= groups; i += 4)
    for (int u = 0; u < 4; ++u)
      for (int m = 0; m < K; ++m) {
        const double v = record[static_cast<std::size_t>(K) * static_cast<std::size_t>(i + u) + m];
        out[K - 1 - m][i + u] = v;
        part[K - 1 - m][u] += v;
      }
#endif
  for (int core = 0; core < K; ++core) sum[core] = (part[core][0] + part[core][1]) + (part[core][2] + part[core][3]);
  for (; i < groups; ++i)
    for (int m = 0; m < K; ++m) {
      const double v = record[static_cast<std::size_t>(K) * static_cast<std::size_t>(i) + m];
      out[K - 1 - m][i] = v;
      sum[K - 1 - m] += v;
    }
}

// Splits the record into its cores' parts in parts (room for the record's
// samples and 1024 more), and sets the cores' counts and means.
void gatherCores(const double* record, double* parts, std::size_t room) {
  const int n = CalibState->nSamples;
  const int k = CalibState->page == 2 ? 2 : 4;
  const int partLen = n / k + 20;
  CalibState->corePartLen = partLen;
  double sum[4] = {};
  for (int i = 0; i < 4; ++i) {
    CalibState->coreCount[i] = 0;
    CalibState->coreMean[i] = 0.0;
  }

  // Core by core, each in its own part; the tail of the last core falls off
  // the record's end.  Sample j belongs to core (k - 1) - j mod k, so core c
  // holds every k-th sample from sample k - 1 - c; the few places after a
  // core's samples, up to the next core's part, read 0 (only those are
  // cleared, not the whole array).  The record is read once, a group of k
  // samples at a time.
  double* out[4] = {};
  for (int core = 0; core < k; ++core)
    out[core] = parts + static_cast<std::size_t>(core) * static_cast<std::size_t>(partLen);
  const int groups = n / k;
  if (k == 4) splitGroups<4>(record, out, groups, sum);
  else splitGroups<2>(record, out, groups, sum);
  for (int core = 0; core < k; ++core) {
    // The samples of an incomplete last group.
    int count = groups;
    for (int j = groups * k + (k - 1 - core); j < n; j += k) {
      out[core][count++] = record[j];
      sum[core] += record[j];
    }
    const std::size_t end = std::min(room, static_cast<std::size_t>(core + 1) * static_cast<std::size_t>(partLen));
    const std::size_t from = static_cast<std::size_t>(out[core] - parts) + static_cast<std::size_t>(count);
    if (from < end) std::fill(parts + from, parts + end, 0.0);
    CalibState->coreCount[core] = count;
    if (CoreSumsInSampleOrder) {
      // The core's part holds its samples in sample order.
      double plain = 0.0;
      for (int j = 0; j < count; ++j) plain += out[core][j];
      sum[core] = plain;
    }
  }
  // A core that got no samples (cores 2 and 3 with two cores) shows 0.
  for (int i = 0; i < 4; ++i)
    CalibState->coreMean[i] = CalibState->coreCount[i] > 0 ? sum[i] / CalibState->coreCount[i] : 0.0;
}

}  // namespace

// The record is rearranged by core. The scratch array is kept between
// records: a fresh half-megabyte array per record cost more than the record
// itself.
void SplitAdcCores(double* record) {
  if (!CalibState || !record) return;
  const std::size_t n = static_cast<std::size_t>(std::max(0, CalibState->nSamples));
  static std::vector<double> parts;
  if (parts.size() < n + 1024) parts.resize(n + 1024);
  gatherCores(record, parts.data(), parts.size());
  std::copy(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(n), record);
}

// As above, the rearranged record taking the scratch array's place instead
// of being copied back; what lies past the record's samples stays as it was.
void SplitAdcCores(std::vector<double>& record) {
  if (!CalibState) return;
  const std::size_t n = static_cast<std::size_t>(std::max(0, CalibState->nSamples));
  if (record.size() < n + 1024) return SplitAdcCores(record.data());
  static std::vector<double> spare;
  spare.resize(record.size());
  gatherCores(record.data(), spare.data(), spare.size());
  std::copy(record.begin() + static_cast<std::ptrdiff_t>(n), record.end(), spare.begin() + static_cast<std::ptrdiff_t>(n));
  record.swap(spare);
}

int IsCalibrStopped() {
  ui::processSystemEvents();
  return startToggle() == 0 ? 1 : 0;
}

// ---- code adjustment ----

void StepCalibrCode(int kind, int bitIndex, double value, double ref, double centre, std::uint16_t* code) {
  if (!code) return;
  const int topBit = CalibState ? CalibState->sarTopBit : 0;
  *code = NextCalibrCode(kind, bitIndex, value, ref, centre, *code, topBit);
  std::snprintf(CalibLine, sizeof CalibLine, " %.6f. 0x%X", value, static_cast<unsigned>(*code));
  prot_write_ev("%s", CalibLine);
}


