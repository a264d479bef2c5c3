// Marked points of found pulses on a graph.
#include "zul_graph.h"

#include <cstddef>
#include <vector>

#include "ui/graph.h"

int zul_graphPulse(int panel, int control, const PulseRec* records, int count, double step, double t0,
                   double yGain, double yOffset, int point, int colour) {
  // A negative point or count would index outside the records.
  if (!records || count <= 0 || point < 0 || point > 13) return -1;
  const int first = point == 0 ? 0 : point;
  const int last = point == 0 ? 8 : point;
  std::vector<double> xs, ys;
  xs.reserve(std::size_t(count) * std::size_t(last - first + 1));
  ys.reserve(xs.capacity());
  for (int r = 0; r < count; ++r)
    for (int k = first; k <= last; ++k) {
      xs.push_back(records[r].idx[k] * step + t0);
      ys.push_back(records[r].val[k] * yGain + yOffset);
    }
  return ui::plotXY(panel, control, xs.data(), ys.data(), xs.size(), ui::VAL_SCATTER, ui::VAL_EMPTY_SQUARE,
                    ui::VAL_SOLID, 1, colour);
}
