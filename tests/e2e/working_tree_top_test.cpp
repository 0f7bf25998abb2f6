// The top of a folder's working tree asked of the real Git, found as the committer finds it: a
// repository's top, a folder below it, a folder in no repository and one inside ".git".

#include "working_tree_top.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "git_repository.h"
#include "temp_dir.h"

namespace scancommit::testing {
namespace {

using Answer = WorkingTreeTop::Answer;

// Each test gets a repository at "notes" with "docs/deeper" in it, and beside it "plain", which
// lies outside that repository.
class WorkingTreeTopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requireRealGit();
    // A skip raised inside a called function only leaves that function, so SetUp has to look for
    // it before it goes on.
    if (IsSkipped())
      return;
    repository.init(false);
    std::filesystem::create_directories(repository.directory() / "docs" / "deeper");
    std::filesystem::create_directories(temp / "plain");
  }

  WorkingTreeTop ask(const std::filesystem::path& folder) {
    return askWorkingTreeTop(git, folder.string());
  }

  // Must stay above `repository`, whose initialiser uses it; the reverse order of destruction also
  // keeps it alive longer.
  TempDir temp;
  GitRepository repository{temp / "notes", gitEnvironment(temp.path(), temp.path())};
  SystemGitClient git;
};

TEST_F(WorkingTreeTopTest, TheTopOfARepositoryIsTheFolderItself) {
  const WorkingTreeTop read = ask(repository.directory());
  ASSERT_EQ(read.answer, Answer::Top) << read.message;
  EXPECT_TRUE(read.inTop);
  // Compares the folders themselves, not their spelling, so a symbolic link or another separator
  // in Git's answer does not matter.
  EXPECT_TRUE(std::filesystem::equivalent(read.top, repository.directory())) << read.top;
}

TEST_F(WorkingTreeTopTest, AFolderBelowTheTopNamesTheTop) {
  for (const char* below : {"docs", "docs/deeper"}) {
    const WorkingTreeTop read = ask(repository.directory() / below);
    ASSERT_EQ(read.answer, Answer::Top) << below << ": " << read.message;
    EXPECT_FALSE(read.inTop) << below;
    EXPECT_TRUE(std::filesystem::equivalent(read.top, repository.directory())) << read.top;
  }
}

TEST_F(WorkingTreeTopTest, AFolderInNoWorkingTree) {
  // "plain" has no repository above it, while ".git" lies inside one but is not part of its
  // working tree; both must give the same answer.
  for (const std::filesystem::path& folder : {temp / "plain", repository.directory() / ".git"}) {
    const WorkingTreeTop read = ask(folder);
    EXPECT_EQ(read.answer, Answer::NotInWorkingTree) << folder << ": " << read.message;
    EXPECT_TRUE(read.message.starts_with("fatal: ")) << read.message;
  }
}

TEST_F(WorkingTreeTopTest, AMissingFolderIsGitsFailureInItsWords) {
  // SetUp never creates this folder, so the answer must differ from that for an existing folder
  // outside a working tree.
  const WorkingTreeTop read = ask(temp / "missing");
  EXPECT_EQ(read.answer, Answer::GitFailed);
  EXPECT_NE(read.message.find("missing"), std::string::npos) << read.message;
}

}  // namespace
}  // namespace scancommit::testing
