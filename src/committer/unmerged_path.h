#pragma once

// Finds a path that Git lists as unmerged in the output of `git status -s`: a conflict of a merge,
// rebase, cherry-pick, revert or stash pop that nobody has resolved yet. Staging such a path
// would mark the conflict resolved, markers and all, and committing it would conclude the
// operation for good.

#include <optional>
#include <string>
#include <string_view>

#include "captured_text.h"

namespace scancommit {

// The path of one status line when the line reports an unmerged path ("DD", "AU", "UD", "UA",
// "DU", "AA" or "UU", then a blank), exactly as the line shows it (quoted by Git where it quotes
// paths); nullopt for every other line, such as a warning Git wrote to its standard error.
std::optional<std::string> unmergedPathOfLine(std::string_view line);

// The first unmerged path that the status output lists, or nullopt when it lists none.
std::optional<std::string> firstUnmergedPath(const CapturedText& status);

}  // namespace scancommit
