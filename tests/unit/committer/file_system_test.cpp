// The system's file system as a pass sees the repository's files through the platform's backend:
// what a path names and when it was changed, small files read up to their limit, removals and
// the system's refusals, and the time of the last boot on the same clock as the files' times.

#include "file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "temp_dir.h"

namespace scancommit {
namespace {

using testing::TempDir;
using Kind = platform::FileStatus::Kind;
namespace fs = std::filesystem;

std::string utf8(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// Nanoseconds since 1970 of a file time, as the standard library reads it.
std::int64_t sinceEpoch(fs::file_time_type time) {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(file_clock::to_sys(time).time_since_epoch()).count();
}

TEST(SystemFileSystem, KindsOfWhatAPathNames) {
  const TempDir temp;
  testing::writeFile(temp / "file", "x");
  fs::create_directories(temp / "directory");
  SystemFileSystem files;
  EXPECT_EQ(files.status(utf8(temp / "file")).kind, Kind::File);
  EXPECT_EQ(files.status(utf8(temp / "directory")).kind, Kind::Directory);
  EXPECT_EQ(files.status(utf8(temp / "missing")).kind, Kind::Missing);
  // A file where the path needs a directory: nothing can be there.
  EXPECT_EQ(files.status(utf8(temp / "file/below")).kind, Kind::Missing);
  EXPECT_EQ(files.status(utf8(temp / "missing/below")).kind, Kind::Missing);
  EXPECT_TRUE(files.exists(utf8(temp / "file")));
  EXPECT_FALSE(files.exists(utf8(temp / "missing")));
}

TEST(SystemFileSystem, ModifiedIsTheFilesTimeOnTheWallClock) {
  const TempDir temp;
  const fs::path file = temp / "dated";
  testing::writeFile(file, "x");
  using namespace std::chrono;
  const auto dated = file_clock::from_sys(sys_seconds(sys_days(year(2000) / January / 1)) + 90min);
  fs::last_write_time(file, dated);
  SystemFileSystem files;
  EXPECT_EQ(files.status(utf8(file)).modified, sinceEpoch(dated));
  EXPECT_EQ(files.status(utf8(file)).modified, 946'690'200'000'000'000);
}

TEST(SystemFileSystem, ReadsSmallFilesWholeAndNoLargerOnes) {
  const TempDir temp;
  const std::string content = "gitdir: /a/b\r\n" + std::string(10000, 'x');
  testing::writeFile(temp / "file", content);
  SystemFileSystem files;
  EXPECT_EQ(files.readSmallFile(utf8(temp / "file"), content.size()), content);
  EXPECT_EQ(files.readSmallFile(utf8(temp / "file"), content.size() - 1), std::nullopt);
  EXPECT_EQ(files.readSmallFile(utf8(temp / "missing"), 100), std::nullopt);
  fs::create_directories(temp / "directory");
  EXPECT_EQ(files.readSmallFile(utf8(temp / "directory"), 100), std::nullopt);
  testing::writeFile(temp / "empty", "");
  EXPECT_EQ(files.readSmallFile(utf8(temp / "empty"), 100), "");
}

TEST(SystemFileSystem, RemovesAFileAndReportsARefusal) {
  const TempDir temp;
  testing::writeFile(temp / "index.lock", "");
  fs::create_directories(temp / "directory");
  SystemFileSystem files;
  EXPECT_EQ(files.removeFile(utf8(temp / "index.lock")), std::nullopt);
  EXPECT_FALSE(fs::exists(temp / "index.lock"));
  // The system's own text, whatever its wording.
  const std::optional<std::string> gone = files.removeFile(utf8(temp / "index.lock"));
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->empty());
  EXPECT_EQ(gone->find('\n'), std::string::npos) << *gone;
  EXPECT_TRUE(files.removeFile(utf8(temp / "directory")));
  EXPECT_TRUE(fs::exists(temp / "directory"));
}

TEST(SystemFileSystem, NamesBeyondAscii) {
  const TempDir temp;
  const fs::path file = temp.path() / testing::pathFromUtf8("na\xC3\xAFve \xF0\x9F\x98\x80.lock");
  testing::writeFile(file, "x");
  SystemFileSystem files;
  EXPECT_EQ(files.status(utf8(file)).kind, Kind::File);
  EXPECT_EQ(files.readSmallFile(utf8(file), 10), "x");
  EXPECT_EQ(files.removeFile(utf8(file)), std::nullopt);
  EXPECT_FALSE(fs::exists(file));
}

TEST(SystemFileSystem, TheLastBootIsBeforeAFileMadeNow) {
  const TempDir temp;
  testing::writeFile(temp / "now", "");
  SystemFileSystem files;
  const std::optional<std::int64_t> boot = files.lastBootTime();
  ASSERT_TRUE(boot);
  EXPECT_LE(*boot, files.status(utf8(temp / "now")).modified);
  EXPECT_GT(*boot, 946'684'800'000'000'000) << "before 2000";
}

}  // namespace
}  // namespace scancommit
