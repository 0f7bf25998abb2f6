#include "standard_stream_win32.h"

#include <algorithm>
#include <string>

#include "utf16.h"

namespace scancommit::win32 {

namespace {

// The console allocates room for each call's text, and a call of millions of characters can fail
// for want of it (ERROR_NOT_ENOUGH_MEMORY), losing the whole text; so a long text goes out in
// pieces, never between the halves of a surrogate pair.
bool writeConsole(HANDLE console, std::string_view text) {
  // The pieces are unit-tested (writeUtf16InPieces); a limit set too high fails only on a real
  // Windows console: Wine's does not run out of room for a long call.
  constexpr std::size_t kLargestConsoleWrite = 16384;
  return writeUtf16InPieces(
      utf16FromUtf8(text), kLargestConsoleWrite, [console](std::u16string_view piece) {
        const std::wstring units(piece.begin(), piece.end());
        DWORD done = 0;
        if (!WriteConsoleW(console, units.data(), static_cast<DWORD>(units.size()), &done,
                           nullptr)) {
          return std::size_t{0};
        }
        return static_cast<std::size_t>(done);
      });
}

// Files and pipes get the text's exact bytes.
bool writeBytes(HANDLE file, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    constexpr std::size_t kLargestWrite = 1u << 30;
    const DWORD request = static_cast<DWORD>(std::min(text.size() - written, kLargestWrite));
    DWORD done = 0;
    if (!WriteFile(file, text.data() + written, request, &done, nullptr) || done == 0) {
      return false;
    }
    written += done;
  }
  return true;
}

}  // namespace

bool writeStandardStream(HANDLE stream, std::string_view text) {
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    return false;
  DWORD consoleMode = 0;
  if (GetConsoleMode(stream, &consoleMode))
    return writeConsole(stream, text);
  return writeBytes(stream, text);
}

}  // namespace scancommit::win32
