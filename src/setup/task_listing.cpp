#include "task_listing.h"

#include <cstdint>

#include "interval.h"
#include "launcher_exit_codes.h"
#include "task_arguments.h"
#include "task_definition.h"
#include "task_health.h"
#include "text.h"
#include "windows_command_line.h"

namespace scancommit {

namespace {

std::string stateText(TaskState state) {
  switch (state) {
    case TaskState::Disabled:
      return "disabled";
    case TaskState::Queued:
      return "queued";
    case TaskState::Ready:
      return "ready";
    case TaskState::Running:
      return "running";
    case TaskState::Unknown:
      break;
  }
  return "unknown";
}

}  // namespace

std::string lastResultText(std::int32_t result) {
  const auto code = static_cast<std::uint32_t>(result);
  switch (code) {
    case 0x00041300u:
      return "ready to run (0x00041300)";
    case 0x00041301u:
      return "running (0x00041301)";
    case 0x00041303u:
      return "has not run yet (0x00041303)";
    case 0x00041306u:
      return "ended by a user (0x00041306)";
    case 0xC000013Au:
      return "ended by Ctrl+C or log-off (0xC000013A)";
    default:
      break;
  }
  if (code == static_cast<std::uint32_t>(kLauncherRepositoryTaken))
    return std::to_string(code) + " (another launcher runs this repository)";
  // Exit codes of the launcher and the committer are small; anything else is an HRESULT or an
  // exception code, which are read in hexadecimal.
  if (code < 0x10000u)
    return std::to_string(code);
  return "0x" + hexadecimal(code, 8, LetterCase::Upper);
}

std::string intervalShown(const std::optional<std::string>& interval) {
  return interval.value_or(std::string(kDefaultInterval) + " (the committer's default)");
}

CommitterState committerOf(const RegisteredTask& task) {
  if (task.launcherRuns)
    return CommitterState::Running;
  switch (task.state) {
    case TaskState::Running:
      return CommitterState::Running;
    case TaskState::Disabled:
    case TaskState::Queued:
    case TaskState::Ready:
      return CommitterState::NotRunning;
    case TaskState::Unknown:
      break;
  }
  return CommitterState::Unknown;
}

TaskShown showTask(const RegisteredTask& task, const std::optional<std::string>& localAppData,
                   const TaskLogReader& readLog, const std::optional<std::string>& repository) {
  std::string text = task.path + "\n";
  const std::optional<TaskAction> action = taskAction(task.xml);
  const TaskArguments read =
      action ? readTaskArguments(splitWindowsArguments(action->arguments), localAppData)
             : TaskArguments{{}, Failure{"its definition runs no program"}};
  std::optional<std::string> logFile;
  if (read.failure) {
    text += "  not runnable:  " + read.failure->message + "\n";
    // A launcher of the task that runs all the same (started before the definition changed, or
    // by hand) writes the log that the set-up's definition names for the repository: its default.
    const TaskArguments byDefault =
        repository ? readTaskArguments({*repository}, localAppData) : TaskArguments{};
    if (task.launcherRuns && repository && !byDefault.failure)
      logFile = byDefault.settings.logFile;
  } else {
    text += "  repository:    " + read.settings.repository + "\n";
    text += "  interval:      " + intervalShown(read.settings.interval) + "\n";
    logFile = read.settings.logFile;
  }
  text += "  state:         " + stateText(task.state) + "\n";
  const HealthReport health =
      logFile ? taskHealth(*logFile, committerOf(task), readLog) : notRunnableHealth();
  text += taskHealthText(health);
  text += "  last result:   " + lastResultText(task.lastResult) + "\n";
  if (logFile)
    text += "  log:           " + *logFile + "\n";
  if (!read.failure)
    text += "                 " + logBoundsText(read.settings.logBounds) + "\n";
  return TaskShown{text, health.verdict};
}

std::string taskListing(const std::vector<RegisteredTask>& tasks,
                        const std::optional<std::string>& localAppData,
                        const TaskLogReader& readLog) {
  if (tasks.empty())
    return "No tasks are registered.\n";
  std::string listing;
  for (const RegisteredTask& task : tasks) {
    if (!listing.empty())
      listing += "\n";
    listing += showTask(task, localAppData, readLog).text;
  }
  return listing;
}

}  // namespace scancommit
