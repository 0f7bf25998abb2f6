#include "task_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_arguments.h"
#include "task_definition.h"

namespace scancommit {
namespace {

const std::string kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

// The task's name as the launcher's system gives it; here a visible stand-in, so that the listing
// is seen to name the log by it.
std::string nameOf(const std::string& repository) {
  return "named-" + std::to_string(repository.size());
}

std::string definitionOf(const std::string& repository, std::optional<std::string> interval) {
  return taskDefinitionXml(
             {"C:\\scancommit\\scancommit-task.exe", repository, std::move(interval), "PC\\alice"})
      .xml;
}

TEST(TaskListing, ShowsWhatTheLauncherMakesOfEachTask) {
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\" + nameOf("C:\\My Notes\\"), definitionOf("C:\\My Notes\\", "5m"),
       TaskState::Running, 0x00041301},
      {"\\scancommit\\" + nameOf("D:\\"), definitionOf("D:\\", std::nullopt), TaskState::Disabled,
       1},
      {"\\scancommit\\other", "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready,
       static_cast<std::int32_t>(0x80070002u)},
  };
  EXPECT_EQ(
      taskListing(tasks, kLocalAppData, nameOf),
      "\\scancommit\\" + nameOf("C:\\My Notes\\") +
          "\n"
          "  repository:    C:\\My Notes\\\n"
          "  interval:      5m\n"
          "  state:         running\n"
          "  last result:   running (0x00041301)\n"
          "  log:           C:\\Users\\alice\\AppData\\Local\\scancommit\\" +
          nameOf("C:\\My Notes\\") +
          ".log\n"
          "\n"
          "\\scancommit\\" +
          nameOf("D:\\") +
          "\n"
          "  repository:    D:\\\n"
          "  interval:      1m (the committer's default)\n"
          "  state:         disabled\n"
          "  last result:   the launcher could not start the committer; its log says why (1)\n"
          "  log:           C:\\Users\\alice\\AppData\\Local\\scancommit\\" +
          nameOf("D:\\") +
          ".log\n"
          "\n"
          "\\scancommit\\other\n"
          "  not runnable:  its definition runs no program\n"
          "  state:         ready\n"
          "  last result:   the launcher cannot be found: the program was moved or removed "
          "(0x80070002)\n");
}

// A task edited by hand into something the launcher refuses shows the launcher's reason.
TEST(TaskListing, ShowsWhyTheLauncherWouldRefuseATask) {
  const std::string listing =
      taskListing({{"\\scancommit\\x", definitionOf("C:\\My", "Notes"), TaskState::Ready, 2}},
                  kLocalAppData, nameOf);
  EXPECT_NE(listing.find("  not runnable:  INTERVAL cannot be read: Notes"), std::string::npos)
      << listing;
}

TEST(TaskListing, SaysSoWhenThereAreNone) {
  EXPECT_EQ(taskListing({}, kLocalAppData, nameOf), "No tasks are registered.\n");
}

// Every last result in words, with its code: the launcher's own, Task Scheduler's own, the
// system's; decimal below 0x10000, hexadecimal from there on.
TEST(TaskListing, LastResultsInWords) {
  struct Case {
    std::uint32_t code;
    std::string text;
  };
  for (const Case& c : {
           Case{0, "ended normally (0)"},
           Case{1, "the launcher could not start the committer; its log says why (1)"},
           Case{2, "the launcher refused the task's arguments; its log says why (2)"},
           Case{3, "ended with exit code 3"},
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
    EXPECT_EQ(lastResultText(static_cast<std::int32_t>(c.code)), c.text) << c.code;
  }
}

// A queued task, one ended by its user, one with a last result above 0x10000 and one registered
// without an interval (by a version that left it out): each block says so.
TEST(TaskListing, QueuedEndedAndWithoutInterval) {
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\a", definitionOf("C:\\a", std::nullopt), TaskState::Queued, 0x00041325},
      {"\\scancommit\\b", definitionOf("C:\\b", "1h"), TaskState::Ready, 0x00041306},
      {"\\scancommit\\c", definitionOf("C:\\c", "5m"), TaskState::Ready,
       static_cast<std::int32_t>(0x800704DDu)},
  };
  const std::string listing = taskListing(tasks, kLocalAppData, nameOf);
  for (const std::string& block : {
           std::string(
               "\\scancommit\\a\n"
               "  repository:    C:\\a\n"
               "  interval:      1m (the committer's default)\n"
               "  state:         queued\n"
               "  last result:   queued: Task Scheduler has asked it to run (0x00041325)\n"),
           std::string("\\scancommit\\b\n"
                       "  repository:    C:\\b\n"
                       "  interval:      1h\n"
                       "  state:         ready\n"
                       "  last result:   ended by a user (0x00041306)\n"),
           std::string("  last result:   the user was not logged on (0x800704DD)\n"),
       }) {
    EXPECT_NE(listing.find(block), std::string::npos) << block << "in\n" << listing;
  }
}

}  // namespace
}  // namespace scancommit
