#pragma once

// Shared pieces of the Windows-only tests.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// Sets a variable of this process's environment (removes it, for a null value) for one scope, and
// puts back what was there before, a value or nothing, however the scope ends: a later test
// finds the environment as it was.
class ScopedVariable {
 public:
  ScopedVariable(std::wstring name, const wchar_t* value) : name_(std::move(name)) {
    const DWORD size = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
    if (size != 0) {
      earlier_.emplace(size, L'\0');
      earlier_->resize(GetEnvironmentVariableW(name_.c_str(), earlier_->data(), size));
    }
    SetEnvironmentVariableW(name_.c_str(), value);
  }
  ~ScopedVariable() {
    SetEnvironmentVariableW(name_.c_str(), earlier_ ? earlier_->c_str() : nullptr);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::wstring name_;
  std::optional<std::wstring> earlier_;
};

}  // namespace scancommit::win32::testing
