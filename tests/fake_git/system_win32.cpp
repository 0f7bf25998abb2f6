/*
 * Carries out the fake client's actions and probes with the wide Windows API, converting between
 * UTF-8 and UTF-16 at each border. There is no fork here, so startLingeringChild starts this same
 * program again with a marker argument and passes the text in an environment variable. The new
 * process recognises itself in runAsLingeringChild, which therefore has to be asked before
 * anything else is done with the arguments. Signals have no counterpart, so their probes give
 * fixed answers and killSelf simply terminates.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include "system.h"

namespace fakegit::sys {
namespace {

// Written by startLingeringChild and looked for by runAsLingeringChild.
constexpr const char* kLingerMarker = "--fake-git-linger";

// UTF-8 and UTF-16 conversions of its own, on purpose: the fake records the arguments and the
// environment it received, which the tests compare with what the program should have passed; with
// the program's converters a fault in them would show on both sides and pass unseen.
std::wstring wide(std::string_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty())
    return {};
  // The first call only measures and the second one fills. As the length is passed explicitly, no
  // terminating zero is counted.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The reverse of `wide`, with the same measuring call before the filling one.
std::string narrow(std::wstring_view text) {
  if (text.empty())
    return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

void writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, which a larger size would not fit; pieces of at most 65536
    // bytes stay well within it.
    DWORD chunk = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
      return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

// Ignores argv, whose narrow text depends on the code page and may have lost characters, and
// splits the wide command line anew.
std::vector<std::string> arguments(int, char**) {
  int count = 0;
  LPWSTR* items = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.push_back(narrow(items[i]));
  ::LocalFree(items);
  return out;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  std::wstring key = wide(name);
  DWORD size = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) {
    // Only this error means that the variable is unset; otherwise a size of zero is taken as an
    // empty value.
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
      return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  // The measured size includes the terminating zero, but this result does not: for "abc" they are
  // 4 and 3. The resize cuts the zero off.
  DWORD n = ::GetEnvironmentVariableW(key.c_str(), value.data(), size);
  value.resize(n);
  return narrow(value);
}

void write(Stream stream, std::string_view bytes) {
  writeAll(::GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE), bytes);
}

void sleepMilliseconds(std::uint64_t milliseconds) {
  while (milliseconds > 0) {
    // Sleep takes 32 bits and reads the highest value as forever, so long waits are split into
    // pieces below it.
    DWORD chunk = milliseconds > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(milliseconds);
    ::Sleep(chunk);
    milliseconds -= chunk;
  }
}

void exitWith(std::uint64_t code) {
  ::ExitProcess(static_cast<UINT>(code));
}

// The signal is not looked at: "k:TERM" and a bare "k" both end with code 1, and the caller never
// gets false.
bool killSelf(const std::string&) {
  ::TerminateProcess(::GetCurrentProcess(), 1);
  ::ExitProcess(1);
}

std::string currentDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring buffer(size, L'\0');
  // As with the environment, the size asked for counts the terminating zero and the length
  // returned does not.
  DWORD n = ::GetCurrentDirectoryW(size, buffer.data());
  buffer.resize(n);
  return narrow(buffer);
}

std::string standardInputState() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE)
    return "closed";
  // Only a pipe can be peeked at. This finds an open but silent one before the read below would
  // block on it.
  if (::GetFileType(input) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
      // A broken pipe means that the writing end is closed and nothing is left, which is the
      // normal end of input.
      return ::GetLastError() == ERROR_BROKEN_PIPE ? "eof" : "error";
    }
    if (available == 0)
      return "pending";
  }
  char byte;
  DWORD read = 0;
  if (!::ReadFile(input, &byte, 1, &read, nullptr)) {
    return ::GetLastError() == ERROR_BROKEN_PIPE ? "eof" : "error";
  }
  // A read that succeeds with no bytes is the end of a file. Otherwise one byte has been taken
  // from the input.
  return read == 0 ? "eof" : "data";
}

std::string openDescriptors() {
  return "n/a";
}
std::string ignoredSignals() {
  return "";
}
std::string blockedSignals() {
  return "";
}

bool appendToFile(const std::string& path, std::string_view bytes) {
  // With append access alone, each write goes to the end of the file, and the sharing flags let
  // other processes have it open meanwhile.
  HANDLE file = ::CreateFileW(wide(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  writeAll(file, bytes);
  ::CloseHandle(file);
  return true;
}

bool removeFile(const std::string& path) {
  return ::DeleteFileW(wide(path).c_str()) != 0;
}

bool createFile(const std::string& path) {
  HANDLE file =
      ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  ::CloseHandle(file);
  return true;
}

bool fileExists(const std::string& path) {
  // A folder has attributes too, so it counts as existing.
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool startLingeringChild(std::uint64_t milliseconds, const std::string& text) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // A result as large as the buffer means that the path was cut off, so the buffer is doubled
    // and the call repeated.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  // The text travels in the environment, which needs no quoting.
  ::SetEnvironmentVariableW(L"FAKE_GIT_LINGER_TEXT", wide(text).c_str());
  // Gives exactly the three arguments that runAsLingeringChild expects. The first is just a name,
  // since the program to start is passed separately.
  std::wstring commandLine = L"git " + wide(kLingerMarker) + L" " + std::to_wstring(milliseconds);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // The child gets no standard input and so does not hold ours open.
  startup.hStdInput = nullptr;
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // Handles must be inheritable by the child (TRUE) for the output streams to reach it. The null
  // environment hands on a copy of ours, so the text has to be set before this call and can be
  // removed right after it.
  BOOL ok = ::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process);
  ::SetEnvironmentVariableW(L"FAKE_GIT_LINGER_TEXT", nullptr);
  // Closing the two handles further down does not end the child; it only gives up our hold on it.
  if (!ok)
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

bool runAsLingeringChild(const std::vector<std::string>& arguments) {
  if (arguments.size() != 3 || arguments[1] != kLingerMarker)
    return false;
  std::uint64_t milliseconds = 0;
  // The digits come from to_wstring in startLingeringChild, so they are not checked again.
  for (char c : arguments[2])
    milliseconds = milliseconds * 10 + static_cast<std::uint64_t>(c - '0');
  sleepMilliseconds(milliseconds);
  write(Stream::Output, environmentVariable("FAKE_GIT_LINGER_TEXT").value_or(""));
  return true;
}

}  // namespace fakegit::sys
