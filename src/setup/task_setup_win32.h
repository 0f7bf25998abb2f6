#pragma once

// scancommit-setup.exe: registers, lists and removes the Task Scheduler tasks that run the
// launcher (scancommit-task.exe) for a repository at the user's log-on, through the Task Scheduler
// API, in an ordinary prompt (no elevation). The command line is setup_command.h's, the definition
// task_definition.h's, the calls of Task Scheduler task_scheduler_win32.h's; this file holds what
// each verb does. Win32 only.

#include <string>
#include <vector>

#include "task_scheduler_win32.h"

namespace scancommit::win32 {

// Runs the set-up with the arguments that follow its name, as UTF-8; returns its exit code (those
// of setup_command.h). Results go to standard output, failures and warnings to standard error.
int runTaskSetup(const std::vector<std::string>& arguments, const SetupSystem& system);

}  // namespace scancommit::win32
