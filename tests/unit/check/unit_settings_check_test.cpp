// The refusals of a unit's settings from what Git answers of ROOT: which folder is asked about
// (ROOT as the committer will use it), the wording of each answer, and the interval by the strict
// rule.

#include "unit_settings_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scancommit {
namespace {

using Answer = WorkingTreeTop::Answer;

// Builds an answer by hand, so the refusals can be tested without a repository or a git program.
WorkingTreeTop answered(Answer answer, std::string top, bool inTop, std::string message) {
  WorkingTreeTop result;
  result.answer = answer;
  result.top = std::move(top);
  result.inTop = inTop;
  result.message = std::move(message);
  return result;
}

// The one answer here that leads to no refusal. Answer::Top alone is not enough: with inTop false,
// ROOT lies below the top and is refused.
const WorkingTreeTop kAtTheTop = answered(Answer::Top, "/home/alice/notes", true, "");

// Plays the part of Git: it records each folder it is asked about and returns the preset answer.
// The folders pile up over calls, so a test that compares them needs a fresh object for each case.
struct Asked {
  std::vector<std::string> folders;
  WorkingTreeTop answer = kAtTheTop;
  std::vector<std::string> refusals(const std::optional<std::string>& root,
                                    const std::optional<std::string>& interval) {
    // The POSIX rules are passed explicitly, so the paths are not read by the rules of the system
    // that runs the test. The callback writes through this, so the object must stay alive while it
    // is in use.
    return unitSettingsRefusals(root, interval, posixPathRules(),
                                [this](const std::string& folder) {
                                  folders.push_back(folder);
                                  return answer;
                                });
  }
};

TEST(UnitSettingsRefusals, AsksGitAboutRootAsTheCommitterWillUseIt) {
  // Blanks around the value and the trailing slash go, and docs/.. cancels out, before Git is
  // asked. Comparing the whole list also proves that Git is asked exactly once for each ROOT.
  for (const auto& [root, used] :
       {std::pair<std::string, std::string>{"/home/alice/notes", "/home/alice/notes"},
        {" /home/alice/notes/ ", "/home/alice/notes"},
        {"/home/alice//notes/docs/..", "/home/alice/notes"}}) {
    Asked asked;
    EXPECT_TRUE(asked.refusals(root, std::nullopt).empty()) << root;
    EXPECT_EQ(asked.folders, std::vector<std::string>{used}) << root;
  }
}

TEST(UnitSettingsRefusals, EachAnswerOfGitInOneLine) {
  struct Case {
    WorkingTreeTop answer;
    std::string root;
    std::string refusal;
  };
  // The refusal quotes only the first line of Git's message: the advice after "dubious ownership"
  // is left out, which keeps the result to one line. A ROOT that starts with ~ gets an extra hint,
  // because the shell expands that sign and Git takes it literally. When ROOT is below the top,
  // the text names the top both as the reason and as the value to set.
  const std::vector<Case> cases = {
      {answered(Answer::Top, "/home/alice/notes", false, ""), "/home/alice/notes/docs",
       "ROOT /home/alice/notes/docs is not the top of its Git working tree, which is "
       "/home/alice/notes: the committer would commit all of /home/alice/notes; set "
       "ROOT=/home/alice/notes"},
      {answered(Answer::NotInWorkingTree, "", false,
                "fatal: not a git repository (or any of the parent directories): .git"),
       "/home/alice/plain",
       "ROOT /home/alice/plain is in no Git working tree (fatal: not a git repository (or any of "
       "the parent directories): .git); point ROOT at one, or run git init there"},
      {answered(Answer::Refused, "", false,
                "fatal: detected dubious ownership in repository at '/srv/notes'\n"
                "To add an exception for this directory, call:\n\n"
                "\tgit config --global --add safe.directory /srv/notes"),
       "/srv/notes",
       "Git refuses ROOT /srv/notes, which another user owns (fatal: detected dubious ownership "
       "in repository at '/srv/notes'); run the unit as the repository's owner, or allow it with "
       "the setting safe.directory of that user's Git"},
      {answered(Answer::GitFailed, "", false, "exec: \"git\": executable file not found in $PATH"),
       "/home/alice/notes",
       "cannot ask Git about ROOT /home/alice/notes: exec: \"git\": executable file not found in "
       "$PATH"},
      {answered(Answer::GitFailed, "", false,
                "fatal: cannot change to '~/notes': No such file or directory"),
       "~/notes",
       "cannot ask Git about ROOT ~/notes: fatal: cannot change to '~/notes': No such file or "
       "directory; write ROOT as a full path, without ~"},
  };
  for (const Case& c : cases) {
    Asked asked;
    asked.answer = c.answer;
    // Comparing whole lists demands exactly one refusal, so the interval that is not set must add
    // none.
    EXPECT_EQ(asked.refusals(c.root, std::nullopt), std::vector<std::string>{c.refusal});
  }
}

TEST(UnitSettingsRefusals, RootLeftOutIsRefusedWithoutAskingGit) {
  // Unset, empty and blank values are treated alike. With no folder to name there is nothing to
  // ask Git, so the list of folders must stay empty.
  for (const std::optional<std::string>& root :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>(" \t")}) {
    Asked asked;
    const std::vector<std::string> refusals = asked.refusals(root, std::nullopt);
    // The count is asserted rather than expected, since the next line reads the first element.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].starts_with("ROOT is not set")) << refusals[0];
    EXPECT_TRUE(asked.folders.empty());
  }
}

// Not set is the committer's default; set, it must be read as written, an empty value included
// (the committer would take it for no pause at all). Each refusal after ROOT's.
TEST(UnitSettingsRefusals, TheIntervalByTheStrictRuleAfterRoot) {
  // One object serves the whole test, because the folders it collects are not compared here.
  Asked asked;
  EXPECT_TRUE(asked.refusals("/home/alice/notes", std::nullopt).empty());
  EXPECT_TRUE(asked.refusals("/home/alice/notes", "1h_30m").empty());
  // The parts of an interval need an underscore between them, so 1h_30m passes above and 1h30m is
  // refused here. A number without a known unit, a unit without a number and too large a value
  // fail as well.
  for (const std::string interval : {"5min", "1h30m", "", "m", "99999s"}) {
    const std::vector<std::string> refusals = asked.refusals(std::nullopt, interval);
    // ROOT is left out on purpose: a first refusal must not hide the second, and their order is
    // fixed.
    ASSERT_EQ(refusals.size(), 2u) << interval;
    EXPECT_TRUE(refusals[0].starts_with("ROOT is not set")) << refusals[0];
    // Only the beginning is compared, up to the colon. The reason that follows depends on the
    // value and can be reworded without touching this test.
    EXPECT_TRUE(refusals[1].starts_with("SCAN_INTERVAL: the interval \"" + interval +
                                        "\" would not be read as written: "))
        << refusals[1];
  }
}

}  // namespace
}  // namespace scancommit
