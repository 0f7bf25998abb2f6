#pragma once

// scancommit-task.exe, the launcher for Task Scheduler: starts the scancommit.exe beside it with
// ROOT and SCAN_INTERVAL from its arguments and the log appended to a file, and ties the life of
// the committer, and of every Git it runs, to its own. Win32 only.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace scancommit::win32 {

// The file names of the programs, as they stand side by side in their folder.
inline constexpr std::wstring_view kLauncherProgram = L"scancommit-task.exe";
inline constexpr std::wstring_view kCommitterProgram = L"scancommit.exe";

// The system calls of the launcher that a system may refuse where no test can make it refuse them
// (a job that cannot nest, a system older than Windows 10): the tests put failing ones in their
// place.
struct LauncherSystem {
  decltype(&AssignProcessToJobObject) assignProcessToJobObject = &AssignProcessToJobObject;
  decltype(&UpdateProcThreadAttribute) updateProcThreadAttribute = &UpdateProcThreadAttribute;
  decltype(&CreateProcessW) createProcess = &CreateProcessW;
};

// Runs the launcher with the arguments that follow its name, as UTF-8; returns its exit code: the
// committer's, or 2 for arguments it cannot use, 3 for an interval the committer would read
// otherwise than written (also in the log), 1 when it cannot start the committer.
int runTaskLauncher(const std::vector<std::string>& arguments, const LauncherSystem& system);

}  // namespace scancommit::win32
