/*
 * Turns what was read from the log, together with the committer's state, into a verdict, a
 * one-line summary and a list of facts. The facts come from the log alone, while the verdict
 * weighs the committer's state first, so a report can say "not committing" above a last pass that
 * committed. Paths inside hints are written with the separator of the given rules. Nothing is kept
 * between calls.
 */
#include "health_report.h"

#include <array>
#include <string_view>

#include "log_entries.h"
#include "text.h"
#include "time_format.h"

namespace scancommit {

namespace {

constexpr std::string_view kErrorsPointer = "see Errors in the README";

// What the commonest failures usually mean (the README's Errors table has the rest); a path is
// written with '/'.
struct FailureHint {
  // Both step and reason must equal those of the failed pass exactly; a reason with any further
  // text after the exit status finds no hint.
  std::string_view step;
  std::string_view reason;
  std::string_view hint;
};
// Each pair of step and reason stands here once. As the search stops at the first match, a second
// entry for the same pair would never be shown.
constexpr std::array kFailureHints = {
    FailureHint{kStatusStep, "exit status 128", "not a Git working tree, or another user's"},
    FailureHint{kAddStep, "exit status 128", ".git/index.lock"},
    FailureHint{kAddStep, "exit status 1", "a new file outside a sparse checkout"},
    FailureHint{kCommitStep, "exit status 1", "a hook, a submodule, or a file outside ROOT"},
    FailureHint{kCommitStep, "exit status 128", "signing, the identity, or a lock"},
};

// "(HINT? see Errors in the README)", or the pointer alone where no hint is known.
std::string hintText(const PassSummary& pass, const PathRules& rules) {
  std::string text = "(";
  for (const FailureHint& known : kFailureHints) {
    if (known.step == pass.step && known.reason == pass.reason) {
      // Every '/' of the hint is replaced, not only those in paths, so a hint must not use '/' for
      // anything else. With '\' as separator, ".git/index.lock" becomes ".git\index.lock".
      text += replaceAll(known.hint, '/', rules.separator);
      text += "? ";
      break;
    }
  }
  text += kErrorsPointer;
  text += ')';
  return text;
}

std::string outcomeText(PassOutcome outcome) {
  switch (outcome) {
    case PassOutcome::Committed:
      return "committed";
    case PassOutcome::NothingToCommit:
      return "nothing to commit";
    case PassOutcome::Held:
      return "held back";
    case PassOutcome::Failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "unknown";
}

// "failing since 2026-12-12 09:00, 30,240 passes: doAddAll: exit status 128 (...)", and where the
// text read begins inside the run "failing since before ..., at least ...".
std::string troubleText(const TroubleRun& run, const PassSummary& last, const PathRules& rules) {
  // Any outcome but Failed is worded as held back, which holds because the log reader reports a
  // trouble run only when the last pass failed or was held.
  const bool failing = run.outcome == PassOutcome::Failed;
  std::string text = failing ? "failing since " : "held back since ";
  if (run.mayBeginEarlier) {
    text += "before ";
  }
  text += logTimeText(run.since) + ", ";
  if (run.mayBeginEarlier) {
    text += "at least ";
  }
  text += countText(run.passes) + (run.passes == 1 ? " pass: " : " passes: ");
  if (failing) {
    // The run has no step or reason of its own, so the line shows those of its latest pass;
    // earlier passes of the run may have failed for another reason. A held pass carries an empty
    // step, hence the reason alone below.
    text += last.step + ": " + last.reason + " " + hintText(last, rules);
  } else {
    text += last.reason;
  }
  return text;
}

std::vector<std::string> healthLines(const LogHealth& health, const PathRules& rules) {
  std::vector<std::string> lines;
  if (health.lastPass) {
    lines.push_back("last pass: " + logTimeText(health.lastPass->at) + ", " +
                    outcomeText(health.lastPass->outcome));
  } else {
    lines.emplace_back("last pass: none in the log");
  }
  if (health.trouble && health.lastPass) {
    lines.push_back(troubleText(*health.trouble, *health.lastPass, rules));
  }
  // Where no pass was read, there is nothing to say of commits either.
  if (health.lastCommit) {
    lines.push_back("last commit: " + logTimeText(*health.lastCommit));
  } else if (health.firstPass) {
    // No commit was read, but a pass was. Only a text that covers the whole log can say there was
    // none; otherwise a commit may lie in the part not read, and the first announced pass is the
    // latest time it can have.
    lines.push_back(health.wholeLog ? "last commit: none in the log"
                                    : "last commit: before " + logTimeText(*health.firstPass));
  }
  if (health.launcherFailure) {
    lines.push_back("the launcher failed: " + *health.launcherFailure);
  }
  return lines;
}

}  // namespace

HealthReport healthReport(const LogHealth& health, CommitterState committer,
                          const PathRules& rules) {
  HealthReport report;
  report.lines = healthLines(health, rules);
  // Empty when the log shows no finished pass. An empty optional equals no outcome, so the
  // comparisons below then all fail and the last branch is taken.
  const std::optional<PassOutcome> last =
      health.lastPass ? std::optional(health.lastPass->outcome) : std::nullopt;
  // The order of these tests sets which cause is named. A committer that does not run outranks
  // everything in the log, and a launcher failure outranks the last pass, which may have ended
  // well before it. Unknown is handled like Running: the log decides.
  if (committer == CommitterState::NotRunning) {
    report.verdict = HealthVerdict::NotCommitting;
    report.summary = "not committing: the committer does not run";
  } else if (health.launcherFailure) {
    report.verdict = HealthVerdict::NotCommitting;
    report.summary = "not committing: the launcher failed";
  } else if (last == PassOutcome::Failed) {
    report.verdict = HealthVerdict::NotCommitting;
    report.summary = "not committing: passes fail";
  } else if (last == PassOutcome::Held) {
    report.verdict = HealthVerdict::NotCommitting;
    report.summary = "not committing: passes are held back";
  } else if (last) {
    // Only Committed and NothingToCommit get this far.
    report.verdict = HealthVerdict::Healthy;
    report.summary = "healthy";
  } else {
    report.verdict = HealthVerdict::NothingKnown;
    report.summary = "nothing known yet: no pass in the log";
  }
  return report;
}

HealthReport cannotTellReport(const std::string& why) {
  return HealthReport{HealthVerdict::CannotTell, "cannot tell: " + why, {}};
}

// The seconds are dropped, as the text ends at the minute.
std::string logTimeText(const LogTime& time) {
  platform::LocalTime local;
  local.year = time.year;
  local.month = time.month;
  local.day = time.day;
  local.hour = time.hour;
  local.minute = time.minute;
  return formatDateAndMinute(local);
}

std::string countText(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits still to come, itself included, are a multiple
    // of three. For 30240, that is at i = 2, where 5 - 2 = 3, giving "30,240". The test i > 0
    // keeps "240" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      text += ',';
    }
    text += digits[i];
  }
  return text;
}

}  // namespace scancommit
