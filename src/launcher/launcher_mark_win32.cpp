#include "launcher_mark_win32.h"

#include <optional>

#include "paths_win32.h"
#include "task_arguments.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

// The task of `repository`: named after the full path, which is what the task gives its launcher.
std::string taskOfRepository(const std::string& repository) {
  const std::optional<std::wstring> full = fullPath(toWide(repository));
  return taskLogName(full ? toUtf8(*full) : repository);
}

// "Local\scancommit-task-WHAT-TASK": an object of the session's own namespace, which holds the
// objects of the user's tasks and prompts, with the task's name in upper case.
std::wstring taskObjectName(std::wstring_view what, const std::string& taskName) {
  const std::wstring name = toWide(taskName);
  // Upper case has as many UTF-16 units as the name; a name the system cannot map stays as it is.
  std::wstring upper(name.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(),
                                   static_cast<int>(name.size()), upper.data(),
                                   static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length != static_cast<int>(name.size()))
    upper = name;
  return L"Local\\scancommit-task-" + std::wstring(what) + L"-" + upper;
}

}  // namespace

std::wstring taskMarkName(DWORD processId, const std::string& taskName) {
  return taskObjectName(std::to_wstring(processId), taskName);
}

std::wstring taskLockName(const std::string& taskName) {
  // A word where the marks have a number, so that no mark bears the lock's name.
  return taskObjectName(L"lock", taskName);
}

UniqueHandle markTaskLauncher(const std::string& repository) {
  // Not inheritable: the mark is this process's alone and goes with it.
  return UniqueHandle(
      CreateEventW(nullptr, TRUE, FALSE,
                   taskMarkName(GetCurrentProcessId(), taskOfRepository(repository)).c_str()));
}

RepositoryLock lockRepository(const std::string& repository) {
  RepositoryLock taken;
  // Not inheritable: a child holding it would keep the lock after the launcher has gone.
  taken.lock.reset(
      CreateMutexW(nullptr, FALSE, taskLockName(taskOfRepository(repository)).c_str()));
  if (!taken.lock.valid()) {
    taken.error = GetLastError();
    return taken;
  }
  // A mutex whose holder ended without releasing it comes back abandoned, and is this one's now.
  switch (WaitForSingleObject(taken.lock.get(), 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      taken.outcome = RepositoryLock::Outcome::Held;
      break;
    case WAIT_TIMEOUT:
      taken.outcome = RepositoryLock::Outcome::Taken;
      taken.lock.reset();
      break;
    default:
      taken.error = GetLastError();
      taken.lock.reset();
      break;
  }
  return taken;
}

}  // namespace scancommit::win32
