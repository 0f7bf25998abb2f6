#include "task_listing.h"

#include <cstdint>

#include "task_arguments.h"
#include "task_definition.h"
#include "windows_command_line.h"

namespace scancommit {

namespace {

std::string stateText(TaskState state) {
  switch (state) {
    case TaskState::disabled:
      return "disabled";
    case TaskState::queued:
      return "queued";
    case TaskState::ready:
      return "ready";
    case TaskState::running:
      return "running";
    case TaskState::unknown:
      break;
  }
  return "unknown";
}

std::string hexadecimal(std::uint32_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string digits(8, '0');
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, value >>= 4)
    *digit = kDigits[value & 0xF];
  return "0x" + digits;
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
  return hexadecimal(code);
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
               : TaskArguments{{}, Failure{"its definition runs no program"}};
    if (read.failure) {
      listing += "  not runnable:  " + read.failure->message + "\n";
    } else {
      listing += "  repository:    " + read.settings.repository + "\n";
      listing +=
          "  interval:      " + read.settings.interval.value_or("1m (the committer's default)") +
          "\n";
    }
    listing += "  state:         " + stateText(task.state) + "\n";
    listing += "  last result:   " + lastResultText(task.lastResult) + "\n";
    if (!read.failure)
      listing += "  log:           " + read.settings.logFile + "\n";
  }
  return listing;
}

}  // namespace scancommit
