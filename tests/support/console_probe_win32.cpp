// A child for the console tests, started through the backend like Git, so that it has a console
// of its own without a window. Performs its arguments in order and reports on standard output:
//   console    "console window" or "console no-window", or "no console"
//   prepare    runs the program's own start-up preparation, then writes the console's input mode,
//              the process's error mode and its error reporting flags ("none" where the system
//              cannot tell them): "input=HEX errors=HEX wer=HEX"
//   errors     writes the process's error mode, in hexadecimal
//   processes  writes how many processes are attached to its console
//   share      runs itself through the backend with "processes" and writes what that reports
//   log        points standard error at the console, writes entries through the backend's
//              standard-error writer and writes what the console's screen holds: the UTF-16 code
//              units of each row up to its last non-blank, in hexadecimal, rows ending in "|"
//   launch L   sets the console's output code page to 437, runs the command line L (the next
//              argument) with its standard error on the console, and writes the console's screen
//              as "log" does
// Started without arguments, it performs the verbs of the variable CONSOLE_PROBE (separated by
// blanks) instead, as the committer started by the launcher, which gets none.

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "subprocess.h"

namespace {

void report(const std::string& text) {
  DWORD done = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &done,
            nullptr);
}

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

void reportScreen(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(screen, &info)) {
    report("no screen");
    return;
  }
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, cells.data(), static_cast<DWORD>(cells.size()),
                                COORD{0, row}, &read);
    cells.resize(read);
    cells.erase(cells.find_last_not_of(L' ') + 1);
    std::string shown;
    for (const wchar_t unit : cells)
      shown += (shown.empty() ? "" : " ") + hex(unit);
    report(shown + "|");
  }
}

// Runs `line` with the console as its standard error, and waits for it.
void launch(std::wstring line) {
  SetConsoleOutputCP(437);
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  HANDLE screen =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = screen;
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &created)) {
    report("launch failed");
  } else {
    WaitForSingleObject(created.hProcess, INFINITE);
    CloseHandle(created.hProcess);
    CloseHandle(created.hThread);
    reportScreen(screen);
  }
  CloseHandle(screen);
}

// The verbs of CONSOLE_PROBE.
std::vector<std::wstring> verbsFromEnvironment() {
  std::vector<std::wstring> verbs;
  wchar_t value[256];
  const DWORD length = GetEnvironmentVariableW(L"CONSOLE_PROBE", value, 256);
  std::wstring_view rest(value, length < 256 ? length : 0);
  while (!rest.empty()) {
    const std::size_t blank = rest.find(L' ');
    verbs.emplace_back(rest.substr(0, blank));
    rest.remove_prefix(blank == std::wstring_view::npos ? rest.size() : blank + 1);
  }
  return verbs;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> verbs(argv + 1, argv + argc);
  if (verbs.empty())
    verbs = verbsFromEnvironment();
  for (std::size_t index = 0; index < verbs.size(); ++index) {
    const std::wstring_view verb = verbs[index];
    if (verb == L"console") {
      HANDLE output = openConsole(L"CONOUT$");
      if (output == INVALID_HANDLE_VALUE) {
        report("no console");
      } else {
        report(GetConsoleWindow() != nullptr ? "console window" : "console no-window");
        CloseHandle(output);
      }
    } else if (verb == L"prepare") {
      scancommit::platform::prepareProcess();
      HANDLE input = openConsole(L"CONIN$");
      DWORD mode = 0;
      GetConsoleMode(input, &mode);
      CloseHandle(input);
      // Looked up, as the program looks up WerSetFlags: mingw-w64's werapi.h does not compile.
      using GetFlags = HRESULT(WINAPI*)(HANDLE, DWORD*);
      const auto getFlags = reinterpret_cast<GetFlags>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WerGetFlags")));
      DWORD reporting = 0;
      const bool reportingKnown =
          getFlags != nullptr && SUCCEEDED(getFlags(GetCurrentProcess(), &reporting));
      report("input=" + hex(mode) + " errors=" + hex(GetErrorMode()) +
             " wer=" + (reportingKnown ? hex(reporting) : "none"));
    } else if (verb == L"processes") {
      DWORD processes[16];
      report(std::to_string(GetConsoleProcessList(processes, 16)));
    } else if (verb == L"share") {
      wchar_t self[MAX_PATH];
      const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
      const std::string path(self, self + length);  // the test directory's name is ASCII
      report(scancommit::platform::runChild(path, {"git", "processes"}, ".").output.str());
    } else if (verb == L"errors") {
      report(hex(GetErrorMode()));
    } else if (verb == L"log") {
      HANDLE screen = openConsole(L"CONOUT$");
      SetStdHandle(STD_ERROR_HANDLE, screen);
      const std::string_view first[] = {"09:07:02.004051 ", "R\xC3\xA9po \xF0\x9D\x84\x9E b\xFF",
                                        "\n"};
      const std::string_view second[] = {"09:07:03.000000 ", "\xE6\xBC\xA2\n"};
      if (!scancommit::platform::writeStandardError(first) ||
          !scancommit::platform::writeStandardError(second)) {
        report("write failed");
      }
      reportScreen(screen);
    } else if (verb == L"launch" && index + 1 < verbs.size()) {
      launch(verbs[++index]);
    }
  }
  return 0;
}
