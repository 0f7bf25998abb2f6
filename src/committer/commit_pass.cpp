#include "commit_pass.h"

#include <utility>
#include <vector>

#include "console_log.h"
#include "git_locks.h"
#include "log_entries.h"
#include "operation_in_progress.h"
#include "platform.h"
#include "text.h"
#include "unmerged_path.h"

namespace scancommit {

std::string exitStatusText(std::uint64_t exitCode) {
  if (exitCode < 65536) {
    return "exit status " + std::to_string(exitCode);
  }
  return "exit status 0x" + hexadecimal(exitCode, 1, LetterCase::Lower);
}

Failure unmergedPathsFailure(const std::string& firstPath) {
  return Failure{std::string(kUnmergedPathsStart) + firstPath + std::string(kUnmergedPathsEnd)};
}

CommitPass::CommitPass(std::string root, GitClient& git, FileSystem& files)
    : root_(std::move(root)), git_(git), files_(files) {}

// Locates the client afresh, runs it in the working tree and waits for it and its output.
CommandResult CommitPass::runGit(const std::vector<std::string>& commandLine) {
  CommandResult result;
  const LookupResult located = git_.locate();
  if (located.failure) {
    result.failure = located.failure;
    return result;
  }

  // The locks there before the Git starts are another's, and stay whatever becomes of this Git.
  const std::optional<LockSnapshot> locksBefore =
      directories_ ? std::optional(takeLockSnapshot(*directories_, files_)) : std::nullopt;
  platform::ChildRun run = git_.run(located.path, commandLine, root_);
  result.text = std::move(run.output);
  if (run.startFailure) {
    const std::string& systemText = run.startFailure->systemText;
    if (run.startFailure->step == platform::StartFailure::Step::WorkingDirectory) {
      result.failure = Failure{"chdir " + root_ + ": " + systemText};
    } else {
      result.failure = Failure{"fork/exec " + located.path + ": " + systemText};
    }
    return result;
  }
  if (run.runFailure) {
    const std::string& systemText = run.runFailure->systemText;
    if (run.runFailure->step == platform::RunFailure::Step::ReadOutput) {
      result.failure = Failure{"read output of " + located.path + ": " + systemText};
    } else {
      result.failure = Failure{"wait for " + located.path + ": " + systemText};
    }
    return result;
  }
  if (!run.end.exited) {
    result.failure = Failure{"signal: " + run.end.signalDescription};
  } else if (run.end.exitCode != 0) {
    result.failure = Failure{exitStatusText(run.end.exitCode)};
  }
  if (run.end.abnormal && locksBefore) {
    result.locksLeft = locksLeftSince(*locksBefore, files_);
  }
  return result;
}

void CommitPass::logFailure(std::string_view step, const CommandResult& result) {
  consoleLog.writeJoined({stepFailureEntry(step), *result.failure});
  removeLocksLeftBy(step, result.locksLeft, files_);
}

// The user's own configuration can change what the short format lists: status.showUntrackedFiles
// can hide new files from it, and status.branch adds a branch line to a clean tree. The options,
// which every Git with the short format knows, ask for what the pass needs whatever is configured:
// untracked files listed and no branch line.
CommandResult CommitPass::doStatus() {
  return runGit({"git", "status", "-s", "--untracked-files=normal", "--no-branch"});
}

CommandResult CommitPass::doAddAll() {
  return runGit({"git", "add", "."});
}

CommandResult CommitPass::setUsername() {
  return runGit({"git", "config", "user.name", kCommitterName});
}

CommandResult CommitPass::setEmail() {
  return runGit({"git", "config", "user.email", kCommitterEmail});
}

CommandResult CommitPass::doCommit() {
  return runGit({"git", "commit", "-am", "Update"});
}

// The log texts of setIdentity and doRun below (log_entries.h) are the program's output contract:
// people, their scripts and the health reader parse them, so they stay word for word as they are.
// In particular "Error executing doCommitAll:" names the commit step differently from doCommit on
// purpose and must not be "corrected".
std::optional<Failure> CommitPass::setIdentity() {
  if (const CommandResult name = setUsername(); name.failure) {
    logFailure(kNameStep, name);
    return name.failure;
  }
  if (const CommandResult email = setEmail(); email.failure) {
    logFailure(kEmailStep, email);
    return email.failure;
  }
  return std::nullopt;
}

void CommitPass::doRun() {
  directories_ = locateGitDirectories(root_, files_, platform::pathRules());
  if (directories_) {
    removeLocksOlderThanBoot(*directories_, files_);
  }

  const CommandResult status = doStatus();
  if (status.failure) {
    logFailure(kStatusStep, status);
    return;
  }
  if (status.text.empty()) {
    consoleLog.writeJoined({kNothingToCommitEntry});
    return;
  }
  consoleLog.writeJoined({kChangesDetectedEntry});

  // A commit in the middle of a person's rebase, am, bisect or run of cherry-picks would break it
  // (operation_in_progress.h). Its advice holds for the conflicts it may have stopped on, too.
  if (directories_) {
    if (const Operation operation = operationInProgress(directories_->own, files_);
        operation != Operation::None) {
      consoleLog.writeJoined({stepFailureEntry(kAddStep), operationInProgressFailure(operation)});
      return;
    }
  }

  // Staging an unmerged path would mark its conflict resolved with the markers in it, and the
  // commit would conclude the merge (or rebase, cherry-pick, stash pop) for good: the pass stages
  // nothing until the user has resolved the conflict.
  if (const std::optional<std::string> unmerged = firstUnmergedPath(status.text)) {
    consoleLog.writeJoined({stepFailureEntry(kAddStep), unmergedPathsFailure(*unmerged)});
    return;
  }

  CommandResult res = doAddAll();
  if (res.failure) {
    logFailure(kAddStep, res);
    return;
  }
  consoleLog.writeJoined({kChangesAddedEntry, res.text});

  // A failed identity is reported, and the commit is attempted all the same.
  if (const std::optional<Failure> identityFailure = setIdentity()) {
    consoleLog.writeJoined({kIdentityFailureEntry, *identityFailure});
  }

  res = doCommit();
  if (res.failure) {
    logFailure(kCommitStep, res);
    return;
  }
  consoleLog.writeJoined({kChangesCommittedEntry, res.text});
}

}  // namespace scancommit
