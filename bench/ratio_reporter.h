// The console report of Google Benchmark that also keeps each run's time
// per iteration, so a benchmark program can print the ratio of two runs
// against its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // Prints "<label>: <a / b> (goal: <goal>)" when both runs were made.
  void printRatio(const std::string& a, const std::string& b, const char* label, const char* goal) const {
    const auto x = seconds.find(a), y = seconds.find(b);
    if (x != seconds.end() && y != seconds.end() && y->second > 0)
      std::printf("%s: %.2f (goal: %s)\n", label, x->second / y->second, goal);
  }
  std::map<std::string, double> seconds;
};
