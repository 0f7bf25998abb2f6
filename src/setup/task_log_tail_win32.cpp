#include "task_log_tail_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "log_health.h"
#include "text_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::win32 {

namespace {

TaskLogTail unreadable(const std::string& logFile, DWORD error) {
  TaskLogTail tail;
  tail.failure = "cannot read the log " + logFile + ": " + systemText(error);
  return tail;
}

}  // namespace

TaskLogTail readTaskLogTail(const std::string& logFile) {
  // The launcher may append, and rename or delete the file, while it is read.
  const UniqueHandle file(CreateFileW(toWide(logFile).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return TaskLogTail{};
    return unreadable(logFile, error);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size))
    return unreadable(logFile, GetLastError());
  const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);
  const std::uint64_t start = fileSize - std::min<std::uint64_t>(fileSize, kHealthTailBytes);
  LARGE_INTEGER offset{};
  offset.QuadPart = static_cast<LONGLONG>(start);
  if (!SetFilePointerEx(file.get(), offset, nullptr, FILE_BEGIN))
    return unreadable(logFile, GetLastError());

  TaskLogTail tail;
  tail.start = start == 0 ? LogStart::Included : LogStart::Cut;
  // What was appended after the size was taken is read too, up to the bound: the reader leaves a
  // last line without its end aside.
  tail.text.resize(kHealthTailBytes);
  std::size_t read = 0;
  while (read < tail.text.size()) {
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(tail.text.size() - read);
    if (!ReadFile(file.get(), tail.text.data() + read, wanted, &got, nullptr))
      return unreadable(logFile, GetLastError());
    if (got == 0)
      break;
    read += got;
  }
  tail.text.resize(read);
  return tail;
}

}  // namespace scancommit::win32
