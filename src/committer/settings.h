#pragma once

// The settings from the environment, read once at start-up: ROOT, held here for the whole run,
// and the helpers that read, normalise and convert ROOT and SCAN_INTERVAL.

#include <cstdint>
#include <string>
#include <string_view>

#include "clean_path.h"

namespace scancommit {

// The normalised directory of the working tree. Set once during start-up, read-only afterwards.
// Named, as SCAN_INTERVAL in main(), after the variable it is read from.
extern std::string ROOT;

// The variable's value, unchanged, when it is present (also when empty); `def` when it is absent.
std::string getEnv(std::string_view key, std::string_view def);

// White space trimmed from both ends, the system's separator turned into '/', then cleaned by the
// system's rules (on Windows the volume is kept: a drive's root stays "C:/").
std::string normaliseRoot(std::string_view value, const PathRules& rules);

// Milliseconds to nanoseconds; an interval beyond the signed 64-bit range stays at the largest.
std::int64_t millisecondsToNanoseconds(std::int64_t milliseconds);

}  // namespace scancommit
