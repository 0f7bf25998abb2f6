#pragma once

// The end-to-end tests against a real Git repository: one repository in the temporary directory,
// ROOT pointing at it, passes back to back, and an environment that keeps the user's own Git
// configuration out.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_fixture.h"
#include "git_repository.h"

namespace scancommit::testing {

class RealGitTest : public ProgramTest {
 protected:
  RealGitTest();

  void SetUp() override;

  // Stops the program at a moment when it runs no Git: a Git killed while it rewrote the index
  // (a status refreshes it) would leave its lock behind. So a lock found afterwards is one that
  // the program left, and fails the test.
  FinishedRun stopRun(ProgramRun& run) override;

  // Runs the program until two passes are complete and stops it, checking that the first pass
  // commits (its summary starting with `summaryStart`) and the second finds nothing to commit.
  // Returns the messages of the passes for further checks; empty, with the failure reported, when
  // there are not two complete passes or the first is not the three entries of a commit.
  std::vector<std::vector<std::string>> runCommitThenNothing(std::string_view summaryStart);

  Environment environment;
  GitRepository repository;
};

using Arguments = std::vector<std::string>;

// Git's arguments for running it as the user "Tester", with an editor that accepts every message
// as it is: Git runs no program for the editor ":" (Windows has no `true`).
Arguments asTester(const Arguments& arguments);

// The messages of a pass held back by a conflict, `firstPath` being the first unmerged path as
// `git status -s` shows it.
std::vector<std::string> heldBackByConflict(const std::string& firstPath);

// HEAD is a commit "Update" by the program's identity, which the repository's own configuration
// holds.
void expectCommittedBySystem(const GitRepository& repository);

}  // namespace scancommit::testing
