#include "launcher_mark_win32.h"

#include "repository_identity_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

// "Local\scancommit-task-WHAT-TASK": an object of the session's own namespace, which holds the
// objects of the user's tasks and prompts, with the task's name in upper case.
std::wstring taskObjectName(std::wstring_view what, const std::string& taskName) {
  return L"Local\\scancommit-task-" + std::wstring(what) + L"-" +
         invariantUpperCase(toWide(taskName));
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
  return UniqueHandle(CreateEventW(
      nullptr, TRUE, FALSE, taskMarkName(GetCurrentProcessId(), taskNameOf(repository)).c_str()));
}

RepositoryLock lockRepository(const std::string& repository) {
  RepositoryLock taken;
  // Not inheritable: a child holding it would keep the lock after the launcher has gone.
  taken.lock.reset(CreateMutexW(nullptr, FALSE, taskLockName(taskNameOf(repository)).c_str()));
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
