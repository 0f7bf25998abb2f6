// Nothing lost: a seeded random sequence of changes to a real working tree (files created,
// rewritten, deleted and renamed, binary content, names with blanks and non-ASCII letters, nested
// folders, and except on Windows the executable bit and symbolic links), made between passes of
// the running program. At the end the working tree equals HEAD, and every pass that saw changes
// made exactly one commit.
//
// Changes are made only while the program is stopped (SIGSTOP, on Windows its threads suspended)
// in the pause between two passes, so that no pass sees half a batch. SCANCOMMIT_TEST_SEED
// replays another sequence.
//
// The same sequence runs again in repositories set up with Git's settings for large working
// trees, which change how `git status` finds changes (an index of version 4, a cache of untracked
// directories, a file-system monitor): none of them may make a pass miss a change.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "reliability_fixture.h"
#include "startup_report.h"
#include "wine.h"

namespace scancommit::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::vector<std::string> kFolders = {"",
                                           "",
                                           "docs",
                                           "dir with blanks",
                                           "\u00F1and\u00FA",
                                           "deep/er/still",
                                           "\xE6\x97\xA5\xE6\x9C\xAC"};
// The names Windows allows: no control characters, no double quote.
std::vector<std::string> allowedNames(std::vector<std::string> names) {
  if (kWindows) {
    std::erase_if(names, [](const std::string& name) {
      return name.find_first_of("\t\"") != std::string::npos;
    });
  }
  return names;
}

const std::vector<std::string> kNames =
    allowedNames({"a.txt", "b c.txt", "caf\xC3\xA9.md", "\u00FCber m\u00FCll.txt", "data.bin", "x",
                  "-dash", "tab\there", "quote\"and'apostrophe", "\xD0\xB6.txt", "run.sh", "link",
                  "link to docs", "UPPER.TXT"});

// Reproducible on every platform: no standard distribution, whose results the library chooses.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }
  std::string bytes(std::size_t count, bool binary) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      out += binary ? static_cast<char>(below(256)) : static_cast<char>('a' + below(26));
      if (!binary && below(20) == 0) {
        out += '\n';
      }
    }
    return out;
  }

 private:
  std::mt19937_64 engine_;
};

std::uint64_t seed() {
  if (const char* text = std::getenv("SCANCOMMIT_TEST_SEED"); text != nullptr && *text != '\0') {
    return std::strtoull(text, nullptr, 10);
  }
  return 20240305;
}

// What a tree entry is: "100644", "100755" or "120000", and the file's content or link target.
using Tree = std::map<std::string, std::pair<std::string, std::string>>;

Tree workingTree(const fs::path& root) {
  Tree tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    const std::u8string name = it->path().lexically_relative(root).generic_u8string();
    const std::string relative(name.begin(), name.end());
    if (it->is_symlink()) {
      tree[relative] = {"120000", fs::read_symlink(it->path()).string()};
    } else if (it->is_regular_file()) {
      const bool executable =
          (fs::status(it->path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
      tree[relative] = {executable ? "100755" : "100644", readFile(it->path())};
    }
  }
  return tree;
}

Tree headTree(const GitRepository& repository) {
  Tree tree;
  const std::string listing = repository.check({"ls-tree", "-r", "-z", "HEAD"});
  std::size_t start = 0;
  while (start < listing.size()) {
    const auto end = listing.find('\0', start);
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    const auto tab = line.find('\t');
    const std::string path = line.substr(tab + 1);
    tree[path] = {line.substr(0, 6), repository.headFileContent(path)};
  }
  return tree;
}

// Entries that end start-up or a pass: after one of them the program pauses. Start-up's is the
// last of its settings, as this test's environment gives it nothing to say of Git's variables.
bool endsAPass(const std::string& message) {
  return isLastSettingsEntry(message) || message == "Nothing to commit\n" ||
         message.starts_with("Changes committed:") ||
         message.starts_with("Error executing doStatus:") ||
         message.starts_with("Error executing doAddAll:") ||
         message.starts_with("Error executing doCommitAll:");
}

// Repository configuration set before the first commit, and what it leaves in the index file,
// which shows that Git really worked under it.
struct RepositorySettings {
  const char* name;
  std::vector<std::pair<std::string, std::string>> config;
  std::uint32_t indexVersion;              // 0: whichever Git chooses
  std::vector<std::string> indexSections;  // signatures of index extensions, such as "UNTR"
};

void PrintTo(const RepositorySettings& settings, std::ostream* out) {
  *out << settings.name;
}

std::uint32_t indexVersion(const std::string& index) {
  std::uint32_t version = 0;
  for (std::size_t i = 4; i < 8 && i < index.size(); ++i) {
    version = (version << 8) | static_cast<unsigned char>(index[i]);
  }
  return version;
}

class NothingLostTest : public ReliabilityTest,
                        public ::testing::WithParamInterface<RepositorySettings> {
 protected:
  // Stops the program between two passes: after the end of one and before the next has started
  // a Git child.
  bool stopBetweenPasses() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (!run().suspend()) {
        return false;
      }
      // Everything written before the stop is in the pipe now.
      run().pause(2ms);
      const auto parsed = parseLog(lastEntries());
      if (!parsed.entries.empty() && endsAPass(parsed.entries.back().message)) {
        return true;
      }
      run().resume();
      run().pause(std::chrono::milliseconds(1 + attempt % 7));
    }
    return false;
  }

  // The end of the log, from the start of an entry: enough to hold its last entry.
  std::string_view lastEntries() {
    std::string_view log = run().log();
    std::size_t from = log.size() > 4096 ? log.size() - 4096 : 0;
    while (from > 0 && !(log[from - 1] == '\n' && startsWithHeader(log.substr(from)))) {
      --from;
    }
    return log.substr(from);
  }

  // One random change to the working tree.
  void change(Random& random) {
    const fs::path root = repository.directory();
    Tree tree = workingTree(root);
    std::vector<std::string> files;
    for (const auto& [path, entry] : tree) {
      files.push_back(path);
    }
    const std::string folder = random.pick(kFolders);
    const fs::path fresh =
        root / pathFromUtf8((folder.empty() ? "" : folder + "/") + random.pick(kNames));
    // Windows has no executable bit, and symbolic links only for some users: no changes of
    // those kinds there.
    switch (files.empty() ? 0 : random.below(kWindows ? 5 : 7)) {
      case 0:  // create, or overwrite
      case 1: {
        const bool binary = random.below(3) == 0;
        if (fs::is_symlink(fresh)) {
          fs::remove(fresh);
        }
        writeFile(fresh,
                  random.bytes(binary ? 1 + random.below(70000) : random.below(400), binary));
        break;
      }
      case 2: {  // rewrite or extend a file
        const fs::path file = root / pathFromUtf8(random.pick(files));
        if (!fs::is_symlink(file)) {
          std::ofstream out(file, random.below(2) ? std::ios::app : std::ios::trunc);
          out << random.bytes(random.below(200), false);
        }
        break;
      }
      case 3:  // delete
        fs::remove(root / pathFromUtf8(random.pick(files)));
        break;
      case 4: {  // rename, maybe into another folder
        const fs::path from = root / pathFromUtf8(random.pick(files));
        fs::create_directories(fresh.parent_path());
        fs::rename(from, fresh);
        break;
      }
      case 5: {  // flip the executable bit
        const fs::path file = root / pathFromUtf8(random.pick(files));
        if (!fs::is_symlink(file)) {
          const bool executable =
              (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
          fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec,
                          executable ? fs::perm_options::remove : fs::perm_options::add);
        }
        break;
      }
      case 6: {  // a symbolic link, dangling or not
        fs::create_directories(fresh.parent_path());
        fs::remove(fresh);
        fs::create_symlink(pathFromUtf8(random.pick(kNames)), fresh);
        break;
      }
    }
  }
};

TEST_P(NothingLostTest, RandomChangesBetweenPassesAreAllCommitted) {
  // Under Wine every Git is a Windows process started by Wine, and a pass takes many times as
  // long: fewer rounds there.
  const std::size_t rounds = underWine() ? 20 : 150;
  const std::uint64_t used = seed();
  SCOPED_TRACE("SCANCOMMIT_TEST_SEED=" + std::to_string(used));
  Random random(used);

  const RepositorySettings& settings = GetParam();
  if (underWine() && std::find(settings.indexSections.begin(), settings.indexSections.end(),
                               "FSMN") != settings.indexSections.end()) {
    GTEST_SKIP() << "under Wine, the file-system monitor daemon that the first Git starts holds "
                    "that Git's output pipes open, and whoever reads them waits for the daemon";
  }
  repository.init(false);
  for (const auto& [key, value] : settings.config) {
    repository.check({"config", key, value});
  }
  writeFile(repository.directory() / "README", "A repository for tests.\n");
  repository.commitAll("First commit");
  client.useReal();
  auto environment = this->environment();
  // A short pause, for the test to make its changes in.
  environment.set("SCAN_INTERVAL", "60ms");
  start(environment);

  for (std::size_t round = 0; round < rounds; ++round) {
    ASSERT_TRUE(stopBetweenPasses()) << shown(run().log());
    for (std::size_t i = 1 + random.below(4); i > 0; --i) {
      change(random);
    }
    run().resume();
    // The next pass takes the batch; sometimes another one goes by without changes.
    ASSERT_TRUE(waitForMorePasses(1 + random.below(2))) << shown(run().log());
  }
  // Two more passes: the first commits what is left, the second finds nothing.
  ASSERT_TRUE(waitForMorePasses(3)) << shown(run().log());
  const auto finished = finish();

  EXPECT_EQ(repository.status(), "") << "changes left uncommitted";
  EXPECT_EQ(headTree(repository), workingTree(repository.directory()));

  const auto passes = passMessages(finished);
  std::size_t withChanges = 0;
  for (const auto& pass : passes) {
    if (pass.size() == 1) {
      EXPECT_EQ(pass[0], "Nothing to commit\n");
      continue;
    }
    ++withChanges;
    ASSERT_EQ(pass.size(), 3u) << shown(finished.log);
    EXPECT_EQ(pass[0], "Changes detected\n");
    EXPECT_TRUE(pass[1].starts_with("Changes added to index:")) << pass[1];
    EXPECT_TRUE(pass[2].starts_with("Changes committed:")) << pass[2];
  }
  EXPECT_GE(withChanges, rounds / 2);
  ASSERT_FALSE(passes.empty());
  EXPECT_EQ(passes.back(), std::vector<std::string>{"Nothing to commit\n"});
  // The first commit is the test's own.
  EXPECT_EQ(repository.commitCount(), 1 + countEntries(finished.log, "Changes committed:"));

  const std::string index = readFile(repository.directory() / ".git" / "index");
  if (settings.indexVersion != 0) {
    EXPECT_EQ(indexVersion(index), settings.indexVersion);
  }
  for (const std::string& section : settings.indexSections) {
    EXPECT_NE(index.find(section), std::string::npos) << "no " << section << " in the index";
  }
}

// feature.manyFiles turns on index version 4 and the untracked cache together. core.fsmonitor
// asks Git's built-in monitor; where the platform's Git has none, Git keeps the monitor's
// section in the index but examines every file, as without it.
INSTANTIATE_TEST_SUITE_P(
    Settings, NothingLostTest,
    ::testing::Values(
        RepositorySettings{"Default", {}, 0, {}},
        RepositorySettings{"UntrackedCache", {{"core.untrackedCache", "true"}}, 0, {"UNTR"}},
        RepositorySettings{"ManyFiles", {{"feature.manyFiles", "true"}}, 4, {"UNTR"}},
        RepositorySettings{"ManyFilesAndMonitor",
                           {{"feature.manyFiles", "true"}, {"core.fsmonitor", "true"}},
                           4,
                           {"UNTR", "FSMN"}}),
    [](const ::testing::TestParamInfo<RepositorySettings>& info) { return info.param.name; });

}  // namespace
}  // namespace scancommit::testing
