// Generates a working tree the way large trees look: FILES small files spread over some
// thousands of directories two levels deep, with ignored files beside them (a "*.tmp" in every
// tenth directory and a build/ directory holding a hundredth as many files as the tree). Writes
// the files under DIRECTORY and a `git fast-import` stream of one commit of the tracked files on
// standard output, so that the repository starts out packed, as a long-lived one is, instead of
// holding a loose object per file.
//
// Usage: make_tree DIRECTORY FILES BRANCH | git -C DIRECTORY fast-import --quiet
//
// The layout: 3 * sqrt(FILES) leaf directories (95 for 1,000 files, 3,000 for 1,000,000), fifty
// to a top-level directory, the files dealt out over them in turn.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr long kLeavesPerTop = 50;

bool makeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) {
    return true;
  }
  std::fprintf(stderr, "make_tree: mkdir %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

bool writeFile(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "make_tree: open %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "make_tree: write %s failed\n", path.c_str());
  }
  return written && closed;
}

// One tracked file: written to the tree and added to the commit in the stream.
bool addTracked(const std::string& root, const std::string& relative, const std::string& content) {
  if (!writeFile(root + "/" + relative, content)) {
    return false;
  }
  std::printf("M 100644 inline %s\ndata %zu\n%s\n", relative.c_str(), content.size(),
              content.c_str());
  return true;
}

std::string leafDirectory(long leaf) {
  std::string path = "t";
  path += std::to_string(leaf / kLeavesPerTop);
  path += "/d";
  path += std::to_string(leaf);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_tree DIRECTORY FILES BRANCH\n");
    return 2;
  }
  const std::string root = argv[1];
  const long files = std::strtol(argv[2], nullptr, 10);
  const long leaves =
      std::max(1L, std::lround(3 * std::sqrt(static_cast<double>(std::max(files, 1L)))));
  const long ignoredInBuild = files / 100;

  for (long leaf = 0; leaf < leaves; ++leaf) {
    if ((leaf % kLeavesPerTop == 0 &&
         !makeDirectory(root + "/t" + std::to_string(leaf / kLeavesPerTop))) ||
        !makeDirectory(root + "/" + leafDirectory(leaf))) {
      return 1;
    }
    if (leaf % 10 == 0 && !writeFile(root + "/" + leafDirectory(leaf) + "/scratch.tmp", "tmp\n")) {
      return 1;
    }
  }
  if (!makeDirectory(root + "/build")) {
    return 1;
  }
  for (long i = 0; i < ignoredInBuild; ++i) {
    if (!writeFile(root + "/build/o" + std::to_string(i) + ".o", "object\n")) {
      return 1;
    }
  }

  std::printf(
      "commit refs/heads/%s\ncommitter bench <bench@example.invalid> 1700000000 +0000\n"
      "data 8\ninitial\n\n",
      argv[3]);
  if (!addTracked(root, ".gitignore", "*.tmp\nbuild/\n")) {
    return 1;
  }
  for (long i = 0; i < files; ++i) {
    const std::string relative = leafDirectory(i % leaves) + "/f" + std::to_string(i) + ".txt";
    std::string content = "file ";
    content += std::to_string(i);
    content += '\n';
    if (!addTracked(root, relative, content)) {
      return 1;
    }
  }
  std::printf("\n");
  return std::fflush(stdout) == 0 ? 0 : 1;
}
