#pragma once

// The command line of the Task Scheduler launcher (scancommit-task.exe), read as text so that its
// rules are testable on any host:
//
//   scancommit-task REPOSITORY [INTERVAL [LOGFILE]]
//
// An empty INTERVAL or LOGFILE counts as left out, so that a LOGFILE can follow the default
// interval ("" in its place).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace scancommit {

struct TaskSettings {
  std::string repository;               // becomes ROOT, unchanged
  std::optional<std::string> interval;  // becomes SCAN_INTERVAL; absent: left as it is
  std::string logFile;                  // the log, appended to
};

struct TaskArguments {
  TaskSettings settings;  // when there is no failure
  std::optional<Failure> failure;
};

// The one-line usage text, naming the launcher as `program`.
std::string taskUsage(std::string_view program);

// Reads the arguments after the program name. `localAppData` is the value of LOCALAPPDATA, needed
// only when no LOGFILE is given: the log is then LOCALAPPDATA\scancommit\NAME.log.
TaskArguments readTaskArguments(const std::vector<std::string>& arguments,
                                const std::optional<std::string>& localAppData);

// The name of the default log file, without ".log": the repository's last folder name, trailing
// separators ignored, or "scancommit" when the path names no folder (a drive or its root, or only
// separators).
std::string taskLogName(std::string_view repository);

}  // namespace scancommit
