#include "launcher_mark_win32.h"

#include "repository_identity_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

std::wstring taskMarkName(DWORD processId, const std::string& taskName) {
  // The session's own namespace, which holds the objects of the user's tasks and prompts.
  return L"Local\\scancommit-task-" + std::to_wstring(processId) + L"-" +
         invariantUpperCase(toWide(taskName));
}

UniqueHandle markTaskLauncher(const std::string& repository) {
  const std::string taskName = taskNameOf(repository);
  // Not inheritable: the mark is this process's alone and goes with it.
  return UniqueHandle(
      CreateEventW(nullptr, TRUE, FALSE, taskMarkName(GetCurrentProcessId(), taskName).c_str()));
}

}  // namespace scancommit::win32
