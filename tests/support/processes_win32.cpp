// The processes as a snapshot of the system lists them.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "processes.h"
#include "running_processes_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::testing {
namespace {

struct Child {
  pid_t pid;
  std::wstring program;  // the file name of its program
};

// When the process was created; 0 when it cannot be asked.
ULONGLONG creationTime(DWORD pid) {
  const win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process.valid() ? win32::creationTime(process.get()) : 0;
}

// A process names its parent by id, which the system gives to a new process once the parent has
// ended (Wine soon): a process older than `parent` was the child of an earlier one.
std::vector<Child> listChildren(pid_t parent) {
  std::vector<Child> children;
  const ULONGLONG parentCreated = creationTime(static_cast<DWORD>(parent));
  for (const win32::ProcessEntry& entry : win32::runningProcesses()) {
    if (entry.parent == static_cast<DWORD>(parent) && creationTime(entry.id) >= parentCreated)
      children.push_back({static_cast<pid_t>(entry.id), entry.program});
  }
  return children;
}

// Whether the program of `pid` lies in the Windows folder: the system's own processes that it
// starts on another's behalf and that outlive it, such as a console's host (conhost.exe) and, under
// Wine, the services of the prefix that the first process of a session brings up.
bool isSystemProgram(pid_t pid) {
  const win32::UniqueHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  wchar_t windows[MAX_PATH];
  const UINT windowsSize = ::GetWindowsDirectoryW(windows, MAX_PATH);
  if (!process.valid() || windowsSize == 0 || windowsSize >= MAX_PATH)
    return false;
  const std::optional<std::wstring> path = win32::imagePath(process.get());
  return path && path->size() > windowsSize &&
         win32::samePath(std::wstring_view(*path).substr(0, windowsSize),
                         std::wstring_view(windows, windowsSize)) &&
         ((*path)[windowsSize] == L'\\' || (*path)[windowsSize] == L'/');
}

}  // namespace

std::vector<ProcessInfo> childrenOf(pid_t parent) {
  std::vector<ProcessInfo> children;
  for (const Child& child : listChildren(parent))
    children.push_back({child.pid, parent, 'R'});
  return children;
}

std::vector<pid_t> childrenNamed(pid_t parent, const std::filesystem::path& name) {
  std::vector<pid_t> ids;
  for (const Child& child : listChildren(parent)) {
    if (name.empty() || ::lstrcmpiW(child.program.c_str(), name.c_str()) == 0)
      ids.push_back(child.pid);
  }
  return ids;
}

std::vector<pid_t> runningChildren(pid_t parent) {
  std::vector<pid_t> running;
  for (const Child& child : listChildren(parent)) {
    if (!isSystemProgram(child.pid) && isRunning(child.pid))
      running.push_back(child.pid);
  }
  return running;
}

bool isRunning(pid_t pid) {
  const win32::UniqueHandle process(::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  return process.valid() && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

void endProcess(pid_t pid) {
  const win32::UniqueHandle process(
      ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
  if (process.valid())
    ::TerminateProcess(process.get(), 1);
}

pid_t currentProcessId() {
  return static_cast<pid_t>(::GetCurrentProcessId());
}

bool adoptOrphans() {
  return true;
}

}  // namespace scancommit::testing
