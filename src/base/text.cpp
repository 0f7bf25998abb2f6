/*
 * Implements the byte-string helpers without consulting the locale. Trimming and splitting return
 * views into the caller's text, which must outlive them, while replaceAll and hexadecimal build
 * new strings. Trimming works by matching whole encoded characters from one table at either end.
 */
#include "text.h"

#include <array>

namespace scancommit {

namespace {

// UTF-8 encodings of every White_Space character. None of them can be the tail of another valid
// character (each starts with an ASCII or lead byte), so matching them at either end is safe.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::size_t whiteSpaceAtStart(std::string_view text) {
  for (std::string_view space : kWhiteSpace) {
    if (text.starts_with(space)) {
      return space.size();
    }
  }
  return 0;
}

std::size_t whiteSpaceAtEnd(std::string_view text) {
  for (std::string_view space : kWhiteSpace) {
    if (text.ends_with(space)) {
      return space.size();
    }
  }
  return 0;
}

}  // namespace

std::string_view trimWhiteSpace(std::string_view text) {
  // A length of 0 means no match and ends the loop; table entries are never empty, so each pass
  // shortens the text.
  while (std::size_t length = whiteSpaceAtStart(text)) {
    text.remove_prefix(length);
  }
  while (std::size_t length = whiteSpaceAtEnd(text)) {
    text.remove_suffix(length);
  }
  return text;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      // The remainder is pushed even when empty, so "a;" gives "a" and "", and an empty text gives
      // one empty piece.
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string replaceAll(std::string_view text, char from, char to) {
  std::string replaced(text);
  for (char& c : replaced) {
    if (c == from) {
      c = to;
    }
  }
  return replaced;
}

std::string hexadecimal(std::uint64_t value, std::size_t leastDigits, LetterCase letters) {
  const std::string_view digits =
      letters == LetterCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string reversed;
  // Digits come out lowest first, and the body runs once even for 0, which gives "0". For 0x1F
  // with four digits in upper case, "F1" is padded to "F100" and reversed to "001F".
  do {
    reversed += digits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  if (reversed.size() < leastDigits)
    reversed.append(leastDigits - reversed.size(), '0');
  return std::string(reversed.rbegin(), reversed.rend());
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Equal sizes are what keep b[i] in range below.
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toAsciiLower(a[i]) != toAsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace scancommit
