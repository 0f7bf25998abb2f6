#pragma once

// The command line of the Task Scheduler launcher (scancommit-task.exe), read as text so that its
// rules are testable on any host:
//
//   scancommit-task REPOSITORY [INTERVAL [LOGFILE]] [--log-max-size SIZE] [--log-max-files COUNT]
//
// The options may stand anywhere (task_log_bounds.h). An empty INTERVAL or LOGFILE counts as left
// out, so that a LOGFILE can follow the default interval ("" in its place).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "task_log_bounds.h"

namespace scancommit {

// How a repository with blanks is written, said where its path was split into several arguments.
inline constexpr std::string_view kBlanksHint =
    "A repository with blanks goes in double quotes: \"C:\\My Notes\".";

// A repository as its task, its launcher's mark and its default log are named after it: the final
// path of its folder as the system reports it (long names, links followed), in the Windows
// spelling without a device prefix, and the same path in the system's one case folding, for every
// letter, so that each spelling of one folder gives one name.
struct RepositoryIdentity {
  std::string path;
  std::string folded;
};

// The name of a repository's task and of its default log, from its identity.
using TaskNamer = std::function<std::string(const std::string& repository)>;

struct TaskSettings {
  std::string repository;                 // becomes ROOT, unchanged
  std::optional<std::string> interval;    // becomes SCAN_INTERVAL; absent: left as it is
  std::int64_t intervalMilliseconds = 0;  // with an interval: what the committer will wait
  std::string logFile;                    // the log, appended to
  TaskLogBounds logBounds;                // how far it grows, and how many older files stay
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

// The usage text and what the launcher does, for /? and its like (no line end at its end).
std::string taskHelp(std::string_view program);

// Reads the arguments after the program name. `localAppData` is the value of LOCALAPPDATA, needed
// only when no LOGFILE is given: the log is then LOCALAPPDATA\scancommit\ and the name that
// `taskNameOf` gives the repository, with ".log". Refused: an argument that holds a double quote:
// no Windows path can hold one, and the quote is what is left of a path written as "C:\My Notes\",
// whose last backslash made the closing quote part of the argument. An INTERVAL that the committer
// would not read as written (an explicit zero such as "0s" reads) is refused apart, in
// intervalRefusal.
TaskArguments readTaskArguments(const std::vector<std::string>& arguments,
                                const std::optional<std::string>& localAppData,
                                const TaskNamer& taskNameOf);

// Why `arguments`, the launcher's or a repository given to the set-up, cannot be used as they
// stand: one holds a double quote (see readTaskArguments); nullopt when none does.
std::optional<Failure> argumentQuoteFailure(const std::vector<std::string>& arguments);

// The most characters of the folder's name that a task's name keeps: the rest of a long name is
// left out, so that the log's name (with the hash and ".log") stays far below the system's limit
// of 255 for one name.
inline constexpr std::size_t kTaskNameFolderLength = 64;

// The name of a repository's task and of its default log file, without ".log": the last folder name
// of its path (normalised by the Windows rules), at most kTaskNameFolderLength characters of it, or
// "scancommit" when the path names no folder (a drive or its root); then "-" and eight hexadecimal
// digits of a hash of the whole folded path, so that two repositories with the same folder name get
// logs of their own. For a path of ASCII letters it is the name that earlierTaskLogName gives.
std::string taskLogName(const RepositoryIdentity& repository);

// The name that versions before this one gave the task of `fullPath`, the full path as it was
// typed: the whole last folder name, and the hash with only the letters A to Z folded. `remove`
// finds such a task, and `register` replaces it.
std::string earlierTaskLogName(std::string_view fullPath);

// The path without the prefix of a device path, in the spelling of the drive or share it names:
// "\\?\C:\x" and "\\.\C:\x" are "C:\x", "\\?\UNC\server\share\x" is "\\server\share\x". Any
// other path stays as it is.
std::string withoutDevicePrefix(std::string_view path);

// The folders of the log file's path that may have to be created, innermost first: every folder
// below the path's volume (a drive, a share, a device path), none of the volume itself.
std::vector<std::string> taskLogFolders(std::string_view logFile);

}  // namespace scancommit
