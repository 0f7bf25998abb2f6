#pragma once

// The named objects of a repository's task that a launcher holds for as long as it runs: the mark
// by which the set-up finds the launchers of one repository's task among all others, and the lock
// that keeps a second launcher from starting a committer on the same repository. Both are named
// by one rule, after the task. Win32 only.

#include <windows.h>

#include <string>
#include <string_view>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

// Marks this process as a launcher of the task of `repository` (the task that the set-up names
// with taskNameOf the repository) for as long as the handle stays open. Invalid,
// with the last error set, when the system refuses the mark.
UniqueHandle markTaskLauncher(const std::string& repository);

// The name of the mark of launcher `processId` for the task `taskName`. The process id makes it
// the mark of one process: the lister holds the process open before it looks for the mark, so the
// id names no other process meanwhile. Task Scheduler tells task names apart without regard to
// case, and so do the marks: the name is taken in upper case.
std::wstring taskMarkName(DWORD processId, const std::string& taskName);

// The name of the lock of the task `taskName`, by the same rule as its marks.
std::wstring taskLockName(const std::string& taskName);

struct RepositoryLock {
  enum class Outcome {
    Held,     // this launcher holds the lock while `lock` stays open
    Taken,    // another launcher holds it
    Refused,  // the system refused the lock (`error` says why)
  };
  UniqueHandle lock;
  Outcome outcome = Outcome::Refused;
  DWORD error = ERROR_SUCCESS;
};

// Takes the lock of the task of `repository`, which a launcher holds for as long as it runs: one
// committer for each repository, however many times its task's command is started (by hand, from
// a second task). A lock left by a launcher that was ended is free again.
RepositoryLock lockRepository(const std::string& repository);

}  // namespace scancommit::win32
