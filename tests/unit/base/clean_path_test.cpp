/*
 * Checks lexical path cleaning against tables of inputs and exact results, for plain slash paths
 * and for paths that begin with a Windows volume. The length of the volume is tested on its own as
 * a byte count. Both cleaning functions are also run on their own output, which must come back
 * unchanged.
 */
#include "clean_path.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace scancommit {
namespace {

TEST(VolumeLength, MarksWhereTheVolumeEnds) {
  struct Case {
    std::string_view path;
    std::size_t length;
  };
  // The separator after a drive is not counted, so C:/x gives 2. A share counts its host and share
  // name: //s/ is 4 bytes and sh adds 2, which makes 6. After the 8 bytes of //?/unc/ the same two
  // names, s/sh, bring the length to 12.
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
  // Inputs such as ./C:/x are the hard ones: if the leading ./ were simply dropped, the rest would
  // read as a drive path the second time and could be cleaned by other rules.
  for (const char* path : {"C:/", "C:", "C:../x", "//server/share/", "//server", "//?/C:/a/../b",
                           "//?/C:", "//?/UNC/s/sh/../x", "//", "///x/..", "a/../..", "D:/../../..",
                           "x/../a:.", "./C:/x", "./a:", ".//a:/"}) {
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

// A ".." removes the element before it, stays when a relative path has nothing left to remove, and
// vanishes at the root. In a/../../b/../.. the first cancels a, the second stays, the third
// cancels b and the last stays, giving ../..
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

}  // namespace
}  // namespace scancommit
