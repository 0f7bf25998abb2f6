// A person's operation in progress in the working tree, with the program running: while a rebase
// (also one waiting in its todo editor), `git am`, a bisect or a run of cherry-picks is in
// progress, every pass commits nothing and says what is in progress and how to end it; the
// operation then ends as it would without the program (continued, or aborted with nothing lost),
// and the next pass commits what was written meanwhile. In a linked worktree, its own operation
// holds it, and the main worktree's does not.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kRebase =
    "a rebase is in progress: continue, skip or abort it (git rebase --continue, --skip or "
    "--abort)";
const std::string kAm =
    "git am is in progress: continue, skip or abort it (git am --continue, --skip or --abort)";
const std::string kBisect = "a bisect is in progress: end it with git bisect reset";
const std::string kCherryPicks =
    "several cherry-picks are in progress: continue, skip or abort them (git cherry-pick "
    "--continue, --skip or --abort)";

const std::string kNote = "written while the operation was in progress\n";

// Git 2.39's `git bisect` is a shell script that hands each subcommand to the built-in `git
// bisect--helper`; the Git for Windows of the tests has no shell, so there the test calls that.
Arguments bisect(const Arguments& arguments) {
  Arguments full = {kWindows ? "bisect--helper" : "bisect"};
  full.insert(full.end(), arguments.begin(), arguments.end());
  return full;
}

// The helpers are public, for the cases' functions.
class OperationHoldTest : public RealGitTest {
 public:
  using RealGitTest::repository;

  // Base, then "topic" with two commits of its own, the second of which conflicts with main's,
  // "notes" with two that do not, and main with one: ends on main.
  void divergedBranches() {
    const auto& dir = repository.directory();
    writeFile(dir / "f", "base\n");
    repository.commitAll("Base");
    repository.check({"checkout", "-q", "-b", "topic"});
    writeFile(dir / "t1.txt", "topic one\n");
    repository.commitAll("Topic one");
    writeFile(dir / "f", "topic\n");
    repository.commitAll("Topic two");
    repository.check({"checkout", "-q", "-b", "notes", "main"});
    writeFile(dir / "n1.txt", "notes one\n");
    repository.commitAll("Notes one");
    writeFile(dir / "n2.txt", "notes two\n");
    repository.commitAll("Notes two");
    repository.check({"checkout", "-q", "main"});
    writeFile(dir / "f", "main\n");
    repository.commitAll("Main");
  }

  // A patch of topic's last commit, kept outside the tree; it does not apply on main.
  fs::path patchOfTopic() {
    const fs::path patches = temp / "patches";
    repository.check({"format-patch", "-q", "-1", "topic", "-o", patches.string()});
    return *fs::directory_iterator(patches);
  }

  // `git rebase -i main` on notes, with the waiting editor: returns once the editor waits.
  void startInteractiveRebase() {
    repository.check({"checkout", "-q", "notes"});
    Environment rebaseEnvironment = environment;
    rebaseEnvironment.set("GIT_SEQUENCE_EDITOR",
                          fs::absolute(SCANCOMMIT_WAITING_EDITOR).generic_string());
    rebaseEnvironment.set("WAITING_EDITOR_STARTED", (temp / "editor-started").string());
    rebaseEnvironment.set("WAITING_EDITOR_RELEASE", (temp / "editor-release").string());
    LaunchOptions options;
    options.program = findRealGit().string();
    options.arguments = {"git"};
    for (const std::string& argument : asTester({"rebase", "-i", "main"}))
      options.arguments.push_back(argument);
    options.environment = rebaseEnvironment;
    options.workingDirectory = repository.directory().string();
    rebase_ = ChildProcess::start(options);
    const auto giveUp = std::chrono::steady_clock::now() + defaultWait();
    while (!fs::exists(temp / "editor-started")) {
      ASSERT_FALSE(rebase_->poll())
          << "the rebase ended before its editor ran: " << rebase_->output() << rebase_->error();
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "hung: the editor never ran";
      rebase_->pump(std::chrono::milliseconds(50));
    }
  }

  // Lets the waiting editor go on, with `todo` as the list when it is not empty, and waits for
  // the rebase to stop or end.
  void releaseRebase(const std::string& todo) {
    writeFile(temp / "editor-release", todo);
    const ExitStatus status = rebase_->wait();
    EXPECT_EQ(status, ExitStatus{}) << rebase_->output() << rebase_->error();
  }

  // Runs the program for `count` passes, checks that each was held with `reason`, and that
  // neither HEAD nor the index nor the configuration of `where` changed.
  void expectHeld(const std::string& reason, const GitRepository& where, std::size_t count = 3) {
    const std::string head = where.check({"rev-parse", "HEAD"});
    const std::string index = where.check({"ls-files", "--stage", "-z"});
    const std::string name = where.localConfig("user.name");
    start(environment);
    ASSERT_TRUE(run().waitForPasses(count)) << shown(run().log());
    auto finished = finish();
    ASSERT_EQ(countEntries(finished.log, "Changes added to index:"), 0u) << shown(finished.log);
    const Messages held = {"Changes detected\n", "Error executing doAddAll: " + reason + "\n"};
    for (const auto& pass : passMessages(finished))
      ASSERT_EQ(pass, held) << shown(finished.log);
    EXPECT_EQ(where.check({"rev-parse", "HEAD"}), head);
    EXPECT_EQ(where.check({"ls-files", "--stage", "-z"}), index);
    EXPECT_EQ(where.localConfig("user.name"), name) << "a held pass wrote the identity";
  }

  // Runs the program until it has committed, and checks that the commit holds `file` with
  // `content` on top of `parent`.
  void expectCommitted(const fs::path& file, const std::string& content, const std::string& parent,
                       const GitRepository& where) {
    start(environment);
    ASSERT_TRUE(run().waitForEntries("Changes committed: ")) << shown(run().log());
    finish();
    expectCommittedBySystem(where);
    EXPECT_EQ(where.head().parents, std::vector<std::string>{parent});
    EXPECT_EQ(where.headFileContent(file.generic_string()), content);
  }

  // The commit HEAD names, without the line end.
  static std::string headOf(const GitRepository& where) {
    const std::string head = where.check({"rev-parse", "HEAD"});
    return head.substr(0, head.find('\n'));
  }

 private:
  std::unique_ptr<ChildProcess> rebase_;
};

struct HoldCase {
  std::string name;
  std::function<void(OperationHoldTest&)> begin;  // on diverged branches, ending on main
  std::string reason;
  std::function<void(OperationHoldTest&)> end;  // ends the operation as a person would
  // What the operation's end leaves on the branch: its commits' subjects, newest first.
  std::vector<std::string> subjects;
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class OperationHoldCaseTest : public OperationHoldTest,
                              public ::testing::WithParamInterface<HoldCase> {};

const std::vector<HoldCase> kHoldCases = {
    {"InteractiveRebaseInItsTodoEditorThenCompleted",
     [](OperationHoldTest& t) { t.startInteractiveRebase(); },
     kRebase,
     [](OperationHoldTest& t) { t.releaseRebase(""); },
     {"Notes two", "Notes one", "Main", "Base", "First commit"}},
    {"InteractiveRebaseInItsTodoEditorThenAborted",
     [](OperationHoldTest& t) { t.startInteractiveRebase(); },
     kRebase,
     [](OperationHoldTest& t) {
       t.releaseRebase("break\n");  // stops at once, still in progress
       t.repository.check(asTester({"rebase", "--abort"}));
     },
     {"Notes two", "Notes one", "Base", "First commit"}},
    {"BisectThenReset",
     [](OperationHoldTest& t) {
       t.repository.check(asTester(bisect({"start", "topic", "main~1"})));
     },
     kBisect,
     [](OperationHoldTest& t) { t.repository.check(asTester(bisect({"reset"}))); },
     {"Main", "Base", "First commit"}},
    {"AmStoppedWithoutAConflictThenAborted",
     [](OperationHoldTest& t) {
       const fs::path patch = t.patchOfTopic();
       const FinishedChild am = t.repository.run(asTester({"am", patch.string()}));
       ASSERT_NE(am.status, ExitStatus{}) << "the patch applied";
       ASSERT_EQ(t.repository.check({"ls-files", "--unmerged"}), "");
     },
     kAm,
     [](OperationHoldTest& t) {
       t.repository.check(asTester({"am", "--abort"}));
     },
     {"Main", "Base", "First commit"}},
    {"CherryPicksStoppedOnAConflictThenContinued",
     [](OperationHoldTest& t) {
       // Topic two conflicts on f; the pick of topic one waits behind it.
       const FinishedChild pick = t.repository.run(asTester({"cherry-pick", "topic", "topic~1"}));
       ASSERT_NE(pick.status, ExitStatus{}) << "no conflict";
       ASSERT_NE(t.repository.check({"ls-files", "--unmerged"}), "");
     },
     kCherryPicks,
     [](OperationHoldTest& t) {
       writeFile(t.repository.directory() / "f", "resolved\n");
       t.repository.check({"add", "f"});
       t.repository.check(asTester({"cherry-pick", "--continue"}));
     },
     {"Topic one", "Topic two", "Main", "Base", "First commit"}},
};

TEST_P(OperationHoldCaseTest, NothingIsCommittedUntilItEndsAndNothingIsLost) {
  const HoldCase& c = GetParam();
  repository.init();
  divergedBranches();
  ASSERT_NO_FATAL_FAILURE(c.begin(*this));
  const fs::path note = repository.directory() / "note.txt";
  writeFile(note, kNote);

  ASSERT_NO_FATAL_FAILURE(expectHeld(c.reason, repository));

  ASSERT_NO_FATAL_FAILURE(c.end(*this));
  EXPECT_EQ(readFile(note), kNote) << "the operation's end lost the file";
  // The branch is as the operation left it without the program; the note comes on top.
  const std::string ended = headOf(repository);
  const std::string subjects = repository.check({"log", "--format=%s"});
  std::string expected;
  for (const std::string& subject : c.subjects)
    expected += subject + "\n";
  EXPECT_EQ(subjects, expected);
  EXPECT_EQ(repository.check({"symbolic-ref", "-q", "HEAD"}).empty(), false)
      << "the operation left HEAD detached";
  expectCommitted("note.txt", kNote, ended, repository);
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationHoldCaseTest, ::testing::ValuesIn(kHoldCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(OperationHoldTest, ALinkedWorktreeIsHeldByItsOwnOperationOnly) {
  repository.init();
  divergedBranches();
  const fs::path patch = patchOfTopic();
  const fs::path linkedDirectory = temp / "linked";
  repository.check({"worktree", "add", "-q", "-b", "side", linkedDirectory.string(), "main"});
  GitRepository linked(linkedDirectory, environment);

  struct Side {
    std::string name;
    const GitRepository& held;  // where git am is stopped
    const GitRepository& free;  // the other worktree
  };
  const std::vector<Side> sides = {{"MainWorktreesOperation", repository, linked},
                                   {"LinkedWorktreesOperation", linked, repository}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    const FinishedChild am = side.held.run(asTester({"am", patch.string()}));
    ASSERT_NE(am.status, ExitStatus{}) << "the patch applied";
    writeFile(side.held.directory() / "held.txt", side.name);
    writeFile(side.free.directory() / "free.txt", side.name);

    // The other worktree commits as usual.
    environment.set("ROOT", side.free.directory().string());
    ASSERT_NO_FATAL_FAILURE(expectCommitted("free.txt", side.name, headOf(side.free), side.free));

    environment.set("ROOT", side.held.directory().string());
    const std::string heldHead = headOf(side.held);
    ASSERT_NO_FATAL_FAILURE(expectHeld(kAm, side.held));
    side.held.check(asTester({"am", "--abort"}));
    ASSERT_NO_FATAL_FAILURE(expectCommitted("held.txt", side.name, heldHead, side.held));
  }
}

}  // namespace
}  // namespace scancommit::testing
