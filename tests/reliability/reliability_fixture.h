#pragma once

// What the reliability tests share: a Git client that the test swaps while the program runs (the
// real one, the fake one, or none), a real repository, and a look at the running program: on
// Linux through /proc (its descriptors, its memory and its children).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "e2e_fixture.h"
#include "git_repository.h"
#include "processes.h"

namespace scancommit::testing {

// bin/git under the test's directory, the only entry of the program's PATH: a symbolic link to
// the real client or to the fake one (on Windows a copy, bin/git.exe), or nothing. Swapped
// atomically, so that every lookup of the program finds either the old or the new client.
class SwitchableClient {
 public:
  explicit SwitchableClient(std::filesystem::path directory);
  const std::filesystem::path& directory() const { return directory_; }
  void useReal();
  void useFake();
  void remove();

 private:
  static const char* const kFileName;
  void pointTo(const std::filesystem::path& target);
  std::filesystem::path directory_;
};

// A process as /proc shows it: POSIX only.
// The arguments it was started with; empty once it is gone.
std::vector<std::string> commandLineOf(pid_t pid);
std::size_t openDescriptors(pid_t pid);
// VmRSS in KiB.
std::size_t residentKiB(pid_t pid);

// Built with AddressSanitizer: its allocator holds freed memory back, so the resident size says
// nothing about leaks.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Counts entries that start with a prefix in a growing log, looking at each byte once: for runs
// whose log is too long to be scanned again on every wait.
class EntryCounter {
 public:
  explicit EntryCounter(std::string prefix) : prefix_(std::move(prefix)) {}
  std::size_t update(std::string_view log);
  std::size_t count() const { return count_; }

 private:
  std::string prefix_;
  std::size_t scanned_ = 0;  // the log up to here is counted; it starts a line
  std::size_t count_ = 0;
};

// Starts and stops the program as every end-to-end test does (ProgramTest::start and finish),
// against a real repository and the switchable client.
class ReliabilityTest : public ProgramTest {
 protected:
  ReliabilityTest();
  void SetUp() override;

  // The real Git environment with PATH holding only the switchable client, ROOT the repository and
  // SCAN_INTERVAL 0.
  Environment environment() const;

  // The running program's process.
  pid_t pid() { return run().processId(); }

  // Waits until `count` more passes have been announced after the ones seen so far.
  bool waitForMorePasses(std::size_t count, std::chrono::milliseconds timeout = defaultWait());

  Environment gitEnvironment_;
  GitRepository repository;
  SwitchableClient client;
};

// 64-bit FNV-1a, for comparing large outputs without a second copy.
class Fnv1a {
 public:
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash_ = (hash_ ^ c) * 0x100000001b3ULL;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace scancommit::testing
