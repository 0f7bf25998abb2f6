// POSIX implementation of subprocess.h: children made with posix_spawn.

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
#include "subprocess_posix.h"
#include "unique_fd_posix.h"

extern char** environ;

namespace scancommit::platform {

namespace {

// The largest pipe an unprivileged process may ask for by default (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1024 * 1024;

std::string systemText(int error) {
  return ::strerror(error);
}

std::optional<InjectedFault> pendingFault;

// The injected error when a fault is pending for `step`, which uses it up.
std::optional<int> takeFault(ChildStep step) {
  if (!pendingFault || pendingFault->step != step) {
    return std::nullopt;
  }
  const int error = pendingFault->error;
  pendingFault.reset();
  return error;
}

// Runs one step that returns 0 or an error number, unless a fault is injected for it.
template <typename Call>
int checkedStep(ChildStep step, Call call) {
  if (const std::optional<int> fault = takeFault(step)) {
    return *fault;
  }
  return call();
}

class SpawnFileActions {
 public:
  SpawnFileActions() = default;
  ~SpawnFileActions() {
    if (initialised_) {
      ::posix_spawn_file_actions_destroy(&actions_);
    }
  }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;

  // 0 or the error number of the initialisation; nothing else may be used after an error.
  int init() {
    const int error = checkedStep(ChildStep::FileActionsInit,
                                  [&] { return ::posix_spawn_file_actions_init(&actions_); });
    initialised_ = error == 0;
    return error;
  }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool initialised_ = false;
};

class SpawnAttributes {
 public:
  SpawnAttributes() = default;
  ~SpawnAttributes() {
    if (initialised_) {
      ::posix_spawnattr_destroy(&attributes_);
    }
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  // 0 or the error number of the initialisation; nothing else may be used after an error.
  int init() {
    const int error = checkedStep(ChildStep::AttributesInit,
                                  [&] { return ::posix_spawnattr_init(&attributes_); });
    initialised_ = error == 0;
    return error;
  }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool initialised_ = false;
};

// The child's standard streams and working directory: input from the null device, both outputs
// into the pipe's write end, and ROOT. 0 or the error number of the first step that failed.
int prepareFileActions(SpawnFileActions& actions, int writeEnd,
                       const std::string& workingDirectory) {
  int error = actions.init();
  if (error == 0) {
    error = checkedStep(ChildStep::OpenNullInput, [&] {
      return ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY,
                                                0);
    });
  }
  if (error == 0) {
    error = checkedStep(ChildStep::DupOutput, [&] {
      return ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd, STDOUT_FILENO);
    });
  }
  if (error == 0) {
    error = checkedStep(ChildStep::DupError, [&] {
      return ::posix_spawn_file_actions_adddup2(actions.get(), writeEnd, STDERR_FILENO);
    });
  }
  // Without this step the child would run in the program's own directory instead of ROOT.
  if (error == 0) {
    error = checkedStep(ChildStep::ChangeDirectory, [&] {
      return ::posix_spawn_file_actions_addchdir_np(actions.get(), workingDirectory.c_str());
    });
  }
  return error;
}

// The program ignores SIGPIPE for itself; the child starts with the default action and no
// blocked signals, since ignored and blocked signals survive exec. 0 or the error number of the
// first step that failed.
int prepareAttributes(SpawnAttributes& attributes) {
  sigset_t defaultSignals;
  sigemptyset(&defaultSignals);
  sigaddset(&defaultSignals, SIGPIPE);
  sigset_t emptyMask;
  sigemptyset(&emptyMask);
  int error = attributes.init();
  if (error == 0) {
    error = checkedStep(ChildStep::DefaultSignals, [&] {
      return ::posix_spawnattr_setsigdefault(attributes.get(), &defaultSignals);
    });
  }
  if (error == 0) {
    error = checkedStep(ChildStep::SignalMask,
                        [&] { return ::posix_spawnattr_setsigmask(attributes.get(), &emptyMask); });
  }
  if (error == 0) {
    error = checkedStep(ChildStep::Flags, [&] {
      return ::posix_spawnattr_setflags(attributes.get(),
                                        POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    });
  }
  return error;
}

struct Capture {
  CapturedText text;
  int error = 0;  // the error number of a failed read; what was read before is kept
};

// Reads until every holder of the pipe's write end has closed it, or a read fails.
Capture readToEnd(int fd) {
  CaptureBuffer buffer;
  int error = takeFault(ChildStep::ReadOutput).value_or(0);
  while (error == 0) {
    const std::span<char> room = buffer.room();
    const ssize_t got = ::read(fd, room.data(), room.size());
    if (got < 0) {
      if (errno != EINTR) {
        error = errno;
      }
      continue;
    }
    if (got == 0) {
      break;
    }
    buffer.commit(static_cast<std::size_t>(got));
  }
  return {std::move(buffer).finish(), error};
}

struct Waited {
  ChildEnd end;
  int error = 0;  // the error number of a failed wait; `end` means nothing then
};

Waited waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      // The child is no longer ours to wait for: something reaped it (SIGCHLD ignored, say).
      return {{}, errno};
    }
  }
  if (WIFSIGNALED(status)) {
    const char* description = ::strsignal(WTERMSIG(status));
    return {ChildEnd{false, 0, description != nullptr ? description : "unknown signal", true}, 0};
  }
  return {ChildEnd{true, static_cast<std::uint64_t>(WEXITSTATUS(status)), {}, false}, 0};
}

}  // namespace

void injectChildFault(std::optional<InjectedFault> fault) {
  pendingFault = fault;
}

LookupRules executableLookupRules() {
  return posixLookupRules(environmentVariable("PATH"));
}

std::optional<FileIdentity> probeExecutable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  // Runnable as exec would judge it for this process: for its owner the owner's execute bit
  // alone decides (a file of mode rw-r-xr-x is not the owner's to run, whatever the group's and
  // others' bits say), and the superuser may run a file with any execute bit. A file that this
  // process may not run is passed over, so that the search goes on to the next entry.
  if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  ChildRun run;
  // Examined here, so that a missing directory, a file in its place or a directory that may not
  // be entered is reported as the working directory's fault and not as the client's.
  struct stat directoryInfo {};
  if (::stat(workingDirectory.c_str(), &directoryInfo) != 0) {
    run.startFailure = StartFailure{StartFailure::Step::WorkingDirectory, systemText(errno)};
    return run;
  }
  if (!S_ISDIR(directoryInfo.st_mode)) {
    run.startFailure = StartFailure{StartFailure::Step::WorkingDirectory, systemText(ENOTDIR)};
    return run;
  }
  // A directory this process may not enter (another user's, mode 0700) passes the examination
  // above, and the child's chdir would then fail inside posix_spawn, which reports it as the
  // start's own failure, as if the client could not be run.
  if (::faccessat(AT_FDCWD, workingDirectory.c_str(), X_OK, AT_EACCESS) != 0) {
    run.startFailure = StartFailure{StartFailure::Step::WorkingDirectory, systemText(errno)};
    return run;
  }
  const auto startFailed = [&run](int error) {
    run.startFailure = StartFailure{StartFailure::Step::Create, systemText(error)};
    return std::move(run);
  };

  // Both ends close on exec from the moment they exist; the child gets the write end only as
  // its descriptors 1 and 2, which dup2 makes inheritable.
  int ends[2];
  if (const int error = checkedStep(ChildStep::CreatePipe,
                                    [&] { return ::pipe2(ends, O_CLOEXEC) != 0 ? errno : 0; });
      error != 0) {
    return startFailed(error);
  }
  UniqueFd readEnd(ends[0]);
  UniqueFd writeEnd(ends[1]);
#if defined(F_SETPIPE_SZ)
  // A pipe larger than the default 64 KiB lets a child with a lot of output write on while the
  // program reads, with a sixteenth of the wake-ups. Best effort: a system limit may refuse it,
  // and the default pipe works as well, only slower.
  ::fcntl(readEnd.get(), F_SETPIPE_SZ, kPipeBytes);
#endif

  SpawnFileActions actions;
  if (const int error = prepareFileActions(actions, writeEnd.get(), workingDirectory); error != 0) {
    return startFailed(error);
  }
  SpawnAttributes attributes;
  if (const int error = prepareAttributes(attributes); error != 0) {
    return startFailed(error);
  }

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
    return startFailed(spawnError);
  }

  Capture capture = readToEnd(readEnd.get());
  run.output = std::move(capture.text);
  // Closed before waiting: after a failed read, a child still writing would otherwise block on
  // the full pipe for ever. Now its writes fail and it ends.
  readEnd.reset();
  const Waited waited = waitFor(child);
  if (capture.error != 0) {
    run.runFailure = RunFailure{RunFailure::Step::ReadOutput, systemText(capture.error)};
  } else if (waited.error != 0) {
    run.runFailure = RunFailure{RunFailure::Step::Wait, systemText(waited.error)};
  }
  run.end = waited.end;
  return run;
}

}  // namespace scancommit::platform
