#pragma once

// One commit pass: the status query and, when it reports changes, staging, the committer
// identity and the commit, each one run of the Git client in ROOT.

#include <optional>
#include <string>

#include "captured_text.h"
#include "failure.h"

namespace scancommit {

// The committer identity written into the repository's own configuration before every commit.
inline constexpr const char* kCommitterName = "system";
// An address under the reserved .invalid domain: it can never reach anybody.
inline constexpr const char* kCommitterEmail = "scancommit@system.invalid";

// What one Git invocation returns: everything the child wrote to either stream, and a failure
// when it could not be located or started or ended with a non-zero exit code.
struct CommandResult {
  CapturedText text;
  std::optional<Failure> failure;
};

void doRun();

CommandResult doStatus();
CommandResult doAddAll();
CommandResult setIdentity();
CommandResult setUsername();
CommandResult setEmail();
CommandResult doCommit();

// "exit status N" below 65536, "exit status 0x…" (lower-case hexadecimal) from there on.
std::string exitStatusText(std::uint64_t exitCode);

// Why a pass stages nothing while the status lists unmerged paths; names the first of them.
Failure unmergedPathsFailure(const std::string& firstPath);

}  // namespace scancommit
