#pragma once

// A file system held in memory for the unit tests of what a pass makes of the repository's own
// files: files with their content and time, directories, paths that cannot be examined, removals
// the system refuses, and the time of the last boot. Nothing is there unless a test puts it there;
// a directory is there only where a test adds it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "file_system.h"

namespace scancommit::testing {

class MemoryFileSystem final : public FileSystem {
 public:
  using Kind = platform::FileStatus::Kind;

  // The time of the files a test does not date: long after the boot.
  static constexpr std::int64_t kBoot = 1'700'000'000'000'000'000;
  static constexpr std::int64_t kAfterBoot = kBoot + 3'600'000'000'000;

  void addFile(const std::string& path, std::string content = {},
               std::int64_t modified = kAfterBoot) {
    entries_[path] = {Kind::File, modified, std::move(content)};
  }
  void addDirectory(const std::string& path) { entries_[path] = {Kind::Directory, kAfterBoot, {}}; }
  // A path that the system cannot examine (no permission on the way, say).
  void addUnknown(const std::string& path) { entries_[path] = {Kind::Unknown, 0, {}}; }
  // Removing `path` fails with `systemText`, and leaves it there.
  void refuseRemoval(const std::string& path, std::string systemText) {
    refusals_[path] = std::move(systemText);
  }

  bool has(const std::string& path) const { return entries_.count(path) != 0; }
  std::optional<std::int64_t> boot = kBoot;

  platform::FileStatus status(const std::string& path) override {
    const auto entry = entries_.find(path);
    if (entry == entries_.end()) {
      return {Kind::Missing, 0};
    }
    return {entry->second.kind, entry->second.modified};
  }
  std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest) override {
    const auto entry = entries_.find(path);
    if (entry == entries_.end() || entry->second.kind != Kind::File ||
        entry->second.content.size() > largest) {
      return std::nullopt;
    }
    return entry->second.content;
  }
  std::optional<std::string> removeFile(const std::string& path) override {
    if (const auto refusal = refusals_.find(path); refusal != refusals_.end()) {
      return refusal->second;
    }
    if (entries_.erase(path) == 0) {
      return std::string("No such file or directory");
    }
    return std::nullopt;
  }
  std::optional<std::int64_t> lastBootTime() override { return boot; }

 private:
  struct Entry {
    Kind kind;
    std::int64_t modified;
    std::string content;
  };
  std::map<std::string, Entry> entries_;
  std::map<std::string, std::string> refusals_;
};

}  // namespace scancommit::testing
