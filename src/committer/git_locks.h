#pragma once

// Git's lock files that a Git of a pass can leave behind: a Git takes "NAME.lock" beside the file
// NAME it rewrites and renames it over NAME when done, or removes it when it fails. Ended by a
// signal, a crash or the system, it does neither, and every later Git that wants the file fails
// ("Unable to create '.../index.lock': File exists") until somebody removes the lock. The pass
// removes a lock that is surely no other Git's: one that a Git of its own left when it ended
// abnormally, and one older than the system's last boot, which no running Git can hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "git_directory.h"

namespace scancommit {

// Every lock file a Git of a pass can take, the one list of them: in the working tree's own
// directory the index's and HEAD's, in the shared one the configuration's, the packed refs' and
// that of the branch HEAD names (none for a detached HEAD).
std::vector<std::string> gitLockFiles(const GitDirectories& directories,
                                      const std::optional<std::string>& branch);

// The lock files that may be there before a Git starts: those there, and those that could not be
// examined, which are never taken for new ones.
struct LockSnapshot {
  std::vector<std::string> candidates;  // gitLockFiles for the branch of HEAD at the time
  std::vector<std::string> present;
};
LockSnapshot takeLockSnapshot(const GitDirectories& directories, FileSystem& files);

// The lock files that are there now and were not in `before`: left by the Git that ran since.
std::vector<std::string> locksLeftSince(const LockSnapshot& before, FileSystem& files);

// The lock files dated before the system's last boot; none when the system cannot tell when that
// was.
std::vector<std::string> locksOlderThanBoot(const GitDirectories& directories, FileSystem& files);

// Removes the locks that the Git of `step` (named as its error entry names it) left, each with its
// log entry.
void removeLocksLeftBy(std::string_view step, const std::vector<std::string>& locks,
                       FileSystem& files);

// Removes the repository's locks that are older than the system's last boot, each with its log
// entry.
void removeLocksOlderThanBoot(const GitDirectories& directories, FileSystem& files);

}  // namespace scancommit
