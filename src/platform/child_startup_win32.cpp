#include "child_startup_win32.h"

namespace scancommit::win32 {

DWORD consoleChildFlags() {
  // GetConsoleCP fails without a console, shown or not.
  return GetConsoleCP() != 0 ? 0 : CREATE_NO_WINDOW;
}

UniqueHandle openNullInput() {
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::optional<std::string> workingDirectoryTooLong(std::wstring_view resolved) {
  // A process's current directory is kept with a trailing backslash and a terminating null in
  // MAX_PATH characters, whatever the long-path setting: CreateProcessW refuses a longer one.
  const std::size_t stored = resolved.size() + (resolved.ends_with(L'\\') ? 0 : 1) + 1;
  if (stored <= MAX_PATH)
    return std::nullopt;
  return "the path is too long for a working directory (" + std::to_string(resolved.size()) +
         " characters; Windows allows at most " + std::to_string(MAX_PATH - 2) + ")";
}

bool ChildStartupInfo::prepare(HANDLE input, HANDLE output, DWORD moreAttributes) {
  // Standard output and standard error are the same handle; the list names each handle once.
  inherited_[0] = input;
  inherited_[1] = output;
  if (!attributeList_.initialise(1 + moreAttributes) ||
      !UpdateProcThreadAttribute(attributeList_.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited_, sizeof inherited_, nullptr, nullptr)) {
    return false;
  }
  startup_.StartupInfo.cb = sizeof startup_;
  startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup_.StartupInfo.hStdInput = input;
  startup_.StartupInfo.hStdOutput = output;
  startup_.StartupInfo.hStdError = output;
  startup_.lpAttributeList = attributeList_.get();
  return true;
}

}  // namespace scancommit::win32
