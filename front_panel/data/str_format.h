// Number text of the front panel: the short text of a measured value shown
// in tables, readouts and scale labels.
#pragma once

#include <string>

// Notation codes: the item positions of the precision rings.
enum StrFormatMode {
  kFormatDecimal = 0,      // plain decimal, digits + 1 significant digits
  kFormatScientific = 1,   // mantissa 1 to 10, exponent step 1
  kFormatEngineering = 2,  // mantissa 1 to 1000, exponent step 3
};

// Decimals a text can show; more asked for count as this many, fewer than 0
// as 0.
inline constexpr int kStrFormatMaxDigits = 15;

// The text of *value in the notation `mode` with `digits` decimals, followed
// by `suffix` (a unit such as "с/дел") when one is given.  *value becomes the
// rounded value that the text shows.  Not-a-number and ±infinity give "-"
// without the suffix and leave *value as it is.
//
// The value is rounded as a normalised mantissa (1 to 10, or 1 to 1000 in
// engineering notation) to `digits` decimals; a fraction of exactly one half
// is dropped, and a mantissa carried up to 10 or 1000 stays so
// (999.9996 in engineering notation with 3 decimals is "1000.000").  Values
// whose exponent falls below -12 become 0.  Decimal notation with 0 decimals,
// and decimal text longer than 99 characters, take the exponent form
// ("1.235E-6") unless the exponent is 0.
std::string strFormat(int mode, double* value, int digits, const char* suffix = nullptr);
