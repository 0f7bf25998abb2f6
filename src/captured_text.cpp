#include "captured_text.h"

#include <algorithm>
#include <utility>

namespace scancommit {

namespace {
// The first chunk is small because most captures are a few lines; later chunks double until
// the cap, which bounds the unused tail of a huge capture.
constexpr std::size_t kFirstChunkBytes = 64 * 1024;
constexpr std::size_t kLargestChunkBytes = 16 * 1024 * 1024;
}  // namespace

CapturedText::CapturedText(std::string text) {
  size_ = text.size();
  if (!text.empty()) {
    chunks_.push_back(std::move(text));
  }
}

std::string CapturedText::str() const {
  std::string joined;
  joined.reserve(size_);
  for (const std::string& chunk : chunks_) {
    joined += chunk;
  }
  return joined;
}

std::span<char> CaptureBuffer::room() {
  std::vector<std::string>& chunks = text_.chunks_;
  if (chunks.empty() || lastChunkUsed_ == chunks.back().size()) {
    const std::size_t nextSize =
        chunks.empty() ? kFirstChunkBytes : std::min(chunks.back().size() * 2, kLargestChunkBytes);
    chunks.emplace_back(nextSize, '\0');
    lastChunkUsed_ = 0;
  }
  std::string& last = chunks.back();
  return {last.data() + lastChunkUsed_, last.size() - lastChunkUsed_};
}

void CaptureBuffer::commit(std::size_t bytes) {
  lastChunkUsed_ += bytes;
  text_.size_ += bytes;
}

CapturedText CaptureBuffer::finish() && {
  std::vector<std::string>& chunks = text_.chunks_;
  if (!chunks.empty()) {
    chunks.back().resize(lastChunkUsed_);
    chunks.back().shrink_to_fit();
    if (chunks.back().empty()) {
      chunks.pop_back();
    }
  }
  return std::move(text_);
}

}  // namespace scancommit
