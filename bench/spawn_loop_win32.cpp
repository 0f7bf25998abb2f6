// The cheapest way to run a Windows program COUNT times and collect its output: a loop of
// CreateProcessW, standard input on NUL, standard output and standard error on one pipe that is
// read to its end and dropped, then a wait. The Windows counterpart of spawn_loop: the benchmark
// under Wine compares scancommit.exe's passes against this loop.
//
// Usage: spawn_loop_win32 [--no-window] COUNT DIRECTORY PROGRAM [ARGUMENT...]
// PROGRAM is run as given (a full path: no search), in DIRECTORY. Exits 1 if a run fails to start
// or ends with a non-zero exit code.
//
// --no-window: when the loop has no console, each run gets a console without a window
// (CREATE_NO_WINDOW), as scancommit does: a console program started without that by a program
// without a console opens a console window of its own on Windows. The new console is a process
// of its own (conhost.exe), on Windows and under Wine. Without the option the runs get no flags.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "utf16.h"
#include "windows_command_line.h"

namespace {

std::string utf8FromWide(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) {
    return {};
  }
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

// Runs `program` once with the command line `line` in `directory`, its output read and dropped.
// False, with a message, when it could not start or exited non-zero.
bool runOnce(const std::wstring& program, const std::wstring& line, const wchar_t* directory,
             DWORD flags, long run) {
  // Only the child's two ends are inheritable; the loop has one thread, so no other child can
  // take them by accident.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nullInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, OPEN_EXISTING, 0, nullptr);
  if (nullInput == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "spawn_loop_win32: NUL: error %lu\n", GetLastError());
    return false;
  }
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0) ||
      !SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "spawn_loop_win32: pipe: error %lu\n", GetLastError());
    CloseHandle(nullInput);
    return false;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullInput;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');
  PROCESS_INFORMATION created{};
  const BOOL started = CreateProcessW(program.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE,
                                      flags, nullptr, directory, &startup, &created);
  const DWORD createError = GetLastError();
  CloseHandle(writeEnd);
  CloseHandle(nullInput);
  if (!started) {
    CloseHandle(readEnd);
    std::fprintf(stderr, "spawn_loop_win32: run %ld: CreateProcessW: error %lu\n", run,
                 createError);
    return false;
  }
  CloseHandle(created.hThread);

  static char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  CloseHandle(readEnd);
  DWORD exitCode = 1;
  const bool ended = WaitForSingleObject(created.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(created.hProcess, &exitCode);
  CloseHandle(created.hProcess);
  if (!ended || exitCode != 0) {
    std::fprintf(stderr, "spawn_loop_win32: run %ld failed (exit code %lu)\n", run, exitCode);
    return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD flags = 0;
  int next = 1;
  if (next < argc && std::wcscmp(argv[next], L"--no-window") == 0) {
    // GetConsoleCP fails without a console.
    flags = GetConsoleCP() != 0 ? 0 : CREATE_NO_WINDOW;
    ++next;
  }
  if (argc - next < 3) {
    std::fprintf(stderr,
                 "usage: spawn_loop_win32 [--no-window] COUNT DIRECTORY PROGRAM "
                 "[ARGUMENT...]\n");
    return 2;
  }
  const long count = std::wcstol(argv[next], nullptr, 10);
  const wchar_t* directory = argv[next + 1];
  const std::wstring program = argv[next + 2];
  std::vector<std::string> items;
  for (int i = next + 2; i < argc; ++i) {
    items.push_back(utf8FromWide(argv[i]));
  }
  const std::u16string line16 = scancommit::utf16FromUtf8(scancommit::windowsCommandLine(items));
  const std::wstring line(line16.begin(), line16.end());

  for (long i = 0; i < count; ++i) {
    if (!runOnce(program, line, directory, flags, i + 1)) {
      return 1;
    }
  }
  return 0;
}
