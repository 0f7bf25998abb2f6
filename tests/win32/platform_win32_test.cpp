// The Win32 backend of platform.h and its text helpers.

#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>  // after windows.h, which it needs

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "local_time_win32.h"
#include "platform.h"
#include "test_helpers_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"

namespace scancommit::win32 {
namespace {

using testing::ScopedVariable;

TEST(EnvironmentVariable, NamesIgnoreCase) {
  const ScopedVariable variable(L"scancommit_test_root", L"C:\\Work");
  for (const char* name :
       {"scancommit_test_root", "SCANCOMMIT_TEST_ROOT", "ScanCommit_Test_Root"}) {
    EXPECT_EQ(platform::environmentVariable(name), "C:\\Work") << name;
  }
}

TEST(EnvironmentVariable, TellsAbsentFromEmpty) {
  EXPECT_EQ(platform::environmentVariable("SCANCOMMIT_TEST_NEVER_SET"), std::nullopt);
  const ScopedVariable empty(L"SCANCOMMIT_TEST_EMPTY", L"");
  EXPECT_EQ(platform::environmentVariable("SCANCOMMIT_TEST_EMPTY"), std::string());
}

TEST(EnvironmentVariable, ValuesArriveAsUtf8) {
  // A Latin letter, a CJK ideograph, a character outside the BMP (a surrogate pair in UTF-16) and
  // the ideographic space that trimming removes later.
  const ScopedVariable variable(L"SCANCOMMIT_TEST_TEXT", L"D:\\R\u00e9po\u6f22\U0001D11E\u3000");
  EXPECT_EQ(platform::environmentVariable("SCANCOMMIT_TEST_TEXT"),
            "D:\\R\xC3\xA9po\xE6\xBC\xA2\xF0\x9D\x84\x9E\xE3\x80\x80");
}

TEST(EnvironmentVariable, LongValueIsReadWhole) {
  // Longer than the first buffer, so the read is repeated with the size the system asks for.
  const std::wstring value(5000, L'x');
  const ScopedVariable variable(L"SCANCOMMIT_TEST_LONG", value.c_str());
  EXPECT_EQ(platform::environmentVariable("SCANCOMMIT_TEST_LONG"), std::string(5000, 'x'));
}

TEST(PathRules, AreTheWindowsRules) {
  EXPECT_EQ(platform::pathRules().separator, '\\');
  EXPECT_TRUE(platform::pathRules().volumes);
}

// The command-line rules are plain text (tested with the unit tables); here the system's own
// parser reads a line back.
TEST(CommandLine, ParsesBackIntoTheSameItems) {
  const std::vector<std::string> items = {"git",        "status",
                                          "",           "a b",
                                          "say \"hi\"", "C:\\my dir\\",
                                          "a\\\"b",     "\\\\server\\x",
                                          "end\\",      "R\xC3\xA9po \xF0\x9D\x84\x9E"};
  std::vector<std::wstring> wideItems;
  for (const std::string& item : items)
    wideItems.push_back(toWide(item));
  const std::wstring line = toWide(windowsCommandLine(items));
  int count = 0;
  wchar_t** parsed = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_NE(parsed, nullptr);
  std::vector<std::wstring> back(parsed, parsed + count);
  LocalFree(parsed);
  EXPECT_EQ(back, wideItems) << toUtf8(line);
}

TEST(SystemText, HasNoTrailingLineBreaks) {
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                           ERROR_DIRECTORY, ERROR_BAD_EXE_FORMAT}) {
    const std::string text = systemText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_NE(text.back(), '\n') << code;
    EXPECT_NE(text.back(), '\r') << code;
  }
}

TEST(SystemText, UnknownCodeNamesTheNumber) {
  EXPECT_EQ(systemText(0x2000FFFF), "system error 536936447");
}

TEST(SystemText, TrimmingRemovesOnlyTrailingLineBreaks) {
  struct Case {
    std::wstring text;
    std::wstring trimmed;
  };
  const Case cases[] = {
      {L"Access is denied.\r\n", L"Access is denied."},
      {L"two\r\nlines\r\n\r\n", L"two\r\nlines"},
      {L"\n\r", L""},
      {L"kept. ", L"kept. "},
      {L"", L""},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(withoutTrailingLineBreaks(testCase.text), testCase.trimmed);
  }
}

std::int64_t fileTimeTicks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

TEST(LocalNow, FieldsAndOffsetDescribeTheCurrentInstant) {
  FILETIME before;
  GetSystemTimePreciseAsFileTime(&before);
  const platform::LocalTime local = platform::localNow();
  FILETIME after;
  GetSystemTimePreciseAsFileTime(&after);

  // Undo the offset: the local fields must name an instant between the two readings.
  SYSTEMTIME fields{};
  fields.wYear = static_cast<WORD>(local.year);
  fields.wMonth = static_cast<WORD>(local.month);
  fields.wDay = static_cast<WORD>(local.day);
  fields.wHour = static_cast<WORD>(local.hour);
  fields.wMinute = static_cast<WORD>(local.minute);
  fields.wSecond = static_cast<WORD>(local.second);
  FILETIME asFileTime;
  ASSERT_TRUE(SystemTimeToFileTime(&fields, &asFileTime));
  const std::int64_t instant = fileTimeTicks(asFileTime) -
                               std::int64_t{local.utcOffsetSeconds} * 10'000'000 +
                               std::int64_t{local.microsecond} * 10;
  EXPECT_GE(instant, fileTimeTicks(before) / 10 * 10);
  EXPECT_LE(instant, fileTimeTicks(after));
  EXPECT_GE(local.microsecond, 0);
  EXPECT_LT(local.microsecond, 1'000'000);

  // The offset in force now, as the system's own conversion of the current instant gives it.
  FILETIME utcNow;
  GetSystemTimeAsFileTime(&utcNow);
  FILETIME localNow;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utcNow, &localNow));
  EXPECT_EQ(local.utcOffsetSeconds, (fileTimeTicks(localNow) - fileTimeTicks(utcNow)) / 10'000'000);
}

FILETIME utcInstant(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME fields{};
  fields.wYear = year;
  fields.wMonth = month;
  fields.wDay = day;
  fields.wHour = hour;
  fields.wMinute = minute;
  fields.wSecond = second;
  FILETIME instant{};
  SystemTimeToFileTime(&fields, &instant);
  return instant;
}

// Fixed instants in a named zone, daylight-saving changes included. The zone is the one the
// system is configured with: under Wine the host's TZ variable, which CTest sets once per zone
// together with SCANCOMMIT_TEST_ZONE. On Windows, run with SCANCOMMIT_TEST_ZONE naming the zone
// the machine is set to (one of those below).
TEST(LocalTimeAt, OffsetsOfTheConfiguredZone) {
  const char* zone = std::getenv("SCANCOMMIT_TEST_ZONE");
  if (zone == nullptr)
    GTEST_SKIP() << "SCANCOMMIT_TEST_ZONE not set";
  struct Case {
    std::string zone;
    FILETIME instant;
    int hour, minute, second;
    int utcOffsetSeconds;
  };
  const Case cases[] = {
      {"UTC", utcInstant(2024, 3, 5, 8, 7, 2), 8, 7, 2, 0},
      {"UTC", utcInstant(2024, 7, 1, 23, 59, 59), 23, 59, 59, 0},
      {"Europe/Berlin", utcInstant(2024, 1, 15, 12, 0, 0), 13, 0, 0, 3600},
      {"Europe/Berlin", utcInstant(2024, 7, 1, 12, 0, 0), 14, 0, 0, 7200},
      // The spring change: 02:00 local becomes 03:00.
      {"Europe/Berlin", utcInstant(2024, 3, 31, 0, 59, 59), 1, 59, 59, 3600},
      {"Europe/Berlin", utcInstant(2024, 3, 31, 1, 0, 0), 3, 0, 0, 7200},
      {"America/New_York", utcInstant(2024, 1, 15, 12, 0, 0), 7, 0, 0, -18000},
      {"America/New_York", utcInstant(2024, 7, 1, 12, 0, 0), 8, 0, 0, -14400},
      {"Asia/Kathmandu", utcInstant(2024, 7, 1, 12, 0, 0), 17, 45, 0, 20700},
  };
  int checked = 0;
  for (const Case& testCase : cases) {
    if (testCase.zone != zone)
      continue;
    ++checked;
    const platform::LocalTime local = localTimeAt(testCase.instant);
    EXPECT_EQ(local.hour, testCase.hour) << zone;
    EXPECT_EQ(local.minute, testCase.minute) << zone;
    EXPECT_EQ(local.second, testCase.second) << zone;
    EXPECT_EQ(local.utcOffsetSeconds, testCase.utcOffsetSeconds) << zone;
  }
  EXPECT_GT(checked, 0) << "no cases for the zone " << zone;
}

// Fixed zone data, as GetDynamicTimeZoneInformation gives it for Central European time: daylight
// saving applies unless its automatic adjustment is switched off, and then standard time holds all
// year (Wine cannot switch that setting, so the data are given here).
TEST(LocalTimeAt, HonoursDaylightSavingSwitchedOff) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  wcscpy_s(zone.TimeZoneKeyName, L"W. Europe Standard Time");
  wcscpy_s(zone.StandardName, L"W. Europe Standard Time");
  wcscpy_s(zone.DaylightName, L"W. Europe Daylight Time");
  zone.Bias = -60;
  zone.DaylightBias = -60;
  zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};  // last Sunday of October, 03:00
  zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};   // last Sunday of March, 02:00
  struct Case {
    BOOL automaticAdjustmentOff;
    FILETIME instant;
    int hour;
    int utcOffsetSeconds;
  };
  const Case cases[] = {
      {FALSE, utcInstant(2024, 1, 15, 12, 0, 0), 13, 3600},
      {FALSE, utcInstant(2024, 7, 1, 12, 0, 0), 14, 7200},
      {TRUE, utcInstant(2024, 1, 15, 12, 0, 0), 13, 3600},
      {TRUE, utcInstant(2024, 7, 1, 12, 0, 0), 13, 3600},
  };
  for (const Case& testCase : cases) {
    zone.DynamicDaylightTimeDisabled = testCase.automaticAdjustmentOff;
    const platform::LocalTime local = localTimeAt(testCase.instant, &zone);
    EXPECT_EQ(local.hour, testCase.hour) << testCase.automaticAdjustmentOff;
    EXPECT_EQ(local.utcOffsetSeconds, testCase.utcOffsetSeconds) << testCase.automaticAdjustmentOff;
  }
  // No zone: UTC.
  const platform::LocalTime utc = localTimeAt(utcInstant(2024, 7, 1, 12, 0, 0), nullptr);
  EXPECT_EQ(utc.hour, 12);
  EXPECT_EQ(utc.utcOffsetSeconds, 0);
}

TEST(LocalTimeAt, MicrosecondsAreCutNotRounded) {
  FILETIME instant = utcInstant(2024, 3, 5, 8, 7, 2);
  ULARGE_INTEGER ticks{{instant.dwLowDateTime, instant.dwHighDateTime}};
  ticks.QuadPart += 9'999'999;  // 0.9999999 s
  instant = {ticks.LowPart, ticks.HighPart};
  const platform::LocalTime local = localTimeAt(instant);
  EXPECT_EQ(local.microsecond, 999'999);
  EXPECT_EQ(local.second, 2);
}

// A pause that does not end (nothing or less taken for "wait for ever", or for a huge count) is
// caught by CTest's timeout of this test program, which is its hang guard.
TEST(PauseFor, NothingOrLessReturns) {
  for (const std::int64_t nanoseconds : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN}) {
    platform::pauseFor(nanoseconds);
  }
}

TEST(PauseFor, LastsAtLeastTheInterval) {
  // 30 ms and a little: the remainder below a millisecond must not be dropped.
  constexpr std::int64_t kNanoseconds = 30'500'000;
  const auto start = std::chrono::steady_clock::now();
  platform::pauseFor(kNanoseconds);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::nanoseconds(kNanoseconds));
}

// Points standard error at something else for one test.
class ScopedStandardError {
 public:
  explicit ScopedStandardError(HANDLE replacement) : saved_(GetStdHandle(STD_ERROR_HANDLE)) {
    SetStdHandle(STD_ERROR_HANDLE, replacement);
  }
  ~ScopedStandardError() { SetStdHandle(STD_ERROR_HANDLE, saved_); }

 private:
  HANDLE saved_;
};

TEST(WriteStandardError, PiecesArriveAsOneEntry) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 1 << 20));
  const UniqueHandle readEnd(reader);
  UniqueHandle writeEnd(writer);
  {
    const ScopedStandardError redirected(writeEnd.get());
    const std::string_view pieces[] = {"09:07:02.004051 ", "Changes committed: ", "",
                                       "a\r\nb\xFF\n"};
    EXPECT_TRUE(platform::writeStandardError(pieces));
  }
  writeEnd.reset();
  std::string received;
  char buffer[4096];
  DWORD done = 0;
  while (ReadFile(readEnd.get(), buffer, sizeof buffer, &done, nullptr) && done > 0) {
    received.append(buffer, done);
  }
  EXPECT_EQ(received, "09:07:02.004051 Changes committed: a\r\nb\xFF\n");
}

TEST(WriteStandardError, MissingOrBrokenHandleFailsQuietly) {
  const std::string_view pieces[] = {"lost\n"};
  {
    const ScopedStandardError missing(nullptr);
    EXPECT_FALSE(platform::writeStandardError(pieces));
  }
  {
    const ScopedStandardError invalid(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(platform::writeStandardError(pieces));
  }
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  CloseHandle(reader);  // nobody reads: the write fails with a broken pipe
  const UniqueHandle writeEnd(writer);
  const ScopedStandardError broken(writeEnd.get());
  EXPECT_FALSE(platform::writeStandardError(pieces));
}

}  // namespace
}  // namespace scancommit::win32
