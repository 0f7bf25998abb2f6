#include "task_log_bounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scancommit {
namespace {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;

struct SizeCase {
  std::string text;
  std::optional<std::uint64_t> bytes;  // nullopt: refused
};

TEST(LogMaxSize, ReadsCountsAndUnitsAndRefusesTheRest) {
  const std::vector<SizeCase> cases = {
      {"65536", 65536},
      {"1024", 1024},
      {"1KiB", kKiB},
      {"64KiB", 64 * kKiB},
      {"10MiB", 10 * kMiB},
      {"3GiB", 3 * kMiB * 1024},
      {"1TiB", kLargestLogMaxSize},
      {"1023", std::nullopt},  // below the smallest
      {"0", std::nullopt},
      {"0MiB", std::nullopt},
      {"1025GiB", std::nullopt},  // above the largest
      {"99999999999999999999", std::nullopt},
      {"18446744073709551615KiB", std::nullopt},  // would overflow once multiplied
      {"", std::nullopt},
      {"MiB", std::nullopt},
      {"10mib", std::nullopt},
      {"10MB", std::nullopt},
      {"10 MiB", std::nullopt},
      {"-10MiB", std::nullopt},
      {"10MiBs", std::nullopt},
      {"1.5MiB", std::nullopt},
  };
  for (const SizeCase& c : cases) {
    const LogSizeRead read = readLogMaxSize(c.text);
    if (c.bytes) {
      EXPECT_FALSE(read.failure) << c.text << ": " << read.failure->message;
      EXPECT_EQ(read.bytes, *c.bytes) << c.text;
    } else {
      ASSERT_TRUE(read.failure) << c.text << " read as " << read.bytes;
      EXPECT_EQ(read.failure->message.rfind("--log-max-size cannot be read: " + c.text, 0), 0u)
          << read.failure->message;
    }
  }
}

TEST(LogMaxFiles, ReadsACountFromOneToTheLargest) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"1", 1},
      {"5", 5},
      {"1000", 1000},
      {"0", std::nullopt},
      {"1001", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"5 ", std::nullopt},
      {"five", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, count] : cases) {
    const LogFilesRead read = readLogMaxFiles(text);
    if (count) {
      EXPECT_FALSE(read.failure) << text;
      EXPECT_EQ(read.count, *count) << text;
    } else {
      EXPECT_TRUE(read.failure) << text << " read as " << read.count;
    }
  }
}

TEST(LogMaxSize, IsShownInAFormThatReadsBack) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {10 * kMiB, "10MiB"}, {1536 * kKiB, "1536KiB"},     {1000, "1000"},
      {kKiB, "1KiB"},       {kLargestLogMaxSize, "1TiB"}, {5 * kKiB + 1, "5121"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(logSizeText(bytes), text);
    if (bytes >= kSmallestLogMaxSize) {
      EXPECT_EQ(readLogMaxSize(text).bytes, bytes) << text;
    }
  }
  EXPECT_EQ(logBoundsText(TaskLogBounds{}), "at most 10MiB a file, and 5 older files");
  EXPECT_EQ(logBoundsText(TaskLogBounds{4096, 1}), "at most 4KiB a file, and 1 older file");
}

struct OptionsCase {
  std::vector<std::string> arguments;
  std::vector<std::string> rest;
  TaskLogBounds bounds;
  std::string failure;  // empty: accepted
};

TEST(LogBoundsOptions, AreTakenWhereverTheyStand) {
  const std::vector<OptionsCase> cases = {
      {{"C:\\notes", "1m"}, {"C:\\notes", "1m"}, {}, ""},
      {{"C:\\notes", "--log-max-size", "64KiB", "1m"}, {"C:\\notes", "1m"}, {64 * kKiB, 5}, ""},
      {{"--log-max-files", "2", "C:\\notes"}, {"C:\\notes"}, {10 * kMiB, 2}, ""},
      {{"C:\\notes", "--log-max-size=2MiB", "--log-max-files=9"}, {"C:\\notes"}, {2 * kMiB, 9}, ""},
      // Names that only begin like an option, and any other "--", stay.
      {{"--log-max-sizes", "--all", "--log-max-files-x"},
       {"--log-max-sizes", "--all", "--log-max-files-x"},
       {},
       ""},
      {{"C:\\notes", "--log-max-size"}, {}, {}, "--log-max-size needs a value"},
      {{"--log-max-files"}, {}, {}, "--log-max-files needs a value"},
      {{"--log-max-files", "2", "--log-max-files=3"}, {}, {}, "--log-max-files is given twice"},
      {{"--log-max-size", "10"}, {}, {}, "--log-max-size cannot be read: 10"},
      {{"--log-max-files=0"}, {}, {}, "--log-max-files cannot be read: 0"},
      {{"--log-max-size="}, {}, {}, "--log-max-size cannot be read: "},
  };
  for (const OptionsCase& c : cases) {
    const LogBoundsOptions taken = takeLogBoundsOptions(c.arguments);
    const std::string label = c.arguments.empty() ? "" : c.arguments[0];
    if (!c.failure.empty()) {
      ASSERT_TRUE(taken.failure) << label;
      EXPECT_EQ(taken.failure->message.substr(0, c.failure.size()), c.failure) << label;
      continue;
    }
    EXPECT_FALSE(taken.failure) << label << ": " << taken.failure->message;
    EXPECT_EQ(taken.rest, c.rest) << label;
    EXPECT_EQ(taken.bounds.maxSize, c.bounds.maxSize) << label;
    EXPECT_EQ(taken.bounds.oldFiles, c.bounds.oldFiles) << label;
  }
}

TEST(LogBoundsOptions, AreWrittenOnlyWhereTheyDifferFromTheDefaultsAndReadBack) {
  EXPECT_EQ(logBoundsArguments(TaskLogBounds{}), std::vector<std::string>{});
  const std::vector<std::string> written = logBoundsArguments(TaskLogBounds{64 * kKiB, 2});
  EXPECT_EQ(written, (std::vector<std::string>{"--log-max-size", "64KiB", "--log-max-files", "2"}));
  const LogBoundsOptions read = takeLogBoundsOptions(written);
  EXPECT_EQ(read.bounds.maxSize, 64 * kKiB);
  EXPECT_EQ(read.bounds.oldFiles, 2u);
  EXPECT_EQ(logBoundsArguments(TaskLogBounds{10 * kMiB, 3}),
            (std::vector<std::string>{"--log-max-files", "3"}));
}

TEST(TaskLogFiles, AreNumberedBeforeTheLogSuffix) {
  const std::string log = "C:\\Users\\alice\\AppData\\Local\\scancommit\\notes-87893d3e.log";
  EXPECT_EQ(taskLogFile(log, 0), log);
  EXPECT_EQ(taskLogFile(log, 1),
            "C:\\Users\\alice\\AppData\\Local\\scancommit\\notes-87893d3e.1.log");
  EXPECT_EQ(taskLogFile(log, 12),
            "C:\\Users\\alice\\AppData\\Local\\scancommit\\notes-87893d3e.12.log");
  EXPECT_EQ(taskLogFile("D:\\logs\\notes.LOG", 2), "D:\\logs\\notes.2.LOG");
  EXPECT_EQ(taskLogFile("D:\\logs\\notes.txt", 2), "D:\\logs\\notes.txt.2");
  EXPECT_EQ(taskLogFile("notes", 1), "notes.1");
  EXPECT_EQ(taskLogFile(".log", 1), ".log.1");
  EXPECT_EQ(newestTaskLogFiles("D:\\n.log"),
            (std::vector<std::string>{"D:\\n.1.log", "D:\\n.log"}));
}

struct RollCase {
  std::uint64_t currentSize;
  std::uint64_t entrySize;
  bool rolls;
};

TEST(TaskLogRoll, ComesBeforeTheEntryThatWouldPassTheCap) {
  constexpr std::uint64_t cap = 1000;
  const std::vector<RollCase> cases = {
      {0, 10, false},    // an empty file takes any entry
      {0, 5000, false},  // one larger than the cap too: a file of its own
      {990, 10, false},  // up to the cap exactly
      {990, 11, true},   // one byte past it
      {1, cap, true},    //
      {5000, 1, true},   // a file past the cap (an entry of its own) rolls before the next
      {cap, 0, false},   // nothing to write
      {cap - 1, UINT64_MAX, true},  // no overflow
  };
  for (const RollCase& c : cases) {
    EXPECT_EQ(rollsBefore(c.currentSize, c.entrySize, cap), c.rolls)
        << c.currentSize << " + " << c.entrySize;
  }
}

TEST(TaskLogRoll, MovesEachFileOneAgeUpTheOldestFirst) {
  using Renames = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(rollRenames("n.log", 3),
            (Renames{{"n.2.log", "n.3.log"}, {"n.1.log", "n.2.log"}, {"n.log", "n.1.log"}}));
  EXPECT_EQ(rollRenames("n.log", 1), (Renames{{"n.log", "n.1.log"}}));
  // Up to a free age only; none, where the current file has no name to give up.
  EXPECT_EQ(rollRenames("n.log", 0), Renames{});
}

}  // namespace
}  // namespace scancommit
