// scancommit-setup.exe with a Task Scheduler that cannot be reached, for the refusal no test can
// provoke from outside: FAULTY_SETUP_CREATE_INSTANCE, when set, holds the HRESULT (decimal) that
// creating Task Scheduler's object fails with.

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "task_setup_win32.h"
#include "text_win32.h"

namespace {

HRESULT createInstanceError = S_OK;

HRESULT WINAPI createInstance(REFCLSID type, LPUNKNOWN outer, DWORD context, REFIID wanted,
                              LPVOID* object) {
  if (FAILED(createInstanceError)) {
    *object = nullptr;
    return createInstanceError;
  }
  return CoCreateInstance(type, outer, context, wanted, object);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t value[32];
  const DWORD length = GetEnvironmentVariableW(L"FAULTY_SETUP_CREATE_INSTANCE", value, 32);
  if (length > 0 && length < 32)
    createInstanceError = static_cast<HRESULT>(std::wcstoul(value, nullptr, 10));
  scancommit::win32::SetupSystem system;
  system.createInstance = &createInstance;
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index)
    arguments.push_back(scancommit::win32::toUtf8(argv[index]));
  return scancommit::win32::runTaskSetup(arguments, system);
}
