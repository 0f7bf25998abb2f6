// The Win32 backend of subprocess.h: the file probe and child processes.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "child_collection_win32.h"
#include "child_startup_win32.h"
#include "subprocess.h"
#include "test_helpers_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "wine.h"

namespace scancommit::win32 {
namespace {

using scancommit::testing::TempDir;
using scancommit::testing::underWine;
using scancommit::testing::writeFile;
using testing::programDirectory;
using testing::widePath;

// The helper child, built beside the tests (child_helper.cpp says what its arguments do).
std::string helperPath() {
  return toUtf8(programDirectory() + L"child_helper.exe");
}

// The console child of the test helpers (console_probe_win32.cpp says what its arguments do).
std::string consoleProbe() {
  return toUtf8(std::filesystem::absolute(SCANCOMMIT_CONSOLE_PROBE).wstring());
}

// A directory below `base` whose full path is exactly `length` characters long.
std::wstring directoryOfLength(const std::wstring& base, std::size_t length) {
  std::wstring path = base;
  while (path.size() < length) {
    const std::size_t room = length - path.size() - 1;  // one for the separator
    path += L"\\" + std::wstring(std::min<std::size_t>(room, 100), L'd');
    // Made through the device form, which no length limit applies to.
    CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr);
  }
  return path;
}

platform::ChildRun runHelper(const std::vector<std::string>& arguments,
                             const std::string& workingDirectory = ".") {
  std::vector<std::string> items = {"git"};
  items.insert(items.end(), arguments.begin(), arguments.end());
  return platform::runChild(helperPath(), items, workingDirectory);
}

TEST(ProbeExecutable, SameFileHasTheSameIdentityWhateverTheSpelling) {
  const TempDir directory;
  writeFile(widePath(directory, L"git.exe"), "MZ");
  writeFile(widePath(directory, L"other.exe"), "MZ");
  const std::string path = toUtf8(widePath(directory, L"git.exe"));

  const auto identity = platform::probeExecutable(path);
  ASSERT_TRUE(identity.has_value());

  std::string upperCase = path;
  for (char& character : upperCase)
    character = static_cast<char>(std::toupper(character));
  std::string forwardSlashes = path;
  for (char& character : forwardSlashes)
    character = character == '\\' ? '/' : character;
  ASSERT_TRUE(CreateHardLinkW(widePath(directory, L"link.exe").c_str(),
                              widePath(directory, L"git.exe").c_str(), nullptr));
  for (const std::string& spelling :
       {upperCase, forwardSlashes, toUtf8(widePath(directory, L"link.exe"))}) {
    EXPECT_EQ(platform::probeExecutable(spelling), identity) << spelling;
  }
  EXPECT_NE(platform::probeExecutable(toUtf8(widePath(directory, L"other.exe"))), identity);
}

TEST(ProbeExecutable, IdentityIsTheFullFileId) {
  const TempDir directory;
  const std::wstring path = widePath(directory, L"git.exe");
  writeFile(path, "MZ");
  const UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FILE_ID_INFO fileId{};
  if (!GetFileInformationByHandleEx(file.get(), FileIdInfo, &fileId, sizeof fileId))
    GTEST_SKIP() << "this file system has no 128-bit file ids";
  FileIdentity expected;
  expected.device = fileId.VolumeSerialNumber;
  std::memcpy(&expected.file, fileId.FileId.Identifier, 8);
  std::memcpy(&expected.fileHigh, fileId.FileId.Identifier + 8, 8);
  EXPECT_EQ(platform::probeExecutable(toUtf8(path)), expected);
}

TEST(ProbeExecutable, DirectoriesAndMissingFilesAreNoCandidates) {
  const TempDir directory;
  ASSERT_TRUE(CreateDirectoryW(widePath(directory, L"git.exe").c_str(), nullptr));
  EXPECT_EQ(platform::probeExecutable(toUtf8(widePath(directory, L"git.exe"))), std::nullopt);
  EXPECT_EQ(platform::probeExecutable(toUtf8(widePath(directory, L"missing.exe"))), std::nullopt);
  EXPECT_EQ(platform::probeExecutable(toUtf8(widePath(directory, L"missing\\git.exe"))),
            std::nullopt);
}

TEST(ProbeExecutable, ReadOnlyAndOpenFilesAreCandidates) {
  const TempDir directory;
  const std::wstring path = widePath(directory, L"git.cmd");
  writeFile(path, "@echo off\r\n");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  // Held open without sharing for writing, as a running or edited file may be.
  const UniqueHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held.valid());
  EXPECT_TRUE(platform::probeExecutable(toUtf8(path)).has_value());
}

TEST(RunChild, BothStreamsInOneCaptureInTheOrderWritten) {
  const auto run = runHelper({"out:one ", "err:two ", "out:three\n", "err:four\r\n"});
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_TRUE(run.end.exited);
  EXPECT_EQ(run.end.exitCode, 0u);
  EXPECT_EQ(run.output.str(), "one two three\nfour\r\n");
}

TEST(RunChild, ExitCodesArriveWhole) {
  for (const std::uint64_t code :
       {std::uint64_t{1}, std::uint64_t{65535}, std::uint64_t{65536}, std::uint64_t{0xC0000005}}) {
    const auto run = runHelper({"out:x", "exit:" + std::to_string(code)});
    ASSERT_FALSE(run.startFailure.has_value());
    EXPECT_EQ(run.end.exitCode, code);
    EXPECT_EQ(run.output.str(), "x");  // output is kept whatever the exit code
  }
}

TEST(RunChild, ExceptionAndTerminationCodesAreAnAbnormalEnd) {
  const std::vector<std::pair<std::uint64_t, bool>> cases = {
      {0, false},         {1, false},          {128, false},        {255, false},
      {65536, false},     {0x40010003, false}, {0xBFFFFFFF, false}, {0x80000003, false},
      {0xC0000005, true}, {0xC00000FD, true},  {0xC0000409, true},  {0xC000013A, true},
      {0x40010004, true}, {0xFFFFFFFF, true},
  };
  for (const auto& [code, abnormal] : cases) {
    const auto run = runHelper({"exit:" + std::to_string(code)});
    ASSERT_FALSE(run.startFailure.has_value());
    EXPECT_EQ(run.end.exitCode, code);
    EXPECT_EQ(run.end.abnormal, abnormal) << std::hex << code;
  }
}

TEST(RunChild, CommandLineIsTheItemsJoinedByBlanks) {
  const auto run = platform::runChild(helperPath(), {"git", "cmdline", "status", "-s"}, ".");
  ASSERT_FALSE(run.startFailure.has_value());
  EXPECT_EQ(run.output.str(), "git cmdline status -s");
}

TEST(RunChild, StandardInputIsAtItsEnd) {
  EXPECT_EQ(runHelper({"stdin"}).output.str(), "eof");
}

TEST(RunChild, RunsInTheWorkingDirectory) {
  const TempDir directory;
  const std::wstring working = widePath(directory, L"r\u00e9po with blank");
  ASSERT_TRUE(CreateDirectoryW(working.c_str(), nullptr));

  // Given with forward slashes, as a cleaned ROOT is.
  std::string slashed = toUtf8(working);
  for (char& character : slashed)
    character = character == '\\' ? '/' : character;
  const auto run = runHelper({"cwd"}, slashed);
  ASSERT_FALSE(run.startFailure.has_value());
  EXPECT_EQ(CompareStringOrdinal(toWide(run.output.str()).c_str(), -1, working.c_str(), -1, TRUE),
            CSTR_EQUAL)
      << run.output.str();
}

TEST(RunChild, WorkingDirectoryThatCannotBeUsedFailsBeforeCreation) {
  const TempDir directory;
  writeFile(widePath(directory, L"plain-file"), "");
  struct Case {
    std::wstring directory;
    std::string systemText;
  };
  const Case cases[] = {
      {widePath(directory, L"missing"), systemText(ERROR_FILE_NOT_FOUND)},
      {widePath(directory, L"missing\\deeper"), systemText(ERROR_PATH_NOT_FOUND)},
      {widePath(directory, L"plain-file"), systemText(ERROR_DIRECTORY)},
  };
  for (const Case& testCase : cases) {
    const auto run = runHelper({"out:ran"}, toUtf8(testCase.directory));
    ASSERT_TRUE(run.startFailure.has_value()) << toUtf8(testCase.directory);
    EXPECT_EQ(run.startFailure->step, platform::StartFailure::Step::WorkingDirectory);
    EXPECT_EQ(run.startFailure->systemText, testCase.systemText);
    EXPECT_TRUE(run.output.empty());
  }
}

// A process's current directory must fit MAX_PATH with a trailing backslash and the terminating
// null: 258 characters without the backslash. A longer one is the working directory's failure.
TEST(RunChild, WorkingDirectoryTooLongFailsBeforeCreation) {
  const TempDir directory;
  const std::wstring longest = directoryOfLength(directory.path().wstring(), MAX_PATH - 2);
  ASSERT_EQ(longest.size(), 258u);
  const auto run = runHelper({"out:ran"}, toUtf8(longest));
  EXPECT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "ran");

  for (const std::size_t length : {std::size_t{259}, std::size_t{300}}) {
    const std::wstring tooLong = directoryOfLength(directory.path().wstring(), length);
    const auto refused = runHelper({"out:ran"}, toUtf8(tooLong));
    ASSERT_TRUE(refused.startFailure.has_value()) << length;
    EXPECT_EQ(refused.startFailure->step, platform::StartFailure::Step::WorkingDirectory);
    EXPECT_EQ(refused.startFailure->systemText, "the path is too long for a working directory (" +
                                                    std::to_string(length) +
                                                    " characters; Windows allows at most 258)");
    EXPECT_TRUE(refused.output.empty());
  }
}

TEST(WorkingDirectoryTooLong, CountsTheTrailingBackslashOnce) {
  EXPECT_EQ(workingDirectoryTooLong(L"C:\\"), std::nullopt);
  EXPECT_EQ(workingDirectoryTooLong(L"C:\\" + std::wstring(255, L'x')), std::nullopt);  // 258
  EXPECT_NE(workingDirectoryTooLong(L"C:\\" + std::wstring(256, L'x')), std::nullopt);  // 259
  EXPECT_EQ(workingDirectoryTooLong(L"C:\\" + std::wstring(255, L'x') + L"\\"), std::nullopt);
  EXPECT_NE(workingDirectoryTooLong(L"C:\\" + std::wstring(256, L'x') + L"\\"), std::nullopt);
}

TEST(RunChild, FileThatCannotRunIsACreateFailure) {
  const TempDir directory;
  writeFile(widePath(directory, L"git.exe"), "not a program");
  for (const std::wstring& file :
       {widePath(directory, L"git.exe"), widePath(directory, L"missing.exe")}) {
    const auto run = platform::runChild(toUtf8(file), {"git", "status"}, ".");
    ASSERT_TRUE(run.startFailure.has_value()) << toUtf8(file);
    EXPECT_EQ(run.startFailure->step, platform::StartFailure::Step::Create);
    EXPECT_FALSE(run.startFailure->systemText.empty());
    EXPECT_NE(run.startFailure->systemText.back(), '\n');
  }
}

TEST(RunChild, LargeOutputIsCapturedWhole) {
  // Far more than the pipe holds, so the child blocks until the program reads.
  constexpr std::size_t kSize = 3 * 1024 * 1024 + 17;
  const auto run = runHelper({"big:" + std::to_string(kSize), "err:end"});
  ASSERT_FALSE(run.startFailure.has_value());
  const std::string output = run.output.str();
  ASSERT_EQ(output.size(), kSize + 3);
  EXPECT_EQ(output.substr(0, 27), "abcdefghijklmnopqrstuvwxyza");
  EXPECT_EQ(output.substr(kSize), "end");
}

TEST(RunChild, OtherInheritableHandlesStayWithTheProgram) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const UniqueHandle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event.valid());
  const auto value = reinterpret_cast<std::uintptr_t>(event.get());
  EXPECT_EQ(runHelper({"handle:" + std::to_string(value)}).output.str(), "closed");
}

// A batch client runs through the command interpreter; a decoy git.exe in the working directory,
// where the interpreter would look first if it were given the bare name, must not run.
class BatchClient : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(BatchClient, TheLocatedFileRunsAndNoOther) {
  const TempDir directory;
  const std::wstring tools = widePath(directory, L"tools & more");
  const std::wstring working = widePath(directory, L"repo");
  ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(working.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(toWide(helperPath()).c_str(), (working + L"\\git.exe").c_str(), FALSE));
  const std::wstring client = tools + L"\\" + GetParam();
  writeFile(client, "@echo off\r\necho batch %*\r\nexit /b 7\r\n");

  const auto run = platform::runChild(toUtf8(client), {"git", "status", "-s"}, toUtf8(working));
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "batch status -s\r\n");
  EXPECT_EQ(run.end.exitCode, 7u);
}

// The command interpreter refuses a current directory that begins with two backslashes (a share,
// a device path) and runs the batch file in the system folder instead: refused before creation.
TEST(BatchClientInANetworkPath, IsRefusedBeforeCreation) {
  const TempDir directory;
  const std::wstring working = widePath(directory, L"repo");
  ASSERT_TRUE(CreateDirectoryW(working.c_str(), nullptr));
  const std::wstring client = widePath(directory, L"git.cmd");
  writeFile(client, "@echo ran\r\n");

  // Device paths to the same directory are ones that exist here; a share behaves the same way
  // (the unit table of commandInterpreterRefuses has shares).
  for (const std::wstring& path : {L"\\\\?\\" + working, L"//?/" + working, L"\\\\.\\" + working}) {
    const auto run = platform::runChild(toUtf8(client), {"git", "status", "-s"}, toUtf8(path));
    ASSERT_TRUE(run.startFailure.has_value()) << toUtf8(path);
    EXPECT_EQ(run.startFailure->step, platform::StartFailure::Step::Create);
    EXPECT_TRUE(run.startFailure->systemText.starts_with("a batch file cannot run in a directory"))
        << run.startFailure->systemText;
    EXPECT_TRUE(run.output.empty());
  }
  // Any other client runs there.
  const auto run = runHelper({"out:ran"}, toUtf8(L"\\\\?\\" + working));
  EXPECT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "ran");
}

// A directory whose access list refuses this user the traverse right: its attributes can be
// read, but it may not be entered. That is the directory's fault, found before anything is
// created, and not a client that cannot be started.
TEST(WorkingDirectory, ThatMayNotBeEnteredIsRefusedAsSuch) {
  if (underWine())
    GTEST_SKIP() << "Wine does not enforce access lists";
  const TempDir directory;
  const std::wstring closed = widePath(directory, L"closed");
  // Everyone is denied traverse (0x20) and allowed everything else; nothing is inherited.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(D;;0x20;;;WD)(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const bool created = CreateDirectoryW(closed.c_str(), &attributes);
  LocalFree(descriptor);
  ASSERT_TRUE(created);

  const auto run = runHelper({"out:ran"}, toUtf8(closed));
  ASSERT_TRUE(run.startFailure.has_value());
  EXPECT_EQ(run.startFailure->step, platform::StartFailure::Step::WorkingDirectory);
  EXPECT_EQ(run.startFailure->systemText, systemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(run.output.empty());
}

INSTANTIATE_TEST_SUITE_P(Extensions, BatchClient,
                         ::testing::Values(L"git.bat", L"git.cmd", L"GIT.BAT"));

// A read that fails closes the read end before the wait: the child, still writing far more than
// the pipe holds, then gets a broken pipe and ends, instead of blocking forever.
TEST(CollectChild, FailedReadClosesThePipeAndReports) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  UniqueHandle reader(readEnd);
  UniqueHandle writer(writeEnd);
  // The only read end left is one without the right to read: every read fails.
  HANDLE unreadable = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), reader.get(), GetCurrentProcess(), &unreadable,
                              SYNCHRONIZE, FALSE, 0));
  reader.reset();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writer.get();
  startup.hStdError = writer.get();
  ASSERT_TRUE(SetHandleInformation(writer.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
  std::wstring line = L"git big:" + std::to_wstring(8 * 1024 * 1024) + L" exit:5";
  PROCESS_INFORMATION created{};
  ASSERT_TRUE(CreateProcessW(toWide(helperPath()).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &created));
  writer.reset();
  const UniqueHandle process(created.hProcess);
  UniqueHandle(created.hThread).reset();

  // Were the read end left open, the wait would last for ever: the child is then ended from here
  // after a hang guard far above the moment it takes, so that the test fails instead of hanging.
  const UniqueHandle collected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(collected.valid());
  constexpr UINT kEndedByTheTest = 99;
  std::thread watchdog([&] {
    if (WaitForSingleObject(collected.get(), 120'000) == WAIT_TIMEOUT)
      TerminateProcess(process.get(), kEndedByTheTest);
  });
  const platform::ChildRun run = collectChild(UniqueHandle(unreadable), process);
  SetEvent(collected.get());
  watchdog.join();

  ASSERT_TRUE(run.runFailure.has_value());
  EXPECT_EQ(run.runFailure->step, platform::RunFailure::Step::ReadOutput);
  EXPECT_EQ(run.runFailure->systemText, systemText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(run.output.empty());
  // The child ended by itself: its write failed once nobody could read the pipe.
  DWORD exitCode = 0;
  ASSERT_TRUE(GetExitCodeProcess(process.get(), &exitCode));
  EXPECT_EQ(exitCode, 5u) << "the child was still writing into a pipe left open";
}

TEST(CollectChild, FailedWaitIsReported) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  UniqueHandle(writeEnd).reset();  // the output is at its end at once
  // A process handle without the right to wait for it.
  HANDLE unwaitable = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(),
                              &unwaitable, PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0));
  const UniqueHandle process(unwaitable);

  const platform::ChildRun run = collectChild(UniqueHandle(readEnd), process);
  ASSERT_TRUE(run.runFailure.has_value());
  EXPECT_EQ(run.runFailure->step, platform::RunFailure::Step::Wait);
  EXPECT_EQ(run.runFailure->systemText, systemText(ERROR_ACCESS_DENIED));
}

// A program without a console (this test, a scheduled task) starts its children with a console
// of their own and no window, so that no window opens per Git.
TEST(RunChild, ChildOfAProgramWithoutAConsoleGetsOneWithoutAWindow) {
  ASSERT_EQ(GetConsoleCP(), 0u) << "the test program is meant to run without a console";
  const auto run = platform::runChild(consoleProbe(), {"git", "console", "processes"}, ".");
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "console no-window1");
}

// A program with a console lets its children share it.
TEST(RunChild, ChildOfAProgramWithAConsoleSharesIt) {
  const auto run = platform::runChild(consoleProbe(), {"git", "share"}, ".");
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "2");
}

constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// The error mode of the program while `runChild` starts console_probe.exe, which reports its own;
// and the program's mode afterwards.
std::pair<std::string, UINT> errorModes() {
  const UINT saved = SetErrorMode(kQuietErrorMode);
  const auto run = platform::runChild(consoleProbe(), {"git", "errors"}, ".");
  const UINT afterwards = GetErrorMode();
  SetErrorMode(saved);
  return {run.startFailure ? "not started: " + run.startFailure->systemText : run.output.str(),
          afterwards};
}

// Git gets the program's error mode and no crash dialog.
TEST(RunChild, ChildGetsTheErrorModeWithoutTheCrashDialog) {
  if (underWine())
    GTEST_SKIP() << "Wine does not pass the error mode on to children";
  const std::string child = errorModes().first;
  EXPECT_EQ(std::stoul(child, nullptr, 16), kQuietErrorMode | SEM_NOGPFAULTERRORBOX) << child;
}

// The program keeps its own mode, so that its own crash is still reported.
TEST(RunChild, ProgramKeepsItsOwnErrorMode) {
  EXPECT_EQ(errorModes().second, kQuietErrorMode);
}

// The start-up preparation, in a process of its own with a console: QuickEdit off (the other
// input settings kept), no dialog for a missing drive or an unopenable file, and crashes left to
// Windows Error Reporting without its dialog.
TEST(PrepareProcess, SwitchesQuickEditOffAndDialogsOff) {
  const auto run = platform::runChild(consoleProbe(), {"git", "prepare"}, ".");
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  const std::string output = run.output.str();
  unsigned long input = 0;
  unsigned long errors = 0;
  char reporting[16] = {};
  ASSERT_EQ(
      std::sscanf(output.c_str(), "input=%lx errors=%lx wer=%15s", &input, &errors, reporting), 3)
      << output;
  EXPECT_EQ(input & ENABLE_QUICK_EDIT_MODE, 0u) << output;
  EXPECT_EQ(input & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)
      << output;
  constexpr unsigned long kQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
  EXPECT_EQ(errors & kQuiet, kQuiet) << output;
  EXPECT_EQ(errors & SEM_NOGPFAULTERRORBOX, 0u) << "crash reports switched off: " << output;
  constexpr unsigned long kNoReportingDialog = 0x20;  // WER_FAULT_REPORTING_NO_UI
  if (std::string_view(reporting) != "none") {
    EXPECT_EQ(std::stoul(reporting, nullptr, 16) & kNoReportingDialog, kNoReportingDialog)
        << output;
  }
}

// On a console the entry arrives as UTF-16, whatever the console's code page: accents, a
// character outside the BMP (a surrogate pair) and U+FFFD for an invalid byte.
TEST(WriteStandardError, ConsoleGetsUtf16) {
  const auto run = platform::runChild(consoleProbe(), {"git", "log"}, ".");
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  std::string expected;
  for (const std::wstring_view row :
       {std::wstring_view(L"09:07:02.004051 R\u00e9po \U0001D11E b\uFFFD"),
        std::wstring_view(L"09:07:03.000000 \u6f22"), std::wstring_view(L"")}) {
    std::string shown;
    for (const wchar_t unit : row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(unit));
      shown += (shown.empty() ? "" : " ") + std::string(hex);
    }
    expected += shown + "|";
  }
  EXPECT_EQ(run.output.str(), expected);
}

}  // namespace
}  // namespace scancommit::win32
