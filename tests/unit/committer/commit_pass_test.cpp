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
#include "memory_file_system.h"
#include "pass_commands.h"

namespace scancommit {
namespace {

using testing::kFullPass;
using testing::kStatusQuery;
using testing::LogCapture;
using testing::MemoryFileSystem;
using Messages = std::vector<std::string>;
using platform::ChildRun;
using platform::RunFailure;
using platform::StartFailure;

// kNotFound and the expected entries spell these values out: a failed chdir shows /work/tree, a
// failed start or wait shows /usr/bin/git. Changing one here means changing those texts as well.
const std::string kRoot = "/work/tree";
const std::string kLocated = "/usr/bin/git";
const Failure kNotFound{"exec: \"git\": executable file not found in $PATH"};

// Sets only the output and the code and leaves the rest of the end at its defaults. signalled()
// has to clear `exited` itself, and crashedOnWindows() has to add `abnormal`.
ChildRun exited(std::uint64_t exitCode, std::string_view output = "") {
  ChildRun run;
  run.output = CapturedText(output);
  run.end.exitCode = exitCode;
  return run;
}

// The description is the part of the failure text after "signal: ", so "Killed" reads as "signal:
// Killed". `abnormal` stays untouched here; killed() sets it for the cases that deal with leftover
// locks.
ChildRun signalled(std::string description, std::string_view output = "") {
  ChildRun run;
  run.output = CapturedText(output);
  run.end.exited = false;
  run.end.signalDescription = std::move(description);
  return run;
}

// A child that never started has neither output nor an end, so only the start failure is filled
// in. The step picks the wording: WorkingDirectory reads "chdir /work/tree: ...", Create reads
// "fork/exec /usr/bin/git: ...".
ChildRun notStarted(StartFailure::Step step, std::string systemText) {
  ChildRun run;
  run.startFailure = StartFailure{step, std::move(systemText)};
  return run;
}

// The output has no default here: callers pass what was read before the failure, such as " M a\n",
// and the expected entries show that it stays out of the log.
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
  // Only the form that sets a value has four arguments: git, config, user.email and the address.
  // It is shortened to the key under which scripts, effects and expected steps name it.
  if (arguments.size() == 4 && arguments[1] == "config" && arguments[2] == "user.email") {
    return "config user.email";
  }
  std::string shown;
  // Starts at 1 to skip "git", and puts a blank before each argument but the first shown: {"git",
  // "commit", "-am", "Update"} becomes "commit -am Update".
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    shown += (i > 1 ? " " : "") + arguments[i];
  }
  return shown;
}

// Answers each step with its script (a clean exit with no output when it has none) and records
// every invocation; a step's effect, when it has one, runs before the answer (creating the files
// the step's Git would leave). The client is found until `lookupsFound` lookups have been made.
class ScriptedGit final : public GitClient {
 public:
  // Keyed by the text stepOf() gives. A key that matches no step raises no error: the step then
  // exits cleanly with no output, so a misspelt key shows only as a different log or step list.
  std::map<std::string, ChildRun> scripts;
  // Keyed like the scripts, but not erased after use: an effect runs again each time its step
  // does.
  std::map<std::string, std::function<void()>> effects;
  // The largest value means that no lookup fails. With 2, the first and second lookups find the
  // client and the third fails.
  std::size_t lookupsFound = std::numeric_limits<std::size_t>::max();

  struct Invocation {
    std::string file;
    std::vector<std::string> arguments;
    std::string workingDirectory;
  };
  // Filled by run() alone, so a step whose lookup failed leaves no trace here, while a child that
  // was asked for but could not start does.
  std::vector<Invocation> invocations;
  // Counts failed lookups too, unlike `invocations`.
  std::size_t lookups = 0;

  LookupResult locate() override {
    ++lookups;
    // The count already includes this lookup, so a limit of 0 makes the very first one fail.
    if (lookups > lookupsFound) {
      return {{}, kNotFound};
    }
    return {kLocated, std::nullopt};
  }

  ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
               const std::string& workingDirectory) override {
    // Recorded before anything is answered, so the list holds every call in order, whatever its
    // outcome.
    invocations.push_back({file, arguments, workingDirectory});
    if (const auto effect = effects.find(stepOf(arguments)); effect != effects.end()) {
      // The files have to be there by the time run() returns, so that whatever the pass checks
      // after its child ended finds them.
      effect->second();
    }
    const auto script = scripts.find(stepOf(arguments));
    if (script == scripts.end()) {
      // The default lets a case script only the steps it cares about. For the status query it
      // means a clean tree.
      return exited(0);
    }
    // A script answers once: CapturedText is not copyable, and no step runs twice in a pass.
    ChildRun answer = std::move(script->second);
    // Erasing the used script sends a repeated step to the default answer. The two-pass test
    // relies on this: its second status query comes back empty.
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

// The pairs sit on both sides of the switch: 65535 is the last code in decimal and 65536 the first
// in hexadecimal, as 0x10000. The hexadecimal digits are lower case.
TEST(ExitStatusText, DecimalBelow65536HexFromThere) {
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
  // Copied into ScriptedGit::lookupsFound: 0 for a client that is never found, kAlwaysFound
  // otherwise.
  std::size_t lookupsFound;
  // A function rather than a ChildRun, because the run holds a CapturedText, which cannot be
  // copied, while the test parameters are copied into the table.
  std::function<ChildRun()> status;
  std::string entry;  // the pass's only entry
  Messages steps;     // the invocations made
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

// The cases are initialised by position, so each has to give a limit even when the lookup is not
// its subject.
const std::size_t kAlwaysFound = std::numeric_limits<std::size_t>::max();

// Each case breaks the status query in one way. When the lookup fails, run() is not reached, which
// leaves the step list empty and the scripted exit unused. In the others the query was asked for,
// even if no child came of it, and nothing follows it.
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
  git.scripts.emplace(kStatusQuery, c.status());
  // Nothing is added to it, so there is no .git under the root: no lock or operation in progress
  // can add an entry to the one expected.
  MemoryFileSystem files;
  // Has to exist before the pass runs, because the entries are read back from the capture
  // afterwards.
  LogCapture log;
  CommitPass(kRoot, git, files).doRun();
  EXPECT_EQ(LogCapture::entries(), Messages{c.entry});
  EXPECT_EQ(git.steps(), c.steps);
}

// The case name becomes the end of the test's name. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Kinds, CommitPassFailureTest, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) { return info.param.name; });

// Whole passes: each step succeeding and failing, what the pass writes and which steps it runs.
struct PassCase {
  std::string name;
  // Prepares the client in place, since its scripts hold runs that cannot be copied. It may also
  // change the lookup limit, as ClientRemovedAfterStaging does.
  std::function<void(ScriptedGit&)> script;
  Messages entries;
  Messages steps;
};

void PrintTo(const PassCase& c, std::ostream* out) {
  *out << c.name;
}

// Non-empty, which is what counts as a change, and without an unmerged code, which would stop the
// pass before staging.
const std::string kChanged = " M file.txt\n";

// The table follows the pass: an empty status ends it, otherwise it stages, sets the name and the
// e-mail, and commits. A failure to stage ends the pass. A failure to set the identity is logged,
// but the commit is still tried.
std::vector<PassCase> passCases() {
  return {
      {"CleanTree", [](ScriptedGit&) {}, {"Nothing to commit\n"}, {kStatusQuery}},
      {"EveryStepSucceeds",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The output keeps its own line end and the entry adds another, hence the two at the end
         // of the expected text. The commit's entry works the same way.
         git.scripts.emplace("add .", exited(0, "add 'file.txt'\n"));
         // The output of a successful config step is not logged: this text appears in none of the
         // expected entries.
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
         // UU and AA both mark unmerged paths in Git's short status, but the entry names just the
         // first, conflict.txt, after passing over the modified a.txt. The error carries
         // doAddAll's name although no add is run.
         git.scripts.emplace(kStatusQuery, exited(0, " M a.txt\nUU conflict.txt\nAA other.txt\n"));
       },
       {"Changes detected\n",
        "Error executing doAddAll: unmerged paths (conflict.txt): resolve the conflict and commit "
        "it\n"},
       {kStatusQuery}},
      {"AddFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The exit status alone reaches the log, not the client's message, and neither the
         // identity nor the commit follows.
         git.scripts.emplace("add .", exited(1, "fatal: unable to index file\n"));
       },
       {"Changes detected\n", "Error executing doAddAll: exit status 1\n"},
       {kStatusQuery, "add ."}},
      {"AddCannotStart",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // "add ." still counts among the expected steps: the client was found and the run was
         // asked for, only the child could not be created.
         git.scripts.emplace("add .", notStarted(StartFailure::Step::Create, "out of memory"));
       },
       {"Changes detected\n", "Error executing doAddAll: fork/exec /usr/bin/git: out of memory\n"},
       {kStatusQuery, "add ."}},
      {"UserNameFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The name's failure skips the e-mail, so one of the five steps is missing. It is logged
         // twice, first under setUsername and then as the failure to set the identity.
         git.scripts.emplace("config user.name system", exited(255, "error: could not lock\n"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setUsername: exit status 255\n",
        "Error setting identity: exit status 255\n", "Changes committed: \n"},
       {kStatusQuery, "add .", "config user.name system", "commit -am Update"}},
      {"EmailEndedBySignal",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // By now the name has been set and the e-mail step has been invoked, so the step list is
         // that of a full pass in spite of the failure.
         git.scripts.emplace("config user.email", signalled("Terminated"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setEmail: signal: Terminated\n",
        "Error setting identity: signal: Terminated\n", "Changes committed: \n"},
       kFullPass},
      {"IdentityFailsAndCommitFails",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The codes 4 and 128 differ so that the entries show which step each came from: the
         // commit reports its own failure, not the identity's.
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
         // The output says why Git refused, but only the exit status is logged, and there is no
         // "Changes committed:" entry.
         git.scripts.emplace("commit -am Update", exited(1, "nothing added to commit\n"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing doCommitAll: exit status 1\n"},
       kFullPass},
      {"CommitNotAwaited",
       [](ScriptedGit& git) {
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The output looks like a finished commit and the exit code beside it is zero, yet the
         // outcome is an error because the wait failed.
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
         // Status and staging use up the two lookups. The third, for the name, fails and skips the
         // e-mail; the fourth, for the commit, fails too. Three steps therefore log errors or pass
         // them on without a further invocation.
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
  MemoryFileSystem files;
  LogCapture log;
  CommitPass(kRoot, git, files).doRun();
  EXPECT_EQ(LogCapture::entries(), c.entries);
  EXPECT_EQ(git.steps(), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Steps, CommitPassTest, ::testing::ValuesIn(passCases()),
                         [](const auto& info) { return info.param.name; });

// Calls setIdentity() directly, which separates its own entry from its caller's: the "Error
// setting identity" line seen in whole passes does not appear here. The name comes first, and the
// e-mail is tried only if it succeeded.
TEST(SetIdentity, ReturnsAndLogsTheFailedStepOnly) {
  struct Case {
    std::string failingStep;  // empty: none fails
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
      // The client's message is in neither the returned failure nor the entry; both carry only
      // "exit status 5".
      git.scripts.emplace(c.failingStep, exited(5, "error: could not lock config file\n"));
    }
    MemoryFileSystem files;
    LogCapture log;
    EXPECT_EQ(CommitPass(kRoot, git, files).setIdentity(), c.failure);
    EXPECT_EQ(LogCapture::entries(), c.entries);
    EXPECT_EQ(git.steps(), c.steps);
  }
}

// Compares the raw arguments, including the address that stepOf() leaves out, along with the
// program file and the working directory of each run.
TEST(CommitPassInvocation, EveryStepRunsTheLocatedClientInTheWorkingTree) {
  ScriptedGit git;
  git.scripts.emplace(kStatusQuery, exited(0, kChanged));
  MemoryFileSystem files;
  LogCapture log;
  CommitPass pass(kRoot, git, files);
  pass.doRun();
  // Runs on the same object to show that neither the status result nor the client's location is
  // kept from the first pass.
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
  // Fatal on a mismatch, because the loop below indexes both lists up to the expected size.
  ASSERT_EQ(git.invocations.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(git.invocations[i].arguments, expected[i]);
    EXPECT_EQ(git.invocations[i].file, kLocated);
    EXPECT_EQ(git.invocations[i].workingDirectory, kRoot);
  }
  // One lookup for each invocation: five in the first pass and one in the second make six. A
  // location remembered between steps would give fewer.
  EXPECT_EQ(git.lookups, expected.size());
}

// Passes over a working tree whose repository the pass sees (ROOT/.git, or a ".git" file naming
// a linked worktree's directory): the locks a Git of the pass leaves when it ends abnormally, the
// locks from before the last boot, and an operation in progress.
struct RepositoryCase {
  std::string name;
  // Gets the file system as well as the client, because an effect needs it to create files in the
  // middle of the pass.
  std::function<void(ScriptedGit&, MemoryFileSystem&)> arrange;
  Messages entries;
  Messages steps;
  std::vector<std::string> remaining;  // lock files still there after the pass
  std::vector<std::string> removed;
};

void PrintTo(const RepositoryCase& c, std::ostream* out) {
  *out << c.name;
}

// Built from kRoot during static initialisation, so it has to stay below kRoot in this file.
const std::string kGitDir = kRoot + "/.git";

// The default HEAD names the branch main, which makes refs/heads/main.lock a lock that the pass's
// commit could hold. Passing a bare object name instead gives a detached HEAD.
void mainWorktree(MemoryFileSystem& files, const std::string& head = "ref: refs/heads/main\n") {
  files.addDirectory(kGitDir);
  files.addFile(kGitDir + "/HEAD", head);
}

// ROOT a linked worktree whose own directory is /main/.git/worktrees/wt, on the branch topic.
void linkedWorktree(MemoryFileSystem& files, const std::string& commonDir) {
  // Here .git is a file that points to the real directory, not a directory itself.
  files.addFile(kGitDir, "gitdir: /main/.git/worktrees/wt\n");
  files.addDirectory("/main/.git/worktrees/wt");
  // The shared directory may be given absolutely or relative to the worktree's own: "../.." from
  // /main/.git/worktrees/wt leads to /main/.git. The cases use both forms.
  files.addFile("/main/.git/worktrees/wt/commondir", commonDir);
  files.addFile("/main/.git/worktrees/wt/HEAD", "ref: refs/heads/topic\n");
}

// A step's effect: the files its Git leaves.
std::function<void()> leaves(MemoryFileSystem& files, std::vector<std::string> paths) {
  // The paths are copied, but the file system is held by reference: the effect may only run while
  // `files` is alive, which holds as it is called from within doRun().
  return [&files, paths] {
    for (const std::string& path : paths) {
      files.addFile(path);
    }
  };
}

// The process still counts as exited and has a code; only `abnormal` sets it apart from a Git that
// failed by itself, whose locks are left alone.
ChildRun crashedOnWindows(std::uint64_t exitCode) {
  ChildRun run = exited(exitCode);
  run.end.abnormal = true;
  return run;
}

ChildRun killed(std::string description) {
  ChildRun run = signalled(std::move(description));
  run.end.abnormal = true;
  return run;
}

// The step is the pass's own name for it, such as doAddAll, not the Git arguments that stepOf()
// yields.
std::string removedEntry(const std::string& lock, const std::string& step) {
  return "Removed the lock " + lock + " that the Git of " + step + " left when it ended\n";
}

const std::string kRebaseHeld =
    "Error executing doAddAll: a rebase is in progress: continue, skip or abort it (git rebase "
    "--continue, --skip or --abort)\n";

std::vector<RepositoryCase> repositoryCases() {
  // The cases capture these paths by value, because their functions are called after this one has
  // returned.
  const std::string index = kGitDir + "/index.lock";
  const std::string branch = kGitDir + "/refs/heads/main.lock";
  const std::string head = kGitDir + "/HEAD.lock";
  const std::string config = kGitDir + "/config.lock";
  const std::string packedRefs = kGitDir + "/packed-refs.lock";
  return {
      {"KilledStagingLeavesLocks",
       [=](ScriptedGit& git, MemoryFileSystem& files) {
         mainWorktree(files);
         files.addFile(packedRefs);  // another Git's, there before
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // All three locks are written during the step, but packed-refs.lock was there before it
         // and so stays. The failure is logged first, then the removals, index before branch.
         git.effects.emplace("add .", leaves(files, {index, branch, packedRefs}));
         git.scripts.emplace("add .", killed("Bus error"));
       },
       {"Changes detected\n", "Error executing doAddAll: signal: Bus error\n",
        removedEntry(index, "doAddAll"), removedEntry(branch, "doAddAll")},
       {kStatusQuery, "add ."},
       {packedRefs},
       {index, branch}},
      {"CrashedIdentityOnWindows",
       [=](ScriptedGit& git, MemoryFileSystem& files) {
         mainWorktree(files);
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The removal is logged between setUsername's failure and the identity's, so the lock is
         // gone before the commit runs.
         git.effects.emplace("config user.name system", leaves(files, {config}));
         git.scripts.emplace("config user.name system", crashedOnWindows(0xC0000005));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing setUsername: exit status 0xc0000005\n",
        removedEntry(config, "setUsername"), "Error setting identity: exit status 0xc0000005\n",
        "Changes committed: \n"},
       {kStatusQuery, "add .", "config user.name system", "commit -am Update"},
       {},
       {config}},
      {"RefusedRemovalOnADetachedHead",
       [=](ScriptedGit& git, MemoryFileSystem& files) {
         mainWorktree(files, "4b825dc642cb6eb9a060e54bf8d69288fbee4904\n");
         // The refusal belongs to the path and is set before the file exists. The lock of HEAD
         // then stays with an error entry, while the index lock is still removed.
         files.refuseRemoval(head, "Permission denied");
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // A detached HEAD's commit moves no branch: a branch's lock is another Git's.
         git.effects.emplace("commit -am Update", leaves(files, {index, head, branch}));
         git.scripts.emplace("commit -am Update", killed("Killed"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing doCommitAll: signal: Killed\n", removedEntry(index, "doCommitAll"),
        "Error removing the lock " + head +
            " that the Git of doCommitAll left: Permission denied\n"},
       kFullPass,
       {head, branch},
       {index}},
      {"AGitThatFailedByItselfRemovedItsOwn",
       [=](ScriptedGit& git, MemoryFileSystem& files) {
         mainWorktree(files);
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // Git removes its locks when it fails; one there afterwards is another Git's.
         git.effects.emplace("add .", leaves(files, {index}));
         git.scripts.emplace("add .", exited(128, "fatal: Unable to create index.lock\n"));
       },
       {"Changes detected\n", "Error executing doAddAll: exit status 128\n"},
       {kStatusQuery, "add ."},
       {index},
       {}},
      {"LinkedWorktreeLocksInItsOwnAndTheSharedDirectory",
       [](ScriptedGit& git, MemoryFileSystem& files) {
         linkedWorktree(files, "/main/.git\n");
         files.addFile("/main/.git/BISECT_LOG");  // the main worktree's bisect is not this one's
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
         // The index lock in the worktree's own directory and the branch lock in the shared one
         // are removed. The third, /main/.git/index.lock, belongs to the main worktree's index and
         // stays, with no entry.
         git.effects.emplace(
             "commit -am Update",
             leaves(files, {"/main/.git/worktrees/wt/index.lock",
                            "/main/.git/refs/heads/topic.lock", "/main/.git/index.lock"}));
         git.scripts.emplace("commit -am Update", killed("Killed"));
       },
       {"Changes detected\n", "Changes added to index: \n",
        "Error executing doCommitAll: signal: Killed\n",
        removedEntry("/main/.git/worktrees/wt/index.lock", "doCommitAll"),
        removedEntry("/main/.git/refs/heads/topic.lock", "doCommitAll")},
       kFullPass,
       {"/main/.git/index.lock"},
       {"/main/.git/worktrees/wt/index.lock", "/main/.git/refs/heads/topic.lock"}},
      {"LocksFromBeforeTheBootGoFirst",
       [=](ScriptedGit&, MemoryFileSystem& files) {
         mainWorktree(files);
         // One unit before the boot is old enough to go. The branch lock at time 0 is older still
         // but its removal is refused, which does not stop the pass, and the head lock at one unit
         // after the boot stays without an entry.
         files.addFile(index, {}, MemoryFileSystem::kBoot - 1);
         files.addFile(branch, {}, 0);
         files.refuseRemoval(branch, "Permission denied");
         files.addFile(head, {}, MemoryFileSystem::kBoot + 1);
       },
       {"Removed the lock " + index + ", older than the system's last boot\n",
        "Error removing the lock " + branch +
            ", older than the system's last boot: Permission denied\n",
        "Nothing to commit\n"},
       {kStatusQuery},
       {head, branch},
       {index}},
      {"RebaseHoldsTheChangesAndItsConflicts",
       [](ScriptedGit& git, MemoryFileSystem& files) {
         mainWorktree(files);
         files.addDirectory(kGitDir + "/rebase-merge");
         // The status has an unmerged path, yet the entry is about the rebase: the operation in
         // progress is reported in place of the conflict.
         git.scripts.emplace(kStatusQuery, exited(0, "UU conflict.txt\n?? new.txt\n"));
       },
       {"Changes detected\n", kRebaseHeld},
       {kStatusQuery},
       {},
       {}},
      {"OperationInACleanTree",
       [](ScriptedGit&, MemoryFileSystem& files) {
         mainWorktree(files);
         // With nothing to commit the bisect goes unmentioned; it would matter only once there are
         // changes to stage.
         files.addFile(kGitDir + "/BISECT_LOG");
       },
       {"Nothing to commit\n"},
       {kStatusQuery},
       {},
       {}},
      {"LinkedWorktreesOwnOperation",
       [](ScriptedGit& git, MemoryFileSystem& files) {
         linkedWorktree(files, "../..\n");
         // Lies in the worktree's own directory, so it holds this pass back, unlike the bisect in
         // the shared directory in the earlier case.
         files.addDirectory("/main/.git/worktrees/wt/rebase-merge");
         git.scripts.emplace(kStatusQuery, exited(0, kChanged));
       },
       {"Changes detected\n", kRebaseHeld},
       {kStatusQuery},
       {},
       {}},
  };
}

class RepositoryPassTest : public ::testing::TestWithParam<RepositoryCase> {};

TEST_P(RepositoryPassTest, WritesTheOutcomeAndLeavesTheFiles) {
  const RepositoryCase& c = GetParam();
  ScriptedGit git;
  MemoryFileSystem files;
  c.arrange(git, files);
  LogCapture log;
  CommitPass(kRoot, git, files).doRun();
  EXPECT_EQ(LogCapture::entries(), c.entries);
  EXPECT_EQ(git.steps(), c.steps);
  // The log alone would not reveal a lock that was wrongly removed or kept without an entry, so
  // the files are checked as well.
  for (const std::string& lock : c.remaining) {
    EXPECT_TRUE(files.has(lock)) << lock;
  }
  for (const std::string& lock : c.removed) {
    EXPECT_FALSE(files.has(lock)) << lock;
  }
}

INSTANTIATE_TEST_SUITE_P(Repositories, RepositoryPassTest, ::testing::ValuesIn(repositoryCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace scancommit
