// Google Benchmark's flags for the benchmark programs with a main of their
// own (no Google Benchmark runs in them): --benchmark_filter selects the
// program's cases by name as it selects benchmarks, --benchmark_list_tests
// lists them, --benchmark_format=console is the one form of their report
// (their goal lines). A bare case name runs that case alone. Any other
// argument is refused with a message and exit code 2, so that a flag is
// never ignored.
#pragma once

#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace bench {

// Whether a --benchmark_filter value selects the name, as Google Benchmark
// reads it: a regular expression found anywhere in the name, "all" or
// nothing for every name, a leading '-' for the names it does not match.
// nullopt when it is no regular expression.
inline std::optional<bool> filterSelects(const std::string& filter, const std::string& name) {
  const bool negative = !filter.empty() && filter[0] == '-';
  const std::string pattern = negative ? filter.substr(1) : filter;
  try {
    const bool all = pattern.empty() || pattern == "all";
    return (all || std::regex_search(name, std::regex(pattern, std::regex::extended))) != negative;
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
}

// A boolean flag's value as Google Benchmark reads it: off for "false",
// "off", "no", "0" and the like.
inline bool flagOn(const std::string& value) {
  return !(value == "off" || value == "OFF" ||
           (!value.empty() && std::string("0fFnN").find(value[0]) != std::string::npos));
}

class Cases {
 public:
  Cases(int argc, char** argv, std::vector<std::string> names) : names_(std::move(names)) {
    const std::string program = argc > 0 ? argv[0] : "benchmark";
    std::string filter;
    bool list = false;
    for (int i = 1; i < argc && !done_; ++i) {
      const std::string a = argv[i];
      if (a.rfind("--benchmark_filter=", 0) == 0) {
        filter = a.substr(19);
        if (!filterSelects(filter, "")) refuse(program, "\"" + filter + "\" is no regular expression");
      } else if (a == "--benchmark_list_tests") {
        list = true;
      } else if (a.rfind("--benchmark_list_tests=", 0) == 0) {
        list = flagOn(a.substr(23));
      } else if (a.rfind("--benchmark_format=", 0) == 0) {
        if (a.substr(19) != "console")
          refuse(program, a + ": its report is its goal lines only, --benchmark_format=console");
      } else if (isCase(a)) {
        filter = "^" + a + "$";
      } else {
        refuse(program, "unknown argument " + a);
      }
    }
    if (done_) return;
    for (const std::string& n : names_)
      if (*filterSelects(filter, n)) selected_.push_back(n);
    if (list) {
      for (const std::string& n : selected_) std::printf("%s\n", n.c_str());
      done_ = 0;
    } else if (selected_.empty()) {
      done_ = 0;
    }
  }

  // The exit code when the program has nothing more to do: an argument
  // refused (2), the cases listed or none selected (0). nullopt when it
  // runs its cases.
  std::optional<int> done() const { return done_; }
  // Whether the case of that name runs.
  bool runs(const std::string& name) const {
    for (const std::string& n : selected_)
      if (n == name) return true;
    return false;
  }

 private:
  bool isCase(const std::string& a) const {
    for (const std::string& n : names_)
      if (n == a) return true;
    return false;
  }
  void refuse(const std::string& program, const std::string& why) {
    std::string cases;
    for (const std::string& n : names_) cases += (cases.empty() ? "" : ", ") + n;
    std::fprintf(stderr,
                 "%s: %s\n  it takes --benchmark_filter=<regex>, --benchmark_list_tests and "
                 "--benchmark_format=console, or one case name (%s)\n",
                 program.c_str(), why.c_str(), cases.c_str());
    done_ = 2;
  }

  std::vector<std::string> names_, selected_;
  std::optional<int> done_;
};

}  // namespace bench
