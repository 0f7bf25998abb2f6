#include "task_listing.h"

#include <cstdint>

#include "interval.h"
#include "task_arguments.h"
#include "task_definition.h"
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
  // Exit codes of the launcher and the committer are small; anything else is an HRESULT or an
  // exception code, which are read in hexadecimal.
  if (code < 0x10000u)
    return std::to_string(code);
  return "0x" + hexadecimal(code, 8, LetterCase::Upper);
}

std::string intervalShown(const std::optional<std::string>& interval) {
  return interval.value_or(std::string(kDefaultInterval) + " (the committer's default)");
}

std::string taskListing(const std::vector<RegisteredTask>& tasks,
                        const std::optional<std::string>& localAppData) {
  if (tasks.empty())
    return "No tasks are registered.\n";
  std::string listing;
  for (const RegisteredTask& task : tasks) {
    if (!listing.empty())
      listing += "\n";
    listing += task.path + "\n";
    const std::optional<TaskAction> action = taskAction(task.xml);
    const TaskArguments read =
        action ? readTaskArguments(splitWindowsArguments(action->arguments), localAppData)
               : TaskArguments{{}, Failure{"its definition runs no program"}, std::nullopt};
    const std::optional<Failure>& refusal = read.failure ? read.failure : read.intervalRefusal;
    if (refusal) {
      listing += "  not runnable:  " + refusal->message + "\n";
    } else {
      listing += "  repository:    " + read.settings.repository + "\n";
      listing += "  interval:      " + intervalShown(read.settings.interval) + "\n";
    }
    listing += "  state:         " + stateText(task.state) + "\n";
    listing += "  last result:   " + lastResultText(task.lastResult) + "\n";
    if (!refusal)
      listing += "  log:           " + read.settings.logFile + "\n";
  }
  return listing;
}

}  // namespace scancommit
