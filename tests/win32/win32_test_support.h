#pragma once

// Shared pieces of the Windows-only tests.

#include <windows.h>

#include <string>
#include <string_view>

#include "temp_dir.h"

namespace scancommit::win32::testing {

// The directory that holds the running test program, with a trailing backslash.
inline std::wstring programDirectory() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring directory(path, length);
  return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

// The path of `name` inside `directory`, in the system's own UTF-16 form; `name` may hold
// backslashes.
inline std::wstring widePath(const scancommit::testing::TempDir& directory,
                             std::wstring_view name) {
  return directory.path().wstring() + L"\\" + std::wstring(name);
}

}  // namespace scancommit::win32::testing
