/*
 * Turns the launcher's arguments into settings, and repository paths into names, by work on text.
 * readTaskArguments takes the log options out first, then checks quotes and count, then fills in
 * the settings, and returns at the first failure; a refused interval does not stop it. The default
 * log's name comes from the callback passed in. The two naming functions share folderName and
 * pathHash, and both normalise the path before they call them.
 */
#include "task_arguments.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "clean_path.h"
#include "interval.h"
#include "interval_rule.h"
#include "settings.h"
#include "text.h"

namespace scancommit {

namespace {

constexpr std::string_view kSeparators = "\\/";
constexpr std::array<std::string_view, 3> kArgumentNames = {"REPOSITORY", "INTERVAL", "LOGFILE"};

// The last folder name of `root`, a path normalised by the Windows rules, or "scancommit" where it
// names none.
std::string folderName(const std::string& root) {
  const std::size_t volume = windowsVolumeLength(root);
  const std::size_t separator = root.find_last_of('/');
  std::string_view name = root;
  // A separator inside the volume is part of it, so the whole volume is cut off instead. In
  // "C:/Notes" the cut falls after the slash at index 2 and leaves "Notes".
  name.remove_prefix(separator == std::string::npos || separator < volume ? volume : separator + 1);
  if (name.empty() || name == "." || name == "..")
    name = "scancommit";
  return std::string(name);
}

// At most `count` characters from the start of `text`, UTF-8, never cut inside a character.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
    ++end;
    // Bytes of the form 10xxxxxx continue a character and are taken along with its first byte: a
    // count of 1 on "é" (C3 A9) gives an end of 2.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u)
      ++end;
  }
  return text.substr(0, end);
}

// 32-bit FNV-1a: short, stable across builds and systems, and plenty to tell apart the few
// repositories of one user that share a folder name.
std::uint32_t pathHash(std::string_view path) {
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    // The cast keeps bytes above 7F from being sign-extended into the upper bits of the hash where
    // char is signed. Lowering ASCII letters here lets an upper-case path and the same path as
    // typed hash alike when their letters are ASCII.
    hash ^= static_cast<unsigned char>(toAsciiLower(c));
    hash *= 16777619u;
  }
  return hash;
}

// The committer reads an interval leniently, down to no pause at all; "C:\My Notes" unquoted would
// give it the interval "Notes", and a log that grows without bound.
std::optional<Failure> intervalFailure(std::string_view interval, std::int64_t& milliseconds) {
  const IntervalReading reading = readIntervalStrictly(interval);
  if (!reading.refusal) {
    // Written only on success: after a refusal the caller's value stays as it was.
    milliseconds = reading.milliseconds;
    return std::nullopt;
  }
  return Failure{"INTERVAL refused: " + *reading.refusal +
                 "\r\nAn interval is parts of a count and a unit joined by '_', as in 90s, 5m or "
                 "1h_30m. " +
                 std::string(kBlanksHint)};
}

}  // namespace

std::optional<Failure> argumentQuoteFailure(const std::vector<std::string>& arguments) {
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (arguments[index].find('"') == std::string::npos)
      continue;
    // The check runs before the arguments are counted, so there may be more of them than names.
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

std::string taskUsage(std::string_view program) {
  return "usage: " + std::string(program) + " REPOSITORY [INTERVAL [LOGFILE]] [" +
         std::string(kLogMaxSizeOption) + " SIZE] [" + std::string(kLogMaxFilesOption) + " COUNT]";
}

std::string taskHelp(std::string_view program) {
  return taskUsage(program) +
         "\nRuns scancommit.exe, the program beside it, on the Git working tree REPOSITORY every "
         "INTERVAL (" +
         std::string(kDefaultInterval) +
         " when left out), as the task that scancommit-setup registers does, and appends what it "
         "writes to LOGFILE (by default %LOCALAPPDATA%\\scancommit\\ and the task's name with "
         ".log).\n--version prints the version.";
}

std::string taskLogName(const RepositoryIdentity& repository) {
  const std::string name = folderName(normaliseRoot(repository.path, windowsPathRules()));
  // The digits come from the whole folded path, so they also tell apart long folder names that are
  // cut to the same beginning. The readable part keeps the case of the unfolded path.
  return std::string(leadingCharacters(name, kTaskNameFolderLength)) + "-" +
         hexadecimal(pathHash(normaliseRoot(repository.folded, windowsPathRules())), 8,
                     LetterCase::Lower);
}

std::string earlierTaskLogName(std::string_view fullPath) {
  const std::string root = normaliseRoot(fullPath, windowsPathRules());
  // Neither the length limit nor the wider folding of taskLogName belongs here: the result has to
  // match names that tasks already bear.
  return folderName(root) + "-" + hexadecimal(pathHash(root), 8, LetterCase::Lower);
}

std::string withoutDevicePrefix(std::string_view path) {
  // This copy serves only for comparing. Each replacement is one byte for one, so offsets found in
  // it hold for `path` too, and the result keeps the caller's own separators.
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  for (const std::string_view share : {"\\\\?\\UNC\\", "\\\\.\\UNC\\"}) {
    // A bare prefix with nothing after it is not taken for a share and comes back unchanged.
    if (slashed.size() > share.size() &&
        equalsIgnoringAsciiCase(slashed.substr(0, share.size()), share))
      return "\\\\" + std::string(path.substr(share.size()));
  }
  // The length is tested first, so that reading the letter and the colon after the prefix stays in
  // range.
  for (const std::string_view device : {"\\\\?\\", "\\\\.\\"}) {
    // Only before a drive: "\\.\PIPE\x" names no folder of a drive.
    if (slashed.size() >= device.size() + 2 && slashed.starts_with(device) &&
        isAsciiLetter(slashed[device.size()]) && slashed[device.size() + 1] == ':')
      return std::string(path.substr(device.size()));
  }
  return std::string(path);
}

std::vector<std::string> taskLogFolders(std::string_view logFile) {
  std::string slashed(logFile);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const std::size_t volume = windowsVolumeLength(slashed);
  std::vector<std::string> folders;
  std::size_t end = slashed.find_last_of('/');
  // For "C:\a\\b\x.log" this gives "C:\a\\b", then "C:\a", and stops at the drive.
  while (end != std::string::npos) {
    // A run of separators ends the folder before it.
    while (end > 0 && slashed[end - 1] == '/')
      --end;
    // Besides leaving out the volume, this ends the loop when `end` is 0, so that `end - 1` below
    // cannot wrap.
    if (end <= volume)
      break;
    folders.emplace_back(logFile.substr(0, end));
    end = slashed.find_last_of('/', end - 1);
  }
  return folders;
}

TaskArguments readTaskArguments(const std::vector<std::string>& givenArguments,
                                const std::optional<std::string>& localAppData,
                                const TaskNamer& taskNameOf) {
  TaskArguments result;
  LogBoundsOptions options = takeLogBoundsOptions(givenArguments);
  if (options.failure) {
    result.failure = std::move(options.failure);
    return result;
  }
  result.settings.logBounds = options.bounds;
  const std::vector<std::string>& arguments = options.rest;
  // This has to come before the count: "C:\My Notes\" 5m arrives as the single argument C:\My
  // Notes" 5m, which the count would accept as a repository.
  if (std::optional<Failure> quote = argumentQuoteFailure(arguments)) {
    result.failure = std::move(quote);
    return result;
  }
  if (arguments.empty() || arguments.size() > 3 || arguments[0].empty()) {
    result.failure = Failure{"expected a repository, optionally an interval and a log file"};
    return result;
  }
  TaskSettings& settings = result.settings;
  settings.repository = arguments[0];
  // An empty argument leaves `interval` unset, so the launcher does not touch SCAN_INTERVAL.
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
  // Trailing separators are dropped so that the join below does not double them: in "D:\Local\"
  // the last other character is at index 7, and the first 8 characters are kept.
  const std::size_t folderEnd = localAppData->find_last_not_of(kSeparators);
  const std::string folder = localAppData->substr(0, folderEnd + 1);
  settings.logFile = folder + "\\scancommit\\" + taskNameOf(settings.repository) + ".log";
  return result;
}

}  // namespace scancommit
