// Locating the client by the Windows rules, end to end: PATHEXT and its order, the current
// directory examined first unless NoDefaultCurrentDirectoryInExePath is present, ";"-separated
// entries with quotes, batch clients run through the command interpreter, and the variables'
// names matched without regard to case. Built for Windows only.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

enum class Plant {
  Client,      // a copy of the fake client
  BatchExit3,  // a batch file that ends with exit code 3
  BatchExit4,  // a batch file that ends with exit code 4
  Directory,   // a directory of the candidate's name
  Unrunnable,  // a file with a program's extension that is no program
};

void plant(const std::filesystem::path& path, Plant what) {
  switch (what) {
    case Plant::Client:
      copyExecutable(fakeGitPath(), path);
      break;
    case Plant::BatchExit3:
      writeFile(path, "@exit /b 3\r\n");
      break;
    case Plant::BatchExit4:
      writeFile(path, "@exit /b 4\r\n");
      break;
    case Plant::Directory:
      std::filesystem::create_directories(path);
      break;
    case Plant::Unrunnable:
      writeFile(path, "this is no program\r\n");
      break;
  }
}

// {t} stands for the temporary directory, {r} for the same without its drive letter.
std::string expand(std::string text, const std::string& temp) {
  for (auto [marker, value] : {std::pair<std::string, std::string>{"{t}", temp},
                               std::pair<std::string, std::string>{"{r}", temp.substr(2)}}) {
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.replace(at, marker.size(), value);
      at += value.size();
    }
  }
  return text;
}

const std::string kRanTheFake = "Nothing to commit\n";
const std::string kRanBatch3 = "Error executing doStatus: exit status 3\n";
const std::string kRanBatch4 = "Error executing doStatus: exit status 4\n";
const std::string kNotFoundEntry = "Error executing doStatus: " + kNotFound + "\n";
const std::string kRefusedEntry = "Error executing doStatus: " + kRefused + "\n";

struct WindowsLookupCase {
  std::string name;
  std::optional<std::string> path;     // PATH, {t} standing for the temporary directory
  std::optional<std::string> pathext;  // PATHEXT; unset when absent
  bool noDefaultCurrentDirectory;      // NoDefaultCurrentDirectoryInExePath present
  std::vector<std::pair<std::string, Plant>> plants;  // inside the temporary directory, which is
                                                      // the program's current directory
  std::string entry;                                  // the one entry of every pass, {t} as above
};

// Shown by its name in test output.
void PrintTo(const WindowsLookupCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<WindowsLookupCase> kWindowsLookupCases = {
    {"ExeOnThePath",
     "{t}\\bin",
     ".COM;.EXE;.BAT;.CMD",
     false,
     {{"bin/git.exe", Plant::Client}},
     kRanTheFake},
    {"NoClient", "{t}\\empty", std::nullopt, false, {}, kNotFoundEntry},
    {"PathUnset", std::nullopt, std::nullopt, false, {}, kNotFoundEntry},
    // The current directory comes first, and a match there is never run.
    {"CurrentDirectoryOnly",
     "{t}\\empty",
     std::nullopt,
     false,
     {{"git.exe", Plant::Client}},
     kRefusedEntry},
    {"CurrentDirectoryHoldsAnotherFile",
     "{t}\\bin",
     std::nullopt,
     false,
     {{"git.exe", Plant::Client}, {"bin/git.exe", Plant::Client}},
     kRefusedEntry},
    {"CurrentDirectoryIsTheAbsoluteEntry",
     "{t}",
     std::nullopt,
     false,
     {{"git.exe", Plant::Client}},
     kRanTheFake},
    {"CurrentDirectoryIgnoredWhenAsked",
     "{t}\\empty",
     std::nullopt,
     true,
     {{"git.exe", Plant::Client}},
     kNotFoundEntry},
    {"CurrentDirectoryIgnoredAndPathFound",
     "{t}\\bin",
     std::nullopt,
     true,
     {{"git.exe", Plant::Client}, {"bin/git.exe", Plant::Client}},
     kRanTheFake},
    {"RelativeEntryRefused",
     "bin",
     std::nullopt,
     true,
     {{"bin/git.exe", Plant::Client}},
     kRefusedEntry},
    // An entry without a drive letter is relative to the current drive: refused as well.
    {"RootRelativeEntryRefused",
     "{r}\\bin",
     std::nullopt,
     true,
     {{"bin/git.exe", Plant::Client}},
     kRefusedEntry},
    // Entries: ";" inside double quotes belongs to the entry, empty entries are skipped.
    {"QuotedEntryWithSemicolon",
     "\"{t}\\b;in\"",
     std::nullopt,
     false,
     {{"b;in/git.exe", Plant::Client}},
     kRanTheFake},
    {"EmptyEntriesSkipped",
     ";;{t}\\bin;",
     std::nullopt,
     false,
     {{"bin/git.exe", Plant::Client}},
     kRanTheFake},
    // Extensions: PATHEXT order within a directory, compared in lower case; never the bare name.
    {"PathextOrderWithinADirectory",
     "{t}\\bin",
     ".CMD;.EXE",
     false,
     {{"bin/git.exe", Plant::Client}, {"bin/git.cmd", Plant::BatchExit3}},
     kRanBatch3},
    {"PathextOrderReversed",
     "{t}\\bin",
     ".exe;.cmd",
     false,
     {{"bin/git.exe", Plant::Client}, {"bin/git.cmd", Plant::BatchExit3}},
     kRanTheFake},
    {"EarlierEntryWinsWhateverTheExtension",
     "{t}\\one;{t}\\two",
     ".EXE;.BAT",
     false,
     {{"one/git.bat", Plant::BatchExit4}, {"two/git.exe", Plant::Client}},
     kRanBatch4},
    {"DefaultExtensionsWhenUnset",
     "{t}\\bin",
     std::nullopt,
     false,
     {{"bin/git.bat", Plant::BatchExit4}},
     kRanBatch4},
    {"DefaultExtensionsWhenEmpty",
     "{t}\\bin",
     "",
     false,
     {{"bin/git.cmd", Plant::BatchExit3}},
     kRanBatch3},
    {"ExtensionNotListed",
     "{t}\\bin",
     ".EXE",
     false,
     {{"bin/git.cmd", Plant::BatchExit3}},
     kNotFoundEntry},
    {"BareNameIsNoCandidate",
     "{t}\\bin",
     ".EXE",
     false,
     {{"bin/git", Plant::Client}},
     kNotFoundEntry},
    {"DirectoryIsSkipped",
     "{t}\\dir;{t}\\bin",
     std::nullopt,
     false,
     {{"dir/git.exe", Plant::Directory}, {"bin/git.exe", Plant::Client}},
     kRanTheFake},
};

class WindowsLookupTest : public ProgramTest,
                          public ::testing::WithParamInterface<WindowsLookupCase> {
 protected:
  Environment environmentFor(const WindowsLookupCase& c) const {
    auto environment = fakeEnvironment();
    // The command interpreter that runs batch clients expects the system's folder.
    if (const char* systemRoot = std::getenv("SystemRoot"))
      environment.set("SystemRoot", systemRoot);
    if (c.path) {
      environment.set("PATH", expand(*c.path, temp.string()));
    } else {
      environment.unset("PATH");
    }
    if (c.pathext)
      environment.set("PATHEXT", *c.pathext);
    if (c.noDefaultCurrentDirectory)
      environment.set("NoDefaultCurrentDirectoryInExePath", "");
    return environment;
  }
};

TEST_P(WindowsLookupTest, FindsOrRefusesTheClient) {
  const WindowsLookupCase& c = GetParam();
  std::filesystem::create_directories(temp / "empty");
  for (const auto& [where, what] : c.plants)
    plant(temp / where, what);
  auto& program = start(environmentFor(c));
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  const std::vector<std::string> expected = {expand(c.entry, temp.string())};
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_EQ(passes[1], expected);
}

INSTANTIATE_TEST_SUITE_P(WindowsRules, WindowsLookupTest, ::testing::ValuesIn(kWindowsLookupCases),
                         [](const auto& info) { return info.param.name; });

class WindowsClientTest : public ProgramTest {
 protected:
  Environment environmentWithBin() const {
    auto environment = fakeEnvironment();
    if (const char* systemRoot = std::getenv("SystemRoot"))
      environment.set("SystemRoot", systemRoot);
    environment.set("PATH", (temp / "bin").string());
    environment.set("NoDefaultCurrentDirectoryInExePath", "1");
    return environment;
  }
};

// The command interpreter looks a bare program name up in its current directory first, which for
// the client is ROOT: a batch client must be run by its full path, never by the name "git".
TEST_F(WindowsClientTest, BatchClientRunsItselfNotADecoyInRoot) {
  writeFile(temp / "bin/git.bat", "@echo batch %*\r\n@exit /b 0\r\n");
  copyExecutable(fakeGitPath(), work / "git.exe");
  auto& program = start(environmentWithBin());
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0], (std::vector<std::string>{
                           "Changes detected\n", "Changes added to index: batch add .\r\n\n",
                           "Changes committed: batch commit -am Update\r\n\n"}))
      << shown(finished.log);
  EXPECT_TRUE(invocations().empty()) << "the decoy in ROOT ran";
}

// A batch client in a folder whose name the interpreter would otherwise split or act on.
TEST_F(WindowsClientTest, BatchClientInAFolderWithBlanksAndAmpersand) {
  writeFile(temp / "tools & more/git.cmd", "@exit /b 3\r\n");
  auto environment = environmentWithBin();
  environment.set("PATH", (temp / "tools & more").string());
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0], std::vector<std::string>{kRanBatch3});
}

// Environment names ignore case on Windows: "root" supplies ROOT.
TEST_F(WindowsClientTest, LowerCaseRootIsRoot) {
  std::filesystem::create_directories(work / "sub");
  copyExecutable(fakeGitPath(), temp / "bin/git.exe");
  auto environment = environmentWithBin();
  environment.unset("ROOT");
  environment.set("root", (work / "sub").string());
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();
  auto all = messages(finished.log);
  EXPECT_NE(std::find(all.begin(), all.end(), rootEntry((work / "sub").generic_string())),
            all.end())
      << shown(finished.log);
  auto recorded = invocations();
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(pathFromUtf8(recorded[0].cwd).lexically_normal(), (work / "sub").lexically_normal());
}

TEST_F(WindowsClientTest, FileThatIsNoProgramFailsToStart) {
  writeFile(temp / "bin/git.exe", "this is no program\r\n");
  auto& program = start(environmentWithBin());
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), 1u) << shown(finished.log);
  // The system text is the system's own; Windows and Wine word it differently.
  const std::string prefix = "Error executing doStatus: fork/exec " +
                             (temp / "bin/git.exe").lexically_normal().string() + ": ";
  EXPECT_TRUE(passes[0][0].starts_with(prefix)) << shown(finished.log);
  EXPECT_GT(passes[0][0].size(), prefix.size() + 1);
}

}  // namespace
}  // namespace scancommit::testing
