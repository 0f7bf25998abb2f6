// scancommit-task.exe: starts the scancommit.exe beside it for Task Scheduler (see
// task_launcher_win32.h).
//
//   scancommit-task REPOSITORY [INTERVAL [LOGFILE]] [--log-max-size SIZE] [--log-max-files COUNT]
//
// Ending a scheduled task terminates the task's own process and nothing else: the processes it
// started live on. So the launcher puts scancommit.exe into a job object that kills all its members
// when its last handle is closed, and only the launcher holds that handle. Whatever ends the
// launcher (the task being ended, TerminateProcess, a crash, or scancommit.exe ending first and the
// launcher returning), the system closes the handle, and scancommit.exe and every Git it started
// end at once: a process that a member starts is a member too.
//
// scancommit.exe is always created suspended and resumed only once it is in the job, so it runs no
// instruction outside it. From Windows 10 on it is created inside the job
// (PROC_THREAD_ATTRIBUTE_JOB_LIST); where the system does not know that attribute, or refuses a
// creation inside the job, the suspended process is put into the job by assignment before it is
// resumed. Ending the launcher in the instant between creation and assignment leaves a suspended
// scancommit.exe that never runs, holding the log open until it is ended from Task Manager.
//
// A system may refuse the job altogether (nesting fails inside a job that cannot have a job below
// it). The committer then runs without it, after a warning in the log: ending the task ends the
// launcher alone, and the committer only where an outer job, such as the task's own, holds it.
//
// For as long as it runs, the launcher carries the mark of its repository's task
// (markTaskLauncher), by which scancommit-setup finds it among the launchers of other repositories,
// and holds its repository's lock (lockRepository): a second launcher for the same repository
// writes why into the log and ends without starting anything.
//
// The committer writes into a message-mode pipe, each entry in one write, and the launcher writes
// each message, and its own lines, whole into the log, rolling the log's files over between two
// entries (RollingTaskLog). A reader of the log never sees an entry split across two files.

#include "task_launcher_win32.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_startup_win32.h"
#include "committer_pipe_win32.h"
#include "console_log.h"
#include "error_mode_win32.h"
#include "launcher_exit_codes.h"
#include "launcher_mark_win32.h"
#include "log_entries.h"
#include "paths_win32.h"
#include "platform.h"
#include "program_help.h"
#include "repository_identity_win32.h"
#include "rolling_task_log_win32.h"
#include "standard_stream_win32.h"
#include "task_arguments.h"
#include "task_log_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"

namespace scancommit::win32 {

namespace {

// A cap that no log reaches.
constexpr std::uint64_t kNeverRolls = std::numeric_limits<std::uint64_t>::max();

// Reports a failure or a warning of the launcher on its standard error (through the program's
// own writer, so that a console shows every character) and, once it is open, in the log, as an
// entry of the committer's form: a task usually has no console, and the log is where its user
// looks.
class Reporter {
 public:
  void setLog(RollingTaskLog* log) { log_ = log; }
  int fail(int status, const std::string& message) const {
    report(message);
    return status;
  }
  void warn(const std::string& message) const {
    report(std::string(kLauncherWarningPrefix) + message);
  }

 private:
  void report(const std::string& message) const {
    const std::string line = std::string(kLauncherEntryPrefix) + message;
    const std::string onConsole = line + "\r\n";
    const std::array<std::string_view, 1> pieces = {onConsole};
    platform::writeStandardError(pieces);
    if (log_ != nullptr)
      log_->write(wholeEntry(EntryHeader::TimeOfDay, line));
  }

  RollingTaskLog* log_ = nullptr;
};

// A job that ends every member when its last handle is closed. The handle is not inheritable, so
// no child can hold the job open after the launcher has gone.
UniqueHandle createKillOnCloseJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job.valid())
    return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    return UniqueHandle();
  }
  return job;
}

// The committer as created: suspended, and inside the job when that was given at its creation.
struct CreatedCommitter {
  UniqueHandle process;
  UniqueHandle thread;
  bool jobAskedAtCreation = false;  // the job was an attribute of the creation
  bool inJob = false;               // the process is in the job, as the system says
  DWORD error = ERROR_SUCCESS;      // why it could not be created
};

// Creates `committer` suspended, with `input` as its standard input and `output` as its standard
// output and error; inside `job` from its creation when `job` is given and the system can do that.
CreatedCommitter createCommitter(const std::wstring& committer, HANDLE input, HANDLE output,
                                 HANDLE job, const LauncherSystem& system) {
  CreatedCommitter created;
  ChildStartupInfo startup;
  if (!startup.prepare(input, output, job != nullptr ? 1 : 0)) {
    created.error = GetLastError();
    return created;
  }
  // The attribute list refers to this array until the process is created.
  std::array<HANDLE, 1> jobs = {job};
  // Windows before 10 refuses the attribute (ERROR_NOT_SUPPORTED); the caller then assigns.
  created.jobAskedAtCreation =
      job != nullptr &&
      system.updateProcThreadAttribute(startup.attributeList(), 0, PROC_THREAD_ATTRIBUTE_JOB_LIST,
                                       jobs.data(), sizeof jobs, nullptr, nullptr);

  const std::wstring line = toWide(windowsCommandLine({toUtf8(committer)}));
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');
  // A launcher without a console (started detached) gives the committer a console without a
  // window, as the committer does for Git; with one, the committer shares it.
  const DWORD flags = CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | consoleChildFlags();
  PROCESS_INFORMATION information{};
  if (!system.createProcess(committer.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE, flags,
                            nullptr, nullptr, startup.get(), &information)) {
    created.error = GetLastError();
    return created;
  }
  created.process.reset(information.hProcess);
  created.thread.reset(information.hThread);
  // Whether the system honoured the attribute, rather than trusting that it did.
  BOOL member = FALSE;
  created.inJob = created.jobAskedAtCreation &&
                  IsProcessInJob(created.process.get(), job, &member) && member != FALSE;
  return created;
}

// Puts the settings into the launcher's environment, which the committer inherits; false with the
// last error set when the system refuses.
bool passSettingsOn(const TaskSettings& settings) {
  return SetEnvironmentVariableW(L"ROOT", toWide(settings.repository).c_str()) &&
         (!settings.interval ||
          SetEnvironmentVariableW(L"SCAN_INTERVAL", toWide(*settings.interval).c_str()));
}

// Starts `committer` inside `job`, or without it after a warning where the system refuses it the
// job, and lets it run: suspended until then, it runs no instruction outside the job. A failure
// text, or nullopt with `created` holding the running committer.
std::optional<std::string> startCommitter(const std::wstring& committer, HANDLE input,
                                          HANDLE output, HANDLE job, const LauncherSystem& system,
                                          const Reporter& reporter, CreatedCommitter& created) {
  created = createCommitter(committer, input, output, job, system);
  if (created.error != ERROR_SUCCESS && created.jobAskedAtCreation) {
    // A job that cannot nest where the launcher runs fails the creation itself: try once more
    // without it, and let the assignment below report the refusal.
    created = createCommitter(committer, input, output, nullptr, system);
  }
  if (created.error != ERROR_SUCCESS)
    return "cannot start " + toUtf8(committer) + ": " + systemText(created.error);
  if (!created.inJob && !system.assignProcessToJobObject(job, created.process.get())) {
    const DWORD error = GetLastError();
    reporter.warn("the system refused the committer a job of the launcher's own (" +
                  systemText(error) +
                  "); it runs without: ending the task may leave it and its Git running");
  }
  if (ResumeThread(created.thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = GetLastError();
    TerminateProcess(created.process.get(), kLauncherStartFailure);
    return "cannot resume the committer: " + systemText(error);
  }
  return std::nullopt;
}

// Writes each message of the committer's pipe into the log until the committer has gone: nullopt
// then, or the failure's text.
std::optional<std::string> carryCommitterOutput(CommitterPipe& pipe, HANDLE committer,
                                                RollingTaskLog& log) {
  std::string message;
  for (;;) {
    switch (pipe.read(committer, message)) {
      case PipeRead::Message:
        log.write(message);
        break;
      case PipeRead::Ended:
        return std::nullopt;
      case PipeRead::Failed:
        return "cannot read the committer's output: " + systemText(GetLastError());
    }
  }
}

}  // namespace

int runTaskLauncher(const std::vector<std::string>& arguments, const LauncherSystem& system) {
  // The launcher runs unattended; scancommit.exe and its Git children inherit the mode. The
  // committer sets it again itself, and Wine opens no error dialogs, so only a real Windows shows
  // a launcher that failed to set it (a committer that cannot load would open a dialog).
  setUnattendedErrorMode();

  if (asksForHelp(arguments) || asksForVersion(arguments)) {
    const std::string text = asksForHelp(arguments) ? taskHelp("scancommit-task") + "\n"
                                                    : versionLine("scancommit-task");
    writeStandardStream(GetStdHandle(STD_OUTPUT_HANDLE), text);
    return 0;
  }
  Reporter reporter;
  const TaskArguments read =
      readTaskArguments(arguments, platform::environmentVariable("LOCALAPPDATA"), taskNameOf);
  if (read.failure) {
    return reporter.fail(kLauncherUsageFailure,
                         read.failure->message + "\r\n" + taskUsage("scancommit-task"));
  }
  const TaskSettings& settings = read.settings;

  const std::optional<std::wstring> folder = ownProgramFolder();
  if (!folder)
    return reporter.fail(kLauncherStartFailure,
                         "cannot find its own folder: " + systemText(GetLastError()));
  const std::wstring committer = *folder + L"\\" + std::wstring(kCommitterProgram);

  // Before the log is opened for rolling: the log is the first launcher's to roll.
  const RepositoryLock lock = lockRepository(settings.repository);
  if (lock.outcome == RepositoryLock::Outcome::Taken) {
    // The files are the first launcher's to roll: this one adds its line to the current file.
    RollingTaskLog asItStands;
    if (asItStands.open(settings.logFile, TaskLogBounds{kNeverRolls, 1}).step ==
        TaskLog::Step::Opened)
      reporter.setLog(&asItStands);
    return reporter.fail(kLauncherRepositoryTaken,
                         "another launcher runs " + settings.repository +
                             ": this one ends without starting a committer");
  }

  RollingTaskLog log;
  const TaskLog opened = log.open(settings.logFile, settings.logBounds);
  if (opened.step == TaskLog::Step::CreateFolders) {
    return reporter.fail(kLauncherStartFailure, "cannot create the folder of " + settings.logFile +
                                                    ": " + systemText(opened.error));
  }
  if (opened.step == TaskLog::Step::Open) {
    return reporter.fail(kLauncherStartFailure,
                         "cannot open " + settings.logFile + ": " + systemText(opened.error));
  }
  reporter.setLog(&log);
  if (lock.outcome == RepositoryLock::Outcome::Refused) {
    reporter.warn("cannot take the lock of " + settings.repository + " (" + systemText(lock.error) +
                  "): a second launcher for that repository would not be refused");
  }
  if (read.intervalRefusal)
    return reporter.fail(kLauncherIntervalRefused, read.intervalRefusal->message);
  const UniqueHandle nullInput = openNullInput();
  if (!nullInput.valid())
    return reporter.fail(kLauncherStartFailure, "cannot open NUL: " + systemText(GetLastError()));

  if (!passSettingsOn(settings)) {
    return reporter.fail(kLauncherStartFailure,
                         "cannot set the environment: " + systemText(GetLastError()));
  }

  // scancommit-setup finds the launcher of a repository's task by this mark, to end it between two
  // Gits before it registers the repository again or removes it.
  const UniqueHandle mark = markTaskLauncher(settings.repository);
  if (!mark.valid()) {
    reporter.warn("cannot mark itself as the launcher of " + settings.repository + " (" +
                  systemText(GetLastError()) +
                  "): registering that repository again or removing it may cut a Git off");
  }

  const UniqueHandle job = createKillOnCloseJob();
  if (!job.valid()) {
    return reporter.fail(kLauncherStartFailure,
                         "cannot create the job for the committer: " + systemText(GetLastError()));
  }

  CommitterPipe pipe;
  if (!pipe.create()) {
    return reporter.fail(kLauncherStartFailure,
                         "cannot create the pipe for the committer: " + systemText(GetLastError()));
  }

  // The committer never writes to standard output; were it to, that would belong in the log too.
  CreatedCommitter created;
  if (const std::optional<std::string> failure = startCommitter(
          committer, nullInput.get(), pipe.writer(), job.get(), system, reporter, created))
    return reporter.fail(kLauncherStartFailure, *failure);
  // The committer's copy is the only one left.
  pipe.closeWriter();

  // The launcher lives as long as the committer; when the committer has ended, leaving here closes
  // the job, which ends any Git the committer left behind.
  if (const std::optional<std::string> failure =
          carryCommitterOutput(pipe, created.process.get(), log))
    return reporter.fail(kLauncherStartFailure, *failure);
  DWORD exitCode = 0;
  if (WaitForSingleObject(created.process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(created.process.get(), &exitCode)) {
    return reporter.fail(kLauncherStartFailure,
                         "cannot wait for the committer: " + systemText(GetLastError()));
  }
  return static_cast<int>(exitCode);
}

}  // namespace scancommit::win32
