// The program against real repositories whose user has configured what `git status` shows, in the
// repository's own configuration or in the user's global one: whatever the setting, a clean tree
// is nothing to commit and a new file is committed at the next pass.

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;
using Settings = std::vector<std::pair<std::string, std::string>>;

struct SettingCase {
  std::string name;
  Settings settings;
};

// Every setting that changes what the short format lists, or could: the ones that hid new files
// or invented a branch line, and the ones that only change how the lines look.
const std::vector<SettingCase> kSettingCases = {
    {"UntrackedFilesHidden", {{"status.showUntrackedFiles", "no"}}},
    {"UntrackedFilesHiddenWithUntrackedCache",
     {{"status.showUntrackedFiles", "no"}, {"core.untrackedCache", "true"}}},
    {"UntrackedFilesOneByOne", {{"status.showUntrackedFiles", "all"}}},
    {"BranchLine", {{"status.branch", "true"}}},
    {"BranchLineWithAheadBehind", {{"status.branch", "true"}, {"status.aheadBehind", "true"}}},
    {"BranchLineInColour", {{"status.branch", "true"}, {"color.status", "always"}}},
    {"LongFormatByDefault", {{"status.short", "false"}}},
    {"StashListed", {{"status.showStash", "true"}}},
    {"RenamesOff", {{"status.renames", "false"}}},
    {"CopiesDetected", {{"status.renames", "copies"}}},
    {"PathsFromTheTop", {{"status.relativePaths", "false"}}},
    {"ColourAlways", {{"color.ui", "always"}}},
    {"ColumnsAlways", {{"column.ui", "always"}}},
    {"PathsUnquoted", {{"core.quotePath", "false"}}},
    {"SubmodulesIgnored", {{"diff.ignoreSubmodules", "all"}}},
    {"NamedSubmoduleIgnored", {{"submodule.lib.ignore", "all"}}},
};

void PrintTo(const SettingCase& c, std::ostream* out) {
  *out << c.name;
}

enum class Scope { Repository, Global };

void PrintTo(Scope scope, std::ostream* out) {
  *out << (scope == Scope::Repository ? "the repository's configuration"
                                      : "the global configuration");
}

using Param = std::tuple<SettingCase, Scope>;

class UserSettingsTest : public RealGitTest, public ::testing::WithParamInterface<Param> {
 protected:
  // Writes the case's settings where the scope says: the repository's own configuration, or
  // .gitconfig in the HOME that Git and the program get, which then reads it.
  void configure() {
    const auto& [settingCase, scope] = GetParam();
    const std::filesystem::path global = temp / "home" / ".gitconfig";
    if (scope == Scope::Global) {
      environment.unset("GIT_CONFIG_GLOBAL");
    }
    for (const auto& [name, value] : settingCase.settings) {
      if (scope == Scope::Repository) {
        repository.check({"config", name, value});
      } else {
        repository.check({"config", "--file", global.string(), name, value});
      }
    }
  }
};

TEST_P(UserSettingsTest, CleanTreeIsNothingAndANewFileIsCommitted) {
  repository.init();
  // A stash entry, which status.showStash would report.
  writeFile(repository.directory() / "README", "Changed and stashed.\n");
  repository.check(
      {"-c", "user.name=Tester", "-c", "user.email=tester@example.com", "stash", "-q"});
  configure();

  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto clean = finish();
  for (const auto& pass : passMessages(clean)) {
    EXPECT_EQ(pass, Messages{"Nothing to commit\n"}) << shown(clean.log);
  }
  EXPECT_EQ(repository.localConfig("user.name"), "");

  // In a new directory, with a name that is not ASCII: what the settings hide first.
  const std::string added = "new/na\xc3\xafve.txt";
  writeFile(repository.directory() / pathFromUtf8(added), "new\n");
  ASSERT_FALSE(runCommitThenNothing("Changes committed: [main ").empty());
  EXPECT_EQ(repository.commitCount(), 2u);
  EXPECT_EQ(repository.headFileContent(added), "new\n");
  expectCommittedBySystem(repository);
}

std::string caseName(const ::testing::TestParamInfo<Param>& info) {
  const auto& [settingCase, scope] = info.param;
  return settingCase.name + (scope == Scope::Repository ? "InTheRepository" : "InTheGlobalConfig");
}

INSTANTIATE_TEST_SUITE_P(Settings, UserSettingsTest,
                         ::testing::Combine(::testing::ValuesIn(kSettingCases),
                                            ::testing::Values(Scope::Repository, Scope::Global)),
                         caseName);

}  // namespace
}  // namespace scancommit::testing
