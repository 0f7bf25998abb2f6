// Faults around the running program: a log that cannot be written, Git children killed in the
// middle of a pass, a client and a working tree that appear only later, a stale index lock, a
// grandchild that holds the output open, and an output of hundreds of megabytes. In every case
// the program keeps running, and every change is committed once the fault is gone: checked
// through the repository, not through the log.

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "reliability_fixture.h"

namespace scancommit::testing {
namespace {

class FaultTest : public ReliabilityTest {
 protected:
  bool committed(const std::string& path, const std::string& content) {
    return run().waitFor(
        [&] { return repository.status().empty() && repository.headFileContent(path) == content; });
  }

  // The program's child running `git <command> ...`, once there is one.
  pid_t waitForChild(const std::string& command) {
    pid_t found = 0;
    run().waitFor([&] {
      for (const ProcessInfo& child : childrenOf(pid())) {
        const auto arguments = commandLineOf(child.pid);
        if (arguments.size() > 1 && arguments[1] == command && child.state != 'Z') {
          found = child.pid;
          return true;
        }
      }
      return false;
    });
    return found;
  }
};

TEST_F(FaultTest, LogOnAFullDevice) {
  repository.init();
  client.useReal();
  writeFile(repository.directory() / "a.txt", "one\n");
  LaunchOptions options;
  options.environment = environment();
  options.standardError = StreamMode::File;
  options.streamFile = "/dev/full";
  start(options);
  ASSERT_TRUE(committed("a.txt", "one\n"));
  writeFile(repository.directory() / "a.txt", "two\n");
  ASSERT_TRUE(committed("a.txt", "two\n"));
  EXPECT_TRUE(run().running()) << "a failed write to the log ended the program";
  EXPECT_EQ(repository.commitCount(), 3u);
  finish();
}

struct KilledStep {
  std::string name;
  std::string variable;  // the fake's script for the step
  std::string command;   // the step's first argument
  std::string entry;     // what the pass reports
};

void PrintTo(const KilledStep& step, std::ostream* out) {
  *out << step.name;
}

class KilledChildTest : public FaultTest, public ::testing::WithParamInterface<KilledStep> {};

TEST_P(KilledChildTest, NextPassCommitsEverything) {
  const KilledStep& step = GetParam();
  repository.init();
  writeFile(repository.directory() / "a.txt", "pending\n");
  client.useFake();
  auto environment = this->environment();
  environment.set("FAKE_GIT_STATUS", "o: M a.txt\\n");
  environment.set(step.variable, "s:60000");
  start(environment);

  const pid_t child = waitForChild(step.command);
  ASSERT_NE(child, 0) << shown(run().log());
  // The real client takes over from the next invocation on; the sleeping fake dies from outside.
  client.useReal();
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_TRUE(run().waitForEntries(step.entry + " signal: Killed")) << shown(run().log());

  ASSERT_TRUE(committed("a.txt", "pending\n")) << shown(run().log());
  EXPECT_TRUE(run().running());
  finish();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledChildTest,
    ::testing::Values(
        KilledStep{"Status", "FAKE_GIT_STATUS", "status", "Error executing doStatus:"},
        KilledStep{"Add", "FAKE_GIT_ADD", "add", "Error executing doAddAll:"},
        KilledStep{"Username", "FAKE_GIT_CONFIG_USER_NAME", "config", "Error setting identity:"},
        KilledStep{"Commit", "FAKE_GIT_COMMIT", "commit", "Error executing doCommitAll:"}),
    [](const ::testing::TestParamInfo<KilledStep>& info) { return info.param.name; });

TEST_F(FaultTest, ClientAndWorkingTreeAppearLater) {
  // Nothing is there at start: no client on PATH, no directory at ROOT.
  client.remove();
  const auto root = temp / "later" / "repo";
  GitRepository later(root, gitEnvironment_);
  auto environment = this->environment();
  environment.set("ROOT", root.string());
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Error executing doStatus: " + kNotFound, 2))
      << shown(run().log());

  client.useReal();
  ASSERT_TRUE(run().waitForEntries(
      "Error executing doStatus: chdir " + root.string() + ": No such file or directory", 2))
      << shown(run().log());

  std::filesystem::create_directories(root);
  writeFile(root / "notes.txt", "kept\n");
  ASSERT_TRUE(run().waitForEntries("Error executing doStatus: exit status 128", 2))
      << shown(run().log());

  later.init(/*firstCommit=*/false);
  ASSERT_TRUE(run().waitFor([&] {
    return later.status().empty() && later.headFileContent("notes.txt") == "kept\n";
  })) << shown(run().log());
  writeFile(root / "notes.txt", "more\n");
  ASSERT_TRUE(run().waitFor([&] {
    return later.status().empty() && later.headFileContent("notes.txt") == "more\n";
  })) << shown(run().log());
  EXPECT_EQ(later.commitCount(), 2u);
  finish();
}

TEST_F(FaultTest, StaleIndexLockIsReportedEveryPassAndNothingIsLost) {
  repository.init();
  client.useReal();
  const auto lock = repository.directory() / ".git" / "index.lock";
  writeFile(lock, "");
  writeFile(repository.directory() / "a.txt", "first\n");
  start(environment());
  ASSERT_TRUE(run().waitForEntries("Error executing doAddAll: exit status 128", 3))
      << shown(run().log());
  // Changes go on while the lock is there.
  writeFile(repository.directory() / "a.txt", "second\n");
  writeFile(repository.directory() / "b.txt", "new\n");
  ASSERT_TRUE(waitForMorePasses(3));
  EXPECT_EQ(repository.commitCount(), 1u);

  std::filesystem::remove(lock);
  ASSERT_TRUE(committed("a.txt", "second\n")) << shown(run().log());
  EXPECT_EQ(repository.headFileContent("b.txt"), "new\n");
  EXPECT_EQ(repository.commitCount(), 2u);

  // Every pass while the lock was there failed at staging and went no further.
  const auto finished = finish();
  for (const auto& pass : passMessages(finished)) {
    if (pass.size() == 2 && pass[1].starts_with("Error executing doAddAll:")) {
      EXPECT_EQ(pass[0], "Changes detected\n");
    }
  }
}

TEST_F(FaultTest, PassWaitsForAGrandchildThatHoldsTheOutputThenGoesOn) {
  repository.init();
  writeFile(repository.directory() / "a.txt", "pending\n");
  client.useFake();
  auto environment = this->environment();
  environment.set("FAKE_GIT_STATUS", "o: M a.txt\\n");
  environment.set("FAKE_GIT_ADD", "o:staged\\n|g:1500:late\\n");
  start(environment);
  ASSERT_TRUE(run().waitForEntries("Changes committed:")) << shown(run().log());

  const auto entries = parseLog(run().log()).entries;
  std::size_t detected = 0;
  while (detected < entries.size() && entries[detected].message != "Changes detected\n") {
    ++detected;
  }
  ASSERT_LT(detected + 2, entries.size()) << shown(run().log());
  // The grandchild's late output is part of the capture: the pass read until it was gone.
  EXPECT_EQ(entries[detected + 1].message, "Changes added to index: staged\nlate\n\n");
  // The grandchild sleeps 1.5 s after its parent ended; the margin is for the wall clock of the
  // log against the monotonic clock of the sleep.
  EXPECT_GE(microsecondsBetween(entries[detected], entries[detected + 1]), 1'400'000)
      << "the pass did not wait for the grandchild";

  client.useReal();
  ASSERT_TRUE(committed("a.txt", "pending\n")) << shown(run().log());
  finish();
}

TEST_F(FaultTest, HugeBinaryOutputIsLoggedByteForByte) {
  // 200 MiB cycling through all 256 byte values: NUL bytes, line feeds and invalid UTF-8 included.
  constexpr std::size_t kBytes = 200u << 20;
  std::filesystem::create_directories(repository.directory());
  client.useFake();
  auto environment = this->environment();
  environment.set("FAKE_GIT_STATUS", "o: M a.txt\\n");
  environment.set("FAKE_GIT_COMMIT", "b:" + std::to_string(kBytes));
  start(environment);

  EntryCounter announcements{std::string(kPassAnnouncement)};
  // A hang guard: the 200 MiB take seconds to pass through two pipes, a minute on a machine ten
  // times slower; expiry means the pass hung.
  ASSERT_TRUE(run().waitUntil([&](std::string_view log) { return announcements.update(log) >= 2; },
                              5 * defaultWait()))
      << "hung: no second pass; " << run().log().size() << " bytes of log";

  const std::string& log = run().log();
  const std::string label = "Changes committed: ";
  const auto labelAt = log.find(label);
  ASSERT_NE(labelAt, std::string::npos);
  const auto payloadAt = labelAt + label.size();
  // The payload runs up to the entry's own line end, right before the next pass's header.
  auto next = log.find(std::string(kPassAnnouncement), payloadAt + kBytes);
  ASSERT_NE(next, std::string::npos);
  next -= kHeaderSize;
  ASSERT_EQ(log[next - 1], '\n');
  const std::string_view payload(log.data() + payloadAt, next - 1 - payloadAt);
  ASSERT_EQ(payload.size(), kBytes);

  std::string cycle;
  for (int i = 0; i < 256; ++i) {
    cycle += static_cast<char>(i);
  }
  Fnv1a expected;
  for (std::size_t done = 0; done < kBytes; done += cycle.size()) {
    expected.add(cycle);
  }
  Fnv1a logged;
  logged.add(payload);
  EXPECT_EQ(logged.value(), expected.value()) << "the capture came out changed";
  finish();
}

}  // namespace
}  // namespace scancommit::testing
