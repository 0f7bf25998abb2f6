// Isolation: a Git child gets its three standard streams and nothing else, whatever the program's
// own streams are; no shell ever comes between the program and the client; and a ROOT full of
// shell metacharacters and blanks is just the name of a directory.

#include <string>

#include "reliability_fixture.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

using namespace std::chrono_literals;

class IsolationTest : public ReliabilityTest {};

// How the program itself is launched in one case; a stream set to StreamMode::File goes to the
// test's streamFile.
struct OwnStreams {
  std::string name;
  StreamMode input, output, error;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const OwnStreams& streams, std::ostream* out) {
  *out << streams.name;
}

class ChildStreamsTest : public IsolationTest, public ::testing::WithParamInterface<OwnStreams> {};

TEST_P(ChildStreamsTest, ChildInheritsOnlyItsStandardStreams) {
  const OwnStreams& own = GetParam();
  std::filesystem::create_directories(repository.directory());
  client.useFake();
  LaunchOptions launchOptions;
  launchOptions.environment = environment();
  // A reported change makes each pass go on past the status step, so the later Git commands are
  // checked too.
  launchOptions.environment.set("FAKE_GIT_STATUS", "o: M a.txt\\n");
  launchOptions.standardInput = own.input;
  launchOptions.standardOutput = own.output;
  launchOptions.standardError = own.error;
  launchOptions.streamFile = "/dev/full";
  start(launchOptions);
  // Progress is counted in recorded invocations because two of the three cases leave no captured
  // log to wait on. A pass with changes runs five Git commands, so ten make two passes.
  ASSERT_TRUE(run().waitFor([&] { return invocations().size() >= 10; })) << "fewer than two passes";
  EXPECT_TRUE(run().running());
  finish();

  for (const Invocation& invocation : invocations()) {
    SCOPED_TRACE(commandLine(invocation));
    EXPECT_EQ(invocation.descriptors, "") << "descriptors beyond 0 to 2 reached the child";
    EXPECT_EQ(invocation.stdinState, "eof");
    EXPECT_EQ(invocation.cwd, repository.directory().string());
    // Ignored signals and the signal mask survive exec, so anything the program set for itself and
    // did not undo would show up here.
    EXPECT_EQ(invocation.ignoredSignals, "");
    EXPECT_EQ(invocation.blockedSignals, "");
  }
}

// With descriptors 0 to 2 closed, the next ones the program opens take those very numbers, so
// AllClosed exercises pipes that may collide with the child's standard streams.
INSTANTIATE_TEST_SUITE_P(
    Own, ChildStreamsTest,
    ::testing::Values(
        OwnStreams{"AllCaptured", StreamMode::Null, StreamMode::Capture, StreamMode::Capture},
        OwnStreams{"AllClosed", StreamMode::Closed, StreamMode::Closed, StreamMode::Closed},
        OwnStreams{"LogOnFullDevice", StreamMode::Null, StreamMode::Closed, StreamMode::File}),
    [](const ::testing::TestParamInfo<OwnStreams>& info) { return info.param.name; });

TEST_F(IsolationTest, ClientIsNeverHandedToAShell) {
  // A client file that a shell would run as a script: the system refuses to run it, and nothing
  // else runs it either.
  std::filesystem::create_directories(repository.directory());
  const auto marker = temp / "shell-was-here";
  const auto script = client.directory() / "git";
  // There is no "#!" line, so exec fails with ENOEXEC; a shell, or execvp with its fallback to
  // one, would run the text and create the marker.
  writeFile(script, "touch '" + marker.string() + "'\n");
  // Without the execute bit the error would be a refused permission, not the format error awaited
  // below.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  start(environment());
  ASSERT_TRUE(run().waitForEntries(
      "Error executing doStatus: fork/exec " + script.string() + ": Exec format error", 2))
      << shown(run().log());
  finish();
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the client file was run by a shell";
}

TEST_F(IsolationTest, RootWithShellMetacharactersIsJustADirectory) {
  const auto marker = temp / "expanded";
  // The marker's path brings its slashes along, so this name spans several nested directories.
  // Either substitution would create the marker if expanded, and %s%d would show up a use as a
  // format string.
  const std::string name = "we ird;$(touch '" + marker.string() + "')`touch '" + marker.string() +
                           "'`|&<>*?[a]{b,c}~#!\\ \"q\" 'p' %s%d $HOME";
  const auto root = temp / "repos" / name;
  GitRepository odd(root, gitEnvironment_);
  odd.init();
  writeFile(root / "file with blanks.txt", "content\n");
  client.useReal();
  auto environment = this->environment();
  environment.set("ROOT", root.string());
  start(environment);
  // Two commits are the one made by init() and the program's own.
  ASSERT_TRUE(run().waitFor([&] { return odd.status().empty() && odd.commitCount() == 2; }))
      << shown(run().log());
  const auto finished = finish();
  EXPECT_EQ(odd.headFileContent("file with blanks.txt"), "content\n");
  EXPECT_EQ(odd.localConfig("user.name"), "system");
  EXPECT_FALSE(std::filesystem::exists(marker)) << "part of ROOT was run as a command";
  const std::vector<std::string> all = messages(finished.log);
  EXPECT_NE(std::find(all.begin(), all.end(), rootEntry(root.string())), all.end())
      << "ROOT was not taken as it is";
}

}  // namespace
}  // namespace scancommit::testing
