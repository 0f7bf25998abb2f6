#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit {

// One block of captured bytes: room for `capacity()` bytes, of which the first `size()` hold
// data. The memory is never cleared: the reader writes every byte before it counts.
class CaptureChunk {
 public:
  explicit CaptureChunk(std::size_t capacity);

  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  operator std::string_view() const { return {data_.get(), size_}; }

 private:
  friend class CaptureBuffer;
  friend class CapturedText;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The bytes a child wrote, kept as they were read: a list of large chunks, so that a capture of
// any size is never copied into one contiguous block and can go to the log as a gather write.
class CapturedText {
 public:
  CapturedText() = default;
  explicit CapturedText(std::string_view text);

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const std::vector<CaptureChunk>& chunks() const { return chunks_; }

  // One contiguous copy; for tests and small texts only.
  std::string str() const;

 private:
  friend class CaptureBuffer;
  std::vector<CaptureChunk> chunks_;
  std::size_t size_ = 0;
};

// Collects a child's output: the reader asks for room, reads into it, and commits what it read.
// Chunks grow geometrically up to a cap, so a large capture costs few allocations; the unused
// tail of the last chunk is never touched, so it takes address space but no memory.
class CaptureBuffer {
 public:
  // Free space at the end of the capture; never empty.
  std::span<char> room();
  // The first `bytes` bytes of the last room() now hold data.
  void commit(std::size_t bytes);
  CapturedText finish() &&;

 private:
  CapturedText text_;
};

}  // namespace scancommit
