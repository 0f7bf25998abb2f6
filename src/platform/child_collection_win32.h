#pragma once

// Following a started child to its end: reading its output and telling how it ended. Shared by
// the backend of subprocess.h and its tests. Win32 only.

#include <windows.h>

#include "subprocess.h"
#include "unique_handle_win32.h"

namespace scancommit::win32 {

// Whether a child that ended with `exitCode` was ended by an exception (a crash) or terminated
// by the system, which gives it no chance to tidy up: ChildEnd::abnormal.
bool endedByExceptionOrTermination(DWORD exitCode);

// Reads a started child's output from `pipeReader` to its end, then waits for the child and reads
// its exit code. A failed read closes the read end before the wait, so that a child still writing
// gets a broken pipe instead of blocking forever; a failed read or wait is the run's failure.
platform::ChildRun collectChild(UniqueHandle pipeReader, const UniqueHandle& process);

}  // namespace scancommit::win32
