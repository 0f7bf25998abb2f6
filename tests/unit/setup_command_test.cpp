/*
 * Checks how readSetupCommand splits an argument list into a verb, a repository and an optional
 * interval, or reports a failure. One parameterized test runs over a table of rows, and whether a
 * row holds a verb picks the path. With a verb, all three parts are compared; without one, the
 * test only looks for a failure and leaves its text open.
 */
#include "setup_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

struct SetupCase {
  std::vector<std::string> arguments;
  std::optional<SetupVerb> verb;  // nullopt: refused
  std::string repository;
  std::optional<std::string> interval;
};

// Leaves the verb empty, which sends the row down the refusal path; the empty repository and
// interval are not compared there.
SetupCase refused(std::vector<std::string> arguments) {
  return SetupCase{std::move(arguments), std::nullopt, "", std::nullopt};
}

// googletest finds this overload through the namespace of SetupCase, so the two must stay
// together. The brackets keep an empty argument visible: {"register", ""} prints as [register][].
void PrintTo(const SetupCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments)
    *os << "[" << argument << "]";
}

class SetupCommandTable : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupCommandTable, Reads) {
  const SetupCase& c = GetParam();
  const SetupCommand command = readSetupCommand(c.arguments);
  // The return also keeps *c.verb below from being read while it is empty.
  if (!c.verb) {
    EXPECT_TRUE(command.failure);
    return;
  }
  ASSERT_FALSE(command.failure) << command.failure->message;
  EXPECT_EQ(command.verb, *c.verb);
  EXPECT_EQ(command.repository, c.repository);
  EXPECT_EQ(command.interval, c.interval);
}

// The verb comes first, so a repository named like a verb is a repository.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SetupCommandTable,
    ::testing::Values(
        SetupCase{{"register", "C:\\notes"}, SetupVerb::registerTask, "C:\\notes", std::nullopt},
        SetupCase{{"register", "C:\\My Notes\\", "1h_30m"},
                  SetupVerb::registerTask,
                  "C:\\My Notes\\",
                  "1h_30m"},
        SetupCase{{"register", "list", ""}, SetupVerb::registerTask, "list", std::nullopt},
        SetupCase{{"register", "register", "5m"}, SetupVerb::registerTask, "register", "5m"},
        SetupCase{{"remove", "remove"}, SetupVerb::remove, "remove", std::nullopt},
        SetupCase{{"remove", ".\\--all"}, SetupVerb::remove, ".\\--all", std::nullopt},
        SetupCase{{"remove", "--all"}, SetupVerb::removeAll, "", std::nullopt},
        SetupCase{{"list"}, SetupVerb::list, "", std::nullopt},
        SetupCase{{"stop", "--all"}, SetupVerb::stopAll, "", std::nullopt},
        SetupCase{{"start", "--all"}, SetupVerb::startAll, "", std::nullopt}, refused({"stop"}),
        refused({"start", "C:\\notes"}), refused({"stop", "--all", "--all"}), refused({}),
        refused({"C:\\notes"}), refused({"register"}), refused({"register", ""}),
        refused({"register", "C:\\My", "Notes", "5m"}), refused({"list", "C:\\notes"}),
        refused({"remove"}), refused({"remove", "a", "b"}), refused({"REGISTER", "x"})));

}  // namespace
}  // namespace scancommit
