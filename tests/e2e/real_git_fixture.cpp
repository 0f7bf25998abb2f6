#include "real_git_fixture.h"

namespace scancommit::testing {

using namespace std::chrono_literals;

RealGitTest::RealGitTest()
    : environment(gitEnvironment(temp / "home", temp.path())),
      repository(temp / "repo", environment) {
  std::filesystem::create_directories(temp / "home");
  environment.set("ROOT", repository.directory().string());
  environment.set("SCAN_INTERVAL", "0");
}

void RealGitTest::SetUp() {
  if (findRealGit().empty())
    GTEST_SKIP() << "no git on PATH";
}

bool RealGitTest::waitForRepository(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + defaultWait();
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition())
      return true;
    run().waitUntil([](std::string_view) { return false; }, 50ms);
  }
  return condition();
}

void expectCommittedBySystem(const GitRepository& repository) {
  auto head = repository.head();
  EXPECT_EQ(head.message, "Update\n");
  EXPECT_EQ(head.authorName, "system");
  EXPECT_EQ(head.committerName, "system");
  EXPECT_EQ(head.authorEmail, head.committerEmail);
  EXPECT_TRUE(head.authorEmail.ends_with(".invalid")) << head.authorEmail;
  // The identity lives in the repository's own configuration.
  EXPECT_EQ(repository.localConfig("user.name"), "system");
  EXPECT_EQ(repository.localConfig("user.email"), head.authorEmail);
}

}  // namespace scancommit::testing
