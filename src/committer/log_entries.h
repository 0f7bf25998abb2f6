#pragma once

// The texts of the log entries that say how a pass went and that a new start has begun: written by
// the pass (commit_pass.cpp), the scan loop and the start-up (main.cpp) and the Task Scheduler
// launcher, and read back by the health reader (log_health.h). People and their scripts parse them
// too, so they stay word for word; the log's whole list is in the README ("The log").

#include <string>
#include <string_view>

namespace scancommit {

// "Running at 2027-01-03T10:05:00+01:00": a pass begins; the only entry that carries a date.
inline constexpr std::string_view kPassAnnouncement = "Running at";

inline constexpr std::string_view kNothingToCommitEntry = "Nothing to commit";
inline constexpr std::string_view kChangesDetectedEntry = "Changes detected";
// Each followed by what Git printed.
inline constexpr std::string_view kChangesAddedEntry = "Changes added to index:";
inline constexpr std::string_view kChangesCommittedEntry = "Changes committed:";
// After a failed setUsername or setEmail; the commit is attempted all the same.
inline constexpr std::string_view kIdentityFailureEntry = "Error setting identity:";

// The steps as the failure entries name them. The commit step is "doCommitAll" in the log, though
// the pass's function is doCommit: the log's name is the one people know.
inline constexpr std::string_view kStatusStep = "doStatus";
inline constexpr std::string_view kAddStep = "doAddAll";
inline constexpr std::string_view kNameStep = "setUsername";
inline constexpr std::string_view kEmailStep = "setEmail";
inline constexpr std::string_view kCommitStep = "doCommitAll";

// "Error executing STEP:", which the step's failure follows after a blank.
inline std::string stepFailureEntry(std::string_view step) {
  return "Error executing " + std::string(step) + ":";
}

// Around the first unmerged path in the failure that holds a pass back on a conflict.
inline constexpr std::string_view kUnmergedPathsStart = "unmerged paths (";
inline constexpr std::string_view kUnmergedPathsEnd = "): resolve the conflict and commit it";

// The start-up report's line before the settings, written once by every start.
inline constexpr std::string_view kSettingsEntry = "Input args parsed as:";

// What begins each line that the Task Scheduler launcher writes into the log itself (its own
// failures and warnings; then the message, "warning: " first for a warning).
inline constexpr std::string_view kLauncherEntryPrefix = "scancommit-task: ";
inline constexpr std::string_view kLauncherWarningPrefix = "warning: ";

}  // namespace scancommit
