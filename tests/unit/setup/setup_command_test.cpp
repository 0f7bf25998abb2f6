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
  std::string refusal = {};  // the failure's message
};

SetupCase refused(std::vector<std::string> arguments, std::string refusal) {
  return SetupCase{std::move(arguments), std::nullopt, "", std::nullopt, std::move(refusal)};
}

void PrintTo(const SetupCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments)
    *os << "[" << argument << "]";
}

class SetupCommandTable : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupCommandTable, Reads) {
  const SetupCase& c = GetParam();
  const SetupCommand command = readSetupCommand(c.arguments);
  if (!c.verb) {
    ASSERT_TRUE(command.failure);
    EXPECT_EQ(command.failure->message, c.refusal);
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
        SetupCase{{"register", "C:\\notes"}, SetupVerb::Register, "C:\\notes", std::nullopt},
        SetupCase{{"register", "C:\\My Notes\\", "1h_30m"},
                  SetupVerb::Register,
                  "C:\\My Notes\\",
                  "1h_30m"},
        SetupCase{{"register", "list", ""}, SetupVerb::Register, "list", std::nullopt},
        SetupCase{{"register", "register", "5m"}, SetupVerb::Register, "register", "5m"},
        SetupCase{{"remove", "remove"}, SetupVerb::Remove, "remove", std::nullopt},
        SetupCase{{"remove", ".\\--all"}, SetupVerb::Remove, ".\\--all", std::nullopt},
        SetupCase{{"remove", "--all"}, SetupVerb::RemoveAll, "", std::nullopt},
        SetupCase{{"list"}, SetupVerb::List, "", std::nullopt},
        SetupCase{{"stop", "--all"}, SetupVerb::StopAll, "", std::nullopt},
        SetupCase{{"start", "--all"}, SetupVerb::StartAll, "", std::nullopt},
        // Only after remove is "--all" no repository.
        SetupCase{{"register", "--all"}, SetupVerb::Register, "--all", std::nullopt},
        refused({"stop"}, "stop takes --all alone"),
        refused({"start", "C:\\notes"}, "start takes --all alone"),
        refused({"stop", "--all", "--all"}, "stop takes --all alone"),
        refused({}, "no command given"), refused({""}, "no command given"),
        refused({"C:\\notes"}, "unknown command: C:\\notes"),
        refused({"register"}, "wrong number of arguments for register"),
        refused({"register", ""}, "wrong number of arguments for register"),
        refused({"register", "C:\\My", "Notes", "5m"}, "wrong number of arguments for register"),
        refused({"list", "C:\\notes"}, "wrong number of arguments for list"),
        refused({"list", "--all"}, "wrong number of arguments for list"),
        refused({"remove"}, "wrong number of arguments for remove"),
        refused({"remove", ""}, "wrong number of arguments for remove"),
        refused({"remove", "a", "b"}, "wrong number of arguments for remove"),
        refused({"REGISTER", "x"}, "unknown command: REGISTER")));

// Written out here, so that a change of the table that changes what a person reads shows.
TEST(SetupUsage, ListsEveryFormInOrder) {
  EXPECT_EQ(setupUsage(),
            "usage: scancommit-setup register REPOSITORY [INTERVAL]\n"
            "       scancommit-setup list\n"
            "       scancommit-setup remove REPOSITORY\n"
            "       scancommit-setup remove --all\n"
            "       scancommit-setup stop --all\n"
            "       scancommit-setup start --all\n");
}

// The task always carries an interval, so that a SCAN_INTERVAL in the user's environment never
// decides instead of the one that register showed.
TEST(IntervalToRegister, TheGivenOneOrTheCommittersDefault) {
  for (const auto& [arguments, interval] :
       {std::pair<std::vector<std::string>, std::string>{{"register", "C:\\notes"}, "1m"},
        {{"register", "C:\\notes", ""}, "1m"},
        {{"register", "C:\\notes", "1h_30m"}, "1h_30m"}}) {
    EXPECT_EQ(intervalToRegister(readSetupCommand(arguments)), interval) << arguments.size();
  }
}

}  // namespace
}  // namespace scancommit
