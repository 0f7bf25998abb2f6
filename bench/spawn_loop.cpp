// The cheapest way to run a program COUNT times and collect its output: a loop of posix_spawn,
// read to the end of one pipe that holds standard output and standard error, and wait. The
// benchmarks compare scancommit's passes against this loop.
//
// Usage: spawn_loop COUNT DIRECTORY PROGRAM [ARGUMENT...] [";" PROGRAM [ARGUMENT...]]...
// PROGRAM is run as given (an absolute path: no search), in DIRECTORY, with standard input on
// /dev/null. Several commands separated by ";" arguments run one after another, COUNT times over:
// the bare commands of a pass that commits. Exits 1 if a run fails to start or ends with a
// non-zero status.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bare_spawn.h"

namespace {

// Runs one command to its end, its output read and dropped; false when it failed.
bool runOnce(char** childArgv, long run) {
  const BareRun result = bareSpawn(childArgv);
  if (result.error != 0) {
    std::fprintf(stderr, "spawn_loop: %s: %s: %s\n", childArgv[0], result.failedStep,
                 std::strerror(result.error));
    return false;
  }
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
    std::fprintf(stderr, "spawn_loop: run %ld of %s failed (status %d)\n", run, childArgv[0],
                 result.status);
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
