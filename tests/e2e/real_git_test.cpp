// The program against real Git repositories: what it commits, under which identity, and what a
// clean tree, a directory that is no repository and a missing directory give.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "real_git_fixture.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

using namespace std::chrono_literals;
using Messages = std::vector<std::string>;

// Git lists paths in its own order, so the file lists are compared as sets; a duplicate would go
// unnoticed.
std::set<std::string> asSet(const std::vector<std::string>& items) {
  return {items.begin(), items.end()};
}

TEST_F(RealGitTest, CommitsEveryKindOfChange) {
  repository.init();
  writeFile(repository.directory() / "keep.txt", "kept\n");
  writeFile(repository.directory() / "change.txt", "before\n");
  writeFile(repository.directory() / "remove.txt", "to be removed\n");
  writeFile(repository.directory() / "sub/deep.txt", "deep\n");
  // Puts the four files into history first, so that the edits below reach the program as two
  // modifications, one of them in a subdirectory, and a deletion.
  repository.commitAll("Content");

  writeFile(repository.directory() / "change.txt", "after\n");
  std::filesystem::remove(repository.directory() / "remove.txt");
  writeFile(repository.directory() / "sub/deep.txt", "deeper\n");
  // Windows drops blanks at the end of a file name.
  const std::vector<std::string> added = {
      "new file.txt",
      kWindows ? "  leading blanks" : "  leading and trailing blanks  ",
      "na\xc3\xafve r\xc3\xa9sum\xc3\xa9.txt",
      "\xe6\x97\xa5\xe6\x9c\xac/\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.txt",
      "-starts-with-dash",
      "100% %s.txt"};
  // Each file holds its own name as content, which lets the check of `added[2]` below show that
  // the right file was stored under a non-ASCII path.
  for (const auto& name : added)
    writeFile(repository.directory() / pathFromUtf8(name), name);

  // An empty result means the failure is already reported; the assertion after it keeps the
  // indexing of `passes[0]` from running on nothing.
  const auto passes = runCommitThenNothing("Changes committed: [main ");
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes[0][0], "Changes detected\n");
  EXPECT_EQ(passes[0][1], "Changes added to index: \n");
  EXPECT_NE(passes[0][2].find("] Update\n"), std::string::npos) << passes[0][2];
  // Git's summary ends its last line itself and the log entry adds one more line end, hence two.
  EXPECT_TRUE(passes[0][2].ends_with("\n\n")) << "no empty line after the captured text";

  // The commit from `init()`, "Content" and one by the program: 1 + 1 + 1. A further commit by a
  // later pass would make it 4.
  EXPECT_EQ(repository.commitCount(), 3u);
  EXPECT_EQ(repository.head().parents.size(), 1u);
  expectCommittedBySystem(repository);
  // `remove.txt` is left out because its deletion has to be committed too; README is there
  // although this test never writes it, as it comes with the repository.
  auto expectedFiles = std::vector<std::string>{"README", "keep.txt", "change.txt", "sub/deep.txt"};
  expectedFiles.insert(expectedFiles.end(), added.begin(), added.end());
  EXPECT_EQ(asSet(repository.headFiles()), asSet(expectedFiles));
  EXPECT_EQ(repository.headFileContent("change.txt"), "after\n");
  EXPECT_EQ(repository.headFileContent("sub/deep.txt"), "deeper\n");
  EXPECT_EQ(repository.headFileContent(added[2]), added[2]);
  EXPECT_EQ(repository.status(), "");
}

// With no commit to build on, HEAD has no parent to name, and Git marks the summary with
// "(root-commit)". The count of 1 and the empty parent list confirm it in the repository itself.
TEST_F(RealGitTest, FirstCommitOfAnEmptyRepository) {
  repository.init(/*firstCommit=*/false);
  writeFile(repository.directory() / "first.txt", "first\n");
  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main (root-commit) ").empty());
  EXPECT_EQ(repository.commitCount(), 1u);
  EXPECT_TRUE(repository.head().parents.empty());
  expectCommittedBySystem(repository);
}

TEST_F(RealGitTest, IdentityReplacesWhatTheRepositoryHad) {
  repository.init();
  // Both values go into the repository's own configuration, the same place the pass writes to
  // before it commits, so its values must replace these.
  repository.check({"config", "user.name", "Somebody Else"});
  repository.check({"config", "user.email", "somebody@example.com"});
  writeFile(repository.directory() / "file.txt", "content\n");
  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  finish();
  EXPECT_EQ(repository.commitCount(), 2u);
  expectCommittedBySystem(repository);
}

// A pass sets the identity only after staging, so one that ends at the status query must leave
// both settings unset. The loop checks every recorded pass, which may be more than the three
// waited for.
TEST_F(RealGitTest, CleanTreeMakesNoCommitAndWritesNoIdentity) {
  repository.init();
  start(environment);
  ASSERT_TRUE(run().waitForPasses(3)) << shown(run().log());
  auto finished = finish();
  for (const auto& pass : passMessages(finished)) {
    EXPECT_EQ(pass, Messages{"Nothing to commit\n"}) << shown(finished.log);
  }
  EXPECT_EQ(repository.commitCount(), 1u);
  EXPECT_EQ(repository.localConfig("user.name"), "");
  EXPECT_EQ(repository.localConfig("user.email"), "");
}

TEST_F(RealGitTest, ChangesMadeWhileRunningAreCommittedPassByPass) {
  repository.init();
  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  writeFile(repository.directory() / "later.txt", "one\n");
  // The second write must wait for the first commit. Written sooner, "two" could replace "one"
  // before any pass saw it, giving a single commit and a count of 2 instead of 3.
  ASSERT_TRUE(run().waitForEntries("Changes committed: ", 1)) << shown(run().log());
  writeFile(repository.directory() / "later.txt", "two\n");
  ASSERT_TRUE(run().waitForEntries("Changes committed: ", 2)) << shown(run().log());
  auto finished = finish();
  EXPECT_EQ(repository.commitCount(), 3u);
  EXPECT_EQ(repository.headFileContent("later.txt"), "two\n");
  expectCommittedBySystem(repository);
}

TEST_F(RealGitTest, FailedCommitLeavesTheChangesStaged) {
  repository.init();
  // A hook that rejects every commit: the fake client, run without arguments.
  copyExecutable(fakeGitPath(), repository.directory() / ".git/hooks/pre-commit");
  // The variable reaches the hook through the program and the Git it starts. The hook's exit code
  // 1 makes `git commit` fail with 1, and the log shows only that status, not the hook's text.
  environment.set("FAKE_GIT_NOARGS", "e:rejected by the hook\\n|x:1");
  writeFile(repository.directory() / "file.txt", "content\n");
  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  const Messages expected = {"Changes detected\n", "Changes added to index: \n",
                             "Error executing doCommitAll: exit status 1\n"};
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  // The next pass starts over and finds the staged change again.
  EXPECT_EQ(passes[1], expected);
  EXPECT_EQ(repository.commitCount(), 1u);
  // The explicit length keeps the closing NUL: eight characters of "file.txt" plus one. Without it
  // the string would end before the NUL and the comparison would fail.
  EXPECT_EQ(repository.stagedChanges(), std::string("file.txt\0", 9));
  // The identity is written before the commit is tried, so it stays even though the commit was
  // rejected.
  EXPECT_EQ(repository.localConfig("user.name"), "system");
}

TEST_F(RealGitTest, DirectoryThatIsNoRepository) {
  std::filesystem::create_directories(temp / "plain");
  writeFile(temp / "plain/file.txt", "content\n");
  // Replaces the ROOT that the fixture set; `repository` is never initialized here. 128 is the
  // status Git exits with on a fatal error.
  environment.set("ROOT", (temp / "plain").string());
  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  const Messages expected = {"Error executing doStatus: exit status 128\n"};
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_EQ(passes[1], expected);
}

TEST_F(RealGitTest, MissingRootIsReportedByItsCleanedName) {
  // Cleaning takes several steps: the tab and the trailing space go, "//" becomes "/", "sub/.."
  // cancels out and the last slash is dropped, which leaves `<temp>/missing`.
  environment.set("ROOT", "\t" + (temp / "missing").string() + "//sub/../ ");
  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  // Reported with "/" for every separator, as the log shows ROOT.
  const std::string missing = (temp / "missing").generic_string();
  auto all = messages(finished.log);
  EXPECT_NE(std::find(all.begin(), all.end(), rootEntry(missing)), all.end())
      << shown(finished.log);
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  // Only the start of the entry is fixed here; the system's wording for a missing directory
  // follows it and is left to `reportsMissingDirectory`.
  const std::string failure = "Error executing doStatus: chdir " + missing + ": ";
  EXPECT_TRUE(reportsMissingDirectory(passes[0], failure)) << shown(finished.log);
  EXPECT_TRUE(reportsMissingDirectory(passes[1], failure));
}

TEST_F(RealGitTest, KeepsCommittingWithoutStandardErrorFromTheStart) {
  repository.init();
  writeFile(repository.directory() / "file.txt", "content\n");
  start(environment, {}, {.error = true});
  // Without standard error there is no log to wait on, so progress is read from the repository:
  // `init()` made commit 1, and each write below adds one.
  ASSERT_TRUE(run().waitFor([&] { return repository.commitCount() == 2; }));
  writeFile(repository.directory() / "file.txt", "more\n");
  ASSERT_TRUE(run().waitFor([&] { return repository.commitCount() == 3; }));
  EXPECT_TRUE(run().running());
  finish();
  expectCommittedBySystem(repository);
}

TEST_F(RealGitTest, KeepsCommittingAfterTheLogIsClosed) {
  repository.init();
  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  // Closed only after a complete pass, so the log was working at first and the entries of both
  // commits below are written after it is gone.
  run().closeLog();
  writeFile(repository.directory() / "file.txt", "content\n");
  ASSERT_TRUE(run().waitFor([&] { return repository.commitCount() == 2; }));
  writeFile(repository.directory() / "file.txt", "more\n");
  ASSERT_TRUE(run().waitFor([&] { return repository.commitCount() == 3; }));
  EXPECT_TRUE(run().running()) << "a failed write to the log ended the program";
  finish();
  expectCommittedBySystem(repository);
}

}  // namespace
}  // namespace scancommit::testing
