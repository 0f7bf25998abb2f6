/*
 * Checks the text that describes registered tasks: the listing of several, the block for one task
 * with its health verdict, and the wording of last results. Tasks are built by hand as
 * RegisteredTask values, mostly with definitions written by taskDefinitionXml, and logs are held
 * in memory. The code under test also gets two functions: one names a task from its repository,
 * the other gives the end of a log by path. A log is therefore found only if the repository read
 * back from the definition leads to the path under which the test stored it. Expected texts are
 * spelled out with their blanks, so a change of wording or alignment fails here.
 */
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

// Both the expected log paths and the calls under test start from this folder. If the two
// differed, the lookup of a log would miss and a task with a log would read as one whose log is
// not written yet.
const std::string kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

// The task's name as the launcher's system gives it; here a visible stand-in, so that the listing
// is seen to name the log by it.
std::string nameOf(const std::string& repository) {
  // The name depends on the length alone: "C:\My Notes\" has 12 characters and gives "named-12",
  // "D:\" gives "named-3". Two repositories of equal length would share a name and so a log, which
  // matters as soon as a test gives both of them logs.
  return "named-" + std::to_string(repository.size());
}

// Without an interval the definition carries the repository as its one positional argument, and
// the listing then has to fall back to the committer's default.
std::string definitionOf(const std::string& repository, std::optional<std::string> interval,
                         const TaskLogBounds& logBounds = {}) {
  // Takes the text without looking at the failure beside it, so callers must pass values that can
  // be written as XML, without control characters.
  return taskDefinitionXml(
             {"C:\\scancommit\\scancommit-task.exe", repository, std::move(interval), "PC\\alice"},
             logBounds)
      .xml;
}

std::string logOf(const std::string& repository) {
  // For "D:\" this gives C:\Users\alice\AppData\Local\scancommit\named-3.log. The reader below
  // compares whole paths, so this must match what the listing builds, character by character.
  return kLocalAppData + "\\scancommit\\" + nameOf(repository) + ".log";
}

// Logs as the committer writes them.
const std::string kQuietLog =
    "10:05:00.000200 Running at 2027-01-03T10:05:00+01:00\n"
    "10:05:00.030000 Nothing to commit\n";
// Two passes, each opened by its "Running at" line, which alone carries the date. Both fail, and
// within the same minute, so the health shows 09:00 for the first failure as well as for the last
// pass.
const std::string kFailingLog =
    "09:00:00.000200 Running at 2026-12-12T09:00:00+01:00\n"
    "09:00:00.030000 Changes detected\n"
    "09:00:00.060000 Error executing doAddAll: exit status 128\n"
    "09:00:01.000200 Running at 2026-12-12T09:00:01+01:00\n"
    "09:00:01.030000 Changes detected\n"
    "09:00:01.060000 Error executing doAddAll: exit status 128\n";

// The start tells whether the text reaches back to the log's beginning. With Included, a missing
// commit reads "none in the log"; with Cut, older passes may exist, so the same text yields
// "before" a time and "at least" a count.
TaskLogTail tailOf(const std::string& text, LogStart start = LogStart::Included) {
  TaskLogTail tail;
  tail.text = text;
  tail.start = start;
  return tail;
}

// A reader of the logs that `logs` holds, by path; any other log does not exist yet.
TaskLogReader logsReader(std::map<std::string, TaskLogTail> logs) {
  // The logs are moved into the function itself, so the reader stays usable after the argument it
  // was made from is gone.
  return [logs = std::move(logs)](const std::string& logFile) {
    const auto found = logs.find(logFile);
    // An empty tail carries no failure, which keeps a log that does not exist yet ("nothing known
    // yet") apart from one that cannot be read ("cannot tell").
    return found != logs.end() ? found->second : TaskLogTail{};
  };
}

TEST(TaskListing, ShowsWhatTheLauncherMakesOfEachTaskAndItsHealth) {
  // The first task has an interval and the default log bounds, the second has no interval but
  // bounds of its own, and the third has a definition that names no program.
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\" + nameOf("C:\\My Notes\\"), definitionOf("C:\\My Notes\\", "5m"),
       TaskState::Running, 0x00041301},
      {"\\scancommit\\" + nameOf("D:\\"),
       definitionOf("D:\\", std::nullopt, TaskLogBounds{std::uint64_t{64} * 1024, 1}),
       TaskState::Disabled, 3},
      {"\\scancommit\\other", "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready,
       static_cast<std::int32_t>(0x80070002u)},
  };
  // The third task gets no log: its definition yields no repository from which a path could be
  // made, and its block has no log line.
  const TaskLogReader readLog = logsReader(
      {{logOf("C:\\My Notes\\"), tailOf(kFailingLog)}, {logOf("D:\\"), tailOf(kQuietLog)}});
  // The disabled task is not committing although its last pass went well: the state outweighs a
  // quiet log. Its 64 * 1024 bytes read as 64KiB, and its count of 1 takes the singular "older
  // file". One blank line divides the blocks, and none follows the last.
  EXPECT_EQ(taskListing(tasks, kLocalAppData, readLog, nameOf),
            "\\scancommit\\" + nameOf("C:\\My Notes\\") +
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
                nameOf("D:\\") +
                "\n"
                "  repository:    D:\\\n"
                "  interval:      1m (the committer's default)\n"
                "  state:         disabled\n"
                "  health:        not committing: the committer does not run\n"
                "                 last pass: 2027-01-03 10:05, nothing to commit\n"
                "                 last commit: none in the log\n"
                "  last result:   another launcher runs this repository (3)\n"
                "  log:           " +
                logOf("D:\\") +
                "\n"
                "                 at most 64KiB a file, and 1 older file\n"
                "\n"
                "\\scancommit\\other\n"
                "  not runnable:  its definition runs no program\n"
                "  state:         ready\n"
                "  health:        not committing: the task cannot run\n"
                "  last result:   the launcher cannot be found: the program was moved or removed "
                "(0x80070002)\n");
}

// A task edited by hand into something the launcher refuses shows the launcher's reason.
TEST(TaskListing, ShowsWhyTheLauncherWouldRefuseATask) {
  // These are the arguments that "C:\My Notes" falls into when its quotes are missing: the path
  // ends at the blank and "Notes" lands where the interval belongs.
  const std::string listing =
      taskListing({{"\\scancommit\\x", definitionOf("C:\\My", "Notes"), TaskState::Ready, 2}},
                  kLocalAppData, logsReader({}), nameOf);
  // Matched only as far as the quoted interval, so the rest of the launcher's explanation can
  // change without failing this test.
  EXPECT_NE(listing.find("  not runnable:  INTERVAL refused: the interval \"Notes\""),
            std::string::npos)
      << listing;
}

TEST(TaskListing, SaysSoWhenThereAreNone) {
  EXPECT_EQ(taskListing({}, kLocalAppData, logsReader({}), nameOf), "No tasks are registered.\n");
}

// One task's health from what its log's end and its state tell, with the verdict that status
// exits with.
struct HealthCase {
  // Also the last part of the test's name, through the function at the end of the instantiation,
  // so it must be unique among the cases and made of characters GoogleTest accepts there.
  std::string name;
  TaskLogTail tail;
  TaskState state = TaskState::Running;
  // Separate from the state, since a launcher can run while Task Scheduler reports the task as
  // merely ready.
  bool launcherRuns = false;
  HealthVerdict verdict;
  std::string health;  // the lines from "  health:" on, up to the last result
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HealthCase; without it a failing case would be printed as raw bytes.
void PrintTo(const HealthCase& c, std::ostream* out) {
  *out << c.name;
}

class TaskHealthShown : public ::testing::TestWithParam<HealthCase> {};

TEST_P(TaskHealthShown, UnderTheStateWithItsVerdict) {
  const HealthCase& c = GetParam();
  const std::string repository = "C:\\notes";
  // The last result is fixed at 0 because its line lies outside the part of the text that is
  // compared.
  const RegisteredTask task{"\\scancommit\\" + nameOf(repository), definitionOf(repository, "1s"),
                            c.state, 0, c.launcherRuns};
  const TaskShown shown =
      showTask(task, kLocalAppData, logsReader({{logOf(repository), c.tail}}), nameOf);
  EXPECT_EQ(shown.verdict, c.verdict);
  const std::size_t from = shown.text.find("  health:");
  const std::size_t to = shown.text.find("  last result:");
  ASSERT_NE(from, std::string::npos) << shown.text;
  // Guards the subtraction below: if the last result came first, the unsigned length would wrap
  // and the slice would run to the end of the text.
  ASSERT_GT(to, from) << shown.text;
  EXPECT_EQ(shown.text.substr(from, to - from), c.health);
  // Right under the state.
  const std::size_t stateLine = shown.text.rfind('\n', from - 2) + 1;
  // The character at from - 1 is the line break that ends the line above, so the search starts one
  // before it and finds the break before that line. One further is the line's first character,
  // where the 8 characters of "  state:" must stand.
  EXPECT_EQ(shown.text.compare(stateLine, 8, "  state:"), 0) << shown.text;
}

// The width of "  health:" (9) and the 8 blanks after it, so that further lines of the health
// align with its first value.
const std::string kIndent(17, ' ');

// The quiet log appears under three conditions: healthy while running, not committing when ready
// without a launcher, and healthy again when ready with one. An unknown state is not taken for a
// stopped task: with no log it gives NothingKnown, not NotCommitting.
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
  RegisteredTask task{"\\scancommit\\" + nameOf(repository),
                      "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready, 0, true};
  const TaskLogReader readLog = logsReader({{logOf(repository), tailOf(kQuietLog)}});
  // The definition yields no repository, so the last argument is the only source for the path of
  // the log.
  const TaskShown running = showTask(task, kLocalAppData, readLog, nameOf, repository);
  EXPECT_EQ(running.verdict, HealthVerdict::Healthy) << running.text;
  // A healthy verdict does not hide the problem: the block still says that the definition cannot
  // be run.
  EXPECT_NE(running.text.find("  not runnable:  its definition runs no program\n"),
            std::string::npos)
      << running.text;
  EXPECT_NE(running.text.find("  log:           " + logOf(repository) + "\n"), std::string::npos)
      << running.text;
  // Without a launcher, or in the listing (no repository given), it cannot run.
  EXPECT_EQ(showTask(task, kLocalAppData, readLog, nameOf).verdict, HealthVerdict::NotCommitting);
  // Only this flag changes; the repository and the log stay as they were, so the new verdict comes
  // from the launcher alone.
  task.launcherRuns = false;
  const TaskShown stopped = showTask(task, kLocalAppData, readLog, nameOf, repository);
  EXPECT_EQ(stopped.verdict, HealthVerdict::NotCommitting);
  EXPECT_NE(stopped.text.find("  health:        not committing: the task cannot run\n"),
            std::string::npos)
      << stopped.text;
}

// Every last result in words, with its code: the launcher's own, Task Scheduler's own, the
// system's; decimal below 0x10000, hexadecimal from there on.
TEST(TaskListing, LastResultsInWords) {
  struct Case {
    // Unsigned, so that codes with the top bit set can be written in hexadecimal without a
    // narrowing error in the braces.
    std::uint32_t code;
    std::string text;
  };
  for (const Case& c : {
           // 0xFFFF and 0x10000 are the two sides of the change from decimal to eight padded
           // hexadecimal digits. For 0x8007010B the system error is in the low 16 bits: 0x010B is
           // 267. A plain 5 stays an exit code, while 0x80070005 is access denied.
           Case{0, "ended normally (0)"},
           Case{1, "the launcher could not start the committer; its log says why (1)"},
           Case{2, "the launcher refused the task's arguments; its log says why (2)"},
           Case{3, "another launcher runs this repository (3)"},
           Case{4, "the launcher refused the task's interval; its log says why (4)"},
           Case{5, "ended with exit code 5"},
           Case{0xFFFF, "ended with exit code 65535"},
           Case{0x10000, "failed (0x00010000)"},
           Case{0x00041300, "ready to run (0x00041300)"},
           Case{0x00041303, "has not run yet (0x00041303)"},
           Case{0x00041306, "ended by a user (0x00041306)"},
           Case{0x00041325, "queued: Task Scheduler has asked it to run (0x00041325)"},
           Case{0x8004131F, "not started: an instance of it is already running (0x8004131F)"},
           Case{0x80070005, "access denied (0x80070005)"},
           Case{0x8007010B, "failed with system error 267 (0x8007010B)"},
           Case{0xC0000005, "the program crashed (access violation) (0xC0000005)"},
           Case{0xC0000409, "the program crashed (0xC0000409)"},
           Case{0xC000013A, "ended by Ctrl+C or log-off (0xC000013A)"},
           Case{0x80041315, "Task Scheduler's service is not running (0x80041315)"},
       }) {
    // Codes from 0x80000000 on become negative here, as a task's last result is signed. They must
    // still be treated as large: compared as signed, 0x8004131F would count as below 0x10000 and
    // come out in decimal.
    EXPECT_EQ(lastResultText(static_cast<std::int32_t>(c.code)), c.text) << c.code;
  }
}

// A queued task, one ended by its user, one with a last result above 0x10000 and one registered
// without an interval (by a version that left it out): each block says so.
TEST(TaskListing, QueuedEndedAndWithoutInterval) {
  // The three repositories have equally long paths, so nameOf gives them one log name; that does
  // no harm, as the reader below holds no logs.
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\a", definitionOf("C:\\a", std::nullopt), TaskState::Queued, 0x00041325},
      {"\\scancommit\\b", definitionOf("C:\\b", "1h"), TaskState::Ready, 0x00041306},
      {"\\scancommit\\c", definitionOf("C:\\c", "5m"), TaskState::Ready,
       static_cast<std::int32_t>(0x800704DDu)},
  };
  const std::string listing = taskListing(tasks, kLocalAppData, logsReader({}), nameOf);
  // Each piece must appear as consecutive lines, but the pieces are searched for independently, so
  // their order is not checked. The health lines between state and last result are left out. The
  // third code holds system error 0x04DD, 1245, which has words of its own, unlike 267 above.
  for (const std::string& block : {
           std::string("\\scancommit\\a\n"
                       "  repository:    C:\\a\n"
                       "  interval:      1m (the committer's default)\n"
                       "  state:         queued\n"),
           std::string(
               "  last result:   queued: Task Scheduler has asked it to run (0x00041325)\n"),
           std::string("\\scancommit\\b\n"
                       "  repository:    C:\\b\n"
                       "  interval:      1h\n"
                       "  state:         ready\n"),
           std::string("  last result:   ended by a user (0x00041306)\n"),
           std::string("  last result:   the user was not logged on (0x800704DD)\n"),
       }) {
    EXPECT_NE(listing.find(block), std::string::npos) << block << "in\n" << listing;
  }
}

}  // namespace
}  // namespace scancommit
