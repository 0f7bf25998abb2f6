#pragma once

// Pieces of the Win32 code that more than one of its files use (the backend's two files and the
// task launcher) and that its tests reach directly. Included only by *_win32.cpp files and the
// Windows-only tests.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "subprocess.h"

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

// The creation flag for a console program started by this process: none when this process has a
// console, which the child then shares; otherwise CREATE_NO_WINDOW, which gives the child a
// console without a window where the system would open a new console window for it.
DWORD consoleChildFlags();

// No system dialog may wait for a click that never comes in a program that runs unattended: for a
// missing drive or disk or a file that cannot be opened, the call fails instead; children inherit
// that. A crash is left to Windows Error Reporting, which keeps its report and dump, with its
// dialog switched off for this process (that setting is not inherited).
void setUnattendedErrorMode();

// An inheritable handle on the null device for reading: a child's standard input that gives end
// of input at once. Invalid, with the last error set, when the device cannot be opened.
UniqueHandle openNullInput();

// What CreateProcessW needs to give a child `input` as its standard input and `output` as both
// its standard output and its standard error, with a handle list that lets the child inherit
// these handles and no other, whatever else the program holds inheritable. Both handles must be
// inheritable and stay open until the child is created; create the child with
// EXTENDED_STARTUPINFO_PRESENT and handle inheritance on.
class ChildStartupInfo {
 public:
  ChildStartupInfo() = default;
  ChildStartupInfo(const ChildStartupInfo&) = delete;
  ChildStartupInfo& operator=(const ChildStartupInfo&) = delete;

  // False with the last error set when the handle list cannot be made. The attribute list has room
  // for `moreAttributes` more, which the caller adds to attributeList().
  bool prepare(HANDLE input, HANDLE output, DWORD moreAttributes = 0);
  STARTUPINFOW* get() { return &startup_.StartupInfo; }
  LPPROC_THREAD_ATTRIBUTE_LIST attributeList() { return attributeList_.get(); }

 private:
  // The attribute list refers to this array until the list is deleted, so the array is declared
  // first and goes last.
  HANDLE inherited_[2] = {};
  AttributeList attributeList_;
  STARTUPINFOEXW startup_{};
};

// Why `resolved`, a full path, cannot be a child's working directory because of its length;
// nullopt when it can.
std::optional<std::string> workingDirectoryTooLong(std::wstring_view resolved);

// Reads a started child's output from `pipeReader` to its end, then waits for the child and reads
// its exit code. A failed read closes the read end before the wait, so that a child still writing
// gets a broken pipe instead of blocking forever; a failed read or wait is the run's failure.
platform::ChildRun collectChild(UniqueHandle pipeReader, const UniqueHandle& process);

}  // namespace scancommit::win32
