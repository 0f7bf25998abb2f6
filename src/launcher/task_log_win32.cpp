#include "task_log_win32.h"

#include <utility>
#include <vector>

#include "task_arguments.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

// Creates the missing folders of the log's path, up to its volume; false with the last error set
// when one cannot be created.
bool createLogFolders(const std::string& logFile) {
  // The missing folders, innermost first, up to the first one that exists.
  std::vector<std::wstring> missing;
  for (const std::string& folder : taskLogFolders(logFile)) {
    std::wstring wide = toWide(folder);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      break;
    missing.push_back(std::move(wide));
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (!CreateDirectoryW(folder->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

}  // namespace

TaskLog openTaskLog(const std::string& logFile, bool inheritable) {
  TaskLog log;
  if (!createLogFolders(logFile)) {
    log.step = TaskLog::Step::CreateFolders;
    log.error = GetLastError();
    return log;
  }
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = inheritable ? TRUE : FALSE;
  log.file.reset(CreateFileW(toWide(logFile).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &attributes,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log.file.valid()) {
    log.step = TaskLog::Step::Open;
    log.error = GetLastError();
  }
  return log;
}

}  // namespace scancommit::win32
