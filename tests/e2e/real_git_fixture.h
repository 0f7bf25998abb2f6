#pragma once

// The end-to-end tests against a real Git repository: one repository in the temporary directory,
// ROOT pointing at it, passes back to back, and an environment that keeps the user's own Git
// configuration out.

#include <chrono>
#include <functional>

#include "e2e_fixture.h"
#include "git_repository.h"

namespace scancommit::testing {

class RealGitTest : public ProgramTest {
 protected:
  RealGitTest();

  void SetUp() override;

  // Waits until `condition` holds on the repository, while the program runs.
  bool waitForRepository(const std::function<bool()>& condition);

  Environment environment;
  GitRepository repository;
};

// HEAD is a commit "Update" by the program's identity, which the repository's own configuration
// holds.
void expectCommittedBySystem(const GitRepository& repository);

}  // namespace scancommit::testing
