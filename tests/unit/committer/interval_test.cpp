/*
 * Checks how parseDuration turns an interval such as "1h_30m" into milliseconds, by its total and
 * by the log entries it writes on the way, since a part it cannot read shows only there. The rows
 * of the table go through one test that captures the log, parses the text and compares both. That
 * test leaves out the entries announcing each part, which have a test of their own. Further tests
 * cover counts of 100,000 digits, a total that reaches the 64-bit limit, and readCount by itself.
 * A LogCapture has to be in place before the parser runs.
 */
#include "interval.h"

#include <gtest/gtest.h>

#include "interval_texts.h"
#include "log_capture.h"
#include "test_name_text.h"

namespace scancommit {
namespace {

using testing::addingEntry;
using testing::invalidPartEntry;
using testing::invalidUnitEntry;
using testing::isParsingEntry;
using testing::LogCapture;
using testing::parsedEntry;
using testing::parsingEntry;

// One row of the table. A part that is read leaves two entries: its text with the count and unit
// found in it, then the milliseconds added with the running total. For the "30m" of "1h_30m" the
// second is addingEntry(1800000, 5400000). A part that is not read leaves one entry.
struct IntervalCase {
  std::string name;
  std::string input;
  std::int64_t milliseconds;
  // Every entry but the "Parsing date part" ones, in order.
  std::vector<std::string> entries;
};

// Keeps the order of what remains, because the rows compare whole lists.
std::vector<std::string> withoutParsingEntries(const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const std::string& entry : entries) {
    if (!isParsingEntry(entry)) {
      kept.push_back(entry);
    }
  }
  return kept;
}

// With "42" behind them these make 32 digits, more than a 64-bit number can have, though the value
// is just 42.
const std::string kThirtyZeros(30, '0');
// Too large for 64 bits, so a reader that converted before limiting would overflow.
const std::string kTwentyNines(23, '9');

// GoogleTest finds this through the namespace of IntervalCase, so it has to stay beside the
// struct; without it a failing row would be shown as raw bytes.
void PrintTo(const IntervalCase& c, std::ostream* os) {
  *os << testing::testNameText(c.input);
}

class IntervalTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTable, TotalAndEntries) {
  const IntervalCase& c = GetParam();
  LogCapture log;
  // A part that cannot be read adds nothing and does not stop the ones after it: "1m__1s" is still
  // 61000.
  EXPECT_EQ(parseDuration(c.input), c.milliseconds);
  // The count is logged as written and limited only afterwards: "99999s" shows the count 99999,
  // then adds 32767000.
  EXPECT_EQ(withoutParsingEntries(log.entries()), c.entries);
}

// The rows follow from one way of reading: the text is split at '_', each part is trimmed, and the
// first run of digits and the first run of letters in it are its count and unit, in either order.
// Everything else is passed over. So "s5" is 5 seconds, "-5m" is 5 minutes, "1.5h" is 1 hour, and
// "1e3s" fails on the unit "e". Units depend on case: "1M" is 30 days, while "1S" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Expressions, IntervalTable,
    ::testing::Values(
        IntervalCase{"Empty", "", 0, {invalidPartEntry("")}},
        IntervalCase{"OnlyWhiteSpace", " \t\r\n ", 0, {invalidPartEntry("")}},
        IntervalCase{
            "OneMinute", "1m", 60000, {parsedEntry("1m", "1", "m"), addingEntry(60000, 60000)}},
        IntervalCase{"TwoParts",
                     "1h_30m",
                     5400000,
                     {parsedEntry("1h", "1", "h"), addingEntry(3600000, 3600000),
                      parsedEntry("30m", "30", "m"), addingEntry(1800000, 5400000)}},
        IntervalCase{"TrimmedParts",
                     "\xC2\xA0 1h _ 30m ",
                     5400000,
                     {parsedEntry("1h", "1", "h"), addingEntry(3600000, 3600000),
                      parsedEntry("30m", "30", "m"), addingEntry(1800000, 5400000)}},
        IntervalCase{"GluedCountsOnlyFirst",
                     "1h30m",
                     3600000,
                     {parsedEntry("1h30m", "1", "h"), addingEntry(3600000, 3600000)}},
        IntervalCase{"BlankInsidePart",
                     "1h 30m",
                     3600000,
                     {parsedEntry("1h 30m", "1", "h"), addingEntry(3600000, 3600000)}},
        IntervalCase{
            "UnitFirst", "s5", 5000, {parsedEntry("s5", "5", "s"), addingEntry(5000, 5000)}},
        IntervalCase{"FirstLetterRun",
                     "m5s",
                     300000,
                     {parsedEntry("m5s", "5", "m"), addingEntry(300000, 300000)}},
        IntervalCase{"NoUnit", "90", 0, {invalidPartEntry("90")}},
        IntervalCase{"NoCount", "m", 0, {invalidPartEntry("m")}},
        IntervalCase{"UnknownUnit", "5min", 0, {invalidUnitEntry("min")}},
        IntervalCase{"UnknownUnitAfterBlank", "5 min", 0, {invalidUnitEntry("min")}},
        IntervalCase{"ThirtyDays",
                     "1M",
                     2592000000,
                     {parsedEntry("1M", "1", "M"), addingEntry(2592000000, 2592000000)}},
        IntervalCase{"UpperCaseSecond", "1S", 0, {invalidUnitEntry("S")}},
        IntervalCase{"UpperCaseHour", "1H", 0, {invalidUnitEntry("H")}},
        IntervalCase{"UpperCaseMillisecond", "1MS", 0, {invalidUnitEntry("MS")}},
        IntervalCase{
            "TrailingSeparator",
            "1m_",
            60000,
            {parsedEntry("1m", "1", "m"), addingEntry(60000, 60000), invalidPartEntry("")}},
        IntervalCase{
            "LeadingSeparator",
            "_1m",
            60000,
            {invalidPartEntry(""), parsedEntry("1m", "1", "m"), addingEntry(60000, 60000)}},
        IntervalCase{"EmptyMiddlePart",
                     "1m__1s",
                     61000,
                     {parsedEntry("1m", "1", "m"), addingEntry(60000, 60000), invalidPartEntry(""),
                      parsedEntry("1s", "1", "s"), addingEntry(1000, 61000)}},
        IntervalCase{"SeparatorAlone", "_", 0, {invalidPartEntry(""), invalidPartEntry("")}},
        IntervalCase{"RepeatedUnit",
                     "1m_1m",
                     120000,
                     {parsedEntry("1m", "1", "m"), addingEntry(60000, 60000),
                      parsedEntry("1m", "1", "m"), addingEntry(60000, 120000)}},
        IntervalCase{"Zero", "0s", 0, {parsedEntry("0s", "0", "s"), addingEntry(0, 0)}},
        IntervalCase{
            "NoSign", "-5m", 300000, {parsedEntry("-5m", "5", "m"), addingEntry(300000, 300000)}},
        IntervalCase{"NoFraction",
                     "1.5h",
                     3600000,
                     {parsedEntry("1.5h", "1", "h"), addingEntry(3600000, 3600000)}},
        IntervalCase{"UnderscoreIsNoDigitGroup",
                     "1_000s",
                     0,
                     {invalidPartEntry("1"), parsedEntry("000s", "000", "s"), addingEntry(0, 0)}},
        IntervalCase{"NoExponent", "1e3s", 0, {invalidUnitEntry("e")}},
        IntervalCase{"PercentIsNoFormat",
                     "5%m",
                     300000,
                     {parsedEntry("5%m", "5", "m"), addingEntry(300000, 300000)}},
        IntervalCase{"MicroSignIsNoLetter",
                     "5\xC2\xB5s",
                     5000,
                     {parsedEntry("5\xC2\xB5s", "5", "s"), addingEntry(5000, 5000)}},
        IntervalCase{
            "FullWidthDigitIsNoDigit", "\xEF\xBC\x95m", 0, {invalidPartEntry("\xEF\xBC\x95m")}},
        IntervalCase{"CountLimited",
                     "99999s",
                     32767000,
                     {parsedEntry("99999s", "99999", "s"), addingEntry(32767000, 32767000)}},
        IntervalCase{"CountLimitedJustAbove",
                     "32768ms",
                     32767,
                     {parsedEntry("32768ms", "32768", "ms"), addingEntry(32767, 32767)}},
        IntervalCase{"LeadingZeros",
                     kThirtyZeros + "42s",
                     42000,
                     {parsedEntry(kThirtyZeros + "42s", kThirtyZeros + "42", "s"),
                      addingEntry(42000, 42000)}},
        IntervalCase{
            "LargestPart",
            "32767y",
            1033340112000000,
            {parsedEntry("32767y", "32767", "y"), addingEntry(1033340112000000, 1033340112000000)}},
        IntervalCase{"HugeCount",
                     kTwentyNines + "y",
                     1033340112000000,
                     {parsedEntry(kTwentyNines + "y", kTwentyNines, "y"),
                      addingEntry(1033340112000000, 1033340112000000)}}),
    [](const ::testing::TestParamInfo<IntervalCase>& info) { return info.param.name; });

TEST(ParseDuration, EveryPartIsAnnouncedTrimmed) {
  LogCapture log;
  // The "x" has no count and adds nothing, yet it is announced too: the announcement comes before
  // the part is judged.
  parseDuration(" 1h _\t30m_x ");
  std::vector<std::string> parsing;
  for (const std::string& entry : log.entries()) {
    if (isParsingEntry(entry)) {
      parsing.push_back(entry);
    }
  }
  EXPECT_EQ(parsing,
            (std::vector<std::string>{parsingEntry("1h"), parsingEntry("30m"), parsingEntry("x")}));
}

// The digits cannot be converted as one number. A count that begins with a 7 and has 100,000
// digits ends at the limit of 32767, while 100,000 zeros before a 5 still leave 5.
TEST(ParseDuration, HundredThousandDigitCount) {
  LogCapture log;
  const std::string digits = "7" + std::string(99'999, '3');
  EXPECT_EQ(parseDuration(digits + "s"), 32767000);
  EXPECT_EQ(parseDuration(std::string(100'000, '0') + "5s"), 5000);
}

// One part is 32767 * 365 days = 1033340112000000 ms. The sum of 8925 of them still fits in 64
// bits and the next one would overflow, so 9000 parts go well past the limit, and from there on
// the total stays at the largest value.
TEST(ParseDuration, TotalStaysAtLargestInsteadOfWrapping) {
  LogCapture log;
  std::string expression;
  for (int i = 0; i < 9000; ++i) {
    expression += "32767y_";
  }
  EXPECT_EQ(parseDuration(expression), std::numeric_limits<std::int64_t>::max());
  // The expression ends in '_', so an empty part comes last and its refusal is the last entry.
  EXPECT_EQ(log.entries().back(), invalidPartEntry(""));
  // Counted from the end: the refusal of the empty part, its announcement, then the addition of
  // the last real part. That entry still shows the part's full milliseconds; just the total is
  // held at the limit.
  EXPECT_EQ(log.entries()[log.entries().size() - 3],
            addingEntry(1033340112000000, 9223372036854775807));
}

// Larger counts are limited, not cut to their low 16 bits, which would turn 65535 into -1. Zeros
// in front do not bring the limit nearer: "00032766" has eight digits and is read in full.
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
