#pragma once

// An operation that a person runs over several Git commands and that is in progress in the
// working tree: a rebase, `git am`, a bisect, a run of cherry-picks or reverts. A commit of a pass
// in the middle of one breaks it: a rebase then fails to move its branch at its end and `git rebase
// --abort` resets the branch to where it began, taking the pass's commits and the files they hold
// out of the tree; `git bisect reset` takes out those made on the detached HEAD. So a pass stages
// and commits nothing while one is in progress.

#include <array>
#include <string>

#include "failure.h"
#include "file_system.h"

namespace scancommit {

enum class Operation {
  None,
  Rebase,  // either backend, also `git rebase -i` in its todo editor
  Am,      // `git am`
  Bisect,
  CherryPicks,  // several at once (a single one is concluded by a commit like a merge)
  Reverts,
};

// Every operation that holds a pass back: all but None. Kept beside the enum, which it follows.
inline constexpr std::array kHoldingOperations = {Operation::Rebase, Operation::Am,
                                                  Operation::Bisect, Operation::CherryPicks,
                                                  Operation::Reverts};

// The operation in progress by the state files Git keeps in `gitDir`, the working tree's own git
// directory (GitDirectories::own): the same rules as `git status`.
Operation operationInProgress(const std::string& gitDir, FileSystem& files);

// Why a pass stages nothing while `operation` (not None) is in progress, and how to end it.
Failure operationInProgressFailure(Operation operation);

}  // namespace scancommit
