// scancommit-task.exe: starts the scancommit.exe beside it for Task Scheduler, with ROOT and
// SCAN_INTERVAL from its arguments and the log appended to a file, and ties the life of the
// committer, and of every Git it runs, to its own.
//
//   scancommit-task REPOSITORY [INTERVAL [LOGFILE]]
//
// Ending a scheduled task terminates the task's own process and nothing else: the processes it
// started live on. So the launcher puts scancommit.exe into a job object that kills all its members
// when its last handle is closed, and only the launcher holds that handle. Whatever ends the
// launcher (the task being ended, TerminateProcess, a crash, or scancommit.exe ending first and the
// launcher returning), the system closes the handle, and scancommit.exe and every Git it started
// end at once: a process that a member starts is a member too.
//
// scancommit.exe is created suspended and resumed only once it is in the job, so it runs no
// instruction outside it. Ending the launcher in the instant between the two leaves a suspended
// scancommit.exe that never runs: it commits nothing, and its log handle keeps the log open until
// it is ended from Task Manager.

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_win32.h"
#include "task_arguments.h"
#include "windows_command_line.h"

namespace {

using namespace scancommit;
using namespace scancommit::win32;

constexpr int kUsageFailure = 2;
constexpr int kStartFailure = 1;

// Writes `text` to `handle`, if it is usable; a failed write is ignored, as there is nowhere left
// to report it.
void writeText(HANDLE handle, std::string_view text) {
  while (!text.empty() && handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    const DWORD request = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!WriteFile(handle, text.data(), request, &written, nullptr) || written == 0)
      return;
    text.remove_prefix(written);
  }
}

// Reports a failure of the launcher on its standard error and, once it is open, in the log: a task
// usually has no console, and the log is where its user looks.
class Reporter {
 public:
  void setLog(HANDLE log) { log_ = log; }
  int fail(int status, const std::string& message) const {
    const std::string line = "scancommit-task: " + message + "\r\n";
    writeText(GetStdHandle(STD_ERROR_HANDLE), line);
    writeText(log_, line);
    return status;
  }

 private:
  HANDLE log_ = nullptr;
};

std::optional<std::wstring> environmentValue(const wchar_t* name) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
      return std::wstring();
    }
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    buffer.resize(length);
  }
}

// The full path of this program, or nullopt with the last error set.
std::optional<std::wstring> ownPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring parentOf(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// Creates `directory` and every missing folder above it; false with the last error set when one
// cannot be created.
bool createDirectories(const std::wstring& directory) {
  // The missing folders, innermost first, up to the first one that exists.
  std::vector<std::wstring> missing;
  for (std::wstring folder = directory; !folder.empty(); folder = parentOf(folder)) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      break;
    missing.push_back(folder);
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (!CreateDirectoryW(folder->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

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

int run(const std::vector<std::string>& arguments) {
  // The launcher runs unattended: no system dialog may wait for somebody to click it away.
  // scancommit.exe and its Git children inherit this mode.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);

  Reporter reporter;
  std::optional<std::string> localAppData;
  if (const std::optional<std::wstring> value = environmentValue(L"LOCALAPPDATA"))
    localAppData = toUtf8(*value);
  const TaskArguments read = readTaskArguments(arguments, localAppData);
  if (read.failure) {
    return reporter.fail(kUsageFailure,
                         read.failure->message + "\r\n" + taskUsage("scancommit-task"));
  }
  const TaskSettings& settings = read.settings;

  const std::optional<std::wstring> launcher = ownPath();
  if (!launcher)
    return reporter.fail(kStartFailure,
                         "cannot find its own folder: " + systemText(GetLastError()));
  const std::wstring committer = parentOf(*launcher) + L"\\scancommit.exe";

  // The log is opened for appending only, so that every write lands at its end, also when the file
  // is written by another program at the same time. Other programs may read, rename or delete it
  // while it is open. It is inheritable because the committer gets it as its standard error; the
  // handle list below keeps it from every other child.
  const std::wstring logFile = toWide(settings.logFile);
  if (!createDirectories(parentOf(logFile))) {
    return reporter.fail(kStartFailure, "cannot create the folder of " + settings.logFile + ": " +
                                            systemText(GetLastError()));
  }
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  const UniqueHandle log(CreateFileW(logFile.c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     &inheritable, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.valid()) {
    return reporter.fail(kStartFailure,
                         "cannot open " + settings.logFile + ": " + systemText(GetLastError()));
  }
  reporter.setLog(log.get());
  const UniqueHandle nullInput = openNullInput();
  if (!nullInput.valid())
    return reporter.fail(kStartFailure, "cannot open NUL: " + systemText(GetLastError()));

  // The committer inherits the launcher's environment, with the settings in it.
  if (!SetEnvironmentVariableW(L"ROOT", toWide(settings.repository).c_str()) ||
      (settings.interval &&
       !SetEnvironmentVariableW(L"SCAN_INTERVAL", toWide(*settings.interval).c_str()))) {
    return reporter.fail(kStartFailure,
                         "cannot set the environment: " + systemText(GetLastError()));
  }

  const UniqueHandle job = createKillOnCloseJob();
  if (!job.valid()) {
    return reporter.fail(kStartFailure,
                         "cannot create the job for the committer: " + systemText(GetLastError()));
  }

  // The committer never writes to standard output; were it to, that would belong in the log too.
  ChildStartupInfo startup;
  if (!startup.prepare(nullInput.get(), log.get())) {
    return reporter.fail(kStartFailure,
                         "cannot prepare the committer's handles: " + systemText(GetLastError()));
  }

  const std::wstring line = toWide(windowsCommandLine({toUtf8(committer)}));
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(committer.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE,
                      CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      startup.get(), &created)) {
    return reporter.fail(kStartFailure,
                         "cannot start " + toUtf8(committer) + ": " + systemText(GetLastError()));
  }
  const UniqueHandle process(created.hProcess);
  const UniqueHandle thread(created.hThread);
  if (!AssignProcessToJobObject(job.get(), process.get()) ||
      ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = GetLastError();
    TerminateProcess(process.get(), kStartFailure);
    return reporter.fail(kStartFailure,
                         "cannot start the committer in its job: " + systemText(error));
  }

  // The launcher lives as long as the committer; when the committer has ended, leaving here closes
  // the job, which ends any Git the committer left behind.
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.get(), &exitCode)) {
    return reporter.fail(kStartFailure,
                         "cannot wait for the committer: " + systemText(GetLastError()));
  }
  return static_cast<int>(exitCode);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index)
    arguments.push_back(toUtf8(argv[index]));
  return run(arguments);
}
