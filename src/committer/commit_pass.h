#pragma once

// One commit pass: the status query and, when it reports changes, staging, the committer
// identity and the commit, each one run of the Git client in the working tree.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "captured_text.h"
#include "failure.h"
#include "file_system.h"
#include "git_client.h"
#include "git_directory.h"

namespace scancommit {

// The committer identity written into the repository's own configuration before every commit.
inline constexpr const char* kCommitterName = "system";
// An address under the reserved .invalid domain: it can never reach anybody.
inline constexpr const char* kCommitterEmail = "scancommit@system.invalid";

// What one Git invocation returns: everything the child wrote to either stream, and a failure
// when the client could not be located or started, could not be followed to its end, or ended
// with a non-zero exit code or by a signal.
struct CommandResult {
  CapturedText text;
  std::optional<Failure> failure;
  // The lock files that the Git left when it ended abnormally (by a signal, a crash or the system),
  // which are to be removed once its failure is logged.
  std::vector<std::string> locksLeft;
};

// The pass over one working tree. It keeps nothing from one pass to the next: every doRun starts
// afresh, with the repository's directories and the status query.
class CommitPass {
 public:
  // Every invocation runs `git` in `root`, the normalised working tree (ROOT), and the repository's
  // own files are looked at through `files`; both must outlive the pass.
  CommitPass(std::string root, GitClient& git, FileSystem& files);

  // One pass; reports its own outcome on the console log. The steps' names are the program's
  // design's; a failure's entry names its step, except the commit's: "doCommitAll".
  void doRun();

  CommandResult doStatus();
  CommandResult doAddAll();
  // Writes the committer identity: setUsername, then setEmail unless that failed. Logs the failed
  // step under its own name (and the locks its Git left) and returns its failure, which the pass
  // logs once more; nothing else of the two invocations is of use to anybody.
  std::optional<Failure> setIdentity();
  CommandResult setUsername();
  CommandResult setEmail();
  CommandResult doCommit();

 private:
  CommandResult runGit(const std::vector<std::string>& commandLine);
  // The entry "Error executing STEP: FAILURE", then the removal of the locks the step's Git left.
  void logFailure(std::string_view step, const CommandResult& result);

  std::string root_;
  GitClient& git_;
  FileSystem& files_;
  // Located at the start of each pass; none when ROOT holds no ".git" of its own.
  std::optional<GitDirectories> directories_;
};

// "exit status N" below 65536, "exit status 0x…" (lower-case hexadecimal) from there on.
std::string exitStatusText(std::uint64_t exitCode);

// Why a pass stages nothing while the status lists unmerged paths; names the first of them.
Failure unmergedPathsFailure(const std::string& firstPath);

}  // namespace scancommit
