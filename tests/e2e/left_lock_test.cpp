// Git's lock files that nobody would remove otherwise: those a Git of the pass leaves when it is
// ended by a signal or, on Windows, by a crash, and those older than the system's last boot. The
// pass removes them, says so, and the next pass commits; a lock that another Git holds stays.

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "pass_commands.h"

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
    return "Removed the lock " + logged(lock) + " that the Git of " + step + " left when it ended\n";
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
  environment.set("FAKE_GIT_" + c.key, (c.key == "STATUS" ? kChanged + "|" : "") +
                                           crashingOnce(locks));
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
  EXPECT_EQ(passes[1], (Messages{"Changes detected\n", "Changes added to index: \n",
                                 "Changes committed: \n"}))
      << shown(finished.log);
  for (const std::string& lock : locks)
    EXPECT_FALSE(fs::exists(work / lock)) << lock;
}

INSTANTIATE_TEST_SUITE_P(Steps, LeftByStepTest, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return info.param.step; });

TEST_F(LeftLockTest, ALockThereBeforeTheGitStartedStays) {
  // Another Git's index lock, there before the pass; the crashed Git leaves the branch's.
  writeFile(work / ".git/index.lock", "");
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_ADD", crashingOnce({".git/index.lock", ".git/refs/heads/main.lock"}));
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u) << shown(finished.log);
  EXPECT_EQ(passes[0], (Messages{"Changes detected\n",
                                 "Error executing doAddAll: " + kCrashText + "\n",
                                 removed(".git/refs/heads/main.lock", "doAddAll")}))
      << shown(finished.log);
  EXPECT_TRUE(fs::exists(work / ".git/index.lock"));
  EXPECT_FALSE(fs::exists(work / ".git/refs/heads/main.lock"));
}

TEST_F(LeftLockTest, AGitThatFailedByItselfLeavesNothingToRemove) {
  // A Git that ends with an error removes its own locks; one there after it is another Git's.
  auto environment = fakeEnvironment();
  environment.set("FAKE_GIT_STATUS", kChanged);
  environment.set("FAKE_GIT_ADD", "?:crash-once|u:crash-once|c:.git/index.lock|x:128");
  auto& program = start(environment);
  ASSERT_TRUE(program.waitForPasses(2)) << shown(program.log());
  auto finished = finish();

  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 1u) << shown(finished.log);
  EXPECT_EQ(passes[0], (Messages{"Changes detected\n", "Error executing doAddAll: exit status 128\n"}))
      << shown(finished.log);
  EXPECT_TRUE(fs::exists(work / ".git/index.lock"));
}

}  // namespace
}  // namespace scancommit::testing
