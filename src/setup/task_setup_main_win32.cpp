// The entry of scancommit-setup.exe.

#include <string>
#include <vector>

#include "task_setup_win32.h"
#include "text_win32.h"

// Converts each argument after the program's name to UTF-8 and returns the result of runTaskSetup
// as the exit code.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index)
    arguments.push_back(scancommit::win32::toUtf8(argv[index]));
  return scancommit::win32::runTaskSetup(arguments, scancommit::win32::SetupSystem{});
}
