// The image of the calibration area of the module's non-volatile memory
// (the РПЗУ): 944 bytes, little-endian, no header, every field at a fixed
// byte offset.  The module driver keeps an image of its own and moves it to
// and from the module; the program keeps a working copy (WorkBlock, data.h).
//
// Index names of the arrays (the last index varies fastest):
//   gen   generator range slot 0..2 (slot s-1 = ГНПТ range s; slot 2 unused)
//   gipf  ГИПФ range slot 0..2 ("+- 350 мВ", "+- 1 В", "+- 2,5 В")
//   d     trigger comparator 0/1; src trigger source 0..2; g gain index 0/1;
//         c pair element 0/1 (only 0 is written)
//   w     ADC register word 0..7 (AdcWord below)
//   ch    channel 0/1; lvl input level 0 "10 дБм", 1 "0 дБм";
//   path  0 digitizer, 1 ИРаиФ; flt input filter 0 off, 1 on; core 0..3
// Reserved stretches are carried unchanged: only whole-image copies touch them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the stored image is little-endian, as the host must be");
static_assert(sizeof(double) == 8, "a stored double is IEEE 754 binary64");

// ADC register words (the first index of adcReg).
enum AdcWord {
  kAdcOffsetA = 0,
  kAdcRangeA = 1,
  kAdcDesTime = 2,
  kAdcOffsetB = 3,
  kAdcRangeB = 4,
  kAdcApDelay = 5,
  kAdcUnused = 6,
  kAdcAutosync = 7,
};

struct CalibrationBlock {
  double gnptZero[3];                  // 0x000 ГНПТ zero offset, generator code units [gen]
  double gnptKPlus[3];                 // 0x018 ГНПТ gain of positive levels [gen]
  double gnptKMinus[3];                // 0x030 ГНПТ gain of negative levels [gen]
  std::uint16_t gipfDacS[3];           // 0x048 ГИПФ offset register code [gipf]
  std::uint16_t gipfDacGn[3];          // 0x04E ГИПФ gain register code [gipf]
  std::uint8_t reserved054[4];         // 0x054 alignment
  double gipfKd[3];                    // 0x058 ГИПФ coefficient KD [gipf]
  std::uint8_t reserved070[64];        // 0x070
  double acpInValue[2][2][2];          // 0x0B0 ADC calibration input values [ch][2][2]
  double acpOutValue[2][2][2];         // 0x0F0 ADC calibration output values [ch][2][2]
  std::uint16_t acpCode[2][2][2];      // 0x130 ADC calibration codes [ch][2][2]
  std::uint16_t fncCode[2][2][2];      // 0x140 input filter calibration codes [ch][2][2]
  std::uint16_t trigNp[2][3][2][2];    // 0x150 trigger comparator codes Np [d][src][g][c]
  double trigKp[2][3][2][2];           // 0x180 trigger comparator slopes Kp [d][src][g][c]
  std::uint16_t adcReg[8][2][2][2];    // 0x240 ADC register codes [w][ch][lvl][path]
  std::uint8_t reserved2C0[128];       // 0x2C0
  std::uint16_t zeroOfs[2][2][2][2];   // 0x340 zero-offset register codes, 12-bit [path][ch][lvl][flt]
  std::uint16_t desCode[2][4];         // 0x360 DES АЦП code [ch][core]
  double desValue[2][4];               // 0x370 DES АЦП value [ch][core]; ends at byte 944
};

inline constexpr std::size_t kCalibrationBlockSize = 944;

static_assert(sizeof(CalibrationBlock) == kCalibrationBlockSize, "the stored image is 944 bytes");
static_assert(alignof(CalibrationBlock) == 8);

// Every field at its stored offset, and the last element of every array
// where its stride puts it, so that no padding can shift a field.
static_assert(offsetof(CalibrationBlock, gnptZero) == 0x000);
static_assert(offsetof(CalibrationBlock, gnptZero[2]) == 0x010);
static_assert(offsetof(CalibrationBlock, gnptKPlus) == 0x018);
static_assert(offsetof(CalibrationBlock, gnptKPlus[2]) == 0x028);
static_assert(offsetof(CalibrationBlock, gnptKMinus) == 0x030);
static_assert(offsetof(CalibrationBlock, gnptKMinus[2]) == 0x040);
static_assert(offsetof(CalibrationBlock, gipfDacS) == 0x048);
static_assert(offsetof(CalibrationBlock, gipfDacS[2]) == 0x04C);
static_assert(offsetof(CalibrationBlock, gipfDacGn) == 0x04E);
static_assert(offsetof(CalibrationBlock, gipfDacGn[2]) == 0x052);
static_assert(offsetof(CalibrationBlock, reserved054) == 0x054);
static_assert(offsetof(CalibrationBlock, reserved054[3]) == 0x057);
static_assert(offsetof(CalibrationBlock, gipfKd) == 0x058);
static_assert(offsetof(CalibrationBlock, gipfKd[2]) == 0x068);
static_assert(offsetof(CalibrationBlock, reserved070) == 0x070);
static_assert(offsetof(CalibrationBlock, reserved070[63]) == 0x0AF);
static_assert(offsetof(CalibrationBlock, acpInValue) == 0x0B0);
static_assert(offsetof(CalibrationBlock, acpInValue[1][1][1]) == 0x0B0 + 32 + 16 + 8);
static_assert(offsetof(CalibrationBlock, acpOutValue) == 0x0F0);
static_assert(offsetof(CalibrationBlock, acpOutValue[1][1][1]) == 0x0F0 + 32 + 16 + 8);
static_assert(offsetof(CalibrationBlock, acpCode) == 0x130);
static_assert(offsetof(CalibrationBlock, acpCode[1][1][1]) == 0x130 + 8 + 4 + 2);
static_assert(offsetof(CalibrationBlock, fncCode) == 0x140);
static_assert(offsetof(CalibrationBlock, fncCode[1][1][1]) == 0x140 + 8 + 4 + 2);
static_assert(offsetof(CalibrationBlock, trigNp) == 0x150);
static_assert(offsetof(CalibrationBlock, trigNp[1][2][1][1]) == 0x150 + 24 + 2 * 8 + 4 + 2);
static_assert(offsetof(CalibrationBlock, trigKp) == 0x180);
static_assert(offsetof(CalibrationBlock, trigKp[1][2][1][1]) == 0x180 + 96 + 2 * 32 + 16 + 8);
static_assert(offsetof(CalibrationBlock, adcReg) == 0x240);
static_assert(offsetof(CalibrationBlock, adcReg[4][1][1][1]) == 0x28E);
static_assert(offsetof(CalibrationBlock, adcReg[7][1][1][1]) == 0x2BE);
static_assert(offsetof(CalibrationBlock, reserved2C0) == 0x2C0);
static_assert(offsetof(CalibrationBlock, reserved2C0[127]) == 0x33F);
static_assert(offsetof(CalibrationBlock, zeroOfs) == 0x340);
static_assert(offsetof(CalibrationBlock, zeroOfs[1][1][1][1]) == 0x340 + 16 + 8 + 4 + 2);
static_assert(offsetof(CalibrationBlock, desCode) == 0x360);
static_assert(offsetof(CalibrationBlock, desCode[1][3]) == 0x360 + 8 + 3 * 2);
static_assert(offsetof(CalibrationBlock, desValue) == 0x370);
static_assert(offsetof(CalibrationBlock, desValue[1][3]) == 0x370 + 32 + 3 * 8);
static_assert(offsetof(CalibrationBlock, desValue[1][3]) + sizeof(double) == kCalibrationBlockSize);
