// Starting a child on POSIX when a step of it fails: every step of preparing the child stops the
// start with the system's text and runs nothing; a failed read or wait is reported as such, not
// as an exit code.

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "subprocess.h"
#include "subprocess_posix.h"
#include "temp_dir.h"

namespace scancommit::platform {
namespace {

using scancommit::testing::TempDir;

// The user an unprivileged check runs as, when the tests run as the superuser.
constexpr uid_t kUnprivileged = 65534;

// Whether `check` holds when run in a child process that has given up the superuser's rights for
// kUnprivileged's.
template <typename Check>
bool asUnprivilegedUser(Check check) {
  const pid_t child = ::fork();
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivileged) == 0 &&
                         ::setuid(kUnprivileged) == 0;
    ::_exit(!dropped ? 2 : check() ? 0 : 1);
  }
  int status = 0;
  EXPECT_GT(child, 0);
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not give up the rights";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that leaves a mark in its working directory, so that a test can tell whether it ran.
const std::vector<std::string> kLeavesAMark = {"sh", "-c", "echo ran > mark; echo out; exit 3"};

class ChildStartTest : public ::testing::Test {
 protected:
  void TearDown() override { injectChildFault(std::nullopt); }

  ChildRun runInTemp(const std::vector<std::string>& arguments) {
    return runChild("/bin/sh", arguments, temp.string());
  }
  bool marked() const { return std::filesystem::exists(temp / "mark"); }

  TempDir temp;
};

struct StepCase {
  const char* name;
  ChildStep step;
};

TEST_F(ChildStartTest, EveryPreparationStepThatFailsStopsTheStart) {
  const std::vector<StepCase> steps = {
      {"CreatePipe", ChildStep::CreatePipe},
      {"FileActionsInit", ChildStep::FileActionsInit},
      {"OpenNullInput", ChildStep::OpenNullInput},
      {"DupOutput", ChildStep::DupOutput},
      {"DupError", ChildStep::DupError},
      {"ChangeDirectory", ChildStep::ChangeDirectory},
      {"AttributesInit", ChildStep::AttributesInit},
      {"DefaultSignals", ChildStep::DefaultSignals},
      {"SignalMask", ChildStep::SignalMask},
      {"Flags", ChildStep::Flags},
  };
  ASSERT_EQ(steps.size() + 1, static_cast<std::size_t>(kChildStepCount))
      << "a step of starting a child has no case here";
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    injectChildFault(InjectedFault{step, ENOMEM});
    const ChildRun run = runInTemp(kLeavesAMark);
    ASSERT_TRUE(run.startFailure.has_value());
    EXPECT_EQ(run.startFailure->step, StartFailure::Step::Create);
    EXPECT_EQ(run.startFailure->systemText, ::strerror(ENOMEM));
    EXPECT_TRUE(run.output.empty());
    EXPECT_FALSE(marked()) << "the child ran although its start failed";
  }
  // Each fault was used up by its run: the next start succeeds, in the working directory.
  const ChildRun run = runInTemp(kLeavesAMark);
  ASSERT_FALSE(run.startFailure.has_value()) << run.startFailure->systemText;
  EXPECT_FALSE(run.runFailure.has_value());
  EXPECT_EQ(run.output.str(), "out\n");
  EXPECT_EQ(run.end.exitCode, 3u);
  EXPECT_TRUE(marked());
}

TEST_F(ChildStartTest, WorkingDirectoryThatIsAFile) {
  scancommit::testing::writeFile(temp / "file", "no directory\n");
  const ChildRun run = runChild("/bin/sh", kLeavesAMark, (temp / "file").string());
  ASSERT_TRUE(run.startFailure.has_value());
  EXPECT_EQ(run.startFailure->step, StartFailure::Step::WorkingDirectory);
  EXPECT_EQ(run.startFailure->systemText, ::strerror(ENOTDIR));
}

// Another user's directory that others may read but not search (mode 0704) can be examined and
// listed but not entered: the child's chdir fails, and that must read as the directory's fault,
// not as a client that cannot be run.
TEST_F(ChildStartTest, WorkingDirectoryThatMayNotBeEntered) {
  const std::filesystem::path closed = temp / "closed";
  std::filesystem::create_directory(closed);
  const auto refused = [&] {
    const ChildRun run = runChild("/bin/sh", kLeavesAMark, closed.string());
    return run.startFailure.has_value() &&
           run.startFailure->step == StartFailure::Step::WorkingDirectory &&
           run.startFailure->systemText == ::strerror(EACCES) && run.output.empty();
  };
  if (::geteuid() == 0) {
    // The superuser enters every directory: the directory stays the superuser's, and an
    // unprivileged user tries it.
    ASSERT_EQ(::chmod(temp.string().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(closed.c_str(), 0704), 0);
    EXPECT_TRUE(asUnprivilegedUser(refused));
  } else {
    // Its owner may not enter a directory without the owner's search permission either.
    ASSERT_EQ(::chmod(closed.c_str(), 0600), 0);
    EXPECT_TRUE(refused());
    ASSERT_EQ(::chmod(closed.c_str(), 0700), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(closed / "mark"));
}

TEST_F(ChildStartTest, FailedReadEndsTheChildInsteadOfWaitingForEver) {
  // A child that writes without end: unless the read end is closed before the wait, it blocks on
  // the full pipe and the wait never returns.
  injectChildFault(InjectedFault{ChildStep::ReadOutput, EIO});
  const ChildRun run = runInTemp({"sh", "-c", "while :; do echo more; done"});
  ASSERT_FALSE(run.startFailure.has_value());
  ASSERT_TRUE(run.runFailure.has_value());
  EXPECT_EQ(run.runFailure->step, RunFailure::Step::ReadOutput);
  EXPECT_EQ(run.runFailure->systemText, ::strerror(EIO));
}

// Saves the action of a signal and puts it back.
class SavedSignal {
 public:
  explicit SavedSignal(int signal) : signal_(signal) { ::sigaction(signal, nullptr, &saved_); }
  ~SavedSignal() { ::sigaction(signal_, &saved_, nullptr); }
  SavedSignal(const SavedSignal&) = delete;
  SavedSignal& operator=(const SavedSignal&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

TEST_F(ChildStartTest, FailedWaitIsReportedNotTakenForAnExitCode) {
  // With SIGCHLD ignored the system reaps the child itself, and waiting for it fails.
  const SavedSignal savedChild(SIGCHLD);
  ::signal(SIGCHLD, SIG_IGN);
  const ChildRun run = runInTemp(kLeavesAMark);
  ASSERT_FALSE(run.startFailure.has_value());
  ASSERT_TRUE(run.runFailure.has_value());
  EXPECT_EQ(run.runFailure->step, RunFailure::Step::Wait);
  EXPECT_EQ(run.runFailure->systemText, ::strerror(ECHILD));
  EXPECT_EQ(run.output.str(), "out\n") << "the output read before the wait is kept";
}

TEST_F(ChildStartTest, ExitCodesReadableWhenSigchldWasLeftIgnored) {
  const SavedSignal savedChild(SIGCHLD);
  const SavedSignal savedPipe(SIGPIPE);
  ::signal(SIGCHLD, SIG_IGN);
  prepareProcess();
  const ChildRun run = runInTemp(kLeavesAMark);
  ASSERT_FALSE(run.runFailure.has_value()) << run.runFailure->systemText;
  EXPECT_EQ(run.end.exitCode, 3u);
}

TEST_F(ChildStartTest, OnlyAChildEndedByASignalEndedAbnormally) {
  const ChildRun killed = runInTemp({"sh", "-c", "kill -BUS $$"});
  ASSERT_FALSE(killed.runFailure.has_value()) << killed.runFailure->systemText;
  EXPECT_FALSE(killed.end.exited);
  EXPECT_EQ(killed.end.signalDescription, ::strsignal(SIGBUS));
  EXPECT_TRUE(killed.end.abnormal);
  for (const char* code : {"0", "1", "128", "255"}) {
    const ChildRun exited = runInTemp({"sh", "-c", std::string("exit ") + code});
    ASSERT_FALSE(exited.runFailure.has_value()) << exited.runFailure->systemText;
    EXPECT_TRUE(exited.end.exited) << code;
    EXPECT_FALSE(exited.end.abnormal) << code;
  }
}

// Whether a file of each mode is a candidate for running, judged as exec would judge it: for
// its owner the owner's execute bit alone decides; the superuser may run it with any execute bit.
struct ModeCase {
  const char* name;
  mode_t mode;
  bool forItsOwner;
  bool forTheSuperuser;
};

const std::vector<ModeCase> kModeCases = {
    {"EveryoneMayExecute", 0755, true, true},
    {"OnlyTheOwnerMayExecute", 0700, true, true},
    {"GroupAndOthersButNotTheOwner", 0655, false, true},
    {"OnlyOthers", 0641, false, true},
    {"NobodyMayExecute", 0644, false, false},
};

// Probes `path` in a child process that has given up the superuser's rights for kUnprivileged's.
bool candidateForUnprivilegedOwner(const std::string& path) {
  return asUnprivilegedUser([&] { return probeExecutable(path).has_value(); });
}

TEST(ProbeExecutable, CandidateWhenThisProcessMayExecuteIt) {
  const scancommit::testing::TempDir temp;
  const bool superuser = ::geteuid() == 0;
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.name);
    const std::string path = (temp / c.name).string();
    scancommit::testing::writeFile(path, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    EXPECT_EQ(probeExecutable(path).has_value(), superuser ? c.forTheSuperuser : c.forItsOwner);
    if (superuser) {
      // The owner's case too: the file and its directory handed to an unprivileged user.
      ASSERT_EQ(::chown(temp.string().c_str(), kUnprivileged, kUnprivileged), 0);
      ASSERT_EQ(::chown(path.c_str(), kUnprivileged, kUnprivileged), 0);
      ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
      EXPECT_EQ(candidateForUnprivilegedOwner(path), c.forItsOwner);
    }
  }
}

}  // namespace
}  // namespace scancommit::platform
