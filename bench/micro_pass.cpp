// The program's own work in a clean pass, piece by piece, without the Git client: locating the
// client on PATH, writing the two log entries of a pass, looking at the repository's own files
// (its directory, the locks from before the boot, the locks before the status query), and
// starting a child, next to the bare posix_spawn loop that the pass benchmarks compare against. Run
// with the PATH of the machine under test; standard error may go anywhere (the log entries go to
// /dev/null).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bare_spawn.h"
#include "captured_text.h"
#include "console_log.h"
#include "executable_lookup.h"
#include "file_system.h"
#include "git_directory.h"
#include "git_locks.h"
#include "log_entries.h"
#include "platform.h"
#include "subprocess.h"
#include "time_format.h"

namespace scancommit {
namespace {

int devNull = -1;

bool writeToDevNull(std::span<const std::string_view> pieces) {
  std::vector<iovec> vectors;
  for (std::string_view piece : pieces) {
    vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  return ::writev(devNull, vectors.data(), static_cast<int>(vectors.size())) >= 0;
}

void lookupGit(benchmark::State& state) {
  for (auto _ : state) {
    LookupResult located =
        lookPath("git", platform::executableLookupRules(), platform::probeExecutable);
    benchmark::DoNotOptimize(located);
  }
}
BENCHMARK(lookupGit);

void logEntriesOfCleanPass(benchmark::State& state) {
  devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  consoleLog.setSink(&writeToDevNull);
  consoleLog.setHeader(EntryHeader::TimeOfDay);
  for (auto _ : state) {
    consoleLog.writeJoined({kPassAnnouncement, formatRfc3339(platform::localNow())});
    consoleLog.writeJoined({kNothingToCommitEntry});
  }
  consoleLog.setSink(&platform::writeStandardError);
  ::close(devNull);
}
BENCHMARK(logEntriesOfCleanPass);

// What a clean pass does with the files of a repository without locks, besides its Git: the
// repository's directory, the check for locks older than the boot, and the locks there before
// the status query.
void repositoryFilesOfCleanPass(benchmark::State& state) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("micro-pass-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / ".git/refs/heads");
  std::ofstream(root / ".git/HEAD") << "ref: refs/heads/main\n";
  SystemFileSystem files;
  for (auto _ : state) {
    const std::optional<GitDirectories> directories =
        locateGitDirectories(root.string(), files, platform::pathRules());
    removeLocksOlderThanBoot(*directories, files);
    LockSnapshot before = takeLockSnapshot(*directories, files);
    benchmark::DoNotOptimize(before);
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(repositoryFilesOfCleanPass);

void runChildTrue(benchmark::State& state) {
  const std::vector<std::string> arguments{"true"};
  for (auto _ : state) {
    platform::ChildRun run = platform::runChild("/bin/true", arguments, "/");
    benchmark::DoNotOptimize(run);
  }
}
BENCHMARK(runChildTrue)->UseRealTime();

// The spawn loop's way: no signal resets, no working directory, the default pipe.
void bareSpawnTrue(benchmark::State& state) {
  char name[] = "/bin/true";
  char* argv[] = {name, nullptr};
  for (auto _ : state) {
    BareRun run = bareSpawn(argv);
    benchmark::DoNotOptimize(run);
  }
}
BENCHMARK(bareSpawnTrue)->UseRealTime();

}  // namespace
}  // namespace scancommit

BENCHMARK_MAIN();
