// scancommit-setup.exe against the system's Task Scheduler (Wine's, under Wine): it registers and
// removes a repository's task through the real API, refuses what it cannot use with nothing
// registered, and the action of its definition, started the way Task Scheduler starts a task,
// runs the launcher, which commits the repository with the real Git.
//
// Wine 8 keeps a registered task's settings but drops its triggers and its action, lists no tasks
// (GetTasks) and cannot run one (Run): the listing and the start are left to Windows, and the
// action is taken from the definition that the set-up builds.

#include <windows.h>

#include <taskschd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "com_win32.h"
#include "e2e_fixture.h"
#include "environment.h"
#include "git_repository.h"
#include "health_report.h"
#include "log_health.h"
#include "platform.h"
#include "processes.h"
#include "program_help.h"
#include "repository_identity_win32.h"
#include "settings.h"
#include "setup_command.h"
#include "startup_report.h"
#include "subprocess.h"
#include "task_arguments.h"
#include "task_definition.h"
#include "task_environment_win32.h"
#include "task_health.h"
#include "task_log_tail_win32.h"
#include "task_settings.h"
#include "temp_dir.h"
#include "test_helpers_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"
#include "wine.h"

namespace scancommit::win32::testing {
namespace {

using scancommit::testing::Environment;
using scancommit::testing::FinishedChild;
using scancommit::testing::GitRepository;
using scancommit::testing::TempDir;
using scancommit::testing::writeFile;

std::wstring absolute(const char* path) {
  return std::filesystem::absolute(path).wstring();
}

// Owns a handle of the service control manager.
struct ServiceHandle {
  explicit ServiceHandle(SC_HANDLE handle) : handle(handle) {}
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
  ~ServiceHandle() {
    if (handle != nullptr)
      CloseServiceHandle(handle);
  }
  SC_HANDLE handle;
};

// Task Scheduler's service runs on Windows from boot; in a Wine prefix it must be started.
void ensureTaskSchedulerRuns() {
  const ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  ASSERT_NE(manager.handle, nullptr) << systemText(GetLastError());
  const ServiceHandle service(
      OpenServiceW(manager.handle, L"Schedule", SERVICE_QUERY_STATUS | SERVICE_START));
  ASSERT_NE(service.handle, nullptr) << systemText(GetLastError());
  SERVICE_STATUS status{};
  ASSERT_TRUE(QueryServiceStatus(service.handle, &status)) << systemText(GetLastError());
  if (status.dwCurrentState == SERVICE_STOPPED) {
    ASSERT_TRUE(StartServiceW(service.handle, 0, nullptr) ||
                GetLastError() == ERROR_SERVICE_ALREADY_RUNNING)
        << systemText(GetLastError());
  }
  const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
  while (QueryServiceStatus(service.handle, &status) && status.dwCurrentState != SERVICE_RUNNING) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: Task Scheduler never ran";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
}

// The folder \scancommit of Task Scheduler, through the same API as the set-up.
class TaskFolder {
 public:
  TaskFolder() {
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITaskService, reinterpret_cast<void**>(service_.out())))) {
      return;
    }
    VARIANT empty;
    VariantInit(&empty);
    if (FAILED(service_->Connect(empty, empty, empty, empty)))
      service_.reset();
  }
  bool connected() const { return service_.get() != nullptr; }

  // The definition that Task Scheduler keeps for the task `name`; nullopt when there is none.
  std::optional<std::string> definition(const std::string& name) {
    ComPointer<ITaskFolder> folder;
    ComPointer<IRegisteredTask> task;
    Bstr xml;
    if (FAILED(service_->GetFolder(Bstr(toWide(kTaskFolder)).get(), folder.out())) ||
        FAILED(folder->GetTask(Bstr(toWide(name)).get(), task.out())) ||
        FAILED(task->get_Xml(xml.out()))) {
      return std::nullopt;
    }
    return xml.utf8();
  }

  // Registers the definition `xml` as the task `name`, as the set-up does.
  bool add(const std::string& name, const std::string& xml) {
    ComPointer<ITaskFolder> folder;
    ComPointer<IRegisteredTask> task;
    VARIANT empty;
    VariantInit(&empty);
    return SUCCEEDED(service_->GetFolder(Bstr(toWide(kTaskFolder)).get(), folder.out())) &&
           SUCCEEDED(folder->RegisterTask(Bstr(toWide(name)).get(), Bstr(toWide(xml)).get(),
                                          TASK_CREATE_OR_UPDATE, empty, empty,
                                          TASK_LOGON_INTERACTIVE_TOKEN, empty, task.out()));
  }

  void remove(const std::string& name) {
    ComPointer<ITaskFolder> folder;
    if (SUCCEEDED(service_->GetFolder(Bstr(toWide(kTaskFolder)).get(), folder.out())))
      folder->DeleteTask(Bstr(toWide(name)).get(), 0);
  }

  bool exists() {
    ComPointer<ITaskFolder> folder;
    return SUCCEEDED(service_->GetFolder(Bstr(toWide(kTaskFolder)).get(), folder.out()));
  }

  // The names of the tasks in \scancommit as Wine stores them, one file each in the system's
  // Tasks folder: Wine cannot list them through the API (GetTasks). Windows keeps that folder
  // from users, so there the list is empty.
  std::vector<std::string> storedTaskNames() {
    std::vector<std::string> names;
    wchar_t systemFolder[MAX_PATH];
    if (GetSystemDirectoryW(systemFolder, MAX_PATH) == 0)
      return names;
    const std::wstring pattern =
        std::wstring(systemFolder) + L"\\Tasks" + toWide(kTaskFolder) + L"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
      return names;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        names.push_back(toUtf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // Deletes \scancommit, which Task Scheduler does only when it holds no task.
  bool removeIfEmpty() {
    ComPointer<ITaskFolder> root;
    return SUCCEEDED(service_->GetFolder(Bstr(L"\\").get(), root.out())) &&
           SUCCEEDED(root->DeleteFolder(Bstr(toWide(kTaskFolder.substr(1))).get(), 0));
  }

  bool create() {
    ComPointer<ITaskFolder> root;
    ComPointer<ITaskFolder> folder;
    VARIANT inherited;
    VariantInit(&inherited);
    return SUCCEEDED(service_->GetFolder(Bstr(L"\\").get(), root.out())) &&
           SUCCEEDED(root->CreateFolder(Bstr(toWide(kTaskFolder)).get(), inherited, folder.out()));
  }

 private:
  ComSession session_;
  ComPointer<ITaskService> service_;
};

// The user's own Path in the registry, which a log-on puts after the system's into the Path of the
// user's tasks, holding the folder of the real Git for as long as it is applied, where a task would
// find no Git otherwise (as under Wine, whose Git is on WINEPATH alone); the value as it was found
// (or none) is put back when it goes.
class TaskPathWithGit {
 public:
  TaskPathWithGit() {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = 0;
    if (RegQueryValueExW(key_, L"Path", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      found_.resize(size);
      found_.resize(RegQueryValueExW(key_, L"Path", nullptr, &type_, found_.data(), &size) ==
                            ERROR_SUCCESS
                        ? size
                        : 0);
      existed_ = true;
    }
    const std::filesystem::path git = scancommit::testing::findRealGit();
    if (!git.empty() && lookPath("git", taskLookupRules(), platform::probeExecutable).failure)
      folder_ = git.parent_path().wstring();
  }
  TaskPathWithGit(const TaskPathWithGit&) = delete;
  TaskPathWithGit& operator=(const TaskPathWithGit&) = delete;
  ~TaskPathWithGit() {
    restore();
    if (key_ != nullptr)
      RegCloseKey(key_);
  }

  // Whether a task finds Git only through this value: then it can be made to find none.
  bool needed() const { return !folder_.empty(); }

  void apply() { applyFolder(folder_); }

  // The user's Path holding `folder` alone (nothing where it is empty), for as long as it applies.
  void applyFolder(const std::wstring& folder) {
    if (key_ == nullptr || folder.empty())
      return;
    folder_ = folder;
    const std::wstring value = folder + L";";
    EXPECT_EQ(RegSetValueExW(key_, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  void restore() {
    if (key_ == nullptr || folder_.empty())
      return;
    if (existed_) {
      RegSetValueExW(key_, L"Path", 0, type_, found_.data(), static_cast<DWORD>(found_.size()));
    } else {
      RegDeleteValueW(key_, L"Path");
    }
  }

 private:
  HKEY key_ = nullptr;
  bool existed_ = false;
  DWORD type_ = REG_SZ;
  std::vector<BYTE> found_;
  std::wstring folder_;
};

// Each test starts without the folder \scancommit, as on a machine where nothing was registered
// yet, and leaves Task Scheduler as it found it: a folder found before the test (left by an
// earlier version of these tests, or with the tasks of a test that was ended before its end, which
// go) is set aside for the test and made again after it. Under Wine that makes the verdict the
// same in a fresh prefix and a used one: Wine cannot list the tasks of a folder (GetTasks), so
// with the folder there `stop --all` fails. (The tests share Task Scheduler, so CTest runs them
// one at a time.)
class TaskSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ensureTaskSchedulerRuns());
    ASSERT_TRUE(folder_.connected());
    folderFound_ = folder_.exists();
    if (folderFound_) {
      // Tasks of a test that was ended before its end, found where Wine keeps them.
      if (scancommit::testing::underWine()) {
        for (const std::string& name : folder_.storedTaskNames())
          folder_.remove(name);
      }
      ASSERT_TRUE(folder_.removeIfEmpty()) << "\\scancommit holds tasks of another program";
    }
    // Installed as the zip has them: the three programs in one folder.
    const std::wstring bin = widePath(temp_, L"bin");
    ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
    setup_ = bin + L"\\scancommit-setup.exe";
    launcher_ = bin + L"\\scancommit-task.exe";
    ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_TASK_SETUP).c_str(), setup_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_TASK_LAUNCHER).c_str(), launcher_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_PROGRAM).c_str(), (bin + L"\\scancommit.exe").c_str(),
                          FALSE));
    environment_.set("LOCALAPPDATA", toUtf8(widePath(temp_, L"local")));
    taskPath_.apply();
    // Whatever a test starts ends with this job at the latest, when the test ends.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ASSERT_TRUE(SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits,
                                        sizeof limits));
  }

  void TearDown() override {
    taskPath_.restore();
    TerminateJobObject(job_.get(), 1);
    for (const std::string& name : registered_)
      folder_.remove(name);
    if (folderFound_) {
      EXPECT_TRUE(folder_.exists() || folder_.create()) << "\\scancommit not made again";
    } else if (folder_.exists()) {
      EXPECT_TRUE(folder_.removeIfEmpty()) << "\\scancommit left behind, with tasks";
    }
  }

  // Starts `program` with the command line `arguments` after its quoted path, as Task Scheduler
  // starts a task's program: CreateProcessW of the program in the system folder, with this
  // process's environment, and a console of its own without a window unless `consoleFlag` says
  // otherwise (DETACHED_PROCESS: none). Its process, or an invalid handle (a failure is recorded).
  UniqueHandle startProgram(const std::wstring& program, const std::wstring& arguments,
                            DWORD consoleFlag = CREATE_NO_WINDOW) {
    std::wstring line = L"\"" + program + L"\" " + arguments;
    wchar_t systemFolder[MAX_PATH];
    EXPECT_NE(GetSystemDirectoryW(systemFolder, MAX_PATH), 0u);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | consoleFlag, nullptr, systemFolder, &startup,
                        &created)) {
      ADD_FAILURE() << "cannot start " << toUtf8(program) << ": " << systemText(GetLastError());
      return UniqueHandle();
    }
    UniqueHandle process(created.hProcess);
    const UniqueHandle thread(created.hThread);
    EXPECT_TRUE(AssignProcessToJobObject(job_.get(), process.get()));
    EXPECT_NE(ResumeThread(thread.get()), static_cast<DWORD>(-1));
    return process;
  }

  scancommit::testing::LaunchOptions setupOptions(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {toUtf8(setup_)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    scancommit::testing::LaunchOptions options;
    options.program = toUtf8(setup_);
    options.arguments = std::move(argv);
    options.environment = environment_;
    return options;
  }

  FinishedChild setup(const std::vector<std::string>& arguments) {
    return scancommit::testing::runCommand(setupOptions(arguments));
  }

  // A Git working tree made for the test in the folder `name`, with a first commit: its path.
  std::string workingTree(const std::wstring& name) {
    const std::filesystem::path path(widePath(temp_, name));
    GitRepository(path, scancommit::testing::gitEnvironment(temp_.path() / "home", temp_.path()))
        .init();
    return toUtf8(path.wstring());
  }

  // The task name of `repository`, removed after the test whatever happens.
  std::string taskNameOf(const std::string& repository) {
    registered_.push_back(scancommit::win32::taskNameOf(repository));
    return registered_.back();
  }

  TempDir temp_;
  TaskFolder folder_;
  TaskPathWithGit taskPath_;
  std::wstring setup_;
  std::wstring launcher_;
  Environment environment_ = Environment::inherited();
  std::vector<std::string> registered_;
  bool folderFound_ = false;
  UniqueHandle job_{CreateJobObjectW(nullptr, nullptr)};
};

// The tests whose repositories are Git working trees, which register asks Git about.
class TaskSetupWithGit : public TaskSetup {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TaskSetup::SetUp());
    ASSERT_NO_FATAL_FAILURE(scancommit::testing::requireRealGit());
  }
};

TEST_F(TaskSetupWithGit, RegistersUpdatesAndRemovesTheTask) {
  const std::string path = workingTree(L"my r\u00e9pertoire \u65e5\u672c");
  const std::string name = taskNameOf(path);

  const FinishedChild registered = setup({"register", path, "5m"});
  ASSERT_EQ(registered.status.code, 0) << registered.error;
  const std::string log = toUtf8(widePath(temp_, L"local")) + "\\scancommit\\" + name + ".log";
  EXPECT_EQ(registered.output.rfind("Registered the task \\scancommit\\" + name + "\n", 0), 0u)
      << registered.output;
  for (const std::string& line :
       {"  repository:  " + path + "\n", std::string("  interval:    5m (300 s)\n"),
        "  log:         " + log + "\n",
        std::string("               at most 10MiB a file, and 5 older files\n")}) {
    EXPECT_NE(registered.output.find(line), std::string::npos) << registered.output;
  }

  // What Task Scheduler keeps of the definition: its settings, every one as the guide promises it
  // (one that is left out has the schema's default). Wine 8 keeps those directly in <Settings>
  // and drops the groups below it (IdleSettings, RestartOnFailure), as it drops the triggers.
  const std::optional<std::string> kept = folder_.definition(name);
  ASSERT_TRUE(kept) << "no task " << name;
  const std::map<std::string, std::string> keptSettings = scancommit::testing::taskSettings(*kept);
  for (const scancommit::testing::PromisedSetting& setting :
       scancommit::testing::promisedTaskSettings()) {
    if (scancommit::testing::underWine() && setting.path.find('/') != std::string::npos)
      continue;
    const auto found = keptSettings.find(setting.path);
    EXPECT_EQ(found != keptSettings.end() ? found->second : setting.schemaDefault, setting.value)
        << setting.path << " in\n"
        << *kept;
  }

  // The same repository written another way is the same task, updated, here with bounds of its
  // own for the log.
  const FinishedChild again =
      setup({"register", "--log-max-files", "2", path + "\\", "7m", "--log-max-size=64KiB"});
  ASSERT_EQ(again.status.code, 0) << again.error;
  EXPECT_NE(again.output.find("\\scancommit\\" + name + "\n"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("  interval:    7m (420 s)\n"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("  log:         " + log + "\n" +
                              "               at most 64KiB a file, and 2 older files\n"),
            std::string::npos)
      << again.output;

  const FinishedChild removed = setup({"remove", path});
  ASSERT_EQ(removed.status.code, 0) << removed.error;
  EXPECT_EQ(removed.output, "Removed the task \\scancommit\\" + name + " of " + path + "\n");
  EXPECT_FALSE(folder_.definition(name)) << "still registered";

  const FinishedChild gone = setup({"remove", path});
  EXPECT_EQ(gone.status.code, 1);
  EXPECT_EQ(gone.error, "scancommit-setup: no task is registered for " + path + " (\\scancommit\\" +
                            name + ")\n");
}

// How register begins its refusal of `interval`.
std::string refusedInterval(const std::string& interval) {
  return "INTERVAL refused: the interval \"" + interval + "\" would not be read as written: ";
}

// Refused with exit code 2 and the reason, and nothing registered.
TEST_F(TaskSetupWithGit, RefusesWhatTheLauncherCouldNotUseWithNothingRegistered) {
  const std::string repository = workingTree(L"notes");
  const std::string below = repository + "\\docs";
  ASSERT_TRUE(CreateDirectoryW(toWide(below).c_str(), nullptr));
  const std::string plain = toUtf8(widePath(temp_, L"plain"));
  ASSERT_TRUE(CreateDirectoryW(toWide(plain).c_str(), nullptr));
  // A folder whose path is too long for a working directory, made through a device path.
  std::string tooLong = toUtf8(widePath(temp_, L"long"));
  ASSERT_TRUE(CreateDirectoryW(toWide(tooLong).c_str(), nullptr));
  while (tooLong.size() < 280) {
    tooLong += "\\" + std::string(40, 'x');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + toWide(tooLong)).c_str(), nullptr))
        << systemText(GetLastError());
  }
  const std::string file = toUtf8(widePath(temp_, L"notes.txt"));
  writeFile(std::filesystem::path(toWide(file)), "not a folder\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // what the message begins with, after the program's name
    std::optional<std::string> localAppData;  // nullopt: unset
    bool withoutGit = false;                  // PATH holds the system's folders alone
  };
  const std::string local = toUtf8(widePath(temp_, L"local"));
  for (const Case& c : {
           Case{{"register", repository + "\\missing", "5m"}, "the repository ", local},
           // "C:\My Notes\" 5m, whose last backslash made the closing quote part of the path.
           Case{{"register", repository + "\" 5m"}, "REPOSITORY holds a double quote", local},
           Case{{"register", file}, "the repository " + file + " is not a folder", local},
           // Intervals the committer would read otherwise than written.
           Case{{"register", repository, "Notes"}, refusedInterval("Notes"), local},
           Case{{"register", repository, "1h_30"}, refusedInterval("1h_30"), local},
           Case{{"register", repository, "m"}, refusedInterval("m"), local},
           Case{{"register", repository, "1h_m"}, refusedInterval("1h_m"), local},
           Case{{"register", repository, "1h30m"}, refusedInterval("1h30m"), local},
           Case{{"register", repository, "5min"}, refusedInterval("5min"), local},
           Case{{"register", repository, "-5s"}, refusedInterval("-5s"), local},
           Case{{"register", repository, "32768s"}, refusedInterval("32768s"), local},
           Case{{"register", repository, " 1h _ 30m "}, refusedInterval(" 1h _ 30m "), local},
           Case{{"register", repository}, "LOCALAPPDATA is not set", std::nullopt},
           // A log folder that cannot be made: its parent is a file.
           Case{{"register", repository},
                "cannot create the folder of the log " + file + "\\scancommit\\",
                file},
           Case{{"register", repository, "5m", "extra"}, "wrong number of arguments", local},
           Case{{"register", repository, "--log-max-files", "0"},
                "--log-max-files cannot be read: 0",
                local},
           // Not the top of its working tree: the top is named.
           Case{{"register", below},
                below + " is a folder below the top of its Git working tree, " + repository + ",",
                local},
           Case{{"register", plain}, plain + " is not a Git working tree", local},
           Case{{"register", tooLong},
                tooLong + " cannot be the committer's working directory: the path is too long",
                local},
           // Git on this prompt's PATH, but not on the Path that the task will have.
           Case{{"register", repository},
                "Git cannot be found on the Path that the task will have",
                local,
                true},
       }) {
    const std::string& argument = c.arguments[1];
    const std::string name = taskNameOf(argument);
    if (c.localAppData)
      environment_.set("LOCALAPPDATA", *c.localAppData);
    else
      environment_.unset("LOCALAPPDATA");
    if (c.withoutGit) {
      // Where the task's Path holds a Git of its own, the case cannot be made.
      if (!taskPath_.needed())
        continue;
      taskPath_.restore();
    }
    const FinishedChild refused = setup(c.arguments);
    taskPath_.apply();
    environment_.set("LOCALAPPDATA", toUtf8(widePath(temp_, L"local")));
    EXPECT_EQ(refused.status.code, 2) << c.reason;
    EXPECT_EQ(refused.error.rfind("scancommit-setup: " + c.reason, 0), 0u) << refused.error;
    EXPECT_EQ(refused.output, "");
    EXPECT_FALSE(folder_.definition(name)) << c.reason << ": registered all the same";
  }
}

// The hint for parts run together, and the interval always in the task, as register shows it: the
// committer's default when none is given, so that a SCAN_INTERVAL of the user's environment never
// decides instead.
TEST_F(TaskSetupWithGit, WritesTheIntervalAsTheCommitterWillUseItIntoTheTask) {
  const std::string repository = workingTree(L"notes");
  const std::string name = taskNameOf(repository);

  const FinishedChild runTogether = setup({"register", repository, "1h30m"});
  EXPECT_EQ(runTogether.status.code, 2);
  EXPECT_NE(runTogether.error.find("Separate the parts with '_': 1h_30m"), std::string::npos)
      << runTogether.error;
  EXPECT_FALSE(folder_.definition(name));

  for (const auto& [given, shown] :
       {std::pair<std::vector<std::string>, std::string>{{}, "1m (60 s)"},
        {{""}, "1m (60 s)"},
        {{"1h_30m"}, "1h_30m (5400 s)"},
        {{"1500ms"}, "1500ms (1.5 s)"}}) {
    std::vector<std::string> arguments = {"register", repository};
    arguments.insert(arguments.end(), given.begin(), given.end());
    const FinishedChild registered = setup(arguments);
    ASSERT_EQ(registered.status.code, 0) << registered.error;
    EXPECT_NE(registered.output.find("  interval:    " + shown + "\n"), std::string::npos)
        << registered.output;
    const std::optional<std::string> kept = folder_.definition(name);
    ASSERT_TRUE(kept) << "no task " << name;
    // Windows gives back the action it keeps; Wine keeps none.
    const std::optional<TaskAction> action = taskAction(*kept);
    if (!action && scancommit::testing::underWine())
      continue;
    ASSERT_TRUE(action) << *kept;
    const std::vector<std::string> launched = splitWindowsArguments(action->arguments);
    ASSERT_EQ(launched.size(), 2u) << action->arguments;
    EXPECT_EQ(launched[1], shown.substr(0, shown.find(' '))) << action->arguments;
  }
}

// The task's name as the set-up printed it: "Registered the task \\scancommit\\NAME".
std::string registeredName(const FinishedChild& registered) {
  const std::string said = "Registered the task \\scancommit\\";
  const std::size_t start = registered.output.find(said);
  if (start == std::string::npos)
    return "";
  const std::size_t end = registered.output.find('\n', start);
  return registered.output.substr(start + said.size(), end - start - said.size());
}

// Every spelling of one folder is one task: a device path of either kind, the short name, upper
// case (for every letter, "CAF\u00c9" for "caf\u00e9"), a trailing backslash, and a relative path
// from a working directory ("." and "..\\x"). The first is the plain path; each other registers
// the same task again, and remove finds it by any spelling.
TEST_F(TaskSetupWithGit, EverySpellingOfOneFolderIsOneTask) {
  const std::string path = workingTree(L"caf\u00e9 long folder name");
  const std::wstring wide = toWide(path);
  std::wstring shortName(MAX_PATH, L'\0');
  shortName.resize(GetShortPathNameW(wide.c_str(), shortName.data(), MAX_PATH));
  ASSERT_FALSE(shortName.empty()) << systemText(GetLastError());
  const std::string name = taskNameOf(path);
  struct Spelling {
    std::string repository;
    std::string workingDirectory;  // empty: the test's own
  };
  const std::string upper = toUtf8(invariantUpperCase(wide));
  for (const Spelling& spelling : {
           Spelling{path, ""},
           Spelling{"\\\\?\\" + path, ""},
           Spelling{"\\\\.\\" + path, ""},
           Spelling{toUtf8(shortName), ""},
           Spelling{upper, ""},
           Spelling{path + "\\", ""},
           Spelling{".", path},
           Spelling{"..\\" + path.substr(path.rfind('\\') + 1), path},
       }) {
    scancommit::testing::LaunchOptions options =
        setupOptions({"register", spelling.repository, "5m"});
    options.workingDirectory = spelling.workingDirectory;
    const FinishedChild registered = scancommit::testing::runCommand(options);
    ASSERT_EQ(registered.status.code, 0) << spelling.repository << ": " << registered.error;
    EXPECT_TRUE(samePath(toWide(registeredName(registered)), toWide(name)))
        << spelling.repository << " made the task " << registeredName(registered) << ", not "
        << name;
    // Relative spellings are registered as the folder they name from the working directory.
    EXPECT_NE(registered.output.find("  repository:  " +
                                     (spelling.workingDirectory.empty() ? std::string() : path)),
              std::string::npos)
        << registered.output;
  }
  EXPECT_TRUE(folder_.definition(name)) << "no task " << name;
  const FinishedChild removed = setup({"remove", upper + "\\"});
  EXPECT_EQ(removed.status.code, 0) << removed.error;
  EXPECT_FALSE(folder_.definition(name)) << "still registered";
}

// A task that an earlier version registered under the name of the path as typed (whose hash
// folded only A to Z: here it differs in the lower-case "\u00e9") is still the repository's:
// status and remove find it where the task of this version's name is missing, and register
// replaces it, so that no second launcher starts at log-on.
TEST_F(TaskSetupWithGit, FindsAndReplacesTheTaskOfAnEarlierVersion) {
  const std::string path = workingTree(L"caf\u00e9");
  const std::string name = taskNameOf(path);
  const std::string earlier = earlierTaskLogName(path);
  registered_.push_back(earlier);
  ASSERT_FALSE(samePath(toWide(earlier), toWide(name))) << earlier;
  ASSERT_EQ(setup({"register", path, "5m"}).status.code, 0);
  const std::optional<std::string> definition = folder_.definition(name);
  ASSERT_TRUE(definition);
  const std::string removedEarlier = "Removed the task \\scancommit\\" + earlier +
                                     ", which an earlier version registered for " + path + "\n";
  // As an earlier version left it: its task alone, which status shows and leaves in place.
  folder_.remove(name);
  ASSERT_TRUE(folder_.add(earlier, *definition));
  const FinishedChild status = setup({"status", path});
  EXPECT_EQ(status.status.code, 3) << status.output << status.error;
  EXPECT_EQ(status.output.rfind("\\scancommit\\" + earlier + "\n", 0), 0u) << status.output;
  EXPECT_TRUE(folder_.definition(earlier)) << "status removed the earlier task";
  for (const std::string_view verb : {"remove", "register"}) {
    folder_.remove(name);
    folder_.remove(earlier);
    ASSERT_TRUE(folder_.add(earlier, *definition));
    const FinishedChild done =
        setup(verb == "remove" ? std::vector<std::string>{"remove", path}
                               : std::vector<std::string>{"register", path, "5m"});
    EXPECT_EQ(done.status.code, 0) << verb << ": " << done.error;
    EXPECT_NE(done.output.find(removedEarlier), std::string::npos) << verb << ": " << done.output;
    EXPECT_FALSE(folder_.definition(earlier)) << verb << " left the earlier task";
    EXPECT_EQ(folder_.definition(name).has_value(), verb == "register") << verb;
  }
}

// A repository that Git refuses, as it refuses one of another owner (the fake client answers as
// Git does; Wine gives every file to the user who runs it): the message names the setting that
// allows it, with the command.
TEST_F(TaskSetup, SaysWhichSettingAllowsARepositoryOfAnotherOwner) {
  const std::wstring fakeFolder = widePath(temp_, L"fake git");
  ASSERT_TRUE(CreateDirectoryW(fakeFolder.c_str(), nullptr));
  scancommit::testing::copyExecutable(scancommit::testing::fakeGitPath(),
                                      std::filesystem::path(fakeFolder) / "git.exe");
  taskPath_.applyFolder(fakeFolder);
  const LookupResult found = lookPath("git", taskLookupRules(), platform::probeExecutable);
  if (found.failure || !samePath(toWide(found.path), fakeFolder + L"\\git.exe"))
    GTEST_SKIP() << "the task's Path finds another Git first";
  const std::string repository = toUtf8(widePath(temp_, L"theirs"));
  ASSERT_TRUE(CreateDirectoryW(toWide(repository).c_str(), nullptr));
  // git -C REPOSITORY rev-parse ...
  environment_.set("FAKE_GIT__C",
                   "e:fatal\\: detected dubious ownership in repository at 'theirs'\\nTo add an "
                   "exception for this directory, call\\:\\n\\n\\tgit config --global --add "
                   "safe.directory theirs\\n|x:128");
  const std::string name = taskNameOf(repository);
  const FinishedChild refused = setup({"register", repository, "5m"});
  EXPECT_EQ(refused.status.code, 2) << refused.error;
  EXPECT_EQ(refused.error.rfind("scancommit-setup: Git refuses to work in " + repository +
                                    ", which another user owns; the setting safe.directory "
                                    "allows it: git config --global --add safe.directory \"" +
                                    repository + "\"\r\n",
                                0),
            0u)
      << refused.error;
  EXPECT_NE(refused.error.find("detected dubious ownership"), std::string::npos) << refused.error;
  EXPECT_EQ(refused.output, "");
  EXPECT_FALSE(folder_.definition(name)) << "registered all the same";
}

// Where a pass would keep failing for a reason the user can mend, register warns and registers.
TEST_F(TaskSetupWithGit, WarnsOfWhatAPassWouldFailOnAndRegisters) {
  struct Case {
    std::wstring folder;
    std::string file;  // made in the working tree, with `content`
    std::string content;
    std::string warning;  // what the warning holds; empty: none of LFS is given
  };
  for (const Case& c : {
           Case{L"locked", ".git\\index.lock", "", "index.lock is there"},
           Case{L"sparse", ".git\\config", "[core]\n\tsparseCheckout = true\n",
                "is a sparse checkout"},
           Case{L"large files", ".gitattributes", "*.bin filter=lfs diff=lfs merge=lfs -text\n",
                "git-lfs cannot be found"},
           // A comment hands nothing to Git LFS.
           Case{L"lfs comment", ".gitattributes", "# *.bin filter=lfs\n*.txt text\n", ""},
       }) {
    const std::string repository = workingTree(c.folder);
    const std::filesystem::path file = std::filesystem::path(toWide(repository)) / c.file;
    if (c.file.ends_with("config")) {
      std::ofstream(file, std::ios::app | std::ios::binary) << c.content;
    } else {
      writeFile(file, c.content);
    }
    const std::string name = taskNameOf(repository);
    const FinishedChild registered = setup({"register", repository, "5m"});
    EXPECT_EQ(registered.status.code, 0) << registered.error;
    if (c.warning.empty()) {
      // Under Wine, which runs no task, the only warning is that it was not started.
      EXPECT_EQ(registered.error.find("LFS"), std::string::npos) << registered.error;
    } else {
      EXPECT_EQ(registered.error.rfind("scancommit-setup: warning: ", 0), 0u) << registered.error;
      EXPECT_NE(registered.error.find(c.warning), std::string::npos) << registered.error;
    }
    EXPECT_TRUE(folder_.definition(name)) << toUtf8(c.folder) << " not registered";
  }
}

// Registering again keeps the task's log: what the launcher wrote before is still there.
TEST_F(TaskSetupWithGit, RegisteringAgainKeepsTheLog) {
  const std::string repository = workingTree(L"kept");
  const std::string name = taskNameOf(repository);
  ASSERT_EQ(setup({"register", repository, "5m"}).status.code, 0);
  const std::filesystem::path log(widePath(temp_, L"local\\scancommit\\" + toWide(name) + L".log"));
  writeFile(log, "an earlier run's entry\n");
  const FinishedChild again = setup({"register", repository, "7m"});
  ASSERT_EQ(again.status.code, 0) << again.error;
  EXPECT_EQ(scancommit::testing::readFile(log), "an earlier run's entry\n");
}

// The help, where Windows users look for it, on standard output with exit 0; and the usage after
// a refusal with no empty line after it.
TEST_F(TaskSetup, HelpAndVersion) {
  struct Case {
    std::wstring program;
    std::vector<std::string> arguments;
    std::string output;
  };
  const std::string version = versionLine("scancommit-setup");
  const std::string launcherHelp = taskHelp("scancommit-task") + "\n";
  for (const Case& c : {
           Case{setup_, {"/?"}, setupUsage()},
           Case{setup_, {"-h"}, setupUsage()},
           Case{setup_, {"--help"}, setupUsage()},
           Case{setup_, {"help"}, setupUsage()},
           Case{setup_, {"register", "/?", "1s"}, setupUsage("register")},
           Case{setup_, {"remove", "/?"}, setupUsage("remove")},
           Case{setup_, {"--version"}, version},
           Case{launcher_, {"/?"}, launcherHelp},
           Case{launcher_, {"-h"}, launcherHelp},
           Case{launcher_, {"--help"}, launcherHelp},
           Case{launcher_, {"help"}, launcherHelp},
           Case{launcher_, {"--version"}, versionLine("scancommit-task")},
       }) {
    scancommit::testing::LaunchOptions options = setupOptions(c.arguments);
    options.program = toUtf8(c.program);
    options.arguments[0] = options.program;
    const FinishedChild helped = scancommit::testing::runCommand(options);
    EXPECT_EQ(helped.status.code, 0) << c.arguments[0] << helped.error;
    EXPECT_EQ(helped.output, c.output) << c.arguments[0];
    EXPECT_EQ(helped.error, "") << c.arguments[0];
  }
  // No task, no log: the launcher asked for help starts nothing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(widePath(temp_, L"local"))));
  const FinishedChild refused = setup({"frobnicate"});
  EXPECT_EQ(refused.status.code, 2);
  EXPECT_EQ(refused.error, "scancommit-setup: unknown command: frobnicate\n" + setupUsage());
  // A repository after stop is refused, and so is remove C:\My Notes, saying why.
  const FinishedChild stopped = setup({"stop", "C:\\notes"});
  EXPECT_EQ(stopped.status.code, 2);
  EXPECT_EQ(stopped.error.rfind("scancommit-setup: stop takes --all alone\n", 0), 0u)
      << stopped.error;
  const FinishedChild split = setup({"remove", "C:\\My", "Notes"});
  EXPECT_EQ(split.status.code, 2);
  EXPECT_NE(split.error.find("A repository with blanks goes in double quotes"), std::string::npos)
      << split.error;
  // remove "C:\Users\alice\notes\" swallowed its closing quote: explained as register does.
  const FinishedChild quoted = setup({"remove", "C:\\notes\" 5m"});
  EXPECT_EQ(quoted.status.code, 2);
  EXPECT_EQ(quoted.error.rfind("scancommit-setup: REPOSITORY holds a double quote", 0), 0u)
      << quoted.error;
}

// Where Task Scheduler cannot be reached, every command says so with exit code 1.
TEST_F(TaskSetupWithGit, SaysSoWhenTaskSchedulerCannotBeReached) {
  ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_FAULTY_TASK_SETUP).c_str(), setup_.c_str(), FALSE));
  // REGDB_E_CLASSNOTREG, as where the service's classes are missing.
  environment_.set("FAULTY_SETUP_CREATE_INSTANCE", std::to_string(0x80040154u));
  const std::string repository = workingTree(L"notes");
  const std::string name = taskNameOf(repository);
  // Every form of the command line, from the set-up's own table.
  for (const SetupVerbForm& form : kSetupVerbForms) {
    std::vector<std::string> arguments = {std::string(form.name)};
    switch (form.operands) {
      case SetupOperands::None:
        break;
      case SetupOperands::Repository:
        arguments.push_back(repository);
        break;
      case SetupOperands::RepositoryAndInterval:
        arguments.insert(arguments.end(), {repository, "5m"});
        break;
      case SetupOperands::All:
        arguments.push_back("--all");
        break;
    }
    const FinishedChild failed = setup(arguments);
    EXPECT_EQ(failed.status.code, 1) << arguments[0];
    EXPECT_EQ(failed.error.rfind("scancommit-setup: cannot reach Task Scheduler: ", 0), 0u)
        << failed.error;
    EXPECT_EQ(failed.output, "");
  }
  EXPECT_FALSE(folder_.definition(name));
}

// The repositories whose paths break a hand-written task: the action of the definition, started
// as Task Scheduler starts a task's program (CreateProcessW of the program, with its quoted path
// and the arguments as command line, in the system folder), gives the launcher its repository and
// interval intact, and the committer commits there with the real Git.
struct ActionCase {
  std::wstring folder;
  std::wstring before;  // written before the folder's full path
  std::wstring after;   // and after it
};

// The folder's name says what the case is; the path itself would end a test's name in a backslash.
void PrintTo(const ActionCase& c, std::ostream* out) {
  *out << toUtf8(c.folder);
}

class TaskSetupAction : public TaskSetupWithGit,
                        public ::testing::WithParamInterface<ActionCase> {};

TEST_P(TaskSetupAction, StartedAsTaskSchedulerStartsItCommitsTheRepository) {
  const std::wstring directory = widePath(temp_, GetParam().folder);
  const std::wstring given = GetParam().before + directory + GetParam().after;
  const auto settings = scancommit::testing::gitEnvironment(temp_.path() / "home", temp_.path());
  scancommit::testing::GitRepository repository(std::filesystem::path(directory), settings);
  repository.init();
  writeFile(repository.directory() / "note.txt", "a change\n");

  const std::string path = toUtf8(given);
  const std::string name = taskNameOf(path);
  const FinishedChild registered = setup({"register", path, "1s"});
  ASSERT_EQ(registered.status.code, 0) << registered.error;

  // Windows gives back the action it keeps; Wine keeps none, so the definition is the one the
  // set-up builds from the same repository.
  std::optional<TaskAction> action;
  if (const std::optional<std::string> kept = folder_.definition(name))
    action = taskAction(*kept);
  if (!action)
    action = taskAction(taskDefinitionXml({toUtf8(launcher_), path, "1s", "PC\\user"}).xml);
  ASSERT_TRUE(action);
  ASSERT_EQ(action->command, toUtf8(launcher_));

  // The task's program gets the test's environment, which holds the real Git's settings.
  for (const auto& [variable, value] : settings.variables())
    SetEnvironmentVariableW(toWide(variable).c_str(), toWide(value).c_str());
  SetEnvironmentVariableW(L"LOCALAPPDATA", widePath(temp_, L"local").c_str());
  const UniqueHandle process = startProgram(toWide(action->command), toWide(action->arguments));
  ASSERT_TRUE(process.valid());

  // A hang guard: the first pass commits within seconds.
  const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
  while (repository.commitCount() < 2) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: no commit";
    ASSERT_NE(WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0) << "the launcher ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  TerminateJobObject(job_.get(), 1);
  EXPECT_EQ(repository.head().message, "Update\n");
  // The launcher passed the repository on as the committer uses it.
  const std::wstring log = widePath(temp_, L"local\\scancommit\\" + toWide(name) + L".log");
  std::ifstream logFile(std::filesystem::path(log), std::ios::binary);
  const std::string logText((std::istreambuf_iterator<char>(logFile)),
                            std::istreambuf_iterator<char>());
  const std::vector<std::string> entries = scancommit::testing::messages(logText);
  EXPECT_NE(std::find(entries.begin(), entries.end(),
                      scancommit::testing::rootEntry(normaliseRoot(path, windowsPathRules()))),
            entries.end())
      << logText;
}

INSTANTIATE_TEST_SUITE_P(Repositories, TaskSetupAction,
                         ::testing::Values(ActionCase{L"my r\u00e9pertoire \u65e5\u672c", L"", L""},
                                           ActionCase{L"trailing backslash", L"", L"\\"},
                                           ActionCase{L"device path", L"\\\\?\\", L""}),
                         [](const auto& info) { return std::to_string(info.index); });

// Launchers in the middle of a commit, ended by the set-up. The held repository's pre-commit hook
// (the fake client) records its start and waits until the test lets it go, which the test does
// once the set-up says that it waits for that launcher's Git. A set-up that ended the launcher
// without waiting would cut the commit off; one that kept the committer still while its Git wrote
// more than a pipe holds would end the launcher in the middle of that Git after its wait, and say
// so. The programs get the real Git's settings and the hook's script through this process's
// environment.
class TaskSetupEnding : public TaskSetupWithGit {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TaskSetupWithGit::SetUp());
    if (IsSkipped())
      return;
    for (const auto& [variable, value] : settings_.variables())
      variables_.emplace_back(toWide(variable), toWide(value).c_str());
    variables_.emplace_back(L"LOCALAPPDATA", widePath(temp_, L"local").c_str());
    variables_.emplace_back(L"FAKE_GIT_RECORD", hookRecord_.c_str());
    // The script takes a backslash for the character after it.
    std::wstring script = L"w:";
    for (const wchar_t c : release_)
      script += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    variables_.emplace_back(L"FAKE_GIT_NOARGS", script.c_str());
  }

  // A repository made for the test in the folder `name`, with a first commit.
  GitRepository& repository(const wchar_t* name) {
    repositories_.emplace_back(std::filesystem::path(widePath(temp_, name)), settings_);
    repositories_.back().init();
    return repositories_.back();
  }

  // Puts the hook in place, whose next run holds the commit until the test lets it go.
  static void holdCommitsOf(const GitRepository& repository) {
    scancommit::testing::copyExecutable(scancommit::testing::fakeGitPath(),
                                        repository.directory() / ".git" / "hooks" / "pre-commit");
  }

  // `launcher` for `repository` with `interval`, started as Task Scheduler starts it.
  UniqueHandle startLauncher(const std::wstring& launcher, const GitRepository& repository,
                             const char* interval, DWORD consoleFlag = CREATE_NO_WINDOW) {
    return startProgram(
        launcher, toWide(windowsCommandLine({toUtf8(repository.directory().wstring()), interval})),
        consoleFlag);
  }

  // The default log of the launcher of `repository`.
  std::string logOf(const GitRepository& repository) {
    return scancommit::testing::readFile(std::filesystem::path(widePath(
        temp_, L"local\\scancommit\\" +
                   toWide(scancommit::win32::taskNameOf(toUtf8(repository.directory().wstring()))) +
                   L".log")));
  }

  // Waits until the log of `repository`, whose launcher is `launcher`, holds `text`.
  void awaitLogged(const GitRepository& repository, HANDLE launcher, const std::string& text) {
    // A hang guard: a pass takes seconds under Wine.
    const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
    while (logOf(repository).find(text) == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: no " << text;
      ASSERT_NE(WaitForSingleObject(launcher, 0), WAIT_OBJECT_0) << "the launcher ended";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // Waits until the hook holds the commit of `launcher`'s committer, and opens that committer.
  void awaitHeldCommit(HANDLE launcher, UniqueHandle& committer) {
    const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
    while (scancommit::testing::readFile(std::filesystem::path(hookRecord_)).empty()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: the hook never ran";
      ASSERT_NE(WaitForSingleObject(launcher, 0), WAIT_OBJECT_0) << "the launcher ended";
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::vector<pid_t> committers = scancommit::testing::childrenNamed(
        static_cast<pid_t>(GetProcessId(launcher)), "scancommit.exe");
    ASSERT_EQ(committers.size(), 1u);
    committer.reset(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(committers[0])));
    ASSERT_TRUE(committer.valid());
  }

  // Runs the set-up with `arguments` while the hook holds the commit of the launcher `launcher`;
  // once the set-up says that it waits for that launcher's Git, the hook is let go. `waited` says
  // whether it did.
  void runWhileHeld(const std::vector<std::string>& arguments, HANDLE launcher,
                    FinishedChild& finished, bool& waited) {
    const std::unique_ptr<scancommit::testing::ChildProcess> child =
        scancommit::testing::ChildProcess::start(setupOptions(arguments));
    const std::string waiting = "Waiting for the Git of scancommit-task.exe (process " +
                                std::to_string(GetProcessId(launcher)) + ") to end";
    waited = false;
    const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
    while (child->pump(std::chrono::milliseconds(50))) {
      if (!waited && child->output().find(waiting) != std::string::npos) {
        writeFile(std::filesystem::path(release_), "go\n");
        waited = true;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "hung: " << child->output() << child->error();
    }
    finished = {child->wait(), child->output(), child->error()};
  }

  // The set-up returned once `launcher` and its `committer` had ended, as Task Scheduler ends a
  // task, after the held commit of `repository`, which left no lock.
  static void expectEndedAfterTheCommit(HANDLE launcher, HANDLE committer,
                                        const GitRepository& repository) {
    EXPECT_EQ(WaitForSingleObject(launcher, 0), WAIT_OBJECT_0) << "the launcher runs";
    EXPECT_EQ(WaitForSingleObject(committer, 0), WAIT_OBJECT_0) << "its committer runs";
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeProcess(launcher, &exitCode));
    EXPECT_EQ(exitCode, static_cast<DWORD>(SCHED_S_TASK_TERMINATED));
    EXPECT_EQ(repository.commitCount(), 2u) << "the commit was cut off";
    EXPECT_FALSE(std::filesystem::exists(repository.directory() / ".git" / "index.lock"));
  }

  const Environment settings_ =
      scancommit::testing::gitEnvironment(temp_.path() / "home", temp_.path());
  const std::wstring hookRecord_ = widePath(temp_, L"hook.txt");
  const std::wstring release_ = widePath(temp_, L"release");
  std::list<ScopedVariable> variables_;
  std::list<GitRepository> repositories_;
};

// Before the files of a folder are replaced (the installer's upgrade), stop --all ends the
// launchers that run from its folder with their committers, each between two Gits: the launcher
// here is in the middle of a commit, which is completed, with no index.lock left. A launcher of
// another folder and a committer started by hand are not the folder's tasks and go on; the latter
// is named, since its files stay in use.
TEST_F(TaskSetupEnding, StopAllEndsTheLaunchersOfItsFolderBetweenTwoGits) {
  GitRepository& tasked = repository(L"tasked");
  const GitRepository& elsewhere = repository(L"elsewhere");
  const GitRepository& byHand = repository(L"by hand");
  writeFile(tasked.directory() / "note.txt", "a change\n");
  holdCommitsOf(tasked);

  const std::wstring bin = launcher_.substr(0, launcher_.rfind(L'\\'));
  // The same programs in another folder.
  const std::wstring otherBin = widePath(temp_, L"other bin");
  ASSERT_TRUE(CreateDirectoryW(otherBin.c_str(), nullptr));
  const std::wstring otherLauncher = otherBin + L"\\scancommit-task.exe";
  ASSERT_TRUE(CopyFileW(launcher_.c_str(), otherLauncher.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_PROGRAM).c_str(),
                        (otherBin + L"\\scancommit.exe").c_str(), FALSE));
  const UniqueHandle launcher = startLauncher(launcher_, tasked, "1s");
  const UniqueHandle kept = startLauncher(otherLauncher, elsewhere, "1h");
  UniqueHandle committerByHand;
  {
    const ScopedVariable root(L"ROOT", byHand.directory().wstring().c_str());
    const ScopedVariable interval(L"SCAN_INTERVAL", L"1h");
    committerByHand = startProgram(bin + L"\\scancommit.exe", L"");
  }
  ASSERT_TRUE(launcher.valid() && kept.valid() && committerByHand.valid());
  UniqueHandle committer;
  ASSERT_NO_FATAL_FAILURE(awaitHeldCommit(launcher.get(), committer));

  FinishedChild stopped;
  bool waited = false;
  ASSERT_NO_FATAL_FAILURE(runWhileHeld({"stop", "--all"}, launcher.get(), stopped, waited));
  EXPECT_TRUE(waited) << "it did not wait for the Git: " << stopped.output << stopped.error;
  EXPECT_EQ(stopped.status.code, 0) << stopped.error;
  EXPECT_NE(stopped.output.find("Ended the launchers that ran from " + toUtf8(bin) +
                                ", with their committers: 1\n"),
            std::string::npos)
      << stopped.output << stopped.error;
  EXPECT_NE(stopped.error.find("scancommit-setup: warning: scancommit.exe (process " +
                               std::to_string(GetProcessId(committerByHand.get())) +
                               ") runs from " + toUtf8(bin) + ", started by no task"),
            std::string::npos)
      << stopped.error;

  expectEndedAfterTheCommit(launcher.get(), committer.get(), tasked);
  EXPECT_EQ(WaitForSingleObject(kept.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the other folder's launcher was ended";
  EXPECT_EQ(WaitForSingleObject(committerByHand.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the committer started by hand was ended";
}

// The end of a task's log is read within its bound whatever the file's size: a log of a year of
// failures that then recovered is healthy, one not written yet knows nothing, and one that is no
// file says why.
TEST(TaskLogTail, ReadsTheEndOfALogWhateverItsSize) {
  const TempDir temp;
  std::string log;
  for (int pass = 0; log.size() < 2 * kHealthTailBytes; ++pass) {
    log +=
        "09:00:00.000200 Running at 2026-12-12T09:00:00+01:00\n"
        "09:00:00.060000 Error executing doAddAll: exit status 128\n";
  }
  const std::string quiet =
      "10:05:00.000200 Running at 2027-01-03T10:05:00+01:00\n"
      "10:05:00.030000 Nothing to commit\n";
  const std::filesystem::path big = temp.path() / "big.log";
  writeFile(big, log + quiet);
  const TaskLogTail tail = readTaskLogTail(toUtf8(big.wstring()));
  ASSERT_FALSE(tail.failure) << *tail.failure;
  EXPECT_EQ(tail.start, LogStart::Cut);
  EXPECT_EQ(tail.text, (log + quiet).substr(log.size() + quiet.size() - kHealthTailBytes));
  EXPECT_EQ(taskHealth(toUtf8(big.wstring()), CommitterState::Running, readTaskLogTail).verdict,
            HealthVerdict::Healthy);

  const std::filesystem::path small = temp.path() / "small.log";
  writeFile(small, quiet);
  const TaskLogTail whole = readTaskLogTail(toUtf8(small.wstring()));
  EXPECT_EQ(whole.start, LogStart::Included);
  EXPECT_EQ(whole.text, quiet);

  const TaskLogTail missing = readTaskLogTail(toUtf8((temp.path() / "none" / "x.log").wstring()));
  EXPECT_FALSE(missing.failure);
  EXPECT_EQ(missing.text, "");

  const std::string folder = toUtf8(temp.path().wstring());
  const TaskLogTail unreadable = readTaskLogTail(folder);
  ASSERT_TRUE(unreadable.failure);
  EXPECT_EQ(unreadable.failure->rfind("cannot read the log " + folder + ": ", 0), 0u)
      << *unreadable.failure;
}

// A log rolled over a moment ago is read across its current file and the newest older one, the
// older first, within the same bound: the current file alone would hide the run of failures, or
// know nothing while the roll has not created it yet.
TEST(TaskLogTail, ReadsAcrossTheNewestOlderFileOfARolledLog) {
  const std::string failing =
      "09:00:00.000200 Running at 2026-12-12T09:00:00+01:00\n"
      "09:00:00.060000 Error executing doAddAll: exit status 128\n";
  const std::string quiet =
      "10:05:00.000200 Running at 2027-01-03T10:05:00+01:00\n"
      "10:05:00.030000 Nothing to commit\n";
  struct Case {
    const char* name;
    std::optional<std::string> current;  // absent: no such file
    std::string older;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"both", quiet, failing, failing + quiet},
      {"current empty", std::string(), failing, failing},
      {"no current yet", std::nullopt, failing + quiet, failing + quiet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir temp;
    const std::string log = toUtf8((temp.path() / "notes-1a2b3c4d.log").wstring());
    if (c.current)
      writeFile(temp.path() / "notes-1a2b3c4d.log", *c.current);
    writeFile(temp.path() / "notes-1a2b3c4d.1.log", c.older);
    const TaskLogTail tail = readTaskLogTail(log);
    ASSERT_FALSE(tail.failure) << *tail.failure;
    EXPECT_EQ(tail.start, LogStart::Included);
    EXPECT_EQ(tail.text, c.expected);
  }

  // The older file's end fills what the current one leaves of the bound.
  const TempDir temp;
  std::string older;
  while (older.size() < kHealthTailBytes)
    older += failing;
  writeFile(temp.path() / "notes.log", quiet);
  writeFile(temp.path() / "notes.1.log", older);
  const TaskLogTail tail = readTaskLogTail(toUtf8((temp.path() / "notes.log").wstring()));
  ASSERT_FALSE(tail.failure) << *tail.failure;
  EXPECT_EQ(tail.start, LogStart::Cut);
  EXPECT_EQ(tail.text.size(), kHealthTailBytes);
  EXPECT_EQ(tail.text, (older + quiet).substr(older.size() + quiet.size() - kHealthTailBytes));
}

// Status on a registered repository whose launcher runs, with the real Git: its passes fail while
// a lock that is no Git's of its own and newer than the boot stays (a person's Git, say), which
// exits with 3 and the failing line, and once the lock is gone and a pass commits, with 0. A task
// whose log is not written yet knows nothing (4); a repository without a task is not committed
// (3). Wine keeps no action of a definition, so there the default log of the repository is read,
// as the definition of the set-up names it.
TEST_F(TaskSetupEnding, StatusTellsWhetherTheRepositoryIsCommitted) {
  GitRepository& failing = repository(L"failing");
  const GitRepository& fresh = repository(L"fresh");
  const std::string path = toUtf8(failing.directory().wstring());
  const std::string freshPath = toUtf8(fresh.directory().wstring());
  taskNameOf(path);
  taskNameOf(freshPath);
  for (const std::string& registered : {path, freshPath}) {
    const FinishedChild done = setup({"register", registered, "1h"});
    ASSERT_EQ(done.status.code, 0) << done.error;
  }
  // Windows starts each task at once: the test's own launchers stand in for them, as under Wine.
  if (!scancommit::testing::underWine()) {
    const FinishedChild stopped = setup({"stop", "--all"});
    ASSERT_EQ(stopped.status.code, 0) << stopped.error;
  }

  const std::filesystem::path lock = failing.directory() / ".git" / "index.lock";
  writeFile(lock, "");
  writeFile(failing.directory() / "note.txt", "a change\n");
  const UniqueHandle launcher = startLauncher(launcher_, failing, "1s");
  // The fresh repository's launcher writes a log of its own: the task's is not written yet.
  const std::wstring elsewhere = widePath(temp_, L"elsewhere.log");
  const UniqueHandle freshLauncher =
      startProgram(launcher_, toWide(windowsCommandLine({freshPath, "1h", toUtf8(elsewhere)})));
  ASSERT_TRUE(launcher.valid() && freshLauncher.valid());

  // Two failed passes: a run of failures.
  ASSERT_NO_FATAL_FAILURE(
      awaitLogged(failing, launcher.get(), "Error executing doAddAll: exit status 128\n"));
  const std::size_t first = logOf(failing).find("Error executing doAddAll");
  const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
  while (logOf(failing).find("Error executing doAddAll", first + 1) == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: one failed pass only";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const FinishedChild failed = setup({"status", path});
  EXPECT_EQ(failed.status.code, 3) << failed.output << failed.error;
  EXPECT_NE(failed.output.find("  health:        not committing: passes fail\n"), std::string::npos)
      << failed.output;
  EXPECT_NE(failed.output.find(" passes: doAddAll: exit status 128 (.git\\index.lock? see "
                               "Errors in the README)\n"),
            std::string::npos)
      << failed.output;

  ASSERT_TRUE(std::filesystem::remove(lock));
  const std::size_t recovered = logOf(failing).size();
  // The pass after the lock went commits; every later one finds nothing.
  while (logOf(failing).find("Changes committed", recovered) == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: no commit";
    ASSERT_NE(WaitForSingleObject(launcher.get(), 0), WAIT_OBJECT_0) << "the launcher ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const FinishedChild healthy = setup({"status", path});
  EXPECT_EQ(healthy.status.code, 0) << healthy.output << healthy.error;
  EXPECT_NE(healthy.output.find("  health:        healthy\n"), std::string::npos) << healthy.output;
  EXPECT_EQ(healthy.output.find("failing since"), std::string::npos) << healthy.output;

  // Its launcher runs: its first pass is over.
  while (
      scancommit::testing::readFile(std::filesystem::path(elsewhere)).find("Nothing to commit") ==
      std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: no pass of the fresh one";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const FinishedChild unknown = setup({"status", freshPath});
  EXPECT_EQ(unknown.status.code, 4) << unknown.output << unknown.error;
  EXPECT_NE(unknown.output.find("  health:        nothing known yet: no pass in the log\n"),
            std::string::npos)
      << unknown.output;

  const std::string unregistered = toUtf8(widePath(temp_, L"never registered"));
  const FinishedChild none = setup({"status", unregistered});
  EXPECT_EQ(none.status.code, 3) << none.output << none.error;
  EXPECT_NE(none.output.find("  health:        not committing: no task is registered for it\n"),
            std::string::npos)
      << none.output;

  // Wine lists no tasks (GetTasks): the listing is Windows's.
  if (scancommit::testing::underWine())
    return;
  const FinishedChild listed = setup({"list"});
  EXPECT_EQ(listed.status.code, 0) << listed.error;
  EXPECT_NE(listed.output.find("  health:        healthy\n"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("  health:        nothing known yet: no pass in the log\n"),
            std::string::npos)
      << listed.output;
}

// Each command that ends a running launcher, and the launchers that stop --all can meet: the held
// repository's launcher ends after its commit, with no lock left, and a launcher of another
// repository from the same folder is ended by stop --all (it is the folder's) and by nothing else.
struct EndingCase {
  std::string name;
  // REPOSITORY stands for the held repository's path, SPELLED for the same in upper case with a
  // trailing backslash: the same task.
  std::vector<std::string> command;
  DWORD consoleFlag = CREATE_NO_WINDOW;  // the launchers': a console of their own, or none
  bool withoutJob = false;               // the system refuses the committers the launcher's job
  int newFiles = 0;  // more new files besides one; the commit prints a line for each
};

void PrintTo(const EndingCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskSetupEndingCase : public TaskSetupEnding,
                            public ::testing::WithParamInterface<EndingCase> {};

TEST_P(TaskSetupEndingCase, EndsTheHeldLauncherBetweenTwoGits) {
  const EndingCase& c = GetParam();
  std::list<ScopedVariable> refusals;
  if (c.withoutJob) {
    ASSERT_TRUE(
        CopyFileW(absolute(SCANCOMMIT_FAULTY_TASK_LAUNCHER).c_str(), launcher_.c_str(), FALSE));
    // ERROR_ACCESS_DENIED, at the creation inside the job and at the assignment.
    refusals.emplace_back(L"FAULTY_LAUNCHER_CREATE_IN_JOB", L"5");
    refusals.emplace_back(L"FAULTY_LAUNCHER_ASSIGN", L"5");
  }
  GitRepository& held = repository(L"held");
  GitRepository& other = repository(L"other");
  writeFile(held.directory() / "note.txt", "a change\n");
  for (int file = 0; file < c.newFiles; ++file)
    writeFile(held.directory() / ("file-" + std::to_string(file) + ".txt"), "new\n");
  holdCommitsOf(held);
  const std::string path = toUtf8(held.directory().wstring());
  const std::string name = taskNameOf(path);
  const bool stopAll = c.command[0] == "stop";
  if (!stopAll) {
    // The task whose launcher runs (Wine's Task Scheduler runs none of its own).
    const FinishedChild registered = setup({"register", path, "1s"});
    ASSERT_EQ(registered.status.code, 0) << registered.error;
  }

  const UniqueHandle launcher = startLauncher(launcher_, held, "1s", c.consoleFlag);
  const UniqueHandle otherLauncher = startLauncher(launcher_, other, "1h", c.consoleFlag);
  ASSERT_TRUE(launcher.valid() && otherLauncher.valid());
  // The other's first pass is over: it waits for the next one, an hour away.
  ASSERT_NO_FATAL_FAILURE(awaitLogged(other, otherLauncher.get(), "Nothing to commit"));
  UniqueHandle committer;
  ASSERT_NO_FATAL_FAILURE(awaitHeldCommit(launcher.get(), committer));

  std::vector<std::string> command = c.command;
  std::wstring spelled = held.directory().wstring() + L"\\";
  std::transform(spelled.begin(), spelled.end(), spelled.begin(), towupper);
  std::replace(command.begin(), command.end(), std::string("REPOSITORY"), path);
  std::replace(command.begin(), command.end(), std::string("SPELLED"), toUtf8(spelled));
  FinishedChild ended;
  bool waited = false;
  ASSERT_NO_FATAL_FAILURE(runWhileHeld(command, launcher.get(), ended, waited));
  const std::string said = ended.output + ended.error;
  EXPECT_TRUE(waited) << "it did not wait for the Git: " << said;
  EXPECT_EQ(ended.status.code, 0) << said;
  const std::string done =
      stopAll
          ? "Ended the launchers that ran from " +
                toUtf8(launcher_.substr(0, launcher_.rfind(L'\\'))) + ", with their committers: 2\n"
          : "Ended the launchers of the task \\scancommit\\" +
                scancommit::win32::taskNameOf(command[1]) + ", with their committers: 1\n";
  EXPECT_NE(ended.output.find(done), std::string::npos) << said;

  expectEndedAfterTheCommit(launcher.get(), committer.get(), held);
  // The committer read the commit's whole report: a line for each new file.
  const std::string log = logOf(held);
  std::size_t created = 0;
  for (std::size_t at = log.find(" create mode "); at != std::string::npos;
       at = log.find(" create mode ", at + 1)) {
    ++created;
  }
  EXPECT_EQ(created, static_cast<std::size_t>(c.newFiles + 1)) << log.substr(0, 2000);
  EXPECT_EQ(WaitForSingleObject(otherLauncher.get(), 0),
            static_cast<DWORD>(stopAll ? WAIT_OBJECT_0 : WAIT_TIMEOUT))
      << (stopAll ? "stop --all left a launcher of its folder running"
                  : "the other repository's launcher was ended");
  if (!stopAll) {
    EXPECT_EQ(folder_.definition(name).has_value(), c.command[0] == "register")
        << "the task is not as " << c.command[0] << " leaves it";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TaskSetupEndingCase,
    ::testing::Values(
        // Registered again with a new interval: the running instance goes first.
        EndingCase{"Register", {"register", "REPOSITORY", "2s"}},
        EndingCase{"Remove", {"remove", "SPELLED"}},
        // Without a console of its own: Wine gives the committer a console host, no Git.
        EndingCase{"StopAllDetached", {"stop", "--all"}, DETACHED_PROCESS},
        // The committer outlives its launcher unless it is ended too.
        EndingCase{"StopAllWithoutJob", {"stop", "--all"}, CREATE_NO_WINDOW, true},
        // The commit's report (some 100 KiB) is far beyond a pipe's buffer.
        EndingCase{"StopAllThousandsOfNewFiles", {"stop", "--all"}, CREATE_NO_WINDOW, false, 3000}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace scancommit::win32::testing
