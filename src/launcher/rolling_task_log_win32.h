#pragma once

// The log of a task as the launcher writes it: whole entries, the files rolled over between two of
// them to keep within the task's bounds (task_log_bounds.h). Win32 only.

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "task_log_bounds.h"
#include "task_log_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::win32 {

class RollingTaskLog {
 public:
  // Opens the current file of `logFile` for appending (creating the missing folders of its path,
  // as openTaskLog does): the TaskLog's step and error say what failed, and its file is left
  // empty, since this log holds it.
  TaskLog open(const std::string& logFile, const TaskLogBounds& bounds);

  // Appends `entry` in one piece, after rolling the files over if it would take the current file
  // past the cap. A roll that fails (a file held open by a program that does not let it be
  // renamed) is written into the log once, the entry goes into the current file all the same, and
  // the roll is tried again before a later entry. A failed write is lost: there is nowhere left to
  // report it.
  void write(std::string_view entry);

 private:
  // The files one age up and a new current file; false with the failure's text when the current
  // file stays as it was.
  bool roll(std::string& failure);

  std::string logFile_;
  TaskLogBounds bounds_;
  UniqueHandle file_;
  std::uint64_t size_ = 0;   // of the current file, as this log has written it
  bool rollFailed_ = false;  // the last roll failed, and the log says so
};

}  // namespace scancommit::win32
