/*
 * Converts text between UTF-8 and the UTF-16 that Win32 calls take, and folds and compares names
 * by the system's own rules. systemText builds on the others: it cuts the message's end with
 * withoutTrailingLineBreaks, then passes it to toUtf8. No state is kept between calls, and a
 * failed system call shows only as a fallback result.
 */
#include "text_win32.h"

#include <algorithm>
#include <climits>
#include <string>

#include "utf16.h"

namespace scancommit::win32 {

std::wstring toWide(std::string_view utf8) {
  const std::u16string utf16 = utf16FromUtf8(utf8);
  // wchar_t is 16 bits wide on Windows, so units copy one to one and surrogate pairs stay intact.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string toUtf8(std::wstring_view utf16) {
  // WideCharToMultiByte treats a length of 0 as an error.
  if (utf16.empty())
    return {};
  const int inputSize = static_cast<int>(std::min<std::size_t>(utf16.size(), INT_MAX));
  // The first call only measures: L"€" is one unit and gives size 3. The explicit length keeps a
  // terminator out of the count.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inputSize, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inputSize, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring withoutTrailingLineBreaks(std::wstring text) {
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n'))
    text.pop_back();
  return text;
}

std::string systemText(DWORD code) {
  // Owns the buffer that FormatMessageW allocates.
  struct LocalBuffer {
    wchar_t* text = nullptr;
    ~LocalBuffer() {
      if (text != nullptr)
        LocalFree(text);
    }
  } buffer;
  // With ALLOCATE_BUFFER the argument receives a pointer, hence the cast. IGNORE_INSERTS leaves
  // placeholders such as %1 as they are, since no arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
  if (length == 0 || buffer.text == nullptr)
    return "system error " + std::to_string(code);
  std::string text = toUtf8(withoutTrailingLineBreaks(std::wstring(buffer.text, length)));
  // A message of line breaks alone ends up empty here.
  if (text.empty())
    return "system error " + std::to_string(code);
  return text;
}

std::wstring invariantUpperCase(const std::wstring& text) {
  if (text.empty())
    return text;
  // Upper case has as many UTF-16 units as the text.
  std::wstring upper(text.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                                   static_cast<int>(text.size()), upper.data(),
                                   static_cast<int>(upper.size()), nullptr, nullptr, 0);
  // A failed call returns 0, which never equals the size of a non-empty text.
  return length == static_cast<int>(text.size()) ? upper : text;
}

bool samePath(std::wstring_view left, std::wstring_view right) {
  // A failed comparison returns 0, not CSTR_EQUAL, and so counts as different.
  return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(),
                              static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace scancommit::win32
