// The contents of a fresh module's non-volatile memory.
#include <cstring>

#include "sim/stand.h"

namespace sim {

namespace {

// Byte offsets of the fields of the calibration block that have a nominal
// value other than zero, with their element counts.
struct Field {
  std::size_t offset;
  int count;
};
constexpr Field kGnptKPlus{0x018, 3}, kGnptKMinus{0x030, 3};
constexpr Field kGipfDacS{0x048, 3}, kGipfDacGn{0x04E, 3}, kGipfKd{0x058, 3};
constexpr Field kAcpCode{0x130, 8}, kFncCode{0x140, 8};
constexpr Field kTrigNp{0x150, 24}, kTrigKp{0x180, 24};
constexpr std::size_t kAdcReg = 0x240;  // words [w 8][ch 2][lvl 2][path 2]
constexpr Field kZeroOfs{0x340, 16}, kDesValue{0x370, 8};

void putWords(RpzuImage& image, Field f, std::uint16_t v) {
  for (int i = 0; i < f.count; ++i)
    std::memcpy(&image.bytes[f.offset + 2 * std::size_t(i)], &v, 2);
}

void putDoubles(RpzuImage& image, Field f, double v) {
  for (int i = 0; i < f.count; ++i)
    std::memcpy(&image.bytes[f.offset + 8 * std::size_t(i)], &v, 8);
}

}  // namespace

RpzuImage nominalRpzu() {
  RpzuImage image;
  putDoubles(image, kGnptKPlus, 1.0);
  putDoubles(image, kGnptKMinus, 1.0);
  putWords(image, kGipfDacS, 0x8000);
  putWords(image, kGipfDacGn, 0x2CFE);
  putDoubles(image, kGipfKd, 500.0);
  putWords(image, kAcpCode, 0x800);
  putWords(image, kFncCode, 0x800);
  putWords(image, kTrigNp, 0x800);
  putDoubles(image, kTrigKp, 1.0);
  // RANGE of both ADC cores (words 1 and 4) at mid-scale; the offsets, the
  // delays and AUTOSYNC at 0.
  putWords(image, {kAdcReg + 1 * 16, 8}, 0x4000);
  putWords(image, {kAdcReg + 4 * 16, 8}, 0x4000);
  putWords(image, kZeroOfs, 0x800);
  putDoubles(image, kDesValue, 1.0);
  return image;
}

}  // namespace sim
