/*
 * Sets up what a test swaps and observes: a directory that holds the Git client under test, and an
 * environment whose PATH is that directory. The client directory starts without a client, so a
 * test calls useReal or useFake before the program needs one. Waiting for passes counts log
 * entries relative to those already there.
 */
#include "reliability_fixture.h"

namespace scancommit::testing {

SwitchableClient::SwitchableClient(std::filesystem::path directory)
    : directory_(std::move(directory)) {
  std::filesystem::create_directories(directory_);
}

void SwitchableClient::useReal() {
  pointTo(findRealGit());
}

void SwitchableClient::useFake() {
  // Absolute because a relative symbolic link target would be resolved from the link's own
  // directory.
  pointTo(std::filesystem::absolute(fakeGitPath()));
}

void SwitchableClient::remove() {
  std::filesystem::remove(directory_ / kFileName);
}

std::size_t EntryCounter::update(std::string_view log) {
  for (;;) {
    const auto lineEnd = log.find('\n', scanned_);
    // An unfinished last line stays unscanned until its newline arrives: for "a\nbc", scanned_
    // stops at 2.
    if (lineEnd == std::string_view::npos) {
      return count_;
    }
    const std::string_view line = log.substr(scanned_, lineEnd + 1 - scanned_);
    if (startsWithHeader(line) && line.substr(kHeaderSize).starts_with(prefix_)) {
      ++count_;
    }
    scanned_ = lineEnd + 1;
  }
}

ReliabilityTest::ReliabilityTest()
    : gitEnvironment_(gitEnvironment(temp / "home", temp.path())),
      repository(temp / "repo", gitEnvironment_),
      client(temp / "bin") {
  std::filesystem::create_directories(temp / "home");
}

void ReliabilityTest::SetUp() {
  requireRealGit();
}

Environment ReliabilityTest::environment() const {
  Environment environment = gitEnvironment_;
  environment.set("PATH", client.directory().string());
  environment.set("ROOT", repository.directory().string());
  environment.set("SCAN_INTERVAL", "0");
  environment.set("FAKE_GIT_RECORD", record.string());
  return environment;
}

bool ReliabilityTest::waitForMorePasses(std::size_t count, std::chrono::milliseconds timeout) {
  // The wait takes a total, so 3 passes already logged and a count of 2 wait for 5.
  const std::size_t wanted = countEntries(run().log(), kPassAnnouncement) + count;
  return run().waitForEntries(std::string(kPassAnnouncement), wanted, timeout);
}

}  // namespace scancommit::testing
