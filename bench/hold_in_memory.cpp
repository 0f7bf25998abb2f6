// The floor for holding a capture: reads standard input to its end into fresh memory, the
// cheapest way this system offers (one reservation, huge pages, a 1 MiB pipe), then writes it to
// standard output in one write, as the log does. The capture benchmark sets scancommit beside it
// to separate the program's own cost from the cost of keeping the bytes at all. Ordinary pages,
// as scancommit uses.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

int main() {
  ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
  // Address space only: pages are taken as the reads fill them.
  constexpr std::size_t kReserve = std::size_t{64} << 30;
  void* reserved = ::mmap(nullptr, kReserve, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserved == MAP_FAILED) {
    std::perror("mmap");
    return 1;
  }
  char* memory = static_cast<char*>(reserved);
  std::size_t size = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, memory + size, kReserve - size);
    if (got > 0) {
      size += static_cast<std::size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(STDOUT_FILENO, memory + written, size - written);
    if (n <= 0) {
      return 1;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}
