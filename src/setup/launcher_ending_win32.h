#pragma once

// The launchers (scancommit-task.exe) and committers (scancommit.exe) that run from one folder,
// found by the paths of their executables, so that the set-up can end them before that folder's
// files are replaced or removed: Windows keeps a running program's file, and its installer would
// otherwise leave it for a restart of the system. And the launchers of one repository's task,
// found by the mark each launcher carries, so that the set-up can end them before it registers
// the repository again or removes it. Win32 only.

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

struct RunningProgram {
  DWORD id = 0;
  DWORD parent = 0;
  UniqueHandle process;  // held from the moment it is found, so its id cannot name another
};

// What runs from the folder at one moment.
struct FolderPrograms {
  std::vector<RunningProgram> launchers;
  std::vector<RunningProgram> committers;  // started by one of those launchers
  std::vector<RunningProgram> others;      // committers that no launcher of the folder started
  std::vector<std::string> failures;       // what could not be looked at
};

// The programs that run from `folder` now, as far as this process may look at them (its user's).
FolderPrograms programsRunningFrom(const std::wstring& folder);

// The launchers that run now, from any folder, and carry the mark of the task `taskName`, with the
// committers they started (`others` stays empty). Launchers of other tasks carry other marks.
FolderPrograms launchersOfTask(const std::string& taskName);

// How long endLaunchers waits for a running Git to end before it ends the launcher all the same,
// and for the launchers and committers to end once told to. It only keeps a Git or a process that
// never ends from holding up an upgrade for good.
inline constexpr std::chrono::milliseconds kEndWait{30000};

// Ends each launcher as Task Scheduler ends a task (its exit code says "ended by a user"), and its
// committer with it. A launcher is ended while its committer, held still, runs no Git, so that no
// Git is cut off while it holds the repository's index.lock, which would make every later pass
// fail; while a Git runs, the committer runs too, so that it reads the Git's output and the Git
// can end. `waiting` is told, once for each launcher, when its committer's Git is awaited. Waits
// until the launchers and their committers have ended. Returns what could not be done, one text
// each.
std::vector<std::string> endLaunchers(
    FolderPrograms& programs, const std::function<void(const RunningProgram& launcher)>& waiting);

}  // namespace scancommit::win32
