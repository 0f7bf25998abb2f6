#pragma once

// The listing of the tasks that scancommit-setup registered, built from what Task Scheduler keeps
// of each (its definition, state and last result) and the end of each task's log as plain text,
// testable on any host.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "health_report.h"
#include "task_arguments.h"
#include "task_health.h"

namespace scancommit {

// Task Scheduler's TASK_STATE values.
enum class TaskState : int { Unknown = 0, Disabled = 1, Queued = 2, Ready = 3, Running = 4 };

struct RegisteredTask {
  std::string path;  // \scancommit\NAME
  std::string xml;   // its definition
  TaskState state = TaskState::Unknown;
  std::int32_t lastResult = 0;  // the launcher's exit code, or Task Scheduler's own HRESULT
  bool launcherRuns = false;    // a launcher of the task runs, started by Task Scheduler or not
};

// Whether the committer of `task` runs: its launcher runs, or Task Scheduler says it does.
CommitterState committerOf(const RegisteredTask& task);

// What the set-up shows of one task (a block of the listing, or the answer of status), and its
// health's verdict.
struct TaskShown {
  std::string text;
  HealthVerdict verdict = HealthVerdict::NothingKnown;
};

// The block of `task`: its path, then the repository, the interval, the state, the health from
// the end of the log (`readLog`), the last result and the log with its bounds, each on a line of
// its own, as the launcher reads its action's arguments with `localAppData` (the same user's
// LOCALAPPDATA) and names the log with `taskNameOf`. A definition whose action the launcher would
// not run as it stands says so in place of the repository; its health is then read from the
// default log of `repository` where that is given (status names the repository) and a launcher of
// the task runs, and is "not committing" otherwise.
TaskShown showTask(const RegisteredTask& task, const std::optional<std::string>& localAppData,
                   const TaskLogReader& readLog, const TaskNamer& taskNameOf,
                   const std::optional<std::string>& repository = std::nullopt);

// The blocks of showTask, one for each task, with an empty line between them; "No tasks are
// registered." for none.
std::string taskListing(const std::vector<RegisteredTask>& tasks,
                        const std::optional<std::string>& localAppData,
                        const TaskLogReader& readLog, const TaskNamer& taskNameOf);

// A task's interval as the listing and the registration show it: as given, or the committer's
// default, named as such, when none is.
std::string intervalShown(const std::optional<std::string>& interval);

// The last result as a person reads it: in words, then the code itself in parentheses, an exit code
// (below 0x10000) in decimal, an HRESULT or an exception code in hexadecimal. The launcher's own
// codes, Task Scheduler's own and the system's commonest have words of their own.
std::string lastResultText(std::int32_t result);

}  // namespace scancommit
