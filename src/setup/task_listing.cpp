/*
 * Builds the text block that shows one registered task, and joins such blocks into a listing.
 * showTask takes the action out of the task's XML, reads its arguments as the launcher would, and
 * from that decides which log, if any, the health is read from. The state and the last result come
 * from Task Scheduler's record and are shown whether or not the arguments are accepted. Nothing
 * here touches the system: the log arrives through the caller's reader, and the verdict goes back
 * beside the text.
 */
#include "task_listing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "interval.h"
#include "launcher_exit_codes.h"
#include "task_arguments.h"
#include "task_definition.h"
#include "task_health.h"
#include "text.h"
#include "windows_command_line.h"

namespace scancommit {

namespace {

// The switch has no default: a number outside the enum, which a cast from Task Scheduler's value
// could bring, falls through to "unknown" like Unknown itself.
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
  // The conversion keeps the bits, so a negative HRESULT matches the unsigned codes of the table:
  // -2147024894 becomes 0x80070002.
  const auto code = static_cast<std::uint32_t>(result);
  struct Named {
    std::uint32_t code;
    std::string_view words;
  };
  // The launcher's own exit codes, Task Scheduler's own codes (SCHED_S_ and SCHED_E_), and the
  // system's that a task's last result shows most often.
  static constexpr std::array kNamed = {
      Named{0, "ended normally"},
      Named{kLauncherStartFailure, "the launcher could not start the committer; its log says why"},
      Named{kLauncherUsageFailure, "the launcher refused the task's arguments; its log says why"},
      Named{kLauncherRepositoryTaken, "another launcher runs this repository"},
      Named{kLauncherIntervalRefused, "the launcher refused the task's interval; its log says why"},
      Named{0x00041300u, "ready to run"},
      Named{0x00041301u, "running"},
      Named{0x00041302u, "disabled"},
      Named{0x00041303u, "has not run yet"},
      Named{0x00041304u, "no more runs scheduled"},
      Named{0x00041305u, "not scheduled"},
      Named{0x00041306u, "ended by a user"},
      Named{0x00041307u, "has no valid triggers"},
      Named{0x00041325u, "queued: Task Scheduler has asked it to run"},
      Named{0x8004130Fu, "Task Scheduler has no account information for it"},
      Named{0x80041315u, "Task Scheduler's service is not running"},
      Named{0x8004131Fu, "not started: an instance of it is already running"},
      Named{0x80070002u, "the launcher cannot be found: the program was moved or removed"},
      Named{0x80070003u, "a folder of the launcher's path cannot be found"},
      Named{0x80070005u, "access denied"},
      Named{0x800704DDu, "the user was not logged on"},
      Named{0x800710E0u, "refused by an administrator's rule or by the system"},
      Named{0xC0000005u, "the program crashed (access violation)"},
      Named{0xC00000FDu, "the program crashed (stack overflow)"},
      Named{0xC0000142u, "the program could not start (a library failed to initialise)"},
      Named{0xC000013Au, "ended by Ctrl+C or log-off"},
  };
  const auto named = std::find_if(kNamed.begin(), kNamed.end(),
                                  [code](const Named& entry) { return entry.code == code; });
  // Exit codes of the launcher and the committer are small; anything else is an HRESULT or an
  // exception code, which are read in hexadecimal.
  const std::string number =
      code < 0x10000u ? std::to_string(code) : "0x" + hexadecimal(code, 8, LetterCase::Upper);
  // The table comes before the general rules below, so 0xC000013A reads as ended by Ctrl+C or
  // log-off and not as a crash.
  if (named != kNamed.end())
    return std::string(named->words) + " (" + number + ")";
  if (code < 0x10000u)
    return "ended with exit code " + number;
  // A high half of 0x8007 marks an HRESULT that wraps a Win32 error in its low half: 0x80070020
  // gives "failed with system error 32 (0x80070020)".
  if ((code & 0xFFFF0000u) == 0x80070000u)
    return "failed with system error " + std::to_string(code & 0xFFFFu) + " (" + number + ")";
  // The leading digit C is the error severity of an NTSTATUS, the form in which an unhandled
  // exception ends a process.
  if ((code & 0xF0000000u) == 0xC0000000u)
    return "the program crashed (" + number + ")";
  return "failed (" + number + ")";
}

std::string intervalShown(const std::optional<std::string>& interval) {
  return interval.value_or(std::string(kDefaultInterval) + " (the committer's default)");
}

// A launcher that is seen to run outweighs the state: one started by hand runs while Task
// Scheduler still says Ready. An unknown state stays Unknown, so that it is not reported as a
// committer that stands still.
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
                   const TaskLogReader& readLog, const TaskNamer& taskNameOf,
                   const std::optional<std::string>& repository) {
  std::string text = task.path + "\n";
  const std::optional<TaskAction> action = taskAction(task.xml);
  // A definition without an action gets a failure of its own, so the lines below handle it like
  // arguments that the launcher refuses.
  const TaskArguments read =
      action ? readTaskArguments(splitWindowsArguments(action->arguments), localAppData, taskNameOf)
             : TaskArguments{{}, Failure{"its definition runs no program"}, std::nullopt};
  // Either refusal makes the task not runnable, but the two are kept apart: after a refused
  // interval the settings still name a log, after a failure they are not used. The reference
  // points into `read`, which outlives it.
  const std::optional<Failure>& refusal = read.failure ? read.failure : read.intervalRefusal;
  std::optional<std::string> logFile;
  if (refusal) {
    text += "  not runnable:  " + refusal->message + "\n";
  } else {
    text += "  repository:    " + read.settings.repository + "\n";
    text += "  interval:      " + intervalShown(read.settings.interval) + "\n";
  }
  if (!read.failure) {
    // A refused interval is written into the log the action names, as the launcher refuses it.
    logFile = read.settings.logFile;
  } else if (task.launcherRuns && repository) {
    // A launcher of the task that runs all the same (started before the definition changed, or
    // by hand) writes the log that the set-up's definition names for the repository: its default.
    const TaskArguments byDefault = readTaskArguments({*repository}, localAppData, taskNameOf);
    if (!byDefault.failure)
      logFile = byDefault.settings.logFile;
  }
  text += "  state:         " + stateText(task.state) + "\n";
  // Without a log to read there is no evidence to judge, so the fixed report is shown; logFile is
  // set for a refused interval too, and the health then comes from that log.
  const HealthReport health =
      logFile ? taskHealth(*logFile, committerOf(task), readLog) : notRunnableHealth();
  text += taskHealthText(health);
  text += "  last result:   " + lastResultText(task.lastResult) + "\n";
  if (logFile)
    text += "  log:           " + *logFile + "\n";
  // Bounds are shown for a runnable task alone. After a refusal the log's path may stand above
  // without them, since `read` need not describe the launcher that writes it.
  if (!refusal)
    text += "                 " + logBoundsText(read.settings.logBounds) + "\n";
  return TaskShown{text, health.verdict};
}

std::string taskListing(const std::vector<RegisteredTask>& tasks,
                        const std::optional<std::string>& localAppData,
                        const TaskLogReader& readLog, const TaskNamer& taskNameOf) {
  if (tasks.empty())
    return "No tasks are registered.\n";
  std::string listing;
  for (const RegisteredTask& task : tasks) {
    if (!listing.empty())
      listing += "\n";
    // No repository is passed, so a task whose arguments fail to read shows as not committing here
    // even while a launcher of it runs; the default log is looked up when the caller names the
    // repository.
    listing += showTask(task, localAppData, readLog, taskNameOf).text;
  }
  return listing;
}

}  // namespace scancommit
