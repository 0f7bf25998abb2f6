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

// This test process.
pid_t currentProcessId();

// POSIX only: the content of a file under /proc/<pid>/; empty once the process is gone.
std::string readProcessFile(pid_t pid, const char* name);

}  // namespace scancommit::testing
