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
  std::string refusal = {};   // the failure's message
  std::string helpVerb = {};  // help: the verb whose usage is asked for
};

SetupCase help(std::vector<std::string> arguments, std::string verb) {
  return SetupCase{std::move(arguments), SetupVerb::Help, "", std::nullopt, "", std::move(verb)};
}

const std::string kBlanks = " A repository with blanks goes in double quotes: \"C:\\My Notes\".";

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
  EXPECT_EQ(command.helpVerb, c.helpVerb);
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
        refused({"stop", "C:\\notes"}, "stop takes --all alone"),
        refused({"start", "C:\\notes"}, "start takes --all alone"),
        refused({"stop", "--all", "--all"}, "stop takes --all alone"),
        refused({}, "no command given"), refused({""}, "no command given"),
        refused({"C:\\notes"}, "unknown command: C:\\notes"),
        refused({"register"}, "wrong number of arguments for register"),
        refused({"register", ""}, "wrong number of arguments for register"),
        refused({"register", "C:\\My", "Notes", "5m"},
                "wrong number of arguments for register." + kBlanks),
        refused({"list", "C:\\notes"}, "wrong number of arguments for list"),
        refused({"list", "--all"}, "wrong number of arguments for list"),
        refused({"status"}, "wrong number of arguments for status"),
        refused({"status", "C:\\notes", "5m"}, "wrong number of arguments for status." + kBlanks),
        refused({"remove"}, "wrong number of arguments for remove"),
        refused({"remove", ""}, "wrong number of arguments for remove"),
        // remove C:\My Notes
        refused({"remove", "C:\\My", "Notes"}, "wrong number of arguments for remove." + kBlanks),
        refused({"REGISTER", "x"}, "unknown command: REGISTER"),
        // Windows' conventions for help, alone or after a verb; a help flag is never a path.
        help({"/?"}, ""), help({"-h"}, ""), help({"--help"}, ""), help({"help"}, ""),
        help({"register", "/?"}, "register"), help({"register", "/?", "1s"}, "register"),
        help({"remove", "-h"}, "remove"), help({"stop", "--help"}, "stop"),
        help({"list", "/?"}, "list"),
        SetupCase{{"--version"}, SetupVerb::Version, "", std::nullopt},
        // "help" is a help request only alone: after a verb it is a folder.
        SetupCase{{"register", "help"}, SetupVerb::Register, "help", std::nullopt},
        SetupCase{{"remove", ".\\-h"}, SetupVerb::Remove, ".\\-h", std::nullopt},
        refused({"/?", "register"}, "unknown command: /?"),
        refused({"--version", "x"}, "unknown command: --version"),
        refused({"help", "register"}, "unknown command: help"),
        refused({"frobnicate", "/?"}, "unknown command: frobnicate")));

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
            "       scancommit-setup start --all\n"
            "/?, -h or --help after a verb shows its usage alone; --version the version.\n");
  EXPECT_EQ(setupUsage("remove"),
            "usage: scancommit-setup remove REPOSITORY\n"
            "       scancommit-setup remove --all\n");
}

// The usage holds every form of the table, in its order, and a verb's usage its forms alone: a
// form added to the table and to the parser shows in the usage, and each form's line is one that
// the parser takes back (its operands written as a person would fill them in).
TEST(SetupUsage, ComesFromTheTableOfForms) {
  const std::string usage = setupUsage();
  std::size_t at = 0;
  for (const SetupVerbForm& form : kSetupVerbForms) {
    const std::string line = "scancommit-setup " + std::string(form.name);
    const std::size_t found = usage.find(line, at);
    ASSERT_NE(found, std::string::npos) << form.name << " missing or out of order in\n" << usage;
    at = found + line.size();
    const std::string own = setupUsage(form.name);
    EXPECT_NE(own.find(line), std::string::npos) << own;
    for (const SetupVerbForm& other : kSetupVerbForms) {
      if (other.name != form.name) {
        EXPECT_EQ(own.find("scancommit-setup " + std::string(other.name)), std::string::npos)
            << own;
      }
    }
    std::vector<std::string> arguments = {std::string(form.name)};
    const std::size_t lineEnd = usage.find('\n', found);
    const std::string operands = usage.substr(at, lineEnd - at);
    if (operands.find("REPOSITORY") != std::string::npos)
      arguments.push_back("C:\\notes");
    if (operands.find("INTERVAL") != std::string::npos)
      arguments.push_back("5m");
    if (operands.find("--all") != std::string::npos)
      arguments.push_back("--all");
    const SetupCommand read = readSetupCommand(arguments);
    ASSERT_FALSE(read.failure) << operands << ": " << read.failure->message;
    EXPECT_EQ(read.verb, form.verb) << operands;
  }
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
