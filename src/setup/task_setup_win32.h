#pragma once

// scancommit-setup.exe: registers, lists and removes the Task Scheduler tasks that run the
// launcher (scancommit-task.exe) for a repository at the user's log-on, through the Task Scheduler
// API, in an ordinary prompt (no elevation). The definition is setup_command.h's and
// task_definition.h's; this file holds the system calls. Win32 only.

#include <objbase.h>
#include <windows.h>

#include <string>
#include <vector>

namespace scancommit::win32 {

// The system calls of the set-up that a system may refuse where no test can make it refuse them
// (no Task Scheduler to reach): the tests put failing ones in their place.
struct SetupSystem {
  decltype(&CoCreateInstance) createInstance = &CoCreateInstance;
};

// Runs the set-up with the arguments that follow its name, as UTF-8; returns its exit code (those
// of setup_command.h). Results go to standard output, failures and warnings to standard error.
int runTaskSetup(const std::vector<std::string>& arguments, const SetupSystem& system);

}  // namespace scancommit::win32
