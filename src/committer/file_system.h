#pragma once

// Where a pass meets the repository's own files without running Git: examining, reading and
// removing them, and the system's last boot, against which their times are judged. The pass takes
// it as a parameter, so that tests can drive whole passes over files that exist only in memory;
// the program runs its passes with SystemFileSystem.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform.h"

namespace scancommit {

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  virtual platform::FileStatus status(const std::string& path) = 0;
  // The content of a file of at most `largest` bytes; nullopt when there is none or it is larger.
  virtual std::optional<std::string> readSmallFile(const std::string& path,
                                                   std::size_t largest) = 0;
  // nullopt once the file is gone, the system's own text when the system refused.
  virtual std::optional<std::string> removeFile(const std::string& path) = 0;
  // On the clock of FileStatus::modified; nullopt when the system cannot tell.
  virtual std::optional<std::int64_t> lastBootTime() = 0;

  // Whether something surely is at `path`: it is neither missing nor beyond examination.
  bool exists(const std::string& path);
};

// The system's file system, through the platform's backend.
class SystemFileSystem final : public FileSystem {
 public:
  SystemFileSystem() = default;
  platform::FileStatus status(const std::string& path) override;
  std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest) override;
  std::optional<std::string> removeFile(const std::string& path) override;
  std::optional<std::int64_t> lastBootTime() override;
};

}  // namespace scancommit
