/*
 * Routes every timer, delay and wall-clock read through one swappable Clock: clock() returns the
 * installed clock, or the SystemClock when none is set. FakeClock keeps its wall time as plain
 * seconds since 1970-01-01 local and turns them into a std::tm with the chrono civil calendar.
 * daysFromCivil converts the other way. The date and time strings all read one localTime() and
 * zero-pad its fields.
 */
#include "util/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace util {

namespace {

class SystemClock final : public Clock {
 public:
  double monotonic() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep(double seconds) override {
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  std::tm localTime() override {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
  }
};

SystemClock systemClock;
// Null means the system clock; atomic, so a thread calling clock() while a test installs or
// removes a clock gets one whole pointer or the other.
std::atomic<Clock*> current{nullptr};

using std::chrono::days;
using std::chrono::local_days;
using std::chrono::year_month_day;

// Days from 1970-01-01 to the given calendar date; out-of-range fields
// roll over (month 13 is January of the next year, day 0 the last day of
// the previous month), as mktime does.
long long daysFromCivil(int year, int month, int day) {
  // Folds the month into 0..11 and carries the rest into the year. Month 13 gives y+1, m=0
  // (January). Month 0 gives m=-1 because division truncates, which the fix below turns into m=11,
  // y-1 (December of the previous year).
  int y = year + (month - 1) / 12;
  int m = (month - 1) % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  const local_days first{std::chrono::year(y) / (m + 1) / 1};
  // Day 0 adds -1 to the first of the month, which is the last day of the month before.
  return first.time_since_epoch().count() + (day - 1);
}

std::tm tmFromSeconds(double wall) {
  const long long total = static_cast<long long>(std::floor(wall));
  // Floors toward minus infinity for times before 1970. For example, total -1 gives d=0, s=-1,
  // then s=86399, d=-1, which is 1969-12-31 23:59:59.
  long long d = total / 86400;
  long long s = total % 86400;
  if (s < 0) {
    s += 86400;
    --d;
  }
  const local_days ld{days(d)};
  const year_month_day ymd{ld};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(s / 3600);
  tm.tm_min = static_cast<int>(s / 60 % 60);
  tm.tm_sec = static_cast<int>(s % 60);
  // c_encoding counts Sunday as 0, as tm_wday does.
  tm.tm_wday = static_cast<int>(std::chrono::weekday(ld).c_encoding());
  const local_days jan1{ymd.year() / 1 / 1};
  tm.tm_yday = static_cast<int>((ld - jan1).count());
  // The fake wall time has no daylight saving.
  tm.tm_isdst = 0;
  return tm;
}

// v in decimal, zero-padded on the left to width digits.
std::string padded(int v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// lastWidth is 4 for a year and 2 for seconds.
std::string joined(int a, int b, int c, char sep, std::size_t lastWidth) {
  return padded(a, 2) + sep + padded(b, 2) + sep + padded(c, lastWidth);
}

}  // namespace

Clock::~Clock() = default;

Clock& clock() {
  Clock* c = current.load();
  return c ? *c : systemClock;
}

void setClock(Clock* c) { current.store(c); }

bool systemClockInUse() { return current.load() == nullptr; }

FakeClock::FakeClock(int year, int month, int day, int hour, int minute,
                     int second) {
  setLocalTime(year, month, day, hour, minute, second);
}

double FakeClock::monotonic() { return monotonic_; }

void FakeClock::sleep(double seconds) {
  if (!(seconds > 0)) return;
  slept_ += seconds;
  // Records the request, then moves both times, so tests see the delay without waiting.
  advance(seconds);
}

std::tm FakeClock::localTime() { return tmFromSeconds(wall_); }

void FakeClock::advance(double seconds) {
  if (!(seconds > 0)) return;
  monotonic_ += seconds;
  wall_ += seconds;
}

void FakeClock::setLocalTime(int year, int month, int day, int hour,
                             int minute, int second) {
  // Only the wall time changes; timers measured with monotonic() keep running undisturbed.
  wall_ = static_cast<double>(daysFromCivil(year, month, day)) * 86400.0 +
          hour * 3600.0 + minute * 60.0 + second;
}

double timer() { return clock().monotonic(); }

void delay(double seconds) { clock().sleep(seconds); }

std::string dateStr() {
  const std::tm tm = clock().localTime();
  return joined(tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, '-', 4);
}

std::string timeStr() {
  const std::tm tm = clock().localTime();
  return joined(tm.tm_hour, tm.tm_min, tm.tm_sec, ':', 2);
}

std::string dateDMY() {
  const std::tm tm = clock().localTime();
  return joined(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, '-', 4);
}

double dateTimeNumber() {
  const std::tm tm = clock().localTime();
  // Counts from 1900-01-01, so 1900-01-02 00:00:05 gives d=1 and 86405 seconds.
  const long long d = daysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1,
                                    tm.tm_mday) -
                      daysFromCivil(1900, 1, 1);
  return static_cast<double>(d) * 86400.0 + tm.tm_hour * 3600.0 +
         tm.tm_min * 60.0 + tm.tm_sec;
}

}  // namespace util
