#pragma once

// The Task Scheduler definition of a repository's task, as the XML text that Task Scheduler takes
// and gives back, built and read as plain text so that its rules are testable on any host. The
// task runs the launcher (scancommit-task.exe) for one repository at the user's log-on, for as long
// as it runs, on battery too, one instance at a time, and again a minute after a failure.

#include <optional>
#include <string>
#include <string_view>

#include "failure.h"
#include "task_log_bounds.h"

namespace scancommit {

// The Task Scheduler folder that holds the tasks of this program.
inline constexpr std::string_view kTaskFolder = "\\scancommit";

// How often, and how many minutes apart, Task Scheduler starts a failed task again.
inline constexpr int kTaskRestartCount = 3;

struct TaskDefinition {
  std::string launcher;                 // the full path of scancommit-task.exe
  std::string repository;               // the launcher's REPOSITORY: a full path
  std::optional<std::string> interval;  // the launcher's INTERVAL; absent: the committer's default
  std::string userId;                   // the account whose log-on starts the task, DOMAIN\user
};

struct DefinitionText {
  std::string xml;  // when there is no failure
  std::optional<Failure> failure;
};

// The definition's XML, with the launcher's options for `logBounds` where they are not the
// defaults. Refused: a value with a control character, which XML 1.0 cannot hold.
DefinitionText taskDefinitionXml(const TaskDefinition& definition,
                                 const TaskLogBounds& logBounds = {});

// What a task runs: the program and its command line after the program's name.
struct TaskAction {
  std::string command;
  std::string arguments;
};

// The first program action of a definition, with XML's character references resolved; nullopt
// when it has none. Reads what taskDefinitionXml writes and what Task Scheduler gives back for it,
// not XML at large.
std::optional<TaskAction> taskAction(std::string_view xml);

}  // namespace scancommit
