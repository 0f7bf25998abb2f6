// The strict reading of an interval: what the committer reads exactly as written is accepted with
// the committer's own total, and every way of writing an interval that it would read otherwise is
// refused with the part named.

#include "interval_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interval.h"
#include "interval_texts.h"
#include "log_capture.h"

namespace scancommit {
namespace {

using testing::LogCapture;

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 86'400 * kSecond;
// Units have fixed lengths with no calendar behind them: a year is 365 days, and a month is
// written as 30 * kDay in the tables below.
constexpr std::int64_t kYear = 365 * kDay;

// The committer's total for `interval`, and whether it read every part (no "Invalid" entry).
std::pair<std::int64_t, bool> committersReading(const std::string& interval) {
  // The capture has to exist before parseDuration runs, or the entries looked for below would not
  // land in it.
  LogCapture log;
  const std::int64_t total = parseDuration(interval);
  for (const std::string& entry : log.entries()) {
    // parseDuration reports no failure to its caller: it logs the part it cannot read and goes on
    // with the next, so the log is the one place where an unread part shows.
    if (entry.starts_with("Invalid"))
      return {total, false};
  }
  return {total, true};
}

// Each interval is read twice, by the strict reader and by parseDuration, so the two cannot drift
// apart unnoticed. The top of the range is exact: 2^63 - 1 ns is a little under 106,752 days, and
// 292 years are 106,580 days, so 171 more still fit (106,751) and 172 do not. "000032767s" shows
// that the limit is on the value of a count, not on its number of digits.
TEST(ReadIntervalStrictly, AcceptsWhatTheCommitterReadsAsWrittenWithItsTotal) {
  const std::vector<std::pair<std::string, std::int64_t>> cases = {
      {"1m", 60 * kSecond},
      {"0s", 0},
      {"0ms_0s", 0},
      {"90s", 90 * kSecond},
      {"1h_30m", 5400 * kSecond},
      {"5m_5m", 600 * kSecond},
      {"1500ms", 1500},
      {"1M", 30 * kDay},
      {"2M_1y_3d_4h_5m_6s_7ms",
       60 * kDay + kYear + 3 * kDay + 4 * kHour + 5 * kMinute + 6 * kSecond + 7},
      {"32767s", 32767 * kSecond},
      {"000032767s", 32767 * kSecond},
      {"292y", 292 * kYear},
      // The longest pause the committer can take is 2^63 - 1 ns: 292 years and almost 172 days.
      {"292y_171d", 292 * kYear + 171 * kDay},
  };
  for (const auto& [interval, milliseconds] : cases) {
    const IntervalReading reading = readIntervalStrictly(interval);
    EXPECT_FALSE(reading.refusal) << interval << ": " << reading.refusal.value_or("");
    EXPECT_EQ(reading.milliseconds, milliseconds) << interval;
    EXPECT_EQ(committersReading(interval), std::make_pair(milliseconds, true)) << interval;
  }
}

// Most of these texts are ones parseDuration takes without complaint but with another meaning:
// "1h30m" is one hour to it, "-5s" is five seconds, and "32768s" is cut to 32767 seconds. White
// space is refused even where the parser would trim it. That refusal also wins over the ones for a
// single part: "1h " is not reported as going on after its unit.
TEST(ReadIntervalStrictly, RefusesWhatTheCommitterWouldReadOtherwiseNamingThePart) {
  struct Case {
    std::string interval;
    std::string why;  // a piece of the refusal
  };
  const std::vector<Case> cases = {
      {"", "it is empty, which the committer reads as no pause at all"},
      {"m", "its part \"m\" does not start with a count"},
      {"1h_m", "its part \"m\" does not start with a count"},
      {"h5", "its part \"h5\" does not start with a count"},
      {"+5s", "its part \"+5s\" does not start with a count"},
      {"\xEF\xBC\x95s", "does not start with a count"},  // a full-width digit
      {"Notes", "its part \"Notes\" does not start with a count"},
      {"-5s", "its part \"-5s\" is negative"},
      {"1h_-30m", "its part \"-30m\" is negative"},
      {"5", "its part \"5\" has no unit right after its count"},
      {"1h_30", "its part \"30\" has no unit right after its count"},
      {"5.5m", "its part \"5.5m\" has no unit right after its count"},
      {"5min", "its part \"5min\" has the unit \"min\", which is none of ms, s, m, h, d, M, y"},
      {"1H", "the unit \"H\""},
      {"1h30m",
       "its part \"1h30m\" goes on after its unit \"h\"; the committer would read only \"1h\". "
       "Separate the parts with '_': 1h_30m"},
      {"1h30m15s", "Separate the parts with '_': 1h_30m_15s"},
      {"1h30", "its part \"1h30\" goes on after its unit \"h\"; the committer would read only"},
      {"5s!", "its part \"5s!\" goes on after its unit \"s\""},
      {"32768s", "its part \"32768s\" counts more than 32767"},
      {"99999s", "counts more than 32767"},
      {"100000s", "counts more than 32767"},
      {"0000099999s", "counts more than 32767"},
      {"1h_40000m", "its part \"40000m\" counts more than 32767"},
      {" 1h _ 30m ", "it holds white space"},
      {" 1h", "it holds white space"},
      {"1h ", "it holds white space"},
      {"1\th", "it holds white space"},
      {"1h\xC2\xA0", "it holds white space"},  // a no-break space, which the committer trims
      {"1h__30m", "it has an empty part"},
      {"_1h", "it has an empty part"},
      {"1h_", "it has an empty part"},
      {"_", "it has an empty part"},
      {"293y", "it is longer than the longest pause the committer can take"},
      {"292y_172d", "it is longer than the longest pause"},
  };
  for (const auto& [interval, why] : cases) {
    const IntervalReading reading = readIntervalStrictly(interval);
    ASSERT_TRUE(reading.refusal) << interval;
    // The message starts with the interval exactly as given, leading zeros, tabs and all, and the
    // reason follows the colon. Checking the start apart from the reason lets the table hold short
    // pieces.
    EXPECT_TRUE(reading.refusal->starts_with("the interval \"" + interval +
                                             "\" would not be read as written: "))
        << *reading.refusal;
    EXPECT_NE(reading.refusal->find(why), std::string::npos) << *reading.refusal;
  }
}

// Only run-together parts that are each a count and a known unit earn the hint.
TEST(ReadIntervalStrictly, NoSeparationHintWhereThePartsAreNotPlain) {
  // In each of these the rest after the first unit cannot be split cleanly: "30" has no unit, "x"
  // is no known one, "!" is neither count nor unit, and the "m" of "1hm" has no count. A
  // suggestion built from them would itself be refused.
  for (const std::string interval : {"1h30", "1h30x", "5s!", "1hm"}) {
    const IntervalReading reading = readIntervalStrictly(interval);
    ASSERT_TRUE(reading.refusal) << interval;
    EXPECT_EQ(reading.refusal->find("Separate"), std::string::npos) << *reading.refusal;
  }
}

// The interval is shown as it was given, and the seconds without needless digits: 1500 ms is "1.5"
// and not "1.500", 10 ms is "0.01", and a whole number of seconds has no decimal point.
TEST(IntervalInUse, TheIntervalAndItsSeconds) {
  const std::vector<std::tuple<std::string, std::int64_t, std::string>> cases = {
      {"1h_30m", 5400 * kSecond, "1h_30m (5400 s)"},
      {"1m", 60 * kSecond, "1m (60 s)"},
      {"0s", 0, "0s (0 s)"},
      {"1500ms", 1500, "1500ms (1.5 s)"},
      {"10ms", 10, "10ms (0.01 s)"},
      {"1ms", 1, "1ms (0.001 s)"},
      {"1s_250ms", 1250, "1s_250ms (1.25 s)"},
      {"1M", 30 * kDay, "1M (2592000 s)"},
  };
  for (const auto& [interval, milliseconds, shown] : cases)
    EXPECT_EQ(intervalInUse(interval, milliseconds), shown);
}

}  // namespace
}  // namespace scancommit
