/*
 * Works out which lock files a Git of a pass could hold, picks out those that can be blamed on a
 * Git that has ended, and removes them with a log entry each. Two separate paths use the same list
 * of candidates. One compares a snapshot taken before a Git starts with what is there after it has
 * ended, so takeLockSnapshot has to run first and its result must be kept for locksLeftSince. The
 * other needs no snapshot and compares each lock's date with the system's boot time.
 */
#include "git_locks.h"

#include <algorithm>

#include "console_log.h"

namespace scancommit {

namespace {

std::optional<std::string> branchOfHeadFile(const GitDirectories& directories, FileSystem& files) {
  // HEAD is read from the working tree's own directory because each linked work tree has its own.
  // A HEAD that cannot be read is treated like a detached one: the list then simply has no branch
  // lock.
  const std::optional<std::string> head =
      files.readSmallFile(joinPath(directories.own, "HEAD"), kLargestGitPointerFile);
  return head ? branchOfHead(*head) : std::nullopt;
}

}  // namespace

std::vector<std::string> gitLockFiles(const GitDirectories& directories,
                                      const std::optional<std::string>& branch) {
  std::vector<std::string> locks = {
      joinPath(directories.own, "index.lock"),
      joinPath(directories.own, "HEAD.lock"),
      joinPath(directories.common, "config.lock"),
      joinPath(directories.common, "packed-refs.lock"),
  };
  if (branch) {
    // A branch name may hold slashes: "feature/x" gives refs/heads/feature/x.lock under the shared
    // directory.
    locks.push_back(joinPath(directories.common, "refs/heads/" + *branch + ".lock"));
  }
  return locks;
}

LockSnapshot takeLockSnapshot(const GitDirectories& directories, FileSystem& files) {
  LockSnapshot snapshot;
  snapshot.candidates = gitLockFiles(directories, branchOfHeadFile(directories, files));
  for (const std::string& lock : snapshot.candidates) {
    // Anything but a definite Missing counts as present, so a path whose status is unclear is
    // never removed later.
    if (files.status(lock).kind != platform::FileStatus::Kind::Missing) {
      snapshot.present.push_back(lock);
    }
  }
  return snapshot;
}

std::vector<std::string> locksLeftSince(const LockSnapshot& before, FileSystem& files) {
  std::vector<std::string> left;
  // Goes through the candidates of the snapshot instead of listing them anew, so both looks cover
  // the same paths even if HEAD has come to name another branch meanwhile.
  for (const std::string& lock : before.candidates) {
    if (std::find(before.present.begin(), before.present.end(), lock) == before.present.end() &&
        files.exists(lock)) {
      left.push_back(lock);
    }
  }
  return left;
}

std::vector<std::string> locksOlderThanBoot(const GitDirectories& directories, FileSystem& files) {
  const std::optional<std::int64_t> boot = files.lastBootTime();
  if (!boot) {
    return {};
  }
  std::vector<std::string> stale;
  for (const std::string& lock : gitLockFiles(directories, branchOfHeadFile(directories, files))) {
    const platform::FileStatus status = files.status(lock);
    // Only a regular file dated strictly before the boot qualifies; one dated at the very moment
    // of the boot stays.
    if (status.kind == platform::FileStatus::Kind::File && status.modified < *boot) {
      stale.push_back(lock);
    }
  }
  return stale;
}

// The entries below are part of the program's output contract, like those of the pass
// (commit_pass.cpp): people and their scripts read and parse them, so they stay word for word.
void removeLocksLeftBy(std::string_view step, const std::vector<std::string>& locks,
                       FileSystem& files) {
  const std::string stepText(step);
  for (const std::string& lock : locks) {
    // removeFile returns a text only on failure. A failure is logged and the loop goes on, so one
    // stubborn lock does not keep the others from being removed.
    if (const std::optional<std::string> failure = files.removeFile(lock)) {
      consoleLog.writeFormatted("Error removing the lock %s that the Git of %s left: %s",
                                {lock, stepText, *failure});
    } else {
      consoleLog.writeFormatted("Removed the lock %s that the Git of %s left when it ended",
                                {lock, stepText});
    }
  }
}

void removeLocksOlderThanBoot(const GitDirectories& directories, FileSystem& files) {
  for (const std::string& lock : locksOlderThanBoot(directories, files)) {
    if (const std::optional<std::string> failure = files.removeFile(lock)) {
      consoleLog.writeFormatted("Error removing the lock %s, older than the system's last boot: %s",
                                {lock, *failure});
    } else {
      consoleLog.writeFormatted("Removed the lock %s, older than the system's last boot", {lock});
    }
  }
}

}  // namespace scancommit
