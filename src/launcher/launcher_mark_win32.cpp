#include "launcher_mark_win32.h"

#include <optional>

#include "paths_win32.h"
#include "task_arguments.h"
#include "text_win32.h"

namespace scancommit::win32 {

std::wstring taskMarkName(DWORD processId, const std::string& taskName) {
  const std::wstring name = toWide(taskName);
  // Upper case has as many UTF-16 units as the name; a name the system cannot map stays as it is.
  std::wstring upper(name.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.c_str(),
                                   static_cast<int>(name.size()), upper.data(),
                                   static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length != static_cast<int>(name.size()))
    upper = name;
  // The session's own namespace, which holds the objects of the user's tasks and prompts.
  return L"Local\\scancommit-task-" + std::to_wstring(processId) + L"-" + upper;
}

UniqueHandle markTaskLauncher(const std::string& repository) {
  // The task is named after the full path, which is what the task gives its launcher.
  const std::optional<std::wstring> full = fullPath(toWide(repository));
  const std::string taskName = taskLogName(full ? toUtf8(*full) : repository);
  // Not inheritable: the mark is this process's alone and goes with it.
  return UniqueHandle(
      CreateEventW(nullptr, TRUE, FALSE, taskMarkName(GetCurrentProcessId(), taskName).c_str()));
}

}  // namespace scancommit::win32
