// Moving a register code by the search rules of the calibration procedures,
// and the procedures' protocol entries.
#pragma once

#include <cstdint>
#include <string>

enum StepKind { kStepTrack = 0, kStepBand = 1, kSarRising = 2, kSarFalling = 3, kStepSignMag8 = 4, kStepBand16 = 5 };

// The code after one move of the rule `kind`, for a search whose top bit is
// topBit (11 or 15).  Additions wrap at 16 bits; a value that is not a
// number counts as above every bound; an unknown kind leaves the code.
std::uint16_t NextCalibrCode(int kind, int bitIndex, double value, double ref, double centre, std::uint16_t code,
                             int topBit);

// Writes a calibration text as it stands (never as a format): with stamp
// set, first a blank line, the day-first date and the time, a blank line.
void prot_step(int stamp, const std::string& text);
