// Which of Git's lock files a pass may remove: the set of them for a main and a linked worktree,
// the ones a Git left (there after it, not before), and the ones older than the last boot.

#include "git_locks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "memory_file_system.h"

namespace scancommit {
namespace {

using testing::LogCapture;
using testing::MemoryFileSystem;
using Paths = std::vector<std::string>;

const GitDirectories kMain{"/tree/.git", "/tree/.git"};
// The own directory comes first and the shared one second; in a main worktree, as above, they are
// the same.
const GitDirectories kLinked{"/main/.git/worktrees/wt", "/main/.git"};

// The order of the list is part of what is checked: index, HEAD, config, packed-refs, then the
// branch, if there is one. The other functions here report their locks in this same order. A slash
// in the branch becomes a directory, so "topic/x" has its lock at "refs/heads/topic/x.lock".
TEST(GitLockFiles, OwnDirectoryForIndexAndHeadSharedForTheRest) {
  EXPECT_EQ(gitLockFiles(kLinked, "topic/x"),
            (Paths{"/main/.git/worktrees/wt/index.lock", "/main/.git/worktrees/wt/HEAD.lock",
                   "/main/.git/config.lock", "/main/.git/packed-refs.lock",
                   "/main/.git/refs/heads/topic/x.lock"}));
  // A detached HEAD moves no branch.
  EXPECT_EQ(gitLockFiles(kMain, std::nullopt),
            (Paths{"/tree/.git/index.lock", "/tree/.git/HEAD.lock", "/tree/.git/config.lock",
                   "/tree/.git/packed-refs.lock"}));
}

TEST(LocksLeftSince, ThoseThereNowThatWereNotBefore) {
  MemoryFileSystem files;
  // HEAD has to be there before the snapshot is taken, since the branch whose lock is watched
  // comes from it.
  files.addFile("/tree/.git/HEAD", "ref: refs/heads/main\n");
  files.addFile("/tree/.git/config.lock");          // another's, before
  files.addUnknown("/tree/.git/packed-refs.lock");  // cannot be told: never new
  const LockSnapshot before = takeLockSnapshot(kMain, files);
  files.addFile("/tree/.git/index.lock");
  files.addFile("/tree/.git/refs/heads/main.lock");
  // The file can be seen now, but whether it was there before could not be told, so it is not
  // reported as left.
  files.addFile("/tree/.git/packed-refs.lock");
  EXPECT_EQ(locksLeftSince(before, files),
            (Paths{"/tree/.git/index.lock", "/tree/.git/refs/heads/main.lock"}));
}

// The snapshot fixes the set of paths to look at. HEAD is read in the worktree's own directory,
// while the lock of the branch it names lies in the shared one.
TEST(LocksLeftSince, TheBranchOfHeadWhenTheGitStarted) {
  MemoryFileSystem files;
  files.addFile("/main/.git/worktrees/wt/HEAD", "ref: refs/heads/topic\n");
  const LockSnapshot before = takeLockSnapshot(kLinked, files);
  files.addFile("/main/.git/refs/heads/topic.lock");
  files.addFile("/main/.git/worktrees/wt/HEAD.lock");
  files.addFile("/main/.git/refs/heads/main.lock");  // another worktree's branch
  EXPECT_EQ(locksLeftSince(before, files),
            (Paths{"/main/.git/worktrees/wt/HEAD.lock", "/main/.git/refs/heads/topic.lock"}));
}

// The comparison is strict: a date of kBoot - 1 is older, while a date of exactly kBoot is not and
// the lock stays.
TEST(LocksOlderThanBoot, FilesDatedBeforeTheBootOnly) {
  MemoryFileSystem files;
  files.addFile("/tree/.git/HEAD", "ref: refs/heads/main\n");
  files.addFile("/tree/.git/index.lock", {}, MemoryFileSystem::kBoot - 1);
  // Dates are in nanoseconds since 1970.
  files.addFile("/tree/.git/refs/heads/main.lock", {}, 946'684'800'000'000'000);  // 2000
  files.addFile("/tree/.git/HEAD.lock", {}, MemoryFileSystem::kBoot);
  files.addFile("/tree/.git/config.lock", {}, MemoryFileSystem::kAfterBoot);
  files.addDirectory("/tree/.git/packed-refs.lock");  // no lock Git makes
  EXPECT_EQ(locksOlderThanBoot(kMain, files),
            (Paths{"/tree/.git/index.lock", "/tree/.git/refs/heads/main.lock"}));
  // With no boot time known, no lock can be called older, so even the two reported above drop out.
  files.boot = std::nullopt;
  EXPECT_EQ(locksOlderThanBoot(kMain, files), Paths{});
}

// Each path gets its own attempt and its own log entry, and a refusal does not stop the rest: in
// the second half HEAD.lock is refused and config.lock, which comes after it, is still removed.
TEST(RemoveLocks, OneEntryForEachRemovalAndEachRefusal) {
  MemoryFileSystem files;
  files.addFile("/tree/.git/index.lock");
  files.addFile("/tree/.git/HEAD.lock");
  files.refuseRemoval("/tree/.git/HEAD.lock", "Permission denied");
  LogCapture log;
  removeLocksLeftBy("doCommitAll", {"/tree/.git/index.lock", "/tree/.git/HEAD.lock"}, files);
  EXPECT_EQ(LogCapture::entries(),
            (Paths{"Removed the lock /tree/.git/index.lock that the Git of doCommitAll left when "
                   "it ended\n",
                   "Error removing the lock /tree/.git/HEAD.lock that the Git of doCommitAll "
                   "left: Permission denied\n"}));
  EXPECT_FALSE(files.has("/tree/.git/index.lock"));
  EXPECT_TRUE(files.has("/tree/.git/HEAD.lock"));

  // The second capture starts with no entries, so the expectation below holds just those of the
  // boot removal.
  LogCapture bootLog;
  files.addFile("/tree/.git/config.lock", {}, 0);
  files.refuseRemoval("/tree/.git/HEAD.lock", "Access is denied.");
  // The refused lock is still there from the first half; adding it again gives it a date before
  // the boot. The refusal set above stays in force.
  files.addFile("/tree/.git/HEAD.lock", {}, 0);
  removeLocksOlderThanBoot(kMain, files);
  EXPECT_EQ(
      LogCapture::entries(),
      (Paths{"Error removing the lock /tree/.git/HEAD.lock, older than the system's last "
             "boot: Access is denied.\n",
             "Removed the lock /tree/.git/config.lock, older than the system's last boot\n"}));
  EXPECT_FALSE(files.has("/tree/.git/config.lock"));
}

}  // namespace
}  // namespace scancommit
