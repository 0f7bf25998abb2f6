#pragma once

// The cheapest way to run a program once and collect its output: posix_spawn with standard input
// on /dev/null and one pipe that holds standard output and standard error, the pipe read to its
// end and dropped, then wait. No signal resets and no working directory of its own. spawn_loop
// repeats it; micro_pass measures it next to the program's own way of starting a child.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

struct BareRun {
  int error = 0;                // an errno value; 0 when the program ran
  const char* failedStep = "";  // what failed, when error is not 0
  int status = 0;               // the wait status, when the program ran
};

// Runs argv[0] as given (no search) with the argument vector argv.
inline BareRun bareSpawn(char* const* argv) {
  static char buffer[64 * 1024];
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return {errno, "pipe2", 0};
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  pid_t child = 0;
  const int error = ::posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    return {error, "posix_spawn", 0};
  }
  for (;;) {
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got > 0 || (got < 0 && errno == EINTR)) {
      continue;
    }
    break;
  }
  ::close(ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {0, "", status};
}
