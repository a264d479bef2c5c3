// The image of the calibration area of the module's non-volatile memory.
#pragma once

#include <cstdint>

// The fields are laid out with the calibration panel; until then the block
// is carried whole.
struct CalibrationBlock {
  std::uint8_t bytes[944];
};
static_assert(sizeof(CalibrationBlock) == 944, "the stored image is 944 bytes");
