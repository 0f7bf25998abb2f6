#pragma once

// A repository's health in words, and the verdict on it with its exit code: the one wording that
// every command showing health uses (scancommit-status for a systemd unit, and the set-up's
// listing on Windows), so that a person and a script read the same answer everywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "clean_path.h"
#include "log_health.h"

namespace scancommit {

// Whether the committer runs, as its service manager or task says.
enum class CommitterState { Running, NotRunning, Unknown };

// Each verdict is the exit code of a command that reports health.
enum class HealthVerdict : int {
  Healthy = 0,        // the last pass committed or found nothing to commit
  CannotTell = 1,     // the system failed: the log or the committer's state could not be read
  Refused = 2,        // the command's arguments were refused
  NotCommitting = 3,  // passes fail or are held back, or the committer does not run
  NothingKnown = 4,   // no pass in the log yet, and nothing known against it
};

struct HealthReport {
  HealthVerdict verdict = HealthVerdict::NothingKnown;
  std::string summary;             // the verdict in words: "healthy", "not committing: ..."
  std::vector<std::string> lines;  // what the log tells, one fact a line
};

// The report on what the log tells and the committer's state. `rules` give the separator of the
// paths that a hint names.
HealthReport healthReport(const LogHealth& health, CommitterState committer,
                          const PathRules& rules);

// The report when the system failed to tell: `why` in its summary.
HealthReport cannotTellReport(const std::string& why);

// "2027-01-03 10:05".
std::string logTimeText(const LogTime& time);

// The count with a comma between groups of three digits: "30,240".
std::string countText(std::uint64_t count);

}  // namespace scancommit
