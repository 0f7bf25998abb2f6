/*
 * Runs the program under test as a child process and turns its log into values a test can compare.
 * A test passes an environment to start(), waits on the returned run, then calls finish(), which
 * stops it and checks its output, ending and log. run_ carries the process between the two, so
 * finish() needs a start() before it.
 */
#include "e2e_fixture.h"

#include <cstdlib>

namespace scancommit::testing {
namespace {

// Absolute by the rules of the system the tests run on: a cross-built test under Wine gets the
// build's paths in host form ("/work/..."), which Windows reads as relative to the current drive;
// made absolute they gain that drive ("Z:\\work\\...").
std::filesystem::path fromEnvironmentOr(const char* name, const char* fallback) {
  // A variable set to the empty string counts as unset.
  if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
    return std::filesystem::absolute(value);
  return std::filesystem::absolute(fallback);
}

}  // namespace

std::filesystem::path programPath() {
  return fromEnvironmentOr("SCANCOMMIT_PROGRAM", SCANCOMMIT_PROGRAM);
}

std::filesystem::path fakeGitPath() {
  return fromEnvironmentOr("SCANCOMMIT_FAKE_GIT", SCANCOMMIT_FAKE_GIT);
}

ProgramTest::ProgramTest() : work(temp / "work"), record(temp / "record.txt") {
  std::filesystem::create_directories(work);
}

Environment ProgramTest::fakeEnvironment() const {
  Environment environment;
  // PATH holds only the fake client's directory, so a Git installed elsewhere is not found through
  // it.
  environment.set("PATH", fakeGitPath().parent_path().string());
  environment.set("ROOT", work.string());
  environment.set("SCAN_INTERVAL", "0");
  environment.set("TZ", "UTC");
  environment.set("FAKE_GIT_RECORD", record.string());
  return environment;
}

ProgramRun& ProgramTest::start(const Environment& environment,
                               const std::filesystem::path& directory, ClosedStreams closed) {
  LaunchOptions options;
  options.program = programPath().string();
  options.arguments = {options.program};
  options.environment = environment;
  // An empty directory selects temp, the parent of work, so by default the program starts outside
  // work.
  options.workingDirectory = directory.empty() ? temp.string() : directory.string();
  if (closed.input)
    options.standardInput = StreamMode::Closed;
  if (closed.output)
    options.standardOutput = StreamMode::Closed;
  if (closed.error)
    options.standardError = StreamMode::Closed;
  // A second start() destroys the earlier ProgramRun, so references returned before become
  // invalid.
  run_ = std::make_unique<ProgramRun>(options);
  return *run_;
}

FinishedRun ProgramTest::finish() {
  FinishedRun finished = run_->stop();
  EXPECT_EQ(finished.output, "") << "the program wrote to standard output";
  EXPECT_FALSE(finished.endedByItself)
      << "the program ended by itself: " << finished.status.describe() << "\n"
      << shown(finished.log);
  EXPECT_EQ(parseLog(finished.log).beforeFirstEntry, "") << "text without an entry header:\n"
                                                         << shown(finished.log);
  return finished;
}

std::vector<std::vector<std::string>> passMessages(const FinishedRun& run) {
  std::vector<std::vector<std::string>> passes;
  // Start-up messages are left out; the split log is a temporary, so its messages can be moved.
  for (auto& pass : splitPasses(run.log).passes)
    passes.push_back(std::move(pass.messages));
  return passes;
}

std::string shown(std::string_view log) {
  constexpr std::size_t kLimit = 6000;
  if (log.size() > kLimit) {
    // The cut counts raw bytes, before printable(): a log of 7000 bytes shows its first 6000, then
    // "... (7000 bytes)".
    return printable(log.substr(0, kLimit)) + "\n... (" + std::to_string(log.size()) + " bytes)";
  }
  return printable(log);
}

}  // namespace scancommit::testing
