// The processes as /proc shows them.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <sstream>
#include <system_error>

#include "processes.h"

namespace scancommit::testing {
namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and parentheses.
bool readStat(pid_t pid, ProcessInfo& info) {
  const std::string text = readProcessFile(pid, "stat");
  // The last ')' ends the command name even when the name holds one: in "42 (a) b) S 7 ..." the
  // text after it is " S 7 ...", giving state S and parent 7.
  const auto close = text.rfind(')');
  if (close == std::string::npos) {
    return false;
  }
  std::istringstream rest(text.substr(close + 1));
  long parent = 0;
  rest >> info.state >> parent;
  info.pid = pid;
  info.parent = static_cast<pid_t>(parent);
  // False when the state or the parent could not be read, so callers must test the result before
  // using info.
  return static_cast<bool>(rest);
}

}  // namespace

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
  // Files under /proc report no useful size, so reading goes on until read() returns 0.
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // A read error discards what was already collected, so callers never parse a truncated text.
  return got < 0 ? std::string() : text;
}

std::vector<ProcessInfo> childrenOf(pid_t parent) {
  std::vector<ProcessInfo> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    ProcessInfo info;
    // A process may end between the listing and this read; its text is then empty, readStat()
    // fails, and it is left out.
    if (readStat(static_cast<pid_t>(std::stol(name)), info) && info.parent == parent) {
      children.push_back(info);
    }
  }
  return children;
}

std::vector<pid_t> childrenNamed(pid_t parent, const std::filesystem::path& name) {
  std::vector<pid_t> ids;
  for (const ProcessInfo& child : childrenOf(parent)) {
    std::error_code error;
    const auto program =
        std::filesystem::read_symlink("/proc/" + std::to_string(child.pid) + "/exe", error);
    // The exe link cannot be read for a process that has ended but is not yet collected, so such a
    // child is left out even when no name is given.
    if (!error && (name.empty() || program.filename() == name))
      ids.push_back(child.pid);
  }
  return ids;
}

std::vector<pid_t> runningChildren(pid_t parent) {
  std::vector<pid_t> running;
  for (const ProcessInfo& child : childrenOf(parent)) {
    // An ended child stays listed under /proc until its parent collects it, so the state has to be
    // looked at.
    if (child.state != 'Z' && child.state != 'X')
      running.push_back(child.pid);
  }
  return running;
}

bool isRunning(pid_t pid) {
  ProcessInfo info;
  return readStat(pid, info) && info.state != 'Z' && info.state != 'X';
}

void endProcess(pid_t pid) {
  ::kill(pid, SIGKILL);
}

pid_t currentProcessId() {
  return ::getpid();
}

// The setting belongs to the calling process and affects only orphans made after it, so call it
// before starting children.
bool adoptOrphans() {
  return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

}  // namespace scancommit::testing
