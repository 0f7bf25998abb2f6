// The program started from an environment that points Git elsewhere, as a Git hook or an alias
// run with `git --git-dir=...` does: whatever the inherited variables name, the passes commit
// ROOT's changes in ROOT, another repository stays exactly as it was, and the log says which
// variables were not passed on. Variables that only configure Git still reach it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "git_environment.h"
#include "git_trace_variables.h"
#include "real_git_fixture.h"
#include "startup_report.h"

namespace scancommit::testing {
namespace {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

// One variable as the caller's environment holds it. A path value is relative to the directory
// that the case points it into (another repository, or a directory that does not exist).
struct Variable {
  std::string name;
  std::string value;
  bool path = true;
};

struct LocationCase {
  std::string name;
  std::vector<Variable> variables;
  // The start-up entry that names what was not passed on; empty when none is written.
  std::string expectedEntry;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
  *out << c.name;
}

enum class Target { OtherRepository, MissingDirectory };

void PrintTo(Target target, std::ostream* out) {
  *out << (target == Target::OtherRepository ? "into another repository"
                                             : "into a missing directory");
}

const std::vector<LocationCase> kLocationCases = {
    {"GitDir", {{"GIT_DIR", ".git"}}, notPassedOnEntry("GIT_DIR")},
    {"WorkTree", {{"GIT_WORK_TREE", "."}}, notPassedOnEntry("GIT_WORK_TREE")},
    {"IndexFile", {{"GIT_INDEX_FILE", ".git/index"}}, notPassedOnEntry("GIT_INDEX_FILE")},
    {"ObjectDirectory",
     {{"GIT_OBJECT_DIRECTORY", ".git/objects"}},
     notPassedOnEntry("GIT_OBJECT_DIRECTORY")},
    {"AlternateObjects",
     {{"GIT_ALTERNATE_OBJECT_DIRECTORIES", ".git/objects"}},
     notPassedOnEntry("GIT_ALTERNATE_OBJECT_DIRECTORIES")},
    {"CommonDir", {{"GIT_COMMON_DIR", ".git"}}, notPassedOnEntry("GIT_COMMON_DIR")},
    {"GraftFile", {{"GIT_GRAFT_FILE", ".git/info/grafts"}}, notPassedOnEntry("GIT_GRAFT_FILE")},
    {"ShallowFile", {{"GIT_SHALLOW_FILE", ".git/shallow"}}, notPassedOnEntry("GIT_SHALLOW_FILE")},
    {"ConfigFile", {{"GIT_CONFIG", ".git/config"}}, notPassedOnEntry("GIT_CONFIG")},
    {"Quarantine",
     {{"GIT_QUARANTINE_PATH", ".git/objects/incoming"}},
     notPassedOnEntry("GIT_QUARANTINE_PATH")},
    {"Namespace", {{"GIT_NAMESPACE", "elsewhere", false}}, notPassedOnEntry("GIT_NAMESPACE")},
    {"Prefix", {{"GIT_PREFIX", "sub/", false}}, notPassedOnEntry("GIT_PREFIX")},
    {"ImplicitWorkTree",
     {{"GIT_IMPLICIT_WORK_TREE", "0", false}},
     notPassedOnEntry("GIT_IMPLICIT_WORK_TREE")},
    {"ReplaceRefBase",
     {{"GIT_REPLACE_REF_BASE", "refs/elsewhere/", false}},
     notPassedOnEntry("GIT_REPLACE_REF_BASE")},
    {"NoReplaceObjects",
     {{"GIT_NO_REPLACE_OBJECTS", "1", false}},
     notPassedOnEntry("GIT_NO_REPLACE_OBJECTS")},
    {"SuperPrefix",
     {{"GIT_INTERNAL_SUPER_PREFIX", "outer/", false}},
     notPassedOnEntry("GIT_INTERNAL_SUPER_PREFIX")},
    // What a hook of another repository runs with, each named once, in the program's order.
    {"AsInAHook",
     {{"GIT_INDEX_FILE", ".git/index"},
      {"GIT_DIR", ".git"},
      {"GIT_PREFIX", "", false},
      {"GIT_WORK_TREE", "."}},
     notPassedOnEntry("GIT_DIR, GIT_WORK_TREE, GIT_INDEX_FILE, GIT_PREFIX")},
    // Windows matches names without regard to case, and so does Git there; elsewhere the name is
    // another variable, which Git does not read.
    {"LowerCaseName", {{"git_dir", ".git"}}, kWindows ? notPassedOnEntry("GIT_DIR") : ""},
    // A parent may pass both spellings, each of which a Windows child reads: both go, and the
    // name is said once.
    {"BothSpellings",
     {{"GIT_DIR", ".git"}, {"git_dir", ".git"}, {"Git_Work_Tree", "."}},
     notPassedOnEntry(kWindows ? "GIT_DIR, GIT_WORK_TREE" : "GIT_DIR")},
};

// Every variable that the program does not pass on has a case of its own above: one added to the
// program's list is tested as soon as it is there.
TEST(RepositoryLocationCases, NameEveryVariableNotPassedOn) {
  for (const std::string_view name : kRepositoryLocationVariables) {
    const bool covered =
        std::any_of(kLocationCases.begin(), kLocationCases.end(), [name](const LocationCase& c) {
          return c.variables.size() == 1 && c.variables[0].name == name;
        });
    EXPECT_TRUE(covered) << name << " has no case of its own";
  }
}

using Param = std::tuple<LocationCase, Target>;

// Each case pointing into another repository, and each with a path also into a missing
// directory.
std::vector<Param> locationParams() {
  std::vector<Param> params;
  for (const LocationCase& c : kLocationCases) {
    params.emplace_back(c, Target::OtherRepository);
    bool anyPath = false;
    for (const Variable& variable : c.variables)
      anyPath = anyPath || variable.path;
    if (anyPath)
      params.emplace_back(c, Target::MissingDirectory);
  }
  return params;
}

class RepositoryLocationTest : public RealGitTest, public ::testing::WithParamInterface<Param> {
 protected:
  RepositoryLocationTest() : other(temp / "other", environment) {}

  GitRepository other;
};

TEST_P(RepositoryLocationTest, CommitsInRootAndLeavesTheOtherRepositoryAlone) {
  const auto& [locationCase, target] = GetParam();
  repository.init();
  other.init();
  // A change of the other repository's own, which a pass there would commit.
  writeFile(other.directory() / "theirs.txt", "not to be committed\n");
  const auto otherBefore = directoryContents(other.directory());

  const fs::path into = target == Target::OtherRepository ? other.directory() : temp / "missing";
  for (const Variable& variable : locationCase.variables) {
    environment.set(variable.name, variable.path
                                       ? (into / variable.value).lexically_normal().string()
                                       : variable.value);
  }
  writeFile(repository.directory() / "mine.txt", "mine\n");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  const FinishedRun finished = finish();
  const Session session = splitPasses(finished.log);
  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.environment,
            locationCase.expectedEntry.empty() ? Messages{} : Messages{locationCase.expectedEntry})
      << shown(finished.log);
  ASSERT_GE(session.passes.size(), 2u) << shown(finished.log);
  ASSERT_EQ(session.passes[0].messages.size(), 3u) << shown(finished.log);
  EXPECT_TRUE(session.passes[0].messages[2].starts_with("Changes committed: [main "))
      << shown(finished.log);
  EXPECT_EQ(session.passes[1].messages, Messages{"Nothing to commit\n"}) << shown(finished.log);

  EXPECT_EQ(repository.headFileContent("mine.txt"), "mine\n");
  EXPECT_EQ(repository.status(), "");
  expectCommittedBySystem(repository);
  EXPECT_TRUE(directoryContents(other.directory()) == otherBefore)
      << "the other repository was changed";
  EXPECT_FALSE(fs::exists(temp / "missing"));
}

std::string locationName(const ::testing::TestParamInfo<Param>& info) {
  const auto& [locationCase, target] = info.param;
  return locationCase.name +
         (target == Target::OtherRepository ? "IntoAnotherRepository" : "IntoAMissingDirectory");
}

INSTANTIATE_TEST_SUITE_P(Variables, RepositoryLocationTest, ::testing::ValuesIn(locationParams()),
                         locationName);

// A trace into a file is Git's own business: it reaches Git, and a clean tree is still nothing
// to commit.
TEST_F(RealGitTest, TraceIntoAFileLeavesTheOutputAlone) {
  repository.init();
  const fs::path trace = temp / "trace.log";
  const fs::path events = temp / "events.json";
  environment.set("GIT_TRACE", trace.string());
  environment.set("GIT_TRACE2_EVENT", events.string());
  writeFile(repository.directory() / "mine.txt", "mine\n");

  const auto passes = runCommitThenNothing("Changes committed: [main ");
  ASSERT_FALSE(passes.empty());
  EXPECT_FALSE(readFile(trace).empty()) << "Git did not get GIT_TRACE";
  EXPECT_FALSE(readFile(events).empty()) << "Git did not get GIT_TRACE2_EVENT";
}

// A trace into standard error lands in the status query's output, so every pass would see
// changes: the log warns of it once at start-up, naming the variables that do it, in the
// program's order, and none of those that trace elsewhere or not at all.
TEST_F(RealGitTest, TraceIntoTheOutputIsWarnedOf) {
  repository.init();
  environment.set("GIT_TRACE2_PERF", "0");
  environment.set("GIT_TRACE_SETUP", "relative.log");
  environment.set("GIT_TRACE_PACKET", (temp / "packet.log").string());
  environment.set("GIT_TRACE", "1");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  const FinishedRun finished = finish();
  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.environment, Messages{traceWarningEntry("GIT_TRACE, GIT_TRACE_SETUP")})
      << shown(finished.log);
  EXPECT_EQ(countEntries(finished.log, "Warning: "), 1u) << shown(finished.log);
}

// Every variable that names where Git writes a trace warns on its own.
class TraceVariableTest : public RealGitTest,
                          public ::testing::WithParamInterface<GitTraceVariable> {};

TEST_P(TraceVariableTest, AloneIsWarnedOf) {
  const std::string name(GetParam().name);
  repository.init();
  environment.set(name, "1");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  const FinishedRun finished = finish();
  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.environment, Messages{traceWarningEntry(name)}) << shown(finished.log);
}

INSTANTIATE_TEST_SUITE_P(Variables, TraceVariableTest, ::testing::ValuesIn(kGitTraceVariables),
                         [](const auto& info) { return std::string(info.param.name); });

// Git's configuration from the environment is how a service sets Git up: it is passed on, and
// nothing is said about it.
TEST_F(RealGitTest, ConfigurationFromTheEnvironmentReachesGit) {
  repository.init();
  environment.set("GIT_CONFIG_COUNT", "1");
  environment.set("GIT_CONFIG_KEY_0", "core.abbrev");
  environment.set("GIT_CONFIG_VALUE_0", "12");
  writeFile(repository.directory() / "mine.txt", "mine\n");

  start(environment);
  ASSERT_TRUE(run().waitForPasses(1)) << shown(run().log());
  const FinishedRun finished = finish();
  const Session session = splitPasses(finished.log);
  const StartupReport report = startupReportOf(finished.log);
  EXPECT_EQ(report.environment, Messages{}) << shown(finished.log);
  ASSERT_EQ(session.passes.at(0).messages.size(), 3u) << shown(finished.log);
  const std::string hash = repository.head().hash;
  EXPECT_TRUE(session.passes[0].messages[2].starts_with("Changes committed: [main " +
                                                        hash.substr(0, 12) + "] "))
      << shown(finished.log);
}

}  // namespace
}  // namespace scancommit::testing
