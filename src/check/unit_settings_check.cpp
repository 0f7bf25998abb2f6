/*
 * Turns the two settings into a list of refusal lines, empty when nothing is wrong. ROOT is
 * normalised and handed to the caller's Git asker, and rootRefusal words the answer; the interval
 * goes through readIntervalStrictly. Neither check stops the other, so one run can report both
 * settings, ROOT first.
 */
#include "unit_settings_check.h"

#include "interval_rule.h"
#include "settings.h"
#include "text.h"

namespace scancommit {

namespace {

// Without a line break, find gives npos and substr keeps the whole text. Cutting here keeps a
// longer message from Git from spreading a refusal over several lines.
std::string firstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

// `written` is the setting as given, looked at only for a leading ~; `root` is the normalised
// folder that Git was asked about and that the messages name.
std::optional<std::string> rootRefusal(std::string_view written, const std::string& root,
                                       const WorkingTreeTop& answer) {
  using Answer = WorkingTreeTop::Answer;
  switch (answer.answer) {
    case Answer::Top:
      if (answer.inTop)
        return std::nullopt;
      return "ROOT " + root + " is not the top of its Git working tree, which is " + answer.top +
             ": the committer would commit all of " + answer.top + "; set ROOT=" + answer.top;
    case Answer::NotInWorkingTree:
      return "ROOT " + root + " is in no Git working tree (" + firstLine(answer.message) +
             "); point ROOT at one, or run git init there";
    case Answer::Refused:
      return "Git refuses ROOT " + root + ", which another user owns (" +
             firstLine(answer.message) +
             "); run the unit as the repository's owner, or allow it with " + "the setting " +
             std::string(kSafeDirectorySetting) + " of that user's Git";
    // Goes on to the general wording after the switch; the other cases have returned by then.
    case Answer::GitFailed:
      break;
  }
  std::string refusal = "cannot ask Git about ROOT " + root + ": " + firstLine(answer.message);
  // The service manager expands no "~"; the committer would take it as a folder's name.
  if (written.starts_with('~'))
    refusal += "; write ROOT as a full path, without ~";
  return refusal;
}

}  // namespace

std::vector<std::string> unitSettingsRefusals(const std::optional<std::string>& root,
                                              const std::optional<std::string>& interval,
                                              const PathRules& rules,
                                              const WorkingTreeAsker& askGit) {
  std::vector<std::string> refusals;
  // A ROOT that trims to nothing counts as unset, and Git is then not asked.
  if (!root || trimWhiteSpace(*root).empty()) {
    refusals.emplace_back(
        "ROOT is not set in the instance's settings: the committer would commit "
        "whatever working tree holds its default folder");
  } else {
    const std::string used = normaliseRoot(*root, rules);
    if (std::optional<std::string> refusal = rootRefusal(*root, used, askGit(used)))
      refusals.push_back(std::move(*refusal));
  }
  // An unset interval passes; one that is set but empty still goes to the strict reader.
  if (interval) {
    if (std::optional<std::string> refusal = readIntervalStrictly(*interval).refusal)
      refusals.push_back("SCAN_INTERVAL: " + *refusal);
  }
  return refusals;
}

std::string checkUsage(std::string_view program) {
  return "usage: " + std::string(program) +
         "\n"
         "Checks the settings ROOT and SCAN_INTERVAL of its environment before the committer\n"
         "starts: ROOT must be the top of its own Git working tree, and SCAN_INTERVAL (when set)\n"
         "an interval the committer reads as written. Exits with 0 when they are, 1 otherwise,\n"
         "with one line on standard error for each refusal.\n";
}

}  // namespace scancommit
