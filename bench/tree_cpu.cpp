// Runs a command and reports the CPU time of everything it started, however it started it: the
// driver is a child subreaper, so a process whose parent has gone (Wine starts each Windows
// process from a fork that ends at once) is reparented to it, and it reaps every descendant
// before it reads the CPU time of its waited-for children. Processes outside the tree that do
// part of the work (Wine's server, and the Wine service that hosts the console driver) can be
// named with --also: the CPU time they used while the command ran is reported beside the tree's.
//
// Usage: tree_cpu [--also PID]... -- PROGRAM [ARGUMENT...]
//
// Prints one line: user_s=U system_s=S also_user_s=U2 also_system_s=S2 wall_s=W (seconds).
// Exits with the command's exit status, 1 when it was killed, 2 when it could not start.

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "process_cpu_ticks.h"

extern char** environ;

namespace {

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

struct ProcessCpu {
  double user = 0;
  double system = 0;
  bool read = false;  // false when the process could not be read (it has ended)
};

// The user and system time of a running process, in seconds.
ProcessCpu processCpu(pid_t pid) {
  const std::optional<CpuTicks> ticks = processCpuTicks(pid);
  if (!ticks) {
    return {};
  }
  const auto perSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
  return {static_cast<double>(ticks->user) / perSecond,
          static_cast<double>(ticks->system) / perSecond, true};
}

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: tree_cpu [--also PID]... -- PROGRAM [ARGUMENT...]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<pid_t> also;
  int next = 1;
  while (next + 1 < argc && std::strcmp(argv[next], "--also") == 0) {
    also.push_back(static_cast<pid_t>(std::atol(argv[next + 1])));
    next += 2;
  }
  if (next + 1 >= argc || std::strcmp(argv[next], "--") != 0) {
    usage();
  }
  char** childArgv = argv + next + 1;

  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("tree_cpu: prctl");
    return 2;
  }
  std::vector<ProcessCpu> alsoBefore;
  alsoBefore.reserve(also.size());
  for (const pid_t pid : also) {
    alsoBefore.push_back(processCpu(pid));
  }
  const double started = monotonicSeconds();
  pid_t child = 0;
  const int error = ::posix_spawn(&child, childArgv[0], nullptr, nullptr, childArgv, environ);
  if (error != 0) {
    std::fprintf(stderr, "tree_cpu: %s: %s\n", childArgv[0], std::strerror(error));
    return 2;
  }
  // Every descendant, the command's own child first or not: until none is left.
  int commandStatus = 0;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;  // ECHILD: nothing left
    }
    if (ended == child) {
      commandStatus = status;
    }
  }
  const double wall = monotonicSeconds() - started;
  // A process that ended meanwhile (or that never was) cannot be read; what it used cannot be
  // told, so it counts for nothing rather than for minus what it had used before.
  ProcessCpu alsoUsed;
  for (std::size_t i = 0; i < also.size(); ++i) {
    const ProcessCpu after = processCpu(also[i]);
    if (!after.read || !alsoBefore[i].read) {
      std::fprintf(stderr, "tree_cpu: process %d could not be read before and after; not counted\n",
                   static_cast<int>(also[i]));
      continue;
    }
    alsoUsed.user += after.user - alsoBefore[i].user;
    alsoUsed.system += after.system - alsoBefore[i].system;
  }

  rusage children{};
  if (::getrusage(RUSAGE_CHILDREN, &children) != 0) {
    std::perror("tree_cpu: getrusage");
    return 2;
  }
  std::printf("user_s=%.3f system_s=%.3f also_user_s=%.3f also_system_s=%.3f wall_s=%.3f\n",
              seconds(children.ru_utime), seconds(children.ru_stime), alsoUsed.user,
              alsoUsed.system, wall);
  if (WIFEXITED(commandStatus)) {
    return WEXITSTATUS(commandStatus);
  }
  return 1;
}
