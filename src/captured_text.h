#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit {

// The bytes a child wrote, kept as they were read: a list of large chunks, so that a capture of
// any size is never copied into one contiguous block and can go to the log as a gather write.
class CapturedText {
 public:
  CapturedText() = default;
  explicit CapturedText(std::string text);

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const std::vector<std::string>& chunks() const { return chunks_; }

  // One contiguous copy; for tests and small texts only.
  std::string str() const;

 private:
  friend class CaptureBuffer;
  std::vector<std::string> chunks_;
  std::size_t size_ = 0;
};

// Collects a child's output: the reader asks for room, reads into it, and commits what it read.
// Chunks grow geometrically up to a cap, so a large capture costs few allocations and wastes at
// most the unused tail of its last chunk, which finish() gives back.
class CaptureBuffer {
 public:
  // Free space at the end of the capture; never empty.
  std::span<char> room();
  // The first `bytes` bytes of the last room() now hold data.
  void commit(std::size_t bytes);
  CapturedText finish() &&;

 private:
  CapturedText text_;
  std::size_t lastChunkUsed_ = 0;
};

}  // namespace scancommit
