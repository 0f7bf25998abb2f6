#pragma once

// Every variable that names where Git writes a trace, written out here rather than taken from the
// program's own list, so that a test over these notices one that the program leaves out.

#include <array>
#include <ostream>
#include <string_view>

namespace scancommit::testing {

struct GitTraceVariable {
  std::string_view name;
  bool takesSockets;  // "af_unix:PATH" is a socket to it, not a relative path (Git's trace2)
};

inline void PrintTo(const GitTraceVariable& variable, std::ostream* out) {
  *out << variable.name;
}

inline constexpr auto kGitTraceVariables = std::to_array<GitTraceVariable>({
    {"GIT_TRACE", false},
    {"GIT_TRACE_PACK_ACCESS", false},
    {"GIT_TRACE_PACKET", false},
    {"GIT_TRACE_PACKFILE", false},
    {"GIT_TRACE_PERFORMANCE", false},
    {"GIT_TRACE_SETUP", false},
    {"GIT_TRACE_SHALLOW", false},
    {"GIT_TRACE_CURL", false},
    {"GIT_TRACE_REFS", false},
    {"GIT_TRACE_FSMONITOR", false},
    {"GIT_TRACE2", true},
    {"GIT_TRACE2_EVENT", true},
    {"GIT_TRACE2_PERF", true},
});

}  // namespace scancommit::testing
