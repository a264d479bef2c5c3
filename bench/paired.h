// Goals that hold on a busy machine: the measured path and its reference
// run in turn, pair after pair, in the same process, and the goal takes the
// median of the pairs' ratios; a load that comes and goes then weighs on
// both sides of most pairs alike.  The idle loops are measured in the
// process's own processor time (getrusage), which other processes' load
// does not lengthen.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "goals.h"

namespace bench {

// The least number of pairs a goal takes.
inline constexpr int kLeastPairs = 5;

inline double middle(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of `pairs` interleaved runs of path and reference (each
// returns its seconds, negative when it failed): the pairs' ratio, the
// path's and the reference's seconds; ok false when a run failed.
struct Paired {
  double ratio = -1, path = -1, reference = -1;
  bool ok = false;
};
template <class Path, class Reference>
Paired interleaved(int pairs, Path&& path, Reference&& reference) {
  Paired p;
  std::vector<double> ratios, a, b;
  for (int i = 0; i < std::max(pairs, kLeastPairs); ++i) {
    const double x = path();
    const double y = reference();
    if (!(x >= 0) || !(y > 0)) return p;
    ratios.push_back(x / y);
    a.push_back(x);
    b.push_back(y);
  }
  p.ratio = middle(ratios);
  p.path = middle(a);
  p.reference = middle(b);
  p.ok = true;
  return p;
}

// The median of the ratios path[i] / reference[i] of pairs measured in turn
// (0 for none).
inline double medianOfRatios(const std::vector<double>& path, const std::vector<double>& reference) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < path.size() && i < reference.size(); ++i) ratios.push_back(path[i] / reference[i]);
  return middle(std::move(ratios));
}

// The process's own processor time, user and system, in seconds.
inline double processorSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + 1e-6 * double(r.ru_utime.tv_usec + r.ru_stime.tv_usec);
}

// The process's resident memory in bytes (0 when it cannot be read).
inline double residentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * double(::sysconf(_SC_PAGESIZE));
}

// A goal's line, "<what>: ratio <value> (goal <= <goal>)"; false on a miss
// (goals.h keeps the verdict).
inline bool ratioLine(const char* what, double value, double bound) {
  return goal(value >= 0 && value <= bound, "%s: ratio %.2f (goal <= %g)\n", what, value, bound);
}

}  // namespace bench
