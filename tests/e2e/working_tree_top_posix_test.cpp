// A repository another user owns, asked of the real Git as the superuser: Git refuses it and
// names the setting that would let it in. POSIX only: it needs another owner.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "git_repository.h"
#include "temp_dir.h"
#include "working_tree_top.h"

namespace scancommit::testing {
namespace {

TEST(WorkingTreeTopOwner, AnotherUsersRepositoryIsRefusedWithTheSettingNamed) {
  requireRealGit();
  if (IsSkipped())
    return;
  if (::geteuid() != 0)
    GTEST_SKIP() << "gives the repository to another user: needs the superuser";
  TempDir temp;
  GitRepository repository(temp / "theirs", gitEnvironment(temp.path(), temp.path()));
  repository.init(false);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(repository.directory()))
    ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  ASSERT_EQ(::lchown(repository.directory().c_str(), 65534, 65534), 0);

  // Git reads safe.directory from the global configuration: none of the user's own.
  const std::string noGlobal = (temp / "no-global-config").string();
  const char* before = std::getenv("GIT_CONFIG_GLOBAL");
  const std::string kept = before ? before : "";
  ASSERT_EQ(::setenv("GIT_CONFIG_GLOBAL", noGlobal.c_str(), 1), 0);
  SystemGitClient git;
  const WorkingTreeTop read = askWorkingTreeTop(git, repository.directory().string());
  if (before)
    ::setenv("GIT_CONFIG_GLOBAL", kept.c_str(), 1);
  else
    ::unsetenv("GIT_CONFIG_GLOBAL");

  EXPECT_EQ(read.answer, WorkingTreeTop::Answer::Refused) << read.message;
  EXPECT_NE(read.message.find("safe.directory"), std::string::npos) << read.message;
}

}  // namespace
}  // namespace scancommit::testing
