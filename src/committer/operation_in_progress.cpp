#include "operation_in_progress.h"

#include <string_view>

#include "git_directory.h"
#include "text.h"

namespace scancommit {

namespace {

// The largest todo list read: enough for its first command, whatever follows.
constexpr std::size_t kLargestTodo = std::size_t{1024} * 1024;

// Whether the sequencer's todo list is one of reverts: its first command says so ("revert"; a
// cherry-pick's is "pick"). The sequencer refuses to mix the two.
bool todoOfReverts(const std::string& todoFile, FileSystem& files) {
  const std::optional<std::string> todo = files.readSmallFile(todoFile, kLargestTodo);
  if (!todo) {
    return false;
  }
  for (std::string_view line : splitAt(*todo, '\n')) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      line.remove_prefix(1);
    }
    if (line.empty() || line.starts_with('#')) {
      continue;
    }
    return line.starts_with("revert ") || line.starts_with("revert\t");
  }
  return false;
}

}  // namespace

Operation operationInProgress(const std::string& gitDir, FileSystem& files) {
  // The apply backend of rebase and `git am` share their state directory; am marks it as its own.
  if (files.exists(joinPath(gitDir, "rebase-apply"))) {
    return files.exists(joinPath(gitDir, "rebase-apply/applying")) ? Operation::Am
                                                                   : Operation::Rebase;
  }
  if (files.exists(joinPath(gitDir, "rebase-merge"))) {
    return Operation::Rebase;
  }
  if (files.exists(joinPath(gitDir, "BISECT_LOG")) ||
      files.exists(joinPath(gitDir, "BISECT_START"))) {
    return Operation::Bisect;
  }
  // A single cherry-pick or revert keeps no todo list: it leaves CHERRY_PICK_HEAD or REVERT_HEAD
  // alone, and a commit concludes it.
  const std::string todo = joinPath(gitDir, "sequencer/todo");
  if (files.exists(todo)) {
    return todoOfReverts(todo, files) ? Operation::Reverts : Operation::CherryPicks;
  }
  return Operation::None;
}

Failure operationInProgressFailure(Operation operation) {
  switch (operation) {
    case Operation::Rebase:
      return Failure{
          "a rebase is in progress: continue, skip or abort it (git rebase --continue, --skip or "
          "--abort)"};
    case Operation::Am:
      return Failure{
          "git am is in progress: continue, skip or abort it (git am --continue, --skip or "
          "--abort)"};
    case Operation::Bisect:
      return Failure{"a bisect is in progress: end it with git bisect reset"};
    case Operation::CherryPicks:
      return Failure{
          "several cherry-picks are in progress: continue, skip or abort them (git cherry-pick "
          "--continue, --skip or --abort)"};
    case Operation::Reverts:
      return Failure{
          "several reverts are in progress: continue, skip or abort them (git revert --continue, "
          "--skip or --abort)"};
    case Operation::None:
      break;
  }
  return Failure{"no operation is in progress"};
}

}  // namespace scancommit
