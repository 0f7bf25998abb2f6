#pragma once

// The invocations of a pass as the tests show them: the arguments after "git", joined by single
// blanks, with the e-mail setting named without its address.

#include <string>
#include <vector>

namespace scancommit::testing {

// The status query: untracked files listed and no branch line, whatever Git is configured to do.
inline const std::string kStatusQuery = "status -s --untracked-files=normal --no-branch";

// The five invocations of a pass that finds changes, in order.
inline const std::vector<std::string> kFullPass = {kStatusQuery, "add .", "config user.name system",
                                                   "config user.email", "commit -am Update"};

}  // namespace scancommit::testing
