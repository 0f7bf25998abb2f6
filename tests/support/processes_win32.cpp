// The processes as a snapshot of the system lists them.

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform_win32.h"
#include "processes.h"

namespace scancommit::testing {
namespace {

struct Child {
  pid_t pid;
  std::wstring program;  // the file name of its program
};

std::vector<Child> listChildren(pid_t parent) {
  std::vector<Child> children;
  const win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid())
    return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == static_cast<DWORD>(parent))
      children.push_back({static_cast<pid_t>(entry.th32ProcessID), entry.szExeFile});
  }
  return children;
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
    if (::lstrcmpiW(child.program.c_str(), L"conhost.exe") != 0 && isRunning(child.pid))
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
