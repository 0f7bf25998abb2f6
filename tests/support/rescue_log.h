#pragma once

// The record of rescues: each time the harness saves a run from a fault of the test environment
// rather than of the program (a start that Wine refused, tried again), it says so here, since a
// rescued run passes and CTest shows nothing of a passing test. One line "WHO: WHAT" is appended
// to the file that the environment variable SCANCOMMIT_RESCUE_LOG names (the test preset and
// tools/test-all set it to rescues.log in the build tree, which tools/test-all counts); nothing is
// written when it is unset.

#include <string>

namespace scancommit::testing {

// WHO is the running test (suite.name), or the test program when no test runs.
void recordRescue(const std::string& what);

}  // namespace scancommit::testing
