#pragma once

// Text helpers on UTF-8 byte strings.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit {

// Removes characters with the Unicode White_Space property from both ends. Bytes that are not
// such a character (invalid UTF-8 included) stop the trim.
std::string_view trimWhiteSpace(std::string_view text);

// Splits at every occurrence of `separator`, keeping empty pieces: k separators give k + 1 pieces.
std::vector<std::string_view> splitAt(std::string_view text, char separator);

// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view text, char from, char to);

// The ASCII character classes, whatever the locale: a byte of a multi-byte character is never in
// them.
constexpr bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr char toAsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two are the same text when ASCII letters are compared without regard to case.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

enum class LetterCase { Lower, Upper };

// The hexadecimal digits of `value`, at least `leastDigits` of them (zeros in front), the digits
// above 9 as letters in `letters`; no prefix.
std::string hexadecimal(std::uint64_t value, std::size_t leastDigits, LetterCase letters);

}  // namespace scancommit
