#include "settings.h"

#include <gtest/gtest.h>

#include <limits>

#include "clean_path.h"
#include "printable.h"
#include "text.h"

namespace scancommit {
namespace {

struct RootCase {
  std::string value;
  PathRules rules;
  std::string expected;
};

void PrintTo(const RootCase& c, std::ostream* os) {
  *os << testing::printable(c.value)
      << (c.rules.volumes ? " by the Windows rules" : " by the POSIX rules");
}

class RootTable : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootTable, Normalises) {
  const RootCase& c = GetParam();
  EXPECT_EQ(normaliseRoot(c.value, c.rules), c.expected) << "value: [" << c.value << "]";
}

RootCase windows(std::string value, std::string expected) {
  return RootCase{std::move(value), windowsPathRules(), std::move(expected)};
}

RootCase posix(std::string value, std::string expected) {
  return RootCase{std::move(value), posixPathRules(), std::move(expected)};
}

// Windows: every backslash becomes '/', and a volume at the start is kept apart from cleaning.
INSTANTIATE_TEST_SUITE_P(
    Windows, RootTable,
    ::testing::Values(
        // Ordinary paths come out as plain cleaning gives them.
        windows("", "."), windows(" \t \n", "."), windows(" D:\\Work\\repo\t", "D:/Work/repo"),
        windows("D:\\Work\\repo\\", "D:/Work/repo"), windows("D:/Work//./repo/", "D:/Work/repo"),
        windows("work\\..\\..\\x", "../x"), windows("\\Work\\repo", "/Work/repo"),
        // A drive's root stays the root, and ".." stops there.
        windows("D:\\", "D:/"), windows("d:/", "d:/"), windows("D:\\..\\work", "D:/work"),
        windows("D:/../work", "D:/work"), windows("C:\\Work\\..\\..\\..", "C:/"),
        windows("C:\\\\x\\.", "C:/x"),
        // A drive without a separator is the drive's current directory, as the user wrote it.
        windows("C:", "C:"), windows("C:.", "C:"), windows("C:x\\..\\..\\y", "C:../y"),
        // A path without a volume keeps none: an element that reads as a drive, brought to the
        // front by cleaning, stays relative behind "./".
        windows("x\\..\\a:.", "./a:."), windows("x\\..\\a:", "./a:"),
        windows(".\\C:\\repo", "./C:/repo"), windows("./z:", "./z:"), windows("x\\..\\ab:", "ab:"),
        windows("x\\..\\1:", "1:"), windows("x\\..\\..\\a:", "../a:"),
        windows("C:x\\..\\b:", "C:b:"),
        // Network shares: the server and the share are the volume.
        windows("\\\\server\\share\\repo", "//server/share/repo"),
        windows("\\\\server\\share\\..\\..\\repo", "//server/share/repo"),
        windows("\\\\server\\share", "//server/share"),
        windows("\\\\server\\share\\", "//server/share/"),
        windows("//server/share/a/./b//", "//server/share/a/b"), windows("\\\\server", "//server"),
        // Device paths.
        windows("\\\\?\\C:\\long\\path", "//?/C:/long/path"),
        windows("\\\\?\\C:\\..\\x", "//?/C:/x"), windows("\\\\?\\C:\\", "//?/C:/"),
        windows("\\\\.\\D:\\repo\\..", "//./D:/"),
        windows("\\\\?\\UNC\\server\\share\\..\\repo", "//?/UNC/server/share/repo"),
        windows("\\\\?\\Volume{1b3c}\\repo", "//?/Volume{1b3c}/repo"),
        // Trimming comes first.
        windows("\xC2\xA0"
                "D:\\\xE3\x80\x80",
                "D:/")));

// POSIX: a backslash is an ordinary character and nothing is a volume.
INSTANTIATE_TEST_SUITE_P(
    Posix, RootTable,
    ::testing::Values(posix("a\\b/c", "a\\b/c"), posix("  /srv/my notes  ", "/srv/my notes"),
                      posix("\xC2\xA0/srv/x\xE3\x80\x80", "/srv/x"),
                      posix("\xE2\x80\x8A\x0B/srv/x\xC2\x85", "/srv/x"),
                      posix("/srv/a\xC2\xA0"
                            "b",
                            "/srv/a\xC2\xA0"
                            "b"),
                      posix("C:/../x", "x"), posix("x/../a:.", "a:."), posix("./C:/x", "C:/x"),
                      posix("//server/share/..", "/server"), posix("/../x", "/x"), posix("", ".")));

TEST(VolumeLength, MarksWhereTheVolumeEnds) {
  struct Case {
    std::string_view path;
    std::size_t length;
  };
  for (const Case& c :
       {Case{"C:", 2},      Case{"C:/x", 2},     Case{"z:x", 2},        Case{"1:/x", 0},
        Case{"/x", 0},      Case{"x", 0},        Case{"", 0},           Case{"//", 2},
        Case{"//s", 3},     Case{"//s/", 4},     Case{"//s/sh/x", 6},   Case{"//?", 3},
        Case{"//?/", 4},    Case{"//?/C:/x", 6}, Case{"//./pipe/x", 8}, Case{"//?/unc/s/sh/x", 12},
        Case{"//?/UNC", 7}, Case{"//..", 4},     Case{"//.x/y/z", 6},   Case{"\xC3\xA9:/x", 0}}) {
    EXPECT_EQ(windowsVolumeLength(c.path), c.length) << c.path;
  }
}

// What the volume rules keep is itself clean: a second cleaning changes nothing.
TEST(CleanVolumePath, IsIdempotent) {
  for (const char* path :
       {"C:/", "C:", "C:../x", "//server/share/", "//server", "//?/C:/a/../b", "//?/UNC/s/sh/../x",
        "//", "///x/..", "a/../..", "D:/../../..", "x/../a:.", "./C:/x", "./a:", ".//a:/"}) {
    const std::string once = cleanVolumePath(path);
    EXPECT_EQ(cleanVolumePath(once), once) << path;
  }
}

struct CleanCase {
  std::string path;
  std::string expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) {
  *os << "[" << c.path << "]";
}

class CleanTable : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanTable, Cleans) {
  EXPECT_EQ(cleanPath(GetParam().path), GetParam().expected) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, CleanTable,
                         ::testing::Values(CleanCase{"", "."}, CleanCase{"a//b/./c/../d/", "a/b/d"},
                                           CleanCase{"/../x", "/x"}, CleanCase{"../a/../b", "../b"},
                                           CleanCase{"a/..", "."}, CleanCase{"/", "/"},
                                           CleanCase{"//", "/"}, CleanCase{"/..", "/"},
                                           CleanCase{"../..", "../.."},
                                           CleanCase{"a/../../b/../..", "../.."},
                                           CleanCase{"./", "."}, CleanCase{"...", "..."},
                                           CleanCase{"/a/b/../../..", "/"},
                                           CleanCase{"a/./b/.", "a/b"}));

TEST(CleanPath, IsIdempotent) {
  for (const char* path : {"a//b/./c/../d/", "../a/../b", "/../x", "x/../../y/.", "//a//"}) {
    const std::string once = cleanPath(path);
    EXPECT_EQ(cleanPath(once), once) << path;
  }
}

TEST(TrimWhiteSpace, StopsAtFirstOtherCharacter) {
  EXPECT_EQ(trimWhiteSpace(" \xE2\x80\x80 x y \xE2\x80\xA9"), "x y");
  // U+200B ZERO WIDTH SPACE has no White_Space property.
  EXPECT_EQ(trimWhiteSpace("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
  // Invalid UTF-8 stops the trim and stays.
  EXPECT_EQ(trimWhiteSpace(" \xC2 "), "\xC2");
  EXPECT_EQ(trimWhiteSpace("\xE1\x9A\x80\xE2\x81\x9F\xE2\x80\xAF"), "");
}

TEST(SplitAt, KeepsEmptyPieces) {
  EXPECT_EQ(splitAt("", '_'), (std::vector<std::string_view>{""}));
  EXPECT_EQ(splitAt("_", '_'), (std::vector<std::string_view>{"", ""}));
  EXPECT_EQ(splitAt("a__b_", '_'), (std::vector<std::string_view>{"a", "", "b", ""}));
}

TEST(MillisecondsToNanoseconds, SaturatesBeyondRange) {
  EXPECT_EQ(millisecondsToNanoseconds(0), 0);
  EXPECT_EQ(millisecondsToNanoseconds(60000), 60'000'000'000);
  // The largest representable interval, 292 years and a bit.
  EXPECT_EQ(millisecondsToNanoseconds(9'223'372'036'854), 9'223'372'036'854'000'000);
  const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  // 293 years does not fit: it stays at the largest interval, reported as 9223372036854 ms.
  const std::int64_t years293 = 293 * 31'536'000'000LL;
  EXPECT_EQ(millisecondsToNanoseconds(years293), largest);
  EXPECT_EQ(millisecondsToNanoseconds(years293) / 1'000'000, 9'223'372'036'854);
  EXPECT_EQ(millisecondsToNanoseconds(largest), largest);
}

}  // namespace
}  // namespace scancommit
