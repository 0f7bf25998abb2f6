#pragma once

// Win32 only: the pieces of starting a child and collecting its output that the backend of
// subprocess.h (subprocess_win32.cpp, which defines them), the task launcher, the Windows
// benchmark's loop and their tests share.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform_win32.h"
#include "subprocess.h"

namespace scancommit::win32 {

// The creation flag for a console program started by this process: none when this process has a
// console, which the child then shares; otherwise CREATE_NO_WINDOW, which gives the child a
// console without a window where the system would open a new console window for it.
DWORD consoleChildFlags();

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

// Whether a child that ended with `exitCode` was ended by an exception (a crash) or terminated
// by the system, which gives it no chance to tidy up: ChildEnd::abnormal.
bool endedByExceptionOrTermination(DWORD exitCode);

// Reads a started child's output from `pipeReader` to its end, then waits for the child and reads
// its exit code. A failed read closes the read end before the wait, so that a child still writing
// gets a broken pipe instead of blocking forever; a failed read or wait is the run's failure.
platform::ChildRun collectChild(UniqueHandle pipeReader, const UniqueHandle& process);

}  // namespace scancommit::win32
