#include "interval.h"

#include <gtest/gtest.h>

#include "log_capture.h"
#include "printable.h"

namespace scancommit {
namespace {

using testing::LogCapture;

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

const std::string kThirtyZeros(30, '0');
const std::string kTwentyNines(23, '9');

void PrintTo(const IntervalCase& c, std::ostream* os) {
  *os << testing::printable(c.input);
}

class IntervalTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, TotalAndEntries) {
  const IntervalCase& c = GetParam();
  LogCapture log;
  EXPECT_EQ(parseDuration(c.input), c.milliseconds);
  EXPECT_EQ(withoutParsingEntries(log.entries()), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Expressions, IntervalTable,
    ::testing::Values(
        IntervalCase{"Empty", "", 0, {"Invalid date part: \n"}},
        IntervalCase{"OnlyWhiteSpace", " \t\r\n ", 0, {"Invalid date part: \n"}},
        IntervalCase{
            "OneMinute",
            "1m",
            60000,
            {"Part 1m parsed as: Value: 1, Unit: m\n", "Adding 60000ms to duration, now: 60000\n"}},
        IntervalCase{"TwoParts",
                     "1h_30m",
                     5400000,
                     {"Part 1h parsed as: Value: 1, Unit: h\n",
                      "Adding 3600000ms to duration, now: 3600000\n",
                      "Part 30m parsed as: Value: 30, Unit: m\n",
                      "Adding 1800000ms to duration, now: 5400000\n"}},
        IntervalCase{"TrimmedParts",
                     "\xC2\xA0 1h _ 30m ",
                     5400000,
                     {"Part 1h parsed as: Value: 1, Unit: h\n",
                      "Adding 3600000ms to duration, now: 3600000\n",
                      "Part 30m parsed as: Value: 30, Unit: m\n",
                      "Adding 1800000ms to duration, now: 5400000\n"}},
        IntervalCase{"GluedCountsOnlyFirst",
                     "1h30m",
                     3600000,
                     {"Part 1h30m parsed as: Value: 1, Unit: h\n",
                      "Adding 3600000ms to duration, now: 3600000\n"}},
        IntervalCase{"BlankInsidePart",
                     "1h 30m",
                     3600000,
                     {"Part 1h 30m parsed as: Value: 1, Unit: h\n",
                      "Adding 3600000ms to duration, now: 3600000\n"}},
        IntervalCase{
            "UnitFirst",
            "s5",
            5000,
            {"Part s5 parsed as: Value: 5, Unit: s\n", "Adding 5000ms to duration, now: 5000\n"}},
        IntervalCase{"FirstLetterRun",
                     "m5s",
                     300000,
                     {"Part m5s parsed as: Value: 5, Unit: m\n",
                      "Adding 300000ms to duration, now: 300000\n"}},
        IntervalCase{"NoUnit", "90", 0, {"Invalid date part: 90\n"}},
        IntervalCase{"NoCount", "m", 0, {"Invalid date part: m\n"}},
        IntervalCase{"UnknownUnit", "5min", 0, {"Invalid date unit: min\n"}},
        IntervalCase{"UnknownUnitAfterBlank", "5 min", 0, {"Invalid date unit: min\n"}},
        IntervalCase{"ThirtyDays",
                     "1M",
                     2592000000,
                     {"Part 1M parsed as: Value: 1, Unit: M\n",
                      "Adding 2592000000ms to duration, now: 2592000000\n"}},
        IntervalCase{"UpperCaseSecond", "1S", 0, {"Invalid date unit: S\n"}},
        IntervalCase{"UpperCaseHour", "1H", 0, {"Invalid date unit: H\n"}},
        IntervalCase{"UpperCaseMillisecond", "1MS", 0, {"Invalid date unit: MS\n"}},
        IntervalCase{"TrailingSeparator",
                     "1m_",
                     60000,
                     {"Part 1m parsed as: Value: 1, Unit: m\n",
                      "Adding 60000ms to duration, now: 60000\n", "Invalid date part: \n"}},
        IntervalCase{"LeadingSeparator",
                     "_1m",
                     60000,
                     {"Invalid date part: \n", "Part 1m parsed as: Value: 1, Unit: m\n",
                      "Adding 60000ms to duration, now: 60000\n"}},
        IntervalCase{
            "EmptyMiddlePart",
            "1m__1s",
            61000,
            {"Part 1m parsed as: Value: 1, Unit: m\n", "Adding 60000ms to duration, now: 60000\n",
             "Invalid date part: \n", "Part 1s parsed as: Value: 1, Unit: s\n",
             "Adding 1000ms to duration, now: 61000\n"}},
        IntervalCase{"SeparatorAlone", "_", 0, {"Invalid date part: \n", "Invalid date part: \n"}},
        IntervalCase{
            "RepeatedUnit",
            "1m_1m",
            120000,
            {"Part 1m parsed as: Value: 1, Unit: m\n", "Adding 60000ms to duration, now: 60000\n",
             "Part 1m parsed as: Value: 1, Unit: m\n",
             "Adding 60000ms to duration, now: 120000\n"}},
        IntervalCase{
            "Zero",
            "0s",
            0,
            {"Part 0s parsed as: Value: 0, Unit: s\n", "Adding 0ms to duration, now: 0\n"}},
        IntervalCase{"NoSign",
                     "-5m",
                     300000,
                     {"Part -5m parsed as: Value: 5, Unit: m\n",
                      "Adding 300000ms to duration, now: 300000\n"}},
        IntervalCase{"NoFraction",
                     "1.5h",
                     3600000,
                     {"Part 1.5h parsed as: Value: 1, Unit: h\n",
                      "Adding 3600000ms to duration, now: 3600000\n"}},
        IntervalCase{"UnderscoreIsNoDigitGroup",
                     "1_000s",
                     0,
                     {"Invalid date part: 1\n", "Part 000s parsed as: Value: 000, Unit: s\n",
                      "Adding 0ms to duration, now: 0\n"}},
        IntervalCase{"NoExponent", "1e3s", 0, {"Invalid date unit: e\n"}},
        IntervalCase{"PercentIsNoFormat",
                     "5%m",
                     300000,
                     {"Part 5%m parsed as: Value: 5, Unit: m\n",
                      "Adding 300000ms to duration, now: 300000\n"}},
        IntervalCase{"MicroSignIsNoLetter",
                     "5\xC2\xB5s",
                     5000,
                     {"Part 5\xC2\xB5s parsed as: Value: 5, Unit: s\n",
                      "Adding 5000ms to duration, now: 5000\n"}},
        IntervalCase{
            "FullWidthDigitIsNoDigit", "\xEF\xBC\x95m", 0, {"Invalid date part: \xEF\xBC\x95m\n"}},
        IntervalCase{"CountLimited",
                     "99999s",
                     32767000,
                     {"Part 99999s parsed as: Value: 99999, Unit: s\n",
                      "Adding 32767000ms to duration, now: 32767000\n"}},
        IntervalCase{"CountLimitedJustAbove",
                     "32768ms",
                     32767,
                     {"Part 32768ms parsed as: Value: 32768, Unit: ms\n",
                      "Adding 32767ms to duration, now: 32767\n"}},
        IntervalCase{
            "LeadingZeros",
            kThirtyZeros + "42s",
            42000,
            {"Part " + kThirtyZeros + "42s parsed as: Value: " + kThirtyZeros + "42, Unit: s\n",
             "Adding 42000ms to duration, now: 42000\n"}},
        IntervalCase{"LargestPart",
                     "32767y",
                     1033340112000000,
                     {"Part 32767y parsed as: Value: 32767, Unit: y\n",
                      "Adding 1033340112000000ms to duration, now: 1033340112000000\n"}},
        IntervalCase{
            "HugeCount",
            kTwentyNines + "y",
            1033340112000000,
            {"Part " + kTwentyNines + "y parsed as: Value: " + kTwentyNines + ", Unit: y\n",
             "Adding 1033340112000000ms to duration, now: 1033340112000000\n"}}),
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
  const std::string digits = "7" + std::string(99'999, '3');
  EXPECT_EQ(parseDuration(digits + "s"), 32767000);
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
  EXPECT_EQ(log.entries()[log.entries().size() - 3],
            "Adding 1033340112000000ms to duration, now: 9223372036854775807\n");
}

TEST(ReadCount, LimitsAtSixteenBits) {
  EXPECT_EQ(readCount("0"), 0);
  EXPECT_EQ(readCount("000"), 0);
  EXPECT_EQ(readCount("32767"), 32767);
  EXPECT_EQ(readCount("32768"), 32767);
  EXPECT_EQ(readCount("65535"), 32767);
  EXPECT_EQ(readCount("00032766"), 32766);
  EXPECT_EQ(readCount("100000"), 32767);
}

TEST(Patterns, FindFirstMaximalRun) {
  EXPECT_EQ(valueRegex.find("ab12cd345"), "12");
  EXPECT_EQ(valueRegex.find("abc"), "");
  EXPECT_EQ(unitRegex.find("12abC3d"), "abC");
  EXPECT_EQ(unitRegex.find("12\xC3\xA9x"), "x");
  EXPECT_EQ(unitRegex.find(""), "");
}

}  // namespace
}  // namespace scancommit
