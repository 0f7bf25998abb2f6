#pragma once

// The command line of scancommit-setup.exe, which sets a repository up as a Task Scheduler task of
// the current user, read as text so that its rules are testable on any host:
//
//   scancommit-setup register REPOSITORY [INTERVAL] [--log-max-size SIZE] [--log-max-files COUNT]
//   scancommit-setup list
//   scancommit-setup status REPOSITORY
//   scancommit-setup remove REPOSITORY
//   scancommit-setup remove --all
//   scancommit-setup stop --all
//   scancommit-setup start --all
//   scancommit-setup /?           (or -h, --help, help: the usage; VERB /? that verb's)
//   scancommit-setup --version
//
// The verb always comes first, so a repository may bear any name: "register list" sets up the
// folder "list". Only "--all" after remove is not a repository; .\--all is. Stop and start act on
// every task at once, around replacing the program's files (the installer's upgrade calls them).
// Status tells whether one repository's task commits, with its health's verdict as exit code.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "task_log_bounds.h"

namespace scancommit {

enum class SetupVerb {
  Register,
  List,
  Status,
  Remove,
  RemoveAll,
  StopAll,
  StartAll,
  Help,
  Version
};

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
  bool logBounds = false;  // takes --log-max-size and --log-max-files, anywhere after the verb
};

// Every form of the command line, in the order of the usage text: the one table that the parser,
// the usage text and the refusals are made from.
inline constexpr std::array kSetupVerbForms = {
    SetupVerbForm{SetupVerb::Register, "register", SetupOperands::RepositoryAndInterval, true},
    SetupVerbForm{SetupVerb::List, "list", SetupOperands::None},
    SetupVerbForm{SetupVerb::Status, "status", SetupOperands::Repository},
    SetupVerbForm{SetupVerb::Remove, "remove", SetupOperands::Repository},
    SetupVerbForm{SetupVerb::RemoveAll, "remove", SetupOperands::All},
    SetupVerbForm{SetupVerb::StopAll, "stop", SetupOperands::All},
    SetupVerbForm{SetupVerb::StartAll, "start", SetupOperands::All},
};

struct SetupCommand {
  SetupVerb verb = SetupVerb::List;
  std::string repository;               // register, status and remove
  std::optional<std::string> interval;  // register; absent or empty: the committer's default
  TaskLogBounds logBounds;              // register; the defaults where not given
  std::string helpVerb;                 // help: the verb whose usage is asked for; empty: all
  std::optional<Failure> failure;
};

// The exit codes of scancommit-setup; status exits with its health's verdict instead
// (health_report.h), whose codes 1 and 2 mean the same as these.
inline constexpr int kSetupDone = 0;
inline constexpr int kSetupSystemFailure = 1;  // Task Scheduler failed, or there was no such task
inline constexpr int kSetupRefused = 2;        // arguments it cannot use; nothing was changed

// The interval that register writes into the task: the one given, or the committer's default when
// it is left out, so that a SCAN_INTERVAL in the user's environment never decides instead.
std::string intervalToRegister(const SetupCommand& command);

// The usage text, one line for each form; only those of `verb` when one is named.
std::string setupUsage(std::string_view verb = {});

// Reads the arguments after the program name. A help flag or "help" alone asks for the usage, a
// verb followed by a help flag for that verb's, "--version" alone for the version. A verb whose
// forms all take "--all" alone refuses anything else with "VERB takes --all alone"; another known
// verb refuses with "wrong number of arguments for VERB", and where it got more than it takes,
// says how a repository with blanks is written; a form with the log's bounds gives the options'
// refusals (takeLogBoundsOptions).
SetupCommand readSetupCommand(const std::vector<std::string>& arguments);

}  // namespace scancommit
