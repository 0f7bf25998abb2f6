/*
 * Forwards each file operation of a pass to the platform backend, while exists() is built on the
 * virtual status() and so works for any implementation.
 */
#include "file_system.h"

namespace scancommit {

// A path whose status is Unknown counts as not existing, so true is a definite answer.
bool FileSystem::exists(const std::string& path) {
  const platform::FileStatus::Kind kind = status(path).kind;
  return kind != platform::FileStatus::Kind::Missing && kind != platform::FileStatus::Kind::Unknown;
}

platform::FileStatus SystemFileSystem::status(const std::string& path) {
  return platform::fileStatus(path);
}

std::optional<std::string> SystemFileSystem::readSmallFile(const std::string& path,
                                                           std::size_t largest) {
  return platform::readSmallFile(path, largest);
}

std::optional<std::string> SystemFileSystem::removeFile(const std::string& path) {
  return platform::removeFile(path);
}

std::optional<std::int64_t> SystemFileSystem::lastBootTime() {
  return platform::lastBootTime();
}

}  // namespace scancommit
