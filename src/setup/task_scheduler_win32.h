#pragma once

// The set-up's client of the Task Scheduler API (COM): the connection, the program's folder of
// tasks (kTaskFolder), and the calls on its tasks. Win32 only.

#include <objbase.h>
#include <windows.h>

#include <taskschd.h>

#include <optional>
#include <string>
#include <vector>

#include "com_win32.h"
#include "task_listing.h"

namespace scancommit::win32 {

// The system calls of the set-up that a system may refuse where no test can make it refuse them
// (no Task Scheduler to reach): the tests put failing ones in their place.
struct SetupSystem {
  decltype(&CoCreateInstance) createInstance = &CoCreateInstance;
};

// The system's message for `result`, with the code in hexadecimal.
std::string hresultText(HRESULT result);

// Whether `result` says that a folder or a task is not there.
bool isNotFound(HRESULT result);

// The tasks of a folder, or a failure text.
struct ListedTasks {
  std::vector<ComPointer<IRegisteredTask>> tasks;
  std::optional<std::string> failure;
};

// A connection to Task Scheduler and to the program's folder of tasks.
class TaskSchedulerClient {
 public:
  // A failure text, or nullopt when connected.
  std::optional<std::string> connect(const SetupSystem& system);

  // Opens the program's folder for the calls below, creating it when `create` is set.
  HRESULT openProgramFolder(bool create);

  // The tasks of the program's folder, hidden ones included.
  ListedTasks tasks();

  // The task `name` of the program's folder.
  HRESULT task(const std::string& name, ComPointer<IRegisteredTask>& found);

  // Registers the definition `xml` as the task `name`, replacing an earlier one of that name. The
  // task runs with the interactive token of the user who logs on, so no password is stored.
  HRESULT registerTask(const std::string& name, const std::string& xml,
                       ComPointer<IRegisteredTask>& registered);

  // Deletes the task `name` (a running instance runs on).
  HRESULT deleteTask(const std::string& name);

  // Closes and deletes the program's folder, which must be empty.
  HRESULT deleteProgramFolder();

 private:
  HRESULT rootFolder(ComPointer<ITaskFolder>& root);

  ComSession session_;
  ComPointer<ITaskService> service_;
  ComPointer<ITaskFolder> folder_;
};

// Ends the running instance of `task`, if any; a failure text, or nullopt.
std::optional<std::string> endIfRunning(IRegisteredTask* task);

// Starts an instance of `task` now.
HRESULT runNow(IRegisteredTask* task);

// What the listing shows of `task`: its path, definition, state and last result; nullopt when its
// path or definition cannot be read (a state or result that cannot be read shows as unknown and
// 0).
std::optional<RegisteredTask> readTask(IRegisteredTask* task);

}  // namespace scancommit::win32
