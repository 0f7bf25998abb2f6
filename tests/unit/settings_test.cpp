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
  char separator;
  std::string expected;
};

void PrintTo(const RootCase& c, std::ostream* os) {
  *os << testing::printable(c.value) << " with separator " << testing::printable({&c.separator, 1});
}

class RootTable : public ::testing::TestWithParam<RootCase> {};

TEST_P(RootTable, Normalises) {
  const RootCase& c = GetParam();
  EXPECT_EQ(normaliseRoot(c.value, c.separator), c.expected) << "value: [" << c.value << "]";
}

INSTANTIATE_TEST_SUITE_P(Values, RootTable,
                         ::testing::Values(
                             // Windows separator: every backslash becomes '/' before cleaning.
                             RootCase{"", '\\', "."}, RootCase{" \t \n", '\\', "."},
                             RootCase{" D:\\Work\\repo\t", '\\', "D:/Work/repo"},
                             RootCase{"D:\\Work\\repo\\", '\\', "D:/Work/repo"},
                             RootCase{"D:\\", '\\', "D:"}, RootCase{"D:/../work", '\\', "work"},
                             RootCase{"D:\\..\\work", '\\', "work"},
                             RootCase{"\\\\server\\share\\repo", '\\', "/server/share/repo"},
                             // POSIX separator: a backslash is an ordinary character.
                             RootCase{"a\\b/c", '/', "a\\b/c"},
                             RootCase{"  /srv/my notes  ", '/', "/srv/my notes"},
                             RootCase{"\xC2\xA0/srv/x\xE3\x80\x80", '/', "/srv/x"},
                             RootCase{"\xE2\x80\x8A\x0B/srv/x\xC2\x85", '/', "/srv/x"},
                             RootCase{"/srv/a\xC2\xA0"
                                      "b",
                                      '/',
                                      "/srv/a\xC2\xA0"
                                      "b"}));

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
