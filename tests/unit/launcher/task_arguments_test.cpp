#include "task_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

// The identity of a path that the system would report as it stands, folded by ASCII alone.
RepositoryIdentity asTyped(const std::string& path) {
  return RepositoryIdentity{path, path};
}

// Names the log after the path as typed, as the set-up's own system would for a plain path.
std::string namedAsTyped(const std::string& repository) {
  return taskLogName(asTyped(repository));
}

struct LogNameCase {
  std::string repository;
  std::string folder;  // what the name starts with, before "-" and the hash
};

void PrintTo(const LogNameCase& c, std::ostream* os) {
  *os << "[" << c.repository << "]";
}

class TaskLogNameTable : public ::testing::TestWithParam<LogNameCase> {};

TEST_P(TaskLogNameTable, StartsWithTheLastFolderName) {
  const std::string name = namedAsTyped(GetParam().repository);
  ASSERT_EQ(name.size(), GetParam().folder.size() + 9) << name;
  EXPECT_EQ(name.substr(0, GetParam().folder.size() + 1), GetParam().folder + "-");
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", GetParam().folder.size() + 1),
            std::string::npos)
      << name;
}

const std::string k64Letters(64, 'a');
// 64 characters of two bytes each.
std::string sixtyFourAccented() {
  std::string text;
  for (int count = 0; count < 64; ++count)
    text += "\xC3\xA9";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, TaskLogNameTable,
    ::testing::Values(LogNameCase{"C:\\Users\\alice\\notes", "notes"},
                      LogNameCase{"C:\\Users\\alice\\notes\\", "notes"},
                      LogNameCase{"C:\\Users\\alice\\notes\\\\", "notes"},
                      LogNameCase{"C:/Users/alice/my notes/", "my notes"},
                      LogNameCase{"\\\\server\\share\\repo", "repo"}, LogNameCase{"notes", "notes"},
                      LogNameCase{"D:notes", "notes"}, LogNameCase{"D:", "scancommit"},
                      LogNameCase{"D:\\", "scancommit"}, LogNameCase{"\\", "scancommit"},
                      LogNameCase{"\\\\server\\share", "scancommit"},
                      LogNameCase{"\\\\?\\C:", "scancommit"}, LogNameCase{"\\\\?\\C:\\x", "x"},
                      LogNameCase{"C:\\repo\\..", "scancommit"}, LogNameCase{"D:..", "scancommit"},
                      LogNameCase{"C:\\Users\\\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                      // A long folder name is cut to 64 characters, never inside one.
                      LogNameCase{"C:\\" + k64Letters, k64Letters},
                      LogNameCase{"C:\\" + k64Letters + "bcd", k64Letters},
                      LogNameCase{"C:\\" + std::string(245, 'x'), std::string(64, 'x')},
                      LogNameCase{"C:\\" + sixtyFourAccented() + "\xC3\xA9", sixtyFourAccented()},
                      LogNameCase{"C:\\" + std::string(63, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC",
                                  std::string(63, 'a') + "\xE6\x97\xA5"}));

std::string asciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The hash is of the folded path as the committer uses it: spellings of one path share a log (file
// names on Windows ignore case, so "Notes-..." is the same file as "notes-..."), and two folders of
// the same name do not.
TEST(TaskLogName, OneLogPerRepository) {
  const std::string notes = namedAsTyped("C:\\Users\\alice\\notes");
  for (const char* sameFolder : {"C:/Users/alice/notes/", " C:\\Users\\alice\\.\\notes ",
                                 "c:\\users\\ALICE\\Notes", "C:\\Users\\bob\\..\\alice\\notes"}) {
    EXPECT_EQ(asciiLower(namedAsTyped(sameFolder)), notes) << sameFolder;
  }
  // Every letter folds, the last one of the alphabet too.
  EXPECT_EQ(asciiLower(namedAsTyped("C:\\Z")), namedAsTyped("c:\\z"));
  EXPECT_NE(namedAsTyped("C:\\dir"), namedAsTyped("C:\\x\\dir"));
  EXPECT_NE(namedAsTyped("C:\\"), namedAsTyped("D:\\"));
  // The name must not change from one version to the next, or an upgrade moves the log.
  EXPECT_EQ(notes, "notes-87893d3e");
}

// The hash is of the folded path, the name is of the path: "CAFE\xCC\x81" and "caf\xC3\xA9" are
// spellings that the system folds alike ("CAF\xC3\x89"), so their names differ only in the case of
// the folder's name, which Task Scheduler and the file system do not tell apart.
TEST(TaskLogName, HashIsOfTheFoldedPathAndTheNameOfThePath) {
  const RepositoryIdentity lower{"C:\\Users\\alice\\caf\xC3\xA9", "C:\\USERS\\ALICE\\CAF\xC3\x89"};
  const RepositoryIdentity upper{"C:\\Users\\alice\\CAF\xC3\x89", "C:\\USERS\\ALICE\\CAF\xC3\x89"};
  EXPECT_EQ(taskLogName(lower).substr(0, 6), "caf\xC3\xA9-");
  EXPECT_EQ(taskLogName(upper).substr(0, 6), "CAF\xC3\x89-");
  EXPECT_EQ(taskLogName(lower).substr(6), taskLogName(upper).substr(6));
  // Folded only in ASCII, as before, the two would be two tasks.
  EXPECT_NE(namedAsTyped(lower.path).substr(6), namedAsTyped(upper.path).substr(6));
}

// A task registered before keeps its name where that is possible: for a path of ASCII letters,
// in any case, the name is the earlier one. Elsewhere the earlier name differs, and the set-up
// looks for it (remove finds it, register replaces it).
TEST(TaskLogName, EarlierNamesOfPlainPathsStay) {
  for (const std::string& path :
       {std::string("C:\\Users\\alice\\notes"), std::string("D:\\My Notes\\"),
        std::string("\\\\server\\share\\repo"), "C:\\" + std::string(64, 'n')}) {
    std::string folded = path;
    for (char& c : folded)
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_EQ(taskLogName({path, folded}), earlierTaskLogName(path)) << path;
  }
  EXPECT_EQ(earlierTaskLogName("C:\\Users\\alice\\notes"), "notes-87893d3e");
  // What is no longer the same: a folded non-ASCII letter, a name beyond 64 characters.
  EXPECT_NE(taskLogName({"C:\\caf\xC3\xA9", "C:\\CAF\xC3\x89"}),
            earlierTaskLogName("C:\\caf\xC3\xA9"));
  const std::string longName = "C:\\" + std::string(65, 'n');
  EXPECT_NE(taskLogName(asTyped(longName)), earlierTaskLogName(longName));
  EXPECT_EQ(earlierTaskLogName(longName).substr(0, 66), std::string(65, 'n') + "-");
}

TEST(TaskLogName, WithoutDevicePrefix) {
  struct Case {
    std::string path;
    std::string spelled;
  };
  for (const Case& c : {
           Case{"\\\\?\\C:\\Users\\alice\\notes", "C:\\Users\\alice\\notes"},
           Case{"\\\\.\\C:\\Users\\alice\\notes", "C:\\Users\\alice\\notes"},
           Case{"//?/C:/notes", "C:/notes"},
           Case{"\\\\?\\c:\\", "c:\\"},
           Case{"\\\\?\\UNC\\server\\share\\repo", "\\\\server\\share\\repo"},
           Case{"\\\\?\\unc\\server\\share", "\\\\server\\share"},
           Case{"\\\\.\\UNC\\server\\share\\repo", "\\\\server\\share\\repo"},
           // Not a drive's or a share's: left as it is.
           Case{"\\\\.\\PIPE\\x", "\\\\.\\PIPE\\x"},
           Case{"\\\\?\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
           Case{"\\\\?\\UNC\\", "\\\\?\\UNC\\"},
           Case{"\\\\server\\share\\x", "\\\\server\\share\\x"},
           Case{"C:\\x", "C:\\x"},
           Case{"\\\\?\\C", "\\\\?\\C"},
       }) {
    EXPECT_EQ(withoutDevicePrefix(c.path), c.spelled) << c.path;
  }
}

struct LogFoldersCase {
  std::string logFile;
  std::vector<std::string> folders;
};

void PrintTo(const LogFoldersCase& c, std::ostream* os) {
  *os << "[" << c.logFile << "]";
}

class TaskLogFoldersTable : public ::testing::TestWithParam<LogFoldersCase> {};

TEST_P(TaskLogFoldersTable, StopAtTheVolume) {
  EXPECT_EQ(taskLogFolders(GetParam().logFile), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TaskLogFoldersTable,
    ::testing::Values(
        LogFoldersCase{"C:\\logs\\a\\notes.log", {"C:\\logs\\a", "C:\\logs"}},
        LogFoldersCase{"C:\\notes.log", {}}, LogFoldersCase{"C:notes.log", {}},
        LogFoldersCase{"C:logs\\notes.log", {"C:logs"}},
        LogFoldersCase{"\\\\?\\C:\\logs\\a\\notes.log", {"\\\\?\\C:\\logs\\a", "\\\\?\\C:\\logs"}},
        LogFoldersCase{"\\\\?\\C:\\notes.log", {}},
        LogFoldersCase{"\\\\?\\UNC\\server\\share\\logs\\notes.log",
                       {"\\\\?\\UNC\\server\\share\\logs"}},
        LogFoldersCase{"\\\\server\\share\\logs\\notes.log", {"\\\\server\\share\\logs"}},
        LogFoldersCase{"\\logs\\notes.log", {"\\logs"}},
        LogFoldersCase{"logs/a/notes.log", {"logs/a", "logs"}},
        LogFoldersCase{"C:\\logs\\\\a\\/notes.log", {"C:\\logs\\\\a", "C:\\logs"}},
        LogFoldersCase{"notes.log", {}}));

const std::optional<std::string> kLocalAppData = "C:\\Users\\alice\\AppData\\Local";

TEST(TaskArguments, RepositoryAloneLogsBelowLocalAppData) {
  const TaskArguments read =
      readTaskArguments({"C:\\Users\\alice\\notes"}, kLocalAppData, namedAsTyped);
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.repository, "C:\\Users\\alice\\notes");
  EXPECT_EQ(read.settings.interval, std::nullopt);
  EXPECT_EQ(read.settings.logFile,
            "C:\\Users\\alice\\AppData\\Local\\scancommit\\notes-87893d3e.log");
}

TEST(TaskArguments, IntervalAndLogFileAreTakenAsGiven) {
  const TaskArguments read = readTaskArguments({" C:\\notes ", "1h_30m", "D:\\logs\\notes.txt"},
                                               std::nullopt, namedAsTyped);
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.repository, " C:\\notes ");
  EXPECT_EQ(read.settings.interval, "1h_30m");
  EXPECT_EQ(read.settings.logFile, "D:\\logs\\notes.txt");
}

// The log's bounds stand anywhere among the arguments, and count as none of the three.
TEST(TaskArguments, LogBoundsOptionsStandAnywhere) {
  const TaskArguments read = readTaskArguments(
      {"--log-max-files", "2", "C:\\notes", "", "--log-max-size=64KiB", "D:\\n.log"}, std::nullopt,
      namedAsTyped);
  ASSERT_FALSE(read.failure) << read.failure->message;
  EXPECT_EQ(read.settings.repository, "C:\\notes");
  EXPECT_EQ(read.settings.interval, std::nullopt);
  EXPECT_EQ(read.settings.logFile, "D:\\n.log");
  EXPECT_EQ(read.settings.logBounds.maxSize, 64u * 1024);
  EXPECT_EQ(read.settings.logBounds.oldFiles, 2u);
  EXPECT_EQ(
      readTaskArguments({"C:\\notes"}, kLocalAppData, namedAsTyped).settings.logBounds.maxSize,
      TaskLogBounds{}.maxSize);
  const TaskArguments refused =
      readTaskArguments({"C:\\notes", "--log-max-size", "1"}, kLocalAppData, namedAsTyped);
  ASSERT_TRUE(refused.failure);
  EXPECT_EQ(refused.failure->message.rfind("--log-max-size cannot be read: 1", 0), 0u);
}

TEST(TaskArguments, EmptyIntervalOrLogFileCountsAsLeftOut) {
  const TaskArguments read = readTaskArguments({"C:\\notes", "", ""}, kLocalAppData, namedAsTyped);
  ASSERT_FALSE(read.failure);
  EXPECT_EQ(read.settings.interval, std::nullopt);
  EXPECT_EQ(read.settings.logFile,
            "C:\\Users\\alice\\AppData\\Local\\scancommit\\" + namedAsTyped("C:\\notes") + ".log");
}

// One separator between LOCALAPPDATA and the launcher's folder, however the variable ends.
TEST(TaskArguments, DefaultLogFolderJoinsLocalAppDataOnce) {
  const std::string log = "\\scancommit\\" + namedAsTyped("C:\\notes") + ".log";
  for (const auto& [localAppData, expected] :
       {std::pair<std::string, std::string>{"C:\\Local", "C:\\Local" + log},
        {"C:\\Local\\", "C:\\Local" + log},
        {"C:\\Local\\\\", "C:\\Local" + log},
        {"C:/Local/", "C:/Local" + log},
        {"\\", log}}) {
    const TaskArguments read = readTaskArguments({"C:\\notes"}, localAppData, namedAsTyped);
    ASSERT_FALSE(read.failure) << localAppData;
    EXPECT_EQ(read.settings.logFile, expected) << localAppData;
  }
}

TEST(TaskArguments, RefusesWhatItCannotUse) {
  const std::vector<std::vector<std::string>> refused = {
      {}, {""}, {"", "5m"}, {"C:\\My", "Notes", "5m", "log.txt"}, {"C:\\My", "Notes", "log.txt"}};
  for (const auto& arguments : refused) {
    const TaskArguments read = readTaskArguments(arguments, kLocalAppData, namedAsTyped);
    EXPECT_TRUE(read.failure || read.intervalRefusal) << arguments.size() << " arguments";
  }
}

// "C:\My Notes" unquoted gives the interval "Notes", which the committer would read as no pause at
// all. An interval the committer would read otherwise than written is refused apart from the
// other arguments, which are read all the same, so that the launcher can say so in the log; what
// it reads as written, an explicit zero included, is taken with its length.
TEST(TaskArguments, RefusesAnIntervalTheCommitterWouldReadOtherwise) {
  struct Case {
    std::string interval;
    std::optional<std::int64_t> milliseconds;  // nullopt: refused
  };
  for (const Case& c : {Case{"Notes", {}},
                        Case{"5", {}},
                        Case{"5x", {}},
                        Case{"1h_30", {}},
                        Case{"1h_", {}},
                        Case{"_1h", {}},
                        Case{" ", {}},
                        Case{"1h__30m", {}},
                        Case{"5 min", {}},
                        Case{"m", {}},
                        Case{"1h_m", {}},
                        Case{"1h30m", {}},
                        Case{"-5s", {}},
                        Case{"99999s", {}},
                        Case{" 1h _ 30m ", {}},
                        Case{"\xC3\xA9", {}},
                        Case{"1H", {}},
                        Case{"0s", 0},
                        Case{"0ms_0s", 0},
                        Case{"1h_30m", 5'400'000},
                        Case{"32767s", 32'767'000},
                        Case{"2M_1y_3d_4h_5m_6s_7ms", 36'993'906'007}}) {
    const TaskArguments read =
        readTaskArguments({"C:\\My", c.interval}, kLocalAppData, namedAsTyped);
    EXPECT_FALSE(read.failure) << c.interval << ": " << read.failure->message;
    EXPECT_EQ(read.settings.interval, c.interval);
    EXPECT_EQ(read.settings.logFile,
              *kLocalAppData + "\\scancommit\\" + namedAsTyped("C:\\My") + ".log");
    if (c.milliseconds) {
      EXPECT_FALSE(read.intervalRefusal) << c.interval << ": " << read.intervalRefusal->message;
      EXPECT_EQ(read.settings.intervalMilliseconds, *c.milliseconds) << c.interval;
      continue;
    }
    ASSERT_TRUE(read.intervalRefusal) << c.interval;
    const std::string& message = read.intervalRefusal->message;
    EXPECT_TRUE(message.starts_with("INTERVAL refused: the interval \"" + c.interval +
                                    "\" would not be read as written: "))
        << message;
    EXPECT_NE(message.find("\r\nAn interval is parts of a count and a unit"), std::string::npos)
        << message;
  }
}

// What the system's argument rules make of "C:\My Notes\" 1h "C:\trail.log": one argument, the
// quote inside it. A quote anywhere is refused, with the cause named.
TEST(TaskArguments, RefusesAQuoteAndNamesTheTrailingBackslash) {
  struct Case {
    std::vector<std::string> arguments;
    std::string name;
  };
  for (const Case& c :
       {Case{{"C:\\My Notes\" 1h C:\\trail.log"}, "REPOSITORY"},
        Case{{"C:\\notes", "5m\""}, "INTERVAL"},
        Case{{"C:\\notes", "", "C:\\My Logs\" x"}, "LOGFILE"}, Case{{"D:\" 5m"}, "REPOSITORY"}}) {
    const TaskArguments read = readTaskArguments(c.arguments, kLocalAppData, namedAsTyped);
    ASSERT_TRUE(read.failure) << c.name;
    const std::string& message = read.failure->message;
    EXPECT_TRUE(message.starts_with(c.name + " holds a double quote")) << message;
    EXPECT_NE(message.find(c.arguments.back()), std::string::npos) << message;
    EXPECT_NE(message.find("A backslash right before a closing quote"), std::string::npos)
        << message;
  }
}

TEST(TaskArguments, DefaultLogNeedsLocalAppData) {
  for (const std::optional<std::string>& localAppData :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    const TaskArguments read = readTaskArguments({"C:\\notes", "5m"}, localAppData, namedAsTyped);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->message,
              "LOCALAPPDATA is not set: name the log file as third argument");
  }
}

}  // namespace
}  // namespace scancommit
