/*
 * Checks the order of calls for capturing output: room() lends writable space, commit(n) keeps the
 * first n bytes of it, and finish() turns the buffer into a text made of chunks.
 */
#include "captured_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace scancommit {
namespace {

TEST(CaptureBuffer, KeepsBytesInOrderAcrossChunks) {
  CaptureBuffer buffer;
  std::string expected;
  // Enough to need several chunks, written in odd-sized reads.
  for (std::size_t i = 0; expected.size() < 1'000'000; ++i) {
    std::span<char> room = buffer.room();
    ASSERT_FALSE(room.empty());
    // Sizes run from 777 to 789, capped by the room left, so reads do not settle into step with
    // chunk boundaries.
    const std::size_t n = std::min<std::size_t>(room.size(), 777 + i % 13);
    for (std::size_t j = 0; j < n; ++j) {
      // The value depends on the position in the whole text, so lost or swapped bytes show up.
      room[j] = static_cast<char>((expected.size() + j) % 251);
    }
    expected.append(room.data(), n);
    buffer.commit(n);
  }
  const CapturedText text = std::move(buffer).finish();
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_GT(text.chunks().size(), 1u);
  EXPECT_EQ(text.str(), expected);
}

// Room that was requested but never committed must not leave an empty chunk behind.
TEST(CaptureBuffer, NothingReadIsEmpty) {
  CaptureBuffer buffer;
  (void)buffer.room();
  const CapturedText text = std::move(buffer).finish();
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(text.chunks().empty());
}

}  // namespace
}  // namespace scancommit
