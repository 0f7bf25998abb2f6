/*
 * Reads a setting from the environment or falls back to its default, brings a root path into one
 * slash-separated form, and converts milliseconds to nanoseconds.
 */
#include "settings.h"

#include <limits>

#include "clean_path.h"
#include "platform.h"
#include "text.h"

namespace scancommit {

std::string ROOT;

std::string getEnv(std::string_view key, std::string_view def) {
  if (std::optional<std::string> value = platform::environmentVariable(key)) {
    return *value;
  }
  return std::string(def);
}

std::string normaliseRoot(std::string_view value, const PathRules& rules) {
  return cleanPath(replaceAll(trimWhiteSpace(value), rules.separator, '/'), rules);
}

std::int64_t millisecondsToNanoseconds(std::int64_t milliseconds) {
  constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  // Compared by division because the product itself could overflow, which is undefined for signed
  // integers: 9,223,372,036,854 ms is still multiplied, one more gives the maximum.
  if (milliseconds > kLargest / kNanosecondsPerMillisecond) {
    return kLargest;
  }
  return milliseconds * kNanosecondsPerMillisecond;
}

}  // namespace scancommit
