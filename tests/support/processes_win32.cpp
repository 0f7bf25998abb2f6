// The processes as a snapshot of the system lists them.

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform_win32.h"
#include "processes.h"

namespace scancommit::testing {
namespace {

// Every process of the snapshot whose parent is `parent` and, unless `name` is empty, whose
// program's file name is `name`.
std::vector<ProcessInfo> listChildren(pid_t parent, const std::wstring& name) {
  std::vector<ProcessInfo> children;
  const win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid())
    return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == static_cast<DWORD>(parent) &&
        (name.empty() || ::lstrcmpiW(entry.szExeFile, name.c_str()) == 0))
      children.push_back({static_cast<pid_t>(entry.th32ProcessID), parent, 'R'});
  }
  return children;
}

}  // namespace

std::vector<ProcessInfo> childrenOf(pid_t parent) {
  return listChildren(parent, {});
}

std::vector<pid_t> childrenNamed(pid_t parent, const std::filesystem::path& name) {
  std::vector<pid_t> ids;
  for (const ProcessInfo& child : listChildren(parent, name.wstring()))
    ids.push_back(child.pid);
  return ids;
}

pid_t currentProcessId() {
  return static_cast<pid_t>(::GetCurrentProcessId());
}

}  // namespace scancommit::testing
