// The goals of the benchmark programs, in one place: each goal's line is
// printed as the program always printed it and its verdict is kept, so that
// the program ends with exit code 1 when a goal it printed was missed or
// could not be measured, and 0 when every one was met.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace bench {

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
  std::vprintf(format, args);
  va_end(args);
  if (!met) goalMissed() = true;
  return met;
}

// Prints why a goal could not be measured; that counts as a miss.
inline void unmeasured(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void unmeasured(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  goalMissed() = true;
}

// Every goal printed so far was met (also when none was printed).
inline bool goalsMet() { return !goalMissed(); }
// The program's exit code from its goals.
inline int goalsExitCode() { return goalsMet() ? 0 : 1; }

}  // namespace bench
