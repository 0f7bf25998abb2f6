// A child for the process tests: performs its arguments in order and reports on standard output.
//   out:TEXT   writes TEXT to standard output      err:TEXT  writes TEXT to standard error
//   cwd        writes the current directory        cmdline   writes its own command line
//   stdin      writes "eof" when standard input is at its end at once, "data" otherwise
//   handle:N   writes "open" when the handle value N is valid in this process, "closed" otherwise
//   big:N      writes N bytes (a repeating pattern) to standard output
//   exit:N     ends with exit code N (decimal; also above 2^31)
// Writes go straight to the handles, unbuffered, so the order between the streams is the order
// of the arguments.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void write(DWORD which, const std::string& text) {
  DWORD done = 0;
  WriteFile(GetStdHandle(which), text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

// Its own conversion, on purpose: the helper reports what it received (arguments, directory,
// command line) so that the tests check the program's conversions against an independent one.
std::string toUtf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1)
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int index = 1; index < argc; ++index) {
    const std::string argument = toUtf8(argv[index]);
    const auto colon = argument.find(':');
    const std::string verb = argument.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : argument.substr(colon + 1);
    if (verb == "out") {
      write(STD_OUTPUT_HANDLE, value);
    } else if (verb == "err") {
      write(STD_ERROR_HANDLE, value);
    } else if (verb == "cwd") {
      wchar_t directory[4096];
      GetCurrentDirectoryW(4096, directory);
      write(STD_OUTPUT_HANDLE, toUtf8(directory));
    } else if (verb == "cmdline") {
      write(STD_OUTPUT_HANDLE, toUtf8(GetCommandLineW()));
    } else if (verb == "stdin") {
      char byte;
      DWORD done = 0;
      const BOOL read = ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &done, nullptr);
      write(STD_OUTPUT_HANDLE, read && done == 1 ? "data" : "eof");
    } else if (verb == "handle") {
      const auto value64 = std::strtoull(value.c_str(), nullptr, 10);
      DWORD flags = 0;
      const BOOL open = GetHandleInformation(
          reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value64)), &flags);
      write(STD_OUTPUT_HANDLE, open ? "open" : "closed");
    } else if (verb == "big") {
      const auto size = std::strtoull(value.c_str(), nullptr, 10);
      std::string block;
      for (unsigned long long at = 0; at < size; ++at)
        block.push_back(static_cast<char>('a' + at % 26));
      write(STD_OUTPUT_HANDLE, block);
    } else if (verb == "exit") {
      ExitProcess(static_cast<UINT>(std::strtoull(value.c_str(), nullptr, 10)));
    }
  }
  return 0;
}
