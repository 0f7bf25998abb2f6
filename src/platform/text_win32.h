#pragma once

// Texts between the program and the system: UTF-8 and UTF-16, the system's messages, names
// compared as Windows compares them. Win32 only.

#include <windows.h>

#include <string>
#include <string_view>

namespace scancommit::win32 {

// UTF-8 and UTF-16 conversions. Invalid sequences become U+FFFD, so every text converts.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// The system's message for an error code, without trailing line breaks. Codes without a message
// give "system error N".
std::string systemText(DWORD code);

// Removes every CR and LF at the end of `text`.
std::wstring withoutTrailingLineBreaks(std::wstring text);

// `text` in upper case by the invariant locale's rule, for every letter that has one (the one case
// folding of names that the program compares); as it is where the system cannot map it.
std::wstring invariantUpperCase(const std::wstring& text);

// Whether two paths, or path prefixes, name the same file as Windows compares names: without
// regard to case, in every script.
bool samePath(std::wstring_view left, std::wstring_view right);

}  // namespace scancommit::win32
