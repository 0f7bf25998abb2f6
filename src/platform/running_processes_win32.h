#pragma once

// The processes that run on the system, as the set-up's ending of launchers and the tests look at
// them: listed, examined and held still. Win32 only.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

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

}  // namespace scancommit::win32
