/*
 * Carries out the fake client's actions and probes with direct POSIX calls. Output goes through
 * writeAll straight to the descriptor, so no buffered bytes are lost when the process is killed or
 * leaves through _exit. The probes report the state this process inherited; only the one for
 * standard input may change something, as it can take a byte. A lingering child is a fork that
 * carries on inside startLingeringChild, so it needs no entry of its own at program start.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "script.h"
#include "system.h"

namespace fakegit::sys {
namespace {

std::string joinNumbers(const std::vector<int>& numbers) {
  std::string out;
  for (int n : numbers) {
    if (!out.empty())
      out += ',';
    out += std::to_string(n);
  }
  return out;
}

// A write may take only part of the bytes or be interrupted by a signal, so this goes on until
// nothing is left. Returns 0 then, and -1 on failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return -1;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Names stand without "SIG", which killSelf strips. A signal not listed here can still be given by
// number.
const std::pair<const char*, int> kSignals[] = {
    {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"ILL", SIGILL},   {"ABRT", SIGABRT},
    {"BUS", SIGBUS},   {"FPE", SIGFPE},   {"KILL", SIGKILL}, {"USR1", SIGUSR1}, {"SEGV", SIGSEGV},
    {"USR2", SIGUSR2}, {"PIPE", SIGPIPE}, {"ALRM", SIGALRM}, {"TERM", SIGTERM},
};

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
  return {argv, argv + argc};
}

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  // A variable set to nothing is still set and gives an empty string, not nullopt.
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

void write(Stream stream, std::string_view bytes) {
  writeAll(stream == Stream::Output ? 1 : 2, bytes);
}

void sleepMilliseconds(std::uint64_t milliseconds) {
  // 1500 ms become 1 s and 500000000 ns; the second field must stay below one billion.
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted sleep leaves the rest in `remaining`, so the next round does not start over.
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void exitWith(std::uint64_t code) {
  ::_exit(static_cast<int>(code));
}

bool killSelf(const std::string& name) {
  int number = 0;
  // "15", "TERM" and "SIGTERM" all lead to the same signal.
  if (auto n = parseNumber(name)) {
    number = static_cast<int>(*n);
  } else {
    std::string_view bare = name;
    if (bare.starts_with("SIG"))
      bare.remove_prefix(3);
    for (const auto& [signalName, signal] : kSignals) {
      if (bare == signalName)
        number = signal;
    }
  }
  // Zero is left over from an unknown name. To kill it would be a mere check that the process
  // exists, and the wait at the end would never finish.
  if (number <= 0 || number >= NSIG)
    return false;
  // No core file in the working tree, whatever the signal.
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // The signal may have been inherited as ignored or blocked. Restoring the default action and
  // unblocking it lets the signal take effect.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::kill(::getpid(), number);
  // Keeps control from ever falling back into the script.
  for (;;)
    ::pause();
}

std::string currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // Only ERANGE means that the buffer is too small; another error is reported in place of the
    // path.
    if (errno != ERANGE)
      return std::string("?").append(::strerror(errno));
    buffer.resize(buffer.size() * 2);
  }
  // Going through c_str drops the unused zero bytes behind the path.
  return buffer.c_str();
}

std::string standardInputState() {
  pollfd probe{0, POLLIN, 0};
  // A timeout of zero asks without waiting, so an open but silent pipe cannot hang the client.
  int ready = ::poll(&probe, 1, 0);
  if (ready < 0)
    return "error";
  if (ready == 1 && (probe.revents & POLLNVAL))
    return "closed";
  if (ready == 0)
    return "pending";
  char byte;
  ssize_t n;
  // Poll also reports end of input as ready, so only a read tells it from data. The byte read is
  // gone from the input.
  do {
    n = ::read(0, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 0)
    return "eof";
  return n > 0 ? "data" : "error";
}

std::string openDescriptors() {
  long limit = ::sysconf(_SC_OPEN_MAX);
  // The limit may be undetermined, given as -1, or huge; the cap bounds the number of probes.
  if (limit < 0 || limit > 65536)
    limit = 65536;
  std::vector<int> open;
  for (int fd = 3; fd < limit; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1)
      open.push_back(fd);
  }
  return joinNumbers(open);
}

std::string ignoredSignals() {
  std::vector<int> ignored;
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    // A null new action only queries. With SA_SIGINFO the handler is held in the other field, so
    // sa_handler must not be judged then.
    if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_IGN) {
      ignored.push_back(signal);
    }
  }
  return joinNumbers(ignored);
}

std::string blockedSignals() {
  sigset_t mask;
  sigemptyset(&mask);
  ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  std::vector<int> blocked;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&mask, signal) == 1)
      blocked.push_back(signal);
  }
  return joinNumbers(blocked);
}

bool appendToFile(const std::string& path, std::string_view bytes) {
  // O_APPEND puts each write at the current end, so several clients can share one record file
  // without overwriting each other.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  bool ok = writeAll(fd, bytes) == 0;
  ::close(fd);
  return ok;
}

bool removeFile(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool createFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

bool fileExists(const std::string& path) {
  // Follows symbolic links, so a link to nothing counts as missing.
  return ::access(path.c_str(), F_OK) == 0;
}

// The parent returns at once without waiting. The child must leave through _exit in its own
// branch, or it would run the rest of the script a second time.
bool startLingeringChild(std::uint64_t milliseconds, const std::string& text) {
  pid_t pid = ::fork();
  if (pid < 0)
    return false;
  if (pid == 0) {
    // Standard input goes, the output streams stay: the reader of our output waits for us.
    ::close(0);
    sleepMilliseconds(milliseconds);
    writeAll(1, text);
    ::_exit(0);
  }
  return true;
}

bool runAsLingeringChild(const std::vector<std::string>&) {
  return false;
}

}  // namespace fakegit::sys
