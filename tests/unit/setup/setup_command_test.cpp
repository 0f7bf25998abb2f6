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
        SetupCase{{"status", "C:\\notes"}, SetupVerb::Status, "C:\\notes", std::nullopt},
        SetupCase{{"status", "--all"}, SetupVerb::Status, "--all", std::nullopt},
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
        refused({"status"}, "wrong number of arguments for status"),
        refused({"status", "C:\\notes", "5m"}, "wrong number of arguments for status"),
        refused({"remove"}, "wrong number of arguments for remove"),
        refused({"remove", ""}, "wrong number of arguments for remove"),
        refused({"remove", "a", "b"}, "wrong number of arguments for remove"),
        refused({"REGISTER", "x"}, "unknown command: REGISTER")));

// The log's bounds, after register only, anywhere after the verb; refused as the launcher would.
TEST(SetupCommandLogBounds, AreReadForRegisterAlone) {
  const SetupCommand given = readSetupCommand(
      {"register", "C:\\notes", "--log-max-size", "64KiB", "5m", "--log-max-files=2"});
  ASSERT_FALSE(given.failure) << given.failure->message;
  EXPECT_EQ(given.repository, "C:\\notes");
  EXPECT_EQ(given.interval, "5m");
  EXPECT_EQ(given.logBounds.maxSize, 64u * 1024);
  EXPECT_EQ(given.logBounds.oldFiles, 2u);

  const SetupCommand defaults = readSetupCommand({"register", "C:\\notes"});
  EXPECT_EQ(defaults.logBounds.maxSize, TaskLogBounds{}.maxSize);
  EXPECT_EQ(defaults.logBounds.oldFiles, TaskLogBounds{}.oldFiles);

  const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
      {{"register", "C:\\notes", "--log-max-size"}, "--log-max-size needs a value"},
      {{"register", "C:\\notes", "--log-max-files", "0"}, "--log-max-files cannot be read: 0"},
      {{"register", "C:\\notes", "--log-max-files=1", "--log-max-files=1"},
       "--log-max-files is given twice"},
      {{"register", "--log-max-size", "1MiB"}, "wrong number of arguments for register"},
      {{"remove", "C:\\notes", "--log-max-size", "1MiB"}, "wrong number of arguments for remove"},
  };
  for (const auto& [arguments, refusal] : refusals) {
    const SetupCommand command = readSetupCommand(arguments);
    ASSERT_TRUE(command.failure) << arguments.back();
    EXPECT_EQ(command.failure->message.substr(0, refusal.size()), refusal);
  }
}

// Written out here, so that a change of the table that changes what a person reads shows.
TEST(SetupUsage, ListsEveryFormInOrder) {
  EXPECT_EQ(setupUsage(),
            "usage: scancommit-setup register REPOSITORY [INTERVAL] [--log-max-size SIZE] "
            "[--log-max-files COUNT]\n"
            "       scancommit-setup list\n"
            "       scancommit-setup status REPOSITORY\n"
            "       scancommit-setup remove REPOSITORY\n"
            "       scancommit-setup remove --all\n"
            "       scancommit-setup stop --all\n"
            "       scancommit-setup start --all\n");
}

}  // namespace
}  // namespace scancommit
