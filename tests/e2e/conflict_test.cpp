// The program against real repositories stopped on a conflict: while `git status -s` lists an
// unmerged path, a pass stages and commits nothing, so the conflict can still be resolved or the
// operation aborted; once the user has resolved and committed it, changes are committed again.
// A merge in progress without conflicts is committed. (A rebase holds a pass back with or without
// a conflict: operation_hold_test.cpp.)

#include <functional>
#include <string>
#include <vector>

#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;

// Two branches from one base that change the same files in different ways: "f" on both sides,
// "new.txt" added on both, and "a b.txt" changed on main but deleted on "other". Ends on main.
void divergedBranches(const GitRepository& repository) {
  const auto& dir = repository.directory();
  writeFile(dir / "f", "base\n");
  writeFile(dir / "a b.txt", "keep\n");
  repository.commitAll("Base");
  repository.check({"checkout", "-q", "-b", "other"});
  writeFile(dir / "f", "other\n");
  writeFile(dir / "new.txt", "theirs\n");
  std::filesystem::remove(dir / "a b.txt");
  repository.commitAll("Other");
  repository.check({"checkout", "-q", "main"});
  writeFile(dir / "f", "main\n");
  writeFile(dir / "new.txt", "ours\n");
  writeFile(dir / "a b.txt", "changed\n");
  repository.commitAll("Main");
}

// Runs a Git command that must stop on a conflict, that is fail.
void expectConflict(const GitRepository& repository, const Arguments& arguments) {
  const FinishedChild result = repository.run(asTester(arguments));
  ASSERT_TRUE(result.status.exited && result.status.code != 0)
      << "no conflict: " << result.output << result.error;
}

struct ConflictCase {
  std::string name;
  // Brings a repository whose main holds one commit to a stop on a conflict.
  std::function<void(const GitRepository&)> stopOnConflict;
  std::string stateFile;  // in .git while the operation is in progress; empty for none
                          // (Git leaves REBASE_HEAD behind after a rebase; its directory goes)
  std::string firstPath;  // the first unmerged path, as the status shows it
  // Concludes the operation once the conflicts are resolved and staged.
  Arguments conclude;
  // The reason of each held pass when it is another than the unmerged path's: a rebase is held
  // as an operation in progress, whose advice also holds for its conflict.
  std::string heldBy;
};

void PrintTo(const ConflictCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<ConflictCase> kConflictCases = {
    {"Merge",
     [](const GitRepository& repository) {
       divergedBranches(repository);
       expectConflict(repository, {"merge", "other"});
     },
     "MERGE_HEAD",
     "\"a b.txt\"",
     {"commit", "--no-edit"},
     ""},
    {"Rebase",
     [](const GitRepository& repository) {
       divergedBranches(repository);
       repository.check({"checkout", "-q", "other"});
       expectConflict(repository, {"rebase", "main"});
     },
     "rebase-merge",
     "\"a b.txt\"",
     {"rebase", "--continue"},
     "a rebase is in progress: continue, skip or abort it (git rebase --continue, --skip or "
     "--abort)"},
    {"CherryPickWithColouredStatus",
     [](const GitRepository& repository) {
       divergedBranches(repository);
       expectConflict(repository, {"cherry-pick", "other"});
       // Coloured status letters, even into the program's pipe.
       repository.check({"config", "color.status", "always"});
     },
     "CHERRY_PICK_HEAD",
     "\"a b.txt\"",
     {"cherry-pick", "--continue"},
     ""},
    {"StashPop",
     [](const GitRepository& repository) {
       const auto& dir = repository.directory();
       writeFile(dir / "f", "base\n");
       repository.commitAll("Base");
       writeFile(dir / "f", "stashed\n");
       repository.check(asTester({"stash", "-q"}));
       writeFile(dir / "f", "committed since\n");
       repository.commitAll("Since");
       expectConflict(repository, {"stash", "pop"});
     },
     "",
     "f",
     {"commit", "-m", "Resolved"},
     ""},
};

class ConflictTest : public RealGitTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictTest, NothingIsStagedOrCommittedUntilTheUserHasResolvedIt) {
  const ConflictCase& c = GetParam();
  repository.init();
  ASSERT_NO_FATAL_FAILURE(c.stopOnConflict(repository));
  const auto gitDir = repository.directory() / ".git";
  const std::string head = repository.head().hash;
  const std::string index = repository.check({"ls-files", "--stage", "-z"});
  const std::string status = repository.status();
  ASSERT_NE(index.find(" 3\t"), std::string::npos) << "no unmerged entry in the index";
  if (!c.stateFile.empty()) {
    ASSERT_TRUE(std::filesystem::exists(gitDir / c.stateFile));
  }

  start(environment);
  ASSERT_TRUE(run().waitForPasses(3)) << shown(run().log());
  auto finished = finish();
  const Messages held = c.heldBy.empty() ? heldBackByConflict(c.firstPath)
                                         : Messages{"Changes detected\n",
                                                    "Error executing doAddAll: " + c.heldBy + "\n"};
  for (const auto& pass : passMessages(finished))
    EXPECT_EQ(pass, held) << shown(finished.log);

  // Exactly as it was: the operation can still be concluded or aborted.
  EXPECT_EQ(repository.head().hash, head);
  EXPECT_EQ(repository.check({"ls-files", "--stage", "-z"}), index);
  EXPECT_EQ(repository.status(), status);
  if (!c.stateFile.empty()) {
    EXPECT_TRUE(std::filesystem::exists(gitDir / c.stateFile));
  }
  EXPECT_EQ(repository.localConfig("user.name"), "") << "a held-back pass wrote the identity";

  // The user resolves every conflict and concludes; from then on changes are committed again.
  for (const char* name : {"f", "new.txt", "a b.txt"}) {
    if (std::filesystem::exists(repository.directory() / name))
      writeFile(repository.directory() / name, "resolved\n");
  }
  repository.check({"add", "-A"});
  repository.check(asTester(c.conclude));
  const std::string resolved = repository.head().hash;
  if (!c.stateFile.empty()) {
    EXPECT_FALSE(std::filesystem::exists(gitDir / c.stateFile));
  }
  writeFile(repository.directory() / "later.txt", "later\n");

  start(environment);
  ASSERT_TRUE(run().waitForEntries("Changes committed: ")) << shown(run().log());
  finish();
  expectCommittedBySystem(repository);
  EXPECT_EQ(repository.head().parents, std::vector<std::string>{resolved});
  EXPECT_EQ(repository.headFileContent("f"), "resolved\n");
  EXPECT_EQ(repository.headFileContent("later.txt"), "later\n");
}

INSTANTIATE_TEST_SUITE_P(Operations, ConflictTest, ::testing::ValuesIn(kConflictCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(RealGitTest, MergeInProgressWithoutConflictsIsCommitted) {
  repository.init();
  const auto& dir = repository.directory();
  repository.check({"checkout", "-q", "-b", "other"});
  writeFile(dir / "theirs.txt", "theirs\n");
  repository.commitAll("Other");
  repository.check({"checkout", "-q", "main"});
  writeFile(dir / "ours.txt", "ours\n");
  repository.commitAll("Main");
  const std::string main = repository.head().hash;
  repository.check({"checkout", "-q", "other"});
  const std::string other = repository.head().hash;
  repository.check({"checkout", "-q", "main"});
  repository.check(asTester({"merge", "-q", "--no-commit", "--no-ff", "other"}));
  ASSERT_TRUE(std::filesystem::exists(dir / ".git/MERGE_HEAD"));

  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());

  // The pass concluded the merge: a commit with both parents.
  expectCommittedBySystem(repository);
  EXPECT_EQ(repository.head().parents, (std::vector<std::string>{main, other}));
  EXPECT_FALSE(std::filesystem::exists(dir / ".git/MERGE_HEAD"));
  EXPECT_EQ(repository.headFileContent("theirs.txt"), "theirs\n");
}

}  // namespace
}  // namespace scancommit::testing
