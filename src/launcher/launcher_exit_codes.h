#pragma once

// The exit codes of the Task Scheduler launcher (scancommit-task.exe) itself. Otherwise it ends
// with the committer's exit code; the committer runs until it is ended, so it gives none of these.

namespace scancommit {

inline constexpr int kLauncherStartFailure = 1;  // no log, no committer, a system call refused
inline constexpr int kLauncherUsageFailure = 2;  // arguments it cannot use
// Another launcher runs a committer on the same repository: this one started nothing.
inline constexpr int kLauncherRepositoryTaken = 3;
// An interval that the committer would read otherwise than written: this one started nothing.
inline constexpr int kLauncherIntervalRefused = 4;

}  // namespace scancommit
