// Number text: the notations, the rounding of the mantissa and the value
// handed back, and the values that cannot be shown as a number.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "data/str_format.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The plain decimal text of a value, for the longest text that stays plain.
std::string plain(double value, int digits) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.*f", digits, value);
  return buf;
}

struct Case {
  const char* what;
  int mode;
  double value;
  int digits;
  const char* suffix;
  std::string text;
  double shown;  // *value afterwards; NaN: still not-a-number
};

TEST(StrFormat, TextAndRoundedValue) {
  const Case cases[] = {
      // Notations.
      {"engineering, exponent step 3, suffix", kFormatEngineering, 0.0025, 3, "с", "2.500E-3с", 0.0025},
      {"scientific, exponent step 1", kFormatScientific, 0.0025, 2, nullptr, "2.50E-3", 0.0025},
      {"exponent 0 has no exponent part", kFormatEngineering, 2.5, 3, nullptr, "2.500", 2.5},
      {"engineering of a large value", kFormatEngineering, 1234567.0, 3, "Гц", "1.235E+6Гц", 1235000.0},
      {"decimal keeps digits+1 significant digits", kFormatDecimal, 1234.5678, 2, nullptr, "1230.00", 1230.0},
      {"decimal of 0", kFormatDecimal, 0.0, 3, nullptr, "0.000", 0.0},
      {"decimal too small for its decimals", kFormatDecimal, 0.00012345, 3, nullptr, "0.000...", 0.0001234},
      {"decimal with 0 decimals is scientific", kFormatDecimal, 1234.5678, 0, nullptr, "1E+3", 1000.0},
      {"decimal with 0 decimals and exponent 0", kFormatDecimal, 5.6, 0, nullptr, "6", 6.0},
      // The mantissa's carry is not normalised again.
      {"carry to 1000", kFormatEngineering, 999.9996, 3, nullptr, "1000.000", 1000.0},
      {"1000 itself is not divided", kFormatEngineering, 1000.0, 3, nullptr, "1000.000", 1000.0},
      {"carry to 10", kFormatScientific, 9.9996, 3, nullptr, "10.000", 10.0},
      // A fraction of exactly one half is dropped, in both directions.
      {"half dropped", kFormatEngineering, 1.25, 1, nullptr, "1.2", 1.2},
      {"half dropped, negative", kFormatDecimal, -1.25, 1, nullptr, "-1.2", -1.2},
      {"above half carries away from 0", kFormatEngineering, -1.26, 1, nullptr, "-1.3", -1.3},
      {"negative engineering", kFormatEngineering, -0.0025, 3, nullptr, "-2.500E-3", -0.0025},
      {"negative carry", kFormatEngineering, -999.9996, 3, nullptr, "-1000.000", -1000.0},
      // "-" is not a zero digit: no "..." after a negative tiny value.
      {"negative too small for its decimals", kFormatDecimal, -0.00012345, 3, nullptr, "-0.000", -0.0001234},
      // Exponents below -12 and magnitudes below 1e-17 give 0.
      {"exponent -12 is kept", kFormatEngineering, 1e-12, 3, nullptr, "1.000E-12", 1e-12},
      {"exponent -15 gives 0", kFormatEngineering, 1e-15, 3, nullptr, "0.000", 0.0},
      {"exponent -13 gives 0", kFormatScientific, 5e-13, 3, nullptr, "0.000", 0.0},
      {"below 1e-17", kFormatEngineering, -1e-18, 3, nullptr, "0.000", 0.0},
      {"decimal of an exponent below -12", kFormatDecimal, 1e-15, 3, nullptr, "0.000", 0.0},
      // Not a number, and the infinities, which would never normalise.
      {"not a number", kFormatEngineering, kNaN, 3, "В", "-", kNaN},
      {"+infinity", kFormatEngineering, kInf, 3, "с", "-", kInf},
      {"-infinity", kFormatDecimal, -kInf, 3, nullptr, "-", -kInf},
      // Decimal text longer than 99 characters takes the exponent form.
      {"huge decimal", kFormatDecimal, 1e200, 3, "В", "1.000E+200В", 1e200},
      {"99 characters stay plain", kFormatDecimal, 3e94, 3, nullptr, plain(3e94, 3), 3e94},
      {"100 characters do not", kFormatDecimal, 3e95, 3, nullptr, "3.000E+95", 3e95},
      {"100 characters with the sign", kFormatDecimal, -3e94, 3, nullptr, "-3.000E+94", -3e94},
      // A mantissa rounded past the largest double: the text, but no infinity.
      {"rounds past DBL_MAX", kFormatScientific, DBL_MAX, 3, nullptr, "1.798E+308", DBL_MAX},
      {"rounds past DBL_MAX, decimal", kFormatDecimal, DBL_MAX, 3, nullptr, "1.798E+308", DBL_MAX},
      // The number of decimals is kept within 0 to 15.
      {"0 decimals", kFormatEngineering, 0.0025, 0, nullptr, "2E-3", 0.002},
      {"40 decimals count as 15", kFormatEngineering, 2.75, 40, nullptr, "2.750000000000000", 2.75},
      {"-3 decimals count as 0", kFormatEngineering, 2.75, -3, nullptr, "3", 3.0},
      // Mantissa × 10^15 is far past a 32-bit integer.
      {"15 decimals near 1000", kFormatEngineering, 999.5, 15, nullptr, "999.500000000000000", 999.5},
  };
  for (const Case& c : cases) {
    double v = c.value;
    EXPECT_EQ(strFormat(c.mode, &v, c.digits, c.suffix), c.text) << c.what;
    if (std::isnan(c.shown))
      EXPECT_TRUE(std::isnan(v)) << c.what;
    else
      EXPECT_DOUBLE_EQ(v, c.shown) << c.what;
  }
  ASSERT_EQ(plain(3e94, 3).size(), 99u);
}

}  // namespace
