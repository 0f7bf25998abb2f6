/*
 * Queries the system for paths, retrying with a larger buffer until the answer fits. Each function
 * takes a zero length as failure and accepts a result only when its length is below the buffer
 * size. They differ in how a short buffer is reported, and so in how it grows.
 */
#include "paths_win32.h"

#include <windows.h>

#include <vector>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

std::optional<std::wstring> fullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    // On a short buffer the call returns the size needed, terminator included, so this size is
    // enough.
    buffer.resize(length);
  }
}

std::optional<std::wstring> finalPath(const std::wstring& path) {
  // No access is needed to ask for the name; backup semantics open a folder too.
  const UniqueHandle file(CreateFileW(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid())
    return std::nullopt;
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    // The extra character makes the buffer grow even when the returned length equals its present
    // size; otherwise the loop could repeat forever.
    buffer.resize(length + 1);
  }
}

std::optional<std::wstring> ownProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size()) {
      const std::wstring path(buffer.data(), length);
      const std::size_t separator = path.find_last_of(L"\\/");
      // "C:\tools\app.exe" gives "C:\tools"; a path without a separator gives an empty text, not
      // nullopt.
      return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
    }
    // A short buffer gets a truncated path and its own size back, never the size needed, hence the
    // doubling.
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace scancommit::win32
