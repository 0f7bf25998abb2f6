// A thousand passes back to back, each finding changes and running all five Git invocations:
// the program's descriptors, memory and children must not grow with the number of passes.

#include <algorithm>
#include <chrono>
#include <string>

#include "reliability_fixture.h"

namespace scancommit::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LongRunTest : public ReliabilityTest {};

TEST_F(LongRunTest, AThousandPassesLeaveNoDescriptorsMemoryOrChildrenBehind) {
  // A sanitized build starts every child (the fake client is sanitized too) several times slower.
  // Enough passes to tell a leak of a descriptor, a child or a few hundred bytes a pass; each is
  // awaited, however long the machine takes for them.
  constexpr std::size_t kWarmUp = kSanitized ? 50 : 300;
  constexpr std::size_t kPasses = kSanitized ? 150 : 1000;

  std::filesystem::create_directories(repository.directory());
  client.useFake();
  auto environment = this->environment();
  // Recording every invocation would halve the number of passes; children's descriptors are
  // checked elsewhere.
  environment.unset("FAKE_GIT_RECORD");
  environment.set("FAKE_GIT_STATUS", "o: M a.txt\\n");
  environment.set("FAKE_GIT_ADD", "o:added a.txt\\n");
  environment.set("FAKE_GIT_COMMIT", "o:[main 1a2b3c4] Update\\n 1 file changed\\n|e:warning\\n");
  start(environment);

  EntryCounter passes{std::string(kPassAnnouncement)};
  std::size_t mostChildren = 0;
  // Descriptors change within a pass (the capture pipe); between passes only a leak moves them.
  // The fewest seen over a stretch of the run is the between-passes count.
  std::size_t fewestDescriptors = SIZE_MAX;
  std::size_t samples = 0;
  auto sample = [&] {
    ++samples;
    mostChildren = std::max(mostChildren, childrenOf(pid()).size());
    fewestDescriptors = std::min(fewestDescriptors, openDescriptors(pid()));
  };
  // Samples the program until `count` passes have been announced. The only limit is the hang
  // guard: a stretch of defaultWait without a new pass, which a correct program on the slowest
  // machine never comes near (a pass takes milliseconds); its expiry means the program hung.
  auto runUntil = [&](std::size_t count) {
    std::size_t seen = passes.count();
    auto lastProgress = Clock::now();
    while (passes.update(run().log()) < count && run().running()) {
      if (passes.count() != seen) {
        seen = passes.count();
        lastProgress = Clock::now();
      } else if (Clock::now() - lastProgress > defaultWait()) {
        ADD_FAILURE() << "hung: no pass for " << defaultWait().count() << " ms after " << seen
                      << " passes";
        return false;
      }
      // A sample scans all of /proc; leaked descriptors and children pile up, so a few samples a
      // second see them, and leave the machine to the program.
      run().pause(100ms);
      sample();
    }
    return passes.count() >= count;
  };

  ASSERT_TRUE(runUntil(kWarmUp)) << passes.count() << " passes";
  const std::size_t descriptors = fewestDescriptors;
  const std::size_t resident = residentKiB(pid());

  ASSERT_TRUE(runUntil(kPasses)) << passes.count() << " passes";
  // The last stretch, sampled afresh: twenty samples, however many passes go by meanwhile (on a
  // busy machine twenty passes went by within one or two samples, each of which may fall inside a
  // pass).
  fewestDescriptors = SIZE_MAX;
  const std::size_t sampledBefore = samples;
  while (samples < sampledBefore + 20) {
    ASSERT_TRUE(runUntil(passes.count() + 1)) << passes.count() << " passes";
  }
  ASSERT_TRUE(run().running());
  // A pass holds the capture pipe for most of its time, so a slow host may show it in every
  // sample of the last stretch; anything beyond that one is a leak.
  EXPECT_LE(fewestDescriptors, descriptors + 1) << "descriptors grew";
  // One child at a time, reaped before the next: never a second one, finished or not.
  EXPECT_LE(mostChildren, 1u) << "children accumulate (zombies)";
  const std::size_t residentAtEnd = residentKiB(pid());
  if (!kSanitized) {
    EXPECT_LE(residentAtEnd, resident + 512)
        << "resident memory grew from " << resident << " KiB to " << residentAtEnd << " KiB";
  }
  std::printf(
      "%zu passes; %zu descriptors after %zu passes, %zu at end; %zu KiB resident after %zu "
      "passes, %zu KiB at end\n",
      passes.count(), descriptors, kWarmUp, fewestDescriptors, resident, kWarmUp, residentAtEnd);

  const auto finished = finish();
  // Every complete pass ran all five steps and reported the commit.
  const auto all = passMessages(finished);
  ASSERT_GE(all.size(), kPasses);
  for (const auto& pass : all) {
    ASSERT_EQ(pass.size(), 3u);
    ASSERT_EQ(pass[2], "Changes committed: [main 1a2b3c4] Update\n 1 file changed\nwarning\n\n");
  }
}

}  // namespace
}  // namespace scancommit::testing
