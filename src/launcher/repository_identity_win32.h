#pragma once

// The one name of a repository's task, whatever way its path is written: from the folder's final
// path as the system reports it, folded by the system's one case rule. The set-up names the task
// with it, the launcher its mark and its default log. Win32 only.

#include <string>

#include "task_arguments.h"

namespace scancommit::win32 {

// The identity of `repository`, a path as typed (a relative one against the current directory):
// the final path of its folder where the folder can be opened, its full path otherwise (a folder
// that is gone, or that this user cannot open), without a device prefix; and that path in the
// invariant locale's upper case.
RepositoryIdentity repositoryIdentity(const std::string& repository);

// taskLogName of the identity of `repository`: the name of its task, of its launcher's mark and of
// its default log.
std::string taskNameOf(const std::string& repository);

}  // namespace scancommit::win32
