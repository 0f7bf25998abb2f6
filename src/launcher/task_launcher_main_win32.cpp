// The entry of scancommit-task.exe.

#include <string>
#include <vector>

#include "task_launcher_win32.h"
#include "text_win32.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  // Starts at 1 because argv[0] holds the program's name, while readTaskArguments takes its first
  // element for the repository.
  for (int index = 1; index < argc; ++index)
    arguments.push_back(scancommit::win32::toUtf8(argv[index]));
  return scancommit::win32::runTaskLauncher(arguments, scancommit::win32::LauncherSystem{});
}
