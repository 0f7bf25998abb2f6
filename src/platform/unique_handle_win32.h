#pragma once

// Pieces of the Win32 code that more than one of its files use (the backend's two files and the
// task launcher) and that its tests reach directly: texts, time, handles. The pieces of starting a
// child are in subprocess_win32.h. Included only by Windows-only files.

#include <windows.h>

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
// in force at that instant (daylight saving included, unless the user switched its automatic
// adjustment off); UTC when no zone can be determined.
platform::LocalTime localTimeAt(const FILETIME& instant);

// The same in the zone `zone` describes; UTC when `zone` is null.
platform::LocalTime localTimeAt(const FILETIME& instant, const DYNAMIC_TIME_ZONE_INFORMATION* zone);

// The full form of a path, resolved against the program's own current directory; nullopt with the
// last error set when the system cannot resolve it.
std::optional<std::wstring> fullPath(const std::wstring& path);

// The folder of this program's executable, without a trailing separator; nullopt with the last
// error set when the system cannot tell.
std::optional<std::wstring> ownProgramFolder();

// Writes `text` to standard output as writeStandardError writes to standard error: on a console as
// UTF-16, so that every character shows, elsewhere byte for byte. False when the write failed.
bool writeStandardOutput(std::string_view text);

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

// Owns an initialised thread attribute list and the memory behind it: the list that names the
// handles a child may inherit.
class AttributeList {
 public:
  AttributeList() = default;
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  ~AttributeList() {
    if (initialised_)
      DeleteProcThreadAttributeList(get());
  }

  // Room for `count` attributes; false with the last error set when the system refuses.
  bool initialise(DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_.resize(size);
    if (!InitializeProcThreadAttributeList(get(), count, 0, &size))
      return false;
    initialised_ = true;
    return true;
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<unsigned char> storage_;
  bool initialised_ = false;
};

// No system dialog may wait for a click that never comes in a program that runs unattended: for a
// missing drive or disk or a file that cannot be opened, the call fails instead; children inherit
// that. A crash is left to Windows Error Reporting, which keeps its report and dump, with its
// dialog switched off for this process (that setting is not inherited).
void setUnattendedErrorMode();

}  // namespace scancommit::win32
