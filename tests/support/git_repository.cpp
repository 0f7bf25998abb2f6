/*
 * Finds the Git client on PATH, builds a closed environment for it, and drives it as a child
 * process to create and inspect test repositories. Git commands go through run(), which launches
 * the client in the repository's directory; check() adds a throw on failure and hands back the
 * output to parse. commitCount() and localConfig() call run() directly, since a failing exit is an
 * ordinary answer there. init() creates the directory and repository that the other commands work
 * in.
 */
#include "git_repository.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "temp_dir.h"

namespace scancommit::testing {
namespace {

#ifdef _WIN32
constexpr char kListSeparator = ';';
constexpr const char* kGitName = "git.exe";
#else
constexpr char kListSeparator = ':';
constexpr const char* kGitName = "git";
#endif

// Each NUL ends an item, so "a\0b\0" gives two items and "a\0\0b" three, the middle one empty. An
// empty last item is not reported, and empty text gives none.
std::vector<std::string> splitNul(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\0', start);
    if (end == std::string::npos)
      end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace

std::filesystem::path findRealGit() {
  const char* path = std::getenv("PATH");
  if (path == nullptr)
    return {};
  std::string_view entries = path;
  while (true) {
    auto end = entries.find(kListSeparator);
    auto entry = entries.substr(0, end);
    if (!entry.empty()) {
      std::filesystem::path candidate = std::filesystem::path(entry) / kGitName;
      std::error_code error;
      // Relative PATH entries are passed over: the child starts in another directory, where such a
      // path would name something else. With the error_code overload, a candidate that cannot be
      // examined counts as absent instead of throwing.
      if (candidate.is_absolute() && std::filesystem::is_regular_file(candidate, error)) {
        return candidate;
      }
    }
    if (end == std::string_view::npos)
      break;
    entries.remove_prefix(end + 1);
  }
  return {};
}

bool realGitProvided() {
#ifdef SCANCOMMIT_REAL_GIT_PROVIDED
  return true;
#else
  return false;
#endif
}

// FAIL and GTEST_SKIP return from this function only, and need it to return void.
void requireRealGit() {
  if (!findRealGit().empty())
    return;
  if (realGitProvided())
    FAIL() << "no git on PATH, though the build provides one (WINEPATH names the folder of the "
              "git.exe that tools/build-windows-git makes; run the tests through CTest)";
  GTEST_SKIP() << "no git on PATH";
}

Environment gitEnvironment(const std::filesystem::path& home,
                           const std::filesystem::path& ceiling) {
  Environment environment;
  auto git = findRealGit();
  std::string path = git.empty() ? std::string() : git.parent_path().string();
#ifndef _WIN32
  path += ":/usr/bin:/bin";
#endif
  environment.set("PATH", path);
  environment.set("HOME", home.string());
  environment.set("GIT_CONFIG_NOSYSTEM", "1");
  environment.set("GIT_CONFIG_GLOBAL", (home / "no-global-config").string());
  environment.set("GIT_CEILING_DIRECTORIES", ceiling.string());
  environment.set("LC_ALL", "C");
  environment.set("TZ", "UTC");
#ifdef _WIN32
  if (const char* root = std::getenv("SystemRoot"))
    environment.set("SystemRoot", root);
#endif
  return environment;
}

GitRepository::GitRepository(std::filesystem::path directory, Environment environment)
    : directory_(std::move(directory)), environment_(std::move(environment)), git_(findRealGit()) {
  // Without a client every operation fails; the tests that need one skip (or fail, where the
  // build provides one) before using it.
}

void GitRepository::init(bool firstCommit) {
  std::filesystem::create_directories(directory_);
  check({"init", "-q", "-b", "main"});
  if (firstCommit) {
    writeFile(directory_ / "README", "A repository for tests.\n");
    commitAll("First commit");
  }
}

FinishedChild GitRepository::run(const std::vector<std::string>& arguments) const {
  LaunchOptions options;
  options.program = git_.string();
  options.arguments.push_back("git");
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.environment = environment_;
  options.workingDirectory = directory_.string();
  return runCommand(options);
}

std::string GitRepository::check(const std::vector<std::string>& arguments) const {
  auto result = run(arguments);
  if (!result.status.exited || result.status.code != 0) {
    std::string line;
    for (const auto& argument : arguments)
      line += " " + argument;
    throw std::runtime_error("git" + line + " failed (" + result.status.describe() +
                             "): " + result.error);
  }
  return result.output;
}

void GitRepository::commitAll(const std::string& message) const {
  check({"add", "-A"});
  // The identity goes on the command line because gitEnvironment() leaves out system and global
  // configuration. -c applies to this one invocation, so nothing is stored in the repository's own
  // configuration.
  check({"-c", "user.name=Tester", "-c", "user.email=tester@example.com", "commit", "-q", "-m",
         message});
}

HeadCommit GitRepository::head() const {
  // NUL separators keep names that hold blanks in one field. A root commit has an empty %P, which
  // still keeps its place between two NULs.
  auto line = check({"log", "-1", "--format=%H%x00%P%x00%an%x00%ae%x00%cn%x00%ce"});
  if (line.ends_with('\n'))
    line.pop_back();
  auto fields = splitNul(line);
  // splitNul() drops an empty last field, so an empty committer e-mail yields five items; padding
  // keeps the indexing below in range.
  if (fields.size() < 6)
    fields.resize(6);
  HeadCommit commit;
  commit.hash = fields[0];
  std::string parents = fields[1];
  std::size_t start = 0;
  while (start < parents.size()) {
    auto end = parents.find(' ', start);
    if (end == std::string::npos)
      end = parents.size();
    commit.parents.push_back(parents.substr(start, end - start));
    start = end + 1;
  }
  commit.authorName = fields[2];
  commit.authorEmail = fields[3];
  commit.committerName = fields[4];
  commit.committerEmail = fields[5];
  // The message exactly as stored: what follows the first empty line of the commit object.
  auto object = check({"cat-file", "commit", "HEAD"});
  // The headers end at the first empty line. Searching from the front leaves later empty lines in
  // the message, and +2 skips both line ends.
  auto body = object.find("\n\n");
  commit.message = body == std::string::npos ? std::string() : object.substr(body + 2);
  return commit;
}

std::size_t GitRepository::commitCount() const {
  auto result = run({"rev-list", "--count", "HEAD"});
  if (!result.status.exited || result.status.code != 0)
    return 0;  // no commit yet
  return std::stoul(result.output);
}

std::vector<std::string> GitRepository::headFiles() const {
  // With -z the paths come NUL-terminated and unquoted, so names with blanks, line ends or
  // non-ASCII characters arrive intact.
  return splitNul(check({"ls-tree", "-r", "-z", "--name-only", "HEAD"}));
}

std::string GitRepository::headFileContent(const std::string& path) const {
  return check({"cat-file", "blob", "HEAD:" + path});
}

std::string GitRepository::status() const {
  return check({"status", "--porcelain", "-z", "--untracked-files=all"});
}

std::string GitRepository::stagedChanges() const {
  return check({"diff", "--cached", "--name-only", "-z"});
}

std::string GitRepository::localConfig(const std::string& name) const {
  // For an unset name Git prints nothing and exits with an error, which leaves the value empty;
  // check() would throw here.
  auto result = run({"config", "--local", "--get", name});
  std::string value = result.output;
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
    value.pop_back();
  return value;
}

}  // namespace scancommit::testing
