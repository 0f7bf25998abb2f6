#pragma once

// The mark a launcher carries for as long as it runs, naming the task of its repository, by which
// the set-up finds the launchers of one repository's task among all others. Win32 only.

#include <windows.h>

#include <string>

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

}  // namespace scancommit::win32
