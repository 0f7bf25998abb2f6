// The Win32 backend of platform.h.

#include "platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "error_mode_win32.h"
#include "file_time_win32.h"
#include "local_time_win32.h"
#include "quick_edit_win32.h"
#include "standard_stream_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::platform {

using namespace scancommit::win32;

// A write to a closed or missing standard-error handle fails without raising anything, and no
// handle can be "reused" as a standard stream the way a POSIX descriptor can. No console control
// handler is installed, so interrupt, close, log-off and shutdown end the process by the system's
// default action.
void prepareProcess() {
  setUnattendedErrorMode();
  switchQuickEditOff();
}

std::optional<std::string> environmentVariable(std::string_view name) {
  const std::wstring wideName = toWide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // An empty value also returns 0, without touching the last error; clear it first to tell
    // present-but-empty from absent.
    SetLastError(ERROR_SUCCESS);
    const DWORD result =
        GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (result == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
      return std::string();
    }
    // Too small: the result is the size needed, terminator included. The value may grow between
    // two calls only through another thread, which this program does not have; loop regardless.
    if (result >= buffer.size()) {
      buffer.resize(result);
      continue;
    }
    return toUtf8(std::wstring_view(buffer.data(), result));
  }
}

std::optional<std::string> removeEnvironmentVariable(std::string_view name) {
  const std::wstring wideName = toWide(name);
  // Names are matched without regard to case, and a parent may have passed two spellings of one
  // name ("GIT_DIR" and "git_dir"), each of which a child would read: each call takes out one.
  // The bound only guards against a system that reports success and keeps the variable.
  constexpr int kMostSpellings = 64;
  for (int removed = 0; removed < kMostSpellings && environmentVariable(name); ++removed) {
    if (!SetEnvironmentVariableW(wideName.c_str(), nullptr))
      return systemText(GetLastError());
  }
  if (environmentVariable(name))
    return std::string("the variable is still there after it was removed");
  return std::nullopt;
}

PathRules pathRules() {
  return windowsPathRules();
}

LocalTime localNow() {
  FILETIME utcNow;
  GetSystemTimePreciseAsFileTime(&utcNow);
  return localTimeAt(utcNow);
}

namespace {

// Nanoseconds on the performance counter since `start`, saturating at the largest value.
std::int64_t nanosecondsSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::int64_t ticks = now.QuadPart - start.QuadPart;
  const std::int64_t seconds = ticks / frequency.QuadPart;
  const std::int64_t rest = ticks % frequency.QuadPart;
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  if (seconds >= std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond) {
    return std::numeric_limits<std::int64_t>::max();
  }
  // rest < frequency, which is far below 2^63 / 10^9 on every system.
  return seconds * kNanosecondsPerSecond + rest * kNanosecondsPerSecond / frequency.QuadPart;
}

}  // namespace

void pauseFor(std::int64_t nanoseconds) {
  if (nanoseconds <= 0)
    return;
  // The performance counter is monotonic and unaffected by changes of the wall clock. Sleep takes
  // at most 2^32-2 milliseconds (and the value 2^32-1 means "forever"), so a long pause is slept
  // in bounded chunks, each measured against the counter. Rounding the remainder up to whole
  // milliseconds means the last chunk never ends early and the loop never spins.
  LARGE_INTEGER frequency;
  LARGE_INTEGER start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  constexpr std::int64_t kLongestChunkMilliseconds = 24LL * 60 * 60 * 1000;
  for (;;) {
    const std::int64_t remaining = nanoseconds - nanosecondsSince(start, frequency);
    if (remaining <= 0)
      return;
    const std::int64_t milliseconds = remaining / 1'000'000 + (remaining % 1'000'000 != 0 ? 1 : 0);
    Sleep(static_cast<DWORD>(std::min(milliseconds, kLongestChunkMilliseconds)));
  }
}

namespace {

// The system's form of a path the program writes with '/': Windows reads both separators, except
// in a device path ("\\?\C:\x"), which is taken literally only with backslashes.
std::wstring nativeFilePath(const std::string& path) {
  std::wstring native = toWide(path);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  return native;
}

}  // namespace

FileStatus fileStatus(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(nativeFilePath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME;
    return {missing ? FileStatus::Kind::Missing : FileStatus::Kind::Unknown, 0};
  }
  FileStatus status;
  status.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? FileStatus::Kind::Directory
                    : FileStatus::Kind::File;
  status.modified = nanosecondsSince1970(data.ftLastWriteTime);
  return status;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest) {
  // Every sharing mode, so that a file that another program holds open can be read.
  const UniqueHandle file(CreateFileW(nativeFilePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      return std::nullopt;
    if (got == 0)
      return content;
    content.append(buffer, got);
    if (content.size() > largest)
      return std::nullopt;
  }
}

std::optional<std::string> removeFile(const std::string& path) {
  if (!DeleteFileW(nativeFilePath(path).c_str()))
    return systemText(GetLastError());
  return std::nullopt;
}

std::optional<std::int64_t> lastBootTime() {
  // GetTickCount64 counts the milliseconds since the system started, sleep included. It is read
  // second: the time between the two readings can then make the boot seem earlier, never later,
  // and a file made just after the boot never seems older than it.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG running = GetTickCount64();
  return nanosecondsSince1970(now) - static_cast<std::int64_t>(running) * 1'000'000;
}

bool writeStandardError(std::span<const std::string_view> pieces) {
  // Neither a console nor a file has a gather write, so the entry is assembled and handed over in
  // one call.
  std::string entry;
  std::size_t total = 0;
  for (const std::string_view piece : pieces)
    total += piece.size();
  entry.reserve(total);
  for (const std::string_view piece : pieces)
    entry.append(piece);
  return writeStandardStream(GetStdHandle(STD_ERROR_HANDLE), entry);
}

}  // namespace scancommit::platform
