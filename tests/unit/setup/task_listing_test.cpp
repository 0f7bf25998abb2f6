#include "task_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "task_arguments.h"
#include "task_definition.h"

namespace scancommit {
namespace {

const std::string kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

std::string definitionOf(const std::string& repository, std::optional<std::string> interval) {
  return taskDefinitionXml(
             {"C:\\scancommit\\scancommit-task.exe", repository, std::move(interval), "PC\\alice"})
      .xml;
}

TEST(TaskListing, ShowsWhatTheLauncherMakesOfEachTask) {
  const std::vector<RegisteredTask> tasks = {
      {"\\scancommit\\" + taskLogName("C:\\My Notes\\"), definitionOf("C:\\My Notes\\", "5m"),
       TaskState::Running, 0x00041301},
      {"\\scancommit\\" + taskLogName("D:\\"), definitionOf("D:\\", std::nullopt),
       TaskState::Disabled, 1},
      {"\\scancommit\\other", "<Task><Actions><Exec/></Actions></Task>", TaskState::Ready,
       static_cast<std::int32_t>(0x80070002u)},
  };
  EXPECT_EQ(taskListing(tasks, kLocalAppData),
            "\\scancommit\\" + taskLogName("C:\\My Notes\\") +
                "\n"
                "  repository:    C:\\My Notes\\\n"
                "  interval:      5m\n"
                "  state:         running\n"
                "  last result:   running (0x00041301)\n"
                "  log:           C:\\Users\\alice\\AppData\\Local\\scancommit\\" +
                taskLogName("C:\\My Notes\\") +
                ".log\n"
                "\n"
                "\\scancommit\\" +
                taskLogName("D:\\") +
                "\n"
                "  repository:    D:\\\n"
                "  interval:      1m (the committer's default)\n"
                "  state:         disabled\n"
                "  last result:   1\n"
                "  log:           C:\\Users\\alice\\AppData\\Local\\scancommit\\" +
                taskLogName("D:\\") +
                ".log\n"
                "\n"
                "\\scancommit\\other\n"
                "  not runnable:  its definition runs no program\n"
                "  state:         ready\n"
                "  last result:   0x80070002\n");
}

// A task edited by hand into something the launcher refuses shows the launcher's reason.
TEST(TaskListing, ShowsWhyTheLauncherWouldRefuseATask) {
  const std::string listing = taskListing(
      {{"\\scancommit\\x", definitionOf("C:\\My", "Notes"), TaskState::Ready, 2}}, kLocalAppData);
  EXPECT_NE(listing.find("  not runnable:  INTERVAL refused: the interval \"Notes\""),
            std::string::npos)
      << listing;
}

TEST(TaskListing, SaysSoWhenThereAreNone) {
  EXPECT_EQ(taskListing({}, kLocalAppData), "No tasks are registered.\n");
}

TEST(TaskListing, LastResults) {
  EXPECT_EQ(lastResultText(0), "0");
  EXPECT_EQ(lastResultText(2), "2");
  EXPECT_EQ(lastResultText(0x00041303), "has not run yet (0x00041303)");
  EXPECT_EQ(lastResultText(static_cast<std::int32_t>(0xC0000005u)), "0xC0000005");
}

}  // namespace
}  // namespace scancommit
