// The POSIX side of the reliability fixture: the switchable client as a symbolic link, and the
// running program as /proc shows it.

#include <sstream>

#include "reliability_fixture.h"

namespace scancommit::testing {

const char* const SwitchableClient::kFileName = "git";

void SwitchableClient::pointTo(const std::filesystem::path& target) {
  const auto next = directory_ / "git.next";
  // Creating a symbolic link fails if the name exists, so one left by an interrupted swap goes
  // first.
  std::filesystem::remove(next);
  std::filesystem::create_symlink(target, next);
  std::filesystem::rename(next, directory_ / kFileName);
}

std::vector<std::string> commandLineOf(pid_t pid) {
  const std::string text = readProcessFile(pid, "cmdline");
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\0', start);
    // Each argument ends in a NUL: "git\0log\0" yields "git" and "log", with start moving 0, 4, 8.
    // Without a final NUL, substr clamps the huge length to the text's end.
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
      // The number parser skips the blanks after the six-character label and stops before the
      // unit.
      return std::stoul(line.substr(6));
    }
  }
  // Reached when no VmRSS line exists, as for a zombie process.
  return 0;
}

}  // namespace scancommit::testing
