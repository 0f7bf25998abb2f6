#include <windows.h>

#include "wine.h"

namespace scancommit::testing {

// Wine's ntdll exports its version; Windows' does not.
bool underWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace scancommit::testing
