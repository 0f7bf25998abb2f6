#include "task_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "task_arguments.h"
#include "task_definition.h"
#include "task_health.h"

namespace scancommit {
namespace {

const std::string kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

std::string definitionOf(const std::string& repository, std::optional<std::string> interval,
                         const TaskLogBounds& logBounds = {}) {
  return taskDefinitionXml(
             {"C:\\scancommit\\scancommit-task.exe", repository, std::move(interval), "PC\\alice"},
             logBounds)
      .xml;
}

std::string logOf(const std::string& repository) {
  return kLocalAppData + "\\scancommit\\" + taskLogName(repository) + ".log";
}

// Logs as the committer writes them.
const std::string kQuietLog =
    "10:05:00.000200 Running at 2027-01-03T10:05:00+01:00\n"
    "10:05:00.030000 Nothing to commit\n";
const std::string kFailingLog =
    "09:00:00.000200 Running at 2026-12-12T09:00:00+01:00\n"
    "09:00:00.030000 Changes detected\n"
    "09:00:00.060000 Error executing doAddAll: exit status 128\n"
    "09:00:01.000200 Running at 2026-12-12T09:00:01+01:00\n"
    "09:00:01.030000 Changes detected\n"
    "09:00:01.060000 Error executing doAddAll: exit status 128\n";

TaskLogTail tailOf(const std::string& text, LogStart start = LogStart::Included) {
  TaskLogTail tail;
  tail.text = text;
  tail.start = start;
  return tail;
}

// A reader of the logs that `logs` holds, by path; any other log does not exist yet.
TaskLogReader logsReader(std::map<std::string, TaskLogTail> logs) {
  return [logs = std::move(logs)](const std::string& logFile) {
    const auto found = logs.find(logFile);
    return found != logs.end() ? found->second : TaskLogTail{};
  };
}

TEST(TaskListing, ShowsWhatTheLauncherMakesOfEachTaskAndItsHealth) {
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\" + taskLogName("C:\\My Notes\\"), definitionOf("C:\\My Notes\\", "5m"),
       TaskState::Running, 0x00041301},
      {"\\scancommit\\" + taskLogName("D:\\"),
       definitionOf("D:\\", std::nullopt, TaskLogBounds{std::uint64_t{64} * 1024, 1}),
       TaskState::Disabled, 3},
      {"\\scancommit\\other", "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready,
       static_cast<std::int32_t>(0x80070002u)},
  };
  const TaskLogReader readLog = logsReader(
      {{logOf("C:\\My Notes\\"), tailOf(kFailingLog)}, {logOf("D:\\"), tailOf(kQuietLog)}});
  EXPECT_EQ(taskListing(tasks, kLocalAppData, readLog),
            "\\scancommit\\" + taskLogName("C:\\My Notes\\") +
                "\n"
                "  repository:    C:\\My Notes\\\n"
                "  interval:      5m\n"
                "  state:         running\n"
                "  health:        not committing: passes fail\n"
                "                 last pass: 2026-12-12 09:00, failed\n"
                "                 failing since 2026-12-12 09:00, 2 passes: doAddAll: exit status "
                "128 (.git\\index.lock? see Errors in the README)\n"
                "                 last commit: none in the log\n"
                "  last result:   running (0x00041301)\n"
                "  log:           " +
                logOf("C:\\My Notes\\") +
                "\n"
                "                 at most 10MiB a file, and 5 older files\n"
                "\n"
                "\\scancommit\\" +
                taskLogName("D:\\") +
                "\n"
                "  repository:    D:\\\n"
                "  interval:      1m (the committer's default)\n"
                "  state:         disabled\n"
                "  health:        not committing: the committer does not run\n"
                "                 last pass: 2027-01-03 10:05, nothing to commit\n"
                "                 last commit: none in the log\n"
                "  last result:   3 (another launcher runs this repository)\n"
                "  log:           " +
                logOf("D:\\") +
                "\n"
                "                 at most 64KiB a file, and 1 older file\n"
                "\n"
                "\\scancommit\\other\n"
                "  not runnable:  its definition runs no program\n"
                "  state:         ready\n"
                "  health:        not committing: the task cannot run\n"
                "  last result:   0x80070002\n");
}

// A task edited by hand into something the launcher refuses shows the launcher's reason.
TEST(TaskListing, ShowsWhyTheLauncherWouldRefuseATask) {
  const std::string listing =
      taskListing({{"\\scancommit\\x", definitionOf("C:\\My", "Notes"), TaskState::Ready, 2}},
                  kLocalAppData, logsReader({}));
  EXPECT_NE(listing.find("  not runnable:  INTERVAL cannot be read: Notes"), std::string::npos)
      << listing;
}

TEST(TaskListing, SaysSoWhenThereAreNone) {
  EXPECT_EQ(taskListing({}, kLocalAppData, logsReader({})), "No tasks are registered.\n");
}

// One task's health from what its log's end and its state tell, with the verdict that status
// exits with.
struct HealthCase {
  std::string name;
  TaskLogTail tail;
  TaskState state = TaskState::Running;
  bool launcherRuns = false;
  HealthVerdict verdict;
  std::string health;  // the lines from "  health:" on, up to the last result
};

void PrintTo(const HealthCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskHealthShown : public ::testing::TestWithParam<HealthCase> {};

TEST_P(TaskHealthShown, UnderTheStateWithItsVerdict) {
  const HealthCase& c = GetParam();
  const std::string repository = "C:\\notes";
  const RegisteredTask task{"\\scancommit\\" + taskLogName(repository),
                            definitionOf(repository, "1s"), c.state, 0, c.launcherRuns};
  const TaskShown shown = showTask(task, kLocalAppData, logsReader({{logOf(repository), c.tail}}));
  EXPECT_EQ(shown.verdict, c.verdict);
  const std::size_t from = shown.text.find("  health:");
  const std::size_t to = shown.text.find("  last result:");
  ASSERT_NE(from, std::string::npos) << shown.text;
  ASSERT_GT(to, from) << shown.text;
  EXPECT_EQ(shown.text.substr(from, to - from), c.health);
  // Right under the state.
  const std::size_t stateLine = shown.text.rfind('\n', from - 2) + 1;
  EXPECT_EQ(shown.text.compare(stateLine, 8, "  state:"), 0) << shown.text;
}

const std::string kIndent(17, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, TaskHealthShown,
    ::testing::Values(
        HealthCase{"Healthy", tailOf(kQuietLog), TaskState::Running, false, HealthVerdict::Healthy,
                   "  health:        healthy\n" + kIndent +
                       "last pass: 2027-01-03 10:05, nothing to commit\n" + kIndent +
                       "last commit: none in the log\n"},
        HealthCase{"Failing", tailOf(kFailingLog), TaskState::Running, false,
                   HealthVerdict::NotCommitting,
                   "  health:        not committing: passes fail\n" + kIndent +
                       "last pass: 2026-12-12 09:00, failed\n" + kIndent +
                       "failing since 2026-12-12 09:00, 2 passes: doAddAll: exit status 128 "
                       "(.git\\index.lock? see Errors in the README)\n" +
                       kIndent + "last commit: none in the log\n"},
        // The text read begins inside the run of failures.
        HealthCase{"FailingSinceBeforeTheTextRead", tailOf(kFailingLog, LogStart::Cut),
                   TaskState::Running, false, HealthVerdict::NotCommitting,
                   "  health:        not committing: passes fail\n" + kIndent +
                       "last pass: 2026-12-12 09:00, failed\n" + kIndent +
                       "failing since before 2026-12-12 09:00, at least 2 passes: doAddAll: exit "
                       "status 128 (.git\\index.lock? see Errors in the README)\n" +
                       kIndent + "last commit: before 2026-12-12 09:00\n"},
        // Registered a moment ago: its launcher has not written the log yet.
        HealthCase{"LogNotWrittenYet",
                   {},
                   TaskState::Running,
                   false,
                   HealthVerdict::NothingKnown,
                   "  health:        nothing known yet: no pass in the log\n" + kIndent +
                       "last pass: none in the log\n"},
        HealthCase{
            "LogUnreadable",
            TaskLogTail{"", LogStart::Included, "cannot read the log C:\\x.log: Access is denied."},
            TaskState::Running, false, HealthVerdict::CannotTell,
            "  health:        cannot tell: cannot read the log C:\\x.log: Access is "
            "denied.\n"},
        // Task Scheduler ended it (its last result says how): the log's last pass is old news.
        HealthCase{"Ended", tailOf(kQuietLog), TaskState::Ready, false,
                   HealthVerdict::NotCommitting,
                   "  health:        not committing: the committer does not run\n" + kIndent +
                       "last pass: 2027-01-03 10:05, nothing to commit\n" + kIndent +
                       "last commit: none in the log\n"},
        // Its launcher was started by hand, not by Task Scheduler.
        HealthCase{"LauncherStartedByHand", tailOf(kQuietLog), TaskState::Ready, true,
                   HealthVerdict::Healthy,
                   "  health:        healthy\n" + kIndent +
                       "last pass: 2027-01-03 10:05, nothing to commit\n" + kIndent +
                       "last commit: none in the log\n"},
        HealthCase{"StateUnknown",
                   {},
                   TaskState::Unknown,
                   false,
                   HealthVerdict::NothingKnown,
                   "  health:        nothing known yet: no pass in the log\n" + kIndent +
                       "last pass: none in the log\n"}),
    [](const auto& info) { return info.param.name; });

// Where the definition the task keeps names no program the launcher would run, status, which
// knows the repository, reads the repository's default log while a launcher of the task runs.
TEST(TaskStatus, ADefinitionWithoutAProgramReadsTheDefaultLogWhileALauncherRuns) {
  const std::string repository = "C:\\notes";
  RegisteredTask task{"\\scancommit\\" + taskLogName(repository),
                      "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready, 0, true};
  const TaskLogReader readLog = logsReader({{logOf(repository), tailOf(kQuietLog)}});
  const TaskShown running = showTask(task, kLocalAppData, readLog, repository);
  EXPECT_EQ(running.verdict, HealthVerdict::Healthy) << running.text;
  EXPECT_NE(running.text.find("  not runnable:  its definition runs no program\n"),
            std::string::npos)
      << running.text;
  EXPECT_NE(running.text.find("  log:           " + logOf(repository) + "\n"), std::string::npos)
      << running.text;
  // Without a launcher, or in the listing (no repository given), it cannot run.
  EXPECT_EQ(showTask(task, kLocalAppData, readLog).verdict, HealthVerdict::NotCommitting);
  task.launcherRuns = false;
  const TaskShown stopped = showTask(task, kLocalAppData, readLog, repository);
  EXPECT_EQ(stopped.verdict, HealthVerdict::NotCommitting);
  EXPECT_NE(stopped.text.find("  health:        not committing: the task cannot run\n"),
            std::string::npos)
      << stopped.text;
}

TEST(TaskListing, LastResults) {
  EXPECT_EQ(lastResultText(0), "0");
  EXPECT_EQ(lastResultText(2), "2");
  EXPECT_EQ(lastResultText(0x00041303), "has not run yet (0x00041303)");
  EXPECT_EQ(lastResultText(static_cast<std::int32_t>(0xC0000005u)), "0xC0000005");
}

}  // namespace
}  // namespace scancommit
