// Installed as a repository's post-commit hook: appends a line to changing.txt, so that every
// commit leaves one changed file behind and the next pass finds work to do. A compiled hook costs
// the benchmark less than a shell script would; every contender runs the same hook.

#include <fcntl.h>
#include <unistd.h>

int main() {
  const int fd = ::open("changing.txt", O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) {
    return 1;
  }
  const char line[] = "change\n";
  const bool ok = ::write(fd, line, sizeof line - 1) == static_cast<ssize_t>(sizeof line - 1);
  return ::close(fd) == 0 && ok ? 0 : 1;
}
