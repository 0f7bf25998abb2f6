#include "reliability_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace scancommit::testing {

SwitchableClient::SwitchableClient(std::filesystem::path directory)
    : directory_(std::move(directory)) {
  std::filesystem::create_directories(directory_);
}

void SwitchableClient::pointTo(const std::filesystem::path& target) {
  const auto next = directory_ / "git.next";
  std::filesystem::remove(next);
  std::filesystem::create_symlink(target, next);
  std::filesystem::rename(next, directory_ / "git");
}

void SwitchableClient::useReal() {
  pointTo(findRealGit());
}

void SwitchableClient::useFake() {
  pointTo(std::filesystem::absolute(fakeGitPath()));
}

void SwitchableClient::remove() {
  std::filesystem::remove(directory_ / "git");
}

std::string readProcessFile(pid_t pid, const char* name) {
  // Plain reads: a stream would throw once the process goes away in the middle.
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return got < 0 ? std::string() : text;
}

namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and parentheses.
bool readStat(pid_t pid, ProcessInfo& info) {
  const std::string text = readProcessFile(pid, "stat");
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return false;
  }
  std::istringstream rest(text.substr(close + 1));
  long parent = 0;
  rest >> info.state >> parent;
  info.pid = pid;
  info.parent = static_cast<pid_t>(parent);
  return static_cast<bool>(rest);
}

}  // namespace

std::vector<ProcessInfo> childrenOf(pid_t parent) {
  std::vector<ProcessInfo> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    ProcessInfo info;
    if (readStat(static_cast<pid_t>(std::stol(name)), info) && info.parent == parent) {
      children.push_back(info);
    }
  }
  return children;
}

std::vector<std::string> commandLineOf(pid_t pid) {
  const std::string text = readProcessFile(pid, "cmdline");
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\0', start);
    arguments.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return arguments;
}

pid_t findProgram(const std::filesystem::path& program) {
  const auto wanted = std::filesystem::canonical(program);
  for (const ProcessInfo& child : childrenOf(::getpid())) {
    std::error_code error;
    const auto exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(child.pid) + "/exe", error);
    if (!error && exe == wanted) {
      return child.pid;
    }
  }
  return 0;
}

std::size_t openDescriptors(pid_t pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    ++count;
  }
  return count;
}

std::size_t residentKiB(pid_t pid) {
  std::istringstream file(readProcessFile(pid, "status"));
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::stoul(line.substr(6));
    }
  }
  return 0;
}

std::size_t EntryCounter::update(std::string_view log) {
  for (;;) {
    const auto lineEnd = log.find('\n', scanned_);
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
  if (findRealGit().empty()) {
    GTEST_SKIP() << "no git on PATH";
  }
}

Environment ReliabilityTest::environment() const {
  Environment environment = gitEnvironment_;
  environment.set("PATH", client.directory().string());
  environment.set("ROOT", repository.directory().string());
  environment.set("SCAN_INTERVAL", "0");
  environment.set("FAKE_GIT_RECORD", record.string());
  return environment;
}

ProgramRun& ReliabilityTest::launch(const Environment& environment, StreamMode error,
                                    std::string errorFile) {
  LaunchOptions launchOptions;
  launchOptions.environment = environment;
  launchOptions.standardError = error;
  launchOptions.streamFile = std::move(errorFile);
  return launch(std::move(launchOptions));
}

ProgramRun& ReliabilityTest::launch(LaunchOptions launchOptions) {
  launchOptions.program = programPath().string();
  launchOptions.arguments = {launchOptions.program};
  launchOptions.workingDirectory = temp.string();
  program_ = std::make_unique<ProgramRun>(launchOptions);
  pid_ = findProgram(launchOptions.program);
  EXPECT_NE(pid_, 0) << "the program's process was not found";
  return *program_;
}

FinishedRun ReliabilityTest::stop() {
  FinishedRun finished = program_->stop();
  expectStoppedWhileRunning(finished);
  return finished;
}

bool ReliabilityTest::waitFor(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) {
      return true;
    }
    // Keeps reading the log, so that the program never blocks on a full pipe.
    program().waitUntil([](std::string_view) { return false; }, std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

bool ReliabilityTest::waitForMorePasses(std::size_t count, std::chrono::milliseconds timeout) {
  const std::size_t wanted = countEntries(program().log(), kPassAnnouncement) + count;
  return program().waitForEntries(std::string(kPassAnnouncement), wanted, timeout);
}

}  // namespace scancommit::testing
