// What the spectrum and the histogram builds (gp/fft.cpp, gp/histogram.cpp)
// both ask of the records they start from: whether a signal's time record
// belongs to the current time base, a toolbar number box read when there is
// one, a count for the progress display clamped into int, and the room a
// read of a record finds in their work arrays.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "analysis/analysis.h"
#include "data/globals.h"
#include "data/record_queries.h"
#include "gp/store.h"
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

// Sizes a work array; false when the memory cannot be had.
inline bool sizeTo(analysis::WorkBuffer& v, std::size_t n) { return v.resize(n); }
inline bool sizeTo(std::vector<double>& v, std::size_t n) {
  try {
    v.resize(n);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A read's room in a work array kept from build to build: the array sized
// to what the read asks for. Where the memory cannot be had the read gets
// none and roomless is set, which tells a want of memory from a failed read.
template <class Buffer>
ReadRoom workRoom(Buffer& buffer, bool& roomless) {
  return [&buffer, &roomless](std::size_t n) -> double* {
    if (!sizeTo(buffer, n)) {
      roomless = true;
      return nullptr;
    }
    return buffer.data();
  };
}
