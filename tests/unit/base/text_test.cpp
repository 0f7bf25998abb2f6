/*
 * Checks small text helpers: trimming Unicode white space in UTF-8, splitting at a character, and
 * writing numbers in hexadecimal.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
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
  // White space alone trims to nothing, even when each character takes three bytes.
  EXPECT_EQ(trimWhiteSpace("\xE1\x9A\x80\xE2\x81\x9F\xE2\x80\xAF"), "");
}

TEST(SplitAt, KeepsEmptyPieces) {
  EXPECT_EQ(splitAt("", '_'), (std::vector<std::string_view>{""}));
  // There is always one piece more than there are separators: a__b_ has three underscores and
  // gives four pieces.
  EXPECT_EQ(splitAt("_", '_'), (std::vector<std::string_view>{"", ""}));
  EXPECT_EQ(splitAt("a__b_", '_'), (std::vector<std::string_view>{"a", "", "b", ""}));
}

struct HexadecimalCase {
  std::uint64_t value;
  std::size_t leastDigits;
  LetterCase letters;
  std::string digits;
};

TEST(Hexadecimal, PadsToTheLeastDigitsAndNeverCuts) {
  // The digit count is a minimum: 0x41306 is padded from five digits to eight, while 0x10000 keeps
  // its five when two are asked for. Zero still gets one digit when the minimum is 0.
  for (const HexadecimalCase& c : {
           HexadecimalCase{0, 1, LetterCase::Lower, "0"},
           HexadecimalCase{0, 0, LetterCase::Lower, "0"},
           HexadecimalCase{0, 8, LetterCase::Upper, "00000000"},
           HexadecimalCase{0x41306, 8, LetterCase::Upper, "00041306"},
           HexadecimalCase{0xC000013A, 8, LetterCase::Upper, "C000013A"},
           HexadecimalCase{0xC000013A, 1, LetterCase::Lower, "c000013a"},
           HexadecimalCase{0x10000, 2, LetterCase::Lower, "10000"},
           HexadecimalCase{UINT64_MAX, 8, LetterCase::Upper, "FFFFFFFFFFFFFFFF"},
       }) {
    EXPECT_EQ(hexadecimal(c.value, c.leastDigits, c.letters), c.digits) << c.digits;
  }
}

}  // namespace
}  // namespace scancommit
