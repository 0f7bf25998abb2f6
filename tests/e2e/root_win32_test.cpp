// ROOT as Windows users write it, end to end: a drive's root stays that root whatever the
// program's own current directory, a path too long to be a working directory is refused with its
// own reason, and a batch client is not run in a directory the command interpreter cannot use.
// Built for Windows only.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

class WindowsRootTest : public ProgramTest {
 protected:
  Environment environmentWithRoot(const std::string& root) const {
    auto environment = fakeEnvironment();
    if (const char* systemRoot = std::getenv("SystemRoot"))
      environment.set("SystemRoot", systemRoot);
    environment.set("ROOT", root);
    return environment;
  }

  // Runs one pass with `root`, the program started in `directory`; returns the log's messages.
  std::vector<std::string> runOnePass(const std::string& root,
                                      const std::filesystem::path& directory = {}) {
    auto& program = start(environmentWithRoot(root), directory);
    EXPECT_TRUE(program.waitForPasses(1)) << shown(program.log());
    return messages(finish().log);
  }

  static bool holds(const std::vector<std::string>& all, const std::string& message) {
    return std::find(all.begin(), all.end(), message) != all.end();
  }
};

struct DriveRootCase {
  std::string name;
  std::string root;            // the value of ROOT
  std::string shown;           // ROOT as the start-up report shows it
  std::string gitDirectory;    // where Git runs
  bool programInSystemFolder;  // the program started in C:\windows rather than the temporary
                               // directory (on another drive under Wine)
};

void PrintTo(const DriveRootCase& c, std::ostream* out) {
  *out << c.name;
}

class DriveRoot : public WindowsRootTest, public ::testing::WithParamInterface<DriveRootCase> {};

TEST_P(DriveRoot, GitRunsWhereRootSays) {
  const DriveRootCase& c = GetParam();
  const char* systemRoot = std::getenv("SystemRoot");
  const std::filesystem::path directory = c.programInSystemFolder && systemRoot != nullptr
                                              ? std::filesystem::path(systemRoot)
                                              : std::filesystem::path();
  const auto all = runOnePass(c.root, directory);
  EXPECT_TRUE(holds(all, rootEntry(c.shown))) << c.root;
  auto recorded = invocations();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded[0].cwd, c.gitDirectory);
}

INSTANTIATE_TEST_SUITE_P(
    WindowsRules, DriveRoot,
    ::testing::Values(DriveRootCase{"DriveRoot", "C:\\", "C:/", "C:\\", false},
                      DriveRootCase{"DriveRootFromSystemFolder", "C:\\", "C:/", "C:\\", true},
                      DriveRootCase{"DriveRootForwardSlash", "C:/", "C:/", "C:\\", true},
                      DriveRootCase{"ParentsStopAtTheDriveRoot", "C:\\..\\..\\windows",
                                    "C:/windows", "C:\\windows", false}),
    [](const auto& info) { return info.param.name; });

// The current directory of a process must fit MAX_PATH with a trailing backslash: a longer ROOT
// is the working directory's failure, named as such, and no Git runs.
TEST_F(WindowsRootTest, RootTooLongForAWorkingDirectory) {
  std::filesystem::path longRoot = work;
  while (longRoot.native().size() < 300)
    longRoot /= std::string(40, 'd');
  std::filesystem::create_directories(longRoot);
  const std::string cleaned = longRoot.generic_string();

  const auto all = runOnePass(longRoot.string());
  const std::string expected = "Error executing doStatus: chdir " + cleaned +
                               ": the path is too long for a working directory (" +
                               std::to_string(longRoot.native().size()) +
                               " characters; Windows allows at most 258)\n";
  EXPECT_TRUE(holds(all, expected)) << expected;
  EXPECT_TRUE(invocations().empty());
}

// The command interpreter cannot use a directory named by a "\\" path as its current directory:
// a batch client is refused there, with the reason, instead of running in the system folder.
TEST_F(WindowsRootTest, BatchClientRefusedInADevicePath) {
  writeFile(temp / "bin/git.cmd", "@echo ran in %CD%\r\n@exit /b 0\r\n");
  auto environment = environmentWithRoot("\\\\?\\" + work.string());
  environment.set("PATH", (temp / "bin").string());
  environment.set("NoDefaultCurrentDirectoryInExePath", "1");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), 1u);
  EXPECT_TRUE(passes[0][0].starts_with("Error executing doStatus: fork/exec " +
                                       (temp / "bin/git.cmd").lexically_normal().string() +
                                       ": a batch file cannot run in a directory"))
      << passes[0][0];
}

// A device path names the directory as well as the plain path does; the log shows it with '/'.
TEST_F(WindowsRootTest, DevicePathRoot) {
  const auto all = runOnePass("\\\\?\\" + work.string() + "\\sub\\..");
  const std::string slashed = "//?/" + work.generic_string();
  EXPECT_TRUE(holds(all, rootEntry(slashed))) << slashed;
  auto recorded = invocations();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(pathFromUtf8(recorded[0].cwd).lexically_normal(), work.lexically_normal());
}

// The device of a drive alone is no directory ("Bad device type" as a working directory): it
// stands for the drive's root, as "C:\" does.
TEST_F(WindowsRootTest, DriveDeviceMeansItsRoot) {
  const auto all = runOnePass("\\\\?\\C:");
  EXPECT_TRUE(holds(all, rootEntry("//?/C:/")));
  auto recorded = invocations();
  ASSERT_FALSE(recorded.empty()) << "no git ran";
  // Wine reports the plain form of the directory; Windows may keep the device form.
  EXPECT_TRUE(recorded[0].cwd == "C:\\" || recorded[0].cwd == "\\\\?\\C:\\") << recorded[0].cwd;
}

}  // namespace
}  // namespace scancommit::testing
