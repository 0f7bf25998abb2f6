#pragma once

// Real Git repositories for the tests, made and read through the real Git client, always run
// with an argument vector.

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "environment.h"

namespace scancommit::testing {

// The real Git client on this process's search path; empty when there is none.
std::filesystem::path findRealGit();

// Whether the build provides the real client to its tests (the Windows build under Wine, whose
// Git is built from source for it): a test that finds none then fails instead of skipping.
bool realGitProvided();

// For a test that needs the real client: skips the running test when there is none, and fails it
// when the build provides one that is not there. Called from SetUp, the test's body then does not
// run; called from the body, follow it with `if (IsSkipped()) return;`.
void requireRealGit();

// A small, predictable environment for running real Git (and the program with it): the search
// path holding the real client, `home` as HOME, no system or global configuration, UTC, the C
// locale, and no repository search above `ceiling`.
Environment gitEnvironment(const std::filesystem::path& home, const std::filesystem::path& ceiling);

struct HeadCommit {
  std::string hash;
  std::string message;  // exactly as stored
  std::string authorName, authorEmail;
  std::string committerName, committerEmail;
  std::vector<std::string> parents;
};

class GitRepository {
 public:
  GitRepository(std::filesystem::path directory, Environment environment);

  const std::filesystem::path& directory() const { return directory_; }

  // `git init`; with `firstCommit`, also commits a file README as "Tester".
  void init(bool firstCommit = true);
  // Runs git with these arguments in the repository.
  FinishedChild run(const std::vector<std::string>& arguments) const;
  // Like run(), but throws unless Git ends with exit code 0; returns its standard output.
  std::string check(const std::vector<std::string>& arguments) const;
  // Stages everything and commits as "Tester".
  void commitAll(const std::string& message) const;

  HeadCommit head() const;
  std::size_t commitCount() const;
  // The paths that HEAD's tree holds, sorted as Git sorts them.
  std::vector<std::string> headFiles() const;
  std::string headFileContent(const std::string& path) const;
  // `git status --porcelain -z`: empty for a clean tree.
  std::string status() const;
  // The paths staged but not committed.
  std::string stagedChanges() const;
  // A value of the repository's own configuration; empty when unset.
  std::string localConfig(const std::string& name) const;

 private:
  std::filesystem::path directory_;
  Environment environment_;
  std::filesystem::path git_;
};

}  // namespace scancommit::testing
