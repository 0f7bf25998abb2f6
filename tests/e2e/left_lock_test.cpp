// Git's lock files that nobody would remove otherwise: those a Git of the pass leaves when it is
// ended by a signal or, on Windows, by a crash, and those older than the system's last boot. The
// pass removes them, says so, and the next pass commits; a lock that another Git holds stays.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_fixture.h"
#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;
namespace fs = std::filesystem;

// A fake client's crash, as each system reports it.
#ifdef _WIN32
const std::string kCrash = "x:3221225477";  // 0xC0000005, an access violation
const std::string kCrashText = "exit status 0xc0000005";
#else
const std::string kCrash = "k:SEGV";
const std::string kCrashText = "signal: Segmentation fault";
#endif

const std::string kChanged = "o: M file.txt\\n";

// The step's Git, in its first invocation only (while the file "crash-once" is there), takes the
// index's, the configuration's and the branch's locks and crashes; in every later one it succeeds.
std::string crashingOnce(const std::vector<std::string>& locks) {
  std::string script = "?:crash-once|u:crash-once";
  for (const std::string& lock : locks)
    script += "|c:" + lock;
  return script + "|" + kCrash;
}

struct StepCase {
  std::string step;  // as the error entry names it
  std::string key;   // FAKE_GIT_<KEY>
  Messages before;   // the first pass's entries before the step's error
  Messages after;    // and after the removals
};

void PrintTo(const StepCase& c, std::ostream* out) {
  *out << c.step;
}

const std::vector<StepCase> kStepCases = {
    {"doStatus", "STATUS", {}, {}},
    {"doAddAll", "ADD", {"Changes detected\n"}, {}},
    {"setUsername",
     "CONFIG_USER_NAME",
     {"Changes detected\n", "Changes added to index: \n"},
     {"Error setting identity: " + kCrashText + "\n", "Changes committed: \n"}},
    {"setEmail",
     "CONFIG_USER_EMAIL",
     {"Changes detected\n", "Changes added to index: \n"},
     {"Error setting identity: " + kCrashText + "\n", "Changes committed: \n"}},
    {"doCommitAll", "COMMIT", {"Changes detected\n", "Changes added to index: \n"}, {}},
};

class LeftLockTest : public ProgramTest {
 protected:
  // ROOT holds a repository's directory as Git makes it, on the branch main.
  LeftLockTest() {
    fs::create_directories(work / ".git/refs/heads");
    writeFile(work / ".git/HEAD", "ref: refs/heads/main\n");
    writeFile(work / "crash-once", "");
  }

  // The path of a lock as the log shows it: below ROOT as the log writes it.
  std::string logged(const std::string& lock) const { return (work / lock).generic_string(); }

  std::string removed(const std::string& lock, const std::string& step) const {
    return "Removed the lock " + logged(lock) + " that the Git of " + step +
           " left when it ended\n";
  }
};

class LeftByStepTest : public LeftLockTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LeftByStepTest, TheLocksItsCrashedGitLeftAreRemovedAndTheNextPassCommits) {
  const StepCase& c = GetParam();
  const std::vector<std::string> locks = {".git/index.lock", ".git/config.lock",
                                          ".git/refs/heads/main.lock"};
  auto environment = fakeEnvironment();
  if (c.key != "STATUS")
    environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_" + c.key,
                  (c.key == "STATUS" ? kChanged + "|" : "") + crashingOnce(locks));
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u) << shown(finished.log);
  Messages expected = c.before;
  expected.push_back("Error executing " + c.step + ": " + kCrashText + "\n");
  for (const std::string& lock : locks)
    expected.push_back(removed(lock, c.step));
  expected.insert(expected.end(), c.after.begin(), c.after.end());
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_EQ(passes[1],
            (Messages{"Changes detected\n", "Changes added to index: \n", "Changes committed: \n"}))
      << shown(finished.log);
  for (const std::string& lock : locks)
    EXPECT_FALSE(fs::exists(work / lock)) << lock;
}

INSTANTIATE_TEST_SUITE_P(Steps, LeftByStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return info.param.step; });

// Locks that are not the crashed Git's, which stay: one there before it started, and one there
// after a Git that failed by itself, which removes its own.
struct OtherLockCase {
  std::string name;
  std::string lockBefore;  // made before the run; empty for none
  std::string addScript;
  std::string error;        // the staging's error entry
  std::string removedLock;  // the one lock removed after it; empty for none
};

void PrintTo(const OtherLockCase& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<OtherLockCase> kOtherLockCases = {
    {"ThereBeforeTheGitStarted", ".git/index.lock",
     crashingOnce({".git/index.lock", ".git/refs/heads/main.lock"}),
     "Error executing doAddAll: " + kCrashText + "\n", ".git/refs/heads/main.lock"},
    {"AfterAGitThatFailedByItself", "", "?:crash-once|u:crash-once|c:.git/index.lock|x:128",
     "Error executing doAddAll: exit status 128\n", ""},
};

class OtherLockTest : public LeftLockTest, public ::testing::WithParamInterface<OtherLockCase> {};

TEST_P(OtherLockTest, TheIndexLockStaysAndIsReportedAsBefore) {
  const OtherLockCase& c = GetParam();
  if (!c.lockBefore.empty())
    writeFile(work / c.lockBefore, "");
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_ADD", c.addScript);
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 1u) << shown(finished.log);
  Messages expected = {"Changes detected\n", c.error};
  if (!c.removedLock.empty()) {
    expected.push_back(removed(c.removedLock, "doAddAll"));
    EXPECT_FALSE(fs::exists(work / c.removedLock));
  }
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_TRUE(fs::exists(work / ".git/index.lock"));
}

INSTANTIATE_TEST_SUITE_P(Locks, OtherLockTest, ::testing::ValuesIn(kOtherLockCases),
                         [](const auto& info) { return info.param.name; });

// The lock files of a real repository, as the log names them.
std::vector<std::string> lockFiles(const GitRepository& repository) {
  const std::string git = (repository.directory() / ".git").generic_string();
  return {git + "/index.lock", git + "/HEAD.lock", git + "/config.lock", git + "/packed-refs.lock",
          git + "/refs/heads/main.lock"};
}

// Dates a file to the first day of 2000, long before any boot of the machine running the test.
void dateToTheYear2000(const fs::path& file) {
  using namespace std::chrono;
  fs::last_write_time(file, file_clock::from_sys(sys_seconds(sys_days(year(2000) / January / 1))));
}

TEST_F(RealGitTest, LocksOlderThanTheLastBootAreRemovedAndTheFirstPassCommits) {
  // A power cut in the middle of a pass: the commit's locks are left, dated before the boot.
  repository.init();
  writeFile(repository.directory() / "note.txt", "kept\n");
  const std::vector<std::string> locks = lockFiles(repository);
  for (const std::string& lock : locks) {
    writeFile(pathFromUtf8(lock), "");
    dateToTheYear2000(pathFromUtf8(lock));
  }

  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  auto passes = passMessages(finish());
  ASSERT_GE(passes.size(), 1u);
  ASSERT_EQ(passes[0].size(), locks.size() + 3) << shown(run().log());
  for (std::size_t i = 0; i < locks.size(); ++i) {
    EXPECT_EQ(passes[0][i],
              "Removed the lock " + locks[i] + ", older than the system's last boot\n");
    EXPECT_FALSE(fs::exists(pathFromUtf8(locks[i])));
  }
  EXPECT_EQ(passes[0][locks.size()], "Changes detected\n");
  EXPECT_TRUE(passes[0].back().starts_with("Changes committed: [main ")) << passes[0].back();
  EXPECT_EQ(repository.headFileContent("note.txt"), "kept\n");
}

TEST_F(RealGitTest, ALockDatedAfterTheBootStaysAndThePassFailsAsBefore) {
  // Another Git's, as far as the program can tell.
  repository.init();
  writeFile(repository.directory() / "note.txt", "kept\n");
  const fs::path lock = repository.directory() / ".git/refs/heads/main.lock";
  writeFile(lock, "");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  for (const auto& pass : passMessages(finished)) {
    EXPECT_EQ(pass, (Messages{"Changes detected\n", "Changes added to index: \n",
                              "Error executing doCommitAll: exit status 128\n"}))
        << shown(finished.log);
  }
  EXPECT_TRUE(fs::exists(lock));
}

#ifndef _WIN32
TEST_F(RealGitTest, AFileSavedInPlaceWhileGitReadsItStopsNoPassForGood) {
  // Git maps a file of more than 32 KiB into memory; an application that saves it in place
  // (truncates, then writes) while Git reads it makes Git's read fall beyond the file's end, and
  // Git dies of SIGBUS with its locks taken. Saves of changing length, shorter than the last one
  // now and then, some 200 a second, make that likely (back to back they keep the status query
  // dying, which holds no lock when it reads the files).
  repository.init();
  const fs::path document = repository.directory() / "document.txt";
  std::atomic<bool> saving = true;
  std::atomic<std::uint64_t> saves = 0;
  const auto save = [&](std::uint64_t number) {
    std::ofstream out(document, std::ios::binary | std::ios::trunc);
    out << "save " << number << "\n" << std::string((1 + number % 3) * 256 * 1024, 'x');
  };
  std::thread writer([&] {
    while (saving) {
      save(++saves);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });

  // Not every such Git holds a lock when it dies (a status query, say, reads the file after it
  // has written the index): the saves go on until one has left a lock.
  const std::string removed = "Removed the lock " + lockFiles(repository)[0] + " that the Git of ";
  start(environment);
  const bool leftALock = run().waitUntil(
      [&](std::string_view log) { return log.find(removed) != std::string_view::npos; });
  saving = false;
  writer.join();
  ASSERT_TRUE(leftALock) << "no Git of a pass died with the index locked\n" << shown(run().log());
  // The last save; within a few passes after it, it is committed.
  save(saves + 1);
  const std::size_t passesSoFar = splitPasses(run().log()).passes.size();
  ASSERT_TRUE(run().waitForPasses(passesSoFar + 3)) << shown(run().log());
  auto finished = finish();

  EXPECT_EQ(repository.headFileContent("document.txt"), readFile(document));
  for (const std::string& lock : lockFiles(repository))
    EXPECT_FALSE(fs::exists(pathFromUtf8(lock))) << lock;
  EXPECT_EQ(repository.status(), "");
}
#endif

}  // namespace
}  // namespace scancommit::testing
