// The commit pass driven in-process by a scripted client: what each outcome of each step writes to
// the log, which invocations follow, and how every kind of failure reads. No process is started.

#include "commit_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "log_capture.h"
#include "pass_commands.h"

namespace scancommit {
namespace {

using testing::kFullPass;
using testing::kStatusQuery;
using testing::LogCapture;
using Messages = std::vector<std::string>;
using platform::ChildRun;
using platform::RunFailure;
using platform::StartFailure;

// The paths need not exist, since the scripted client starts nothing; they only have to turn up
// again in the invocations and in the log texts.
const std::string kRoot = "/work/tree";
const std::string kLocated = "/usr/bin/git";
// What a lookup reports once the client is gone. The pass logs the message unchanged behind the
// name of the step.
const Failure kNotFound{"exec: \"git\": executable file not found in $PATH"};

// Sets no failure and leaves end.exited at its default, so the run counts as a child that ended by
// itself with this code.
ChildRun exited(std::uint64_t exitCode, std::string_view output = "") {
  ChildRun run;
  run.output = CapturedText(output);
  run.end.exitCode = exitCode;
  return run;
}

// With end.exited cleared, the failure text comes from the description and not from the exit code.
ChildRun signalled(std::string description, std::string_view output = "") {
  ChildRun run;
  run.output = CapturedText(output);
  run.end.exited = false;
  run.end.signalDescription = std::move(description);
  return run;
}

// A child that never started has neither output nor an end, so only the failure is filled in. The
// step decides the wording: "chdir" with the working tree, or "fork/exec" with the client's path.
ChildRun notStarted(StartFailure::Step step, std::string systemText) {
  ChildRun run;
  run.startFailure = StartFailure{step, std::move(systemText)};
  return run;
}

// Takes an output so that a case can put a plausible result beside the failure. A pass that looked
// at the output first would take " M a" for a change and go on.
ChildRun notFollowed(RunFailure::Step step, std::string systemText, std::string_view output) {
  ChildRun run;
  run.output = CapturedText(output);
  run.runFailure = RunFailure{step, std::move(systemText)};
  // How the child ended means nothing beside a run failure; an exit code of zero here must not
  // turn the failure into a success.
  run.end.exitCode = 0;
  return run;
}

// The invocation's arguments after "git"; the e-mail setting is named without its address.
std::string stepOf(const std::vector<std::string>& arguments) {
  // The form that sets a value has four arguments. Leaving the value out keeps the script key the
  // same whatever address is configured.
  if (arguments.size() == 4 && arguments[1] == "config" && arguments[2] == "user.email") {
    return "config user.email";
  }
  std::string shown;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    // The arguments {"git", "commit", "-am", "Update"} become "commit -am Update", the form in
    // which scripts are keyed and expected steps are written.
    shown += (i > 1 ? " " : "") + arguments[i];
  }
  return shown;
}

// Answers each step with its script (a clean exit with no output when it has none) and records
// every invocation. The client is found until `lookupsFound` lookups have been made.
class ScriptedGit final : public GitClient {
 public:
  // Keyed by the text of stepOf. A key that no step produces is never used, and the step it was
  // meant for gets the default answer.
  std::map<std::string, ChildRun> scripts;
  // The default never runs out. A case lowers it to take the client away partway: with 2, the
  // third lookup is the first to fail.
  std::size_t lookupsFound = std::numeric_limits<std::size_t>::max();

  struct Invocation {
    std::string file;
    std::vector<std::string> arguments;
    std::string workingDirectory;
  };
  // In call order. A failed lookup adds nothing here, so there can be more lookups than
  // invocations.
  std::vector<Invocation> invocations;
  std::size_t lookups = 0;

  LookupResult locate() override {
    // Counted before the comparison, so that a limit of 0 makes the very first lookup fail.
    ++lookups;
    if (lookups > lookupsFound) {
      return {{}, kNotFound};
    }
    return {kLocated, std::nullopt};
  }

  ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
               const std::string& workingDirectory) override {
    // Recorded before the answer is chosen, so a step whose script says that the child did not
    // start is listed too.
    invocations.push_back({file, arguments, workingDirectory});
    const auto script = scripts.find(stepOf(arguments));
    if (script == scripts.end()) {
      // For the status query this default means a clean tree, which ends the pass; the other steps
      // take it as success.
      return exited(0);
    }
    // A script answers once: CapturedText is not copyable, and no step runs twice in a pass.
    ChildRun answer = std::move(script->second);
    // Once its script is gone, a repeated step gets the default answer, so a second pass with the
    // same client finds a clean tree.
    scripts.erase(script);
    return answer;
  }

  Messages steps() const {
    Messages shown;
    for (const Invocation& invocation : invocations) {
      shown.push_back(stepOf(invocation.arguments));
    }
    return shown;
  }
};

TEST(ExitStatusText, DecimalBelow65536HexFromThere) {
  // The pairs sit on both sides of the switch: 65535 is the last decimal value and 65536 the first
  // hexadecimal one, 0x10000. The digits are lower case, and the last two codes do not fit a
  // signed 32-bit integer, so narrowing to one would show.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {1, "exit status 1"},
      {128, "exit status 128"},
      {65535, "exit status 65535"},
      {65536, "exit status 0x10000"},
      {0xC0000005, "exit status 0xc0000005"},
      {0xFFFFFFFF, "exit status 0xffffffff"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(exitStatusText(code), text);
  }
}

// How each kind of failure of an invocation reads, shown on the status query. None of them lets
// the pass go on, and the child's output beside a failure is never logged.
struct FailureCase {
  std::string name;
  std::size_t lookupsFound;
  // A function that makes the run, not the run itself: a ChildRun cannot be copied because of its
  // output, while the table of cases is built by copying.
  std::function<ChildRun()> status;
  std::string entry;  // the pass's only entry
  Messages steps;     // the invocations made
};

// GoogleTest shows the case by this name in its messages instead of dumping the bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

const std::size_t kAlwaysFound = std::numeric_limits<std::size_t>::max();

// The steps tell how far an invocation came. Without a client the lookup fails first and nothing
// is recorded; in the other cases the status query was passed to the client and is the only step.
std::vector<FailureCase> failureCases() {
  return {
      {"ClientNotFound",
       0,
       [] { return exited(0); },
       "Error executing doStatus: exec: \"git\": executable file not found in $PATH\n",
       {}},
      {"WorkingDirectoryMissing",
       kAlwaysFound,
       [] { return notStarted(StartFailure::Step::WorkingDirectory, "no such file or directory"); },
       "Error executing doStatus: chdir /work/tree: no such file or directory\n",
       {kStatusQuery}},
      {"ChildNotCreated",
       kAlwaysFound,
       [] { return notStarted(StartFailure::Step::Create, "permission denied"); },
       "Error executing doStatus: fork/exec /usr/bin/git: permission denied\n",
       {kStatusQuery}},
      {"OutputNotRead",
       kAlwaysFound,
       [] { return notFollowed(RunFailure::Step::ReadOutput, "input/output error", " M a\n"); },
       "Error executing doStatus: read output of /usr/bin/git: input/output error\n",
       {kStatusQuery}},
      {"ChildNotAwaited",
       kAlwaysFound,
       [] { return notFollowed(RunFailure::Step::Wait, "no child processes", " M a\n"); },
       "Error executing doStatus: wait for /usr/bin/git: no child processes\n",
       {kStatusQuery}},
      {"EndedBySignal",
       kAlwaysFound,
       [] { return signalled("Killed", " M a\n"); },
       "Error executing doStatus: signal: Killed\n",
       {kStatusQuery}},
      {"ExitStatusWithOutput",
       kAlwaysFound,
       [] { return exited(128, "fatal: not a git repository\n"); },
       "Error executing doStatus: exit status 128\n",
       {kStatusQuery}},
      {"ExitStatusInHexadecimal",
       kAlwaysFound,
       [] { return exited(0xC0000005); },
       "Error executing doStatus: exit status 0xc0000005\n",
       {kStatusQuery}},
  };
}

class CommitPassFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CommitPassFailureTest, EndsThePassWithTheFailureText) {
  const FailureCase& c = GetParam();
  ScriptedGit git;
  git.lookupsFound = c.lookupsFound;
  // When the lookup fails, this script is never asked for and stays in the map.
  git.scripts.emplace(kStatusQuery, c.status());
  // Declared before the pass so that it is in place for the first entry. The variable is not named
  // again because entries() is static.
  LogCapture log;
  CommitPass(kRoot, git).doRun();
  // Comparing the whole list also proves that "Changes detected" was not written, although several
  // of the runs carry output that looks like a change.
  EXPECT_EQ(LogCapture::entries(), Messages{c.entry});
  EXPECT_EQ(git.steps(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CommitPassFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return info.param.name; });

// Whole passes: each step succeeding and failing, what the pass writes and which steps it runs.
struct PassCase {
  std::string name;
  // Sets up the client in place, since its answers cannot be copied out of a table.
  std::function<void(ScriptedGit&)> script;
  Messages entries;
  Messages steps;
};

void PrintTo(const PassCase& c, std::ostream* out) {
  *out << c.name;
}

// Git's short form for a file modified but not staged. Cases that only need some change to get
// past the status query use it.
const std::string kChanged = " M file.txt\n";

// A failure of the status query, of staging or of the commit ends the pass, and so does an
// unmerged path. A failed identity does not: it is logged twice, by its own step and by the pass,
// and the commit is still tried.
std::vector<PassCase> passCases() {
  return {
      {"CleanTree", [](ScriptedGit&) {}, {"Nothing to commit\n"}, {kStatusQuery}},
      {"EveryStepSucceeds",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The entry adds its own newline behind the output, hence the two at its end. Without
         // output the entry ends in ": " and one newline.
         git.scripts.emplace("add .", exited(0, "add 'file.txt'\n"));
         // What a config step prints must not reach the log; none of the expected entries contains
         // it.
         git.scripts.emplace("config user.name system", exited(0, "ignored\n"));
         git.scripts.emplace("commit -am Update", exited(0, "[main 1a2b3c4] Update\n"));
       },
       {"Changes detected\n", "Changes added to index: add 'file.txt'\n\n",
        "Changes committed: [main 1a2b3c4] Update\n\n"},
       kFullPass},
      {"StatusOnlyOnStandardErrorCountsAsChanges",
       [](ScriptedGit& git) { git.scripts.emplace(kStatusQuery, exited(0, "warning: odd\n")); },
       {"Changes detected\n", "Changes added to index: \n", "Changes committed: \n"},
       kFullPass},
      {"UnmergedPathStagesNothing",
       [](ScriptedGit& git) {
         // Both UU and AA mark unmerged paths, but the entry names only the first, conflict.txt.
         // The ordinary change in a.txt does not let the pass go on: "add ." would mark the
         // conflicts as resolved.
         git.scripts.emplace(kStatusQuery, exited(0, " M a.txt\nUU conflict.txt\nAA other.txt\n"));
       },
       {"Changes detected\n",
        "Error executing doAddAll: unmerged paths (conflict.txt): resolve the conflict and commit "
        "it\n"},
       {kStatusQuery}},
      {"AddFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         git.scripts.emplace("add .", exited(1, "fatal: unable to index file\n"));
       },
       {"Changes detected\n", "Error executing doAddAll: exit status 1\n"},
       {kStatusQuery, "add ."}},
      {"AddCannotStart",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The same wording as for a status query that cannot start; only the name of the step
         // differs.
         git.scripts.emplace("add .", notStarted(StartFailure::Step::Create, "out of memory"));
       },
       {"Changes detected\n", "Error executing doAddAll: fork/exec /usr/bin/git: out of memory\n"},
       {kStatusQuery, "add ."}},
      {"UserNameFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The e-mail setting is skipped once the name has failed, so it is absent from the steps,
         // while the commit follows all the same.
         git.scripts.emplace("config user.name system", exited(255, "error: could not lock\n"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setUsername: exit status 255\n",
        "Error setting identity: exit status 255\n", "Changes committed: \n"},
       {kStatusQuery, "add .", "config user.name system", "commit -am Update"}},
      {"EmailEndedBySignal",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The name is already set when this step fails, so the steps are those of a full pass
         // although the identity is incomplete.
         git.scripts.emplace("config user.email", signalled("Terminated"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setEmail: signal: Terminated\n",
        "Error setting identity: signal: Terminated\n", "Changes committed: \n"},
       kFullPass},
      {"IdentityFailsAndCommitFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The two different codes, 4 here and 128 for the commit, show in the entries which step
         // each failure came from.
         git.scripts.emplace("config user.name system", exited(4));
         git.scripts.emplace("commit -am Update", exited(128));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setUsername: exit status 4\n", "Error setting identity: exit status 4\n",
        "Error executing doCommitAll: exit status 128\n"},
       {kStatusQuery, "add .", "config user.name system", "commit -am Update"}},
      {"CommitFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The child's explanation is left out of the log; the entry has only the exit status.
         git.scripts.emplace("commit -am Update", exited(1, "nothing added to commit\n"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing doCommitAll: exit status 1\n"},
       kFullPass},
      {"CommitNotAwaited",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The output reads like a finished commit, yet the run failure decides, and no "Changes
         // committed" entry is written.
         git.scripts.emplace("commit -am Update", notFollowed(RunFailure::Step::Wait, "interrupted",
                                                              "[main 1a2b3c4]\n"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing doCommitAll: wait for /usr/bin/git: interrupted\n"},
       kFullPass},
      {"ClientRemovedAfterStaging",
       // Every invocation locates the client anew, so a removal takes effect within the pass.
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The status query and "add ." use up the two lookups. The third, for the user name,
         // fails and so the e-mail is not tried; the fourth, for the commit, fails too. That makes
         // three failure entries but only two steps.
         git.lookupsFound = 2;
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setUsername: " + kNotFound.message + "\n",
        "Error setting identity: " + kNotFound.message + "\n",
        "Error executing doCommitAll: " + kNotFound.message + "\n"},
       {kStatusQuery, "add ."}},
  };
}

class CommitPassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(CommitPassTest, WritesTheOutcomeAndRunsTheStepsInOrder) {
  const PassCase& c = GetParam();
  ScriptedGit git;
  c.script(git);
  LogCapture log;
  CommitPass(kRoot, git).doRun();
  EXPECT_EQ(LogCapture::entries(), c.entries);
  EXPECT_EQ(git.steps(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitPassTest, ::testing::ValuesIn(passCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SetIdentity, ReturnsAndLogsTheFailedStepOnly) {
  struct Case {
    std::string failingStep;  // empty: none fails
    // What setIdentity returns; nullopt means that both settings were made.
    std::optional<Failure> failure;
    Messages entries;
    Messages steps;
  };
  const std::vector<Case> cases = {
      {"", std::nullopt, {}, {"config user.name system", "config user.email"}},
      {"config user.name system",
       Failure{"exit status 5"},
       {"Error executing setUsername: exit status 5\n"},
       {"config user.name system"}},
      {"config user.email",
       Failure{"exit status 5"},
       {"Error executing setEmail: exit status 5\n"},
       {"config user.name system", "config user.email"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingStep);
    ScriptedGit git;
    if (!c.failingStep.empty()) {
      git.scripts.emplace(c.failingStep, exited(5, "error: could not lock config file\n"));
    }
    LogCapture log;
    // Called directly, setIdentity writes only the entry of the failed step. The "Error setting
    // identity" entry comes from doRun, which receives the failure returned here.
    EXPECT_EQ(CommitPass(kRoot, git).setIdentity(), c.failure);
    EXPECT_EQ(LogCapture::entries(), c.entries);
    EXPECT_EQ(git.steps(), c.steps);
  }
}

TEST(CommitPassInvocation, EveryStepRunsTheLocatedClientInTheWorkingTree) {
  ScriptedGit git;
  git.scripts.emplace(kStatusQuery, exited(0, kChanged));
  LogCapture log;
  // One object makes both passes, so anything it kept from the first would show in the second. The
  // status script answers once: five invocations for the first pass and one for the second make
  // six.
  CommitPass pass(kRoot, git);
  pass.doRun();
  pass.doRun();

  using Arguments = std::vector<std::string>;
  const std::vector<Arguments> expected = {
      {"git", "status", "-s", "--untracked-files=normal", "--no-branch"},
      {"git", "add", "."},
      {"git", "config", "user.name", "system"},
      {"git", "config", "user.email", kCommitterEmail},
      {"git", "commit", "-am", "Update"},
      // Nothing is carried over: the second pass finds a clean tree.
      {"git", "status", "-s", "--untracked-files=normal", "--no-branch"},
  };
  // Ends the test on a mismatch, because the loop below indexes both lists by the same number.
  ASSERT_EQ(git.invocations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // The full arguments are compared here, including the address that stepOf leaves out.
    EXPECT_EQ(git.invocations[i].arguments, expected[i]);
    EXPECT_EQ(git.invocations[i].file, kLocated);
    EXPECT_EQ(git.invocations[i].workingDirectory, kRoot);
  }
  // One lookup for each invocation, six in all: the path found for one step is not reused for the
  // next.
  EXPECT_EQ(git.lookups, expected.size());
}

}  // namespace
}  // namespace scancommit
