// A stand-in for the Git client, for the capture benchmark: installed as "git" in a directory on
// PATH, it answers the five commands of a pass.
//
//   status   writes one byte to the descriptor named by BENCH_NOTIFY_FD, if set, which tells a
//            waiting driver that a pass begins (so the one before it is over, log included);
//            then prints one changed file, so that the pass goes on
//   add      prints FAKE_CLIENT_BYTES bytes (default 0) in writes of 1 MiB
//   config   prints nothing
//   commit   prints one line
//
// Run directly ("fake_client add .") it writes the same bytes, for the raw comparison.
//
//   announce writes "Running at" to standard error and waits to be stopped: the least a program
//            can do before its first log entry, for the start-up comparison

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool writeText(std::string_view text) {
  return writeAll(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "status") {
    if (const char* notify = std::getenv("BENCH_NOTIFY_FD")) {
      const char begins = '.';
      writeAll(std::atoi(notify), &begins, 1);
    }
    return writeText("?? changed.txt\n") ? 0 : 1;
  }
  if (command == "add") {
    const char* bytesSetting = std::getenv("FAKE_CLIENT_BYTES");
    unsigned long long left =
        bytesSetting != nullptr ? std::strtoull(bytesSetting, nullptr, 10) : 0;
    // Printable lines, so that the log stays readable text.
    static char block[1 << 20];
    for (std::size_t i = 0; i < sizeof block; ++i) {
      block[i] = (i % 64 == 63) ? '\n' : static_cast<char>('a' + i % 26);
    }
    while (left > 0) {
      const std::size_t size = left < sizeof block ? static_cast<std::size_t>(left) : sizeof block;
      if (!writeAll(STDOUT_FILENO, block, size)) {
        return 1;
      }
      left -= size;
    }
    return 0;
  }
  if (command == "announce") {
    const std::string_view line = "Running at\n";
    if (!writeAll(STDERR_FILENO, line.data(), line.size())) {
      return 1;
    }
    ::pause();
    return 0;
  }
  if (command == "config") {
    return 0;
  }
  if (command == "commit") {
    return writeText("[main 0000000] Update\n") ? 0 : 1;
  }
  writeText("fake_client: unknown command\n");
  return 1;
}
