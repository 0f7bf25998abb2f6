// The health reader on logs of the program's own runs against real repositories: each outcome as a
// run goes on, a run of failing passes and its end, holds by a conflict and by a rebase, several
// starts in one log with a pass cut off by a stop, the end of a log read from inside an entry and
// cut inside one, a log rolled over a moment ago, non-ASCII paths, and (POSIX) a pass across
// midnight. What no run here can write (the launcher's own lines, the end of a year):
// tests/unit/log_health_test.cpp.

#include "log_health.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "health_report.h"
#include "platform.h"
#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kLockFailure = "Error executing doAddAll: exit status 128";

LogTime logTimeOf(std::chrono::sys_seconds time) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss clock{time - day};
  return LogTime{static_cast<int>(date.year()),
                 static_cast<int>(static_cast<unsigned>(date.month())),
                 static_cast<int>(static_cast<unsigned>(date.day())),
                 static_cast<int>(clock.hours().count()),
                 static_cast<int>(clock.minutes().count()),
                 static_cast<int>(clock.seconds().count())};
}

// Now, in the local time of the program's log: the tests run it in UTC on POSIX, and on Windows,
// where it ignores TZ, in the system's zone, which this process reads the same way.
LogTime clockNow() {
  if (kWindows) {
    const platform::LocalTime now = platform::localNow();
    return LogTime{now.year, now.month, now.day, now.hour, now.minute, now.second};
  }
  return logTimeOf(std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

::testing::AssertionResult within(const std::optional<LogTime>& time, const LogTime& earliest,
                                  const LogTime& latest) {
  if (!time) {
    return ::testing::AssertionFailure() << "no time";
  }
  if (*time < earliest || latest < *time) {
    return ::testing::AssertionFailure()
           << logTimeText(*time) << ":" << time->second << " is not within "
           << logTimeText(earliest) << ":" << earliest.second << " and " << logTimeText(latest)
           << ":" << latest.second;
  }
  return ::testing::AssertionSuccess();
}

// The start of the line that holds the `n`th occurrence (from 0) of `text`, or of the last one
// when `n` is negative.
std::size_t lineOf(const std::string& log, const std::string& text, int n = -1) {
  std::size_t at = std::string::npos;
  if (n < 0) {
    at = log.rfind(text);
  } else {
    for (int i = 0; i <= n; ++i) {
      at = log.find(text, at == std::string::npos ? 0 : at + 1);
    }
  }
  EXPECT_NE(at, std::string::npos) << text;
  const std::size_t lineEnd = log.rfind('\n', at);
  return lineEnd == std::string::npos ? 0 : lineEnd + 1;
}

// The branches main and other, which change `file` (in the repository's own folder), each in its
// own way since their common commit; ends on main.
void divergeOn(const GitRepository& repository, const fs::path& file) {
  writeFile(file, "base\n");
  repository.commitAll("Base");
  repository.check({"checkout", "-q", "-b", "other"});
  writeFile(file, "other\n");
  repository.commitAll("Other");
  repository.check({"checkout", "-q", "main"});
  writeFile(file, "main\n");
  repository.commitAll("Main");
}

class LogHealthTest : public RealGitTest {
 protected:
  fs::path lock() const { return repository.directory() / ".git" / "index.lock"; }

  // With the test's own lock in place, every Git of a pass fails before it takes a lock of its
  // own: the program is stopped where it stands, and the lock found is the test's.
  FinishedRun stopRun(ProgramRun& run) override {
    return fs::exists(lock()) ? run.stop() : RealGitTest::stopRun(run);
  }

  // Starts the program on a new repository with a change in it, and waits for the pass after the
  // commit of the change, which finds nothing to commit.
  void startCommitting() {
    repository.init();
    writeFile(repository.directory() / "notes.txt", "first\n");
    start(environment);
    ASSERT_TRUE(run().waitForEntries("Nothing to commit")) << shown(run().log());
  }

  // Leaves a lock behind and a change that staging then fails on, in every pass.
  void lockTheIndex() {
    writeFile(lock(), "");
    writeFile(repository.directory() / "blocked.txt", "blocked " + std::to_string(++locks_) + "\n");
  }

 private:
  int locks_ = 0;
};

TEST_F(LogHealthTest, CommitsThenFailsOnALockThenCommitsAndFailsAgain) {
  const LogTime started = clockNow();
  ASSERT_NO_FATAL_FAILURE(startCommitting());

  const LogHealth committed = readLogHealth(run().log(), LogStart::Included);
  ASSERT_TRUE(committed.lastPass) << shown(run().log());
  EXPECT_EQ(committed.lastPass->outcome, PassOutcome::NothingToCommit);
  EXPECT_TRUE(within(committed.lastPass->at, started, clockNow()));
  EXPECT_TRUE(within(committed.lastCommit, started, committed.lastPass->at));
  EXPECT_FALSE(committed.trouble);
  EXPECT_TRUE(committed.wholeLog);
  EXPECT_EQ(healthReport(committed, CommitterState::Running, platform::pathRules()).verdict,
            HealthVerdict::Healthy);

  const LogTime locked = clockNow();
  lockTheIndex();
  ASSERT_TRUE(run().waitForEntries(kLockFailure, 3)) << shown(run().log());
  const std::string failingLog = run().log();
  const LogHealth failing = readLogHealth(failingLog, LogStart::Included);
  ASSERT_TRUE(failing.lastPass && failing.trouble) << shown(failingLog);
  EXPECT_EQ(*failing.lastPass, (PassSummary{failing.lastPass->at, PassOutcome::Failed, "doAddAll",
                                            "exit status 128"}));
  EXPECT_EQ(failing.trouble->outcome, PassOutcome::Failed);
  EXPECT_EQ(failing.trouble->passes, countEntries(failingLog, kLockFailure));
  EXPECT_FALSE(failing.trouble->mayBeginEarlier);
  EXPECT_TRUE(within(failing.trouble->since, locked, failing.lastPass->at));
  EXPECT_EQ(failing.lastCommit, committed.lastCommit);
  const HealthReport report = healthReport(failing, CommitterState::Running, posixPathRules());
  EXPECT_EQ(report.verdict, HealthVerdict::NotCommitting);
  ASSERT_EQ(report.lines.size(), 3u);
  EXPECT_EQ(report.lines[1], "failing since " + logTimeText(failing.trouble->since) + ", " +
                                 countText(failing.trouble->passes) +
                                 " passes: doAddAll: exit status 128 (.git/index.lock? see "
                                 "Errors in the README)");

  const LogTime unlocked = clockNow();
  fs::remove(lock());
  ASSERT_TRUE(run().waitForEntries("Changes committed:", 2)) << shown(run().log());
  const LogHealth recovered = readLogHealth(run().log(), LogStart::Included);
  ASSERT_TRUE(recovered.lastPass);
  EXPECT_NE(recovered.lastPass->outcome, PassOutcome::Failed);
  EXPECT_FALSE(recovered.trouble);
  EXPECT_TRUE(within(recovered.lastCommit, unlocked, clockNow()));

  // Failing again is a new run, of the failures since the commit alone.
  const LogTime lockedAgain = clockNow();
  lockTheIndex();
  const std::size_t failedBefore = countEntries(run().log(), kLockFailure);
  ASSERT_TRUE(run().waitForEntries(kLockFailure, failedBefore + 2)) << shown(run().log());
  const std::string againLog = run().log();
  const LogHealth again = readLogHealth(againLog, LogStart::Included);
  ASSERT_TRUE(again.trouble) << shown(againLog);
  EXPECT_EQ(again.trouble->passes, countEntries(againLog, kLockFailure) - failedBefore);
  EXPECT_TRUE(within(again.trouble->since, lockedAgain, clockNow()));
  EXPECT_EQ(again.lastCommit, recovered.lastCommit);
  finish();
}

// A configuration lock in the way: the identity cannot be written, and the commit goes out all the
// same, under the identity an earlier pass wrote. Such a pass committed; it did not fail.
TEST_F(LogHealthTest, AFailedIdentityIsNoFailedPass) {
  ASSERT_NO_FATAL_FAILURE(startCommitting());
  const fs::path configLock = repository.directory() / ".git" / "config.lock";
  writeFile(configLock, "");
  writeFile(repository.directory() / "later.txt", "later\n");
  ASSERT_TRUE(run().waitForEntries("Changes committed:", 2)) << shown(run().log());
  const std::string log = run().log();
  fs::remove(configLock);
  finish();
  ASSERT_EQ(countEntries(log, "Error setting identity:"), 1u) << shown(log);
  // Up to that pass's end.
  const std::string upToIt = log.substr(0, log.find('\n', log.rfind("Changes committed:")) + 1);
  const LogHealth health = readLogHealth(upToIt, LogStart::Included);
  ASSERT_TRUE(health.lastPass);
  EXPECT_EQ(health.lastPass->outcome, PassOutcome::Committed) << shown(log);
  EXPECT_FALSE(health.trouble);
}

struct HoldCase {
  std::string name;
  Arguments stop;      // stops on the conflict, from main
  std::string reason;  // of each held pass
  Arguments conclude;  // once the conflict is resolved and staged
};

void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.name;
}

class LogHealthHold : public LogHealthTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(LogHealthHold, HeldPassesInARowUntilTheUserEndsIt) {
  const HoldCase& c = GetParam();
  repository.init();
  const fs::path file = repository.directory() / "f";
  divergeOn(repository, file);
  const FinishedChild stopped = repository.run(asTester(c.stop));
  ASSERT_TRUE(stopped.status.exited && stopped.status.code != 0) << "no conflict";

  const LogTime started = clockNow();
  start(environment);
  const std::string held = "Error executing doAddAll: " + c.reason;
  ASSERT_TRUE(run().waitForEntries(held, 2)) << shown(run().log());
  const std::string heldLog = run().log();
  const LogHealth health = readLogHealth(heldLog, LogStart::Included);
  ASSERT_TRUE(health.lastPass && health.trouble) << shown(heldLog);
  EXPECT_EQ(health.lastPass->outcome, PassOutcome::Held);
  EXPECT_EQ(health.lastPass->reason, c.reason);
  EXPECT_EQ(health.trouble->outcome, PassOutcome::Held);
  EXPECT_EQ(health.trouble->passes, countEntries(heldLog, held));
  EXPECT_TRUE(within(health.trouble->since, started, health.lastPass->at));
  const HealthReport report = healthReport(health, CommitterState::Running, posixPathRules());
  EXPECT_EQ(report.summary, "not committing: passes are held back");
  ASSERT_EQ(report.lines.size(), 3u);
  EXPECT_EQ(report.lines[1], "held back since " + logTimeText(health.trouble->since) + ", " +
                                 countText(health.trouble->passes) + " passes: " + c.reason);

  const std::string beforeConcluding = finish().log;

  // Concluded while the program is stopped (a pass would conclude a merge once it is staged),
  // and started again: the run of held passes has ended.
  writeFile(file, "resolved\n");
  repository.check({"add", "f"});
  repository.check(asTester(c.conclude));
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Nothing to commit")) << shown(run().log());
  const std::string log = beforeConcluding + finish().log;
  const LogHealth ended = readLogHealth(log, LogStart::Included);
  ASSERT_TRUE(ended.lastPass);
  EXPECT_EQ(ended.lastPass->outcome, PassOutcome::NothingToCommit) << shown(log);
  EXPECT_FALSE(ended.trouble);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, LogHealthHold,
    ::testing::Values(HoldCase{"Conflict",
                               {"merge", "other"},
                               "unmerged paths (f): resolve the conflict and commit it",
                               {"commit", "--no-edit"}},
                      HoldCase{"Rebase",
                               {"rebase", "other"},
                               "a rebase is in progress: continue, skip or abort it (git rebase "
                               "--continue, --skip or --abort)",
                               {"rebase", "--continue"}}),
    [](const auto& info) { return info.param.name; });

// Three starts appended to one log, as the launcher appends them to a task's: one that commits, and
// two that fail on a lock left behind.
class LogHealthStarts : public LogHealthTest {
 protected:
  void SetUp() override {
    LogHealthTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    ASSERT_NO_FATAL_FAILURE(startCommitting());
    committing = finish().log;
    lockTheIndex();
    for (std::string* log : {&failingOnce, &failingAgain}) {
      start(environment);
      ASSERT_TRUE(run().waitForEntries(kLockFailure, 2)) << shown(run().log());
      *log = finish().log;
    }
    fs::remove(lock());
  }

  std::string committing, failingOnce, failingAgain;
};

TEST_F(LogHealthStarts, AFailingRunGoesOnAcrossStarts) {
  const LogHealth health =
      readLogHealth(committing + failingOnce + failingAgain, LogStart::Included);
  ASSERT_TRUE(health.trouble);
  EXPECT_EQ(health.trouble->passes,
            countEntries(failingOnce, kLockFailure) + countEntries(failingAgain, kLockFailure));
  EXPECT_FALSE(health.trouble->mayBeginEarlier);
  // It began with the first failing pass of the second start.
  const LogHealth second = readLogHealth(failingOnce, LogStart::Included);
  ASSERT_TRUE(second.trouble);
  EXPECT_EQ(health.trouble->since, second.trouble->since);
  EXPECT_EQ(health.lastCommit, readLogHealth(committing, LogStart::Included).lastCommit);
}

// The first start stopped in the middle of its commit: its pass has no end, and no commit counts.
TEST_F(LogHealthStarts, APassCutOffByAStopIsNoCommitAndNoFailure) {
  const std::size_t added = committing.find("Changes added to index:");
  ASSERT_NE(added, std::string::npos) << shown(committing);
  const std::string stoppedInTheCommit = committing.substr(0, committing.find('\n', added) + 1);
  const LogHealth health =
      readLogHealth(stoppedInTheCommit + failingOnce + failingAgain, LogStart::Included);
  EXPECT_FALSE(health.lastCommit);
  ASSERT_TRUE(health.trouble);
  EXPECT_EQ(health.trouble->passes,
            countEntries(failingOnce, kLockFailure) + countEntries(failingAgain, kLockFailure));
  const HealthReport report = healthReport(health, CommitterState::Running, posixPathRules());
  EXPECT_EQ(report.lines.back(), "last commit: none in the log");
}

// A log read from a byte inside it, and cut inside its last entry.
class LogHealthWindow : public LogHealthTest {
 protected:
  void SetUp() override {
    LogHealthTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    ASSERT_NO_FATAL_FAILURE(startCommitting());
    lockTheIndex();
    ASSERT_TRUE(run().waitForEntries(kLockFailure, 4)) << shown(run().log());
    log = finish().log;
    fs::remove(lock());
    // Up to the end of the last failure: the pass after it may be cut anywhere.
    log.resize(log.find('\n', log.rfind(kLockFailure)) + 1);
    failures = countEntries(log, kLockFailure);
  }

  std::string log;
  std::size_t failures = 0;
};

TEST_F(LogHealthWindow, ReadFromInsideThePassesBeforeTheRun) {
  // The last pass that found nothing, just before the first failure.
  const std::size_t clean = lineOf(log, "Nothing to commit\n",
                                   static_cast<int>(countEntries(log, "Nothing to commit")) - 1);
  ASSERT_LT(clean, log.find(kLockFailure));
  struct Window {
    std::size_t from;
    bool mayBeginEarlier;
    std::size_t passes;
  };
  for (const Window& w : {
           // From the line end before that pass's end: the clean pass is read, the run begins
           // after.
           Window{clean - 1, false, failures},
           // From inside its end: the pass before the run may have failed as well.
           Window{clean + 1, true, failures},
           // From inside the first failure: that pass is not counted.
           Window{lineOf(log, kLockFailure, 0) + 3, true, failures - 1},
       }) {
    const LogHealth health = readLogHealth(std::string_view(log).substr(w.from), LogStart::Cut);
    ASSERT_TRUE(health.trouble) << w.from;
    EXPECT_EQ(health.trouble->mayBeginEarlier, w.mayBeginEarlier) << w.from;
    EXPECT_EQ(health.trouble->passes, w.passes) << w.from;
    EXPECT_FALSE(health.wholeLog);
    // Its commit lies before the text read.
    EXPECT_FALSE(health.lastCommit);
    const HealthReport report = healthReport(health, CommitterState::Running, posixPathRules());
    EXPECT_EQ(report.lines.back(), "last commit: before " + logTimeText(*health.firstPass));
    EXPECT_EQ(report.lines[1].starts_with("failing since before "), w.mayBeginEarlier)
        << report.lines[1];
  }
}

// Cut at every byte of the last failure and of the commit: an entry counts once its first line is
// whole, whatever of it follows.
TEST_F(LogHealthWindow, CutInsideAnEntry) {
  const std::size_t lastFailure = lineOf(log, kLockFailure);
  for (std::size_t end = lastFailure; end <= log.size(); ++end) {
    const LogHealth health =
        readLogHealth(std::string_view(log).substr(0, end), LogStart::Included);
    ASSERT_TRUE(health.trouble) << end;
    EXPECT_EQ(health.trouble->passes, end == log.size() ? failures : failures - 1) << end;
  }
  const std::size_t commit = lineOf(log, "Changes committed:");
  const std::size_t commitLineEnd = log.find('\n', commit);
  const std::size_t commitEnd = log.find("Running at ", commit);
  for (std::size_t end = commit; end < commitEnd; ++end) {
    const LogHealth health =
        readLogHealth(std::string_view(log).substr(0, end), LogStart::Included);
    EXPECT_EQ(health.lastCommit.has_value(), end > commitLineEnd) << end;
    EXPECT_EQ(health.lastPass.has_value(), end > commitLineEnd) << end;
  }
}

// Rolled over a moment ago: the newest file holds only the announcement of a pass, after the end
// of the older one, which is read from inside its first failure.
TEST_F(LogHealthWindow, RolledOverAMomentAgo) {
  const std::string older = log.substr(lineOf(log, kLockFailure, 0) + 7);
  const std::string newest = "12:00:00.000001 Running at 2038-01-19T03:14:07Z\n";
  for (const std::string& after : {std::string(), newest}) {
    const LogHealth health = readLogHealth(older + after, LogStart::Cut);
    ASSERT_TRUE(health.lastPass && health.trouble);
    EXPECT_EQ(health.lastPass->outcome, PassOutcome::Failed);
    EXPECT_NE(health.lastPass->at.year, 2038) << "a pass without an end";
    EXPECT_TRUE(health.trouble->mayBeginEarlier);
    EXPECT_EQ(health.trouble->passes, failures - 1);
  }
}

const std::string kCafe = "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";  // "café 日本"

TEST_F(LogHealthTest, NonAsciiPathsInTheHoldAndTheFailure) {
  const fs::path directory = temp / ("notes " + kCafe);
  GitRepository unicode(directory, environment);
  unicode.init();
  divergeOn(unicode, directory / pathFromUtf8("\xC3\xA9t\xC3\xA9.txt"));
  ASSERT_NE(unicode.run(asTester({"merge", "other"})).status.code, 0);
  environment.set("ROOT", directory.string());
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Error executing doAddAll:", 2)) << shown(run().log());
  const LogHealth held = readLogHealth(finish().log, LogStart::Included);
  ASSERT_TRUE(held.lastPass);
  EXPECT_EQ(held.lastPass->reason,
            "unmerged paths (\"\\303\\251t\\303\\251.txt\"): resolve the conflict and commit it");

  const fs::path missing = temp / ("gone " + kCafe);
  environment.set("ROOT", missing.string());
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Error executing doStatus:", 2)) << shown(run().log());
  const LogHealth failing = readLogHealth(finish().log, LogStart::Included);
  ASSERT_TRUE(failing.lastPass && failing.trouble);
  EXPECT_EQ(failing.lastPass->step, "doStatus");
  EXPECT_TRUE(failing.lastPass->reason.starts_with("chdir " + missing.generic_string() + ": "))
      << failing.lastPass->reason;
}

#ifndef _WIN32
// A commit held by its pre-commit hook until the program's local midnight has passed (TZ gives the
// program a zone whose midnight is seconds away): the pass began on one day and committed on the
// next.
TEST_F(LogHealthTest, ACommitAfterMidnightHasTheNextDate) {
  repository.init();
  const fs::path waiting = temp / "hook-waiting";
  const fs::path release = temp / "hook-release";
  const fs::path hook = repository.directory() / ".git" / "hooks" / "pre-commit";
  writeFile(hook, "#!/bin/sh\ntouch '" + waiting.string() + "'\nwhile [ ! -e '" + release.string() +
                      "' ]; do sleep 0.05; done\n");
  fs::permissions(hook, fs::perms::owner_all);
  environment.set("SCAN_INTERVAL", "1h");

  // The pass must begin before the midnight: with more time before it where the host is slow.
  for (int attempt = 0; attempt < 6; ++attempt) {
    fs::remove(waiting);
    fs::remove(release);
    writeFile(repository.directory() / "night.txt", std::to_string(attempt));
    const auto midnight = std::chrono::ceil<std::chrono::seconds>(
        std::chrono::system_clock::now() + std::chrono::seconds(3 << attempt));
    // The program's zone is this far east of UTC: at `midnight` its clock shows 00:00:00.
    const auto sinceUtcMidnight = midnight - std::chrono::floor<std::chrono::days>(midnight);
    constexpr std::int64_t kDay = std::int64_t{24} * 3600;
    std::int64_t east = (kDay - sinceUtcMidnight.count()) % kDay;
    if (east > kDay / 2) {
      east -= kDay;
    }
    const std::int64_t west = -east;  // POSIX TZ counts west of UTC
    const std::int64_t size = west < 0 ? -west : west;
    environment.set("TZ", "MID" + std::string(west < 0 ? "-" : "+") + std::to_string(size / 3600) +
                              ":" + std::to_string(size / 60 % 60) + ":" +
                              std::to_string(size % 60));
    start(environment);
    ASSERT_TRUE(run().waitFor([&] { return fs::exists(waiting); })) << shown(run().log());
    const bool beganBefore = std::chrono::system_clock::now() < midnight;
    if (beganBefore) {
      ASSERT_TRUE(run().waitFor([&] { return std::chrono::system_clock::now() > midnight; }));
    }
    writeFile(release, "");
    ASSERT_TRUE(run().waitForEntries("Changes committed:")) << shown(run().log());
    const std::string log = finish().log;
    if (!beganBefore) {
      continue;
    }
    const LogHealth health = readLogHealth(log, LogStart::Included);
    const LogTime next = logTimeOf(midnight + std::chrono::seconds(east));
    ASSERT_TRUE(health.lastPass && health.lastCommit) << shown(log);
    EXPECT_EQ(health.lastPass->outcome, PassOutcome::Committed);
    EXPECT_EQ(health.lastPass->at.hour, 23) << shown(log);
    EXPECT_EQ((LogTime{health.lastCommit->year, health.lastCommit->month, health.lastCommit->day}),
              (LogTime{next.year, next.month, next.day}))
        << shown(log);
    EXPECT_EQ(health.lastCommit->hour, 0) << shown(log);
    return;
  }
  FAIL() << "no pass began before the midnight set for it";
}
#endif

}  // namespace
}  // namespace scancommit::testing
