#include "utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_name_text.h"

namespace scancommit {
namespace {

struct Utf16Case {
  std::string name;
  std::string utf8;
  std::u16string utf16;
};

void PrintTo(const Utf16Case& c, std::ostream* os) {
  *os << c.name << " " << testing::testNameText(c.utf8);
}

class Utf16Table : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Table, Converts) {
  EXPECT_EQ(utf16FromUtf8(GetParam().utf8), GetParam().utf16);
}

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
  const std::u16string text = u"ab\U0001D11Ec";  // a, b, high, low, c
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

// The console gets a long entry in pieces: each at most the limit, none ending on the high half of
// a pair, together the whole text in order; a partial write continues with the rest.
struct PiecesCase {
  std::string name;
  std::u16string text;
  std::size_t limit;
  std::size_t writerTakes;          // the most units one write accepts
  std::vector<std::size_t> pieces;  // the length of each piece handed to the writer
};

void PrintTo(const PiecesCase& c, std::ostream* os) {
  *os << c.name;
}

std::u16string withPairAt(std::size_t length, std::size_t high) {
  std::u16string text(length, u'a');
  text[high] = 0xD834;
  text[high + 1] = 0xDD1E;
  return text;
}

class Utf16Pieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(Utf16Pieces, CutAtTheLimitOutsidePairs) {
  const PiecesCase& c = GetParam();
  std::vector<std::size_t> pieces;
  std::u16string written;
  EXPECT_TRUE(writeUtf16InPieces(c.text, c.limit, [&](std::u16string_view piece) {
    pieces.push_back(piece.size());
    const std::size_t taken = std::min(piece.size(), c.writerTakes);
    written.append(piece.substr(0, taken));
    return taken;
  }));
  EXPECT_EQ(pieces, c.pieces);
  EXPECT_EQ(written, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Utf16Pieces,
    ::testing::Values(
        PiecesCase{"Empty", u"", 16384, 16384, {}}, PiecesCase{"Short", u"abc", 16384, 16384, {3}},
        PiecesCase{"ExactlyTheLimit", std::u16string(16384, u'a'), 16384, 16384, {16384}},
        PiecesCase{"Long", std::u16string(40000, u'a'), 16384, 16384, {16384, 16384, 7232}},
        PiecesCase{
            "PairAcrossTheLimit", withPairAt(40000, 16383), 16384, 16384, {16383, 16384, 7233}},
        PiecesCase{"PairEndsAtTheLimit", withPairAt(20000, 16382), 16384, 16384, {16384, 3616}},
        PiecesCase{"PartialWrites", u"abcdefg", 4, 3, {4, 4, 1}},
        PiecesCase{"PairAtTheLimitOfAShortText", u"ab\U0001D11Ecd", 3, 3, {2, 3, 1}},
        // The last high surrogate (U+DBFF), a character of plane 16.
        PiecesCase{"LastPlaneAtTheLimit", u"ab\U0010FFFDcd", 3, 3, {2, 3, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(Utf16Pieces, StopsAtAFailedWrite) {
  int calls = 0;
  EXPECT_FALSE(writeUtf16InPieces(std::u16string(100, u'a'), 10, [&](std::u16string_view) {
    ++calls;
    return std::size_t{0};
  }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace scancommit
