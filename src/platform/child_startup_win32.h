#pragma once

// The pieces of starting a child that the backend of subprocess.h, the task launcher, the
// Windows benchmark's loop and their tests share. Win32 only.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

// The creation flag for a console program started by this process: none when this process has a
// console, which the child then shares; otherwise CREATE_NO_WINDOW, which gives the child a
// console without a window where the system would open a new console window for it.
DWORD consoleChildFlags();

// An inheritable handle on the null device for reading: a child's standard input that gives end
// of input at once. Invalid, with the last error set, when the device cannot be opened.
UniqueHandle openNullInput();

// Why `resolved`, a full path, cannot be a child's working directory because of its length;
// nullopt when it can.
std::optional<std::string> workingDirectoryTooLong(std::wstring_view resolved);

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

}  // namespace scancommit::win32
