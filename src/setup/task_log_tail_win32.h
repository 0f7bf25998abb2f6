#pragma once

// The reading of a task's log for its health: the one place where the set-up opens a log. Win32
// only.

#include <string>

#include "task_health.h"

namespace scancommit::win32 {

// The end of the log `logFile`: at most kHealthTailBytes of it, whatever the file's size, read
// while the launcher goes on appending to it. A log that does not exist yet gives an empty text;
// one that cannot be read gives why.
TaskLogTail readTaskLogTail(const std::string& logFile);

}  // namespace scancommit::win32
