// What the spectrum and the histogram builds (gp/fft.cpp, gp/histogram.cpp)
// both ask of the records they start from: whether a signal's time record
// belongs to the current time base, a toolbar number box read when there is
// one, and a count for the progress display clamped into int.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/globals.h"
#include "data/record_queries.h"
#include "ui/ui.h"

// The time record of the signal belongs to the current time base.
inline bool matchesTimeBase(const Globals* g, const SampleFileRec& f) {
  const GraphAxis& ax = g->config.axes[GRAPH_TIME];
  return f.valid != 0 && f.step == ax.dt && f.count == ax.N;
}

// A number box of a toolbar item; false (v untouched) when it has none.
inline bool readBox(const ToolItem& it, double& v) {
  if (!hasValueBox(it)) return false;
  double x = 0;
  if (ui::getCtrlVal(it.valuePanel, it.valueCtrl, x) < 0) return false;
  v = x;
  return true;
}

inline int clampInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }
