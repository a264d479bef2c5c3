// (placeholder until the settings block lands)
#pragma once
#include <cstdint>
struct GraphAxis {
  int32_t graph = 0, flag = 0, N = 0, reserved512 = 0;
  double dt = 0, T = 0, pretrigger = 0;
};
struct PanelConfig {
  int32_t cycleMode = 0;
  GraphAxis axes[4] = {};
};
inline void pcInitAxes(PanelConfig& c) {
  for (int i = 0; i < 3; ++i) c.axes[i] = {i, i == 1, 1024, 512, 4e-10, 4.096e-7, 0.0};
}
