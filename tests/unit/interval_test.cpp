#include "interval.h"

#include <gtest/gtest.h>

#include "log_capture.h"
#include "printable.h"

namespace scancommit {
namespace {

using testing::LogCapture;

// Rejected input has no separate error result: its total is 0, the same as for "0s", and only the
// entries tell the two apart.
struct IntervalCase {
  std::string name;
  std::string input;
  std::int64_t milliseconds;
  // Every entry but the "Parsing date part" ones, in order.
  std::vector<std::string> entries;
};

std::vector<std::string> withoutParsingEntries(const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& entry : entries) {
    if (!entry.starts_with("Parsing date part: ")) {
      kept.push_back(entry);
    }
  }
  return kept;
}

// The entries of an accepted part, as the parser writes them.
std::string parsed(std::string_view part, std::string_view value, std::string_view unit) {
  return "Part " + std::string(part) + " parsed as: Value: " + std::string(value) +
         ", Unit: " + std::string(unit) + "\n";
}

std::string adding(std::int64_t valueMs, std::int64_t total) {
  return "Adding " + std::to_string(valueMs) + "ms to duration, now: " + std::to_string(total) +
         "\n";
}

// With "42" appended this makes 32 digits, yet the count is 42: length alone must not trigger the
// limit.
const std::string kThirtyZeros(30, '0');
// Too many digits for a 64-bit integer, so the count has to be limited while it is being read, not
// after a conversion.
const std::string kTwentyNines(23, '9');

void PrintTo(const IntervalCase& c, std::ostream* os) {
  *os << testing::printable(c.input);
}

class IntervalTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, TotalAndEntries) {
  const IntervalCase& c = GetParam();
  // Has to exist before parseDuration runs, or the entries it writes would not be captured.
  LogCapture log;
  EXPECT_EQ(parseDuration(c.input), c.milliseconds);
  EXPECT_EQ(withoutParsingEntries(log.entries()), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, IntervalTable,
    ::testing::Values(
        IntervalCase{"Empty", "", 0, {"Invalid date part: \n"}},
        IntervalCase{"OnlyWhiteSpace", " \t\r\n ", 0, {"Invalid date part: \n"}},
        IntervalCase{"OneMinute", "1m", 60000, {parsed("1m", "1", "m"), adding(60000, 60000)}},
        IntervalCase{"TwoParts",
                     "1h_30m",
                     5400000,
                     {parsed("1h", "1", "h"), adding(3600000, 3600000), parsed("30m", "30", "m"),
                      adding(1800000, 5400000)}},
        IntervalCase{"TrimmedParts",
                     "\xC2\xA0 1h _ 30m ",
                     5400000,
                     {parsed("1h", "1", "h"), adding(3600000, 3600000), parsed("30m", "30", "m"),
                      adding(1800000, 5400000)}},
        IntervalCase{"GluedCountsOnlyFirst",
                     "1h30m",
                     3600000,
                     {parsed("1h30m", "1", "h"), adding(3600000, 3600000)}},
        IntervalCase{"BlankInsidePart",
                     "1h 30m",
                     3600000,
                     {parsed("1h 30m", "1", "h"), adding(3600000, 3600000)}},
        IntervalCase{"UnitFirst", "s5", 5000, {parsed("s5", "5", "s"), adding(5000, 5000)}},
        IntervalCase{
            "FirstLetterRun", "m5s", 300000, {parsed("m5s", "5", "m"), adding(300000, 300000)}},
        IntervalCase{"NoUnit", "90", 0, {"Invalid date part: 90\n"}},
        IntervalCase{"NoCount", "m", 0, {"Invalid date part: m\n"}},
        IntervalCase{"UnknownUnit", "5min", 0, {"Invalid date unit: min\n"}},
        IntervalCase{"UnknownUnitAfterBlank", "5 min", 0, {"Invalid date unit: min\n"}},
        IntervalCase{"ThirtyDays",
                     "1M",
                     2592000000,
                     {parsed("1M", "1", "M"), adding(2592000000, 2592000000)}},
        IntervalCase{"UpperCaseSecond", "1S", 0, {"Invalid date unit: S\n"}},
        IntervalCase{"UpperCaseHour", "1H", 0, {"Invalid date unit: H\n"}},
        IntervalCase{"UpperCaseMillisecond", "1MS", 0, {"Invalid date unit: MS\n"}},
        IntervalCase{"TrailingSeparator",
                     "1m_",
                     60000,
                     {parsed("1m", "1", "m"), adding(60000, 60000), "Invalid date part: \n"}},
        IntervalCase{"LeadingSeparator",
                     "_1m",
                     60000,
                     {"Invalid date part: \n", parsed("1m", "1", "m"), adding(60000, 60000)}},
        IntervalCase{"EmptyMiddlePart",
                     "1m__1s",
                     61000,
                     {parsed("1m", "1", "m"), adding(60000, 60000), "Invalid date part: \n",
                      parsed("1s", "1", "s"), adding(1000, 61000)}},
        IntervalCase{"SeparatorAlone", "_", 0, {"Invalid date part: \n", "Invalid date part: \n"}},
        IntervalCase{"RepeatedUnit",
                     "1m_1m",
                     120000,
                     {parsed("1m", "1", "m"), adding(60000, 60000), parsed("1m", "1", "m"),
                      adding(60000, 120000)}},
        IntervalCase{"Zero", "0s", 0, {parsed("0s", "0", "s"), adding(0, 0)}},
        IntervalCase{"NoSign", "-5m", 300000, {parsed("-5m", "5", "m"), adding(300000, 300000)}},
        IntervalCase{
            "NoFraction", "1.5h", 3600000, {parsed("1.5h", "1", "h"), adding(3600000, 3600000)}},
        IntervalCase{"UnderscoreIsNoDigitGroup",
                     "1_000s",
                     0,
                     {"Invalid date part: 1\n", parsed("000s", "000", "s"), adding(0, 0)}},
        IntervalCase{"NoExponent", "1e3s", 0, {"Invalid date unit: e\n"}},
        IntervalCase{
            "PercentIsNoFormat", "5%m", 300000, {parsed("5%m", "5", "m"), adding(300000, 300000)}},
        IntervalCase{"MicroSignIsNoLetter",
                     "5\xC2\xB5s",
                     5000,
                     {parsed("5\xC2\xB5s", "5", "s"), adding(5000, 5000)}},
        IntervalCase{
            "FullWidthDigitIsNoDigit", "\xEF\xBC\x95m", 0, {"Invalid date part: \xEF\xBC\x95m\n"}},
        IntervalCase{"CountLimited",
                     "99999s",
                     32767000,
                     {parsed("99999s", "99999", "s"), adding(32767000, 32767000)}},
        IntervalCase{"CountLimitedJustAbove",
                     "32768ms",
                     32767,
                     {parsed("32768ms", "32768", "ms"), adding(32767, 32767)}},
        IntervalCase{
            "LeadingZeros",
            kThirtyZeros + "42s",
            42000,
            {parsed(kThirtyZeros + "42s", kThirtyZeros + "42", "s"), adding(42000, 42000)}},
        IntervalCase{"LargestPart",
                     "32767y",
                     1033340112000000,
                     {parsed("32767y", "32767", "y"), adding(1033340112000000, 1033340112000000)}},
        IntervalCase{"HugeCount",
                     kTwentyNines + "y",
                     1033340112000000,
                     {parsed(kTwentyNines + "y", kTwentyNines, "y"),
                      adding(1033340112000000, 1033340112000000)}}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return info.param.name; });

TEST(ParseDuration, EveryPartIsAnnouncedTrimmed) {
  LogCapture log;
  parseDuration(" 1h _\t30m_x ");
  std::vector<std::string> parsing;
  for (const std::string& entry : log.entries()) {
    if (entry.starts_with("Parsing date part: ")) {
      parsing.push_back(entry);
    }
  }
  EXPECT_EQ(parsing,
            (std::vector<std::string>{"Parsing date part: 1h\n", "Parsing date part: 30m\n",
                                      "Parsing date part: x\n"}));
}

TEST(ParseDuration, HundredThousandDigitCount) {
  LogCapture log;
  // The leading 7 is no zero to skip, so all 100000 digits count towards the value and the limit
  // must hold throughout.
  const std::string digits = "7" + std::string(99'999, '3');
  EXPECT_EQ(parseDuration(digits + "s"), 32767000);
  // The opposite case: the zeros add nothing, and the 5 at the very end must still be read.
  EXPECT_EQ(parseDuration(std::string(100'000, '0') + "5s"), 5000);
}

TEST(ParseDuration, TotalStaysAtLargestInsteadOfWrapping) {
  LogCapture log;
  std::string expression;
  for (int i = 0; i < 9000; ++i) {
    expression += "32767y_";
  }
  EXPECT_EQ(parseDuration(expression), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(log.entries().back(), "Invalid date part: \n");
  EXPECT_EQ(log.entries()[log.entries().size() - 3], adding(1033340112000000, 9223372036854775807));
}

// Values above 32767 are clamped, not wrapped: cut to sixteen signed bits, 32768 would become
// -32768 and 65535 would become -1. Leading zeros do not count towards the limit, so "00032766"
// stays just below it.
TEST(ReadCount, LimitsAtSixteenBits) {
  EXPECT_EQ(readCount("0"), 0);
  EXPECT_EQ(readCount("000"), 0);
  EXPECT_EQ(readCount("32767"), 32767);
  EXPECT_EQ(readCount("32768"), 32767);
  EXPECT_EQ(readCount("65535"), 32767);
  EXPECT_EQ(readCount("00032766"), 32766);
  EXPECT_EQ(readCount("100000"), 32767);
}

}  // namespace
}  // namespace scancommit
