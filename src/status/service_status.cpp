/*
 * Turns command-line arguments into a request for one scancommit@ unit, builds the systemctl and
 * journalctl argument vectors for it, and interprets the text that such commands print. The
 * request from readStatusArguments feeds both builders; readServiceState and readJournalHealth
 * take the output, and statusText words the final answer. No command is run here and no state is
 * kept between calls.
 */
#include "service_status.h"

#include <algorithm>

#include "log_health.h"
#include "text.h"

namespace scancommit {

namespace {

constexpr std::string_view kTemplatePrefix = "scancommit@";
constexpr std::string_view kUnitSuffix = ".service";

// The characters of a unit's name, by systemd's rules; systemd-escape writes any other text in
// them.
bool isUnitNameCharacter(char c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == ':' || c == '-' || c == '_' || c == '.' ||
         c == '\\';
}

// The unit of an instance given as NAME, scancommit@NAME or scancommit@NAME.service.
std::optional<Failure> readUnit(std::string_view given, StatusRequest& request) {
  std::string_view instance = given;
  if (instance.starts_with(kTemplatePrefix)) {
    instance.remove_prefix(kTemplatePrefix.size());
    if (instance.ends_with(kUnitSuffix)) {
      instance.remove_suffix(kUnitSuffix.size());
    }
  }
  // Reached by an empty argument, and also by "scancommit@" and "scancommit@.service", which have
  // nothing left once stripped.
  if (instance.empty()) {
    return Failure{"NAME is empty: give the instance, as in scancommit@NAME"};
  }
  if (!std::all_of(instance.begin(), instance.end(), isUnitNameCharacter)) {
    return Failure{"NAME holds a character that a unit's name cannot: " + std::string(given) +
                   " (systemd-escape gives the name of any text)"};
  }
  request.unit = std::string(kTemplatePrefix) + std::string(instance) + std::string(kUnitSuffix);
  return std::nullopt;
}

// "Key=Value" of the line that `systemctl show` prints for Key; empty when there is none.
std::string_view shownValue(std::string_view shown, std::string_view key) {
  for (std::string_view line : splitAt(shown, '\n')) {
    // The size test keeps line[key.size()] in range, and the '=' test keeps a longer key that
    // begins with the same letters from matching.
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return line.substr(key.size() + 1);
    }
  }
  return {};
}

}  // namespace

StatusArguments readStatusArguments(const std::vector<std::string>& arguments) {
  StatusArguments read;
  StatusRequest request;
  std::optional<std::string> name;
  bool optionsEnded = false;
  // Index 0 is skipped, so the vector must begin with the program's name.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      // Parsing goes on after this, so an unknown option or a second NAME later on is still
      // refused.
      read.help = true;
    } else if (!optionsEnded && argument == "--system") {
      request.scope = ServiceScope::System;
    } else if (!optionsEnded && argument == "--user") {
      request.scope = ServiceScope::User;
    } else if (!optionsEnded && argument == "--") {
      // What follows is taken as NAME even with a leading dash: "-- -x" asks for
      // scancommit@-x.service.
      optionsEnded = true;
    } else if (!optionsEnded && argument.starts_with('-')) {
      read.failure = Failure{"unknown option: " + argument};
      return read;
    } else if (name) {
      read.failure = Failure{"one NAME only: " + *name + " and " + argument};
      return read;
    } else {
      name = argument;
    }
  }
  // Comes before the check for a missing NAME, since help needs none.
  if (read.help) {
    return read;
  }
  if (!name) {
    read.failure = Failure{"NAME is missing"};
    return read;
  }
  if (std::optional<Failure> refused = readUnit(*name, request)) {
    read.failure = std::move(refused);
    return read;
  }
  // Set only here, so a request is present only when neither help nor a failure is.
  read.request = std::move(request);
  return read;
}

std::string statusUsage(std::string_view program) {
  const std::string name(program);
  return "usage: " + name +
         " [--system] NAME\n"
         "Tells whether the committer of the systemd unit scancommit@NAME commits, from the\n"
         "unit's journal: the user's own unit (systemctl --user), or the system's with --system.\n"
         "Exit status: 0 healthy, 1 cannot tell, 2 arguments refused, 3 not committing (passes\n"
         "fail or are held back, or the committer does not run), 4 nothing known yet.\n";
}

std::vector<std::string> serviceStateCommand(const StatusRequest& request) {
  std::vector<std::string> command = {"systemctl"};
  if (request.scope == ServiceScope::User) {
    command.emplace_back("--user");
  }
  // These are the four keys that readServiceState looks up; it finds them by name, so their order
  // is free.
  command.insert(command.end(),
                 {"show", "--property=LoadState,ActiveState,SubState,Result", "--", request.unit});
  return command;
}

std::vector<std::string> journalCommand(const StatusRequest& request) {
  std::vector<std::string> command = {"journalctl"};
  if (request.scope == ServiceScope::User) {
    command.emplace_back("--user");
  }
  command.insert(command.end(), {"--unit=" + request.unit, "--output=cat",
                                 "--lines=" + std::to_string(kJournalLines), "--no-pager"});
  return command;
}

ServiceState readServiceState(std::string_view shown) {
  ServiceState state;
  const std::string_view load = shownValue(shown, "LoadState");
  const std::string_view active = shownValue(shown, "ActiveState");
  // Without both values, as with empty output, the committer stays Unknown rather than NotRunning.
  if (load.empty() || active.empty()) {
    state.shown = "unknown";
    return state;
  }
  if (load != "loaded") {
    state.committer = CommitterState::NotRunning;
    state.shown = std::string(load);
    return state;
  }
  // A reloading unit still has its process; "activating", which includes the wait before an
  // automatic restart, counts as not running.
  state.committer = active == "active" || active == "reloading" ? CommitterState::Running
                                                                : CommitterState::NotRunning;
  state.shown = std::string(active);
  if (const std::string_view sub = shownValue(shown, "SubState"); !sub.empty()) {
    state.shown += " (" + std::string(sub) + ")";
  }
  if (const std::string_view result = shownValue(shown, "Result");
      !result.empty() && result != "success") {
    state.shown += ", result " + std::string(result);
  }
  return state;
}

LogHealth readJournalHealth(std::string_view journal) {
  const auto lines = static_cast<std::size_t>(std::count(journal.begin(), journal.end(), '\n'));
  // Fewer lines than asked for means that the journal holds nothing older, and the size test that
  // nothing will be cut here. Exactly kJournalLines lines may have older ones before them, so they
  // count as Cut.
  if (lines < kJournalLines && journal.size() <= kHealthTailBytes) {
    return readLogHealth(journal, LogStart::Included);
  }
  // The min keeps the offset from wrapping below zero when many short lines total less than
  // kHealthTailBytes; the whole text is then read, still as Cut.
  return readLogHealth(journal.substr(journal.size() - std::min(journal.size(), kHealthTailBytes)),
                       LogStart::Cut);
}

std::string statusText(const StatusRequest& request, const ServiceState& state,
                       const HealthReport& report) {
  std::string text = request.unit +
                     (request.scope == ServiceScope::User ? " (user)" : " (system)") + ": " +
                     report.summary + "\n";
  text += "  service: " + state.shown + "\n";
  for (const std::string& line : report.lines) {
    text += "  " + line + "\n";
  }
  return text;
}

}  // namespace scancommit
