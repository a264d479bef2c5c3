// Google Benchmark as the benchmark programs use it: a report in the form
// --benchmark_format asks for that also keeps each run's time per
// iteration, so a program can print the ratio of two runs against its
// goal; and --benchmark_filter selecting the program's own timed parts by
// name as it selects its benchmarks (the run names of those with
// arguments, as --benchmark_list_tests shows them).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "flags.h"
#include "goals.h"

class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  // The report goes through the one Google Benchmark makes from its flags.
  RatioReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    display_->ReportRuns(runs);
    // A run that ended with SkipWithError measured nothing its goals need.
    for (const Run& r : runs) {
      if (!r.error_occurred)
        seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
      else
        bench::unmeasured("%s: skipped: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
    }
  }
  void Finalize() override { display_->Finalize(); }

  // Prints "<label>: <a / b> (goal: at most <bound>)" when both runs were
  // made; the verdict goes to the program's goals.
  void printRatio(const std::string& a, const std::string& b, const char* label, double atMost) const {
    const auto x = seconds.find(a), y = seconds.find(b);
    if (x != seconds.end() && y != seconds.end() && y->second > 0) {
      const double ratio = x->second / y->second;
      bench::goal(ratio <= atMost, "%s: %.2f (goal: at most %g)\n", label, ratio, atMost);
    }
  }
  std::map<std::string, double> seconds;

 private:
  benchmark::BenchmarkReporter* display_;  // Google Benchmark's own, kept for the process
};

namespace bench {

// Whether the program was asked only to list its benchmarks
// (--benchmark_list_tests): its timed parts then do not run.
inline bool& listingOnly() {
  static bool listing = false;
  return listing;
}

// benchmark::Initialize, noting first whether the program only lists and
// whether its report is CSV or JSON (its goal lines then go to standard
// error).
inline void initialize(int* argc, char** argv) {
  const std::string flag = "--benchmark_list_tests", format = "--benchmark_format=";
  for (int i = 1; i < *argc; ++i) {
    const std::string a = argv[i];
    if (a == flag) listingOnly() = true;
    if (a.rfind(flag + "=", 0) == 0) listingOnly() = flagOn(a.substr(flag.size() + 1));
    if (a.rfind(format, 0) == 0) linesOut() = a.substr(format.size()) == "console" ? stdout : stderr;
  }
  benchmark::Initialize(argc, argv);
}

// Whether --benchmark_filter selects the name (filterSelects, flags.h).
inline bool selected(const std::string& name) {
  return filterSelects(benchmark::GetBenchmarkFilter(), name).value_or(false);
}

// Whether a timed part of the program of that name runs: the filter
// selects it, and the program does more than list.
inline bool timed(const std::string& name) { return !listingOnly() && selected(name); }

// A filter that runs just those of the names that --benchmark_filter
// selects; empty when it selects none of them.
inline std::string selectedFilter(const std::vector<std::string>& names) {
  std::string filter;
  for (const std::string& n : names)
    if (selected(n)) {
      if (!filter.empty()) filter += '|';
      filter += n;
    }
  return filter.empty() ? filter : "^(" + filter + ")$";
}

}  // namespace bench
