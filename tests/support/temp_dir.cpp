/*
 * Gives tests a scratch directory of their own and helpers to fill and inspect it. The constructor
 * claims a new directory; the destructor deletes the tree and reports no file system error.
 * Writing and copying create missing parents and throw on failure, while readFile returns an empty
 * string for a file it cannot open, and directoryContents passes that on as the file's content.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace scancommit::testing {

TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("scancommit-test-" + std::to_string(random()));
    std::error_code error;
    // A name already taken gives false, so the loop draws another number and the object never
    // adopts, or later deletes, a directory it did not create.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = std::filesystem::canonical(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Make everything writable again first, in case a test took permissions away.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The walk enters a directory only on the next increment, so opening it up here lets the walk
    // go down into it.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::operator/(std::string_view relative) const {
  return path_ / pathFromUtf8(relative);
}

void writeFile(const std::filesystem::path& path, std::string_view content) {
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open leaves the stream in a failed state in which write does nothing, so this check
  // reports it too.
  if (!file)
    throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return {};
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> directoryContents(const std::filesystem::path& root) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // UTF-8 with '/' on every platform, so that tests can write expected names in one way.
    const std::u8string name = entry.path().lexically_relative(root).generic_u8string();
    std::string relative(name.begin(), name.end());
    // The index expression alone inserts the key with an empty content; the final '/' tells an
    // empty directory from an empty file.
    if (entry.is_directory())
      contents[relative + "/"];
    else
      contents[relative] = readFile(entry.path());
  }
  return contents;
}

void copyExecutable(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (to.has_parent_path())
    std::filesystem::create_directories(to.parent_path());
  // Copy to a new name and rename: a running copy of the old file is never written into.
  auto staging = to;
  // The new name lies beside the target, hence normally on the same file system, as rename
  // requires.
  staging += ".new";
  std::filesystem::copy_file(from, staging, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(staging, to);
}

// The char8_t string makes the path read the bytes as UTF-8; plain char would be taken in the
// platform's narrow encoding.
std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace scancommit::testing
