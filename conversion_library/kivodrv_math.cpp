#include "kivodrv_math.h"

#include <cmath>

extern "C" __attribute__((visibility("default"))) double kivodrvMath_measVal(double code, double range,
                                                                              double offset) {
  // The order of operations is part of the contract: callers compare
  // results bit for bit with values computed this way.
  const double full = std::pow(2.0, 11.0);
  return (code / full - 1.0) * range + offset;
}
