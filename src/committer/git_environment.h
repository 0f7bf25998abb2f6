#pragma once

// The environment that Git inherits from the program. Git takes the variables below over its
// working directory: left in place, they make a pass run on another repository, work tree or
// index than ROOT's, and commit there or corrupt it. Every other variable (HOME, PATH, the
// locale, proxies, GIT_CONFIG_GLOBAL, GIT_CONFIG_COUNT and the rest of Git's configuration) is
// passed on exactly as the program got it.

#include <array>
#include <string_view>

#include "clean_path.h"

namespace scancommit {

// The variables that tell Git which repository, work tree, index or object store to use, or that
// point its configuration command at another repository's file. A Git hook or a `git --git-dir`
// alias sets several of them for the commands it runs.
inline constexpr auto kRepositoryLocationVariables = std::to_array<std::string_view>({
    "GIT_DIR",
    "GIT_WORK_TREE",
    "GIT_INDEX_FILE",
    "GIT_OBJECT_DIRECTORY",
    "GIT_ALTERNATE_OBJECT_DIRECTORIES",
    "GIT_COMMON_DIR",
    "GIT_NAMESPACE",
    "GIT_PREFIX",
    "GIT_IMPLICIT_WORK_TREE",
    "GIT_GRAFT_FILE",
    "GIT_SHALLOW_FILE",
    "GIT_REPLACE_REF_BASE",
    "GIT_NO_REPLACE_OBJECTS",
    "GIT_INTERNAL_SUPER_PREFIX",
    // `git config` without a scope writes this file instead of the repository's own.
    "GIT_CONFIG",
    // Set for a receiving repository's hooks: Git refuses every ref update while it is set.
    "GIT_QUARANTINE_PATH",
});

// The variables that name where Git writes a trace of what it does.
inline constexpr auto kTraceVariables = std::to_array<std::string_view>({
    "GIT_TRACE",
    "GIT_TRACE_PACK_ACCESS",
    "GIT_TRACE_PACKET",
    "GIT_TRACE_PACKFILE",
    "GIT_TRACE_PERFORMANCE",
    "GIT_TRACE_SETUP",
    "GIT_TRACE_SHALLOW",
    "GIT_TRACE_CURL",
    "GIT_TRACE_REFS",
    "GIT_TRACE_FSMONITOR",
    "GIT_TRACE2",
    "GIT_TRACE2_EVENT",
    "GIT_TRACE2_PERF",
});

// Whether Git, given `value` in the trace variable `variable`, writes into its own output, which
// the pass captures: the trace itself ("1", "true", "2", another descriptor's number), or Git's
// warning about a value it cannot use (a relative path). Off ("", "0", "false") and a trace into
// a file (an absolute path, by `rules`) or, for GIT_TRACE2 and its kin, a Unix socket
// ("af_unix:...") leave the output alone.
bool traceWritesIntoOutput(std::string_view variable, std::string_view value,
                           const PathRules& rules);

// Takes the repository-location variables out of the program's environment, so that no Git it
// starts sees them, and says so on the console log, naming each one that was set (never its
// value). Warns of every trace variable that makes each Git write into its output, since every
// status query would then report changes. Run once at start-up, before the first pass.
void keepGitOnRoot();

}  // namespace scancommit
