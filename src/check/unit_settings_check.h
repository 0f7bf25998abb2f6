#pragma once

// scancommit-check: the settings of a systemd unit's instance checked before its committer starts
// (the units run it as ExecStartPre=, with the instance's environment). It refuses what the
// committer would misuse without a word: a ROOT that is not the top of its own Git working tree
// (the committer stages and commits the whole tree ROOT lies in, not only ROOT), a ROOT in no
// working tree or in one Git refuses, and an interval the committer would read otherwise than
// written. The rules are plain text here, testable on any host; the program's entry reads the
// environment and asks Git.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clean_path.h"
#include "working_tree_top.h"

namespace scancommit {

// The exit codes of scancommit-check.
inline constexpr int kCheckPassed = 0;
inline constexpr int kCheckRefused = 1;  // the settings: one line each on standard error says why
inline constexpr int kCheckUsage = 2;    // arguments, of which it takes none but --help

// Asks Git about a folder (askWorkingTreeTop, in the program).
using WorkingTreeAsker = std::function<WorkingTreeTop(const std::string& folder)>;

// Every refusal of the settings ROOT and SCAN_INTERVAL (each nullopt when not set), one line each,
// ROOT's first; none when the committer will use them as written. ROOT is asked of Git as the
// committer will use it, normalised by `rules`; SCAN_INTERVAL not set is the committer's default.
std::vector<std::string> unitSettingsRefusals(const std::optional<std::string>& root,
                                              const std::optional<std::string>& interval,
                                              const PathRules& rules,
                                              const WorkingTreeAsker& askGit);

// The usage text: what the program checks and where it reads the settings.
std::string checkUsage(std::string_view program);

}  // namespace scancommit
