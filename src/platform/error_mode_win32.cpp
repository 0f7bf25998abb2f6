#include "error_mode_win32.h"

#include <windows.h>

namespace scancommit::win32 {

void setUnattendedErrorMode() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // mingw-w64's werapi.h does not compile (it uses types it never declares), so WerSetFlags,
  // which KERNEL32.dll has from Windows Vista on, is looked up there, and its flag
  // WER_FAULT_REPORTING_NO_UI written out. A missing function or a refusal leaves the system's
  // own choice of dialog; there is nothing else to do about it.
  using SetFlags = HRESULT(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr)
    return;
  const auto setFlags =
      reinterpret_cast<SetFlags>(reinterpret_cast<void*>(GetProcAddress(kernel, "WerSetFlags")));
  // Wine's WerSetFlags keeps nothing and its WerGetFlags answers E_NOTIMPL, so the start-up test
  // cannot read the flag back there: only a real Windows shows a wrong value.
  constexpr DWORD kFaultReportingNoUi = 0x20;
  if (setFlags != nullptr)
    setFlags(kFaultReportingNoUi);
}

}  // namespace scancommit::win32
