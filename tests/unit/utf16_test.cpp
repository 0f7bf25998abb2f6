/*
 * Checks the conversion from UTF-8 to UTF-16 and the choice of a length at which UTF-16 text can
 * be cut. The conversion is table-driven: one parameterized body compares the whole result with
 * the expected units, and two instantiations feed it, one with valid input and one with malformed
 * bytes. The cut is checked apart, on one string holding a surrogate pair.
 */
#include "utf16.h"

#include <gtest/gtest.h>

#include <string>

#include "test_name_text.h"

namespace scancommit {
namespace {

struct Utf16Case {
  // Becomes the suffix of the generated test name, so it must be unique within its suite and hold
  // only characters GoogleTest accepts there.
  std::string name;
  // A row with an embedded NUL needs an explicit length, since construction from a bare literal
  // stops at the first NUL.
  std::string utf8;
  std::u16string utf16;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Utf16Case.
void PrintTo(const Utf16Case& c, std::ostream* os) {
  *os << c.name << " " << testing::testNameText(c.utf8);
}

class Utf16Table : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Table, Converts) {
  EXPECT_EQ(utf16FromUtf8(GetParam().utf8), GetParam().utf16);
}

// Limits holds the first and last code points around each change of encoded length. Supplementary
// needs two units: 0x1D11E less 0x10000 is 0xD11E, which splits into D834 and DD1E.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, Utf16Table,
    ::testing::Values(Utf16Case{"Empty", "", u""},
                      Utf16Case{"Ascii", "ROOT: C:/x\n", u"ROOT: C:/x\n"},
                      Utf16Case{"Nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
                      Utf16Case{"TwoBytes", "R\xC3\xA9po", u"R\u00e9po"},
                      Utf16Case{"ThreeBytes", "\xE6\xBC\xA2\xE3\x80\x80", u"\u6f22\u3000"},
                      Utf16Case{"Supplementary", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
                      Utf16Case{"Limits", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
                                u"\u007f\u0080\u07ff\u0800\uffff"},
                      Utf16Case{"LastScalar", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                      Utf16Case{"AroundSurrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\ud7ff\ue000"}),
    [](const auto& info) { return info.param.name; });

// Each maximal subpart of an ill-formed sequence is one U+FFFD; the byte that ends it is read
// again on its own.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, Utf16Table,
    ::testing::Values(Utf16Case{"LoneContinuation", "a\x80z", u"a\ufffdz"},
                      Utf16Case{"ImpossibleBytes", "\xC0\xC1\xF5\xFF", u"\ufffd\ufffd\ufffd\ufffd"},
                      Utf16Case{"OverlongTwo", "\xC0\xAF", u"\ufffd\ufffd"},
                      Utf16Case{"OverlongThree", "\xE0\x80\xAF", u"\ufffd\ufffd\ufffd"},
                      Utf16Case{"OverlongFour", "\xF0\x8F\xBF\xBF", u"\ufffd\ufffd\ufffd\ufffd"},
                      Utf16Case{"EncodedSurrogate", "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},
                      Utf16Case{"AboveLastScalar", "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
                      Utf16Case{"TruncatedAtEnd", "x\xE6\xBC", u"x\ufffd"},
                      Utf16Case{"TruncatedFour", "\xF0\x9D\x84z", u"\ufffdz"},
                      Utf16Case{"TruncatedBeforeLead", "\xE6\xC3\xA9", u"\ufffd\u00e9"},
                      Utf16Case{"Latin1Bytes", "b\xFF\n", u"b\ufffd\n"}),
    [](const auto& info) { return info.param.name; });

TEST(Utf16CutLength, NeverSeparatesASurrogatePair) {
  // The \U escape takes exactly eight digits, so the final c is a character of its own and the
  // text has five units.
  const std::u16string text = u"ab\U0001D11Ec";  // a, b, high, low, c
  // A limit beyond the end yields the text's own length.
  EXPECT_EQ(utf16CutLength(text, 10), 5u);
  EXPECT_EQ(utf16CutLength(text, 5), 5u);
  EXPECT_EQ(utf16CutLength(text, 4), 4u);  // after the pair
  EXPECT_EQ(utf16CutLength(text, 3), 2u);  // would end on the high half
  EXPECT_EQ(utf16CutLength(text, 2), 2u);
  EXPECT_EQ(utf16CutLength(text, 0), 0u);
  EXPECT_EQ(utf16CutLength(u"", 3), 0u);
  // A pair at the very start still lets a writer make progress.
  EXPECT_EQ(utf16CutLength(u"\U0001D11E", 1), 1u);
}

}  // namespace
}  // namespace scancommit
