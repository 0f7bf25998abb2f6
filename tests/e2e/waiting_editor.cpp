// An editor for Git that waits for the test: `git rebase -i` runs it on its todo list (as
// GIT_SEQUENCE_EDITOR) and waits for it. It creates the file that WAITING_EDITOR_STARTED names,
// then waits until the file that WAITING_EDITOR_RELEASE names exists; when that file holds text,
// the text replaces the list it was given. Ends with exit code 0, or 1 when something is amiss or
// no release came within ten minutes (a test that gave up), so that it never outlives its test
// for long.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path fromVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? fs::path(value) : fs::path();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path started = fromVariable("WAITING_EDITOR_STARTED");
  const fs::path release = fromVariable("WAITING_EDITOR_RELEASE");
  if (argc != 2 || started.empty() || release.empty()) {
    std::cerr << "waiting editor: usage: WAITING_EDITOR_STARTED=F WAITING_EDITOR_RELEASE=F "
                 "waiting-editor FILE\n";
    return 1;
  }
  if (!std::ofstream(started)) {
    std::cerr << "waiting editor: cannot create " << started << "\n";
    return 1;
  }
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  std::error_code error;
  while (!fs::exists(release, error)) {
    if (std::chrono::steady_clock::now() > giveUp) {
      std::cerr << "waiting editor: no release\n";
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(release, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!text.empty()) {
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    if (!(out << text)) {
      std::cerr << "waiting editor: cannot write " << argv[1] << "\n";
      return 1;
    }
  }
  return 0;
}
