#include "captured_text.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace scancommit {

namespace {
// The first chunk is small because most captures are a few lines; later chunks double until
// the cap, which bounds the number of chunks of a huge capture.
constexpr std::size_t kFirstChunkBytes = std::size_t{64} * 1024;
constexpr std::size_t kLargestChunkBytes = std::size_t{16} * 1024 * 1024;

// Chunks of this size and more are aligned to it. On Linux they are offered huge pages: a large
// capture then costs one page fault per 2 MiB instead of one per 4 KiB, which is most of the
// cost of holding it in memory.
constexpr std::size_t kHugePageBytes = std::size_t{2} * 1024 * 1024;

bool isHuge(std::size_t capacity) {
  return capacity >= kHugePageBytes;
}

char* allocateChunk(std::size_t capacity) {
  if (!isHuge(capacity)) {
    return static_cast<char*>(::operator new(capacity));
  }
  void* memory = ::operator new (capacity, std::align_val_t{kHugePageBytes});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice: without it, or where huge pages are off, the chunk has ordinary pages.
  ::madvise(memory, capacity, MADV_HUGEPAGE);
#endif
  return static_cast<char*>(memory);
}

void releaseChunk(char* memory, std::size_t capacity) {
  if (memory == nullptr) {
    return;
  }
  if (!isHuge(capacity)) {
    ::operator delete(memory);
    return;
  }
  ::operator delete (memory, std::align_val_t{kHugePageBytes});
}

}  // namespace

CaptureChunk::CaptureChunk(std::size_t capacity)
    : data_(allocateChunk(capacity)), capacity_(capacity) {}

CaptureChunk::CaptureChunk(CaptureChunk&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

CaptureChunk& CaptureChunk::operator=(CaptureChunk&& other) noexcept {
  if (this != &other) {
    releaseChunk(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

CaptureChunk::~CaptureChunk() {
  releaseChunk(data_, capacity_);
}

CapturedText::CapturedText(std::string_view text) {
  size_ = text.size();
  if (!text.empty()) {
    CaptureChunk& chunk = chunks_.emplace_back(text.size());
    std::memcpy(chunk.data_, text.data(), text.size());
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
  return {last.data_ + last.size_, last.capacity_ - last.size_};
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
