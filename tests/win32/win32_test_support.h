#pragma once

// Shared pieces of the Windows-only tests.

#include <windows.h>

#include <string>
#include <vector>

#include "platform_win32.h"

namespace scancommit::win32::testing {

// The directory that holds the running test program, with a trailing backslash.
inline std::wstring programDirectory() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring directory(path, length);
  return directory.substr(0, directory.find_last_of(L"\\/") + 1);
}

// A fresh, empty directory below the temporary folder, removed with its contents at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    for (unsigned attempt = GetTickCount();; ++attempt) {
      path_ = std::wstring(base) + L"scancommit-test-" + std::to_wstring(GetCurrentProcessId()) +
              L"-" + std::to_wstring(attempt);
      if (CreateDirectoryW(path_.c_str(), nullptr))
        break;
    }
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() { removeTree(path_); }

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

  // Creates a file holding `content` (UTF-8 or plain bytes).
  static void writeFile(const std::wstring& path, const std::string& content) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD done = 0;
    WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &done, nullptr);
  }

 private:
  // Removes `root` with everything in it, depth first without recursion.
  static void removeTree(const std::wstring& root) {
    std::vector<std::wstring> directories = {root};
    for (std::size_t next = 0; next < directories.size(); ++next) {
      const std::wstring directory = directories[next];
      WIN32_FIND_DATAW entry;
      HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
      if (search == INVALID_HANDLE_VALUE)
        continue;
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
          continue;
        const std::wstring path = directory + L"\\" + name;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          directories.push_back(path);
        } else {
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    // Inner directories come after their parents in the list: remove them first.
    for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory)
      RemoveDirectoryW(directory->c_str());
  }

  std::wstring path_;
};

}  // namespace scancommit::win32::testing
