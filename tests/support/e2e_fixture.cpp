/*
 * Locates the program and the fake client, starts the program for a test and checks the run once
 * it is stopped. The start that takes an environment packs its arguments into LaunchOptions and
 * hands them to the other start, which builds the command and keeps the run in run_. A test must
 * call start before finish, which ends the run through the virtual stopRun and applies the common
 * checks. The free functions at the end pick a finished run's messages apart and shorten logs for
 * failure output.
 */
#include "e2e_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace scancommit::testing {
namespace {

// Absolute by the rules of the system the tests run on: a cross-built test under Wine gets the
// build's paths in host form ("/work/..."), which Windows reads as relative to the current drive;
// made absolute they gain that drive ("Z:\\work\\...").
std::filesystem::path fromEnvironmentOr(const char* name, const char* fallback) {
  // A variable that is set but empty counts as unset and yields the fallback.
  if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
    return std::filesystem::absolute(value);
  return std::filesystem::absolute(fallback);
}

// SCANCOMMIT_PROGRAM_LAUNCHER: a program, and its arguments separated by blanks, that runs the
// program under test, such as an emulator for a program built for another processor
// ("qemu-aarch64 -L /usr/aarch64-linux-gnu"). The program's path is its last argument.
std::vector<std::string> launcherArguments() {
  std::vector<std::string> arguments;
  const char* launcher = std::getenv("SCANCOMMIT_PROGRAM_LAUNCHER");
  if (launcher == nullptr)
    return arguments;
  std::string_view rest = launcher;
  // Runs of blanks separate words and quotes have no special meaning, so an argument cannot
  // contain a blank. A value of blanks alone gives no arguments, which runsUnderLauncher reports
  // as no launcher.
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos)
      break;
    rest.remove_prefix(start);
    // For the last word find returns npos, which min turns into the remaining length.
    const auto end = std::min(rest.find(' '), rest.size());
    arguments.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return arguments;
}

}  // namespace

std::filesystem::path programPath() {
  return fromEnvironmentOr("SCANCOMMIT_PROGRAM", SCANCOMMIT_PROGRAM);
}

bool runsUnderLauncher() {
  return !launcherArguments().empty();
}

std::filesystem::path fakeGitPath() {
  return fromEnvironmentOr("SCANCOMMIT_FAKE_GIT", SCANCOMMIT_FAKE_GIT);
}

// Both paths derive from temp, which must therefore stay declared before them in the class. Only
// the work directory is created here.
ProgramTest::ProgramTest() : work(temp / "work"), record(temp / "record.txt") {
  std::filesystem::create_directories(work);
}

Environment ProgramTest::fakeEnvironment() const {
  Environment environment;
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
  options.environment = environment;
  options.workingDirectory = directory.string();
  if (closed.input)
    options.standardInput = StreamMode::Closed;
  if (closed.output)
    options.standardOutput = StreamMode::Closed;
  if (closed.error)
    options.standardError = StreamMode::Closed;
  return start(std::move(options));
}

ProgramRun& ProgramTest::start(LaunchOptions options) {
  // Replaces any arguments the caller set. The order is runner, launcher, program: with a runner
  // "setpriv" and a launcher "qemu-aarch64", setpriv is what gets started and the program's path
  // comes last. With neither, the front element is the program itself.
  options.arguments = runner;
  const std::vector<std::string> launcher = launcherArguments();
  options.arguments.insert(options.arguments.end(), launcher.begin(), launcher.end());
  options.arguments.push_back(programPath().string());
  options.program = options.arguments.front();
  if (options.workingDirectory.empty())
    options.workingDirectory = temp.string();
  // Takes precedence over the input mode in the options, even over Closed.
  if (inputPipe) {
    options.standardInput = StreamMode::Pipe;
    options.inputData = *inputPipe;
  }
  options.blockedSignals = blockedSignals;
  // A second start builds the new run before the previous one is destroyed, and references to the
  // previous run then dangle.
  run_ = std::make_unique<ProgramRun>(options);
  return *run_;
}

FinishedRun ProgramTest::finish() {
  FinishedRun finished = stopRun(*run_);
  expectStoppedWhileRunning(finished);
  EXPECT_EQ(parseLog(finished.log).beforeFirstEntry, "") << "text without an entry header:\n"
                                                         << shown(finished.log);
  return finished;
}

::testing::AssertionResult reportsMissingDirectory(const std::vector<std::string>& pass,
                                                   const std::string& failure) {
  if (pass.size() != 1 || !pass[0].starts_with(failure))
    return ::testing::AssertionFailure() << "not a single message starting with " << failure;
  const std::string systemText = pass[0].substr(failure.size());
  if (!kWindows)
    return systemText == "No such file or directory\n"
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << "the system text is " << systemText;
  // The first line end must also be the last character, which rules out a second line and "\r\n"
  // as well. The size check rejects a bare newline.
  if (systemText.size() < 2 || !systemText.ends_with("\n") ||
      systemText.find_first_of("\r\n") != systemText.size() - 1)
    return ::testing::AssertionFailure() << "no system text on one line: " << systemText;
  return ::testing::AssertionSuccess();
}

std::vector<std::vector<std::string>> passMessages(const FinishedRun& run) {
  std::vector<std::vector<std::string>> passes;
  // The range keeps the temporary Session alive for the whole loop, so its messages can be moved
  // out. The pass in progress when the run stopped is absent, since splitPasses drops the last
  // one.
  for (auto& pass : splitPasses(run.log).passes)
    passes.push_back(std::move(pass.messages));
  return passes;
}

void expectStoppedWhileRunning(const FinishedRun& finished) {
  EXPECT_EQ(finished.output, "") << "the program wrote to standard output";
  EXPECT_FALSE(finished.endedByItself)
      << "the program ended by itself: " << finished.status.describe() << "\n"
      << shown(finished.log);
}

std::string shown(std::string_view log) {
  constexpr std::size_t kLimit = 6000;
  // The limit counts raw bytes before escaping, so the printed text can be longer. A log of
  // exactly 6000 bytes is shown whole; the note gives the full log's size.
  if (log.size() > kLimit) {
    return printable(log.substr(0, kLimit)) + "\n... (" + std::to_string(log.size()) + " bytes)";
  }
  return printable(log);
}

}  // namespace scancommit::testing
