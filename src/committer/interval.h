#pragma once

// The interval expression language of SCAN_INTERVAL: parts separated by '_', each a count and a
// unit, such as 1h_30m. Lenient: a part it cannot read is reported and left out of the total.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "character_run.h"

namespace scancommit {

// The interval when SCAN_INTERVAL is not set.
inline constexpr std::string_view kDefaultInterval = "1m";

// The names timeUnits, valueRegex and unitRegex are the ones the program's design gives them;
// neither of the two "regexes" is a regular expression, each is a run of one character class.

// Milliseconds per unit. Case matters: "m" is a minute, "M" thirty days.
extern const std::map<std::string, std::int64_t, std::less<>> timeUnits;
// The count of a part: its first run of ASCII digits.
extern const CharacterRun valueRegex;
// The unit of a part: its first run of ASCII letters.
extern const CharacterRun unitRegex;

// Counts above this read as this.
inline constexpr std::int64_t kLargestCount = 32767;

// Reads a non-empty run of ASCII digits in base 10, limited to kLargestCount.
std::int64_t readCount(std::string_view digits);

// The interval in milliseconds, zero or more. Reports every part on the console log. A total
// beyond the signed 64-bit range stays at the largest value instead of wrapping.
std::int64_t parseDuration(std::string_view date);

}  // namespace scancommit
