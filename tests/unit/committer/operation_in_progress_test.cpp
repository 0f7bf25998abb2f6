// The operation in progress by what Git keeps in the working tree's own git directory, as each
// command leaves it (checked against Git 2.39), and what a single cherry-pick or a merge leaves,
// which holds nothing back.

#include "operation_in_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "memory_file_system.h"

namespace scancommit {
namespace {

using testing::MemoryFileSystem;

// One state of a git directory and the operation it should be read as. The name also becomes the
// test's name, so it must be unique in the table and hold only letters, digits or underscores.
struct OperationCase {
  std::string name;
  std::vector<std::string> directories;  // below the git directory
  std::vector<std::pair<std::string, std::string>> files;
  Operation operation;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OperationCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const OperationCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<OperationCase> kOperationCases = {
    {"Nothing", {}, {{"HEAD", "ref: refs/heads/main\n"}}, Operation::None},
    {"InteractiveRebaseInItsTodoEditor",
     {"rebase-merge"},
     {{"rebase-merge/git-rebase-todo", "pick 1a2b3c4 One\n"}, {"rebase-merge/interactive", ""}},
     Operation::Rebase},
    {"RebaseOfTheApplyBackend",
     {"rebase-apply"},
     {{"rebase-apply/rebasing", ""}, {"rebase-apply/next", "1\n"}},
     Operation::Rebase},
    // Git's own rule: a rebase-apply that am has not marked as its own is a rebase's.
    {"ApplyStateUnmarked", {"rebase-apply"}, {}, Operation::Rebase},
    {"Am", {"rebase-apply"}, {{"rebase-apply/applying", ""}}, Operation::Am},
    {"Bisect",
     {},
     {{"BISECT_LOG", "git bisect start\n"}, {"BISECT_START", "main\n"}},
     Operation::Bisect},
    {"BisectJustStarted", {}, {{"BISECT_START", "main\n"}}, Operation::Bisect},
    {"CherryPicks",
     {"sequencer"},
     {{"sequencer/todo", "pick af8a612 side\npick 4fd07ff g\n"}, {"CHERRY_PICK_HEAD", "af8a\n"}},
     Operation::CherryPicks},
    {"Reverts",
     {"sequencer"},
     {{"sequencer/todo", "revert 7c12800 Revert\nrevert 8b6ffd7 Other\n"}},
     Operation::Reverts},
    {"SequencerWithoutTodo", {"sequencer"}, {{"sequencer/head", "af8a\n"}}, Operation::None},
    {"SingleCherryPick",
     {},
     {{"CHERRY_PICK_HEAD", "af8a\n"}, {"MERGE_MSG", "x\n"}},
     Operation::None},
    {"SingleRevert", {}, {{"REVERT_HEAD", "af8a\n"}}, Operation::None},
    {"Merge", {}, {{"MERGE_HEAD", "af8a\n"}, {"MERGE_MODE", ""}}, Operation::None},
    // What a finished rebase leaves behind.
    {"RebaseHeadLeftBehind",
     {},
     {{"REBASE_HEAD", "af8a\n"}, {"ORIG_HEAD", "4fd0\n"}},
     Operation::None},
};

class OperationInProgressTest : public ::testing::TestWithParam<OperationCase> {};

// Each case is laid out in a linked worktree's git directory, below the main repository's .git, so
// that one file system can answer for both places.
TEST_P(OperationInProgressTest, ByTheStateFilesInTheOwnGitDirectory) {
  const OperationCase& c = GetParam();
  MemoryFileSystem files;
  // Made before the case's own entries, so the directory asked about is there even when a case
  // lists no directories.
  files.addDirectory("/main/.git/worktrees/wt");
  for (const std::string& directory : c.directories) {
    files.addDirectory("/main/.git/worktrees/wt/" + directory);
  }
  for (const auto& [name, content] : c.files) {
    files.addFile("/main/.git/worktrees/wt/" + name, content);
  }
  EXPECT_EQ(operationInProgress("/main/.git/worktrees/wt", files), c.operation);
  // Another worktree's state is not this one's.
  EXPECT_EQ(operationInProgress("/main/.git", files), Operation::None);
}

INSTANTIATE_TEST_SUITE_P(States, OperationInProgressTest, ::testing::ValuesIn(kOperationCases),
                         [](const auto& info) { return info.param.name; });

// Operation::None has no row in this table, so the test settles nothing about a text for it.
TEST(OperationInProgressFailure, NamesTheOperationAndTheCommandsThatEndIt) {
  const std::vector<std::pair<Operation, std::string>> cases = {
      {Operation::Rebase,
       "a rebase is in progress: continue, skip or abort it (git rebase --continue, --skip or "
       "--abort)"},
      {Operation::Am,
       "git am is in progress: continue, skip or abort it (git am --continue, --skip or --abort)"},
      {Operation::Bisect, "a bisect is in progress: end it with git bisect reset"},
      {Operation::CherryPicks,
       "several cherry-picks are in progress: continue, skip or abort them (git cherry-pick "
       "--continue, --skip or --abort)"},
      {Operation::Reverts,
       "several reverts are in progress: continue, skip or abort them (git revert --continue, "
       "--skip or --abort)"},
  };
  for (const auto& [operation, text] : cases) {
    // The whole failure is compared, so a change to any word of a message has to be made here too.
    EXPECT_EQ(operationInProgressFailure(operation), Failure{text});
  }
}

}  // namespace
}  // namespace scancommit
