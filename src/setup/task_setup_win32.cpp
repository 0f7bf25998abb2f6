// scancommit-setup.exe: sets repositories up as Task Scheduler tasks (see task_setup_win32.h).
//
// Registering goes through the Task Scheduler API with the XML text of task_definition.h, which
// needs no elevation for a task of the user's own that runs with the user's own rights (an
// interactive token, so no password is stored). The tasks live in the folder \scancommit, named as
// the launcher names their default logs, so one repository has one task whatever way its path is
// written, and registering it again replaces its definition.

#include "task_setup_win32.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error_mode_win32.h"
#include "health_report.h"
#include "interval_rule.h"
#include "launcher_ending_win32.h"
#include "paths_win32.h"
#include "platform.h"
#include "program_help.h"
#include "repository_identity_win32.h"
#include "settings.h"
#include "setup_command.h"
#include "setup_output_win32.h"
#include "task_arguments.h"
#include "task_definition.h"
#include "task_launcher_win32.h"
#include "task_listing.h"
#include "task_log_tail_win32.h"
#include "task_registration_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

std::string taskPath(const std::string& name) {
  return std::string(kTaskFolder) + "\\" + name;
}

// Connects `scheduler` and opens the program's folder, creating it when `create` is set.
StepFailure openScheduler(TaskSchedulerClient& scheduler, const SetupSystem& system, bool create,
                          HRESULT& opened) {
  if (const std::optional<std::string> failure = scheduler.connect(system))
    return SetupFailure{kSetupSystemFailure, *failure};
  opened = scheduler.openProgramFolder(create);
  return std::nullopt;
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

// A running instance of an earlier definition ends first, so that the new interval applies, and
// so does a launcher of the repository started otherwise, which would commit beside the new one.
void endEarlierRuns(TaskSchedulerClient& scheduler, const std::string& name) {
  for (const std::string& failure : endTaskLaunchers(name))
    warn(failure);
  ComPointer<IRegisteredTask> earlier;
  if (SUCCEEDED(scheduler.task(name, earlier))) {
    if (const std::optional<std::string> failure = endIfRunning(earlier.get()))
      warn(*failure + "; it goes on with the earlier interval until it ends");
  }
}

// The names that earlier versions gave the task of `repository` (a full path), other than `name`:
// they named it after the path as typed, folding only the letters A to Z.
std::vector<std::string> earlierTaskNames(const std::string& repository, const std::string& name) {
  std::vector<std::string> names;
  for (const std::string& path : {repository, repositoryIdentity(repository).path}) {
    const std::string earlier = earlierTaskLogName(path);
    const auto same = [&earlier](const std::string& other) {
      return samePath(toWide(other), toWide(earlier));
    };
    if (!same(name) && std::none_of(names.begin(), names.end(), same))
      names.push_back(earlier);
  }
  return names;
}

// Ends and deletes the tasks of `repository` that an earlier version registered under another
// name than `name`, which would start a second launcher at every log-on; says so for each. How
// many it removed; what it could not do, one text each, in `failures`.
std::size_t removeEarlierTasks(TaskSchedulerClient& scheduler, const std::string& repository,
                               const std::string& name, std::vector<std::string>& failures);

void printRegistered(const std::string& name, const Registration& registration) {
  print("Registered the task " + taskPath(name) + "\n" +
        "  repository:  " + registration.repository + "\n" + "  interval:    " +
        intervalInUse(*registration.launch.interval, registration.launch.intervalMilliseconds) +
        "\n" + "  log:         " + registration.launch.logFile + "\n" + "               " +
        logBoundsText(registration.launch.logBounds) + "\n" + "It runs at every log-on of " +
        registration.user + ".\n");
}

int registerTask(const SetupCommand& command, const SetupSystem& system) {
  Registration registration;
  if (const StepFailure failure = prepareRegistration(command, registration))
    return fail(*failure);

  TaskSchedulerClient scheduler;
  HRESULT opened = S_OK;
  if (const StepFailure failure = openScheduler(scheduler, system, true, opened))
    return fail(*failure);
  if (FAILED(opened)) {
    return fail(kSetupSystemFailure, "cannot open or create the Task Scheduler folder " +
                                         std::string(kTaskFolder) + ": " + hresultText(opened));
  }
  const std::string name = taskNameOf(registration.repository);
  endEarlierRuns(scheduler, name);

  ComPointer<IRegisteredTask> registered;
  if (const HRESULT result = scheduler.registerTask(name, registration.xml, registered);
      FAILED(result)) {
    return fail(kSetupSystemFailure,
                "Task Scheduler refused the task " + taskPath(name) + ": " + hresultText(result));
  }
  printRegistered(name, registration);
  std::vector<std::string> failures;
  removeEarlierTasks(scheduler, registration.repository, name, failures);
  for (const std::string& failure : failures)
    warn(failure + "; remove it from Task Scheduler, or it starts a second launcher");

  if (const HRESULT result = runNow(registered.get()); FAILED(result)) {
    warn("cannot start the task now (" + hresultText(result) +
         "): it starts at the next log-on, or from Task Scheduler");
  } else {
    print("Started it.\n");
  }
  return kSetupDone;
}

// Connects `scheduler` and lists the tasks of the program's folder into `listed`. The exit code
// when there is nothing more to do: no folder (an empty listing is printed), or a failure
// (reported).
std::optional<int> openProgramTasks(TaskSchedulerClient& scheduler, const SetupSystem& system,
                                    ListedTasks& listed) {
  HRESULT opened = S_OK;
  if (const StepFailure failure = openScheduler(scheduler, system, false, opened))
    return fail(*failure);
  if (isNotFound(opened)) {
    print(taskListing({}, std::nullopt, readTaskLogTail, taskNameOf));
    return kSetupDone;
  }
  if (FAILED(opened))
    return fail(kSetupSystemFailure,
                "cannot open the Task Scheduler folder: " + hresultText(opened));
  listed = scheduler.tasks();
  if (listed.failure)
    return fail(kSetupSystemFailure, *listed.failure);
  return std::nullopt;
}

// Whether a launcher of the task `path` (\scancommit\NAME) runs, started by Task Scheduler or
// by hand; what could not be looked at is a warning.
bool launcherRuns(const std::string& path) {
  const std::string name = path.substr(path.rfind('\\') + 1);
  const FolderPrograms programs = launchersOfTask(name);
  for (const std::string& failure : programs.failures)
    warn(failure);
  return !programs.launchers.empty();
}

int listTasks(const SetupSystem& system) {
  TaskSchedulerClient scheduler;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, listed))
    return *exit;
  std::vector<RegisteredTask> tasks;
  for (const ComPointer<IRegisteredTask>& task : listed.tasks) {
    std::optional<RegisteredTask> read = readTask(task.get());
    if (!read)
      return fail(kSetupSystemFailure, "cannot read a listed task");
    read->launcherRuns = launcherRuns(read->path);
    tasks.push_back(std::move(*read));
  }
  print(taskListing(tasks, platform::environmentVariable("LOCALAPPDATA"), readTaskLogTail,
                    taskNameOf));
  return kSetupDone;
}

int exitCode(HealthVerdict verdict) {
  return static_cast<int>(verdict);
}

// The task of the repository that a verb names, looked up by the name the set-up gives it.
struct RepositoryTask {
  std::string repository;  // its full path
  std::string name;        // the task's name in the program's folder
  ComPointer<IRegisteredTask> task;
  HRESULT found = S_OK;  // not found: no such task, or no folder; another failure: Task Scheduler's
};

// Fills in `found` for the repository of `command` through `scheduler`, which must outlive it; a
// path that cannot be read or a Task Scheduler that cannot be reached stops the verb.
StepFailure findRepositoryTask(const SetupCommand& command, const SetupSystem& system,
                               TaskSchedulerClient& scheduler, RepositoryTask& found) {
  if (StepFailure failure = readRepositoryPath(command.repository, found.repository))
    return failure;
  found.name = taskNameOf(found.repository);
  if (StepFailure failure = openScheduler(scheduler, system, false, found.found))
    return failure;
  if (SUCCEEDED(found.found))
    found.found = scheduler.task(found.name, found.task);
  return std::nullopt;
}

// Fills in `found` with the task that an earlier version registered for its repository under
// another name, where there is one and `found` has none.
void findEarlierTask(TaskSchedulerClient& scheduler, RepositoryTask& found) {
  if (!isNotFound(found.found))
    return;
  for (const std::string& earlier : earlierTaskNames(found.repository, found.name)) {
    if (SUCCEEDED(scheduler.task(earlier, found.task))) {
      found.name = earlier;
      found.found = S_OK;
      return;
    }
  }
}

// The health of the repository's task, with its verdict as exit code. A repository without a task
// is not committed: the same verdict as a unit that is not there.
int showStatus(const SetupCommand& command, const SetupSystem& system) {
  TaskSchedulerClient scheduler;
  RepositoryTask found;
  if (const StepFailure failure = findRepositoryTask(command, system, scheduler, found))
    return fail(*failure);
  findEarlierTask(scheduler, found);
  const std::string path = taskPath(found.name);
  if (isNotFound(found.found)) {
    print(path + "\n" + "  repository:    " + found.repository + "\n" +
          taskHealthText(HealthReport{
              HealthVerdict::NotCommitting, "not committing: no task is registered for it", {}}));
    return exitCode(HealthVerdict::NotCommitting);
  }
  if (FAILED(found.found))
    return fail(kSetupSystemFailure, "cannot open " + path + ": " + hresultText(found.found));
  std::optional<RegisteredTask> read = readTask(found.task.get());
  if (!read)
    return fail(kSetupSystemFailure, "cannot read " + path);
  read->launcherRuns = launcherRuns(read->path);
  const TaskShown shown = showTask(*read, platform::environmentVariable("LOCALAPPDATA"),
                                   readTaskLogTail, taskNameOf, found.repository);
  print(shown.text);
  return exitCode(shown.verdict);
}

// Ends `task` if it runs and deletes it.
std::optional<std::string> endAndDelete(TaskSchedulerClient& scheduler, IRegisteredTask* task,
                                        const std::string& name) {
  if (std::optional<std::string> failure = endIfRunning(task))
    return failure;
  const HRESULT result = scheduler.deleteTask(name);
  if (FAILED(result))
    return "cannot delete it: " + hresultText(result);
  return std::nullopt;
}

std::size_t removeEarlierTasks(TaskSchedulerClient& scheduler, const std::string& repository,
                               const std::string& name, std::vector<std::string>& failures) {
  std::size_t removed = 0;
  for (const std::string& earlier : earlierTaskNames(repository, name)) {
    ComPointer<IRegisteredTask> task;
    if (FAILED(scheduler.task(earlier, task)))
      continue;
    if (const std::optional<std::string> failure = endAndDelete(scheduler, task.get(), earlier)) {
      failures.push_back(taskPath(earlier) + ": " + *failure);
      continue;
    }
    print("Removed the task " + taskPath(earlier) + ", which an earlier version registered for " +
          repository + "\n");
    ++removed;
  }
  return removed;
}

int removeTask(const SetupCommand& command, const SetupSystem& system) {
  TaskSchedulerClient scheduler;
  RepositoryTask found;
  if (const StepFailure failure = findRepositoryTask(command, system, scheduler, found))
    return fail(*failure);
  const std::string& repository = found.repository;
  const std::string& name = found.name;
  const ComPointer<IRegisteredTask>& task = found.task;
  const HRESULT result = found.found;
  if (isNotFound(result)) {
    // A task that an earlier version named otherwise is the repository's all the same.
    std::vector<std::string> failures;
    const std::size_t removed = removeEarlierTasks(scheduler, repository, name, failures);
    for (const std::string& failure : failures)
      fail(kSetupSystemFailure, failure);
    if (removed > 0 || !failures.empty())
      return failures.empty() ? kSetupDone : kSetupSystemFailure;
    return fail(kSetupSystemFailure,
                "no task is registered for " + repository + " (" + taskPath(name) + ")");
  }
  if (FAILED(result))
    return fail(kSetupSystemFailure, "cannot open " + taskPath(name) + ": " + hresultText(result));
  int status = kSetupDone;
  for (const std::string& failure : endTaskLaunchers(name))
    status = fail(kSetupSystemFailure, failure);
  if (const std::optional<std::string> failure = endAndDelete(scheduler, task.get(), name))
    return fail(kSetupSystemFailure, taskPath(name) + ": " + *failure);
  print("Removed the task " + taskPath(name) + " of " + repository + "\n");
  std::vector<std::string> failures;
  removeEarlierTasks(scheduler, repository, name, failures);
  for (const std::string& failure : failures)
    status = fail(kSetupSystemFailure, failure);
  return status;
}

// Ends and deletes every task of the folder, and the folder.
int deleteAllTasks(const SetupSystem& system) {
  TaskSchedulerClient scheduler;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, listed))
    return *exit;
  for (const ComPointer<IRegisteredTask>& task : listed.tasks) {
    Bstr name;
    if (FAILED(task->get_Name(name.out())))
      return fail(kSetupSystemFailure, "cannot read a listed task's name");
    if (const std::optional<std::string> failure = endAndDelete(scheduler, task.get(), name.utf8()))
      return fail(kSetupSystemFailure, taskPath(name.utf8()) + ": " + *failure);
    print("Removed the task " + taskPath(name.utf8()) + "\n");
  }
  listed.tasks.clear();
  // An empty folder goes too; one that still holds a task that the listing did not show stays,
  // with the reason.
  const HRESULT result = scheduler.deleteProgramFolder();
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
  TaskSchedulerClient scheduler;
  ListedTasks listed;
  if (const std::optional<int> exit = openProgramTasks(scheduler, system, listed))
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
                        const HRESULT result = runNow(task);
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
  if (command.failure) {
    std::string usage = setupUsage();
    usage.pop_back();  // fail() ends the text with a line end of its own
    return fail(kSetupRefused, command.failure->message + "\n" + usage);
  }
  switch (command.verb) {
    case SetupVerb::Help:
      print(setupUsage(command.helpVerb));
      return kSetupDone;
    case SetupVerb::Version:
      print(versionLine("scancommit-setup"));
      return kSetupDone;
    case SetupVerb::Register:
      return registerTask(command, system);
    case SetupVerb::List:
      return listTasks(system);
    case SetupVerb::Status:
      return showStatus(command, system);
    case SetupVerb::Remove:
      return removeTask(command, system);
    case SetupVerb::RemoveAll:
      return removeAllTasks(system);
    case SetupVerb::StopAll:
      return stopAllTasks(system);
    case SetupVerb::StartAll:
      return startReadyTasks(system);
  }
  return kSetupRefused;
}

}  // namespace scancommit::win32
