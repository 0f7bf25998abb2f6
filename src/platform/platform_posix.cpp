// POSIX implementation of platform.h.

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform.h"
#include "unique_fd_posix.h"

namespace scancommit::platform {

void prepareProcess() {
  // A write to a standard error whose reader has gone must fail with EPIPE, which the console
  // log ignores, instead of ending the process.
  ::signal(SIGPIPE, SIG_IGN);
  // An ignored SIGCHLD survives exec from whoever started the program. With it the system reaps
  // every child by itself, and no exit code of Git could ever be read.
  ::signal(SIGCHLD, SIG_DFL);
  // A closed standard stream would let the next descriptor the program opens take its number:
  // the log could then land in a child's pipe. /dev/null keeps the number taken; writes to it
  // vanish, just as writes to a closed stream are lost.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
  }
}

std::optional<std::string> environmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

std::optional<std::string> removeEnvironmentVariable(std::string_view name) {
  // unsetenv takes out every entry of the name, also those that an odd parent passed twice.
  if (::unsetenv(std::string(name).c_str()) != 0) {
    return std::string(::strerror(errno));
  }
  return std::nullopt;
}

PathRules pathRules() {
  return posixPathRules();
}

LocalTime localNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) {
    ::gmtime_r(&now.tv_sec, &local);
    local.tm_gmtoff = 0;
  }
  LocalTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  time.microsecond = static_cast<int>(now.tv_nsec / 1000);
  time.utcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
  return time;
}

void pauseFor(std::int64_t nanoseconds) {
  if (nanoseconds <= 0) {
    return;
  }
  // An absolute deadline on the monotonic clock: a signal that interrupts the sleep does not
  // stretch it, and setting the wall clock has no effect.
  struct timespec deadline {};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(nanoseconds / 1'000'000'000);
  deadline.tv_nsec += static_cast<long>(nanoseconds % 1'000'000'000);
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1'000'000'000;
  }
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

FileStatus fileStatus(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR: a file where the path needs a directory, so nothing can be there.
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? FileStatus::Kind::Missing : FileStatus::Kind::Unknown, 0};
  }
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = FileStatus::Kind::File;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileStatus::Kind::Directory;
  } else {
    status.kind = FileStatus::Kind::Other;
  }
  status.modified =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return status;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t largest) {
  // O_NONBLOCK: a pipe or device in the file's place must not hold up the pass.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    return std::nullopt;
  }
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > largest) {
      return std::nullopt;
    }
  }
}

std::optional<std::string> removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    return std::string(::strerror(errno));
  }
  return std::nullopt;
}

std::optional<std::int64_t> lastBootTime() {
  // CLOCK_BOOTTIME counts on while the system sleeps, so the difference stays the moment of the
  // boot. It is read second: the time between the two readings can then make the boot seem
  // earlier, never later, and a file made just after the boot never seems older than it.
  struct timespec wall {};
  struct timespec running {};
  if (::clock_gettime(CLOCK_REALTIME, &wall) != 0 ||
      ::clock_gettime(CLOCK_BOOTTIME, &running) != 0) {
    return std::nullopt;
  }
  const auto nanoseconds = [](const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return nanoseconds(wall) - nanoseconds(running);
}

bool writeStandardError(std::span<const std::string_view> pieces) {
  std::vector<struct iovec> vectors;
  vectors.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    if (!piece.empty()) {
      vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
  }
  std::size_t next = 0;
  while (next < vectors.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
    const ssize_t written = ::writev(STDERR_FILENO, &vectors[next], count);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A non-blocking standard error that is full: wait until it takes more.
        struct pollfd ready {
          STDERR_FILENO, POLLOUT, 0
        };
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) {
          return false;
        }
        continue;
      }
      return false;
    }
    if (written == 0) {
      return false;
    }
    // Continue a partial write with the rest of the entry.
    auto remaining = static_cast<std::size_t>(written);
    while (next < vectors.size() && remaining >= vectors[next].iov_len) {
      remaining -= vectors[next].iov_len;
      ++next;
    }
    if (remaining > 0) {
      vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + remaining;
      vectors[next].iov_len -= remaining;
    }
  }
  return true;
}

}  // namespace scancommit::platform
