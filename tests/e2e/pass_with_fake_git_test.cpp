// The commit pass against the fake client: every step succeeding and failing, what each outcome
// writes to the log, which invocations follow, and how each child is started.

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_fixture.h"
#include "pass_commands.h"

namespace scancommit::testing {
namespace {

using namespace std::string_literals;
using Scripts = std::vector<std::pair<std::string, std::string>>;
using Messages = std::vector<std::string>;

const std::string kChanged = "o: M file.txt\\n";  // a status query that reports a change

struct PassCase {
  std::string name;
  Scripts scripts;    // FAKE_GIT_<KEY> values
  Messages messages;  // the pass's entries after "Running at"
  Messages commands;  // the invocations of the pass; "config user.email" stands for it
                      // with its address
};

// Shown by its name in test output.
void PrintTo(const PassCase& c, std::ostream* out) {
  *out << c.name;
}

std::string shownCommand(const Invocation& invocation) {
  if (invocation.arguments.size() == 4 && invocation.arguments[1] == "config" &&
      invocation.arguments[2] == "user.email") {
    return "config user.email";
  }
  return commandLine(invocation);
}

// What a pass makes of what its children do as real processes: their exit codes, signals, output
// on either stream, grandchildren holding the output, large output. A case that the unit table
// (tests/unit/commit_pass_test.cpp) checks the same way without a process, such as a clean tree
// or a failed commit, is not repeated here. Every row also checks that the next pass repeats the
// first, and that the pass ran nothing beyond its steps.
std::vector<PassCase> passCases() {
  std::vector<PassCase> cases = {
      {"StatusFails",
       {{"STATUS", "e:fatal: not a git repository\\n|x:128"}},
       {"Error executing doStatus: exit status 128\n"},
       {kStatusQuery}},
      {"StatusFailsAfterReportingChanges",
       {{"STATUS", kChanged + "|x:1"}},
       {"Error executing doStatus: exit status 1\n"},
       {kStatusQuery}},
      {"StatusWritesOnlyToStandardError",
       {{"STATUS", "e:warning: something odd\\n"}},
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: \n"},
       kFullPass},
      {"StatusOutputFromALingeringGrandchild",
       {{"STATUS", "g:300: M late.txt\\n"}},
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: \n"},
       kFullPass},
      {"StatusOutputLarge",
       {{"STATUS", "b:2000000"}},
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: \n"},
       kFullPass},
      {"AddWritesOutput",
       {{"STATUS", kChanged}, {"ADD", "o:add 'file.txt'\\n"}},
       {"Changes detected\n", "Changes added to index: add 'file.txt'\n\n",
        "Changes committed: \n"},
       kFullPass},
      {"EmailFails",
       {{"STATUS", kChanged}, {"CONFIG_USER_EMAIL", "o:ignored\\n|x:3"}},
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setEmail: exit status 3\n", "Error setting identity: exit status 3\n",
        "Changes committed: \n"},
       kFullPass},
      {"CommitOutputOfSeveralLines",
       {{"STATUS", kChanged}, {"COMMIT", "o:[main 1a2b3c4] Update\\n 1 file changed\\n"}},
       {"Changes detected\n", "Changes added to index: \n",
        "Changes committed: [main 1a2b3c4] Update\n 1 file changed\n\n"},
       kFullPass},
      {"CommitOutputWithoutLineEnd",
       {{"STATUS", kChanged}, {"COMMIT", "o:done"}},
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: done\n"},
       kFullPass},
      {"BothStreamsInTheOrderWritten",
       {{"STATUS", kChanged}, {"COMMIT", "o:out 1\\n|e:err 2\\n|o:out 3\\n|s:20|e:err 4"}},
       {"Changes detected\n", "Changes added to index: \n",
        "Changes committed: out 1\nerr 2\nout 3\nerr 4\n"},
       kFullPass},
      {"OutputBytesUnchanged",
       {{"STATUS", kChanged}, {"COMMIT", "o:100% %s %d \\0\\xff\\xfe\\xc3\\x28 end\\r\\n"}},
       {"Changes detected\n", "Changes added to index: \n",
        "Changes committed: 100% %s %d \0\xff\xfe\xc3\x28 end\r\n\n"s},
       kFullPass},
      {"CommitOutputUntilTheLastWriterEnds",
       {{"STATUS", kChanged}, {"COMMIT", "o:early\\n|g:300:late\\n"}},
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: early\nlate\n\n"},
       kFullPass},
  };
#ifdef _WIN32
  cases.push_back({"ExitCode65535",
                   {{"STATUS", "x:65535"}},
                   {"Error executing doStatus: exit status 65535\n"},
                   {kStatusQuery}});
  cases.push_back({"ExitCode65536",
                   {{"STATUS", "x:65536"}},
                   {"Error executing doStatus: exit status 0x10000\n"},
                   {kStatusQuery}});
  cases.push_back({"ExitCodeOfACrash",
                   {{"STATUS", "x:3221225477"}},
                   {"Error executing doStatus: exit status 0xc0000005\n"},
                   {kStatusQuery}});
#else
  cases.push_back({"StatusKilled",
                   {{"STATUS", "o: M file.txt\\n|k:KILL"}},
                   {"Error executing doStatus: signal: Killed\n"},
                   {kStatusQuery}});
  cases.push_back({"AddCrashes",
                   {{"STATUS", kChanged}, {"ADD", "k:SEGV"}},
                   {"Changes detected\n", "Error executing doAddAll: signal: Segmentation fault\n"},
                   {kStatusQuery, "add ."}});
  cases.push_back({"UserNameKilled",
                   {{"STATUS", kChanged}, {"CONFIG_USER_NAME", "k:KILL"}},
                   {"Changes detected\n", "Changes added to index: \n",
                    "Error executing setUsername: signal: Killed\n",
                    "Error setting identity: signal: Killed\n", "Changes committed: \n"},
                   {kStatusQuery, "add .", "config user.name system", "commit -am Update"}});
  cases.push_back({"CommitTerminated",
                   {{"STATUS", kChanged}, {"COMMIT", "o:partial\\n|k:TERM"}},
                   {"Changes detected\n", "Changes added to index: \n",
                    "Error executing doCommitAll: signal: Terminated\n"},
                   kFullPass});
#endif
  return cases;
}

class CommitPassTest : public ProgramTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(CommitPassTest, WritesTheOutcomeAndRunsTheStepsInOrder) {
  const PassCase& c = GetParam();
  auto environment = fakeEnvironment();
  for (const auto& [key, script] : c.scripts)
    environment.set("FAKE_GIT_" + key, script);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  EXPECT_EQ(passes[0], c.messages) << shown(finished.log);
  // Nothing is remembered between passes: the same client gives the same pass again.
  EXPECT_EQ(passes[1], c.messages) << shown(finished.log);

  auto recorded = invocations();
  ASSERT_GE(recorded.size(), c.commands.size());
  Messages commands;
  for (std::size_t i = 0; i < c.commands.size(); ++i)
    commands.push_back(shownCommand(recorded[i]));
  EXPECT_EQ(commands, c.commands);
  // The next pass starts with the status query, so the pass made no invocation beyond these.
  ASSERT_GT(recorded.size(), c.commands.size());
  EXPECT_EQ(commandLine(recorded[c.commands.size()]), kStatusQuery);
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitPassTest, ::testing::ValuesIn(passCases()),
                         [](const auto& info) { return info.param.name; });

class CommitPassInvocationTest : public ProgramTest {};

TEST_F(CommitPassInvocationTest, CommandLinesAreExactlyTheFiveOfAPass) {
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  finish();

  auto recorded = invocations();
  ASSERT_GE(recorded.size(), 10u);
  ASSERT_EQ(recorded[3].arguments.size(), 4u);
  const std::string email = recorded[3].arguments[3];
  using Arguments = std::vector<std::string>;
  const std::vector<Arguments> expected = {
      {"git", "status", "-s", "--untracked-files=normal", "--no-branch"},
      {"git", "add", "."},
      {"git", "config", "user.name", "system"},
      {"git", "config", "user.email", email},
      {"git", "commit", "-am", "Update"},
  };
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(recorded[i].arguments, expected[i % 5]) << "invocation " << i;
  }
  // A fixed address that reaches nobody.
  EXPECT_NE(email.find('@'), std::string::npos) << email;
  EXPECT_TRUE(email.ends_with(".invalid")) << email;
}

// What the program itself starts with. Its standard input: the null device, or a pipe with data
// in it that stays open for the whole run; a child that inherited the pipe would read that data,
// or wait for more, instead of the end of its input. On POSIX its blocked signals, as a
// supervisor that blocks SIGTERM leaves them: blocked signals survive exec, so a child would
// start with them blocked unless the program unblocks them.
struct OwnState {
  std::string name;
  std::optional<std::string> pipe;
  std::vector<int> blockedSignals;
};

void PrintTo(const OwnState& state, std::ostream* out) {
  *out << state.name;
}

const std::vector<OwnState> kOwnStates = {
    {"NullDevice", std::nullopt, {}},
    {"OpenPipeHoldingData", std::string(64, 'i') + "\n", {}},
#ifndef _WIN32
    {"TerminateBlocked", std::nullopt, {SIGTERM}},
#endif
};

class ChildSetupTest : public ProgramTest, public ::testing::WithParamInterface<OwnState> {};

TEST_P(ChildSetupTest, EveryChildRunsInRootWithNullInputAndNothingInherited) {
  inputPipe = GetParam().pipe;
  blockedSignals = GetParam().blockedSignals;
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  const FinishedRun finished = finish();

  // With the log: a Git that Wine refused to start shows there, and the harness runs the test
  // again for it (tools/lib/rescues.sh).
  auto recorded = invocations();
  ASSERT_GE(recorded.size(), 5u) << shown(finished.log);
  for (const auto& invocation : recorded) {
    SCOPED_TRACE(commandLine(invocation));
    EXPECT_EQ(invocation.cwd, work.string());
    EXPECT_EQ(invocation.stdinState, "eof");
#ifndef _WIN32
    EXPECT_EQ(invocation.descriptors, "") << "descriptors leaked into the child";
    if (!runsUnderLauncher()) {  // an emulator's own ignored signals are not the program's
      EXPECT_EQ(invocation.ignoredSignals, "") << "signals left ignored in the child";
    }
    EXPECT_EQ(invocation.blockedSignals, "") << "signals left blocked in the child";
#endif
  }
}

INSTANTIATE_TEST_SUITE_P(OwnState, ChildSetupTest, ::testing::ValuesIn(kOwnStates),
                         [](const ::testing::TestParamInfo<OwnState>& info) {
                           return info.param.name;
                         });

TEST_F(CommitPassInvocationTest, ChildrenAreSetUpAlikeWhenTheProgramLacksStandardStreams) {
  // Without standard input and output of its own, the program must still give every child the
  // null device as input and one capture for both output streams, and leak nothing into it.
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_COMMIT", "o:out\\n|e:err\\n");
  auto& program = start(environment, {}, {.input = true, .output = true});
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0], (Messages{"Changes detected\n", "Changes added to index: \n",
                                 "Changes committed: out\nerr\n\n"}));
  auto recorded = invocations();
  ASSERT_GE(recorded.size(), 5u);
  for (const auto& invocation : recorded) {
    SCOPED_TRACE(commandLine(invocation));
    EXPECT_EQ(invocation.stdinState, "eof");
#ifndef _WIN32
    EXPECT_EQ(invocation.descriptors, "");
#endif
  }
}

TEST_F(CommitPassInvocationTest, ChildrenGetTheProgramsEnvironment) {
  // The scripts themselves travel in the environment: a child without it would do nothing and
  // the pass would find no changes.
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_COMMIT", "o:committed\\n");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0].back(), "Changes committed: committed\n\n");
}

TEST_F(CommitPassInvocationTest, LargeCommitOutputIsLoggedWhole) {
  std::string pattern;
  for (int i = 0; i < 256; ++i)
    pattern += static_cast<char>(i);
  std::string expected;
  while (expected.size() < 300000)
    expected += pattern;
  expected.resize(300000);

  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_COMMIT", "b:300000");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), 3u);
  EXPECT_TRUE(passes[0][2] == "Changes committed: " + expected + "\n")
      << "the captured text came out changed (" << passes[0][2].size() << " bytes)";
}

TEST_F(CommitPassInvocationTest, ASlowChildHoldsUpTheLoop) {
  constexpr std::int64_t kChildMicroseconds = 1'500'000;
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", "s:" + std::to_string(kChildMicroseconds / 1000));
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(1)) << shown(program.log());
  auto finished = finish();

  // The pass waited for its status query: its outcome, and only then the next announcement, came
  // no sooner than the child's sleep after the pass began (in the log's own times).
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 1u);
  EXPECT_EQ(passes[0], std::vector<std::string>{"Nothing to commit\n"});
  const std::vector<PassTiming> timings = passTimings(parseLog(finished.log));
  ASSERT_GE(timings.size(), 1u) << shown(finished.log);
  EXPECT_GE(timings[0].pass, leastShownGap(kChildMicroseconds)) << shown(finished.log);
}

}  // namespace
}  // namespace scancommit::testing
