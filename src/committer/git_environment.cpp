#include "git_environment.h"

#include <optional>

#include "console_log.h"
#include "platform.h"
#include "text.h"

namespace scancommit {

namespace {

// A path that Git opens as it stands: rooted, or on Windows also one with a drive letter in
// front, as Git for that system judges it.
bool isAbsoluteForGit(std::string_view path, const PathRules& rules) {
  if (path.starts_with('/'))
    return true;
  if (!rules.volumes)
    return false;
  return path.starts_with('\\') || (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':');
}

std::string joinedNames(const std::vector<std::string_view>& names) {
  std::string joined;
  for (std::string_view name : names) {
    if (!joined.empty())
      joined += ", ";
    joined += name;
  }
  return joined;
}

}  // namespace

bool traceWritesIntoOutput(std::string_view variable, std::string_view value,
                           const PathRules& rules) {
  if (value.empty() || value == "0" || equalsIgnoringAsciiCase(value, "false"))
    return false;
  // "1", "true" and "2" are standard error; any other single digit is a descriptor, which a Git
  // the pass starts has only as its output, or not at all (Git then warns on standard error).
  if (isAbsoluteForGit(value, rules))
    return false;
  const bool secondGeneration = variable.starts_with("GIT_TRACE2");
  return !(secondGeneration && value.starts_with("af_unix:"));
}

void keepGitOnRoot() {
  std::vector<std::string_view> removed;
  for (std::string_view name : kRepositoryLocationVariables) {
    if (!platform::environmentVariable(name))
      continue;
    if (std::optional<std::string> refusal = platform::removeEnvironmentVariable(name)) {
      consoleLog.writeJoined(
          {"Error removing " + std::string(name) + " from the environment:", *refusal});
      continue;
    }
    removed.push_back(name);
  }
  if (!removed.empty()) {
    consoleLog.writeFormatted("Not passed on to Git, which works on ROOT alone: %s",
                              {joinedNames(removed)});
  }

  std::vector<std::string_view> tracingIntoOutput;
  for (std::string_view name : kTraceVariables) {
    const std::optional<std::string> value = platform::environmentVariable(name);
    if (value && traceWritesIntoOutput(name, *value, platform::pathRules()))
      tracingIntoOutput.push_back(name);
  }
  if (!tracingIntoOutput.empty()) {
    consoleLog.writeFormatted(
        "Warning: %s: Git writes this trace into the output that the status query reads, so "
        "every pass will report changes; trace into a file instead (an absolute path)",
        {joinedNames(tracingIntoOutput)});
  }
}

}  // namespace scancommit
