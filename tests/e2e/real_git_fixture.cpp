#include "real_git_fixture.h"

#include <filesystem>
#include <system_error>

#include "rescue_log.h"
#include "wine.h"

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
  requireRealGit();
}

FinishedRun RealGitTest::stopRun(ProgramRun& run) {
  // Under Wine, suspending the program at the wrong moment of a child's start can leave it stuck
  // (seen: no entry after the suspension and its Git never ending, now and then, with passes back
  // to back). There the program is stopped with its Git where they stand, and an index lock that
  // the killed Git left is removed, which is recorded as a rescue.
  if (underWine()) {
    FinishedRun finished = run.stop();
    std::error_code absent;
    if (std::filesystem::remove(repository.directory() / ".git" / "index.lock", absent))
      recordRescue("removed the index.lock that a Git killed by the stop left");
    return finished;
  }
  if (!run.suspendBetweenChildren() && run.running())
    ADD_FAILURE() << "hung: the program never stopped running Git\n" << shown(run.log());
  FinishedRun finished = run.stop();
  EXPECT_FALSE(std::filesystem::exists(repository.directory() / ".git" / "index.lock"))
      << "the program left the index locked\n"
      << shown(finished.log);
  return finished;
}

std::vector<std::vector<std::string>> RealGitTest::runCommitThenNothing(
    std::string_view summaryStart) {
  start(environment);
  if (!run().waitForPasses(2)) {
    ADD_FAILURE() << "two passes did not complete\n" << shown(run().log());
    return {};
  }
  auto finished = finish();
  auto passes = passMessages(finished);
  if (passes.size() < 2 || passes[0].size() != 3) {
    ADD_FAILURE() << "the first pass is not a commit\n" << shown(finished.log);
    return {};
  }
  EXPECT_TRUE(passes[0][2].starts_with(summaryStart)) << passes[0][2];
  EXPECT_EQ(passes[1], std::vector<std::string>{"Nothing to commit\n"}) << shown(finished.log);
  return passes;
}

Arguments asTester(const Arguments& arguments) {
  Arguments full = {"-c", "user.name=Tester", "-c", "user.email=tester@example.com",
                    "-c", "core.editor=:"};
  full.insert(full.end(), arguments.begin(), arguments.end());
  return full;
}

std::vector<std::string> heldBackByConflict(const std::string& firstPath) {
  return {"Changes detected\n", "Error executing doAddAll: unmerged paths (" + firstPath +
                                    "): resolve the conflict and commit it\n"};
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
