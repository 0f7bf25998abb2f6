// POSIX implementation of process.h: children made with posix_spawn.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform.h"
#include "subprocess.h"
#include "unique_fd.h"

extern char** environ;

namespace scancommit::platform {

namespace {

// The largest pipe an unprivileged process may ask for by default (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1024 * 1024;

std::string systemText(int error) {
  return ::strerror(error);
}

class SpawnFileActions {
 public:
  SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Reads until every holder of the pipe's write end has closed it.
CapturedText readToEnd(int fd) {
  CaptureBuffer capture;
  for (;;) {
    const std::span<char> room = capture.room();
    const ssize_t got = ::read(fd, room.data(), room.size());
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (got == 0) {
      break;
    }
    capture.commit(static_cast<std::size_t>(got));
  }
  return std::move(capture).finish();
}

ChildEnd waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      // Only possible if something else reaped the child; report it as a failed run.
      return ChildEnd{true, 255, {}};
    }
  }
  if (WIFSIGNALED(status)) {
    const char* description = ::strsignal(WTERMSIG(status));
    return ChildEnd{false, 0, description != nullptr ? description : "unknown signal"};
  }
  return ChildEnd{true, static_cast<std::uint64_t>(WEXITSTATUS(status)), {}};
}

}  // namespace

LookupRules executableLookupRules() {
  return posixLookupRules(environmentVariable("PATH"));
}

std::optional<FileIdentity> probeExecutable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || (info.st_mode & 0111) == 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  ChildRun run;
  struct stat directoryInfo {};
  if (::stat(workingDirectory.c_str(), &directoryInfo) != 0) {
    run.startFailure = StartFailure{StartFailure::Step::WorkingDirectory, systemText(errno)};
    return run;
  }

  // Both ends close on exec from the moment they exist; the child gets the write end only as
  // its descriptors 1 and 2, which dup2 makes inheritable.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    run.startFailure = StartFailure{StartFailure::Step::Create, systemText(errno)};
    return run;
  }
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
#if defined(F_SETPIPE_SZ)
  // A pipe larger than the default 64 KiB lets a child with a lot of output write on while the
  // program reads, with a sixteenth of the wake-ups. Best effort: a system limit may refuse it.
  ::fcntl(readEnd.get(), F_SETPIPE_SZ, kPipeBytes);
#endif

  SpawnFileActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDERR_FILENO);
  ::posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str());

  // The program ignores SIGPIPE for itself; the child starts with the default action and no
  // blocked signals, since ignored and blocked signals survive exec.
  SpawnAttributes attributes;
  sigset_t defaultSignals;
  sigemptyset(&defaultSignals);
  sigaddset(&defaultSignals, SIGPIPE);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  ::posix_spawnattr_setsigdefault(attributes.get(), &defaultSignals);
  ::posix_spawnattr_setsigmask(attributes.get(), &emptyMask);
  ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  // The located file itself is run: posix_spawnp would hand a file of unknown format to a shell.
  pid_t child = 0;
  const int spawnError =
      ::posix_spawn(&child, file.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  // The parent's copy must go now, or the pipe would never reach its end.
  writeEnd.reset();
  if (spawnError != 0) {
    run.startFailure = StartFailure{StartFailure::Step::Create, systemText(spawnError)};
    return run;
  }

  run.output = readToEnd(readEnd.get());
  run.end = waitFor(child);
  return run;
}

}  // namespace scancommit::platform
