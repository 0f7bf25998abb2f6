#pragma once

// A task's health as the set-up shows it, under the task's state in `list` and alone in `status`:
// the log's end read by the committer's health reader and worded by its report, with the state of
// the task's launcher as the committer's. Plain text in and out, testable on any host; the reading
// of the log itself is the caller's (task_log_tail_win32.h on Windows).

#include <functional>
#include <optional>
#include <string>

#include "health_report.h"
#include "log_health.h"

namespace scancommit {

// The end of a task's log as it was read.
struct TaskLogTail {
  std::string text;                     // runs to the log's end; empty for a log not written yet
  LogStart start = LogStart::Included;  // Cut where the text begins after the log's beginning
  std::optional<std::string> failure;   // why the log could not be read, in one line
};

// Reads the end of the log at a path.
using TaskLogReader = std::function<TaskLogTail(const std::string& logFile)>;

// The health of a task whose launcher writes `logFile`, and whose committer runs or not as
// `committer` says.
HealthReport taskHealth(const std::string& logFile, CommitterState committer,
                        const TaskLogReader& readLog);

// The health of a task that cannot run as it is defined (the listing says why).
HealthReport notRunnableHealth();

// The report's lines as the set-up's listing shows them: "  health:" and the summary, then each
// line below it, in the listing's column of values.
std::string taskHealthText(const HealthReport& report);

}  // namespace scancommit
