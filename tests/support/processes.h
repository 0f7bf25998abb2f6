#pragma once

// The processes running on the system, as the tests look at them: the children of a process, by
// parent. One implementation per platform: processes_posix.cpp (/proc) and processes_win32.cpp (a
// process snapshot).

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace scancommit::testing {

struct ProcessInfo {
  pid_t pid = 0;
  pid_t parent = 0;
  // POSIX: R, S, D, Z (ended, not yet collected by its parent), T, ...; Windows: R.
  char state = '?';
};

// The processes whose parent is `parent`, ended ones that their parent has not collected included.
std::vector<ProcessInfo> childrenOf(pid_t parent);

// The children of `parent` that run a program whose file name is `name` (any program when empty);
// on Windows the case of the name does not matter.
std::vector<pid_t> childrenNamed(pid_t parent, const std::filesystem::path& name = {});

// The children of `parent` that are still running, but for the system's own processes that
// Windows (and Wine) start on a process's behalf and that outlive it, such as a console's host:
// on Windows, those whose program lies in the Windows folder (a command interpreter that runs a
// batch file is one of them too).
std::vector<pid_t> runningChildren(pid_t parent);

// Whether `pid` is a process that has not ended (a POSIX process that ended and waits to be
// collected by its parent has ended).
bool isRunning(pid_t pid);

// Ends the process `pid` at once, if it still runs.
void endProcess(pid_t pid);

// This test process.
pid_t currentProcessId();

// Makes this process the parent of every process that loses its own parent among this process's
// descendants, so that childrenOf() finds it (POSIX: the child subreaper). Windows has no such
// thing: a process whose parent ended keeps naming it, and is found by nobody's children. False
// when the system refuses.
bool adoptOrphans();

// POSIX only: the content of a file under /proc/<pid>/; empty once the process is gone.
std::string readProcessFile(pid_t pid, const char* name);

}  // namespace scancommit::testing
