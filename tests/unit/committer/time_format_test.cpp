/*
 * Fills in platform::LocalTime by hand, so that no clock or time zone matters, and checks its text
 * as a time of day with six decimals and as an RFC 3339 timestamp with a UTC offset.
 */
#include "time_format.h"

#include <gtest/gtest.h>

#include <string>

namespace scancommit {
namespace {

TEST(EntryHeader, TimeOfDayWithMicroseconds) {
  platform::LocalTime time;
  time.hour = 9;
  time.minute = 7;
  time.second = 2;
  // Must come out as .004051: without the leading zeros it would read as about four tenths of a
  // second.
  time.microsecond = 4051;
  EXPECT_EQ(formatTimeOfDay(time), "09:07:02.004051");
  time.hour = 23;
  time.minute = 59;
  time.second = 59;
  time.microsecond = 999999;
  EXPECT_EQ(formatTimeOfDay(time), "23:59:59.999999");
}

struct Rfc3339Case {
  int offsetSeconds;
  std::string expected;
};

TEST(PassAnnouncementTime, Rfc3339WithOffset) {
  platform::LocalTime time;
  time.year = 2024;
  time.month = 3;
  time.day = 5;
  time.hour = 9;
  time.minute = 7;
  time.second = 2;
  // Just short of the next second, yet the expected texts keep :02, so the fraction is dropped and
  // not rounded up.
  time.microsecond = 999999;
  for (const Rfc3339Case& c :
       {Rfc3339Case{3600, "2024-03-05T09:07:02+01:00"}, Rfc3339Case{0, "2024-03-05T09:07:02Z"},
        Rfc3339Case{-(3 * 3600 + 30 * 60), "2024-03-05T09:07:02-03:30"},
        Rfc3339Case{5 * 3600 + 45 * 60, "2024-03-05T09:07:02+05:45"},
        Rfc3339Case{14 * 3600, "2024-03-05T09:07:02+14:00"},
        // Seconds of an offset are cut, never rounded: only a zero offset is "Z", and an offset
        // under a minute keeps its side of UTC.
        Rfc3339Case{30 * 60 + 30, "2024-03-05T09:07:02+00:30"},
        Rfc3339Case{-(30 * 60 + 30), "2024-03-05T09:07:02-00:30"},
        Rfc3339Case{3599, "2024-03-05T09:07:02+00:59"},
        Rfc3339Case{-3599, "2024-03-05T09:07:02-00:59"},
        Rfc3339Case{59, "2024-03-05T09:07:02+00:00"},
        Rfc3339Case{-59, "2024-03-05T09:07:02-00:00"}}) {
    // An offset of -12600 seconds, for one, is 3 hours 30 minutes behind UTC and gives -03:30.
    time.utcOffsetSeconds = c.offsetSeconds;
    EXPECT_EQ(formatRfc3339(time), c.expected) << c.offsetSeconds;
  }
}

}  // namespace
}  // namespace scancommit
