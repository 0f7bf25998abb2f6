#pragma once

// The reading of a task's log for its health: the one place where the set-up opens a log. Win32
// only.

#include <string>

#include "task_health.h"

namespace scancommit::win32 {

// The end of the log `logFile`, after the end of the newest of its older files: at most
// kHealthTailBytes of the two, whatever their sizes, read while the launcher goes on appending. A
// log that does not exist yet gives an empty text; one that cannot be read gives why.
TaskLogTail readTaskLogTail(const std::string& logFile);

}  // namespace scancommit::win32
