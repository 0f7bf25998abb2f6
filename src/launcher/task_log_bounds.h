#pragma once

// The bounds of a task's log: how large the current file may grow and how many older files are
// kept beside it, as the set-up's and the launcher's command lines write them, and the names of
// the files of one log. Portable, so that the rules are tested on any host.
//
// A log LOGFILE is the current file, LOGFILE itself, and up to `oldFiles` older ones: for
// NAME.log, NAME.1.log (the newest of them) to NAME.N.log (the oldest). The launcher rolls the
// files over between two entries, never inside one, when the next entry would take the current file
// past the cap; an entry larger than the cap gets a file of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"

namespace scancommit {

struct TaskLogBounds {
  std::uint64_t maxSize = std::uint64_t{10} * 1024 * 1024;  // bytes of the current file
  std::uint32_t oldFiles = 5;                               // older files kept beside it
};

// The options that set them, each followed by its value ("--log-max-size 10MiB") or joined to it
// by "=" ("--log-max-size=10MiB").
inline constexpr std::string_view kLogMaxSizeOption = "--log-max-size";
inline constexpr std::string_view kLogMaxFilesOption = "--log-max-files";

// The smallest and largest cap and count accepted: below a few entries a file would hold no
// pass, and more files than that would only hide that the cap is too small.
inline constexpr std::uint64_t kSmallestLogMaxSize = 1024;
inline constexpr std::uint64_t kLargestLogMaxSize = std::uint64_t{1024} * 1024 * 1024 * 1024;
inline constexpr std::uint32_t kLargestLogOldFiles = 1000;

struct LogSizeRead {
  std::uint64_t bytes = 0;  // when there is no failure
  std::optional<Failure> failure;
};

// A size as a count of bytes, or a count and one of the units KiB, MiB, GiB, TiB (powers of 1024):
// "65536", "64KiB", "10MiB". Refused: anything else, and a size outside the bounds above.
LogSizeRead readLogMaxSize(std::string_view text);

struct LogFilesRead {
  std::uint32_t count = 0;  // when there is no failure
  std::optional<Failure> failure;
};

// A count of old files, from 1 (the health reader reads across the current file and the one
// before it) to kLargestLogOldFiles.
LogFilesRead readLogMaxFiles(std::string_view text);

// A size as readLogMaxSize reads it, in the largest unit that holds it whole: "10MiB", "1536KiB",
// "1000".
std::string logSizeText(std::uint64_t bytes);

// The bounds as the listing shows them: "at most 10MiB a file, and 5 older files".
std::string logBoundsText(const TaskLogBounds& bounds);

struct LogBoundsOptions {
  std::vector<std::string> rest;  // the other arguments, in their order
  TaskLogBounds bounds;           // the defaults where an option is not given
  std::optional<Failure> failure;
};

// Takes the two options out of `arguments`, wherever they stand. Refused: an option without its
// value, one given twice, and a value that readLogMaxSize or readLogMaxFiles refuses. Any other
// argument, "--" or not, stays in `rest`.
LogBoundsOptions takeLogBoundsOptions(const std::vector<std::string>& arguments);

// The option's name and value as command-line arguments, for the bounds that differ from the
// defaults, in the order of the options above.
std::vector<std::string> logBoundsArguments(const TaskLogBounds& bounds);

// The file `age` of the log `logFile`: 0 is the current file, `logFile` itself; 1 the newest older
// one, and so on. ".log" (in any case) stays at the end: notes.log, notes.1.log, notes.2.log; a
// name without it gets the number at its end: notes.txt.1.
std::string taskLogFile(std::string_view logFile, std::uint32_t age);

// The two newest files of a log, the older first: what a reader of the log's end reads across, as
// one text, so that a roll a moment ago hides nothing. The older may not exist (yet).
std::vector<std::string> newestTaskLogFiles(std::string_view logFile);

// Whether the files roll over before an entry of `entrySize` bytes is written to a current file of
// `currentSize` bytes: when the entry would take it past `maxSize`, unless the file is empty (an
// entry larger than the cap then fills a file alone).
bool rollsBefore(std::uint64_t currentSize, std::uint64_t entrySize, std::uint64_t maxSize);

// The renames of one roll, in the order they are made: each older file below age `oldFiles` one
// age up, the oldest first, and the current file last, to age 1. The file of age `oldFiles` is
// replaced by the one below it, and so leaves the log; none for 0. The launcher gives the first
// age that has no file, up to the setting, so that only the files below a gap move.
std::vector<std::pair<std::string, std::string>> rollRenames(std::string_view logFile,
                                                             std::uint32_t oldFiles);

}  // namespace scancommit
