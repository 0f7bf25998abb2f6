/*
 * Turns the launcher's argument list into either settings or a failure, working on text alone: no
 * path is looked up on disk. When no log file is given, its path is built from the local data
 * folder and the repository's last folder name.
 */
#include "task_arguments.h"

namespace scancommit {

namespace {

constexpr std::string_view kSeparators = "\\/";

}  // namespace

std::string taskUsage(std::string_view program) {
  return "usage: " + std::string(program) + " REPOSITORY [INTERVAL [LOGFILE]]";
}

std::string taskLogName(std::string_view repository) {
  const std::size_t end = repository.find_last_not_of(kSeparators);
  // Reached for an empty path as well as for one made only of separators.
  if (end == std::string_view::npos)
    return "scancommit";
  std::string_view trimmed = repository.substr(0, end + 1);
  // "C:\work\notes\" has been trimmed to "C:\work\notes" by now, which gives "notes".
  const std::size_t separator = trimmed.find_last_of(kSeparators);
  std::string_view name =
      separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1);
  // "D:" alone names the drive's current folder, "D:notes" a folder below it.
  if (name.size() >= 2 && name[1] == ':')
    name.remove_prefix(2);
  // "D:\" ends up empty here: trimmed to "D:", then stripped of its drive prefix.
  if (name.empty() || name == "." || name == "..")
    return "scancommit";
  return std::string(name);
}

TaskArguments readTaskArguments(const std::vector<std::string>& arguments,
                                const std::optional<std::string>& localAppData) {
  TaskArguments result;
  if (arguments.empty() || arguments.size() > 3 || arguments[0].empty()) {
    result.failure = Failure{"expected a repository, optionally an interval and a log file"};
    return result;
  }
  TaskSettings& settings = result.settings;
  settings.repository = arguments[0];
  if (arguments.size() > 1 && !arguments[1].empty())
    settings.interval = arguments[1];
  if (arguments.size() > 2 && !arguments[2].empty()) {
    settings.logFile = arguments[2];
    return result;
  }
  if (!localAppData || localAppData->empty()) {
    // The repository and interval are already filled in at this point, so a caller must test
    // failure before using settings.
    result.failure = Failure{"LOCALAPPDATA is not set: name the log file as third argument"};
    return result;
  }
  std::string folder = *localAppData;
  // The check above rules out an empty folder, so size() - 1 cannot wrap around.
  if (folder.find_last_of(kSeparators) != folder.size() - 1)
    folder += '\\';
  settings.logFile = folder + "scancommit\\" + taskLogName(settings.repository) + ".log";
  return result;
}

}  // namespace scancommit
