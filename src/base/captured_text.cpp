#include "captured_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace scancommit {

namespace {
// The first chunk is small because most captures are a few lines; later chunks double until
// the cap, which bounds the number of chunks of a huge capture.
constexpr std::size_t kFirstChunkBytes = std::size_t{64} * 1024;
constexpr std::size_t kLargestChunkBytes = std::size_t{16} * 1024 * 1024;
}  // namespace

// Huge pages were measured for large chunks and left out: they halve the cost of a large capture
// on some machines but, in a VM that hands free memory back to its host, make it two to four
// times slower every other run (docs/benchmarks.md).
CaptureChunk::CaptureChunk(std::size_t capacity)
    : data_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity) {}

CapturedText::CapturedText(std::string_view text) {
  size_ = text.size();
  if (!text.empty()) {
    CaptureChunk& chunk = chunks_.emplace_back(text.size());
    std::memcpy(chunk.data_.get(), text.data(), text.size());
    chunk.size_ = text.size();
  }
}

std::string CapturedText::str() const {
  std::string joined;
  joined.reserve(size_);
  for (const CaptureChunk& chunk : chunks_) {
    joined += std::string_view(chunk);
  }
  return joined;
}

std::span<char> CaptureBuffer::room() {
  std::vector<CaptureChunk>& chunks = text_.chunks_;
  if (chunks.empty() || chunks.back().size_ == chunks.back().capacity_) {
    const std::size_t nextSize = chunks.empty()
                                     ? kFirstChunkBytes
                                     : std::min(chunks.back().capacity_ * 2, kLargestChunkBytes);
    chunks.emplace_back(nextSize);
  }
  CaptureChunk& last = chunks.back();
  return {last.data_.get() + last.size_, last.capacity_ - last.size_};
}

void CaptureBuffer::commit(std::size_t bytes) {
  text_.chunks_.back().size_ += bytes;
  text_.size_ += bytes;
}

CapturedText CaptureBuffer::finish() && {
  std::vector<CaptureChunk>& chunks = text_.chunks_;
  if (!chunks.empty() && chunks.back().size_ == 0) {
    chunks.pop_back();
  }
  return std::move(text_);
}

}  // namespace scancommit
