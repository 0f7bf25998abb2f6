#include "quick_edit_win32.h"

#include <windows.h>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

void switchQuickEditOff() {
  // The console's input, whatever standard input is: the program never reads it.
  const UniqueHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!input.valid())
    return;  // no console
  DWORD mode = 0;
  if (!GetConsoleMode(input.get(), &mode) || (mode & ENABLE_QUICK_EDIT_MODE) == 0)
    return;
  // ENABLE_EXTENDED_FLAGS makes the console take the QuickEdit bit from this call. A refusal
  // leaves the console as it was; there is nothing else to do about it.
  SetConsoleMode(input.get(), (mode | ENABLE_EXTENDED_FLAGS) & ~ENABLE_QUICK_EDIT_MODE);
}

}  // namespace scancommit::win32
