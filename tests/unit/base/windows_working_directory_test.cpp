#include "windows_working_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scancommit {
namespace {

TEST(NativeWorkingDirectory, TwoLeadingSeparatorsGetBackslashesThroughout) {
  struct Case {
    std::string root;
    std::string native;
  };
  const std::vector<Case> cases = {
      // Taken literally only with backslashes: names ending in a dot or a blank stay as written.
      {"//?/C:/work/dot./blank ", "\\\\?\\C:\\work\\dot.\\blank "},
      {"//?/UNC/server/share/repo", "\\\\?\\UNC\\server\\share\\repo"},
      {"//./C:/repo", "\\\\.\\C:\\repo"},
      {"//server/share/repo", "\\\\server\\share\\repo"},
      // Every other path is the system's to read, '/' and all.
      {"C:/work/repo", "C:/work/repo"},
      {"C:/", "C:/"},
      {"/tmp", "/tmp"},
      {"repo/sub", "repo/sub"},
      {".", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nativeWorkingDirectory(c.root), c.native) << c.root;
  }
}

TEST(CommandInterpreterRefuses, EveryPathThatBeginsWithTwoBackslashes) {
  struct Case {
    std::wstring directory;
    bool refused;
  };
  const std::vector<Case> cases = {
      {L"\\\\server\\share\\repo", true},
      {L"\\\\?\\C:\\repo", true},
      {L"\\\\.\\C:\\repo", true},
      {L"\\\\?\\UNC\\server\\share\\repo", true},
      {L"C:\\repo", false},
      {L"C:\\", false},
      {L"\\repo", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commandInterpreterRefuses(c.directory), c.refused)
        << std::string(c.directory.begin(), c.directory.end());
  }
}

}  // namespace
}  // namespace scancommit
