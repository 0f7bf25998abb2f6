// scancommit-task.exe with system calls that fail on demand, for the refusals no test can provoke
// from outside. Each variable, when set, holds the error code that its call fails with:
//   FAULTY_LAUNCHER_JOB_LIST       adding the job list attribute (as before Windows 10)
//   FAULTY_LAUNCHER_CREATE_IN_JOB  creating a process with a job list (a job that cannot nest)
//   FAULTY_LAUNCHER_ASSIGN         assigning a process to a job (the same, on older systems)

#include <windows.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "task_launcher_win32.h"
#include "text_win32.h"

namespace {

using scancommit::win32::LauncherSystem;

std::optional<DWORD> injectedError(const wchar_t* name) {
  wchar_t value[32];
  const DWORD length = GetEnvironmentVariableW(name, value, 32);
  if (length == 0 || length >= 32)
    return std::nullopt;
  return static_cast<DWORD>(std::wcstoul(value, nullptr, 10));
}

std::optional<DWORD> jobListError;
std::optional<DWORD> createInJobError;
std::optional<DWORD> assignError;
// Whether the attribute list of the next creation holds a job list.
bool jobListAdded = false;

BOOL WINAPI updateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD flags,
                                      DWORD_PTR attribute, PVOID value, SIZE_T size, PVOID previous,
                                      PSIZE_T returned) {
  if (attribute == PROC_THREAD_ATTRIBUTE_JOB_LIST) {
    if (jobListError) {
      SetLastError(*jobListError);
      return FALSE;
    }
    jobListAdded = true;
  }
  return UpdateProcThreadAttribute(list, flags, attribute, value, size, previous, returned);
}

BOOL WINAPI createProcess(LPCWSTR application, LPWSTR line, LPSECURITY_ATTRIBUTES process,
                          LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags,
                          LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                          LPPROCESS_INFORMATION information) {
  const bool jobAsked = jobListAdded;
  jobListAdded = false;
  if (jobAsked && createInJobError) {
    SetLastError(*createInJobError);
    return FALSE;
  }
  return CreateProcessW(application, line, process, thread, inherit, flags, environment, directory,
                        startup, information);
}

BOOL WINAPI assignProcessToJobObject(HANDLE job, HANDLE process) {
  if (assignError) {
    SetLastError(*assignError);
    return FALSE;
  }
  return AssignProcessToJobObject(job, process);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  jobListError = injectedError(L"FAULTY_LAUNCHER_JOB_LIST");
  createInJobError = injectedError(L"FAULTY_LAUNCHER_CREATE_IN_JOB");
  assignError = injectedError(L"FAULTY_LAUNCHER_ASSIGN");
  LauncherSystem system;
  system.updateProcThreadAttribute = &updateProcThreadAttribute;
  system.createProcess = &createProcess;
  system.assignProcessToJobObject = &assignProcessToJobObject;
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index)
    arguments.push_back(scancommit::win32::toUtf8(argv[index]));
  return scancommit::win32::runTaskLauncher(arguments, system);
}
