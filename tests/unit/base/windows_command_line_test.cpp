/*
 * Checks how a list of arguments becomes one Windows command line and how such a line is split
 * again. Ordinary programs get items quoted by the backslash rules, and quoting followed by
 * splitting must return the original items. A batch file instead gets a cmd.exe line built around
 * its path, with no result when an argument cannot be passed on unchanged.
 */
#include "windows_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsQuoting) {
  struct Case {
    std::string item;
    std::string quoted;
  };
  const Case cases[] = {
      {"status", "status"},
      {"-s", "-s"},
      {"user.email", "user.email"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir\\", "C:\\dir\\"},  // no quotes needed, so backslashes stay single
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"a\\\\b c", "\"a\\\\b c\""},  // backslashes not before a quote stay as they are
      {"R\xC3\xA9po \xE6\xBC\xA2", "\"R\xC3\xA9po \xE6\xBC\xA2\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoteWindowsArgument(c.item), c.quoted) << c.item;
  }
}

// What is quoted item by item is read back item by item, whatever the backslashes and quotes.
TEST(WindowsCommandLine, SplitGivesTheQuotedItemsBack) {
  const std::vector<std::string> items = {"status",      "",
                                          "a b",         "say \"hi\"",
                                          "C:\\dir\\",   "C:\\my dir\\",
                                          "a\\\"b",      "a\\\\b c",
                                          "\\\\?\\C:\\", "\\\\server\\share\\",
                                          "tab\there",   "R\xC3\xA9po \xE6\xBC\xA2"};
  std::string line;
  // The empty item survives because it is written as a pair of quotes. The blank after the last
  // item must not produce another one.
  for (const std::string& item : items)
    line += quoteWindowsArgument(item) + " ";
  EXPECT_EQ(splitWindowsArguments(line), items) << line;
}

TEST(WindowsCommandLine, SplitReadsByTheParsersRules) {
  struct Case {
    std::string line;
    std::vector<std::string> items;
  };
  // Blanks and tabs separate items only outside quotes, and a run of them counts once. A doubled
  // quote inside quotes stands for one quote and leaves the quoting open. A quote that is never
  // closed runs to the end of the line and is no error.
  for (const Case& c : {
           Case{"", {}},
           Case{" \t ", {}},
           Case{"a  b\tc", {"a", "b", "c"}},
           Case{"a\\\\b", {"a\\\\b"}},               // no quote after: literal
           Case{"\"a\\\\\" b", {"a\\", "b"}},        // 2n: n, then the quote closes
           Case{"\"a\\\\\\\"\" b", {"a\\\"", "b"}},  // 2n+1: n and a literal quote
           Case{"\"a\"\"b\" c", {"a\"b", "c"}},      // "" inside quotes
           Case{"a\"b c\"d", {"ab cd"}},             // quoting inside an item
           Case{"\"unclosed b", {"unclosed b"}},
       }) {
    EXPECT_EQ(splitWindowsArguments(c.line), c.items) << c.line;
  }
}

TEST(WindowsCommandLine, PlainItemsAreJoinedBySingleBlanks) {
  EXPECT_EQ(windowsCommandLine({"git", "status", "-s"}), "git status -s");
  EXPECT_EQ(windowsCommandLine({"git", "config", "user.email", "nobody@scancommit.invalid"}),
            "git config user.email nobody@scancommit.invalid");
  EXPECT_EQ(windowsCommandLine({"git", "commit", "-am", "Update"}), "git commit -am Update");
  // The program name knows no escapes: quoted only for a blank or tab, backslashes as they are.
  EXPECT_EQ(windowsCommandLine({"my git", "add", "."}), "\"my git\" add .");
  EXPECT_EQ(windowsCommandLine({"C:\\bin\\", "x y"}), "C:\\bin\\ \"x y\"");
}

TEST(BatchFile, RecognisedByExtensionInAnyCase) {
  struct Case {
    std::string path;
    bool batch;
  };
  // Only the last extension of the last path element counts, so git.bat.exe and a file below
  // C:\bin.bat are no batch files, while a name that is nothing but .cmd is one.
  const Case cases[] = {
      {"C:\\bin\\git.bat", true},
      {"C:\\bin\\GIT.BAT", true},
      {"git.Cmd", true},
      {".cmd", true},
      {"C:\\bin\\git.exe", false},
      {"git.bat.exe", false},
      {"C:\\bat", false},
      {"C:\\bin.bat\\git", false},
      {"bat", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isBatchFile(c.path), c.batch) << c.path;
  }
}

TEST(BatchFile, CommandLineKeepsThePathQuoted) {
  // The path takes the place of the first item, git. With /s, cmd.exe strips just the outermost
  // pair of quotes, which leaves those around the path in place. /v:off keeps exclamation marks
  // from being expanded.
  EXPECT_EQ(batchCommandLine("C:\\tools\\git.bat", {"git", "status", "-s"}),
            "cmd.exe /d /v:off /s /c \"\"C:\\tools\\git.bat\" status -s\"");
  EXPECT_EQ(batchCommandLine("C:\\my tools & more\\git.cmd", {"git"}),
            "cmd.exe /d /v:off /s /c \"\"C:\\my tools & more\\git.cmd\"\"");
}

TEST(BatchFile, ArgumentsWithInterpreterCharactersAreQuotedOrRefused) {
  // Unquoted, cmd.exe would take & and | as operators, and the batch file would see k=v as two
  // arguments.
  EXPECT_EQ(batchCommandLine("C:\\g.bat", {"git", "a&b", "x|y", "(z)", "k=v", ""}),
            "cmd.exe /d /v:off /s /c \"\"C:\\g.bat\" \"a&b\" \"x|y\" \"(z)\" \"k=v\" \"\"\"");
  // Quotes do not help with these: percent signs are expanded inside them too, a quote would end
  // them, and a line break would end the command. The explicit length 8 is needed to carry the
  // string past its NUL.
  for (const std::string& refused : {std::string("%PATH%"), std::string("say \"hi\""),
                                     std::string("two\r\nlines"), std::string("nul\0byte", 8)}) {
    EXPECT_EQ(batchCommandLine("C:\\g.bat", {"git", refused}), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace scancommit
