/*
 * Checks an interval part by part and either adds up its milliseconds or returns the first reason
 * to refuse it. The text is tested as a whole, then split at '_'; each part is cut into count,
 * unit and rest, and only a part that passes is converted, with the unit table and count reader
 * that the lenient parser also uses. The refusal is worded in two halves: partRefusal says what is
 * wrong with the part, and refused puts the whole interval in front.
 */
#include "interval_rule.h"

#include <algorithm>
#include <limits>

#include "interval.h"
#include "text.h"

namespace scancommit {

namespace {

// The committer waits in nanoseconds held in 64 bits; a longer total it shortens to that.
constexpr std::int64_t kLongestPauseMilliseconds =
    std::numeric_limits<std::int64_t>::max() / 1'000'000;

// Wording for refusals only; what is accepted depends on timeUnits. A unit added there has to be
// added here too, or the messages leave it out.
constexpr std::string_view kUnitsNamed = "ms, s, m, h, d, M, y";

std::string quoted(std::string_view text) {
  std::string quotedText(1, '"');
  quotedText.append(text).push_back('"');
  return quotedText;
}

// Whether `text` holds white space as the committer trims it (Unicode's, not only ASCII's): any
// character that trimming a piece of it would remove.
bool holdsWhiteSpace(std::string_view text) {
  // Trims every suffix of the text and looks for one that gets shorter. In "1h 30m" the suffix "
  // 30m" shrinks from four characters to three.
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (trimWhiteSpace(text.substr(start)).size() != text.size() - start)
      return true;
  }
  return false;
}

std::size_t runLength(std::string_view text, bool (*member)(char)) {
  std::size_t length = 0;
  while (length < text.size() && member(text[length]))
    ++length;
  return length;
}

// The views point into the part they were cut from, so that text must outlive the shape.
struct PartShape {
  std::string_view count;
  std::string_view unit;
  std::string_view rest;  // what follows the unit
};

// Reads strictly from the front: "1h30m" gives count "1", unit "h" and rest "30m", while "h5"
// gives an empty count. Any field may be empty, and the three joined always give back the part.
PartShape shapeOf(std::string_view part) {
  PartShape shape;
  shape.count = part.substr(0, runLength(part, isAsciiDigit));
  part.remove_prefix(shape.count.size());
  shape.unit = part.substr(0, runLength(part, isAsciiLetter));
  shape.rest = part.substr(shape.unit.size());
  return shape;
}

// Compares the digits, leading zeros left out, with the largest count's.
bool aboveLargestCount(std::string_view count) {
  // A count of zeros only finds no significant digit; the minimum then removes all of it, and the
  // empty rest is not above the limit.
  count.remove_prefix(std::min(count.find_first_not_of('0'), count.size()));
  const std::string largest = std::to_string(kLargestCount);
  // Texts of digits with equal length sort as their numbers do, so "32768" is above "32767"
  // without a conversion that a very long count could overflow.
  return count.size() > largest.size() || (count.size() == largest.size() && count > largest);
}

// Parts run together ("1h30m"): the same parts separated by '_', when every one of them is a
// count and a known unit; empty otherwise.
std::string separatedParts(std::string_view part) {
  std::string separated;
  while (!part.empty()) {
    const PartShape shape = shapeOf(part);
    // An empty count ends the search, so each further round uses up at least one digit and the
    // loop must end. "1h30" gives no suggestion, because its second piece has no unit.
    if (shape.count.empty() || timeUnits.find(shape.unit) == timeUnits.end())
      return {};
    if (!separated.empty())
      separated += '_';
    separated += std::string(shape.count) + std::string(shape.unit);
    part = shape.rest;
  }
  return separated;
}

std::optional<std::string> partRefusal(std::string_view part) {
  if (part.empty())
    return "it has an empty part (two '_' together, or one at an end)";
  const PartShape shape = shapeOf(part);
  // Has to come before the test for a missing count, which "-5m" would also fail, with a less
  // helpful message.
  if (part.front() == '-')
    return "its part " + quoted(part) + " is negative; an interval counts forward only";
  if (shape.count.empty())
    return "its part " + quoted(part) + " does not start with a count";
  if (shape.unit.empty()) {
    return "its part " + quoted(part) + " has no unit right after its count (" +
           std::string(kUnitsNamed) + ")";
  }
  if (timeUnits.find(shape.unit) == timeUnits.end()) {
    return "its part " + quoted(part) + " has the unit " + quoted(shape.unit) +
           ", which is none of " + std::string(kUnitsNamed);
  }
  if (!shape.rest.empty()) {
    std::string refusal = "its part " + quoted(part) + " goes on after its unit " +
                          quoted(shape.unit) + "; the committer would read only " +
                          quoted(std::string(shape.count) + std::string(shape.unit));
    if (const std::string separated = separatedParts(part); !separated.empty())
      refusal += ". Separate the parts with '_': " + separated;
    return refusal;
  }
  if (aboveLargestCount(shape.count)) {
    return "its part " + quoted(part) + " counts more than " + std::to_string(kLargestCount) +
           ", the largest count the committer reads";
  }
  return std::nullopt;
}

// Builds a fresh reading, so a refusal never carries the milliseconds of the parts accepted before
// it.
IntervalReading refused(std::string_view interval, const std::string& why) {
  IntervalReading reading;
  reading.refusal = "the interval " + quoted(interval) + " would not be read as written: " + why;
  return reading;
}

}  // namespace

IntervalReading readIntervalStrictly(std::string_view interval) {
  if (interval.empty())
    return refused(interval, "it is empty, which the committer reads as no pause at all");
  if (holdsWhiteSpace(interval))
    return refused(interval, "it holds white space");
  IntervalReading reading;
  for (std::string_view part : splitAt(interval, '_')) {
    if (std::optional<std::string> why = partRefusal(part))
      return refused(interval, *why);
    // The part has passed partRefusal, so its count is not empty and its unit is in the table; the
    // lookup below relies on that.
    const PartShape shape = shapeOf(part);
    // At most 32767 × 31,536,000,000 per part: only the sum can go beyond the longest pause.
    const std::int64_t partMilliseconds =
        readCount(shape.count) * timeUnits.find(shape.unit)->second;
    // Subtracting from the limit avoids overflowing the sum. One part can be enough to go beyond
    // it: 292y is 9,208,512,000,000 ms and fits under 9,223,372,036,854, but 293y is
    // 9,240,048,000,000 and is refused.
    if (partMilliseconds > kLongestPauseMilliseconds - reading.milliseconds)
      return refused(interval, "it is longer than the longest pause the committer can take");
    reading.milliseconds += partMilliseconds;
  }
  return reading;
}

std::string intervalInUse(std::string_view interval, std::int64_t milliseconds) {
  std::string seconds = std::to_string(milliseconds / 1000);
  if (const std::int64_t fraction = milliseconds % 1000; fraction != 0) {
    // Adding 1000 and dropping the first digit keeps leading zeros: 1005 ms leaves the fraction 5,
    // then "1005", then "005", so "1.005 s". Trailing zeros go next, turning "500" into "5"; as
    // the fraction is not zero, a digit always remains.
    std::string digits = std::to_string(fraction + 1000).substr(1);
    digits.erase(digits.find_last_not_of('0') + 1);
    seconds += "." + digits;
  }
  return std::string(interval) + " (" + seconds + " s)";
}

}  // namespace scancommit
