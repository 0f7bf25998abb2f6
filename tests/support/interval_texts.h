#pragma once

// The console log entries the interval parser writes, one builder per entry kind, each with its
// line end. The unit tests, the end-to-end tests and the interval fuzz target all spell the
// expected entries through these, so a text is written down in one place.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace scancommit::testing {

// Decimal digits of a value, written without the program's own formatting.
inline std::string intervalDecimal(std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

inline constexpr std::string_view kParsingEntryStart = "Parsing date part: ";

// Announces each part, trimmed, before it is read.
inline std::string parsingEntry(std::string_view part) {
  return std::string(kParsingEntryStart) + std::string(part) + "\n";
}

inline bool isParsingEntry(std::string_view entry) {
  return entry.starts_with(kParsingEntryStart);
}

// A part without a count or without a unit.
inline std::string invalidPartEntry(std::string_view part) {
  return "Invalid date part: " + std::string(part) + "\n";
}

// A part whose unit is not one of the known units.
inline std::string invalidUnitEntry(std::string_view unit) {
  return "Invalid date unit: " + std::string(unit) + "\n";
}

// An accepted part: the part, its count's digits and its unit.
inline std::string parsedEntry(std::string_view part, std::string_view value,
                               std::string_view unit) {
  return "Part " + std::string(part) + " parsed as: Value: " + std::string(value) +
         ", Unit: " + std::string(unit) + "\n";
}

// An accepted part's milliseconds and the running total after it.
inline std::string addingEntry(std::int64_t valueMs, std::int64_t total) {
  return "Adding " + intervalDecimal(valueMs) + "ms to duration, now: " + intervalDecimal(total) +
         "\n";
}

}  // namespace scancommit::testing
