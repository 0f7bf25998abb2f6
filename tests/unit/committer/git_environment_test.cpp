#include "git_environment.h"

#include <gtest/gtest.h>

#include <string>

#include "clean_path.h"
#include "git_trace_variables.h"

namespace scancommit {
namespace {

struct TraceCase {
  std::string name;
  std::string variable;
  std::string value;
  bool intoOutputOnPosix;
  bool intoOutputOnWindows;
};

void PrintTo(const TraceCase& c, std::ostream* os) {
  *os << c.name;
}

// What Git does with each kind of value, on each system: off, standard error, a descriptor, a
// file (absolute by that system's rule), a socket, or a value it warns about on standard error.
const TraceCase kTraceCases[] = {
    {"Empty", "GIT_TRACE", "", false, false},
    {"Zero", "GIT_TRACE", "0", false, false},
    {"FalseInAnyCase", "GIT_TRACE", "FaLsE", false, false},
    {"One", "GIT_TRACE", "1", true, true},
    {"TrueInAnyCase", "GIT_TRACE2", "TRUE", true, true},
    {"StandardErrorByNumber", "GIT_TRACE_PACKET", "2", true, true},
    {"AnotherDescriptor", "GIT_TRACE", "7", true, true},
    {"TwoDigitsAreARelativePath", "GIT_TRACE", "10", true, true},
    {"RootedFile", "GIT_TRACE", "/var/log/git-trace", false, false},
    {"RelativeFile", "GIT_TRACE_SETUP", "trace.log", true, true},
    {"FileWithDrive", "GIT_TRACE2_PERF", "C:\\logs\\perf", true, false},
    {"FileWithDriveAndSlash", "GIT_TRACE", "d:/logs/trace", true, false},
    {"FileOnAShare", "GIT_TRACE", "\\\\server\\logs\\trace", true, false},
    {"RootedWithBackslash", "GIT_TRACE", "\\logs\\trace", true, false},
    {"SocketForTheSecondGeneration", "GIT_TRACE2_EVENT", "af_unix:/run/trace.sock", false, false},
    {"SocketIsAPathForTheFirst", "GIT_TRACE", "af_unix:/run/trace.sock", true, true},
};

class TraceDestination : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceDestination, IntoOutputUnlessOffOrElsewhere) {
  const TraceCase& c = GetParam();
  EXPECT_EQ(traceWritesIntoOutput(c.variable, c.value, posixPathRules()), c.intoOutputOnPosix);
  EXPECT_EQ(traceWritesIntoOutput(c.variable, c.value, windowsPathRules()), c.intoOutputOnWindows);
}

INSTANTIATE_TEST_SUITE_P(Values, TraceDestination, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return info.param.name; });

// Each trace variable: "1" traces into the output, a rooted file does not, and a socket is one
// only for the second generation's variables; for the others it is a relative path, which Git
// refuses with a warning on standard error.
TEST(TraceDestination, EachTraceVariable) {
  for (const testing::GitTraceVariable& variable : testing::kGitTraceVariables) {
    EXPECT_TRUE(traceWritesIntoOutput(variable.name, "1", posixPathRules())) << variable.name;
    EXPECT_FALSE(traceWritesIntoOutput(variable.name, "/tmp/trace", posixPathRules()))
        << variable.name;
    EXPECT_EQ(traceWritesIntoOutput(variable.name, "af_unix:/run/t.sock", posixPathRules()),
              !variable.takesSockets)
        << variable.name;
  }
}

}  // namespace
}  // namespace scancommit
