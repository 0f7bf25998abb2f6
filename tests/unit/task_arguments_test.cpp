/*
 * Checks how a task's arguments (repository, interval, log file) become settings, and how a log
 * file gets its name when none is given. The table covers taskLogName alone, and the later tests
 * cover readTaskArguments, whose default log path ends in the same kind of name. The value of
 * LOCALAPPDATA is passed in as a parameter, so the tests do not depend on the environment.
 */
#include "task_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

struct LogNameCase {
  std::string repository;
  std::string expected;
};

void PrintTo(const LogNameCase& c, std::ostream* os) {
  *os << "[" << c.repository << "]";
}

class TaskLogNameTable : public ::testing::TestWithParam<LogNameCase> {};

TEST_P(TaskLogNameTable, IsTheLastFolderName) {
  EXPECT_EQ(taskLogName(GetParam().repository), GetParam().expected);
}

// Trailing separators of either kind are dropped before the last name is taken, and a drive prefix
// is cut off, so "D:notes" gives notes. Where no usable name is left, as with "D:", "\" or a final
// "..", the name falls back to scancommit.
INSTANTIATE_TEST_SUITE_P(
    Values, TaskLogNameTable,
    ::testing::Values(LogNameCase{"C:\\Users\\alice\\notes", "notes"},
                      LogNameCase{"C:\\Users\\alice\\notes\\", "notes"},
                      LogNameCase{"C:\\Users\\alice\\notes\\\\", "notes"},
                      LogNameCase{"C:/Users/alice/my notes/", "my notes"},
                      LogNameCase{"\\\\server\\share\\repo", "repo"}, LogNameCase{"notes", "notes"},
                      LogNameCase{"D:notes", "notes"}, LogNameCase{"D:", "scancommit"},
                      LogNameCase{"D:\\", "scancommit"}, LogNameCase{"\\", "scancommit"},
                      LogNameCase{"C:\\repo\\..", "scancommit"},
                      LogNameCase{"C:\\Users\\\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}));

const std::optional<std::string> kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

TEST(TaskArguments, RepositoryAloneLogsBelowLocalAppData) {
  const TaskArguments read = readTaskArguments({"C:\\Users\\alice\\notes"}, kLocalAppData);
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.repository, "C:\\Users\\alice\\notes");
  EXPECT_EQ(read.settings.interval, std::nullopt);
  EXPECT_EQ(read.settings.logFile, "C:\\Users\\alice\\AppData\\Local\\scancommit\\notes.log");
}

TEST(TaskArguments, IntervalAndLogFileAreTakenAsGiven) {
  // Without LOCALAPPDATA this still succeeds, because a given log file needs no default. The
  // spaces around the repository must survive.
  const TaskArguments read =
      readTaskArguments({" C:\\notes ", "1h_30m", "D:\\logs\\notes.txt"}, std::nullopt);
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.repository, " C:\\notes ");
  EXPECT_EQ(read.settings.interval, "1h_30m");
  EXPECT_EQ(read.settings.logFile, "D:\\logs\\notes.txt");
}

TEST(TaskArguments, EmptyIntervalOrLogFileCountsAsLeftOut) {
  // The folder ends in a backslash here, and the expected path shows that no second one is added.
  const TaskArguments read = readTaskArguments({"C:\\notes", "", ""}, std::string("C:\\Local\\"));
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.interval, std::nullopt);
  EXPECT_EQ(read.settings.logFile, "C:\\Local\\scancommit\\notes.log");
}

TEST(TaskArguments, RefusesWhatItCannotUse) {
  // The last row is what an unquoted "C:\My Notes" turns into: four arguments, one more than the
  // three allowed.
  const std::vector<std::vector<std::string>> refused = {
      {}, {""}, {"", "5m"}, {"C:\\My", "Notes", "5m", "log.txt"}};
  for (const auto& arguments : refused) {
    EXPECT_TRUE(readTaskArguments(arguments, kLocalAppData).failure)
        << arguments.size() << " arguments";
  }
}

TEST(TaskArguments, DefaultLogNeedsLocalAppData) {
  // An empty value is treated like an unset one; otherwise the default path would start at
  // "\scancommit".
  for (const std::optional<std::string>& localAppData :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const TaskArguments read = readTaskArguments({"C:\\notes", "5m"}, localAppData);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->message,
              "LOCALAPPDATA is not set: name the log file as third argument");
  }
}

}  // namespace
}  // namespace scancommit
