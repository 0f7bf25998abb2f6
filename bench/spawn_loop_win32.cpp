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

#include "child_startup_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"

namespace {

using scancommit::win32::UniqueHandle;

// Runs `program` once with the command line `line` in `directory`, its output read and dropped.
// False, with a message, when it could not start or exited non-zero.
bool runOnce(const std::wstring& program, const std::wstring& line, const wchar_t* directory,
             DWORD flags, long run) {
  // Only the child's two ends are inheritable; the loop has one thread, so no other child can
  // take them by accident.
  const UniqueHandle nullInput = scancommit::win32::openNullInput();
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  const bool piped = CreatePipe(&readEnd, &writeEnd, &inheritable, 0);
  UniqueHandle pipeReader(readEnd);
  UniqueHandle pipeWriter(writeEnd);
  if (!nullInput.valid() || !piped ||
      !SetHandleInformation(pipeReader.get(), HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "spawn_loop_win32: NUL or pipe: error %lu\n", GetLastError());
    return false;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullInput.get();
  startup.hStdOutput = pipeWriter.get();
  startup.hStdError = pipeWriter.get();
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');
  PROCESS_INFORMATION created{};
  const BOOL started = CreateProcessW(program.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE,
                                      flags, nullptr, directory, &startup, &created);
  const DWORD createError = GetLastError();
  // The child holds its own copy of the write end now; ours must go, or the pipe never ends.
  pipeWriter.reset();
  if (!started) {
    std::fprintf(stderr, "spawn_loop_win32: run %ld: CreateProcessW: error %lu\n", run,
                 createError);
    return false;
  }
  const UniqueHandle process(created.hProcess);
  UniqueHandle(created.hThread).reset();

  static char buffer[64 * 1024];
  DWORD got = 0;
  while (ReadFile(pipeReader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  DWORD exitCode = 1;
  const bool ended = WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(process.get(), &exitCode);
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
    flags = scancommit::win32::consoleChildFlags();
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
    items.push_back(scancommit::win32::toUtf8(argv[i]));
  }
  const std::wstring line = scancommit::win32::toWide(scancommit::windowsCommandLine(items));

  for (long i = 0; i < count; ++i) {
    if (!runOnce(program, line, directory, flags, i + 1)) {
      return 1;
    }
  }
  return 0;
}
