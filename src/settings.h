#pragma once

// The two settings, read from the environment once at start-up.

#include <cstdint>
#include <string>
#include <string_view>

namespace scancommit {

// The normalised directory of the working tree. Set once during start-up, read-only afterwards.
extern std::string ROOT;

// The variable's value, unchanged, when it is present (also when empty); `def` when it is absent.
std::string getEnv(std::string_view key, std::string_view def);

// White space trimmed from both ends, the system's separator turned into '/', then cleaned.
std::string normaliseRoot(std::string_view value, char pathSeparator);

// Milliseconds to nanoseconds; an interval beyond the signed 64-bit range stays at the largest.
std::int64_t millisecondsToNanoseconds(std::int64_t milliseconds);

}  // namespace scancommit
