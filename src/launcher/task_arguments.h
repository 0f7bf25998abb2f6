#pragma once

// The command line of the Task Scheduler launcher (scancommit-task.exe), read as text so that its
// rules are testable on any host:
//
//   scancommit-task REPOSITORY [INTERVAL [LOGFILE]]
//
// An empty INTERVAL or LOGFILE counts as left out, so that a LOGFILE can follow the default
// interval ("" in its place).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace scancommit {

struct TaskSettings {
  std::string repository;                 // becomes ROOT, unchanged
  std::optional<std::string> interval;    // becomes SCAN_INTERVAL; absent: left as it is
  std::int64_t intervalMilliseconds = 0;  // with an interval: what the committer will wait
  std::string logFile;                    // the log, appended to
};

struct TaskArguments {
  TaskSettings settings;  // when there is no failure
  std::optional<Failure> failure;
  // An interval that the committer would read otherwise than written (interval_rule.h). The
  // settings are read all the same, so that the refusal can go into the log.
  std::optional<Failure> intervalRefusal;
};

// The one-line usage text, naming the launcher as `program`.
std::string taskUsage(std::string_view program);

// Reads the arguments after the program name. `localAppData` is the value of LOCALAPPDATA, needed
// only when no LOGFILE is given: the log is then LOCALAPPDATA\scancommit\ and taskLogName's name
// with ".log". Refused: an argument that holds a double quote: no Windows path can hold one, and
// the quote is what is left of a path written as "C:\My Notes\", whose last backslash made the
// closing quote part of the argument. An INTERVAL that the committer would not read as written
// (an explicit zero such as "0s" reads) is refused apart, in intervalRefusal.
TaskArguments readTaskArguments(const std::vector<std::string>& arguments,
                                const std::optional<std::string>& localAppData);

// The name of the default log file, without ".log": the last folder name of the repository as the
// committer will use it (ROOT normalised by the Windows rules), or "scancommit" when that names no
// folder (a drive or its root); then "-" and eight hexadecimal digits of a hash of that whole
// path, letters A to Z in either case alike, so that two repositories with the same folder name
// get logs of their own.
std::string taskLogName(std::string_view repository);

// The folders of the log file's path that may have to be created, innermost first: every folder
// below the path's volume (a drive, a share, a device path), none of the volume itself.
std::vector<std::string> taskLogFolders(std::string_view logFile);

}  // namespace scancommit
