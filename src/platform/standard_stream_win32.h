#pragma once

// Writing a text to one of the program's standard streams. Win32 only.

#include <windows.h>

#include <string_view>

namespace scancommit::win32 {

// Writes `text` to `stream`, a standard output or error handle: on a console as UTF-16, so that
// every character shows whatever the console's code page, elsewhere (a file, a pipe) byte for
// byte. False when the handle is missing or the write failed.
bool writeStandardStream(HANDLE stream, std::string_view text);

}  // namespace scancommit::win32
