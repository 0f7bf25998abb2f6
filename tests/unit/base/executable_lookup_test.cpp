/*
 * Checks how a program name is looked up along a search path under POSIX and Windows rules,
 * without touching a real file system. Each case turns variable values into rules, gives the
 * lookup a probe backed by a map of files, and compares either the path found or the full failure
 * message. The recurring theme is a match relative to the current directory: it is refused unless
 * an absolute entry leads to the same file. Smaller tests look at the split search path and the
 * extension list directly.
 */
#include "executable_lookup.h"

#include <gtest/gtest.h>

#include <map>

namespace scancommit {
namespace {

// A file system of executable candidates: path to identity. Two paths with the same identity
// are links to one file.
using Files = std::map<std::string, std::uint64_t>;

// The returned probe holds its own copy of the map, so it may outlive the argument. A path is
// looked up by its exact spelling, including case and the direction of slashes, which means a case
// also fixes how the lookup joins directory and name.
ExecutableProbe probeOf(const Files& files) {
  return [files](const std::string& path) -> std::optional<FileIdentity> {
    const auto found = files.find(path);
    if (found == files.end()) {
      return std::nullopt;
    }
    // The first number is the same for every file, so two paths are one file exactly when their
    // mapped numbers agree.
    return FileIdentity{1, found->second};
  };
}

// Both sets of rules share this refusal, while the not-found texts differ in how the variable is
// written. Messages are compared whole, so a change of wording has to be made here too.
const std::string kRefused =
    "exec: \"git\": cannot run executable found relative to current directory";
const std::string kPosixNotFound = "exec: \"git\": executable file not found in $PATH";
const std::string kWindowsNotFound = "exec: \"git\": executable file not found in %PATH%";

// The name becomes part of the GoogleTest test name, so it must be unique within its table and
// made of letters and digits.
struct LookupCase {
  std::string name;
  LookupRules rules;
  Files files;
  std::string expectedPath;     // empty when a failure is expected
  std::string expectedFailure;  // empty when a path is expected
};

void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

class LookupTable : public ::testing::TestWithParam<LookupCase> {};

// An empty expectedFailure is what selects the success branch. A case that filled in both
// expectations would have its expectedPath ignored, so leave one of the two empty.
TEST_P(LookupTable, Finds) {
  const LookupCase& c = GetParam();
  const LookupResult result = lookPath("git", c.rules, probeOf(c.files));
  if (c.expectedFailure.empty()) {
    // The streamed message is evaluated only when the expectation fails, that is, when there is a
    // failure to dereference.
    EXPECT_FALSE(result.failure) << result.failure->message;
    EXPECT_EQ(result.path, c.expectedPath);
  } else {
    // ASSERT ends the test here when no failure came back, before the next line dereferences it.
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, c.expectedFailure);
  }
}

// No value means the variable is unset, which is different from set but empty: unset gives no
// entries to search, empty gives one entry, the current directory.
LookupRules posix(std::optional<std::string> path) {
  return posixLookupRules(std::move(path));
}

// Leaving out pathext selects the default extensions, as an empty value does. With the last flag
// false the current directory is searched ahead of the listed entries, even though the path does
// not name it.
LookupRules windows(std::optional<std::string> path, std::optional<std::string> pathext = {},
                    bool noDefaultCurrentDirectory = false) {
  return windowsLookupRules(std::move(path), std::move(pathext), noDefaultCurrentDirectory);
}

// A relative match does not simply fall through to the next entry. With bin:/usr/bin, bin/git is
// file 1 and /usr/bin/git is file 2, so the lookup fails rather than run either. With .:/usr/bin
// both are file 7, and the absolute spelling is returned. An absolute match that comes first ends
// the search before a relative entry matters.
INSTANTIATE_TEST_SUITE_P(
    Posix, LookupTable,
    ::testing::Values(
        LookupCase{
            "FirstAbsoluteEntry", posix("/a:/b"), {{"/b/git", 1}, {"/a/git", 2}}, "/a/git", ""},
        LookupCase{"TrailingSlashEntry", posix("/a/"), {{"/a/git", 1}}, "/a/git", ""},
        LookupCase{"NotFound", posix("/a:/b"), {}, "", kPosixNotFound},
        LookupCase{"NoPathVariable", posix(std::nullopt), {{"./git", 1}}, "", kPosixNotFound},
        LookupCase{"RelativeEntryRefused",
                   posix("bin:/usr/bin"),
                   {{"bin/git", 1}, {"/usr/bin/git", 2}},
                   "",
                   kRefused},
        LookupCase{"RelativeEntryOnly", posix("bin"), {{"bin/git", 1}}, "", kRefused},
        LookupCase{"EmptyEntryIsCurrentDirectory",
                   posix(":/usr/bin"),
                   {{"./git", 1}, {"/usr/bin/git", 2}},
                   "",
                   kRefused},
        LookupCase{"TrailingEmptyEntry", posix("/usr/bin:"), {{"./git", 1}}, "", kRefused},
        LookupCase{"RefusedSameFileAccepted",
                   posix(".:/usr/bin"),
                   {{"./git", 7}, {"/usr/bin/git", 7}},
                   "/usr/bin/git",
                   ""},
        // The absolute match vouches for the first relative match, not for a later one.
        LookupCase{"RefusedFirstOfTwoRelativeMatchesIsTheSameFile",
                   posix("a:b:/usr/bin"),
                   {{"a/git", 7}, {"b/git", 8}, {"/usr/bin/git", 7}},
                   "/usr/bin/git",
                   ""},
        LookupCase{"AbsoluteBeforeRelative",
                   posix("/usr/bin:."),
                   {{"./git", 1}, {"/usr/bin/git", 2}},
                   "/usr/bin/git",
                   ""},
        LookupCase{"NoCurrentDirectoryFirst",
                   posix("/usr/bin"),
                   {{"./git", 1}, {"/usr/bin/git", 2}},
                   "/usr/bin/git",
                   ""},
        LookupCase{"QuotesAreOrdinary",
                   posix("\"/a\":/b"),
                   {{"\"/a\"/git", 1}, {"/b/git", 2}},
                   "",
                   kRefused},
        LookupCase{"BareNameOnly", posix("/a"), {{"/a/git.exe", 1}}, "", kPosixNotFound}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Windows, LookupTable,
    ::testing::Values(
        LookupCase{"DefaultExtensionsInOrder",
                   windows("C:\\bin"),
                   {{"C:\\bin\\git.bat", 1}, {"C:\\bin\\git.exe", 2}},
                   "C:\\bin\\git.exe",
                   ""},
        LookupCase{"ComBeforeExe",
                   windows("C:\\bin"),
                   {{"C:\\bin\\git.com", 1}, {"C:\\bin\\git.exe", 2}},
                   "C:\\bin\\git.com",
                   ""},
        LookupCase{"PathextOrderWins",
                   windows("C:\\bin", ".CMD;.EXE"),
                   {{"C:\\bin\\git.cmd", 1}, {"C:\\bin\\git.exe", 2}},
                   "C:\\bin\\git.cmd",
                   ""},
        LookupCase{"PathextWithoutDot",
                   windows("C:\\bin", "EXE"),
                   {{"C:\\bin\\git.exe", 1}},
                   "C:\\bin\\git.exe",
                   ""},
        LookupCase{"EmptyPathextMeansDefault",
                   windows("C:\\bin", ""),
                   {{"C:\\bin\\git.cmd", 1}},
                   "C:\\bin\\git.cmd",
                   ""},
        LookupCase{"NeverBareNameWithExtensions",
                   windows("C:\\bin"),
                   {{"C:\\bin\\git", 1}},
                   "",
                   kWindowsNotFound},
        LookupCase{"EarlierEntryWinsOverExtension",
                   windows("C:\\a;C:\\b"),
                   {{"C:\\a\\git.cmd", 1}, {"C:\\b\\git.com", 2}},
                   "C:\\a\\git.cmd",
                   ""},
        LookupCase{"CurrentDirectoryOnly", windows("C:\\bin"), {{".\\git.exe", 1}}, "", kRefused},
        LookupCase{"CurrentDirectoryDifferentFile",
                   windows("C:\\bin"),
                   {{".\\git.exe", 1}, {"C:\\bin\\git.exe", 2}},
                   "",
                   kRefused},
        LookupCase{"CurrentDirectorySameFile",
                   windows("C:\\bin"),
                   {{".\\git.exe", 5}, {"C:\\bin\\git.exe", 5}},
                   "C:\\bin\\git.exe",
                   ""},
        LookupCase{"NoDefaultCurrentDirectory",
                   windows("C:\\bin", {}, true),
                   {{".\\git.exe", 1}, {"C:\\bin\\git.exe", 2}},
                   "C:\\bin\\git.exe",
                   ""},
        LookupCase{"NoDefaultCurrentDirectoryOnlyThere",
                   windows("C:\\bin", {}, true),
                   {{".\\git.exe", 1}},
                   "",
                   kWindowsNotFound},
        LookupCase{"QuotedEntryWithSeparator",
                   windows("\"C:\\a;b\";C:\\c"),
                   {{"C:\\a;b\\git.exe", 1}},
                   "C:\\a;b\\git.exe",
                   ""},
        LookupCase{"EmptyEntriesSkipped",
                   windows(";;C:\\bin;", {}, true),
                   {{".\\git.exe", 1}, {"C:\\bin\\git.exe", 2}},
                   "C:\\bin\\git.exe",
                   ""},
        LookupCase{"RelativeEntryRefused",
                   windows("tools;C:\\bin", {}, true),
                   {{"tools\\git.exe", 1}, {"C:\\bin\\git.exe", 2}},
                   "",
                   kRefused},
        LookupCase{"RootedWithoutDriveIsRelative",
                   windows("\\tools", {}, true),
                   {{"\\tools\\git.exe", 1}},
                   "",
                   kRefused},
        LookupCase{"DriveRelativeIsRelative",
                   windows("C:tools", {}, true),
                   {{"C:tools\\git.exe", 1}},
                   "",
                   kRefused},
        LookupCase{"ForwardSlashDrive",
                   windows("C:/bin"),
                   {{"C:/bin\\git.exe", 1}},
                   "C:/bin\\git.exe",
                   ""},
        LookupCase{"NetworkShare",
                   windows("\\\\server\\share\\bin"),
                   {{"\\\\server\\share\\bin\\git.exe", 1}},
                   "\\\\server\\share\\bin\\git.exe",
                   ""},
        LookupCase{"NotFound", windows("C:\\bin"), {}, "", kWindowsNotFound}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST(SplitSearchPath, WindowsQuotesRemovedOutsideSeparators) {
  // The semicolon inside "b;c" does not split, and the quotes are then removed, so d"e"f becomes
  // def. Both the empty piece and the quoted empty piece are dropped, which leaves three entries
  // out of five.
  const LookupRules rules = windows("a;\"b;c\";;\"\";d\"e\"f");
  EXPECT_EQ(splitSearchPath(rules), (std::vector<std::string>{"a", "b;c", "def"}));
}

TEST(SplitSearchPath, PosixEmptyEntriesAreCurrentDirectory) {
  // Three colons make four pieces, and each of the three empty ones becomes a dot, including the
  // one after the last colon.
  EXPECT_EQ(splitSearchPath(posix("::/a:")), (std::vector<std::string>{".", ".", "/a", "."}));
  EXPECT_EQ(splitSearchPath(posix("")), (std::vector<std::string>{"."}));
  EXPECT_TRUE(splitSearchPath(posix(std::nullopt)).empty());
}

TEST(WindowsRules, PathextLowerCasedAndEmptiesSkipped) {
  // Lower-casing here is why .CMD in a PATHEXT finds git.cmd in the lookup table above, where file
  // names are matched exactly.
  EXPECT_EQ(windows("x", ".COM;;.Exe;").extensions, (std::vector<std::string>{".com", ".exe"}));
  EXPECT_EQ(windows("x").extensions, (std::vector<std::string>{".com", ".exe", ".bat", ".cmd"}));
}

}  // namespace
}  // namespace scancommit
