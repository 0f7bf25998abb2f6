#pragma once

// Owners of COM's objects, strings and per-thread set-up, for the Task Scheduler API. Win32 only.

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "text_win32.h"

namespace scancommit::win32 {

// Owns one reference to a COM object.
template <typename Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ComPointer(ComPointer&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPointer& operator=(ComPointer&&) = delete;
  ~ComPointer() { reset(); }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  // Where a call puts a new reference; the old one is released first.
  Interface** out() {
    reset();
    return &pointer_;
  }
  void reset() {
    if (pointer_ != nullptr)
      pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  Interface* pointer_ = nullptr;
};

// Owns a BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::wstring& text)
      : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(text_); }

  BSTR get() const { return text_; }
  BSTR* out() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  std::string utf8() const {
    return text_ == nullptr ? std::string() : toUtf8(std::wstring_view(text_, SysStringLen(text_)));
  }

 private:
  BSTR text_ = nullptr;
};

// COM on this thread for as long as it lives.
class ComSession {
 public:
  ComSession() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComSession(const ComSession&) = delete;
  ComSession& operator=(const ComSession&) = delete;
  ~ComSession() {
    if (SUCCEEDED(result_))
      CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace scancommit::win32
