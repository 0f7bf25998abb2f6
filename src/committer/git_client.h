#pragma once

// Where a commit pass meets the system: locating the Git client and running it once. The pass
// takes the client as a parameter, so that tests can drive whole passes, every failure included,
// without starting a process; the program runs its passes with SystemGitClient.

#include <string>
#include <vector>

#include "executable_lookup.h"
#include "subprocess.h"

namespace scancommit {

class GitClient {
 public:
  GitClient() = default;
  GitClient(const GitClient&) = delete;
  GitClient& operator=(const GitClient&) = delete;
  virtual ~GitClient() = default;

  // Locates the client by the name "git", afresh on every call.
  virtual LookupResult locate() = 0;

  // Runs the located `file` with `arguments` (arguments[0] is the program name) in
  // `workingDirectory` and waits, without a time limit, for it and its output.
  virtual platform::ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
                                 const std::string& workingDirectory) = 0;
};

// The client the system has: looked up on the search path by the system's rules, read from the
// environment at every lookup, and run as a child process.
class SystemGitClient final : public GitClient {
 public:
  LookupResult locate() override;
  platform::ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory) override;
};

}  // namespace scancommit
