// Cycle positions kept exact enough for long clocks and long records: a
// product f·t of a frequency and a stand-clock time can run to 1e15 cycles,
// where a plain double has lost the position within the cycle, so the
// products are taken with their rounding error (fma) and only their
// fractional parts are added up.
#pragma once

#include <cmath>

namespace sim {

// frac(a·b) in [0, 1), from the exact product a·b = hi + lo.
inline double fracProduct(double a, double b) {
  const double hi = a * b;
  const double lo = std::fma(a, b, -hi);
  double x = (hi - std::floor(hi)) + lo;
  x -= std::floor(x);
  return x < 1 ? x : 0.0;
}

inline double frac(double x) {
  x -= std::floor(x);
  return x < 1 ? x : 0.0;
}

// frac(f·t + degrees/360).
inline double cyclePosition(double f, double t, double degrees) {
  return frac(fracProduct(f, t) + frac(degrees / 360.0));
}

}  // namespace sim
