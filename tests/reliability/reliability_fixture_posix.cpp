// The POSIX side of the reliability fixture: the switchable client as a symbolic link, and the
// running program as /proc shows it.

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include "reliability_fixture.h"

namespace scancommit::testing {

const char* const SwitchableClient::kFileName = "git";

void SwitchableClient::pointTo(const std::filesystem::path& target) {
  const auto next = directory_ / "git.next";
  std::filesystem::remove(next);
  std::filesystem::create_symlink(target, next);
  std::filesystem::rename(next, directory_ / kFileName);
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

}  // namespace scancommit::testing
