#pragma once

// What registering asks of the repository before anything is registered: refusals for a folder the
// committer would misuse or fail in at every pass, and warnings where a pass would keep failing
// for a reason the user can mend. Win32 only.

#include <string>

#include "setup_output_win32.h"

namespace scancommit::win32 {

// Refuses `repository` (a full path to a folder): a path too long for a working directory, a Git
// that cannot be found on PATH, a folder in no Git working tree, one that Git refuses to work in,
// and one below the top of its working tree (naming the top). Then warns of a lock file in the
// repository, a sparse checkout, and files kept by Git LFS where git-lfs cannot be found.
StepFailure checkWorkingTree(const std::string& repository);

}  // namespace scancommit::win32
