#include "text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace scancommit {
namespace {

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

}  // namespace
}  // namespace scancommit
