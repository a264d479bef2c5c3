#include "data/str_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Longest plain decimal text; the panel's texts once lived in a buffer of
// 100 characters with its terminating zero, and the windows are laid out
// for no more.
constexpr int kMaxDecimalText = 99;

// Below this magnitude a value counts as 0 and is not scaled at all.
constexpr double kZeroBelow = 1e-17;

// Exponents below this after rounding make the value 0.
constexpr int kLowestExponent = -12;

// x × 10^e; a negative e divides by the exact power of ten, which rounds
// once instead of multiplying by an inexact 10^-n.
double scaleByPowerOfTen(double x, int e) {
  return e >= 0 ? x * std::pow(10.0, e) : x / std::pow(10.0, -e);
}

// Any finite double with up to 15 decimals in "%f" form takes at most
// 1 + 309 + 1 + 15 characters.
using TextBuffer = std::array<char, 400>;

std::string decimalText(double value, int digits) {
  TextBuffer buf;
  const int n = std::snprintf(buf.data(), buf.size(), "%.*f", digits, value);
  return std::string(buf.data(), std::size_t(std::clamp(n, 0, int(buf.size()) - 1)));
}

std::string exponentText(double mantissa, int digits, int e) {
  TextBuffer buf;
  const int n = std::snprintf(buf.data(), buf.size(), "%.*fE%c%d", digits, mantissa, e < 0 ? '-' : '+', std::abs(e));
  return std::string(buf.data(), std::size_t(std::clamp(n, 0, int(buf.size()) - 1)));
}

}  // namespace

std::string strFormat(int mode, double* value, int digits, const char* suffix) {
  double x = *value;
  // A value that cannot be measured; infinity would never leave the
  // normalising loop below.
  if (!std::isfinite(x)) return "-";
  digits = std::clamp(digits, 0, kStrFormatMaxDigits);

  const int step = mode == kFormatEngineering ? 3 : 1;
  const double factor = mode == kFormatEngineering ? 1000.0 : 10.0;
  int e = 0;

  // Normalise the mantissa into [1, factor]: factor itself stays undivided.
  if (std::fabs(x) < kZeroBelow) {
    x = 0.0;
  } else {
    while (std::fabs(x) < 1.0) {
      e -= step;
      x *= factor;
    }
    while (std::fabs(x) > factor) {
      e += step;
      x /= factor;
    }
  }

  // Round the mantissa to `digits` decimals.  Everything stays in doubles:
  // with 15 decimals the scaled mantissa exceeds any integer type's exact
  // range anyway.  Only a fraction above one half carries; exactly one half
  // is dropped.  A carry up to the factor is kept as it is.
  const double scale = std::pow(10.0, digits);
  double whole = 0.0;
  const double fraction = std::modf(x * scale, &whole);
  if (std::fabs(fraction) > 0.5) whole += std::copysign(1.0, fraction);
  x = whole / scale;

  if (e < kLowestExponent) {
    x = 0.0;
    e = 0;
  }

  // The rounded value; one that rounds past the largest double keeps the
  // value it had, so that no caller is handed an infinity.
  const double rounded = scaleByPowerOfTen(x, e);
  if (std::isfinite(rounded)) *value = rounded;

  std::string text;
  bool exponentForm = true;
  if (mode == kFormatDecimal && digits != 0 && std::isfinite(rounded)) {
    text = decimalText(rounded, digits);
    exponentForm = int(text.size()) > kMaxDecimalText;
    // A value too small for the decimals asked shows as "0.000...".
    if (!exponentForm && rounded != 0.0 && text.find_first_not_of("0.") == std::string::npos) text += "...";
  }
  if (exponentForm) text = e != 0 ? exponentText(x, digits, e) : decimalText(x, digits);

  if (suffix != nullptr) text += suffix;
  return text;
}
