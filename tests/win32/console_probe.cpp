// A child for the console tests, started through the backend like Git, so that it has a console
// of its own without a window. Performs its arguments in order and reports on standard output:
//   console    "console window" or "console no-window", or "no console"
//   prepare    runs the program's own start-up preparation, then writes the console's input mode
//              and the process's error mode: "input=HEX errors=HEX"
//   errors     writes the process's error mode, in hexadecimal
//   processes  writes how many processes are attached to its console
//   share      runs itself through the backend with "processes" and writes what that reports
//   log        points standard error at the console, writes entries through the backend's
//              standard-error writer and writes what the console's screen holds: the UTF-16 code
//              units of each row up to its last non-blank, in hexadecimal, rows ending in "|"

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int index = 1; index < argc; ++index) {
    const std::wstring_view verb = argv[index];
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
      report("input=" + hex(mode) + " errors=" + hex(GetErrorMode()));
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
    }
  }
  return 0;
}
