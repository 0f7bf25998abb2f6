/*
 * Checks that bytes written piece by piece into a CaptureBuffer come out of the finished
 * CapturedText complete and in order, and that moving a text hands over its storage. Each read
 * takes a span from room(), fills part of it and reports the number of bytes to commit();
 * finish(), called on the moved buffer, yields the text.
 */
#include "captured_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace scancommit {
namespace {

struct CaptureCase {
  const char* name;
  std::size_t bytes;
  std::size_t largestRead;
};

// Sizes around the first chunk's end and past the point where chunks stop growing (16 MiB), read
// in odd-sized pieces and in reads of up to 1 MiB, as from a full pipe.
class CaptureBufferSizes : public testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureBufferSizes, KeepsBytesInOrderAcrossChunks) {
  const CaptureCase& c = GetParam();
  CaptureBuffer buffer;
  std::string expected;
  for (std::size_t i = 0; expected.size() < c.bytes; ++i) {
    std::span<char> room = buffer.room();
    // An empty span would make n 0, and the loop would never end.
    ASSERT_FALSE(room.empty());
    // The reads vary from 777 to 789 bytes in the small cases; the last term stops at the total,
    // so OneByte commits exactly 1.
    const std::size_t n =
        std::min({room.size(), c.largestRead + i % 13, c.bytes - expected.size()});
    for (std::size_t j = 0; j < n; ++j) {
      // The pattern's period of 251 does not divide a power of two, so a misplaced chunk shows:
      // offset 65536 holds 25, where offset 0 holds 0.
      room[j] = static_cast<char>((expected.size() + j) % 251);
    }
    expected.append(room.data(), n);
    buffer.commit(n);
  }
  // The reader asks once more and finds the end of the output.
  (void)buffer.room();
  const CapturedText text = std::move(buffer).finish();
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_EQ(text.str(), expected);
  std::size_t chunkBytes = 0;
  for (const CaptureChunk& chunk : text.chunks()) {
    // The extra room() call may have opened a chunk that never received a byte.
    EXPECT_GT(chunk.size(), 0u) << "no empty chunk is kept";
    chunkBytes += chunk.size();
  }
  EXPECT_EQ(chunkBytes, text.size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CaptureBufferSizes,
                         testing::Values(CaptureCase{"OneByte", 1, 777},
                                         CaptureCase{"ExactlyFirstChunk", 65536, 777},
                                         CaptureCase{"OneMoreThanFirstChunk", 65537, 777},
                                         CaptureCase{"SeveralSmallChunks", 1'000'000, 777},
                                         CaptureCase{"PastTheLargestChunk", 40'000'000, 1 << 20}),
                         [](const testing::TestParamInfo<CaptureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CaptureBuffer, NothingReadIsEmpty) {
  CaptureBuffer buffer;
  (void)buffer.room();
  const CapturedText text = std::move(buffer).finish();
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(text.chunks().empty());
}

TEST(CapturedText, MovedTextKeepsItsChunks) {
  CapturedText original(std::string(100'000, 'x'));
  // Finding this address again after each move shows that the storage changed hands and was not
  // copied.
  const char* bytes = original.chunks().front().data();
  CapturedText moved = std::move(original);
  ASSERT_EQ(moved.chunks().size(), 1u);
  EXPECT_EQ(moved.chunks().front().data(), bytes);
  EXPECT_EQ(moved.str(), std::string(100'000, 'x'));
  // The target already holds a text, which the assignment must replace.
  CapturedText assigned(std::string("short"));
  assigned = std::move(moved);
  EXPECT_EQ(assigned.chunks().front().data(), bytes);
  EXPECT_EQ(assigned.size(), 100'000u);
}

}  // namespace
}  // namespace scancommit
