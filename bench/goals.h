// The goals of the benchmark programs, in one place: each goal's line is
// printed as the program always printed it and its verdict is kept, so that
// the program ends with exit code 1 when a goal it printed was missed or
// could not be measured (a benchmark that ended with SkipWithError is one,
// ratio_reporter.h), and 0 when every one was met.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace bench {

// Where the goal lines and the programs' notes go: standard output, or
// standard error while standard output carries a CSV or JSON report that
// they would break (--benchmark_format, ratio_reporter.h).
inline std::FILE*& linesOut() {
  static std::FILE* out = stdout;
  return out;
}

inline bool& goalMissed() {
  static bool missed = false;
  return missed;
}

// Prints the goal's line (a printf format, with its newline); met is its
// verdict, which it returns.
inline bool goal(bool met, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline bool goal(bool met, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(linesOut(), format, args);
  va_end(args);
  if (!met) goalMissed() = true;
  return met;
}

// Prints why a goal could not be measured; that counts as a miss.
inline void unmeasured(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void unmeasured(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(linesOut(), format, args);
  va_end(args);
  goalMissed() = true;
}

// Prints a line that is no goal: what was measured, on what.
inline void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void note(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vfprintf(linesOut(), format, args);
  va_end(args);
}

// Every goal printed so far was met (also when none was printed).
inline bool goalsMet() { return !goalMissed(); }
// The program's exit code from its goals.
inline int goalsExitCode() { return goalsMet() ? 0 : 1; }

}  // namespace bench
