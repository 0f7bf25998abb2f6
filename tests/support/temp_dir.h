#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace scancommit::testing {

// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. Its path is canonical, so that it compares equal to what a process inside it
// reports as its working directory.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  // A path inside the directory; relative may contain "/".
  std::filesystem::path operator/(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

// Writes `content` to `path`, creating missing parent directories.
void writeFile(const std::filesystem::path& path, std::string_view content);
std::string readFile(const std::filesystem::path& path);
// Copies a file, keeping its permissions, replacing what is there.
void copyExecutable(const std::filesystem::path& from, const std::filesystem::path& to);

// Everything below `root`: each file by its path relative to `root` (with '/') and its content,
// each directory by its path with a '/' at the end and an empty content. Two calls compare equal
// when nothing below `root` was added, removed or written to in between.
std::map<std::string, std::string> directoryContents(const std::filesystem::path& root);

// Builds a path from UTF-8 text (names with non-ASCII letters on every platform).
std::filesystem::path pathFromUtf8(std::string_view text);

}  // namespace scancommit::testing
