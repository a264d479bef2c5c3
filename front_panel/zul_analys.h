// The pulse finder: the pulses of one sampled record located and measured
// (top level, the 10, 50 and 90 % crossings of both edges, width, rise and
// fall time, overshoot and settling), by a level-crossing search whose
// levels refine themselves from each pulse's own top.  Plain arrays only:
// it knows nothing of windows, signals or files.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// One pulse found.
struct PulseRec {
  double topLevel;       // the top level T × sign, relative to the zero level
  double topFirst;       // A × sign: the value at the top's first quarter point
  double topMiddle;      // B × sign: the value at the top's middle
  double width50;        // between the 50 % crossings, seconds
  double tLead50;        // time of the leading edge's 50 % crossing
  double tTrail50;       // time of the trailing edge's 50 % crossing
  double riseTime;       // 10 % to 90 % of the leading edge (at least one sample)
  double fallTime;       // 90 % to 10 % of the trailing edge (at least one sample)
  double overshootTime;  // time above the top line after the leading edge
  double overshoot;      // the maximum's height above the top level × sign
  std::int32_t idx[14];  // sample indices of the marked points
  double val[14];        // the raw samples at them
};

// Finds the pulses of data[0 .. n-1] (step seconds apart, the first at t0)
// into records[0 .. capacity-1]; returns how many were found.  polarity 0
// positive pulses, 1 negative, 2 both; minWidth the narrowest pulse kept,
// seconds; zero the zero level and amplitude the operator's amplitude
// threshold, volts; trace non-zero traces each pulse's start back.  abort,
// when given, is polled once per pulse (non-zero: stop, keeping what was
// found), and yield is called there too.
int zul_AnalysPulse(int polarity, const double* data, int n, double step, double t0, double minWidth, double zero,
                    double amplitude, PulseRec* records, int capacity, int trace,
                    const std::atomic<std::int16_t>* abort, const std::function<void()>& yield = {});
