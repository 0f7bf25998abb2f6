#pragma once

// The system's FILETIME as numbers: 100-nanosecond ticks since 1601-01-01 (UTC). Win32 only.

#include <windows.h>

#include <cstdint>

namespace scancommit::win32 {

inline constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;

// The ticks of a FILETIME as one number.
inline std::uint64_t fileTimeTicks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Nanoseconds from 1970-01-01 (UTC) to `time`.
inline std::int64_t nanosecondsSince1970(const FILETIME& time) {
  // The ticks from 1601-01-01, FILETIME's start, to 1970-01-01.
  constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;
  return (static_cast<std::int64_t>(fileTimeTicks(time)) - kTicksBefore1970) * 100;
}

}  // namespace scancommit::win32
