#pragma once

// The log of a task: the file the launcher appends the committer's output to, opened the same way
// when the launcher runs and when the set-up checks a registration. Win32 only.

#include <windows.h>

#include <string>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

struct TaskLog {
  enum class Step {
    Opened,         // `file` is open
    CreateFolders,  // a missing folder of its path could not be created
    Open,           // the file could not be opened
  };
  UniqueHandle file;
  Step step = Step::Opened;
  DWORD error = ERROR_SUCCESS;  // the system's error of the step that failed
};

// Creates the missing folders of `logFile`'s path, up to its volume, and opens the file for
// appending only, so that every write lands at its end, also when another program writes the file
// at the same time; other programs may read, rename or delete it while it is open. The handle is
// inheritable when `inheritable` is set (for a child's standard error).
TaskLog openTaskLog(const std::string& logFile, bool inheritable);

}  // namespace scancommit::win32
