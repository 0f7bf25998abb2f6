#pragma once

// Reference versions of the program's text rules, written separately from the program's own code
// (code points decoded instead of byte sequences matched, a stack of elements instead of a running
// cleanup), so that the fuzz targets compare two independent readings of the same rules.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit::reference {

// Stops the fuzzer (or the replay) with a report: a broken property is a finding.
[[noreturn]] inline void fail(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n", property);
  if (!detail.empty()) {
    std::fprintf(stderr, "detail: [%.*s]\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

inline void check(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) {
    fail(property, detail);
  }
}

// The code point of a well-formed UTF-8 sequence that fills `bytes` exactly, else nothing.
inline std::optional<char32_t> decodeExactly(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 4) {
    return std::nullopt;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (bytes.size() != length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return code;
}

// The Unicode White_Space property.
inline bool isWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the white-space character that starts `text`, or 0.
inline std::size_t leadingSpace(std::string_view text) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    if (auto code = decodeExactly(text.substr(0, length))) {
      return isWhiteSpace(*code) ? length : 0;
    }
  }
  return 0;
}

// Length of the white-space character that ends `text`, or 0.
inline std::size_t trailingSpace(std::string_view text) {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    if (auto code = decodeExactly(text.substr(text.size() - length))) {
      return isWhiteSpace(*code) ? length : 0;
    }
  }
  return 0;
}

inline std::string_view trim(std::string_view text) {
  while (std::size_t n = leadingSpace(text)) {
    text.remove_prefix(n);
  }
  while (std::size_t n = trailingSpace(text)) {
    text.remove_suffix(n);
  }
  return text;
}

inline std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces(1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      pieces.back() = text.substr(start, i - start);
      pieces.emplace_back();
      start = i + 1;
    }
  }
  pieces.back() = text.substr(start);
  return pieces;
}

// Lexical cleaning with an explicit stack of elements.
inline std::string clean(std::string_view path) {
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string_view> stack;
  for (std::string_view element : split(path, '/')) {
    if (element.empty() || element == ".") {
      continue;
    }
    if (element == "..") {
      if (!stack.empty() && stack.back() != "..") {
        stack.pop_back();
      } else if (!rooted) {
        stack.push_back(element);
      }
      continue;
    }
    stack.push_back(element);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < stack.size(); ++i) {
    out += i == 0 ? "" : "/";
    out += stack[i];
  }
  return out.empty() ? "." : out;
}

// The volume at the start of a '/'-separated Windows path, read element by element: a letter and
// a colon; or after "//" the server and the share; or after "//?" or "//." the device, and for
// the device "UNC" the server and the share as well.
inline std::string_view windowsVolume(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 2 && letter(path[0]) && path[1] == ':') {
    return path.substr(0, 2);
  }
  if (path.substr(0, 2) != "//") {
    return {};
  }
  const std::vector<std::string_view> parts = split(path.substr(2), '/');
  std::size_t take = 2;
  if (parts[0] == "?" || parts[0] == ".") {
    if (parts.size() >= 2 && parts[1].size() == 3 && (parts[1][0] | 0x20) == 'u' &&
        (parts[1][1] | 0x20) == 'n' && (parts[1][2] | 0x20) == 'c') {
      take = 4;
    }
  }
  take = take < parts.size() ? take : parts.size();
  std::size_t length = 2 + (take - 1);
  for (std::size_t i = 0; i < take; ++i) {
    length += parts[i].size();
  }
  return path.substr(0, length);
}

// Cleaning that keeps a Windows volume and cleans what follows it.
inline std::string cleanWithVolume(std::string_view path) {
  const std::string_view volume = windowsVolume(path);
  if (volume.empty()) {
    // A path without a volume gets none: a first element of a letter and a colon, which cleaning
    // may have brought to the front, is marked relative.
    std::string cleaned = clean(path);
    const std::string_view first = split(cleaned, '/').front();
    const bool driveLike =
        first.size() >= 2 && first[1] == ':' &&
        ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z'));
    return driveLike ? "./" + cleaned : cleaned;
  }
  const std::string_view rest = path.substr(volume.size());
  if (rest.empty()) {
    // "//?/C:" and "//./C:" name the drive's device, whose root is meant.
    const std::vector<std::string_view> parts = split(volume.substr(2), '/');
    const bool driveDevice = parts.size() == 2 && (parts[0] == "?" || parts[0] == ".") &&
                             windowsVolume(parts[1]) == parts[1] && parts[1].size() == 2;
    return std::string(volume) + (driveDevice ? "/" : "");
  }
  const std::string cleanedRest = clean(rest);
  return std::string(volume) + (cleanedRest == "." ? "" : cleanedRest);
}

// Decimal digits of a signed 64-bit value, the most negative one included.
inline std::string decimal(std::int64_t value) {
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return value < 0 ? "-" + digits : digits;
}

}  // namespace scancommit::reference
