// scancommit-setup.exe: sets repositories up as Task Scheduler tasks (see task_setup_win32.h).
//
// Registering goes through the Task Scheduler API with the XML text of task_definition.h, which
// needs no elevation for a task of the user's own that runs with the user's own rights (an
// interactive token, so no password is stored). The tasks live in the folder \scancommit, named as
// the launcher names their default logs, so one repository has one task whatever way its path is
// written, and registering it again replaces its definition.

#include "task_setup_win32.h"

#define SECURITY_WIN32
#include <oleauto.h>
#include <security.h>
#include <taskschd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com_win32.h"
#include "platform.h"
#include "platform_win32.h"
#include "program_processes_win32.h"
#include "settings.h"
#include "setup_command.h"
#include "task_arguments.h"
#include "task_definition.h"
#include "task_launcher_win32.h"
#include "task_listing.h"

namespace scancommit::win32 {

namespace {

VARIANT emptyVariant() {
  VARIANT variant;
  VariantInit(&variant);
  return variant;
}

std::string hresultText(HRESULT result) {
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "0x%08lX", static_cast<unsigned long>(result));
  return systemText(static_cast<DWORD>(result)) + " (" + code.data() + ")";
}

bool isNotFound(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

void print(const std::string& text) {
  writeStandardOutput(text);
}

int fail(int status, const std::string& message) {
  const std::string line = "scancommit-setup: " + message + "\n";
  const std::array<std::string_view, 1> pieces = {line};
  platform::writeStandardError(pieces);
  return status;
}

void warn(const std::string& message) {
  fail(kSetupDone, "warning: " + message);
}

// The full path of `path`, as the launcher, started in another folder, must be given it.
std::optional<std::string> fullPath(const std::string& path) {
  const std::optional<std::wstring> full = win32::fullPath(toWide(path));
  if (!full)
    return std::nullopt;
  return toUtf8(*full);
}

// DOMAIN\user of this process's account, whose log-on starts the task.
std::optional<std::string> currentUser() {
  std::vector<wchar_t> buffer(256);
  ULONG size = static_cast<ULONG>(buffer.size());
  if (!GetUserNameExW(NameSamCompatible, buffer.data(), &size)) {
    if (GetLastError() != ERROR_MORE_DATA)
      return std::nullopt;
    buffer.resize(size + 1);
    size = static_cast<ULONG>(buffer.size());
    if (!GetUserNameExW(NameSamCompatible, buffer.data(), &size))
      return std::nullopt;
  }
  return toUtf8(std::wstring_view(buffer.data(), size));
}

// A connection to Task Scheduler and its folder \scancommit.
class Scheduler {
 public:
  // A failure text, or nullopt when connected.
  std::optional<std::string> connect(const SetupSystem& system) {
    if (FAILED(session_.result()))
      return "cannot use COM: " + hresultText(session_.result());
    // Task Scheduler registers a task with the caller's own token, so it must be allowed to act
    // as the caller; the exchange is kept private. Too late only if COM set it already.
    const HRESULT security =
        CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    if (FAILED(security) && security != RPC_E_TOO_LATE)
      return "cannot set COM's security: " + hresultText(security);
    HRESULT result =
        system.createInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                              reinterpret_cast<void**>(service_.out()));
    if (FAILED(result))
      return "cannot reach Task Scheduler: " + hresultText(result);
    const VARIANT empty = emptyVariant();
    result = service_->Connect(empty, empty, empty, empty);
    if (FAILED(result))
      return "cannot connect to Task Scheduler: " + hresultText(result);
    return std::nullopt;
  }

  // Opens \scancommit into `folder`, creating it when `create` is set.
  HRESULT openFolder(bool create, ComPointer<ITaskFolder>& folder) {
    const Bstr path(toWide(kTaskFolder));
    HRESULT result = service_->GetFolder(path.get(), folder.out());
    if (!create || !isNotFound(result))
      return result;
    ComPointer<ITaskFolder> root;
    const Bstr rootPath(L"\\");
    result = service_->GetFolder(rootPath.get(), root.out());
    if (FAILED(result))
      return result;
    // The folder inherits the root folder's security, under which each user sees their own tasks.
    result = root->CreateFolder(path.get(), emptyVariant(), folder.out());
    if (result == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
      result = service_->GetFolder(path.get(), folder.out());
    return result;
  }

  // Deletes the folder \scancommit, which must be empty.
  HRESULT deleteFolder() {
    ComPointer<ITaskFolder> root;
    const Bstr rootPath(L"\\");
    const HRESULT result = service_->GetFolder(rootPath.get(), root.out());
    if (FAILED(result))
      return result;
    const Bstr name(toWide(kTaskFolder.substr(1)));
    return root->DeleteFolder(name.get(), 0);
  }

 private:
  ComSession session_;
  ComPointer<ITaskService> service_;
};

// Ends the running instance of `task`, if any; a failure text, or nullopt.
std::optional<std::string> endIfRunning(IRegisteredTask* task) {
  TASK_STATE state = TASK_STATE_UNKNOWN;
  if (FAILED(task->get_State(&state)) || state != TASK_STATE_RUNNING)
    return std::nullopt;
  const HRESULT result = task->Stop(0);
  if (FAILED(result))
    return "cannot end its running instance: " + hresultText(result);
  return std::nullopt;
}

std::string taskPath(const std::string& name) {
  return std::string(kTaskFolder) + "\\" + name;
}

// Ends the launchers of `programs`, each between two Gits of its committer, before Task Scheduler
// is asked to end their tasks, which would cut a running Git off; says so naming them as `which`.
// Returns what could not be looked at or done, one text each.
std::vector<std::string> endBetweenTwoGits(FolderPrograms& programs, const std::string& which) {
  std::vector<std::string> failures = std::move(programs.failures);
  // The set-up may wait up to kEndWait for a Git: it says why it does not return at once.
  const std::vector<std::string> ending =
      endLaunchers(programs, [](const RunningProgram& launcher) {
        print("Waiting for the Git of " + toUtf8(kLauncherProgram) + " (process " +
              std::to_string(launcher.id) + ") to end, at most " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kEndWait).count()) +
              " seconds\n");
      });
  if (!programs.launchers.empty() && ending.empty()) {
    print("Ended the launchers " + which +
          ", with their committers: " + std::to_string(programs.launchers.size()) + "\n");
  }
  failures.insert(failures.end(), ending.begin(), ending.end());
  return failures;
}

// The same for the launchers of the task `name`.
std::vector<std::string> endTaskLaunchers(const std::string& name) {
  FolderPrograms programs = launchersOfTask(name);
  return endBetweenTwoGits(programs, "of the task " + taskPath(name));
}

int registerTask(const SetupCommand& command, const SetupSystem& system) {
  const std::optional<std::string> repository = fullPath(command.repository);
  if (!repository) {
    return fail(kSetupRefused,
                "cannot read the path " + command.repository + ": " + systemText(GetLastError()));
  }
  // What the launcher will make of the task's arguments, refused here when it would refuse them;
  // first, so that a path that swallowed a quote is explained.
  const std::optional<std::string> localAppData = platform::environmentVariable("LOCALAPPDATA");
  if (!localAppData || localAppData->empty()) {
    return fail(kSetupRefused,
                "LOCALAPPDATA is not set, so the launcher would have no folder for the task's log");
  }
  const TaskArguments launch =
      readTaskArguments({*repository, command.interval.value_or("")}, localAppData);
  if (launch.failure)
    return fail(kSetupRefused, launch.failure->message);

  const DWORD attributes = GetFileAttributesW(toWide(*repository).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return fail(kSetupRefused, "the repository " + *repository +
                                   " cannot be found: " + systemText(GetLastError()));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return fail(kSetupRefused, "the repository " + *repository + " is not a folder");

  // The log as the launcher opens it, so that a log it could not open is refused now, when
  // somebody reads the message, rather than at every log-on, when nobody does.
  const std::string& logFile = launch.settings.logFile;
  if (!createLogFolders(logFile)) {
    return fail(kSetupRefused, "cannot create the folder of the log " + logFile + ": " +
                                   systemText(GetLastError()));
  }
  const UniqueHandle log(CreateFileW(toWide(logFile).c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.valid())
    return fail(kSetupRefused,
                "cannot open the log " + logFile + ": " + systemText(GetLastError()));

  const std::optional<std::wstring> folder = ownProgramFolder();
  if (!folder)
    return fail(kSetupSystemFailure, "cannot find its own folder: " + systemText(GetLastError()));
  const std::wstring launcher = *folder + L"\\" + std::wstring(kLauncherProgram);
  const DWORD launcherAttributes = GetFileAttributesW(launcher.c_str());
  if (launcherAttributes == INVALID_FILE_ATTRIBUTES ||
      (launcherAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail(kSetupSystemFailure, "the launcher " + toUtf8(launcher) +
                                         " is missing: keep the files of the zip together");
  }
  const std::optional<std::string> user = currentUser();
  if (!user)
    return fail(kSetupSystemFailure, "cannot tell the current user: " + systemText(GetLastError()));

  const DefinitionText definition =
      taskDefinitionXml({toUtf8(launcher), *repository, command.interval, *user});
  if (definition.failure)
    return fail(kSetupRefused, definition.failure->message);

  Scheduler scheduler;
  if (const std::optional<std::string> failure = scheduler.connect(system))
    return fail(kSetupSystemFailure, *failure);
  ComPointer<ITaskFolder> taskFolder;
  HRESULT result = scheduler.openFolder(true, taskFolder);
  if (FAILED(result)) {
    return fail(kSetupSystemFailure, "cannot open or create the Task Scheduler folder " +
                                         std::string(kTaskFolder) + ": " + hresultText(result));
  }
  const std::string name = taskLogName(*repository);
  const Bstr wideName(toWide(name));

  // A running instance of an earlier definition ends first, so that the new interval applies, and
  // so does a launcher of the repository started otherwise, which would commit beside the new one.
  for (const std::string& failure : endTaskLaunchers(name))
    warn(failure);
  ComPointer<IRegisteredTask> earlier;
  if (SUCCEEDED(taskFolder->GetTask(wideName.get(), earlier.out()))) {
    if (const std::optional<std::string> failure = endIfRunning(earlier.get()))
      warn(*failure + "; it goes on with the earlier interval until it ends");
  }

  ComPointer<IRegisteredTask> registered;
  const Bstr xml(toWide(definition.xml));
  const VARIANT empty = emptyVariant();
  result = taskFolder->RegisterTask(wideName.get(), xml.get(), TASK_CREATE_OR_UPDATE, empty, empty,
                                    TASK_LOGON_INTERACTIVE_TOKEN, empty, registered.out());
  if (FAILED(result)) {
    return fail(kSetupSystemFailure,
                "Task Scheduler refused the task " + taskPath(name) + ": " + hresultText(result));
  }

  print("Registered the task " + taskPath(name) + "\n" +
        "  repository:  " + normaliseRoot(*repository, windowsPathRules()) + "\n" +
        "  interval:    " + command.interval.value_or("1m (the committer's default)") + "\n" +
        "  log:         " + launch.settings.logFile + "\n" + "It runs at every log-on of " + *user +
        ".\n");

  ComPointer<IRunningTask> running;
  result = registered->Run(empty, running.out());
  if (FAILED(result)) {
    warn("cannot start the task now (" + hresultText(result) +
         "): it starts at the next log-on, or from Task Scheduler");
  } else {
    print("Started it.\n");
  }
  return kSetupDone;
}

// The tasks of the folder, or a failure text.
struct ListedTasks {
  std::vector<ComPointer<IRegisteredTask>> tasks;
  std::optional<std::string> failure;
};

ListedTasks tasksOf(ITaskFolder* folder) {
  ListedTasks listed;
  ComPointer<IRegisteredTaskCollection> collection;
  HRESULT result = folder->GetTasks(TASK_ENUM_HIDDEN, collection.out());
  LONG count = 0;
  if (SUCCEEDED(result))
    result = collection->get_Count(&count);
  if (FAILED(result)) {
    listed.failure = "cannot list the tasks: " + hresultText(result);
    return listed;
  }
  listed.tasks.resize(static_cast<std::size_t>(count));
  for (LONG index = 1; index <= count; ++index) {
    VARIANT position = emptyVariant();
    position.vt = VT_I4;
    position.lVal = index;
    result =
        collection->get_Item(position, listed.tasks[static_cast<std::size_t>(index - 1)].out());
    if (FAILED(result)) {
      listed.failure = "cannot read a listed task: " + hresultText(result);
      return listed;
    }
  }
  return listed;
}

// Connects `scheduler` and lists the tasks of the program's folder into `folder` and `listed`.
// The exit code when there is nothing more to do: no folder (an empty listing is printed), or a
// failure (reported).
std::optional<int> openProgramTasks(Scheduler& scheduler, const SetupSystem& system,
                                    ComPointer<ITaskFolder>& folder, ListedTasks& listed) {
  if (const std::optional<std::string> failure = scheduler.connect(system))
    return fail(kSetupSystemFailure, *failure);
  const HRESULT result = scheduler.openFolder(false, folder);
  if (isNotFound(result)) {
    print(taskListing({}, std::nullopt));
    return kSetupDone;
  }
  if (FAILED(result))
    return fail(kSetupSystemFailure,
                "cannot open the Task Scheduler folder: " + hresultText(result));
  listed = tasksOf(folder.get());
  if (listed.failure)
    return fail(kSetupSystemFailure, *listed.failure);
  return std::nullopt;
}

int listTasks(const SetupSystem& system) {
  Scheduler scheduler;
  ComPointer<ITaskFolder> folder;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, folder, listed))
    return *exit;
  std::vector<RegisteredTask> tasks;
  for (const ComPointer<IRegisteredTask>& task : listed.tasks) {
    RegisteredTask read;
    Bstr path;
    Bstr xml;
    TASK_STATE state = TASK_STATE_UNKNOWN;
    LONG lastResult = 0;
    if (FAILED(task->get_Path(path.out())) || FAILED(task->get_Xml(xml.out())))
      return fail(kSetupSystemFailure, "cannot read a listed task");
    // A state or result that cannot be read shows as unknown and 0.
    task->get_State(&state);
    task->get_LastTaskResult(&lastResult);
    read.path = path.utf8();
    read.xml = xml.utf8();
    read.state = static_cast<TaskState>(state);
    read.lastResult = static_cast<std::int32_t>(lastResult);
    tasks.push_back(std::move(read));
  }
  print(taskListing(tasks, platform::environmentVariable("LOCALAPPDATA")));
  return kSetupDone;
}

// Ends `task` if it runs and deletes it.
std::optional<std::string> endAndDelete(ITaskFolder* folder, IRegisteredTask* task,
                                        const std::string& name) {
  if (std::optional<std::string> failure = endIfRunning(task))
    return failure;
  const Bstr wideName(toWide(name));
  const HRESULT result = folder->DeleteTask(wideName.get(), 0);
  if (FAILED(result))
    return "cannot delete it: " + hresultText(result);
  return std::nullopt;
}

int removeTask(const SetupCommand& command, const SetupSystem& system) {
  const std::optional<std::string> repository = fullPath(command.repository);
  if (!repository) {
    return fail(kSetupRefused,
                "cannot read the path " + command.repository + ": " + systemText(GetLastError()));
  }
  const std::string name = taskLogName(*repository);
  Scheduler scheduler;
  if (const std::optional<std::string> failure = scheduler.connect(system))
    return fail(kSetupSystemFailure, *failure);
  ComPointer<ITaskFolder> folder;
  HRESULT result = scheduler.openFolder(false, folder);
  ComPointer<IRegisteredTask> task;
  if (SUCCEEDED(result))
    result = folder->GetTask(Bstr(toWide(name)).get(), task.out());
  if (isNotFound(result)) {
    return fail(kSetupSystemFailure,
                "no task is registered for " + *repository + " (" + taskPath(name) + ")");
  }
  if (FAILED(result))
    return fail(kSetupSystemFailure, "cannot open " + taskPath(name) + ": " + hresultText(result));
  int status = kSetupDone;
  for (const std::string& failure : endTaskLaunchers(name))
    status = fail(kSetupSystemFailure, failure);
  if (const std::optional<std::string> failure = endAndDelete(folder.get(), task.get(), name))
    return fail(kSetupSystemFailure, taskPath(name) + ": " + *failure);
  print("Removed the task " + taskPath(name) + " of " + *repository + "\n");
  return status;
}

// Ends and deletes every task of the folder, and the folder.
int deleteAllTasks(const SetupSystem& system) {
  Scheduler scheduler;
  ComPointer<ITaskFolder> folder;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, folder, listed))
    return *exit;
  for (const ComPointer<IRegisteredTask>& task : listed.tasks) {
    Bstr name;
    if (FAILED(task->get_Name(name.out())))
      return fail(kSetupSystemFailure, "cannot read a listed task's name");
    if (const std::optional<std::string> failure =
            endAndDelete(folder.get(), task.get(), name.utf8()))
      return fail(kSetupSystemFailure, taskPath(name.utf8()) + ": " + *failure);
    print("Removed the task " + taskPath(name.utf8()) + "\n");
  }
  folder.reset();
  // An empty folder goes too; one that still holds a task that the listing did not show stays,
  // with the reason.
  const HRESULT result = scheduler.deleteFolder();
  if (FAILED(result) && !isNotFound(result)) {
    return fail(kSetupSystemFailure, "cannot delete the Task Scheduler folder " +
                                         std::string(kTaskFolder) + ": " + hresultText(result));
  }
  return kSetupDone;
}

// Does `act` to every task of the folder that is in `state`: a failure text, or nullopt when
// done, for each. What it did is printed as `done` and the task's path.
int actOnTasksIn(TASK_STATE state, const SetupSystem& system, const std::string& done,
                 const std::function<std::optional<std::string>(IRegisteredTask*)>& act) {
  Scheduler scheduler;
  ComPointer<ITaskFolder> folder;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, folder, listed))
    return *exit;
  int status = kSetupDone;
  for (const ComPointer<IRegisteredTask>& task : listed.tasks) {
    Bstr path;
    TASK_STATE current = TASK_STATE_UNKNOWN;
    if (FAILED(task->get_Path(path.out())) || FAILED(task->get_State(&current))) {
      status = fail(kSetupSystemFailure, "cannot read a listed task");
      continue;
    }
    if (current != state)
      continue;
    if (const std::optional<std::string> failure = act(task.get()))
      status = fail(kSetupSystemFailure, path.utf8() + ": " + *failure);
    else
      print(done + " " + path.utf8() + "\n");
  }
  return status;
}

// Ends the running instance of every task of the folder through Task Scheduler.
int endRunningTasks(const SetupSystem& system) {
  return actOnTasksIn(TASK_STATE_RUNNING, system, "Ended the task", endIfRunning);
}

// Starts every task of the folder that is ready to run: after stop --all, each of them.
// Running and disabled tasks are left as they are.
int startReadyTasks(const SetupSystem& system) {
  return actOnTasksIn(TASK_STATE_READY, system, "Started the task",
                      [](IRegisteredTask* task) -> std::optional<std::string> {
                        ComPointer<IRunningTask> running;
                        const HRESULT result = task->Run(emptyVariant(), running.out());
                        if (FAILED(result))
                          return "cannot start it: " + hresultText(result);
                        return std::nullopt;
                      });
}

// Ends the launchers that run from the set-up's folder, each between two Gits of its committer.
int endPrograms() {
  const std::optional<std::wstring> folder = ownProgramFolder();
  if (!folder)
    return fail(kSetupSystemFailure, "cannot find its own folder: " + systemText(GetLastError()));
  FolderPrograms programs = programsRunningFrom(*folder);
  int status = kSetupDone;
  for (const std::string& failure : endBetweenTwoGits(programs, "that ran from " + toUtf8(*folder)))
    status = fail(kSetupSystemFailure, failure);
  for (const RunningProgram& other : programs.others) {
    warn(toUtf8(kCommitterProgram) + " (process " + std::to_string(other.id) + ") runs from " +
         toUtf8(*folder) + ", started by no task: its files are in use until it ends");
  }
  return status;
}

int removeAllTasks(const SetupSystem& system) {
  const int ended = endPrograms();
  return std::max(ended, deleteAllTasks(system));
}

int stopAllTasks(const SetupSystem& system) {
  const int ended = endPrograms();
  return std::max(ended, endRunningTasks(system));
}

}  // namespace

int runTaskSetup(const std::vector<std::string>& arguments, const SetupSystem& system) {
  // Neither it nor Task Scheduler's in-process part may hold the prompt with a system dialog.
  setUnattendedErrorMode();
  const SetupCommand command = readSetupCommand(arguments);
  if (command.failure)
    return fail(kSetupRefused, command.failure->message + "\n" + setupUsage());
  switch (command.verb) {
    case SetupVerb::registerTask:
      return registerTask(command, system);
    case SetupVerb::list:
      return listTasks(system);
    case SetupVerb::remove:
      return removeTask(command, system);
    case SetupVerb::removeAll:
      return removeAllTasks(system);
    case SetupVerb::stopAll:
      return stopAllTasks(system);
    case SetupVerb::startAll:
      return startReadyTasks(system);
  }
  return kSetupRefused;
}

}  // namespace scancommit::win32
