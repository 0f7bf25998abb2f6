#pragma once

// The command line of scancommit-setup.exe, which sets a repository up as a Task Scheduler task of
// the current user, read as text so that its rules are testable on any host:
//
//   scancommit-setup register REPOSITORY [INTERVAL]
//   scancommit-setup list
//   scancommit-setup remove REPOSITORY
//   scancommit-setup remove --all
//   scancommit-setup stop --all
//   scancommit-setup start --all
//
// The verb always comes first, so a repository may bear any name: "register list" sets up the
// folder "list". Only "--all" after remove is not a repository; .\--all is. Stop and start act on
// every task at once, around replacing the program's files (the installer's upgrade calls them).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace scancommit {

enum class SetupVerb { Register, List, Remove, RemoveAll, StopAll, StartAll };

// What follows a verb's name on the command line.
enum class SetupOperands {
  None,
  Repository,             // one, not empty
  RepositoryAndInterval,  // a repository, then an interval, which may be left out or empty
  All,                    // "--all" alone
};

struct SetupVerbForm {
  SetupVerb verb;
  std::string_view name;
  SetupOperands operands;
};

// Every form of the command line, in the order of the usage text: the one table that the parser,
// the usage text and the refusals are made from.
inline constexpr std::array kSetupVerbForms = {
    SetupVerbForm{SetupVerb::Register, "register", SetupOperands::RepositoryAndInterval},
    SetupVerbForm{SetupVerb::List, "list", SetupOperands::None},
    SetupVerbForm{SetupVerb::Remove, "remove", SetupOperands::Repository},
    SetupVerbForm{SetupVerb::RemoveAll, "remove", SetupOperands::All},
    SetupVerbForm{SetupVerb::StopAll, "stop", SetupOperands::All},
    SetupVerbForm{SetupVerb::StartAll, "start", SetupOperands::All},
};

struct SetupCommand {
  SetupVerb verb = SetupVerb::List;
  std::string repository;               // register and remove
  std::optional<std::string> interval;  // register; absent or empty: the committer's default
  std::optional<Failure> failure;
};

// The exit codes of scancommit-setup.
inline constexpr int kSetupDone = 0;
inline constexpr int kSetupSystemFailure = 1;  // Task Scheduler failed, or there was no such task
inline constexpr int kSetupRefused = 2;        // arguments it cannot use; nothing was changed

// The interval that register writes into the task: the one given, or the committer's default when
// it is left out, so that a SCAN_INTERVAL in the user's environment never decides instead.
std::string intervalToRegister(const SetupCommand& command);

// The usage text, one line for each form.
std::string setupUsage();

// Reads the arguments after the program name. A verb whose forms all take "--all" alone refuses
// anything else with "VERB takes --all alone"; another known verb refuses with "wrong number of
// arguments for VERB".
SetupCommand readSetupCommand(const std::vector<std::string>& arguments);

}  // namespace scancommit
