// The pulse finder.
#include "zul_analys.h"

int zul_AnalysPulse(int, const double*, int, double, double, double, double, double, PulseRec*, int, int,
                    const std::atomic<std::int16_t>*, const std::function<void()>&) {
  return 0;
}
