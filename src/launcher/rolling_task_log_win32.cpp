#include "rolling_task_log_win32.h"

#include <utility>
#include <vector>

#include "console_log.h"
#include "log_entries.h"
#include "standard_stream_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

bool fileExists(const std::string& path) {
  return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The youngest age at which the log has no file, up to `oldFiles`, where the oldest is replaced:
// a roll moves only the files below it, so a roll that stopped half-way drops nothing when tried
// again.
std::uint32_t firstFreeAge(const std::string& logFile, std::uint32_t oldFiles) {
  for (std::uint32_t age = 1; age < oldFiles; ++age) {
    if (!fileExists(taskLogFile(logFile, age)))
      return age;
  }
  return oldFiles;
}

}  // namespace

TaskLog RollingTaskLog::open(const std::string& logFile, const TaskLogBounds& bounds) {
  logFile_ = logFile;
  bounds_ = bounds;
  // Not inheritable: only the launcher writes it; the committer writes into the pipe.
  TaskLog opened = openTaskLog(logFile, false);
  if (opened.step != TaskLog::Step::Opened)
    return opened;
  LARGE_INTEGER size{};
  size_ = GetFileSizeEx(opened.file.get(), &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  file_ = std::move(opened.file);
  return opened;
}

bool RollingTaskLog::roll(std::string& failure) {
  // Where the current file has no name (a roll renamed it but could not open the new one, or it
  // was deleted), the older files stay as they are and only a new current file is opened.
  const std::uint32_t free =
      fileExists(logFile_) ? firstFreeAge(logFile_, bounds_.oldFiles) : std::uint32_t{0};
  for (const auto& [from, to] : rollRenames(logFile_, free)) {
    // The current file is renamed while this log holds it open, which its sharing allows.
    if (MoveFileExW(toWide(from).c_str(), toWide(to).c_str(), MOVEFILE_REPLACE_EXISTING))
      continue;
    const DWORD error = GetLastError();
    // An older file that is not there (deleted by hand) leaves a gap, which is no failure.
    if (from != logFile_ && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND))
      continue;
    failure = "cannot rename ";
    failure += from;
    failure += " to ";
    failure += to;
    failure += ": ";
    failure += systemText(error);
    return false;
  }
  TaskLog opened = openTaskLog(logFile_, false);
  if (opened.step != TaskLog::Step::Opened) {
    // The entries go on into the file just renamed, which is the newest older one now.
    failure = "cannot open a new " + logFile_ + ": " + systemText(opened.error);
    return false;
  }
  file_ = std::move(opened.file);
  size_ = 0;
  return true;
}

void RollingTaskLog::write(std::string_view entry) {
  if (!file_.valid())
    return;
  if (rollsBefore(size_, entry.size(), bounds_.maxSize)) {
    std::string failure;
    if (roll(failure)) {
      rollFailed_ = false;
    } else if (!rollFailed_) {
      rollFailed_ = true;
      const std::string warning =
          wholeEntry(EntryHeader::TimeOfDay,
                     std::string(kLauncherEntryPrefix) + std::string(kLauncherWarningPrefix) +
                         "cannot roll the log over (" + failure +
                         "); it goes on in the current file and tries again later");
      if (writeStandardStream(file_.get(), warning))
        size_ += warning.size();
    }
  }
  if (writeStandardStream(file_.get(), entry))
    size_ += entry.size();
}

}  // namespace scancommit::win32
