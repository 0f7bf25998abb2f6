#pragma once

// What registering a repository's task takes, gathered and checked before Task Scheduler is asked,
// so that whatever the launcher would refuse at every log-on, when nobody reads its message, is
// refused now. Win32 only.

#include <string>

#include "setup_command.h"
#include "setup_output_win32.h"
#include "task_arguments.h"

namespace scancommit::win32 {

struct Registration {
  std::string repository;  // its full path
  TaskSettings launch;     // what the launcher will make of the task's arguments
  std::wstring launcher;   // the full path of the launcher beside the set-up
  std::string user;        // DOMAIN\user, whose log-on starts the task
  std::string xml;         // the task's definition
};

// The full path of the repository `path`, as the launcher, started in another folder, must be
// given it; refused, as the launcher would refuse it, when it holds a double quote.
StepFailure readRepositoryPath(const std::string& path, std::string& full);

// Every check of the registration `command` asks for, in the order in which their failures are
// reported, filling in `registration`.
StepFailure prepareRegistration(const SetupCommand& command, Registration& registration);

}  // namespace scancommit::win32
