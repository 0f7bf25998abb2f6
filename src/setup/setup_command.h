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

#include <optional>
#include <string>
#include <vector>

#include "failure.h"

namespace scancommit {

enum class SetupVerb { registerTask, list, remove, removeAll, stopAll, startAll };

struct SetupCommand {
  SetupVerb verb = SetupVerb::list;
  std::string repository;               // register and remove
  std::optional<std::string> interval;  // register; absent or empty: the committer's default
  std::optional<Failure> failure;
};

// The exit codes of scancommit-setup.
inline constexpr int kSetupDone = 0;
inline constexpr int kSetupSystemFailure = 1;  // Task Scheduler failed, or there was no such task
inline constexpr int kSetupRefused = 2;        // arguments it cannot use; nothing was changed

// The usage text, several lines.
std::string setupUsage();

// Reads the arguments after the program name.
SetupCommand readSetupCommand(const std::vector<std::string>& arguments);

}  // namespace scancommit
