// scancommit-check on real Git repositories, with the settings in its environment as a unit gives
// them: the top of a repository passes; a folder below it, a folder in no repository, a ROOT left
// out or written with ~, and an interval the committer would read otherwise are each refused with
// one line on standard error and exit code 1. Against the units in a booted Debian:
// tests/vm/guest-checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "git_repository.h"
#include "temp_dir.h"

namespace scancommit::testing {
namespace {

class UnitSettingsCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    requireRealGit();
    if (IsSkipped())
      return;
    repository.init();
    std::filesystem::create_directories(repository.directory() / "docs");
    std::filesystem::create_directories(temp / "plain");
  }

  FinishedChild check(const std::optional<std::string>& root,
                      const std::optional<std::string>& interval) {
    Environment environment = gitEnvironment(temp.path(), temp.path());
    if (root)
      environment.set("ROOT", *root);
    if (interval)
      environment.set("SCAN_INTERVAL", *interval);
    LaunchOptions options;
    options.program = SCANCOMMIT_CHECK_PROGRAM;
    options.environment = environment;
    options.workingDirectory = "/";
    return runCommand(options);
  }

  TempDir temp;
  GitRepository repository{temp / "notes", gitEnvironment(temp.path(), temp.path())};
};

TEST_F(UnitSettingsCheck, TheTopOfARepositoryWithAnIntervalReadAsWrittenPasses) {
  const std::string top = repository.directory().string();
  for (const auto& [root, interval] :
       {std::pair<std::string, std::optional<std::string>>{top, std::nullopt},
        {top, "1h_30m"},
        {top + "/", "5m"},
        {top + "/docs/..", "0s"},
        {" " + top + " ", "1M"}}) {
    const FinishedChild checked = check(root, interval);
    EXPECT_EQ(checked.status, ExitStatus{}) << root << ": " << checked.error;
    EXPECT_EQ(checked.error, "");
    EXPECT_EQ(checked.output, "");
  }
}

TEST_F(UnitSettingsCheck, RefusesWhatTheCommitterWouldMisuseOneLineEach) {
  const std::string top = repository.directory().string();
  struct Case {
    std::optional<std::string> root, interval;
    std::vector<std::string> lines;  // the start of each line of standard error
  };
  const std::vector<Case> cases = {
      {top + "/docs",
       std::nullopt,
       {"scancommit-check: ROOT " + top +
        "/docs is not the top of its Git working tree, which is " + top +
        ": the committer would commit all of " + top + "; set ROOT=" + top}},
      {(temp / "plain").string(),
       std::nullopt,
       {"scancommit-check: ROOT " + (temp / "plain").string() + " is in no Git working tree ("}},
      {top + "/.git", std::nullopt, {"scancommit-check: ROOT " + top + "/.git is in no Git"}},
      {(temp / "missing").string(),
       std::nullopt,
       {"scancommit-check: cannot ask Git about ROOT " + (temp / "missing").string() + ": "}},
      {"~/notes", std::nullopt, {"scancommit-check: cannot ask Git about ROOT ~/notes: "}},
      {std::nullopt, std::nullopt, {"scancommit-check: ROOT is not set"}},
      {"", std::nullopt, {"scancommit-check: ROOT is not set"}},
      {top, "5min", {"scancommit-check: SCAN_INTERVAL: the interval \"5min\" would not be read"}},
      {top, "1h30m", {"scancommit-check: SCAN_INTERVAL: the interval \"1h30m\" would not be read"}},
      {top, "", {"scancommit-check: SCAN_INTERVAL: the interval \"\" would not be read"}},
      {top + "/docs",
       "m",
       {"scancommit-check: ROOT " + top + "/docs is not the top",
        "scancommit-check: SCAN_INTERVAL: the interval \"m\" would not be read"}},
  };
  for (const Case& c : cases) {
    const std::string shown = c.root.value_or("(no ROOT)") + " " + c.interval.value_or("");
    const FinishedChild checked = check(c.root, c.interval);
    EXPECT_EQ(checked.status, (ExitStatus{true, 1, 0})) << shown << ": " << checked.error;
    EXPECT_EQ(checked.output, "") << shown;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < checked.error.size();) {
      const std::size_t end = checked.error.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "no line end: " << checked.error;
      lines.push_back(checked.error.substr(start, end - start));
      start = end + 1;
    }
    ASSERT_EQ(lines.size(), c.lines.size()) << shown << ": " << checked.error;
    for (std::size_t index = 0; index < lines.size(); ++index)
      EXPECT_TRUE(lines[index].starts_with(c.lines[index])) << lines[index];
  }
}

// The committer takes the variables that point Git elsewhere out of its environment; so does the
// check, which would otherwise judge another repository than the committer's.
TEST_F(UnitSettingsCheck, AsksGitAboutRootAsTheCommitterWill) {
  GitRepository other(temp / "other", gitEnvironment(temp.path(), temp.path()));
  other.init();
  Environment environment = gitEnvironment(temp.path(), temp.path());
  environment.set("ROOT", (temp / "plain").string());
  environment.set("GIT_DIR", (other.directory() / ".git").string());
  environment.set("GIT_WORK_TREE", (temp / "plain").string());
  LaunchOptions options;
  options.program = SCANCOMMIT_CHECK_PROGRAM;
  options.environment = environment;
  const FinishedChild checked = runCommand(options);
  EXPECT_EQ(checked.status.code, 1) << checked.error;
  EXPECT_NE(checked.error.find("is in no Git working tree"), std::string::npos) << checked.error;
}

}  // namespace
}  // namespace scancommit::testing
