// The cheapest way to run a program COUNT times and collect its output: a loop of posix_spawn,
// read to the end of one pipe that holds standard output and standard error, and wait. The
// benchmarks compare scancommit's passes against this loop.
//
// Usage: spawn_loop COUNT DIRECTORY PROGRAM [ARGUMENT...]
// PROGRAM is run as given (an absolute path: no search), in DIRECTORY, with standard input on
// /dev/null. Exits 1 if a run fails to start or ends with a non-zero status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: spawn_loop COUNT DIRECTORY PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  if (::chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  char** childArgv = argv + 3;

  static char buffer[64 * 1024];
  for (long i = 0; i < count; ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      std::perror("pipe2");
      return 1;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, childArgv[0], &actions, nullptr, childArgv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
      std::fprintf(stderr, "spawn_loop: %s: %s\n", childArgv[0], std::strerror(error));
      return 1;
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "spawn_loop: run %ld of %s failed (status %d)\n", i + 1, childArgv[0],
                   status);
      return 1;
    }
  }
  return 0;
}
