#include "task_log_tail_win32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "log_health.h"
#include "task_log_bounds.h"
#include "text_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::win32 {

namespace {

// The end of one file of a log, at most `bound` bytes of it.
struct FileTail {
  bool exists = false;
  TaskLogTail tail;
};

FileTail unreadable(const std::string& file, DWORD error) {
  FileTail read;
  read.exists = true;
  read.tail.failure = "cannot read the log " + file + ": " + systemText(error);
  return read;
}

FileTail readFileTail(const std::string& fileName, std::uint64_t bound) {
  // The launcher may append, and rename or delete the file, while it is read.
  const UniqueHandle file(CreateFileW(toWide(fileName).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return FileTail{};
    return unreadable(fileName, error);
  }
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size))
    return unreadable(fileName, GetLastError());
  const auto fileSize = static_cast<std::uint64_t>(size.QuadPart);
  const std::uint64_t start = fileSize - std::min<std::uint64_t>(fileSize, bound);
  LARGE_INTEGER offset{};
  offset.QuadPart = static_cast<LONGLONG>(start);
  if (!SetFilePointerEx(file.get(), offset, nullptr, FILE_BEGIN))
    return unreadable(fileName, GetLastError());

  FileTail read;
  read.exists = true;
  read.tail.start = start == 0 ? LogStart::Included : LogStart::Cut;
  // What was appended after the size was taken is read too, up to the bound: the reader leaves a
  // last line without its end aside.
  std::string& text = read.tail.text;
  text.resize(static_cast<std::size_t>(bound));
  std::size_t got = 0;
  while (got < text.size()) {
    DWORD chunk = 0;
    const auto wanted = static_cast<DWORD>(text.size() - got);
    if (!ReadFile(file.get(), text.data() + got, wanted, &chunk, nullptr))
      return unreadable(fileName, GetLastError());
    if (chunk == 0)
      break;
    got += chunk;
  }
  text.resize(got);
  return read;
}

}  // namespace

TaskLogTail readTaskLogTail(const std::string& logFile) {
  // The launcher rolls the log over between whole entries, so the newest older file ends where
  // the current one begins: read as one text, a roll a moment ago hides nothing.
  const std::vector<std::string> files = newestTaskLogFiles(logFile);
  const std::string& older = files.front();
  const std::string& current = files.back();
  FileTail newest = readFileTail(current, kHealthTailBytes);
  if (newest.tail.failure || newest.tail.start == LogStart::Cut)
    return newest.tail;
  const std::uint64_t room = kHealthTailBytes - newest.tail.text.size();
  FileTail before = readFileTail(older, room);
  if (before.tail.failure)
    return before.tail;
  if (!before.exists)
    return newest.tail;
  before.tail.text += newest.tail.text;
  return before.tail;
}

}  // namespace scancommit::win32
