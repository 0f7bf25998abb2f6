// The health reader on what a committer's run on this host cannot write: the launcher's own lines
// (Windows), passes across a midnight at the end of a month or a year or with the clock set back,
// and the wording and verdicts of every report. The reader on logs of real runs:
// tests/e2e/log_health_test.cpp.

#include "log_health.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "health_report.h"

namespace scancommit {
namespace {

using Lines = std::vector<std::string>;

// A clean pass and its launcher's failure once the committer has gone, in the launcher's two
// forms: without a header and with CR LF, and with the committer's header and LF.
TEST(LogHealthLauncherLines, AFailureAfterTheLastPassSaysTheCommitterIsGone) {
  // The text ends in a line end, so the launcher's line added below starts a line of its own.
  const std::string pass =
      "10:00:01.000001 Running at 2027-01-03T10:00:01+01:00\n"
      "10:00:01.004000 Nothing to commit\n";
  const std::string failure = "cannot wait for the committer: Access is denied.";
  for (const std::string& line : {"scancommit-task: " + failure + "\r\n",
                                  "10:05:00.000001 scancommit-task: " + failure + "\n"}) {
    // Both forms must give the same bare reason, with the header, the launcher's name and the CR
    // LF or LF taken off.
    const LogHealth health = readLogHealth(pass + line, LogStart::Included);
    EXPECT_EQ(health.launcherFailure, failure) << line;
    // The failure stands beside the last pass and does not replace it; the report needs both.
    ASSERT_TRUE(health.lastPass);
    EXPECT_EQ(health.lastPass->outcome, PassOutcome::NothingToCommit);
    // The state is Unknown on purpose: nothing but the launcher's line says the committer is gone,
    // and it must outweigh a last pass that was clean.
    const HealthReport report = healthReport(health, CommitterState::Unknown, windowsPathRules());
    EXPECT_EQ(report.verdict, HealthVerdict::NotCommitting);
    EXPECT_EQ(report.summary, "not committing: the launcher failed");
    EXPECT_EQ(report.lines.back(), "the launcher failed: " + failure);
  }
}

// The launcher's name at the start of a line does not make it a failure. Here it starts a
// complaint about the arguments and a warning that even quotes "Access is denied.", and the
// committer starts after both, so neither may end up in the verdict.
TEST(LogHealthLauncherLines, WarningsAndRefusedArgumentsBeforeAStartAreNoFailure) {
  const std::string log =
      "scancommit-task: INTERVAL cannot be read: 5min\r\n"
      "usage: scancommit-task REPOSITORY [INTERVAL [LOGFILE]]\r\n"
      "scancommit-task: warning: the system refused the committer a job of the launcher's own "
      "(Access is denied.); it runs without: ending the task may leave it and its Git running\r\n"
      "10:00:00.000100 Input args parsed as:\n"
      "10:00:00.000101 ROOT: C:/Users/alice/notes\n"
      "10:00:00.000102 SCAN_INTERVAL: 60000\n"
      "10:00:00.000200 Running at 2027-01-03T10:00:00+01:00\n"
      "10:00:00.030000 Nothing to commit\n";
  const LogHealth health = readLogHealth(log, LogStart::Included);
  EXPECT_FALSE(health.launcherFailure);
  EXPECT_EQ(healthReport(health, CommitterState::Running, windowsPathRules()).verdict,
            HealthVerdict::Healthy);
  // Started, before its first pass.
  const LogHealth started =
      readLogHealth(log.substr(0, log.find("10:00:00.000200")), LogStart::Included);
  // The text is cut just before the first announcement, which leaves the launcher's lines and the
  // arguments. With no pass to judge, the verdict is NothingKnown, neither healthy nor failing.
  EXPECT_FALSE(started.launcherFailure);
  EXPECT_EQ(healthReport(started, CommitterState::Running, windowsPathRules()).verdict,
            HealthVerdict::NothingKnown);
}

// The expected time has whole seconds: a commit logged at 00:00:00.020000 is expected at second 0.
struct MidnightCase {
  std::string name;
  std::string log;  // a pass that commits
  LogTime commit;   // when, with its date
};

void PrintTo(const MidnightCase& c, std::ostream* out) {
  *out << c.name;
}

class LogHealthMidnight : public ::testing::TestWithParam<MidnightCase> {};

// An entry carries a time of day but no date, so the reader starts from the date announced with
// the pass and moves it on as the times step back. In YearEnd the entry's own 00:00:00 comes after
// the announced 23:59:59, which already makes it 1 January. In TwoMidnights the steps from 22:00
// to 04:00 and from 23:00 to 08:00 each add a day. The step of one hour in ClockSetBack adds none,
// so not every step back counts as a midnight.
TEST_P(LogHealthMidnight, ACommitTakesTheDateOfItsOwnTime) {
  const LogHealth health = readLogHealth(GetParam().log, LogStart::Included);
  EXPECT_EQ(health.lastCommit, GetParam().commit);
}

// The header of a pass's announcement is read a moment after its time, and may fall on the next
// day already.
INSTANTIATE_TEST_SUITE_P(
    Calendar, LogHealthMidnight,
    ::testing::Values(
        MidnightCase{"YearEnd",
                     "00:00:00.000004 Running at 2026-12-31T23:59:59+01:00\n"
                     "00:00:00.004000 Changes detected\n"
                     "00:00:00.010000 Changes added to index: \n"
                     "00:00:00.020000 Changes committed: [main 1a2b3c4] Update\n"
                     " 1 file changed, 1 insertion(+)\n"
                     "\n",
                     {2027, 1, 1, 0, 0, 0}},
        MidnightCase{"LeapDay",
                     "23:59:58.900000 Running at 2028-02-28T23:59:58Z\n"
                     "23:59:59.004000 Changes detected\n"
                     "23:59:59.990000 Changes added to index: \n"
                     "00:00:01.020000 Changes committed: [main 1a2b3c4] Update\n",
                     {2028, 2, 29, 0, 0, 1}},
        // Summer time ends during the pass: the clock goes back an hour on the same day.
        MidnightCase{"ClockSetBack",
                     "02:59:59.500000 Running at 2027-10-31T02:59:59+02:00\n"
                     "02:00:00.100000 Changes detected\n"
                     "02:00:00.200000 Changes added to index: \n"
                     "02:00:00.300000 Changes committed: [main 1a2b3c4] Update\n",
                     {2027, 10, 31, 2, 0, 0}},
        // A hook that held the commit for a night and a day: every midnight between shows as a
        // step back of the time of day from one entry to the next.
        MidnightCase{"TwoMidnights",
                     "22:00:00.000001 Running at 2027-01-03T22:00:00-05:00\n"
                     "04:00:00.100000 Changes detected\n"
                     "23:00:00.200000 Changes added to index: \n"
                     "08:00:00.300000 Changes committed: [main 1a2b3c4] Update\n",
                     {2027, 1, 5, 8, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Announcements that are not a date and time: no pass is read from them.
TEST(LogHealthAnnouncement, OnlyAValidDateAndTimeBeginsAPass) {
  // Each text breaks one rule: a day that February does not have, a blank in place of the T, hour
  // 24, no zone, a zone without its colon, a year of two digits, and nothing at all.
  for (const std::string announced :
       {"2027-02-30T10:00:00Z", "2027-01-03 10:00:00Z", "2027-01-03T24:00:00Z",
        "2027-01-03T10:00:00", "2027-01-03T10:00:00+0100", "27-01-03T10:00:00Z", ""}) {
    const LogHealth health = readLogHealth(
        "10:00:00.000001 Running at " + announced + "\n10:00:00.100000 Nothing to commit\n",
        LogStart::Included);
    // The line "Nothing to commit" that follows is well formed, but without a valid announcement
    // before it there is no pass for it to belong to.
    EXPECT_FALSE(health.lastPass) << announced;
  }
}

// The first three values after the name are what healthReport is given; the last three are what it
// must answer. The rules decide how a path inside a hint is written: ".git/index.lock" or
// ".git\index.lock".
struct ReportCase {
  std::string name;
  LogHealth health;
  CommitterState committer = CommitterState::Running;
  PathRules rules;
  HealthVerdict verdict;
  std::string summary;
  Lines lines;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
  *out << c.name;
}

// The 59 seconds matter: the reports show 10:05, so they drop the seconds and do not round up to
// 10:06. The four times differ from one another, so a report that took the wrong one would show
// it.
const LogTime kLastPassTime{2027, 1, 3, 10, 5, 59};
const LogTime kCommitTime{2027, 1, 2, 18, 40, 12};
const LogTime kFirstFailure{2026, 12, 12, 9, 0, 0};
const LogTime kFirstRead{2026, 12, 20, 0, 1, 2};

// Step and reason stay empty for an outcome that has none to tell.
PassSummary passThat(PassOutcome outcome, std::string step = "", std::string reason = "") {
  return PassSummary{kLastPassTime, outcome, std::move(step), std::move(reason)};
}

// A log that ends in a run of failed passes. The step and reason sit on the last pass, while the
// run holds its first failure and its length, and the report joins the two in one line. With
// mayBeginEarlier set, that line says "since before" and "at least", because the run may have
// started ahead of the text that was read.
LogHealth failing(const std::string& step, const std::string& reason, std::uint64_t passes,
                  bool mayBeginEarlier = false) {
  LogHealth health;
  health.lastPass = passThat(PassOutcome::Failed, step, reason);
  health.trouble = TroubleRun{PassOutcome::Failed, kFirstFailure, passes, mayBeginEarlier};
  health.lastCommit = kCommitTime;
  return health;
}

// No trouble is set, which is why reports built from this have just two lines: the last pass and
// the last commit.
LogHealth healthy(PassOutcome outcome) {
  LogHealth health;
  health.lastPass = passThat(outcome);
  health.lastCommit = kCommitTime;
  return health;
}

// Takes any of the logs built here and removes its commit. What the report then says depends on
// wholeLog: if the whole log was read it is "none in the log", otherwise the commit can only be
// placed before the first pass read, as in "before 2026-12-20 00:01".
LogHealth withoutCommit(LogHealth health, bool wholeLog) {
  health.lastCommit.reset();
  health.wholeLog = wholeLog;
  health.firstPass = kFirstRead;
  return health;
}

// A held pass has a reason but no step, so its line goes straight from the number of passes to the
// reason.
LogHealth held(const std::string& reason) {
  LogHealth health = healthy(PassOutcome::Held);
  health.lastPass->reason = reason;
  // A run of one pass also covers the singular, "1 pass".
  health.trouble = TroubleRun{PassOutcome::Held, kFirstFailure, 1, false};
  return health;
}

// Each row adds the outcome's own words to this.
const std::string kLastPassLine = "last pass: 2027-01-03 10:05, ";
const std::string kCommitLine = "last commit: 2027-01-02 18:40";
const std::string kFailingSince = "failing since 2026-12-12 09:00, ";

class HealthReportTable : public ::testing::TestWithParam<ReportCase> {};

// The lines are compared as a whole list, so an extra line, a lacking one or a changed order fails
// as well as a wrong word.
TEST_P(HealthReportTable, VerdictAndWords) {
  const ReportCase& c = GetParam();
  const HealthReport report = healthReport(c.health, c.committer, c.rules);
  EXPECT_EQ(report.verdict, c.verdict);
  EXPECT_EQ(report.summary, c.summary);
  EXPECT_EQ(report.lines, c.lines);
}

// A committer that does not run decides the verdict and the summary, whatever the log says: a
// healthy log, a failing one and an empty one all become "the committer does not run". The lines
// still tell what the log holds. An Unknown state does no such thing, and a healthy log stays
// healthy. A failure without a known hint still points to the README, while a pass held back does
// not, as its reason already says what to do.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, HealthReportTable,
    ::testing::Values(
        ReportCase{"NothingToCommit",
                   healthy(PassOutcome::NothingToCommit),
                   CommitterState::Running,
                   posixPathRules(),
                   HealthVerdict::Healthy,
                   "healthy",
                   {kLastPassLine + "nothing to commit", kCommitLine}},
        ReportCase{"Committed",
                   healthy(PassOutcome::Committed),
                   CommitterState::Unknown,
                   posixPathRules(),
                   HealthVerdict::Healthy,
                   "healthy",
                   {kLastPassLine + "committed", kCommitLine}},
        ReportCase{"HealthyLogOfACommitterThatDoesNotRun",
                   healthy(PassOutcome::Committed),
                   CommitterState::NotRunning,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: the committer does not run",
                   {kLastPassLine + "committed", kCommitLine}},
        ReportCase{"FailingOnALock",
                   failing("doAddAll", "exit status 128", 30240),
                   CommitterState::Running,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: passes fail",
                   {kLastPassLine + "failed",
                    kFailingSince + "30,240 passes: doAddAll: exit status 128 "
                                    "(.git/index.lock? see Errors in the README)",
                    kCommitLine}},
        ReportCase{"FailingOnALockOnWindows",
                   failing("doAddAll", "exit status 128", 1),
                   CommitterState::Running,
                   windowsPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: passes fail",
                   {kLastPassLine + "failed",
                    kFailingSince + "1 pass: doAddAll: exit status 128 "
                                    "(.git\\index.lock? see Errors in the README)",
                    kCommitLine}},
        ReportCase{"FailingSinceBeforeTheTextRead",
                   withoutCommit(failing("doStatus", "exit status 128", 3100, true), false),
                   CommitterState::Running,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: passes fail",
                   {kLastPassLine + "failed",
                    "failing since before 2026-12-12 09:00, at least 3,100 passes: doStatus: "
                    "exit status 128 (not a Git working tree, or another user's? see Errors in "
                    "the README)",
                    "last commit: before 2026-12-20 00:01"}},
        ReportCase{"FailingWithoutAKnownHint",
                   withoutCommit(failing("doStatus",
                                         "chdir /home/alice/notes: No such file or "
                                         "directory",
                                         2),
                                 true),
                   CommitterState::NotRunning,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: the committer does not run",
                   {kLastPassLine + "failed",
                    kFailingSince + "2 passes: doStatus: chdir /home/alice/notes: No such file or "
                                    "directory (see Errors in the README)",
                    "last commit: none in the log"}},
        ReportCase{"HeldByAConflict",
                   held("unmerged paths (f): resolve the conflict and commit it"),
                   CommitterState::Running,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: passes are held back",
                   {kLastPassLine + "held back",
                    "held back since 2026-12-12 09:00, 1 pass: unmerged paths (f): resolve the "
                    "conflict and commit it",
                    kCommitLine}},
        ReportCase{"NoPassYet",
                   LogHealth{},
                   CommitterState::Running,
                   posixPathRules(),
                   HealthVerdict::NothingKnown,
                   "nothing known yet: no pass in the log",
                   {"last pass: none in the log"}},
        ReportCase{"NoPassAndNotRunning",
                   LogHealth{},
                   CommitterState::NotRunning,
                   posixPathRules(),
                   HealthVerdict::NotCommitting,
                   "not committing: the committer does not run",
                   {"last pass: none in the log"}}),
    [](const auto& info) { return info.param.name; });

// The hints of the commonest failures, each with its step: the same exit status of another step
// means something else.
TEST(HealthReportHints, NamedByStepAndStatus) {
  // The hint ends in "? " because it is put straight before "see Errors in the README"; an empty
  // one leaves those words alone in the brackets.
  struct Hint {
    std::string step, reason, hint;
  };
  // The lookup needs both values. Status 1 means one thing for doAddAll, another for doCommitAll
  // and nothing known for doStatus, and status 128 of doCommitAll has a hint other than that of
  // doAddAll in the table above. A signal has no exit status and gets no hint.
  for (const Hint& c : {
           Hint{"doAddAll", "exit status 1", "a new file outside a sparse checkout? "},
           Hint{"doCommitAll", "exit status 1", "a hook, a submodule, or a file outside ROOT? "},
           Hint{"doCommitAll", "exit status 128", "signing, the identity, or a lock? "},
           Hint{"doStatus", "exit status 1", ""},
           Hint{"doAddAll", "signal: Killed", ""},
       }) {
    const HealthReport report =
        healthReport(failing(c.step, c.reason, 2), CommitterState::Running, posixPathRules());
    // ASSERT guards the index below. The three lines are the last pass, the run of failures and
    // the last commit, so the hint is in the middle one.
    ASSERT_EQ(report.lines.size(), 3u);
    EXPECT_EQ(report.lines[1], kFailingSince + "2 passes: " + c.step + ": " + c.reason + " (" +
                                   c.hint + "see Errors in the README)");
  }
}

// The reason is passed through unchanged behind "cannot tell: ", and there are no lines about
// passes or commits.
TEST(HealthReportWords, CannotTell) {
  const HealthReport report = cannotTellReport("journalctl: exit status 1");
  EXPECT_EQ(report.verdict, HealthVerdict::CannotTell);
  EXPECT_EQ(report.summary, "cannot tell: journalctl: exit status 1");
  EXPECT_TRUE(report.lines.empty());
}

// Groups are counted from the right, so the first may be shorter: the largest 64-bit value has 20
// digits and starts with "18". The steps at 999 and 1000 show where the first comma comes in, and
// 0 must give "0", not an empty text.
TEST(HealthReportWords, CountsInGroupsOfThree) {
  struct Count {
    std::uint64_t count;
    std::string text;
  };
  for (const Count& c :
       {Count{0, "0"}, Count{7, "7"}, Count{999, "999"}, Count{1000, "1,000"},
        Count{30240, "30,240"}, Count{1234567, "1,234,567"},
        Count{std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}}) {
    EXPECT_EQ(countText(c.count), c.text);
  }
}

// Month, day, hour and minute are filled up to two digits. Second 59 is dropped without rounding,
// so the minute stays 05.
TEST(HealthReportWords, TimeToTheMinute) {
  EXPECT_EQ(logTimeText({2027, 1, 3, 9, 5, 59}), "2027-01-03 09:05");
}

}  // namespace
}  // namespace scancommit
