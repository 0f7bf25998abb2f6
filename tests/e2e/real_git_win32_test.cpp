// The program with a real Git on what Windows adds: line ends converted by core.autocrlf, file
// names beyond ASCII and beyond the Basic Multilingual Plane as Git prints them, a ROOT with
// blanks and non-ASCII letters, a repository at a drive's root, a rename that changes only the
// case, read-only files, a file that another process holds open without sharing, and a working
// tree whose .git is a file naming the repository elsewhere. Built for Windows only.

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "real_git_fixture.h"
#include "startup_report.h"
#include "unique_handle_win32.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;
namespace fs = std::filesystem;

TEST_F(RealGitTest, AutocrlfConvertsLineEndsAndLosesNothing) {
  repository.init();
  repository.check({"config", "core.autocrlf", "true"});
  const auto& dir = repository.directory();
  writeFile(dir / "crlf.txt", "one\r\ntwo\r\n");
  writeFile(dir / "lf.txt", "one\ntwo\n");

  const std::string prefix = "Changes committed: ";
  const auto passes = runCommitThenNothing(prefix);
  ASSERT_FALSE(passes.empty());
  // Git's warning about the file it will convert on checkout is what staging printed.
  const std::string warning =
      "warning: in the working copy of 'lf.txt', LF will be replaced by CRLF the next time Git "
      "touches it\n";
  EXPECT_NE(passes[0][1].find(warning), std::string::npos) << passes[0][1];
  EXPECT_EQ(passes[0][1].find("crlf.txt"), std::string::npos) << passes[0][1];
  // The commit prints the same warning once more, before its summary, for each LF file it reads
  // again: Git does for a file whose time stamp is not older than the index that staging (or, for
  // README, the first commit) wrote, which depends on timing (a busy machine showed it for
  // lf.txt, and for README too; a time stamp in the future shows it every time). Nothing else may
  // come before the summary, and never a word about crlf.txt.
  const std::string& committed = passes[0][2];
  const std::size_t summary = committed.find("[main ");
  ASSERT_NE(summary, std::string::npos) << committed;
  std::string_view before(committed);
  before = before.substr(prefix.size(), summary - prefix.size());
  for (const std::string& name : {std::string("README"), std::string("lf.txt")}) {
    const std::string again = "warning: in the working copy of '" + name +
                              "', LF will be replaced by CRLF the next time Git touches it\n";
    if (before.starts_with(again))
      before.remove_prefix(again.size());
  }
  EXPECT_EQ(before, "") << committed;
  // The repository holds LF; the working tree keeps each file as it was written.
  EXPECT_EQ(repository.headFileContent("crlf.txt"), "one\ntwo\n");
  EXPECT_EQ(repository.headFileContent("lf.txt"), "one\ntwo\n");
  EXPECT_EQ(readFile(dir / "crlf.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(readFile(dir / "lf.txt"), "one\ntwo\n");
  EXPECT_EQ(repository.status(), "");
  expectCommittedBySystem(repository);
}

const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, outside the BMP: a surrogate pair
const std::string kNihon = "\xE6\x97\xA5\xE6\x9C\xAC";

TEST_F(RealGitTest, NamesBeyondAsciiAndTheBmpAreCommitted) {
  repository.init();
  const std::vector<std::string> names = {"a b.txt", "na\xC3\xAFve.txt", kSmile + ".txt",
                                          kNihon + " " + kSmile + "/" + kSmile + " deep.txt"};
  for (const auto& name : names)
    writeFile(repository.directory() / pathFromUtf8(name), name);

  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());
  for (const auto& name : names)
    EXPECT_EQ(repository.headFileContent(name), name);
  EXPECT_EQ(repository.status(), "");
}

struct UnmergedNameCase {
  std::string name;
  std::string fileName;
  bool quotePath;     // core.quotePath
  std::string shown;  // the path as `git status -s` prints it
};

void PrintTo(const UnmergedNameCase& c, std::ostream* out) {
  *out << c.name;
}

class UnmergedName : public RealGitTest, public ::testing::WithParamInterface<UnmergedNameCase> {};

// The conflict hold names the first unmerged path exactly as Git printed it: octal escapes in
// quotes by default, the UTF-8 name itself with core.quotePath off (quoted when it holds a blank).
TEST_P(UnmergedName, HeldBackPassNamesThePathAsGitPrintsIt) {
  const UnmergedNameCase& c = GetParam();
  repository.init();
  repository.check({"config", "core.quotePath", c.quotePath ? "true" : "false"});
  const fs::path file = repository.directory() / pathFromUtf8(c.fileName);
  writeFile(file, "base\n");
  repository.commitAll("Base");
  writeFile(file, "stashed\n");
  repository.check(
      {"-c", "user.name=Tester", "-c", "user.email=tester@example.com", "stash", "-q"});
  writeFile(file, "committed since\n");
  repository.commitAll("Since");
  const FinishedChild pop = repository.run({"stash", "pop"});
  ASSERT_TRUE(pop.status.exited && pop.status.code != 0) << "no conflict: " << pop.output;

  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  for (const auto& pass : passMessages(finished))
    EXPECT_EQ(pass, heldBackByConflict(c.shown)) << shown(finished.log);
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnmergedName,
    ::testing::Values(UnmergedNameCase{"Escaped", kSmile + ".txt", true,
                                       "\"\\360\\237\\230\\200.txt\""},
                      UnmergedNameCase{"Raw", kSmile + ".txt", false, kSmile + ".txt"},
                      UnmergedNameCase{"RawWithBlank", kNihon + " " + kSmile, false,
                                       "\"" + kNihon + " " + kSmile + "\""}),
    [](const auto& info) { return info.param.name; });

// Commits a change in a repository at `directory`, given as ROOT, which the log shows with "/"
// for every separator.
class RootAt : public RealGitTest {
 protected:
  void commitsWithRootAt(const fs::path& directory) {
    GitRepository repository(directory, environment);
    repository.init();
    writeFile(directory / "file.txt", "content\n");
    environment.set("ROOT", directory.string());

    start(environment);
    ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
    auto finished = finish();
    const auto all = messages(finished.log);
    EXPECT_NE(std::find(all.begin(), all.end(), rootEntry(directory.generic_string())), all.end())
        << shown(finished.log);
    EXPECT_EQ(countEntries(finished.log, "Changes committed: [main "), 1u) << shown(finished.log);
    EXPECT_EQ(repository.commitCount(), 2u);
    EXPECT_EQ(repository.headFileContent("file.txt"), "content\n");
    EXPECT_EQ(repository.status(), "");
    expectCommittedBySystem(repository);
  }
};

TEST_F(RootAt, BlanksAndNonAsciiLetters) {
  commitsWithRootAt(temp / ("my r\xC3\xA9pertoire " + kNihon));
}

// A drive kept empty for tests, SCANCOMMIT_TEST_DRIVE (under Wine the set-up test wine_test_drive
// makes one, a folder of the prefix): emptied before the test and after it. Only a drive
// whose root holds the marker file is touched, and the marker stays, so that a variable that
// names another drive by mistake deletes nothing.
class TestDrive {
 public:
  static constexpr const char* kMarker = "scancommit-test-drive";

  TestDrive() {
    if (const char* drive = std::getenv("SCANCOMMIT_TEST_DRIVE"); drive != nullptr)
      root_ = std::string(drive) + "\\";
    empty();
  }
  ~TestDrive() { empty(); }
  TestDrive(const TestDrive&) = delete;
  TestDrive& operator=(const TestDrive&) = delete;

  // "X:\\", or empty without a drive.
  const fs::path& root() const { return root_; }
  bool marked() const {
    std::error_code error;
    return !root_.empty() && fs::is_regular_file(root_ / kMarker, error);
  }

 private:
  void empty() const {
    if (!marked())
      return;
    std::error_code error;
    // Git's objects are read-only files, which Windows does not delete.
    for (auto it = fs::recursive_directory_iterator(root_, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& entry : fs::directory_iterator(root_, error)) {
      if (entry.path().filename() != kMarker)
        fs::remove_all(entry.path(), error);
    }
  }

  fs::path root_;
};

TEST_F(RootAt, DrivesRoot) {
  const TestDrive drive;
  if (drive.root().empty())
    GTEST_SKIP() << "SCANCOMMIT_TEST_DRIVE names no drive kept for tests";
  ASSERT_TRUE(fs::is_directory(drive.root())) << drive.root().string() << " is no drive";
  ASSERT_TRUE(drive.marked()) << drive.root().string() << " holds no " << TestDrive::kMarker
                              << ": not a drive kept for tests, so it is left untouched";
  commitsWithRootAt(drive.root());
}

// Git finds a working tree's files without regard to case, as Windows does (core.ignorecase,
// which Git sets when it creates the repository): a rename that changes only the case is no
// change to it, and the committed name stays until the user renames with `git mv`.
TEST_F(RealGitTest, CaseOnlyRenameKeepsTheCommittedName) {
  repository.init();
  ASSERT_EQ(repository.localConfig("core.ignorecase"), "true");
  const auto& dir = repository.directory();
  writeFile(dir / "Readme.md", "text\n");
  repository.commitAll("Readme");
  fs::rename(dir / "Readme.md", dir / "README.md");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  for (const auto& pass : passMessages(finished))
    EXPECT_EQ(pass, Messages{"Nothing to commit\n"}) << shown(finished.log);

  // A later change to the file is committed, under the name the repository has.
  writeFile(dir / "README.md", "changed\n");
  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());
  EXPECT_EQ(repository.headFileContent("Readme.md"), "changed\n");
  const auto files = repository.headFiles();
  EXPECT_EQ(std::find(files.begin(), files.end(), "README.md"), files.end());
}

TEST_F(RealGitTest, ReadOnlyFilesAreCommitted) {
  repository.init();
  const auto& dir = repository.directory();
  writeFile(dir / "tracked.txt", "before\n");
  repository.commitAll("Tracked");
  writeFile(dir / "tracked.txt", "after\n");
  writeFile(dir / "new.txt", "new\n");
  for (const char* name : {"tracked.txt", "new.txt"})
    fs::permissions(dir / name,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());
  EXPECT_EQ(repository.headFileContent("tracked.txt"), "after\n");
  EXPECT_EQ(repository.headFileContent("new.txt"), "new\n");
  // Staging and committing left the files as they were.
  EXPECT_EQ(fs::status(dir / "new.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(RealGitTest, FileHeldOpenWithoutSharingIsCommittedOnceReleased) {
  repository.init();
  writeFile(repository.directory() / "held.txt", "held\n");
  // Open as an editor or a virus scanner may hold a file: sharing nothing with others.
  win32::UniqueHandle held(CreateFileW((repository.directory() / "held.txt").wstring().c_str(),
                                       GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held.valid()) << "CreateFileW failed: " << GetLastError();

  // Listing an untracked file needs no read of it; staging does, and fails on the sharing
  // violation. The pass ends there, and the next one starts over.
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Error executing doAddAll: ", 2)) << shown(run().log());
  held.reset();
  ASSERT_TRUE(run().waitForEntries("Changes committed: ")) << shown(run().log());
  auto finished = finish();
  const auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  EXPECT_EQ(passes[0],
            (Messages{"Changes detected\n", "Error executing doAddAll: exit status 128\n"}))
      << shown(finished.log);
  EXPECT_EQ(repository.headFileContent("held.txt"), "held\n");
  EXPECT_EQ(repository.status(), "");
  expectCommittedBySystem(repository);
}

TEST_F(RealGitTest, GitFileNamingASeparateRepository) {
  const auto& dir = repository.directory();
  fs::create_directories(dir);
  const fs::path store = temp / "store.git";
  repository.check({"init", "-q", "-b", "main", "--separate-git-dir", store.string()});
  ASSERT_TRUE(fs::is_regular_file(dir / ".git")) << "no .git file";
  writeFile(dir / "README", "A repository for tests.\n");
  repository.commitAll("First commit");
  writeFile(dir / "file.txt", "content\n");

  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());
  EXPECT_EQ(repository.commitCount(), 2u);
  expectCommittedBySystem(repository);
  // The identity went into the repository's own configuration, the separate one.
  EXPECT_NE(readFile(store / "config").find("name = system"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(dir / ".git"));
}

}  // namespace
}  // namespace scancommit::testing
