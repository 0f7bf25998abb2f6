#pragma once

// The environment that a task of the current user gets: not the set-up's own, which a prompt may
// have changed (set PATH=...), but the one a log-on makes from the system's and the user's
// variables in the registry. Win32 only.

#include <optional>
#include <string>
#include <string_view>

#include "executable_lookup.h"

namespace scancommit::win32 {

// The variable `name` as a log-on sets it: for Path, the system's value followed by the user's;
// for any other, the user's where there is one, else the system's; each expanded. nullopt where
// neither is set.
std::optional<std::string> taskEnvironmentVariable(std::wstring_view name);

// The rules by which the committer of a task will look a program up: its Path and PATHEXT; the
// task's working directory (the system folder) is not searched.
LookupRules taskLookupRules();

}  // namespace scancommit::win32
