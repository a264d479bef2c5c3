/*
 * Computes the next trial code of a calibration search from one measured value, and writes step
 * lines to the protocol. NextCalibrCode picks a rule by kind: fixed steps that push the value
 * toward the band centre ± ref, or successive approximation that decides one bit per call.
 */
#include "calibr_code.h"

#include <cmath>

#include "common.h"
#include "util/clock.h"

namespace {

// Not-a-number counts as above every bound.
bool below(double value, double bound) { return !std::isnan(value) && value <= bound; }
bool above(double value, double bound) { return std::isnan(value) || value >= bound; }

}  // namespace

std::uint16_t NextCalibrCode(int kind, int bitIndex, double value, double ref, double centre, std::uint16_t code,
                             int topBit) {
  const bool belowBand = below(value, centre - ref);
  const bool aboveBand = above(value, centre + ref);
  const bool under = !std::isnan(value) && value < ref;  // the bit decisions: strictly below ref
  const int b = topBit - bitIndex;
  switch (kind) {
    // A NaN value or one above ref decrements the code; equal or lower increments it, so ref 5
    // with value 5 gives code + 1.
    case kStepTrack: return static_cast<std::uint16_t>(std::isnan(value) || value > ref ? code - 1 : code + 1);
    case kStepBand:
      if (belowBand) return static_cast<std::uint16_t>(code - 1);
      if (aboveBand) return static_cast<std::uint16_t>(code + 1);
      return code;
    case kSarRising:
    case kSarFalling: {
      // A bit position outside 0..15 leaves the code unchanged.
      if (b < 0 || b > 15) return code;
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << b);
      const bool set = kind == kSarRising ? under : !under;
      code = set ? static_cast<std::uint16_t>(code | bit) : static_cast<std::uint16_t>(code & ~bit);
      // Sets the next lower bit as the trial for the following call; with topBit 11 and bitIndex
      // 0, bit 11 is decided and bit 10 is set.
      if (b >= 1) code = static_cast<std::uint16_t>(code | (1u << (b - 1)));
      return code;
    }
    case kStepSignMag8: {
      // 13-bit sign and magnitude: bit 12 the sign.
      const bool negative = (code & 0x1000) != 0;
      if (belowBand) {
        // Below the band the signed value rises: negative codes shrink by 8, and negative zero
        // 0x1000 becomes plain 0.
        if ((code & 0x1FFF) == 0x1000) return 0;
        code = static_cast<std::uint16_t>(negative ? code - 8 : code + 8);
      } else if (aboveBand) {
        // Above the band the signed value falls, and 0 crosses to negative zero 0x1000.
        if ((code & 0x1FFF) == 0) return 0x1000;
        code = static_cast<std::uint16_t>(negative ? code + 8 : code - 8);
      } else {
        return code;
      }
      return static_cast<std::uint16_t>(code & 0x1FFF);
    }
    case kStepBand16:
      if (belowBand) return static_cast<std::uint16_t>(code - 16);
      if (aboveBand) return static_cast<std::uint16_t>(code + 16);
      return code;
    default: return code;
  }
}

void prot_step(int stamp, const std::string& text) {
  // A nonzero stamp puts the date and time before the text.
  if (stamp) {
    prot_write_ev("%s", "  ");
    prot_write_ev("%s %s  ", DateDMY().c_str(), util::timeStr().c_str());
  }
  prot_write_ev("%s", "  ");
  prot_write_ev("%s", text.c_str());
}
