// One clock for the whole program: timers, delays and the wall clock all go
// through clock(), so tests can swap in a FakeClock and run long waits
// without waiting.
#pragma once

#include <atomic>
#include <ctime>
#include <string>

namespace util {

class Clock {
 public:
  virtual ~Clock();
  // Seconds from an arbitrary start; never goes back. For timers.
  virtual double monotonic() = 0;
  virtual void sleep(double seconds) = 0;
  // Wall clock, local time.
  virtual std::tm localTime() = 0;
};

// The clock in use: the system clock unless a test installed another.
Clock& clock();
// Installs c (not owned; it must outlive its use). nullptr restores the
// system clock.
void setClock(Clock* c);
// True while no test clock is installed: time passes by itself.
bool systemClockInUse();

// A clock that moves only when told to. Wall time is kept as a plain local
// calendar time (no time zone, no daylight saving), so advancing it by a
// day always gives the next day at the same hour.
class FakeClock : public Clock {
 public:
  FakeClock(int year, int month, int day, int hour = 0, int minute = 0,
            int second = 0);

  double monotonic() override;
  // Moves monotonic and wall time by seconds (negative values count as 0).
  void sleep(double seconds) override;
  std::tm localTime() override;

  void advance(double seconds);
  // Sets the wall time; monotonic time is not touched.
  void setLocalTime(int year, int month, int day, int hour = 0,
                    int minute = 0, int second = 0);
  // Total of all sleep() requests, for tests that check delays.
  double slept() const { return slept_; }

 private:
  // Atomic, so that a worker thread that reads the time (a progress thread)
  // while the test's thread moves it sees whole values.
  std::atomic<double> monotonic_ = 0;
  std::atomic<double> wall_ = 0;  // seconds since 1970-01-01 00:00:00 local
  std::atomic<double> slept_ = 0;
};

// Monotonic seconds from clock().
double timer();
// clock().sleep(seconds).
void delay(double seconds);
// "MM-DD-YYYY" of the local date.
std::string dateStr();
// "HH:MM:SS" of the local time.
std::string timeStr();
// "DD-MM-YYYY" of the local date (day first).
std::string dateDMY();
// Seconds from 1900-01-01 00:00:00 to the local date-time now, whole seconds.
double dateTimeNumber();

}  // namespace util
