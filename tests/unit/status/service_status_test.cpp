// scancommit-status's text rules: its arguments, systemd's word on the unit, and what it prints.
// The program against real units: tests/vm/guest-checks; with stand-ins for systemd's commands:
// tests/e2e/service_status_posix_test.cpp.

#include "service_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

// One command line and its expected outcome. A row with a scope expects a request, a row with help
// set expects the usage, and a row with neither expects a refusal.
struct ArgumentsCase {
  std::vector<std::string> arguments;  // after the program's name
  std::optional<ServiceScope> scope;   // none when refused or for the usage
  // Read by outcome: the full unit name when scope is set, the exact failure message when the row
  // is refused, and not compared for the usage.
  std::string unitOrFailure;
  bool help = false;
};

// Shows the arguments in a failed row's name; {"my notes"} prints as [my notes], which differs
// from the [my][notes] of two arguments.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments)
    *out << "[" << argument << "]";
}

class StatusArgumentsTable : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StatusArgumentsTable, UnitOrRefusal) {
  const ArgumentsCase& c = GetParam();
  // readStatusArguments expects the program's name in front, as in argv, so the row {"--", "-x"}
  // is passed as {"scancommit-status", "--", "-x"}.
  std::vector<std::string> arguments = {"scancommit-status"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const StatusArguments read = readStatusArguments(arguments);
  EXPECT_EQ(read.help, c.help);
  if (c.scope) {
    // The assertion stops the test before read.request is dereferenced. value_or covers a result
    // with neither request nor failure, where reading the message directly would dereference an
    // empty optional.
    ASSERT_TRUE(read.request) << read.failure.value_or(Failure{}).message;
    EXPECT_FALSE(read.failure);
    EXPECT_EQ(read.request->scope, *c.scope);
    EXPECT_EQ(read.request->unit, c.unitOrFailure);
  } else if (!c.help) {
    // Usage rows reach neither branch, so for them only the help flag is checked.
    EXPECT_FALSE(read.request);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(read.failure->message, c.unitOrFailure);
  }
}

// The rows fix these rules: a bare name, one with the prefix and one with prefix and suffix all
// give the same unit; of --system and --user the later one wins; an option may follow the name;
// after "--" a leading dash belongs to the name; and -h asks for the usage even when a name was
// given.
INSTANTIATE_TEST_SUITE_P(
    Values, StatusArgumentsTable,
    ::testing::Values(
        ArgumentsCase{{"notes"}, ServiceScope::User, "scancommit@notes.service"},
        ArgumentsCase{{"--system", "notes"}, ServiceScope::System, "scancommit@notes.service"},
        ArgumentsCase{{"notes", "--system"}, ServiceScope::System, "scancommit@notes.service"},
        ArgumentsCase{
            {"--system", "--user", "notes"}, ServiceScope::User, "scancommit@notes.service"},
        ArgumentsCase{{"scancommit@notes"}, ServiceScope::User, "scancommit@notes.service"},
        ArgumentsCase{{"scancommit@notes.service"}, ServiceScope::User, "scancommit@notes.service"},
        // What systemd-escape makes of "my notes".
        ArgumentsCase{{"my\\x20notes"}, ServiceScope::User, "scancommit@my\\x20notes.service"},
        ArgumentsCase{{"-x"}, std::nullopt, "unknown option: -x"},
        ArgumentsCase{{"--", "-x"}, ServiceScope::User, "scancommit@-x.service"},
        ArgumentsCase{{"my notes"},
                      std::nullopt,
                      "NAME holds a character that a unit's name cannot: my notes "
                      "(systemd-escape gives the name of any text)"},
        ArgumentsCase{{"a/b"},
                      std::nullopt,
                      "NAME holds a character that a unit's name cannot: a/b "
                      "(systemd-escape gives the name of any text)"},
        ArgumentsCase{{"scancommit@"},
                      std::nullopt,
                      "NAME is empty: give the instance, as in scancommit@NAME"},
        ArgumentsCase{
            {""}, std::nullopt, "NAME is empty: give the instance, as in scancommit@NAME"},
        ArgumentsCase{{}, std::nullopt, "NAME is missing"},
        ArgumentsCase{{"--system"}, std::nullopt, "NAME is missing"},
        ArgumentsCase{{"notes", "other"}, std::nullopt, "one NAME only: notes and other"},
        ArgumentsCase{{"--help"}, std::nullopt, "", true},
        ArgumentsCase{{"notes", "-h"}, std::nullopt, "", true}));

struct ServiceStateCase {
  std::string shown;  // what `systemctl show` printed
  CommitterState committer;
  // The rows build this as ActiveState, then SubState in parentheses, then the result unless it is
  // success: failed, failed and resources give "failed (failed), result resources". A LoadState of
  // not-found replaces all of that.
  std::string words;
};

// Of these rows only the active one counts as Running; activating is NotRunning, since the
// committer is waiting for a restart. Empty output gives Unknown instead of NotRunning, because it
// says nothing about the unit.
TEST(ServiceState, RunningOnlyWhileActive) {
  for (const ServiceStateCase& c : {
           ServiceStateCase{"LoadState=loaded\nActiveState=active\nSubState=running\n"
                            "Result=success\n",
                            CommitterState::Running, "active (running)"},
           // The start check refused the settings, and systemd tries again.
           ServiceStateCase{"LoadState=loaded\nActiveState=activating\nSubState=auto-restart\n"
                            "Result=exit-code\n",
                            CommitterState::NotRunning,
                            "activating (auto-restart), result exit-code"},
           ServiceStateCase{"LoadState=loaded\nActiveState=inactive\nSubState=dead\n"
                            "Result=success\n",
                            CommitterState::NotRunning, "inactive (dead)"},
           ServiceStateCase{"LoadState=loaded\nActiveState=failed\nSubState=failed\n"
                            "Result=resources\n",
                            CommitterState::NotRunning, "failed (failed), result resources"},
           // No unit of that name: the package is not installed.
           ServiceStateCase{"LoadState=not-found\nActiveState=inactive\nSubState=dead\n"
                            "Result=success\n",
                            CommitterState::NotRunning, "not-found"},
           ServiceStateCase{"", CommitterState::Unknown, "unknown"},
       }) {
    const ServiceState state = readServiceState(c.shown);
    // The rows share one test, so the input is added to the message to tell which one failed.
    // EXPECT lets the remaining rows run after a failure.
    EXPECT_EQ(state.committer, c.committer) << c.shown;
    EXPECT_EQ(state.shown, c.words) << c.shown;
  }
}

TEST(ServiceStatusText, TheUnitAndVerdictThenEachFactIndented) {
  const StatusRequest request{ServiceScope::System, "scancommit@notes.service"};
  // Its two facts are expected in the order given, after the service line, each indented by two
  // spaces and ended by a newline.
  const HealthReport report{
      HealthVerdict::Healthy,
      "healthy",
      {"last pass: 2027-01-03 10:05, nothing to commit", "last commit: 2027-01-02 18:40"}};
  // The braced state sits inside the call's parentheses, so the macro does not take its comma for
  // one between its own arguments.
  EXPECT_EQ(statusText(request, {CommitterState::Running, "active (running)"}, report),
            "scancommit@notes.service (system): healthy\n"
            "  service: active (running)\n"
            "  last pass: 2027-01-03 10:05, nothing to commit\n"
            "  last commit: 2027-01-02 18:40\n");
}

}  // namespace
}  // namespace scancommit
