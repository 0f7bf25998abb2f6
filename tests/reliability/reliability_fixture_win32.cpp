// The Windows side of the reliability fixture: the switchable client as a copy of git.exe (Windows
// users cannot count on symbolic links), and the program found among this process's children.

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform_win32.h"
#include "reliability_fixture.h"

namespace scancommit::testing {

// Copied to a new name and renamed over the old client, which Windows replaces in one step.
// (A copy of the real client finds none of its helper programs beside it; the commands a pass
// runs need none.)
const char* const SwitchableClient::kFileName = "git.exe";

void SwitchableClient::pointTo(const std::filesystem::path& target) {
  const auto next = directory_ / "git.next.exe";
  std::filesystem::copy_file(target, next, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(next, directory_ / kFileName);
}

pid_t findProgram(const std::filesystem::path& program) {
  const win32::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) {
    return 0;
  }
  const std::wstring name = program.filename().wstring();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == ::GetCurrentProcessId() &&
        ::lstrcmpiW(entry.szExeFile, name.c_str()) == 0) {
      return static_cast<pid_t>(entry.th32ProcessID);
    }
  }
  return 0;
}

}  // namespace scancommit::testing
