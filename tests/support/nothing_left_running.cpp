// The end of every test program that links the support library (compiled into each of them, so
// that its registration below is never left out of the link): nothing that the program started
// may still run. Processes killed on the way out are given the hang guard to end; whatever still
// runs after it is reported, and ended.
//
// Found are the running descendants of the test process. On POSIX the test process adopts the
// orphans among them, so that a Git whose program was killed is found too; on Windows a process
// whose parent has ended keeps that parent's id and is out of reach of this check.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "child_process.h"
#include "processes.h"

namespace scancommit::testing {
namespace {

std::vector<pid_t> runningDescendants() {
  std::vector<pid_t> found = runningChildren(currentProcessId());
  for (std::size_t next = 0; next < found.size(); ++next) {
    for (pid_t child : runningChildren(found[next]))
      found.push_back(child);
  }
  return found;
}

class NothingLeftRunning : public ::testing::Environment {
 public:
  void SetUp() override {
    EXPECT_TRUE(adoptOrphans()) << "this test process cannot adopt the orphans it leaves";
  }

  void TearDown() override {
    const auto deadline = std::chrono::steady_clock::now() + defaultWait();
    std::vector<pid_t> left = runningDescendants();
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      left = runningDescendants();
    }
    for (pid_t process : left) {
      ADD_FAILURE() << "process " << process << ", started by this test program, still runs";
      endProcess(process);
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kNothingLeftRunning =
    ::testing::AddGlobalTestEnvironment(new NothingLeftRunning);

}  // namespace
}  // namespace scancommit::testing
