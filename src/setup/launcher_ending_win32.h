#pragma once

// The launchers (scancommit-task.exe) and committers (scancommit.exe) that run from one folder,
// found by the paths of their executables, so that the set-up can end them before that folder's
// files are replaced or removed: Windows keeps a running program's file, and its installer would
// otherwise leave it for a restart of the system. And the launchers of one repository's task,
// found by the mark each launcher carries, so that the set-up can end them before it registers
// the repository again or removes it. With the process helpers that this needs, which the tests
// share. Win32 only.

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_win32.h"

namespace scancommit::win32 {

// The file names of the programs, as they stand in the folder.
inline constexpr std::wstring_view kLauncherProgram = L"scancommit-task.exe";
inline constexpr std::wstring_view kCommitterProgram = L"scancommit.exe";

// One entry of the system's list of processes.
struct ProcessEntry {
  DWORD id = 0;
  DWORD parent = 0;      // the id its parent had; the system gives it anew once the parent ended
  std::wstring program;  // the file name of its executable
};

// The processes that run now; empty with the last error set when they cannot be listed.
std::vector<ProcessEntry> runningProcesses();

// The full path of the process's executable; nullopt when it cannot be read.
std::optional<std::wstring> imagePath(HANDLE process);

// Whether two paths, or path prefixes, name the same file as Windows compares names: without
// regard to case, in every script.
bool samePath(std::wstring_view left, std::wstring_view right);

// When `process` was created, as a FILETIME's count; 0 when that cannot be read.
ULONGLONG creationTime(HANDLE process);

// Every thread of a process held still (suspended) until release() or the end of its life. A
// thread may start another until it is itself held, so the threads are listed again until the
// list holds none that is not.
class HeldThreads {
 public:
  explicit HeldThreads(DWORD process);
  HeldThreads(const HeldThreads&) = delete;
  HeldThreads& operator=(const HeldThreads&) = delete;
  HeldThreads(HeldThreads&&) = default;
  HeldThreads& operator=(HeldThreads&&) = delete;
  ~HeldThreads();

  bool holdsAny() const { return !held_.empty(); }
  // Lets every held thread go on; false when none was held or one could not be resumed.
  bool release();

 private:
  std::vector<UniqueHandle> held_;
  std::vector<DWORD> ids_;
};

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

// Marks this process as a launcher of the task of `repository` (the task that the set-up names
// with taskLogName of the repository's full path) for as long as the handle stays open. Invalid,
// with the last error set, when the system refuses the mark.
UniqueHandle markTaskLauncher(const std::string& repository);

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
