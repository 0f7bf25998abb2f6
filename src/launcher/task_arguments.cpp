#include "task_arguments.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "clean_path.h"
#include "interval_rule.h"
#include "settings.h"
#include "text.h"

namespace scancommit {

namespace {

constexpr std::string_view kSeparators = "\\/";
constexpr std::array<std::string_view, 3> kArgumentNames = {"REPOSITORY", "INTERVAL", "LOGFILE"};

// 32-bit FNV-1a: short, stable across builds and systems, and plenty to tell apart the few
// repositories of one user that share a folder name.
std::uint32_t pathHash(std::string_view path) {
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(toAsciiLower(c));
    hash *= 16777619u;
  }
  return hash;
}

std::optional<Failure> quoteFailure(const std::vector<std::string>& arguments) {
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index].find('"') == std::string::npos)
      continue;
    const std::string_view name =
        index < kArgumentNames.size() ? kArgumentNames[index] : "an argument";
    return Failure{
        std::string(name) +
        " holds a double quote, which no Windows path can hold: " + arguments[index] +
        "\r\nA backslash right before a closing quote, as in \"C:\\My Notes\\\", makes the quote "
        "part of the argument, along with what follows up to the next quote. Leave that "
        "backslash out (\"C:\\My Notes\"), or double it (\"D:\\\\\")."};
  }
  return std::nullopt;
}

// The committer reads an interval leniently, down to no pause at all; "C:\My Notes" unquoted would
// give it the interval "Notes", and a log that grows without bound.
std::optional<Failure> intervalFailure(std::string_view interval, std::int64_t& milliseconds) {
  const IntervalReading reading = readIntervalStrictly(interval);
  if (!reading.refusal) {
    milliseconds = reading.milliseconds;
    return std::nullopt;
  }
  return Failure{"INTERVAL refused: " + *reading.refusal +
                 "\r\nAn interval is parts of a count and a unit joined by '_', as in 90s, 5m or "
                 "1h_30m. A repository with blanks goes in double quotes: "
                 "\"C:\\My Notes\"."};
}

}  // namespace

std::string taskUsage(std::string_view program) {
  return "usage: " + std::string(program) + " REPOSITORY [INTERVAL [LOGFILE]]";
}

std::string taskLogName(std::string_view repository) {
  const std::string root = normaliseRoot(repository, windowsPathRules());
  const std::size_t volume = windowsVolumeLength(root);
  const std::size_t separator = root.find_last_of('/');
  std::string_view name = root;
  name.remove_prefix(separator == std::string::npos || separator < volume ? volume : separator + 1);
  if (name.empty() || name == "." || name == "..")
    name = "scancommit";
  return std::string(name) + "-" + hexadecimal(pathHash(root), 8, LetterCase::Lower);
}

std::vector<std::string> taskLogFolders(std::string_view logFile) {
  std::string slashed(logFile);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::size_t volume = windowsVolumeLength(slashed);
  std::vector<std::string> folders;
  std::size_t end = slashed.find_last_of('/');
  while (end != std::string::npos) {
    // A run of separators ends the folder before it.
    while (end > 0 && slashed[end - 1] == '/')
      --end;
    if (end <= volume)
      break;
    folders.emplace_back(logFile.substr(0, end));
    end = slashed.find_last_of('/', end - 1);
  }
  return folders;
}

TaskArguments readTaskArguments(const std::vector<std::string>& arguments,
                                const std::optional<std::string>& localAppData) {
  TaskArguments result;
  if (std::optional<Failure> quote = quoteFailure(arguments)) {
    result.failure = std::move(quote);
    return result;
  }
  if (arguments.empty() || arguments.size() > 3 || arguments[0].empty()) {
    result.failure = Failure{"expected a repository, optionally an interval and a log file"};
    return result;
  }
  TaskSettings& settings = result.settings;
  settings.repository = arguments[0];
  if (arguments.size() > 1 && !arguments[1].empty()) {
    settings.interval = arguments[1];
    result.intervalRefusal = intervalFailure(arguments[1], settings.intervalMilliseconds);
  }
  if (arguments.size() > 2 && !arguments[2].empty()) {
    settings.logFile = arguments[2];
    return result;
  }
  if (!localAppData || localAppData->empty()) {
    result.failure = Failure{"LOCALAPPDATA is not set: name the log file as third argument"};
    return result;
  }
  const std::size_t folderEnd = localAppData->find_last_not_of(kSeparators);
  const std::string folder = localAppData->substr(0, folderEnd + 1);
  settings.logFile = folder + "\\scancommit\\" + taskLogName(settings.repository) + ".log";
  return result;
}

}  // namespace scancommit
