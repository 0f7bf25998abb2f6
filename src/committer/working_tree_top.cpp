#include "working_tree_top.h"

#include <string_view>

#include "commit_pass.h"
#include "text.h"

namespace scancommit {

namespace {

// Git's messages for a folder in no working tree: outside every repository, and inside a
// repository's own folder (or a bare repository), where there is no working tree to speak of.
constexpr std::string_view kNotARepository = "not a git repository";
constexpr std::string_view kNoWorkTree = "must be run in a work tree";

// One line of `text` ending before `end`, without a carriage return before its end.
std::string_view lineBefore(std::string_view text, std::size_t end) {
  const std::size_t lineBreak = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
  const std::size_t start = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
  std::string_view line = text.substr(start, end - start);
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  return line;
}

WorkingTreeTop failed(WorkingTreeTop::Answer answer, std::string message) {
  WorkingTreeTop result;
  result.answer = answer;
  result.message = std::move(message);
  return result;
}

// Exit status 0: the top's line, then the folder's path below the top (empty at the top). A top
// whose path holds a line break would be read wrong; the prefix's last line decides either way.
WorkingTreeTop readTop(std::string_view output) {
  if (output.ends_with('\n'))
    output.remove_suffix(1);
  const std::size_t prefixLineBreak = output.rfind('\n');
  if (prefixLineBreak == std::string_view::npos)
    return failed(WorkingTreeTop::Answer::GitFailed,
                  "unexpected answer from git rev-parse: " + std::string(output));
  WorkingTreeTop result;
  result.answer = WorkingTreeTop::Answer::Top;
  result.top = std::string(lineBefore(output, prefixLineBreak));
  result.inTop = lineBefore(output, output.size()).empty();
  return result;
}

}  // namespace

std::vector<std::string> workingTreeTopArguments(const std::string& folder) {
  return {"git", "-C", folder, "rev-parse", "--show-toplevel", "--show-prefix"};
}

WorkingTreeTop readWorkingTreeTop(const platform::ChildRun& run) {
  using Answer = WorkingTreeTop::Answer;
  if (run.startFailure)
    return failed(Answer::GitFailed, "cannot start git: " + run.startFailure->systemText);
  if (run.runFailure)
    return failed(Answer::GitFailed, "cannot read git's answer: " + run.runFailure->systemText);
  const std::string output = run.output.str();
  if (!run.end.exited)
    return failed(Answer::GitFailed, "git ended by signal: " + run.end.signalDescription);
  if (run.end.exitCode == 0)
    return readTop(output);

  std::string message(trimWhiteSpace(output));
  if (message.empty())
    message = "git: " + exitStatusText(run.end.exitCode);
  // Git names the setting in its advice, in every language it speaks.
  if (message.find(kSafeDirectorySetting) != std::string::npos)
    return failed(Answer::Refused, std::move(message));
  if (message.find(kNotARepository) != std::string::npos ||
      message.find(kNoWorkTree) != std::string::npos)
    return failed(Answer::NotInWorkingTree, std::move(message));
  return failed(Answer::GitFailed, std::move(message));
}

WorkingTreeTop askWorkingTreeTop(GitClient& git, const std::string& folder) {
  const LookupResult located = git.locate();
  if (located.failure)
    return failed(WorkingTreeTop::Answer::GitFailed, located.failure->message);
  return readWorkingTreeTop(git.run(located.path, workingTreeTopArguments(folder), "."));
}

}  // namespace scancommit
