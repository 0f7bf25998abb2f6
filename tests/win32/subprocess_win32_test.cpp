// The Win32 backend of subprocess.h: the file probe and child processes.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform_win32.h"
#include "subprocess.h"
#include "win32_test_support.h"

namespace scancommit::win32 {
namespace {

using testing::programDirectory;
using testing::TemporaryDirectory;

// The helper child, built beside the tests (child_helper.cpp says what its arguments do).
std::string helperPath() {
  return toUtf8(programDirectory() + L"child_helper.exe");
}

platform::ChildRun runHelper(const std::vector<std::string>& arguments,
                             const std::string& workingDirectory = ".") {
  std::vector<std::string> items = {"git"};
  items.insert(items.end(), arguments.begin(), arguments.end());
  return platform::runChild(helperPath(), items, workingDirectory);
}

TEST(ProbeExecutable, SameFileHasTheSameIdentityWhateverTheSpelling) {
  const TemporaryDirectory directory;
  TemporaryDirectory::writeFile(directory / L"git.exe", "MZ");
  TemporaryDirectory::writeFile(directory / L"other.exe", "MZ");
  const std::string path = toUtf8(directory / L"git.exe");

  const auto identity = platform::probeExecutable(path);
  ASSERT_TRUE(identity.has_value());

  std::string upperCase = path;
  for (char& character : upperCase)
    character = static_cast<char>(std::toupper(character));
  std::string forwardSlashes = path;
  for (char& character : forwardSlashes)
    character = character == '\\' ? '/' : character;
  ASSERT_TRUE(CreateHardLinkW((directory / L"link.exe").c_str(), (directory / L"git.exe").c_str(),
                              nullptr));
  for (const std::string& spelling : {upperCase, forwardSlashes, toUtf8(directory / L"link.exe")}) {
    EXPECT_EQ(platform::probeExecutable(spelling), identity) << spelling;
  }
  EXPECT_NE(platform::probeExecutable(toUtf8(directory / L"other.exe")), identity);
}

TEST(ProbeExecutable, DirectoriesAndMissingFilesAreNoCandidates) {
  const TemporaryDirectory directory;
  ASSERT_TRUE(CreateDirectoryW((directory / L"git.exe").c_str(), nullptr));
  EXPECT_EQ(platform::probeExecutable(toUtf8(directory / L"git.exe")), std::nullopt);
  EXPECT_EQ(platform::probeExecutable(toUtf8(directory / L"missing.exe")), std::nullopt);
  EXPECT_EQ(platform::probeExecutable(toUtf8(directory / L"missing\\git.exe")), std::nullopt);
}

TEST(ProbeExecutable, ReadOnlyAndOpenFilesAreCandidates) {
  const TemporaryDirectory directory;
  const std::wstring path = directory / L"git.cmd";
  TemporaryDirectory::writeFile(path, "@echo off\r\n");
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

TEST(RunChild, CommandLineIsTheItemsJoinedByBlanks) {
  const auto run = platform::runChild(helperPath(), {"git", "cmdline", "status", "-s"}, ".");
  ASSERT_FALSE(run.startFailure.has_value());
  EXPECT_EQ(run.output.str(), "git cmdline status -s");
}

TEST(RunChild, StandardInputIsAtItsEnd) {
  EXPECT_EQ(runHelper({"stdin"}).output.str(), "eof");
}

TEST(RunChild, RunsInTheWorkingDirectory) {
  const TemporaryDirectory directory;
  const std::wstring working = directory / L"r\u00e9po with blank";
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
  const TemporaryDirectory directory;
  TemporaryDirectory::writeFile(directory / L"plain-file", "");
  struct Case {
    std::wstring directory;
    std::string systemText;
  };
  const Case cases[] = {
      {directory / L"missing", systemText(ERROR_FILE_NOT_FOUND)},
      {directory / L"missing\\deeper", systemText(ERROR_PATH_NOT_FOUND)},
      {directory / L"plain-file", systemText(ERROR_DIRECTORY)},
  };
  for (const Case& testCase : cases) {
    const auto run = runHelper({"out:ran"}, toUtf8(testCase.directory));
    ASSERT_TRUE(run.startFailure.has_value()) << toUtf8(testCase.directory);
    EXPECT_EQ(run.startFailure->step, platform::StartFailure::Step::WorkingDirectory);
    EXPECT_EQ(run.startFailure->systemText, testCase.systemText);
    EXPECT_TRUE(run.output.empty());
  }
}

TEST(RunChild, FileThatCannotRunIsACreateFailure) {
  const TemporaryDirectory directory;
  TemporaryDirectory::writeFile(directory / L"git.exe", "not a program");
  for (const std::wstring& file : {directory / L"git.exe", directory / L"missing.exe"}) {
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
  const TemporaryDirectory directory;
  const std::wstring tools = directory / L"tools & more";
  const std::wstring working = directory / L"repo";
  ASSERT_TRUE(CreateDirectoryW(tools.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(working.c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(toWide(helperPath()).c_str(), (working + L"\\git.exe").c_str(), FALSE));
  const std::wstring client = tools + L"\\" + GetParam();
  TemporaryDirectory::writeFile(client, "@echo off\r\necho batch %*\r\nexit /b 7\r\n");

  const auto run = platform::runChild(toUtf8(client), {"git", "status", "-s"}, toUtf8(working));
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_EQ(run.output.str(), "batch status -s\r\n");
  EXPECT_EQ(run.end.exitCode, 7u);
}

INSTANTIATE_TEST_SUITE_P(Extensions, BatchClient,
                         ::testing::Values(L"git.bat", L"git.cmd", L"GIT.BAT"));

}  // namespace
}  // namespace scancommit::win32
