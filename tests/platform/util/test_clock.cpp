/*
 * Checks the date, time and timer functions of util against a FakeClock, and that the system clock
 * runs again once the fake is removed. The fixture installs its fake at 2024-03-05 07:08:09 before
 * each test and uninstalls it after, so every test starts with timer() at zero. The expectations
 * show how the fake moves: delay() advances both the monotonic timer and the wall time and counts
 * as sleep, advance() moves both without counting, and setLocalTime() changes only the wall time.
 * dateStr() puts the month first and dateDMY() the day first.
 */
#include "util/clock.h"

#include <gtest/gtest.h>

namespace {

// Installs a fake clock for one test and puts the system clock back after.
class FakeClockTest : public ::testing::Test {
 protected:
  // The arguments run year, month, day, hour, minute, second, so month 3 and day 5 give
  // "03-05-2024" from dateStr().
  FakeClockTest() : fake(2024, 3, 5, 7, 8, 9) { util::setClock(&fake); }
  ~FakeClockTest() override { util::setClock(nullptr); }
  util::FakeClock fake;
};

TEST_F(FakeClockTest, FormatsZeroPaddedDatesAndTimes) {
  EXPECT_EQ(util::dateStr(), "03-05-2024");
  EXPECT_EQ(util::dateDMY(), "05-03-2024");
  EXPECT_EQ(util::timeStr(), "07:08:09");
  // A freshly made fake starts its monotonic timer at zero, whatever wall time it was given.
  EXPECT_EQ(util::timer(), 0.0);
}

TEST_F(FakeClockTest, DelayMovesMonotonicAndWallTime) {
  util::delay(10.5);
  EXPECT_DOUBLE_EQ(util::timer(), 10.5);
  // 07:08:09 plus 10.5 s shows as 07:08:19: the half second is dropped from the time string, not
  // rounded.
  EXPECT_EQ(util::timeStr(), "07:08:19");
  fake.advance(3600);
  EXPECT_DOUBLE_EQ(util::timer(), 3610.5);
  EXPECT_EQ(util::timeStr(), "08:08:19");
  EXPECT_DOUBLE_EQ(fake.slept(), 10.5);  // advance is not a sleep
  util::delay(-5);                        // a negative delay does nothing
  EXPECT_DOUBLE_EQ(util::timer(), 3610.5);
}

TEST_F(FakeClockTest, WallTimeRollsOverDaysMonthsAndYears) {
  struct Case {
    int y, mo, d, h, mi, s;
    double step;
    const char* date;
    const char* time;
  };
  // Each case sets a wall time, steps forward and expects the new date and time. For example, 2024
  // is a leap year, so 366 days after 2024-01-01 is 2025-01-01, and a 0.4 s step leaves 12:00:00
  // as it was.
  const Case cases[] = {
      {2024, 2, 28, 23, 59, 59, 1, "02-29-2024", "00:00:00"},  // leap day
      {2023, 2, 28, 23, 59, 59, 1, "03-01-2023", "00:00:00"},
      {2023, 12, 31, 23, 59, 30, 30, "01-01-2024", "00:00:00"},
      {2024, 1, 1, 0, 0, 0, 86400.0 * 366, "01-01-2025", "00:00:00"},
      {2024, 6, 30, 12, 0, 0, 0.4, "06-30-2024", "12:00:00"},  // fraction
  };
  for (const Case& c : cases) {
    fake.setLocalTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
    fake.advance(c.step);
    EXPECT_EQ(util::dateStr(), c.date) << c.date;
    EXPECT_EQ(util::timeStr(), c.time) << c.date;
  }
  // The last case leaves 2024-06-30. Its zero-based day of the year is 31+29+31+30+31+29 = 181.
  const std::tm tm = util::clock().localTime();
  EXPECT_EQ(tm.tm_wday, 0);  // 2024-06-30 was a Sunday
  EXPECT_EQ(tm.tm_yday, 181);
}

TEST_F(FakeClockTest, SetLocalTimeLeavesTimerAlone) {
  fake.advance(5);
  fake.setLocalTime(1999, 12, 31, 23, 0, 0);
  EXPECT_DOUBLE_EQ(util::timer(), 5.0);
  EXPECT_EQ(util::dateStr(), "12-31-1999");
}

TEST_F(FakeClockTest, DateTimeNumberCountsSecondsFrom1900) {
  fake.setLocalTime(1900, 1, 1, 0, 0, 0);
  EXPECT_EQ(util::dateTimeNumber(), 0.0);
  fake.setLocalTime(1900, 1, 2, 0, 0, 1);
  // One day plus one second after 1900-01-01 gives 86400 + 1.
  EXPECT_EQ(util::dateTimeNumber(), 86401.0);
  // 1970-01-01 is 2208988800 s after 1900-01-01 (70 years, 17 leap days).
  fake.setLocalTime(1970, 1, 1, 0, 0, 0);
  EXPECT_EQ(util::dateTimeNumber(), 2208988800.0);
  fake.setLocalTime(2024, 3, 5, 7, 8, 9);
  const double before = util::dateTimeNumber();
  fake.advance(61);
  // The difference equals the advance exactly, so advance() moves this count too, not only the
  // timer.
  EXPECT_EQ(util::dateTimeNumber() - before, 61.0);
}

// This test has no fixture. It installs a fake and removes it again, so every later call reads the
// system clock.
TEST(SystemClock, IsRestoredByNullAndRuns) {
  util::FakeClock fake(2000, 1, 1);
  util::setClock(&fake);
  util::setClock(nullptr);
  const double t0 = util::timer();
  util::delay(0.01);
  // The lower bound is 0.009 rather than 0.01, which leaves room for small timing error.
  EXPECT_GE(util::timer() - t0, 0.009);
  EXPECT_GE(util::clock().localTime().tm_year + 1900, 2024);
  // A real date still formats as two-digit fields with a four-digit year, 10 characters, and a
  // time as 8.
  EXPECT_EQ(util::dateStr().size(), 10u);
  EXPECT_EQ(util::timeStr().size(), 8u);
}

}  // namespace
