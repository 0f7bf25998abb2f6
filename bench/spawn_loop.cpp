// The cheapest way to run a program COUNT times and collect its output: a loop of posix_spawn,
// read to the end of one pipe that holds standard output and standard error, and wait. The
// benchmarks compare scancommit's passes against this loop.
//
// Usage: spawn_loop COUNT DIRECTORY PROGRAM [ARGUMENT...] [";" PROGRAM [ARGUMENT...]]...
// PROGRAM is run as given (an absolute path: no search), in DIRECTORY, with standard input on
// /dev/null. Several commands separated by ";" arguments run one after another, COUNT times over:
// the bare commands of a pass that commits. Exits 1 if a run fails to start or ends with a
// non-zero status.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

// Runs one command to its end, its output read and dropped; false when it failed.
bool runOnce(char** childArgv, long run) {
  static char buffer[64 * 1024];
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    return false;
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
    ::close(ends[0]);
    return false;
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
    std::fprintf(stderr, "spawn_loop: run %ld of %s failed (status %d)\n", run, childArgv[0],
                 status);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: spawn_loop COUNT DIRECTORY PROGRAM [ARGUMENT...] "
                 "[\";\" PROGRAM [ARGUMENT...]]...\n");
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  if (::chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 2;
  }
  // Each ";" ends a command's argument vector: it becomes the null entry that ends the vector.
  std::vector<char**> commands{argv + 3};
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], ";") == 0) {
      argv[i] = nullptr;
      if (i + 1 < argc) {
        commands.push_back(argv + i + 1);
      }
    }
  }

  for (long i = 0; i < count; ++i) {
    for (char** command : commands) {
      if (!runOnce(command, i + 1)) {
        return 1;
      }
    }
  }
  return 0;
}
