#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <utility>

#include "child_process.h"
#include "unique_fd_posix.h"

namespace scancommit::testing {
namespace {

using platform::UniqueFd;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + ::strerror(errno));
  }
  Pipe pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
  ::fcntl(pipe.read.get(), F_SETFL, ::fcntl(pipe.read.get(), F_GETFL) | O_NONBLOCK);
  return pipe;
}

// A blocking pipe that already holds `data`, for a child's standard input.
Pipe makeInputPipe(const std::string& data) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + ::strerror(errno));
  }
  Pipe pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
  // Fits in the pipe's buffer, so the write cannot wait for a reader.
  if (::write(pipe.write.get(), data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    throw std::runtime_error(std::string("write to the input pipe: ") + ::strerror(errno));
  }
  return pipe;
}

void check(int error, const char* what) {
  if (error != 0)
    throw std::runtime_error(std::string(what) + ": " + ::strerror(error));
}

// Owns the spawn attributes and file actions for the duration of one spawn. The program's POSIX
// backend has its own pair, which passes every step through the program's fault injection (a test
// arms a fault for the program's next child); this plain pair never takes up such a fault.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    check(posix_spawn_file_actions_init(&actions), "file actions");
    if (const int error = posix_spawnattr_init(&attributes); error != 0) {
      posix_spawn_file_actions_destroy(&actions);
      check(error, "attributes");
    }
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

void connect(SpawnSetup& setup, int target, StreamMode mode, const Pipe* pipe,
             const std::string& file) {
  switch (mode) {
    case StreamMode::Capture:
      check(posix_spawn_file_actions_adddup2(&setup.actions, pipe->write.get(), target), "dup2");
      break;
    case StreamMode::Null:
      check(posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", O_WRONLY, 0),
            "open");
      break;
    case StreamMode::Closed:
      check(posix_spawn_file_actions_addclose(&setup.actions, target), "close");
      break;
    case StreamMode::File:
      check(posix_spawn_file_actions_addopen(&setup.actions, target, file.c_str(), O_WRONLY, 0),
            "open");
      break;
    case StreamMode::Pipe:
      throw std::runtime_error("an input pipe is for standard input only");
  }
}

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(const LaunchOptions& options) {
    std::optional<Pipe> out, err;
    if (options.standardOutput == StreamMode::Capture)
      out = makePipe();
    if (options.standardError == StreamMode::Capture)
      err = makePipe();

    std::optional<Pipe> in;
    if (options.standardInput == StreamMode::Pipe)
      in = makeInputPipe(options.inputData);

    SpawnSetup setup;
    if (options.standardInput == StreamMode::Closed) {
      check(posix_spawn_file_actions_addclose(&setup.actions, 0), "close");
    } else if (in) {
      check(posix_spawn_file_actions_adddup2(&setup.actions, in->read.get(), 0), "dup2");
    } else {
      check(posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0), "open");
    }
    connect(setup, 1, options.standardOutput, out ? &*out : nullptr, options.streamFile);
    connect(setup, 2, options.standardError, err ? &*err : nullptr, options.streamFile);
    if (!options.workingDirectory.empty()) {
      check(posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory.c_str()),
            "chdir");
    }
    // Only 0 to 2 reach the program, whatever this process has open without close-on-exec.
    check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3), "closefrom");

    // Default dispositions, nothing blocked but what the options name, and a process group of its
    // own so that kill() reaches every process it starts.
    sigset_t all, blocked;
    sigfillset(&all);
    sigemptyset(&blocked);
    for (const int signal : options.blockedSignals)
      check(sigaddset(&blocked, signal) == 0 ? 0 : errno, "sigaddset");
    check(posix_spawnattr_setsigdefault(&setup.attributes, &all), "sigdefault");
    check(posix_spawnattr_setsigmask(&setup.attributes, &blocked), "sigmask");
    check(posix_spawnattr_setpgroup(&setup.attributes, 0), "pgroup");
    check(
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETPGROUP),
        "flags");

    std::vector<std::string> argumentTexts = options.arguments;
    if (argumentTexts.empty())
      argumentTexts.push_back(options.program);
    std::vector<char*> argv;
    for (auto& argument : argumentTexts)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : options.environment.variables()) {
      environmentTexts.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& entry : environmentTexts)
      envp.push_back(entry.data());
    envp.push_back(nullptr);

    int error = ::posix_spawn(&pid_, options.program.c_str(), &setup.actions, &setup.attributes,
                              argv.data(), envp.data());
    if (error != 0) {
      throw std::runtime_error("cannot start " + options.program + ": " + ::strerror(error));
    }
    if (in)
      inWrite_ = std::move(in->write);
    if (out)
      outRead_ = std::move(out->read);
    if (err)
      errRead_ = std::move(err->read);
  }

  ~PosixChild() override {
    // wait() throws when waitpid fails; out of a destructor that would end the whole test
    // program. A child that cannot be reaped any more is left as it is.
    try {
      if (!status_) {
        kill();
        wait();
      }
    } catch (...) {
    }
  }

  bool pump(std::chrono::milliseconds timeout) override {
    pollfd fds[2];
    nfds_t count = 0;
    UniqueFd* sources[2];
    std::string* sinks[2];
    if (outRead_.get() >= 0) {
      fds[count] = {outRead_.get(), POLLIN, 0};
      sources[count] = &outRead_;
      sinks[count++] = &output_;
    }
    if (errRead_.get() >= 0) {
      fds[count] = {errRead_.get(), POLLIN, 0};
      sources[count] = &errRead_;
      sinks[count++] = &error_;
    }
    if (count == 0)
      return false;
    int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
    if (ready < 0 && errno != EINTR)
      throw std::runtime_error("poll failed");
    for (nfds_t i = 0; i < count && ready > 0; ++i) {
      if (fds[i].revents == 0)
        continue;
      char buffer[65536];
      for (;;) {
        ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR)
          continue;
        if (n == 0 || errno != EAGAIN)
          sources[i]->reset();
        break;
      }
    }
    return outRead_.get() >= 0 || errRead_.get() >= 0;
  }

  const std::string& output() const override { return output_; }
  const std::string& error() const override { return error_; }
  void closeError() override { errRead_.reset(); }

  std::optional<ExitStatus> poll() override {
    if (!status_)
      reap(WNOHANG);
    return status_;
  }

  ExitStatus wait() override {
    while (!status_)
      reap(0);
    return *status_;
  }

  void kill() override {
    if (status_) {
      ::kill(-pid_, SIGKILL);  // whatever it left behind in its group
      return;
    }
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
  }

  pid_t processId() const override { return pid_; }

  bool sendSignal(int signal) override { return !status_ && ::kill(pid_, signal) == 0; }

  // SIGSTOP takes effect asynchronously; waitid returns once the child is stopped (or ended),
  // and leaves its status to be collected as before.
  bool suspend() override {
    if (!sendSignal(SIGSTOP))
      return false;
    siginfo_t info{};
    int result = 0;
    do {
      result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    return result == 0 && info.si_code == CLD_STOPPED;
  }

  bool resume() override { return sendSignal(SIGCONT); }

 private:
  void reap(int options) {
    int raw = 0;
    pid_t result = ::waitpid(pid_, &raw, options);
    if (result < 0 && errno == EINTR)
      return;
    if (result < 0)
      throw std::runtime_error(std::string("waitpid: ") + ::strerror(errno));
    if (result == 0)
      return;
    ExitStatus status;
    if (WIFEXITED(raw)) {
      status.code = WEXITSTATUS(raw);
    } else {
      status.exited = false;
      status.signal = WTERMSIG(raw);
    }
    status_ = status;
  }

  pid_t pid_ = -1;
  // The write end of an input pipe: closed with this object, after the child has been ended.
  UniqueFd inWrite_;
  UniqueFd outRead_, errRead_;
  std::string output_, error_;
  std::optional<ExitStatus> status_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const LaunchOptions& options) {
  return std::make_unique<PosixChild>(options);
}

}  // namespace scancommit::testing
