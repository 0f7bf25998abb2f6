// The Task Scheduler launcher, scancommit-task.exe: ending it the way Task Scheduler ends a task
// (TerminateProcess on the task's process) ends scancommit.exe and the Git it is running, by
// whichever way the committer got into the launcher's job; a system that refuses the job leaves a
// committer that runs all the same; the settings and the log reach the committer.
//
// The fake client's status step sleeps for minutes, so a Git is running when the launcher is
// ended; with the real client, a pre-commit hook (the fake client again) does the sleeping. Each
// test copies the launcher and scancommit.exe into a folder of its own, as they are installed,
// since the launcher starts the scancommit.exe beside it. The faulty launcher is the same launcher
// with system calls that fail on demand.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console_log_reader.h"
#include "e2e_fixture.h"
#include "git_repository.h"
#include "processes.h"
#include "repository_identity_win32.h"
#include "startup_report.h"
#include "subprocess.h"
#include "task_arguments.h"
#include "task_log_bounds.h"
#include "test_helpers_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"

namespace scancommit::win32::testing {
namespace {

using scancommit::testing::childrenNamed;
using scancommit::testing::TempDir;
using scancommit::testing::writeFile;

// The hang guard of every wait for a process to end: ending takes a moment, so expiry means the
// process was never ended.
const DWORD kEndTimeoutMs = static_cast<DWORD>(scancommit::testing::defaultWait().count());

std::wstring absolute(const char* path) {
  return std::filesystem::absolute(path).wstring();
}

std::string readShared(const std::wstring& path) {
  const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string content;
  if (!file.valid())
    return content;
  char buffer[4096];
  DWORD done = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &done, nullptr) && done > 0)
    content.append(buffer, done);
  return content;
}

// Whether the process behind `process` has ended within `timeoutMs`.
bool endsWithin(HANDLE process, DWORD timeoutMs) {
  return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

DWORD exitCodeOf(HANDLE process) {
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

class TaskLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring bin = widePath(temp_, L"bin");
    ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
    launcher_ = bin + L"\\scancommit-task.exe";
    ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_TASK_LAUNCHER).c_str(), launcher_.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(absolute(SCANCOMMIT_PROGRAM).c_str(), (bin + L"\\scancommit.exe").c_str(),
                          FALSE));
    ASSERT_TRUE(CreateDirectoryW(repository_.c_str(), nullptr));

    // The launcher passes its environment on to the committer and its Git.
    const std::wstring fakeGit = absolute(SCANCOMMIT_FAKE_GIT);
    SetEnvironmentVariableW(L"PATH", fakeGit.substr(0, fakeGit.find_last_of(L"\\/")).c_str());
    SetEnvironmentVariableW(L"FAKE_GIT_RECORD", record_.c_str());
    SetEnvironmentVariableW(L"FAKE_GIT_STATUS", L"s:600000");
    SetEnvironmentVariableW(L"LOCALAPPDATA", widePath(temp_, L"local").c_str());
    SetEnvironmentVariableW(L"SCAN_INTERVAL", nullptr);
    SetEnvironmentVariableW(L"TZ", L"UTC");

    // Whatever a failing test leaves running ends with this job, when the test program ends. The
    // committer's job nests inside it, as it would inside a job of Task Scheduler's.
    cleanupJob_ = UniqueHandle(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ASSERT_TRUE(SetInformationJobObject(cleanupJob_.get(), JobObjectExtendedLimitInformation,
                                        &limits, sizeof limits));
  }

  void TearDown() override { TerminateJobObject(cleanupJob_.get(), 1); }

  // Puts `program` in place of the launcher or the committer of the installed pair.
  void install(const char* program, const wchar_t* name) {
    ASSERT_TRUE(CopyFileW(absolute(program).c_str(), (binFolder() + name).c_str(), FALSE));
  }
  std::wstring binFolder() const { return widePath(temp_, L"bin\\"); }

  // Starts the launcher with `arguments`, its standard streams on NUL.
  void start(const std::vector<std::wstring>& arguments, DWORD flags = 0) {
    std::vector<std::string> items = {toUtf8(launcher_)};
    for (const std::wstring& argument : arguments) {
      items.push_back(toUtf8(argument));
    }
    startLine(toWide(windowsCommandLine(items)), flags);
  }

  // The same with the arguments as written on a command line.
  void startLine(std::wstring line, DWORD flags = 0) {
    ASSERT_NO_FATAL_FAILURE(startProcess(line, flags, launcherProcess_, launcherId_));
  }

  // Starts one more launcher with `arguments` beside the test's own, into `process`.
  void startAnother(const std::vector<std::wstring>& arguments, UniqueHandle& process) {
    std::vector<std::string> items = {toUtf8(launcher_)};
    for (const std::wstring& argument : arguments)
      items.push_back(toUtf8(argument));
    DWORD id = 0;
    ASSERT_NO_FATAL_FAILURE(startProcess(toWide(windowsCommandLine(items)), 0, process, id));
  }

  void startProcess(std::wstring line, DWORD flags, UniqueHandle& process, DWORD& id) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    ASSERT_TRUE(CreateProcessW(launcher_.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | flags, nullptr, temp_.path().c_str(), &startup,
                               &created));
    process = UniqueHandle(created.hProcess);
    const UniqueHandle thread(created.hThread);
    id = created.dwProcessId;
    ASSERT_TRUE(AssignProcessToJobObject(cleanupJob_.get(), process.get()));
    ASSERT_NE(ResumeThread(thread.get()), static_cast<DWORD>(-1));
  }

  // How many times the committer has run `git status`, as the fake client records it.
  std::size_t statusRuns() const {
    const std::string record = readShared(record_);
    std::size_t runs = 0;
    for (std::size_t at = record.find("arg=status"); at != std::string::npos;
         at = record.find("arg=status", at + 1))
      ++runs;
    return runs;
  }

  // Waits, with the launcher running, until `holds` is true.
  template <typename Condition>
  void awaitWhileRunning(const char* what, Condition holds) {
    const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
    while (!holds()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: " << what;
      ASSERT_FALSE(endsWithin(launcherProcess_.get(), 0))
          << "the launcher ended with " << exitCodeOf(launcherProcess_.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Waits until the committer runs `git status` (or, with `awaited`, until the record holds that
  // text) and opens the committer and its Git.
  void awaitRunningGit(const std::string& awaited = "arg=status") {
    // A hang guard: the launcher, the committer and its Git start in seconds under Wine.
    const auto deadline = std::chrono::steady_clock::now() + scancommit::testing::defaultWait();
    while (readShared(record_).find(awaited) == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "hung: no " << awaited;
      ASSERT_FALSE(endsWithin(launcherProcess_.get(), 0))
          << "the launcher ended with " << exitCodeOf(launcherProcess_.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const auto committers = childrenNamed(launcherId_, L"scancommit.exe");
    ASSERT_EQ(committers.size(), 1u);
    committer_ = UniqueHandle(OpenProcess(
        SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, committers[0]));
    ASSERT_TRUE(committer_.valid());
    const auto gits = childrenNamed(committers[0], L"git.exe");
    ASSERT_EQ(gits.size(), 1u);
    git_ =
        UniqueHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, gits[0]));
    ASSERT_TRUE(git_.valid());
  }

  // Terminates the launcher, which is what Task Scheduler does to end a task, and checks that the
  // committer and its Git end with it.
  void endTheTaskAndSeeAllEnd() {
    ASSERT_TRUE(TerminateProcess(launcherProcess_.get(), 1));
    ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs));
    EXPECT_TRUE(endsWithin(committer_.get(), kEndTimeoutMs)) << "scancommit.exe still runs";
    EXPECT_TRUE(endsWithin(git_.get(), kEndTimeoutMs)) << "its git still runs";
  }

  // The log the launcher picks when none is given.
  std::wstring defaultLog() const {
    return widePath(temp_,
                    L"local\\scancommit\\" + toWide(taskNameOf(toUtf8(repository_))) + L".log");
  }

  // The repository as the committer reports ROOT: with '/' for every separator.
  std::string reportedRoot() const {
    std::string root = toUtf8(repository_);
    std::replace(root.begin(), root.end(), '\\', '/');
    return root;
  }

  TempDir temp_;
  std::wstring launcher_;
  std::wstring repository_ = widePath(temp_, L"notes");
  std::wstring record_ = widePath(temp_, L"record.txt");
  UniqueHandle cleanupJob_;
  UniqueHandle launcherProcess_;
  DWORD launcherId_ = 0;
  UniqueHandle committer_;
  UniqueHandle git_;
};

TEST_F(TaskLauncher, EndingTheLauncherEndsTheCommitterAndItsGit) {
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"1s"}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());

  ASSERT_NO_FATAL_FAILURE(endTheTaskAndSeeAllEnd());

  // The default log, in a folder that the launcher created, with the settings it passed on.
  const std::string log = readShared(defaultLog());
  EXPECT_TRUE(scancommit::testing::reportsSettings(scancommit::testing::messages(log),
                                                   reportedRoot(), 1000))
      << log;
  EXPECT_NE(log.find(" Running at "), std::string::npos) << log;
}

// The same with the real client, whose commit runs a pre-commit hook that takes minutes: the hook
// ends with the task too, so no process of the pass outlives it.
TEST_F(TaskLauncher, EndingTheLauncherEndsARealGitRunningASlowHook) {
  ASSERT_NO_FATAL_FAILURE(scancommit::testing::requireRealGit());
  if (IsSkipped())
    return;
  // The real client's settings in this process's environment, which the launcher passes on, for
  // this test alone: the tests after it find the variables as they were.
  const auto settings = scancommit::testing::gitEnvironment(temp_.path() / "home", temp_.path());
  std::list<ScopedVariable> settingsForTheLauncher;
  for (const auto& [name, value] : settings.variables())
    settingsForTheLauncher.emplace_back(toWide(name), toWide(value).c_str());
  scancommit::testing::GitRepository repository(repository_, settings);
  repository.init();
  writeFile(repository.directory() / "note.txt", "a change\n");
  std::filesystem::create_directories(repository.directory() / ".git" / "hooks");
  scancommit::testing::copyExecutable(scancommit::testing::fakeGitPath(),
                                      repository.directory() / ".git" / "hooks" / "pre-commit");
  SetEnvironmentVariableW(L"FAKE_GIT_NOARGS", L"s:600000");

  ASSERT_NO_FATAL_FAILURE(start({repository_, L"1s"}));
  // The hook records its start with its working directory (and no arguments).
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit("cwd="));
  SetEnvironmentVariableW(L"FAKE_GIT_NOARGS", nullptr);
  const auto hooks = childrenNamed(GetProcessId(git_.get()));
  ASSERT_EQ(hooks.size(), 1u) << "the hook is not the commit's child";
  const UniqueHandle hook(OpenProcess(SYNCHRONIZE, FALSE, hooks[0]));
  ASSERT_TRUE(hook.valid());

  ASSERT_NO_FATAL_FAILURE(endTheTaskAndSeeAllEnd());
  EXPECT_TRUE(endsWithin(hook.get(), kEndTimeoutMs)) << "the hook still runs";
  EXPECT_EQ(repository.commitCount(), 1u);
}

TEST_F(TaskLauncher, EndsWithTheCommitterAndTakesItsGitAlong) {
  const std::wstring logFile = widePath(temp_, L"notes.txt");
  writeFile(logFile, "an earlier run\n");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"", logFile}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());

  // Somebody ends scancommit.exe alone (Task Manager, taskkill /F): the launcher returns its exit
  // code, and the Git it was waiting for does not outlive it.
  ASSERT_TRUE(TerminateProcess(committer_.get(), 7));
  ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs));
  EXPECT_EQ(exitCodeOf(launcherProcess_.get()), 7u);
  EXPECT_TRUE(endsWithin(git_.get(), kEndTimeoutMs)) << "its git still runs";

  // Appended after what was there; no interval given, so the program's default.
  const std::string log = readShared(logFile);
  EXPECT_EQ(log.rfind("an earlier run\n", 0), 0u) << log;
  EXPECT_TRUE(scancommit::testing::reportsSettings(scancommit::testing::messages(log),
                                                   reportedRoot(), 60000))
      << log;
}

// Among them C:\My Notes unquoted with a log, four arguments.
TEST_F(TaskLauncher, RefusesArgumentsItCannotUseBeforeStartingAnything) {
  const std::vector<std::vector<std::wstring>> refused = {
      {}, {L"C:\\My", L"Notes", L"5m", L"notes.log"}, {L"", L"5m"}};
  for (const auto& arguments : refused) {
    ASSERT_NO_FATAL_FAILURE(start(arguments));
    ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs));
    EXPECT_EQ(exitCodeOf(launcherProcess_.get()), 2u) << arguments.size() << " arguments";
  }
  EXPECT_EQ(GetFileAttributesW(widePath(temp_, L"local").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(readShared(record_), "");
}

// An interval the committer would read otherwise than written is refused with exit code 4 and the
// reason in the log, where the task's user looks, before the committer starts. Among them "Notes"
// of C:\My Notes unquoted, which the committer would take for no pause at all.
TEST_F(TaskLauncher, RefusesAnIntervalTheCommitterWouldReadOtherwiseInTheLog) {
  for (const std::wstring interval : {L"Notes", L"m", L"1h_m", L"1h30m", L"5min", L"-5s", L"32768s",
                                      L"99999s", L" 1h _ 30m ", L"1h__30m"}) {
    ASSERT_NO_FATAL_FAILURE(start({repository_, interval}));
    ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs));
    EXPECT_EQ(exitCodeOf(launcherProcess_.get()), 4u) << toUtf8(interval);
    const std::string log = readShared(defaultLog());
    EXPECT_NE(log.find("INTERVAL refused: the interval \"" + toUtf8(interval) +
                       "\" would not be read as written: "),
              std::string::npos)
        << log;
  }
  EXPECT_EQ(readShared(record_), "");
}

// What the committer reads as written it gets as written: its log reports the length.
TEST_F(TaskLauncher, PassesAnIntervalReadAsWrittenOn) {
  for (const auto& [interval, milliseconds] :
       {std::pair<std::wstring, std::int64_t>{L"1h_30m", 5'400'000},
        {L"1500ms", 1500},
        {L"32767s", 32'767'000},
        {L"0s", 0}}) {
    const std::wstring logFile = widePath(temp_, L"interval-" + interval + L".log");
    ASSERT_NO_FATAL_FAILURE(start({repository_, interval, logFile}));
    ASSERT_NO_FATAL_FAILURE(awaitRunningGit());
    ASSERT_NO_FATAL_FAILURE(endTheTaskAndSeeAllEnd());
    const std::string log = readShared(logFile);
    EXPECT_TRUE(scancommit::testing::reportsSettings(scancommit::testing::messages(log),
                                                     reportedRoot(), milliseconds))
        << log;
    ASSERT_TRUE(DeleteFileW(record_.c_str()));
  }
}

// Each way into the job: at creation (Windows 10 and later), and assigned after a suspended
// creation where the system knows no job list or refuses the creation inside the job. The faulty
// launcher refuses what the row names.
struct JobPathCase {
  std::string name;
  std::vector<std::pair<std::wstring, std::wstring>> faults;
};

void PrintTo(const JobPathCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskLauncherJob : public TaskLauncher, public ::testing::WithParamInterface<JobPathCase> {
 protected:
  void SetUp() override {
    TaskLauncher::SetUp();
    ASSERT_NO_FATAL_FAILURE(install(SCANCOMMIT_FAULTY_TASK_LAUNCHER, L"scancommit-task.exe"));
    for (const auto& [name, error] : GetParam().faults)
      SetEnvironmentVariableW(name.c_str(), error.c_str());
  }
  void TearDown() override {
    for (const auto& [name, error] : GetParam().faults)
      SetEnvironmentVariableW(name.c_str(), nullptr);
    TaskLauncher::TearDown();
  }
};

TEST_P(TaskLauncherJob, EndingTheLauncherEndsTheCommitterAndItsGit) {
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"1s"}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());
  ASSERT_NO_FATAL_FAILURE(endTheTaskAndSeeAllEnd());
  EXPECT_EQ(readShared(defaultLog()).find("scancommit-task:"), std::string::npos)
      << readShared(defaultLog());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TaskLauncherJob,
    ::testing::Values(
        // In the job from its creation: no assignment is needed, so a refused one does no harm.
        JobPathCase{"AtCreation", {{L"FAULTY_LAUNCHER_ASSIGN", L"5"}}},
        // ERROR_NOT_SUPPORTED, as before Windows 10.
        JobPathCase{"AssignedWithoutJobList", {{L"FAULTY_LAUNCHER_JOB_LIST", L"50"}}},
        // The creation inside the job refused (ERROR_ACCESS_DENIED), the assignment accepted: no
        // warning, and the committer is in the job all the same.
        JobPathCase{"AssignedAfterCreationInJobRefused",
                    {{L"FAULTY_LAUNCHER_CREATE_IN_JOB", L"5"}}}),
    [](const auto& info) { return info.param.name; });

// Where the system refuses the job both ways (ERROR_ACCESS_DENIED), the committer runs without
// it, and the log says so, with the system's reason.
class TaskLauncherWithoutJob : public TaskLauncherJob {};

TEST_P(TaskLauncherWithoutJob, WarnsAndRunsTheCommitter) {
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"1s"}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());
  EXPECT_FALSE(endsWithin(launcherProcess_.get(), 0));
  const std::string log = readShared(defaultLog());
  const std::string warning =
      "scancommit-task: warning: the system refused the committer a job "
      "of the launcher's own (" +
      systemText(ERROR_ACCESS_DENIED) + "); it runs without";
  // An entry of the committer's form, the first of the log: a header, and LF alone at its end.
  const scancommit::testing::ParsedLog parsed = scancommit::testing::parseLog(log);
  EXPECT_EQ(parsed.beforeFirstEntry, "") << log;
  ASSERT_FALSE(parsed.entries.empty()) << log;
  EXPECT_EQ(parsed.entries[0].message.rfind(warning, 0), 0u) << log;
  EXPECT_TRUE(parsed.entries[0].message.ends_with("running\n")) << log;
  EXPECT_NE(log.find(" Running at "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Refusals, TaskLauncherWithoutJob,
                         ::testing::Values(JobPathCase{"AtCreationAndByAssignment",
                                                       {{L"FAULTY_LAUNCHER_CREATE_IN_JOB", L"5"},
                                                        {L"FAULTY_LAUNCHER_ASSIGN", L"5"}}},
                                           JobPathCase{"ByAssignmentWithoutJobList",
                                                       {{L"FAULTY_LAUNCHER_JOB_LIST", L"50"},
                                                        {L"FAULTY_LAUNCHER_ASSIGN", L"5"}}}),
                         [](const auto& info) { return info.param.name; });

// "C:\My Notes\" 1h "LOG": the backslash before the closing quote makes the quote part of the
// argument, and everything up to the next quote with it. Refused before anything is created.
TEST_F(TaskLauncher, RefusesAPathThatSwallowedTheOtherArguments) {
  const std::wstring trail = widePath(temp_, L"trail.log");
  ASSERT_NO_FATAL_FAILURE(
      startLine(L"\"" + launcher_ + L"\" \"C:\\My Notes\\\" 1h \"" + trail + L"\""));
  ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs));
  EXPECT_EQ(exitCodeOf(launcherProcess_.get()), 2u);
  EXPECT_EQ(GetFileAttributesW(widePath(temp_, L"local").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(trail.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(readShared(record_), "");
}

// On a console the launcher's own messages show every character, whatever the code page (the
// probe sets 437, as in a cmd window of a Western system).
TEST_F(TaskLauncher, ConsoleShowsItsMessageAsWritten) {
  const std::string line = windowsCommandLine(
      {toUtf8(absolute(SCANCOMMIT_TASK_LAUNCHER)), "C:\\R\xC3\xA9po \xE6\xBC\xA2\" 5m"});
  const auto run =
      platform::runChild(toUtf8(absolute(SCANCOMMIT_CONSOLE_PROBE)), {"git", "launch", line}, ".");
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  // "scancommit-task: REPOSITORY ..." and the argument: R, e acute, p, o, blank, U+6F22.
  const std::string screen = run.output.str();
  EXPECT_EQ(screen.rfind("73 63 61 6e 63 6f 6d 6d 69 74 2d 74 61 73 6b 3a", 0), 0u) << screen;
  EXPECT_NE(screen.find("52 e9 70 6f 20 6f22 22"), std::string::npos) << screen;
}

// Started detached, with no console to share, it gives the committer a console without a window
// (here the probe in the committer's place, reporting into the log) rather than a new window.
// Wine gives such a child a console without a window even unasked, so only Windows can fail this.
TEST_F(TaskLauncher, DetachedLauncherGivesTheCommitterAConsoleWithoutAWindow) {
  ASSERT_NO_FATAL_FAILURE(install(SCANCOMMIT_CONSOLE_PROBE, L"scancommit.exe"));
  SetEnvironmentVariableW(L"CONSOLE_PROBE", L"console");
  const std::wstring logFile = widePath(temp_, L"probe.log");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"", logFile}, DETACHED_PROCESS));
  SetEnvironmentVariableW(L"CONSOLE_PROBE", nullptr);
  ASSERT_TRUE(endsWithin(launcherProcess_.get(), kEndTimeoutMs)) << "hung";
  EXPECT_EQ(exitCodeOf(launcherProcess_.get()), 0u);
  EXPECT_EQ(readShared(logFile), "console no-window");
}

// A log named by a device path, in folders that do not exist yet: they are created below the
// volume, and the walk up the path stops there.
TEST_F(TaskLauncher, CreatesTheMissingFoldersOfADevicePathLog) {
  const std::wstring logFile = L"\\\\?\\" + widePath(temp_, L"logs\\a\\notes.log");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"1s", logFile}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());
  const std::string log = readShared(logFile);
  EXPECT_NE(log.find(" Running at "), std::string::npos) << log;
}

// A small cap and no pause between the passes: the log rolls over many times. Each file keeps to
// the cap (or holds one entry alone), every entry is whole, no more files are kept than the
// setting allows, and where none has been dropped yet the files hold every pass, in order.
struct RollCase {
  std::string name;
  std::wstring oldFiles;
  bool allKept;  // the setting keeps every file of the run
};

void PrintTo(const RollCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskLauncherRolls : public TaskLauncher, public ::testing::WithParamInterface<RollCase> {};

TEST_P(TaskLauncherRolls, KeepsTheLogWithinItsBoundsAndLosesNoEntry) {
  constexpr std::uint64_t cap = 1024;
  constexpr std::size_t passes = 80;  // some 6 KiB of log: six caps' worth
  // Clean passes at once, until the test holds the next one in its `git status` (the script's
  // files are in the repository, where the committer runs Git).
  const std::wstring hold = repository_ + L"\\hold";
  const std::wstring held = repository_ + L"\\held";
  SetEnvironmentVariableW(L"FAKE_GIT_STATUS", L"?:hold|c:held|w:never");
  const std::wstring logFile = widePath(temp_, L"logs\\notes.log");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"0s", logFile, L"--log-max-size", L"1KiB",
                                 L"--log-max-files", GetParam().oldFiles}));
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning("passes", [&] { return statusRuns() >= passes; }));
  writeFile(hold, "");
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning(
      "a held pass", [&] { return GetFileAttributesW(held.c_str()) != INVALID_FILE_ATTRIBUTES; }));

  // The files, the oldest first, read once every pass that ran has reached the log: the held
  // pass's announcement came before its `git status`.
  const std::uint32_t oldFiles = static_cast<std::uint32_t>(std::stoul(GetParam().oldFiles));
  std::vector<std::string> files;
  std::string all;
  const auto readFiles = [&] {
    files.clear();
    for (std::uint32_t age = oldFiles + 1; age-- > 0;) {
      const std::wstring path = toWide(taskLogFile(toUtf8(logFile), age));
      if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        files.push_back(readShared(path));
    }
    all.clear();
    for (const std::string& file : files)
      all += file;
  };
  const std::size_t ran = statusRuns();
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning("the announcements in the log", [&] {
    readFiles();
    return !GetParam().allKept ||
           scancommit::testing::countEntries(all, scancommit::testing::kPassAnnouncement) >= ran;
  }));
  EXPECT_EQ(GetFileAttributesW(toWide(taskLogFile(toUtf8(logFile), oldFiles + 1)).c_str()),
            INVALID_FILE_ATTRIBUTES)
      << "more older files than " << oldFiles;
  ASSERT_EQ(files.size(), GetParam().allKept ? files.size() : oldFiles + 1);
  if (GetParam().allKept) {
    EXPECT_GE(files.size(), 4u) << "too few rolls to tell";
  } else {
    EXPECT_LT(scancommit::testing::countEntries(all, scancommit::testing::kPassAnnouncement), ran)
        << "too few rolls to tell: no file was dropped";
  }

  std::string previousHeader;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const scancommit::testing::ParsedLog parsed = scancommit::testing::parseLog(files[index]);
    EXPECT_EQ(parsed.beforeFirstEntry, "") << "file " << index << " begins inside an entry";
    ASSERT_FALSE(parsed.entries.empty()) << "file " << index;
    EXPECT_TRUE(files[index].ends_with("\n")) << "file " << index << " ends inside an entry";
    EXPECT_TRUE(files[index].size() <= cap || parsed.entries.size() == 1)
        << "file " << index << ": " << files[index].size() << " bytes";
    // In order: no file begins before the one before it ended (one day's run, in UTC).
    for (const auto& entry : parsed.entries) {
      EXPECT_LE(previousHeader, entry.header) << "file " << index;
      previousHeader = entry.header;
    }
  }
  if (GetParam().allKept) {
    const std::size_t announced =
        scancommit::testing::countEntries(all, scancommit::testing::kPassAnnouncement);
    EXPECT_EQ(announced, ran);
    // Each pass whole: its announcement, then "Nothing to commit" alone.
    for (const auto& pass : scancommit::testing::splitPasses(all).passes)
      EXPECT_EQ(pass.messages, std::vector<std::string>{"Nothing to commit\n"}) << pass.time;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, TaskLauncherRolls,
                         ::testing::Values(RollCase{"EveryFileKept", L"20", true},
                                           RollCase{"TwoOlderFiles", L"2", false}),
                         [](const auto& info) { return info.param.name; });

// A file that a reader holds open without letting it be renamed (as many editors do) keeps the
// log from rolling: the log says so once, the entries go on into the current file, and the roll
// comes at a later entry once the reader has let go.
TEST_F(TaskLauncher, GoesOnWritingWhenTheLogCannotRoll) {
  const std::wstring go = repository_ + L"\\go";
  SetEnvironmentVariableW(L"FAKE_GIT_STATUS", L"w:go");
  const std::wstring logFile = widePath(temp_, L"notes.log");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"0s", logFile, L"--log-max-size=1KiB"}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());
  UniqueHandle reader(CreateFileW(logFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(reader.valid());
  writeFile(go, "");
  const std::string warning = "scancommit-task: warning: cannot roll the log over (";
  // Enough passes for three caps' worth, all in the one file.
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning("passes", [&] { return statusRuns() >= 40; }));
  const std::string held = readShared(logFile);
  EXPECT_GT(held.size(), 3 * 1024u);
  EXPECT_EQ(scancommit::testing::countEntries(held, warning), 1u) << held;
  EXPECT_EQ(GetFileAttributesW(toWide(taskLogFile(toUtf8(logFile), 1)).c_str()),
            INVALID_FILE_ATTRIBUTES);

  reader.reset();
  const std::wstring older = toWide(taskLogFile(toUtf8(logFile), 1));
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning(
      "a roll", [&] { return GetFileAttributesW(older.c_str()) != INVALID_FILE_ATTRIBUTES; }));
  const std::string rolled = readShared(older);
  EXPECT_EQ(rolled.rfind(held, 0), 0u) << "the held file lost entries";
}

// One committer for a repository: a second launcher for it, however its path is written, writes
// why into the log and ends with its own exit code, while the first keeps committing.
TEST_F(TaskLauncher, RefusesASecondLauncherForTheSameRepository) {
  const std::wstring go = repository_ + L"\\go";
  SetEnvironmentVariableW(L"FAKE_GIT_STATUS", L"w:go");
  ASSERT_NO_FATAL_FAILURE(start({repository_, L"0s"}));
  ASSERT_NO_FATAL_FAILURE(awaitRunningGit());

  std::wstring upper = repository_;
  CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  for (const std::wstring& spelling : {repository_, upper, repository_ + L"\\"}) {
    UniqueHandle second;
    ASSERT_NO_FATAL_FAILURE(startAnother({spelling, L"1s"}, second));
    ASSERT_TRUE(endsWithin(second.get(), kEndTimeoutMs)) << toUtf8(spelling);
    EXPECT_EQ(exitCodeOf(second.get()), 3u) << toUtf8(spelling);
  }
  EXPECT_EQ(childrenNamed(launcherId_, L"scancommit.exe").size(), 1u);

  // The first goes on with its passes.
  writeFile(go, "");
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning("passes", [&] { return statusRuns() >= 3; }));
  const std::string log = readShared(defaultLog());
  const std::string refusal = "scancommit-task: another launcher runs ";
  EXPECT_EQ(scancommit::testing::countEntries(log, refusal), 3u) << log;
  EXPECT_EQ(scancommit::testing::parseLog(log).beforeFirstEntry, "") << log;
  EXPECT_EQ(log.find('\r'), std::string::npos) << log;

  // Once the first has ended, a launcher for the repository runs again.
  ASSERT_NO_FATAL_FAILURE(endTheTaskAndSeeAllEnd());
  ASSERT_NO_FATAL_FAILURE(start({upper, L"0s"}));
  ASSERT_NO_FATAL_FAILURE(awaitWhileRunning("a new committer", [&] {
    return childrenNamed(launcherId_, L"scancommit.exe").size() == 1;
  }));
}

}  // namespace
}  // namespace scancommit::win32::testing
