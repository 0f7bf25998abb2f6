// The Win32 backend of platform.h, and the helpers of platform_win32.h.

#include "platform.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform_win32.h"
#include "utf16.h"

namespace scancommit::win32 {

std::wstring toWide(std::string_view utf8) {
  const std::u16string utf16 = utf16FromUtf8(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string toUtf8(std::wstring_view utf16) {
  if (utf16.empty())
    return {};
  const int inputSize = static_cast<int>(std::min<std::size_t>(utf16.size(), INT_MAX));
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inputSize, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), inputSize, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::wstring withoutTrailingLineBreaks(std::wstring text) {
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n'))
    text.pop_back();
  return text;
}

std::string systemText(DWORD code) {
  // Owns the buffer that FormatMessageW allocates.
  struct LocalBuffer {
    wchar_t* text = nullptr;
    ~LocalBuffer() {
      if (text != nullptr)
        LocalFree(text);
    }
  } buffer;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
  if (length == 0 || buffer.text == nullptr)
    return "system error " + std::to_string(code);
  std::string text = toUtf8(withoutTrailingLineBreaks(std::wstring(buffer.text, length)));
  if (text.empty())
    return "system error " + std::to_string(code);
  return text;
}

namespace {

// 100-nanosecond ticks of a FILETIME as one number.
std::uint64_t ticksOf(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr std::int64_t kTicksPerSecond = 10'000'000;

}  // namespace

platform::LocalTime localTimeAt(const FILETIME& instant) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
    return localTimeAt(instant, nullptr);
  return localTimeAt(instant, &zone);
}

platform::LocalTime localTimeAt(const FILETIME& instant,
                                const DYNAMIC_TIME_ZONE_INFORMATION* zone) {
  const std::uint64_t utcTicks = ticksOf(instant);

  SYSTEMTIME utc{};
  if (!FileTimeToSystemTime(&instant, &utc))
    return platform::LocalTime{};

  // The zone's rules for the year of this instant give the offset in force at this instant,
  // daylight saving included. (SystemTimeToTzSpecificLocalTimeEx would do the same in one call,
  // but Wine lacks it.) With "adjust for daylight saving time automatically" switched off the
  // system keeps standard time all year, which the rules for the year would not know: the zone
  // is then its standard time alone. Without a zone the time stays UTC.
  SYSTEMTIME local = utc;
  TIME_ZONE_INFORMATION rules{};
  bool converted = false;
  if (zone != nullptr && zone->DynamicDaylightTimeDisabled) {
    // No change dates: the bias alone applies, as in the system's own reading of such a zone.
    rules.Bias = zone->Bias;
    converted = SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
  } else if (zone != nullptr) {
    DYNAMIC_TIME_ZONE_INFORMATION named = *zone;  // the call takes a pointer to non-const
    converted = GetTimeZoneInformationForYear(utc.wYear, &named, &rules) &&
                SystemTimeToTzSpecificLocalTime(&rules, &utc, &local);
  }
  if (!converted)
    local = utc;

  // The offset is the difference between the local and the universal reading of the same
  // instant. SYSTEMTIME holds milliseconds, so both sides are compared at that resolution; the
  // offset of any zone is a whole number of seconds.
  FILETIME localAsFileTime;
  std::int64_t offsetSeconds = 0;
  FILETIME utcAsFileTime;
  if (SystemTimeToFileTime(&local, &localAsFileTime) &&
      SystemTimeToFileTime(&utc, &utcAsFileTime)) {
    const std::int64_t difference = static_cast<std::int64_t>(ticksOf(localAsFileTime)) -
                                    static_cast<std::int64_t>(ticksOf(utcAsFileTime));
    offsetSeconds = difference / kTicksPerSecond;
  } else {
    local = utc;
  }

  platform::LocalTime result;
  result.year = local.wYear;
  result.month = local.wMonth;
  result.day = local.wDay;
  result.hour = local.wHour;
  result.minute = local.wMinute;
  result.second = local.wSecond;
  // The fraction of the second is the same in every zone; cut it from the precise reading.
  result.microsecond = static_cast<int>((utcTicks % kTicksPerSecond) / 10);
  result.utcOffsetSeconds = static_cast<int>(offsetSeconds);
  return result;
}

std::optional<std::wstring> fullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    buffer.resize(length);
  }
}

std::optional<std::wstring> ownProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::nullopt;
    if (length < buffer.size()) {
      const std::wstring path(buffer.data(), length);
      const std::size_t separator = path.find_last_of(L"\\/");
      return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
    }
    buffer.resize(buffer.size() * 2);
  }
}

void setUnattendedErrorMode() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // mingw-w64's werapi.h does not compile (it uses types it never declares), so WerSetFlags,
  // which KERNEL32.dll has from Windows Vista on, is looked up there, and its flag
  // WER_FAULT_REPORTING_NO_UI written out. A missing function or a refusal leaves the system's
  // own choice of dialog; there is nothing else to do about it.
  using SetFlags = HRESULT(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr)
    return;
  const auto setFlags =
      reinterpret_cast<SetFlags>(reinterpret_cast<void*>(GetProcAddress(kernel, "WerSetFlags")));
  // Wine's WerSetFlags keeps nothing and its WerGetFlags answers E_NOTIMPL, so the start-up test
  // cannot read the flag back there: only a real Windows shows a wrong value.
  constexpr DWORD kFaultReportingNoUi = 0x20;
  if (setFlags != nullptr)
    setFlags(kFaultReportingNoUi);
}

}  // namespace scancommit::win32

namespace scancommit::platform {

using namespace scancommit::win32;

namespace {

// QuickEdit lets a click in the console window start a selection, and while a selection is open
// the console holds every write, so one stray click would stop the committer at its next log
// entry until somebody presses a key. Switched off for the console the program runs in; every
// other input setting stays. The console keeps the setting after the program has ended (the
// program ends only from outside, with no chance to restore it).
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

}  // namespace

// A write to a closed or missing standard-error handle fails without raising anything, and no
// handle can be "reused" as a standard stream the way a POSIX descriptor can. No console control
// handler is installed, so interrupt, close, log-off and shutdown end the process by the system's
// default action.
void prepareProcess() {
  setUnattendedErrorMode();
  switchQuickEditOff();
}

std::optional<std::string> environmentVariable(std::string_view name) {
  const std::wstring wideName = toWide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // An empty value also returns 0, without touching the last error; clear it first to tell
    // present-but-empty from absent.
    SetLastError(ERROR_SUCCESS);
    const DWORD result =
        GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (result == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
        return std::nullopt;
      return std::string();
    }
    // Too small: the result is the size needed, terminator included. The value may grow between
    // two calls only through another thread, which this program does not have; loop regardless.
    if (result >= buffer.size()) {
      buffer.resize(result);
      continue;
    }
    return toUtf8(std::wstring_view(buffer.data(), result));
  }
}

std::optional<std::string> removeEnvironmentVariable(std::string_view name) {
  const std::wstring wideName = toWide(name);
  // Names are matched without regard to case, and a parent may have passed two spellings of one
  // name ("GIT_DIR" and "git_dir"), each of which a child would read: each call takes out one.
  // The bound only guards against a system that reports success and keeps the variable.
  constexpr int kMostSpellings = 64;
  for (int removed = 0; removed < kMostSpellings && environmentVariable(name); ++removed) {
    if (!SetEnvironmentVariableW(wideName.c_str(), nullptr))
      return systemText(GetLastError());
  }
  if (environmentVariable(name))
    return std::string("the variable is still there after it was removed");
  return std::nullopt;
}

PathRules pathRules() {
  return windowsPathRules();
}

LocalTime localNow() {
  FILETIME utcNow;
  GetSystemTimePreciseAsFileTime(&utcNow);
  return localTimeAt(utcNow);
}

namespace {

// Nanoseconds on the performance counter since `start`, saturating at the largest value.
std::int64_t nanosecondsSince(const LARGE_INTEGER& start, const LARGE_INTEGER& frequency) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::int64_t ticks = now.QuadPart - start.QuadPart;
  const std::int64_t seconds = ticks / frequency.QuadPart;
  const std::int64_t rest = ticks % frequency.QuadPart;
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  if (seconds >= std::numeric_limits<std::int64_t>::max() / kNanosecondsPerSecond) {
    return std::numeric_limits<std::int64_t>::max();
  }
  // rest < frequency, which is far below 2^63 / 10^9 on every system.
  return seconds * kNanosecondsPerSecond + rest * kNanosecondsPerSecond / frequency.QuadPart;
}

}  // namespace

void pauseFor(std::int64_t nanoseconds) {
  if (nanoseconds <= 0)
    return;
  // The performance counter is monotonic and unaffected by changes of the wall clock. Sleep takes
  // at most 2^32-2 milliseconds (and the value 2^32-1 means "forever"), so a long pause is slept
  // in bounded chunks, each measured against the counter. Rounding the remainder up to whole
  // milliseconds means the last chunk never ends early and the loop never spins.
  LARGE_INTEGER frequency;
  LARGE_INTEGER start;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  constexpr std::int64_t kLongestChunkMilliseconds = 24LL * 60 * 60 * 1000;
  for (;;) {
    const std::int64_t remaining = nanoseconds - nanosecondsSince(start, frequency);
    if (remaining <= 0)
      return;
    const std::int64_t milliseconds = remaining / 1'000'000 + (remaining % 1'000'000 != 0 ? 1 : 0);
    Sleep(static_cast<DWORD>(std::min(milliseconds, kLongestChunkMilliseconds)));
  }
}

namespace {

// The system's form of a path the program writes with '/': Windows reads both separators, except
// in a device path ("\\?\C:\x"), which is taken literally only with backslashes.
std::wstring nativeFilePath(const std::string& path) {
  std::wstring native = toWide(path);
  std::replace(native.begin(), native.end(), L'/', L'\\');
  return native;
}

// 100-nanosecond ticks from 1601-01-01 (FILETIME's start) to 1970-01-01.
constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;

std::int64_t nanosecondsSince1970(const FILETIME& time) {
  return (static_cast<std::int64_t>(ticksOf(time)) - kTicksBefore1970) * 100;
}

}  // namespace

FileStatus fileStatus(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(nativeFilePath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME;
    return {missing ? FileStatus::Kind::Missing : FileStatus::Kind::Unknown, 0};
  }
  FileStatus status;
  status.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? FileStatus::Kind::Directory
                    : FileStatus::Kind::File;
  status.modified = nanosecondsSince1970(data.ftLastWriteTime);
  return status;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest) {
  // Every sharing mode, so that a file that another program holds open can be read.
  const UniqueHandle file(CreateFileW(nativeFilePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
      return std::nullopt;
    if (got == 0)
      return content;
    content.append(buffer, got);
    if (content.size() > largest)
      return std::nullopt;
  }
}

std::optional<std::string> removeFile(const std::string& path) {
  if (!DeleteFileW(nativeFilePath(path).c_str()))
    return systemText(GetLastError());
  return std::nullopt;
}

std::optional<std::int64_t> lastBootTime() {
  // GetTickCount64 counts the milliseconds since the system started, sleep included. It is read
  // second: the time between the two readings can then make the boot seem earlier, never later,
  // and a file made just after the boot never seems older than it.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG running = GetTickCount64();
  return nanosecondsSince1970(now) - static_cast<std::int64_t>(running) * 1'000'000;
}

namespace {

// A console shows UTF-16 whatever its code page: the entry goes out as UTF-16. The console
// allocates room for each call's text, and a call of millions of characters can fail for want of
// it (ERROR_NOT_ENOUGH_MEMORY), losing the whole entry; so a long entry goes out in pieces, never
// between the halves of a surrogate pair.
bool writeConsole(HANDLE console, const std::string& entry) {
  // The pieces are unit-tested (writeUtf16InPieces); a limit set too high fails only on a real
  // Windows console: Wine's does not run out of room for a long call.
  constexpr std::size_t kLargestConsoleWrite = 16384;
  return writeUtf16InPieces(
      utf16FromUtf8(entry), kLargestConsoleWrite, [console](std::u16string_view piece) {
        const std::wstring units(piece.begin(), piece.end());
        DWORD done = 0;
        if (!WriteConsoleW(console, units.data(), static_cast<DWORD>(units.size()), &done,
                           nullptr)) {
          return std::size_t{0};
        }
        return static_cast<std::size_t>(done);
      });
}

// Files and pipes get the entry's exact bytes.
bool writeBytes(HANDLE file, const std::string& entry) {
  std::size_t written = 0;
  while (written < entry.size()) {
    constexpr std::size_t kLargestWrite = 1u << 30;
    const DWORD request = static_cast<DWORD>(std::min(entry.size() - written, kLargestWrite));
    DWORD done = 0;
    if (!WriteFile(file, entry.data() + written, request, &done, nullptr) || done == 0) {
      return false;
    }
    written += done;
  }
  return true;
}

}  // namespace

bool writeStandardError(std::span<const std::string_view> pieces) {
  HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
  if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE)
    return false;

  // Neither call has a gather form, so the entry is assembled and handed over in one call.
  std::string entry;
  std::size_t total = 0;
  for (const std::string_view piece : pieces)
    total += piece.size();
  entry.reserve(total);
  for (const std::string_view piece : pieces)
    entry.append(piece);

  DWORD consoleMode = 0;
  if (GetConsoleMode(standardError, &consoleMode))
    return writeConsole(standardError, entry);
  return writeBytes(standardError, entry);
}

}  // namespace scancommit::platform

namespace scancommit::win32 {

bool writeStandardOutput(std::string_view text) {
  HANDLE standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standardOutput == nullptr || standardOutput == INVALID_HANDLE_VALUE)
    return false;
  const std::string entry(text);
  DWORD consoleMode = 0;
  if (GetConsoleMode(standardOutput, &consoleMode))
    return platform::writeConsole(standardOutput, entry);
  return platform::writeBytes(standardOutput, entry);
}

}  // namespace scancommit::win32
