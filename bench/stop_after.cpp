// Runs a long-lived program (scancommit, or a shell loop that does the same job) until it has
// reported COUNT events, then stops it and everything it started, the way a user would: SIGTERM
// to its process group. The benchmarks time whole runs of this driver.
//
// Usage: stop_after [OPTION...] COUNT MARKER -- PROGRAM [ARGUMENT...]
//
// An event is one occurrence of MARKER on the program's standard error, or with --notify one
// byte written to the descriptor named by BENCH_NOTIFY_FD (3) by anything the program started.
//
//   --notify         count notification bytes; the program's standard error goes to --log
//   --log FILE       where the program's standard error goes in --notify mode (/dev/null)
//   --idle SECONDS   after the last event, sample the program while it pauses: print its
//                    resident memory, and the CPU time and wake-ups it used over SECONDS
//   --timeout SECS   give up (exit 1) when the events have not come by then (600)
//   --elapsed        print the microseconds from just before the start of the program to the
//                    moment the last event was read
//   --peak           print the program's own peak resident memory (VmHWM, in KiB; its
//                    children not counted) once the events have come
//
// Exits 1 when the program writes an "Error " entry, ends early, or times out.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "process_cpu_ticks.h"

extern char** environ;

namespace {

constexpr int kNotifyFd = 3;

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

long long statusField(const std::string& status, std::string_view name) {
  const std::size_t at = status.find(std::string(name) + ":");
  return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + name.size() + 1);
}

struct Sample {
  long long rssKib = 0;
  long long cpuNanoseconds = 0;  // time on a CPU, from the scheduler's own accounting
  long long cpuTicks = 0;        // user + system time in clock ticks
  long long wakeups = 0;         // context switches, voluntary and not
};

Sample sample(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  const std::string status = readFile(base + "/status");
  Sample s;
  s.rssKib = statusField(status, "VmRSS");
  s.wakeups = statusField(status, "voluntary_ctxt_switches") +
              statusField(status, "nonvoluntary_ctxt_switches");
  s.cpuNanoseconds = std::atoll(readFile(base + "/schedstat").c_str());
  if (const std::optional<CpuTicks> ticks = processCpuTicks(pid)) {
    s.cpuTicks = ticks->user + ticks->system;
  }
  return s;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: stop_after [--notify] [--log FILE] [--idle SECONDS] [--timeout SECONDS] "
               "[--elapsed] [--peak] "
               "COUNT MARKER -- PROGRAM [ARGUMENT...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  bool notify = false;
  const char* logFile = "/dev/null";
  double idleSeconds = -1;
  double timeoutSeconds = 600;
  bool printElapsed = false;
  bool printPeak = false;
  int next = 1;
  for (; next < argc && std::strncmp(argv[next], "--", 2) == 0 && argv[next][2] != '\0'; ++next) {
    const std::string_view option = argv[next];
    if (option == "--notify") {
      notify = true;
    } else if (option == "--elapsed") {
      printElapsed = true;
    } else if (option == "--peak") {
      printPeak = true;
    } else if (next + 1 < argc && option == "--log") {
      logFile = argv[++next];
    } else if (next + 1 < argc && option == "--idle") {
      idleSeconds = std::atof(argv[++next]);
    } else if (next + 1 < argc && option == "--timeout") {
      timeoutSeconds = std::atof(argv[++next]);
    } else {
      usage();
    }
  }
  if (argc - next < 4 || std::strcmp(argv[next + 2], "--") != 0) {
    usage();
  }
  const long count = std::strtol(argv[next], nullptr, 10);
  const std::string marker = argv[next + 1];
  char** childArgv = argv + next + 3;

  // Whatever the program leaves behind is reparented to this driver, which reaps it.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    return 1;
  }
  // Keep both ends clear of the descriptor numbers the child's file actions use.
  const int readEnd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 10);
  const int writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
  ::close(ends[0]);
  ::close(ends[1]);

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (notify) {
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logFile,
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd, kNotifyFd);
    ::setenv("BENCH_NOTIFY_FD", std::to_string(kNotifyFd).c_str(), 1);
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO);
  }
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

  pid_t child = 0;
  const double started = monotonicSeconds();
  const int error = ::posix_spawn(&child, childArgv[0], &actions, &attributes, childArgv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  ::close(writeEnd);
  if (error != 0) {
    std::fprintf(stderr, "stop_after: %s: %s\n", childArgv[0], std::strerror(error));
    return 1;
  }

  const double deadline = monotonicSeconds() + timeoutSeconds;
  long seen = 0;
  bool failed = false;
  std::string carry;  // the end of the previous read, for a marker cut in two
  static char buffer[1 << 16];
  while (seen < count) {
    const double left = deadline - monotonicSeconds();
    pollfd ready{readEnd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, left > 0 ? static_cast<int>(left * 1000) + 1 : 0);
    if (polled == 0) {
      std::fprintf(stderr, "stop_after: timed out after %ld of %ld events\n", seen, count);
      failed = true;
      break;
    }
    if (polled < 0) {
      if (errno == EINTR) {
        continue;
      }
      failed = true;
      break;
    }
    const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      std::fprintf(stderr, "stop_after: the program ended after %ld of %ld events\n", seen, count);
      failed = true;
      break;
    }
    if (notify) {
      seen += got;
      continue;
    }
    std::string text = carry;
    text.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + marker.size())) {
      ++seen;
    }
    if (text.find("Error ") != std::string::npos) {
      std::fprintf(stderr, "stop_after: the program reported an error:\n%s\n", text.c_str());
      failed = true;
      break;
    }
    // Keep enough to find a marker or an error word that the next read completes.
    const std::size_t keep = std::max<std::size_t>(marker.size(), 6) - 1;
    carry = text.size() > keep ? text.substr(text.size() - keep) : text;
    // A marker wholly inside the carry was counted already; drop it from the carry.
    if (carry.find(marker) != std::string::npos) {
      carry.clear();
    }
  }

  if (!failed && printElapsed) {
    std::printf("elapsed_us=%.0f\n", (monotonicSeconds() - started) * 1e6);
  }

  if (!failed && printPeak) {
    std::printf("peak_rss_kib=%lld\n",
                statusField(readFile("/proc/" + std::to_string(child) + "/status"), "VmHWM"));
  }

  if (!failed && idleSeconds >= 0) {
    // Let the program get from its last entry into the pause first.
    ::usleep(200'000);
    const Sample before = sample(child);
    ::usleep(static_cast<useconds_t>(idleSeconds * 1e6));
    const Sample after = sample(child);
    std::printf("rss_kib=%lld cpu_ns=%lld cpu_ticks=%lld wakeups=%lld seconds=%g\n", after.rssKib,
                after.cpuNanoseconds - before.cpuNanoseconds, after.cpuTicks - before.cpuTicks,
                after.wakeups - before.wakeups, idleSeconds);
  }

  ::kill(-child, SIGTERM);
  ::close(readEnd);
  int status = 0;
  while (::waitpid(-1, &status, 0) >= 0 || errno == EINTR) {
  }
  return failed ? 1 : 0;
}
