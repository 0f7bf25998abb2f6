#include "interval.h"

#include <limits>
#include <vector>

#include "console_log.h"
#include "text.h"

namespace scancommit {

// Built before the program's entry runs, in this order.
const std::map<std::string, std::int64_t, std::less<>> timeUnits = {
    {"ms", 1LL},         {"s", 1'000LL},         {"m", 60'000LL},         {"h", 3'600'000LL},
    {"d", 86'400'000LL}, {"M", 2'592'000'000LL}, {"y", 31'536'000'000LL},
};
const CharacterRun valueRegex(isAsciiDigit);
const CharacterRun unitRegex(isAsciiLetter);

std::int64_t readCount(std::string_view digits) {
  const std::size_t firstSignificant = digits.find_first_not_of('0');
  if (firstSignificant == std::string_view::npos) {
    return 0;
  }
  digits.remove_prefix(firstSignificant);
  // Six or more significant digits are above the limit whatever they are.
  if (digits.size() > 5) {
    return kLargestCount;
  }
  std::int64_t count = 0;
  for (char digit : digits) {
    count = count * 10 + (digit - '0');
  }
  return count > kLargestCount ? kLargestCount : count;
}

namespace {

// One part of an expression, trimmed, and what the language reads in it.
struct PartReading {
  std::string_view part;
  std::string_view value;                          // empty when the part has no count
  std::string_view unit;                           // empty when the part has no unit
  const std::int64_t* unitMilliseconds = nullptr;  // null when the unit is not in the table
};

std::vector<PartReading> readParts(std::string_view date) {
  std::vector<PartReading> readings;
  for (std::string_view rawPart : splitAt(trimWhiteSpace(date), '_')) {
    PartReading reading;
    reading.part = trimWhiteSpace(rawPart);
    reading.value = valueRegex.find(reading.part);
    reading.unit = unitRegex.find(reading.part);
    const auto unitEntry = timeUnits.find(reading.unit);
    if (unitEntry != timeUnits.end())
      reading.unitMilliseconds = &unitEntry->second;
    readings.push_back(reading);
  }
  return readings;
}

std::int64_t addSaturating(std::int64_t total, std::int64_t addend) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  return addend > kLargest - total ? kLargest : total + addend;
}

}  // namespace

std::int64_t parseDuration(std::string_view date) {
  std::int64_t milliseconds = 0;
  for (const auto& [part, value, unit, unitMilliseconds] : readParts(date)) {
    consoleLog.writeFormatted("Parsing date part: %s\n", {part});

    if (value.empty() || unit.empty()) {
      consoleLog.writeJoined({"Invalid date part: " + std::string(part)});
      continue;
    }
    if (unitMilliseconds == nullptr) {
      consoleLog.writeJoined({"Invalid date unit: " + std::string(unit)});
      continue;
    }
    consoleLog.writeFormatted("Part %s parsed as: Value: %s, Unit: %s\n", {part, value, unit});

    // At most 32767 × 31,536,000,000: no single part can overflow, only the sum.
    const std::int64_t valueMs = readCount(value) * *unitMilliseconds;
    milliseconds = addSaturating(milliseconds, valueMs);
    consoleLog.writeFormatted("Adding %dms to duration, now: %d\n", {valueMs, milliseconds});
  }
  return milliseconds;
}

}  // namespace scancommit
