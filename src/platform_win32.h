#pragma once

// Pieces of the Win32 backend that both of its files use and that its tests reach directly.
// Included only by *_win32.cpp files and the Windows-only tests.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace scancommit::win32 {

// UTF-8 and UTF-16 conversions. Invalid sequences become U+FFFD, so every text converts.
std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// The system's message for an error code, without trailing line breaks. Codes without a message
// give "system error N".
std::string systemText(DWORD code);

// The wall-clock reading of the UTC instant `instant` in the configured time zone, with the offset
// in force at that instant (daylight saving included); UTC when no zone can be determined.
platform::LocalTime localTimeAt(const FILETIME& instant);

// Removes every CR and LF at the end of `text`.
std::wstring withoutTrailingLineBreaks(std::wstring text);

// Owns a kernel handle and closes it when it goes. Both "no handle" values (null and
// INVALID_HANDLE_VALUE) count as empty, since the API uses one or the other depending on the call.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other)
      reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void reset(HANDLE handle = nullptr) {
    if (valid())
      CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// Quotes one command-line item so that the usual parser of a command line (the C runtime's,
// CommandLineToArgvW) gives it back unchanged: no quotes when it needs none, otherwise enclosed
// in double quotes with each quote escaped and the backslashes before a quote doubled.
std::wstring quoteArgument(std::wstring_view item);

// The command line for `items` (items[0] is the program name): the quoted items joined by single
// blanks. The program name is only enclosed in quotes when it holds a blank or tab, since the
// parser reads the first item up to the closing quote without any escapes.
std::wstring commandLine(const std::vector<std::wstring>& items);

// Whether `path` ends in .bat or .cmd, in any case: such a file is run by the command interpreter.
bool isBatchFile(std::wstring_view path);

// The command line that makes the command interpreter run the batch file `batchPath` itself, and
// no other file of the same name, with items[1..] as its arguments:
//   cmd.exe /d /v:off /s /c ""C:\dir\git.bat" status -s"
// /s makes the interpreter strip exactly the outer pair of quotes, so the path stays quoted and is
// never looked up by name. nullopt when an argument holds a character that the interpreter would
// expand or act on even inside quotes (%, ", CR, LF, NUL): such an argument cannot be passed.
std::optional<std::wstring> batchCommandLine(std::wstring_view batchPath,
                                             const std::vector<std::wstring>& items);

}  // namespace scancommit::win32
