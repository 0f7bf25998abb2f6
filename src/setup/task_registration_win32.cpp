/*
 * Gathers what a task's registration needs and stops at the first thing that would keep the task
 * from running. prepareRegistration runs the steps in a fixed order, and each one either returns a
 * failure with its exit code and message or fills in part of the shared Registration for later
 * steps. The full repository path leads to the launch settings, these name the log to be tried,
 * and the launcher and user found last go into the XML. Task Scheduler itself is not called here.
 */
#include "task_registration_win32.h"

#define SECURITY_WIN32
#include <windows.h>

#include <security.h>

#include <vector>

#include "paths_win32.h"
#include "platform.h"
#include "registration_checks_win32.h"
#include "repository_identity_win32.h"
#include "task_definition.h"
#include "task_launcher_win32.h"
#include "task_log_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

// The launcher's reading of the task's arguments, refused here when it would refuse them; first,
// so that a path that swallowed a quote is explained.
StepFailure readLaunchSettings(const SetupCommand& command, Registration& registration) {
  const std::optional<std::string> localAppData = platform::environmentVariable("LOCALAPPDATA");
  if (!localAppData || localAppData->empty()) {
    return SetupFailure{
        kSetupRefused,
        "LOCALAPPDATA is not set, so the launcher would have no folder for the task's log"};
  }
  // The order matters: the repository comes first, then the interval, then the options for the
  // log's bounds, as the launcher's own reader is given them.
  std::vector<std::string> arguments = {registration.repository, intervalToRegister(command)};
  for (std::string& option : logBoundsArguments(command.logBounds))
    arguments.push_back(std::move(option));
  const TaskArguments launch = readTaskArguments(arguments, localAppData, taskNameOf);
  if (launch.failure)
    return SetupFailure{kSetupRefused, launch.failure->message};
  // The reader reports a refused interval apart from other failures, because such a launcher still
  // has a log to write to. A registration is refused for either.
  if (launch.intervalRefusal)
    return SetupFailure{kSetupRefused, launch.intervalRefusal->message};
  registration.launch = launch.settings;
  return std::nullopt;
}

StepFailure checkRepositoryFolder(const std::string& repository) {
  // One call answers both questions: whether the path exists, and through the directory bit
  // whether it is a folder.
  const DWORD attributes = GetFileAttributesW(toWide(repository).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return SetupFailure{kSetupRefused, "the repository " + repository +
                                           " cannot be found: " + systemText(GetLastError())};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return SetupFailure{kSetupRefused, "the repository " + repository + " is not a folder"};
  return std::nullopt;
}

// The log as the launcher opens it, so that a log it could not open is refused now, when
// somebody reads the message, rather than at every log-on, when nobody does.
StepFailure checkLog(const std::string& logFile) {
  const TaskLog log = openTaskLog(logFile, false);
  if (log.step == TaskLog::Step::CreateFolders) {
    return SetupFailure{kSetupRefused, "cannot create the folder of the log " + logFile + ": " +
                                           systemText(log.error)};
  }
  if (log.step == TaskLog::Step::Open)
    return SetupFailure{kSetupRefused,
                        "cannot open the log " + logFile + ": " + systemText(log.error)};
  return std::nullopt;
}

StepFailure findLauncher(std::wstring& launcher) {
  const std::optional<std::wstring> folder = ownProgramFolder();
  if (!folder) {
    return SetupFailure{kSetupSystemFailure,
                        "cannot find its own folder: " + systemText(GetLastError())};
  }
  launcher = *folder + L"\\" + std::wstring(kLauncherProgram);
  const DWORD attributes = GetFileAttributesW(launcher.c_str());
  // A folder that bears the launcher's name counts as missing too, since it could not be started.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return SetupFailure{kSetupSystemFailure, "the launcher " + toUtf8(launcher) +
                                                 " is missing: keep the files of the zip together"};
  }
  return std::nullopt;
}

// DOMAIN\user of this process's account, whose log-on starts the task.
StepFailure findCurrentUser(std::string& user) {
  // Most names fit the first buffer. When one does not, the failed call leaves the needed length
  // in `size`, and a second call with a larger buffer fetches it.
  std::vector<wchar_t> buffer(256);
  ULONG size = static_cast<ULONG>(buffer.size());
  bool named = GetUserNameExW(NameSamCompatible, buffer.data(), &size);
  if (!named && GetLastError() == ERROR_MORE_DATA) {
    buffer.resize(size + 1);
    size = static_cast<ULONG>(buffer.size());
    named = GetUserNameExW(NameSamCompatible, buffer.data(), &size);
  }
  if (!named) {
    return SetupFailure{kSetupSystemFailure,
                        "cannot tell the current user: " + systemText(GetLastError())};
  }
  // After success `size` leaves out the terminating null, so PC\anna gives 7 and the view ends at
  // the last letter.
  user = toUtf8(std::wstring_view(buffer.data(), size));
  return std::nullopt;
}

// Needs the launcher, the user and the launch settings already filled in, so it has to stay the
// last step. The interval is the one the launcher's reader accepted; the log's bounds are passed
// on as the command holds them.
StepFailure buildDefinition(const SetupCommand& command, Registration& registration) {
  const DefinitionText definition =
      taskDefinitionXml({toUtf8(registration.launcher), registration.repository,
                         registration.launch.interval, registration.user},
                        command.logBounds);
  if (definition.failure)
    return SetupFailure{kSetupRefused, definition.failure->message};
  registration.xml = definition.xml;
  return std::nullopt;
}

}  // namespace

// A quoted path that ends in a backslash swallows its closing quote: "D:\work\" --x reaches the
// program as the single argument D:\work" --x. Looking for the quote before the path is resolved
// gives that explanation instead of a system error about a strange path. `full` is written on
// success alone.
StepFailure readRepositoryPath(const std::string& path, std::string& full) {
  // First, so that a path that swallowed a quote is explained.
  if (const std::optional<Failure> quote = argumentQuoteFailure({path}))
    return SetupFailure{kSetupRefused, quote->message};
  const std::optional<std::wstring> resolved = fullPath(toWide(path));
  if (!resolved) {
    return SetupFailure{kSetupRefused,
                        "cannot read the path " + path + ": " + systemText(GetLastError())};
  }
  full = toUtf8(*resolved);
  return std::nullopt;
}

// The steps depend on one another: readLaunchSettings needs the full repository path, checkLog the
// log it names, and buildDefinition all that was filled in before. The log is tried after the
// repository's checks, so a mistyped path is refused before any folder for a log is created. After
// a failure `registration` is left partly filled and should not be used.
StepFailure prepareRegistration(const SetupCommand& command, Registration& registration) {
  if (StepFailure failure = readRepositoryPath(command.repository, registration.repository))
    return failure;
  if (StepFailure failure = readLaunchSettings(command, registration))
    return failure;
  if (StepFailure failure = checkRepositoryFolder(registration.repository))
    return failure;
  if (StepFailure failure = checkWorkingTree(registration.repository))
    return failure;
  if (StepFailure failure = checkLog(registration.launch.logFile))
    return failure;
  if (StepFailure failure = findLauncher(registration.launcher))
    return failure;
  if (StepFailure failure = findCurrentUser(registration.user))
    return failure;
  return buildDefinition(command, registration);
}

}  // namespace scancommit::win32
