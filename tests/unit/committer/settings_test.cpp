#include "settings.h"

#include <gtest/gtest.h>

#include <limits>

#include "clean_path.h"
#include "test_name_text.h"

namespace scancommit {
namespace {

struct RootCase {
  std::string value;
  PathRules rules;
  std::string expected;
};

void PrintTo(const RootCase& c, std::ostream* os) {
  *os << testing::testNameText(c.value)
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
        // A drive's device alone is no directory; its root is.
        windows("\\\\?\\C:", "//?/C:/"), windows("\\\\.\\d:", "//./d:/"),
        windows("\\\\.\\d:\\", "//./d:/"), windows("\\\\?\\C:.", "//?/C:."),
        windows("\\\\?\\pipe", "//?/pipe"),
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
