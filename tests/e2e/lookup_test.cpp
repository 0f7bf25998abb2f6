// Locating the client on the search path, afresh for every invocation, and the failures of
// starting it: not found, refused for being found through a relative entry, unrunnable, a
// working directory that is missing or no directory.

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "e2e_fixture.h"

namespace scancommit::testing {
namespace {

std::string expand(std::string text, const std::string& temp) {
  for (auto at = text.find("{t}"); at != std::string::npos; at = text.find("{t}", at)) {
    text.replace(at, 3, temp);
    at += temp.size();
  }
  return text;
}

enum class Plant {
  Client,         // a copy of the fake client
  NotExecutable,  // a copy without any execute permission
  NotTheOwners,   // a copy that the group and others may execute, its owner not (rw-r-xr-x)
  Unrunnable,     // an executable file that is no program
  Directory,      // a directory of the client's name
};

void plant(const std::filesystem::path& path, Plant what) {
  namespace fs = std::filesystem;
  switch (what) {
    case Plant::Client:
      copyExecutable(fakeGitPath(), path);
      break;
    case Plant::NotExecutable:
      copyExecutable(fakeGitPath(), path);
      fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::remove);
      break;
    case Plant::NotTheOwners:
      copyExecutable(fakeGitPath(), path);
      fs::permissions(path,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                      fs::perm_options::replace);
      break;
    case Plant::Unrunnable:
      writeFile(path, "this is no program\n");
      fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                      fs::perm_options::replace);
      break;
    case Plant::Directory:
      fs::create_directories(path);
      break;
  }
}

class LookupTest : public ProgramTest {
 protected:
  // The program runs in the temporary directory; ROOT is `work` inside it.
  Environment environmentWithPath(const std::optional<std::string>& path) const {
    auto environment = fakeEnvironment();
    if (path) {
      environment.set("PATH", expand(*path, temp.string()));
    } else {
      environment.unset("PATH");
    }
    return environment;
  }

  std::filesystem::path clientIn(const std::string& directory) const {
    return temp / directory / fakeGitPath().filename().string();
  }
};

#ifndef _WIN32

struct LookupCase {
  std::string name;
  std::optional<std::string> path;  // PATH, {t} standing for the temporary directory; unset when
                                    // absent
  std::vector<std::pair<std::string, Plant>> plants;  // paths inside the temporary directory
  std::string failure;  // the status query's failure text, {t} as above; empty when it runs
};

// Shown by its name in test output.
void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<LookupCase> kLookupCases = {
    {"NoClientOnThePath", "{t}/empty", {}, kNotFound},
    {"PathUnset", std::nullopt, {}, kNotFound},
    {"CurrentDirectoryIsNotSearchedByItself", "{t}/empty", {{"git", Plant::Client}}, kNotFound},
    {"AbsoluteEntry", "{t}/bin", {{"bin/git", Plant::Client}}, ""},
    {"AbsoluteEntryWithTrailingSlash", "{t}/bin/", {{"bin/git", Plant::Client}}, ""},
    {"OnlyARelativeEntry", "rel", {{"rel/git", Plant::Client}}, kRefused},
    {"DotEntry", ".", {{"git", Plant::Client}}, kRefused},
    {"RelativeEntryBeforeAnotherFile",
     "rel:{t}/bin",
     {{"rel/git", Plant::Client}, {"bin/git", Plant::Client}},
     kRefused},
    {"RelativeEntryBeforeTheSameFile", "bin:{t}/bin", {{"bin/git", Plant::Client}}, ""},
    {"AbsoluteEntryBeforeRelative",
     "{t}/bin:rel",
     {{"rel/git", Plant::Client}, {"bin/git", Plant::Client}},
     ""},
    {"EmptyPathIsTheCurrentDirectory", "", {{"git", Plant::Client}}, kRefused},
    {"EmptyEntryBeforeAnotherFile",
     ":{t}/bin",
     {{"git", Plant::Client}, {"bin/git", Plant::Client}},
     kRefused},
    {"EmptyEntryAfterAbsolute",
     "{t}/bin:",
     {{"git", Plant::Client}, {"bin/git", Plant::Client}},
     ""},
    {"EmptyEntryWithoutClient", "::{t}/bin::", {{"bin/git", Plant::Client}}, ""},
    {"NotExecutableIsSkipped",
     "{t}/plain:{t}/bin",
     {{"plain/git", Plant::NotExecutable}, {"bin/git", Plant::Client}},
     ""},
    {"OnlyNotExecutable", "{t}/plain", {{"plain/git", Plant::NotExecutable}}, kNotFound},
    {"RelativeNotExecutableIsNoMatch",
     "rel:{t}/bin",
     {{"rel/git", Plant::NotExecutable}, {"bin/git", Plant::Client}},
     ""},
    // The program runs as the file's owner, who may not execute it; the superuser may.
    {"NotTheOwnersToExecute",
     "{t}/plain",
     {{"plain/git", Plant::NotTheOwners}},
     ::geteuid() == 0 ? "" : kNotFound},
    {"NotTheOwnersToExecuteBeforeAClient",
     "{t}/plain:{t}/bin",
     {{"plain/git", Plant::NotTheOwners}, {"bin/git", Plant::Client}},
     ""},
    {"DirectoryIsSkipped",
     "{t}/dir:{t}/bin",
     {{"dir/git", Plant::Directory}, {"bin/git", Plant::Client}},
     ""},
    {"EarlierEntryWins",
     "{t}/bin:{t}/bad",
     {{"bin/git", Plant::Client}, {"bad/git", Plant::Unrunnable}},
     ""},
    {"UnrunnableFileFirst",
     "{t}/bad:{t}/bin",
     {{"bad/git", Plant::Unrunnable}, {"bin/git", Plant::Client}},
     "fork/exec {t}/bad/git: Exec format error"},
};

class LookupRulesTest : public LookupTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupRulesTest, FindsOrRefusesTheClient) {
  const LookupCase& c = GetParam();
  if (runsUnderLauncher() && c.failure.starts_with("fork/exec"))
    GTEST_SKIP() << kLauncherHidesExecErrors;
  for (const auto& [where, what] : c.plants)
    plant(temp / where, what);
  auto& program = start(environmentWithPath(c.path));
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  std::vector<std::string> expected = {"Nothing to commit\n"};
  if (!c.failure.empty()) {
    expected = {"Error executing doStatus: " + expand(c.failure, temp.string()) + "\n"};
  }
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_EQ(passes[1], expected) << shown(finished.log);
  if (c.failure.empty()) {
    EXPECT_FALSE(invocations().empty());
  } else {
    EXPECT_TRUE(invocations().empty()) << "a client ran although the lookup failed";
  }
}

INSTANTIATE_TEST_SUITE_P(PosixRules, LookupRulesTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(LookupTest, RootThatIsAFileIsTheWorkingDirectorysFault) {
  plant(clientIn("bin"), Plant::Client);
  writeFile(temp / "file", "not a directory\n");
  auto environment = environmentWithPath("{t}/bin");
  environment.set("ROOT", (temp / "file").string());
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  // The working directory is at fault, not the client.
  EXPECT_EQ(passes[0], std::vector<std::string>{"Error executing doStatus: chdir " +
                                                (temp / "file").string() + ": Not a directory\n"});
  EXPECT_TRUE(invocations().empty());
}

#endif  // !_WIN32

TEST_F(LookupTest, MissingRootFailsBeforeAnyChildStarts) {
  auto environment = fakeEnvironment();
  environment.set("ROOT", " " + (temp / "missing").string() + "/./sub/.. ");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  // ROOT as reported: "/" for every separator.
  const std::string failure =
      "Error executing doStatus: chdir " + (temp / "missing").generic_string() + ": ";
  EXPECT_TRUE(reportsMissingDirectory(passes[0], failure)) << shown(finished.log);
  EXPECT_TRUE(reportsMissingDirectory(passes[1], failure));
  EXPECT_TRUE(invocations().empty());
}

TEST_F(LookupTest, ClientInstalledAndRemovedWhileRunning) {
  std::filesystem::create_directories(temp / "bin");
  auto& program = start(environmentWithPath("{t}/bin"));
  const std::string notFound = "Error executing doStatus: " + kNotFound + "\n";
  ASSERT_TRUE(program.waitForEntries(notFound, 2)) << shown(program.log());

  plant(clientIn("bin"), Plant::Client);
  ASSERT_TRUE(program.waitForEntries("Nothing to commit")) << shown(program.log());

  // Windows refuses to delete a program's file while it runs, and with passes back to back the
  // client may be running at any moment: the removal is tried until it succeeds between two runs.
  ASSERT_TRUE(program.waitFor([&] {
    std::error_code inUse;
    return std::filesystem::remove(clientIn("bin"), inUse);
  })) << "the client could not be removed";
  auto before = countEntries(program.log(), notFound);
  ASSERT_TRUE(program.waitForEntries(notFound, before + 2)) << shown(program.log());
  finish();
}

#ifndef _WIN32
// Windows does not let a running program's file be deleted, so the client cannot remove itself;
// ClientInstalledAndRemovedWhileRunning covers removal between passes there.
TEST_F(LookupTest, ClientRemovedWithinAPass) {
  plant(clientIn("bin"), Plant::Client);
  auto environment = environmentWithPath("{t}/bin");
  // The status query reports a change and deletes the client: the very next invocation of the
  // same pass looks it up afresh and finds nothing.
  environment.set("FAKE_GIT_STATUS", "o: M file.txt\\n|u:" + clientIn("bin").string());
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  EXPECT_EQ(passes[0], (std::vector<std::string>{"Changes detected\n",
                                                 "Error executing doAddAll: " + kNotFound + "\n"}))
      << shown(finished.log);
  EXPECT_EQ(passes[1], std::vector<std::string>{"Error executing doStatus: " + kNotFound + "\n"});
  EXPECT_EQ(invocations().size(), 1u);
}
#endif  // !_WIN32

}  // namespace
}  // namespace scancommit::testing
