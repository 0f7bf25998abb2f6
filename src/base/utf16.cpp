#include "utf16.h"

#include <algorithm>

namespace scancommit {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// A lead byte's sequence length and the range its second byte must fall in, which excludes
// overlong forms, encoded surrogates and values above U+10FFFF. A length of 0 marks a byte that
// cannot begin a sequence.
struct Lead {
  int length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead leadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (byte == 0xE0) {
    return {3, 0xA0, 0xBF};
  }
  if (byte == 0xED) {
    return {3, 0x80, 0x9F};
  }
  if (byte >= 0xE1 && byte <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (byte == 0xF0) {
    return {4, 0x90, 0xBF};
  }
  if (byte >= 0xF1 && byte <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (byte == 0xF4) {
    return {4, 0x80, 0x8F};
  }
  return {0, 0, 0};
}

void appendCodePoint(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  codePoint -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
}

}  // namespace

std::u16string utf16FromUtf8(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      out.push_back(byte);
      ++at;
      continue;
    }
    const Lead lead = leadOf(byte);
    if (lead.length == 0) {
      out.push_back(kReplacement);
      ++at;
      continue;
    }
    // The lead byte's payload, then each continuation byte's six bits; the first byte that does
    // not fit ends the maximal subpart, which becomes one U+FFFD, and is read again on its own.
    char32_t codePoint = byte & (0x7F >> lead.length);
    int taken = 1;
    for (; taken < lead.length && at + taken < utf8.size(); ++taken) {
      const auto next = static_cast<unsigned char>(utf8[at + taken]);
      const bool fits =
          taken == 1 ? next >= lead.secondLow && next <= lead.secondHigh : isContinuation(next);
      if (!fits) {
        break;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (taken == lead.length) {
      appendCodePoint(out, codePoint);
    } else {
      out.push_back(kReplacement);
    }
    at += static_cast<std::size_t>(taken);
  }
  return out;
}

std::size_t utf16CutLength(std::u16string_view text, std::size_t limit) {
  if (limit >= text.size()) {
    return text.size();
  }
  if (limit == 0) {
    return 0;
  }
  // Cutting after a high surrogate would separate it from the low one that follows.
  const char16_t last = text[limit - 1];
  if (last >= 0xD800 && last <= 0xDBFF && limit > 1) {
    return limit - 1;
  }
  return limit;
}

bool writeUtf16InPieces(std::u16string_view text, std::size_t limit,
                        const std::function<std::size_t(std::u16string_view)>& write) {
  while (!text.empty()) {
    const std::size_t taken = write(text.substr(0, utf16CutLength(text, limit)));
    if (taken == 0) {
      return false;
    }
    text.remove_prefix(std::min(taken, text.size()));
  }
  return true;
}

}  // namespace scancommit
