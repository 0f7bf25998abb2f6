#pragma once

// Operating-system services the program needs, apart from child processes (subprocess.h). One
// implementation per platform: platform_posix.cpp and platform_win32.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "clean_path.h"

namespace scancommit::platform {

// Sets up the process before anything is logged: on POSIX a write to a closed standard error must
// fail quietly instead of raising SIGPIPE, the exit codes of children must stay readable even when
// SIGCHLD was left ignored by whoever started the program, and descriptors 0 to 2 must be open so
// that no pipe ever lands on them. Installs no handling for interrupt or termination requests.
void prepareProcess();

// A variable's value by the system's rule for names (exact on POSIX, case-blind on Windows);
// nullopt when the variable is absent, an empty text when it is present but empty. UTF-8.
std::optional<std::string> environmentVariable(std::string_view name);

// Removes the variable from this process's environment, and so from that of every child it starts
// from now on; on Windows every spelling of the name. nullopt once it is gone, the system's own
// text when the system refused.
std::optional<std::string> removeEnvironmentVariable(std::string_view name);

// How the system writes paths: posixPathRules() or windowsPathRules().
PathRules pathRules();

// Wall-clock time in the configured local time zone (UTC when none can be determined).
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;       // cut, not rounded, from the clock's finer resolution
  int utcOffsetSeconds = 0;  // east of UTC is positive
};
LocalTime localNow();

// Blocks for the given nanoseconds on a monotonic clock; zero or less returns at once.
void pauseFor(std::int64_t nanoseconds);

// What a path names, following symbolic links. `modified` is the time of the last change of its
// content, on the wall clock in nanoseconds since 1970-01-01 UTC, when `kind` is neither Missing
// nor Unknown.
struct FileStatus {
  enum class Kind {
    Missing,  // nothing is there (or a directory on the way is missing or no directory)
    File,
    Directory,
    Other,    // a device, a pipe or a socket
    Unknown,  // the system could not examine it (no permission on the way, an I/O error)
  };
  Kind kind = Kind::Missing;
  std::int64_t modified = 0;
};
FileStatus fileStatus(const std::string& path);

// The content of a small file: nullopt when it cannot be opened or read, or holds more than
// `largest` bytes.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest);

// Removes the file. nullopt once it is gone, the system's own text when the system refused.
std::optional<std::string> removeFile(const std::string& path);

// When the system last started, on the wall clock in nanoseconds since 1970-01-01 UTC (the clock
// of FileStatus::modified): the wall clock now less the time the system has been running, sleep
// included. nullopt when the system cannot tell.
std::optional<std::int64_t> lastBootTime();

// Writes the pieces, in order, as one entry to standard error: a single gather write where the
// system has one, continued after a partial write until everything is out. Returns false when a
// write failed (the rest of the entry is then dropped) or standard error is missing.
bool writeStandardError(std::span<const std::string_view> pieces);

}  // namespace scancommit::platform
