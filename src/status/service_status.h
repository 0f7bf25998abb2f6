#pragma once

// scancommit-status: the health of one instance of the systemd units, the user's own
// (`scancommit@NAME` of `systemctl --user`) or the system's. It asks the service manager whether
// the instance runs (`systemctl show`) and reads the end of its log from the journal
// (`journalctl -o cat`, which gives the committer's entries as it wrote them), and answers in the
// words and with the exit code of every health report (health_report.h). The pieces here are
// plain text rules, testable on any host; the program's entry runs the two commands.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "health_report.h"

namespace scancommit {

enum class ServiceScope { User, System };

struct StatusRequest {
  ServiceScope scope = ServiceScope::User;
  std::string unit;  // scancommit@NAME.service
};

struct StatusArguments {
  std::optional<StatusRequest> request;
  bool help = false;               // the usage was asked for
  std::optional<Failure> failure;  // the arguments were refused, and why
};

// `[--system] NAME`, NAME as the unit's instance ("notes") or the unit itself
// ("scancommit@notes", "scancommit@notes.service"); `--help` or `-h` alone asks for the usage.
StatusArguments readStatusArguments(const std::vector<std::string>& arguments);

std::string statusUsage(std::string_view program);

// How many of the journal's last lines are asked for: more than the health reader's tail holds of
// passes that find nothing (two short lines each), which it then keeps.
inline constexpr std::size_t kJournalLines = 8000;

// The argument vectors of the two commands, the program's name first.
std::vector<std::string> serviceStateCommand(const StatusRequest& request);
std::vector<std::string> journalCommand(const StatusRequest& request);

// Whether the instance runs, and its state as systemd words it ("active (running)",
// "activating (auto-restart), result exit-code", "not found").
struct ServiceState {
  CommitterState committer = CommitterState::Unknown;
  std::string shown;
};

// The state from the output of serviceStateCommand.
ServiceState readServiceState(std::string_view shown);

// The health from the output of journalCommand: the last kHealthTailBytes of it, which begin
// where the unit's log begins when the journal had fewer lines than were asked for.
LogHealth readJournalHealth(std::string_view journal);

// What the command prints: the unit and the verdict, then the service's state and the report's
// lines, indented.
std::string statusText(const StatusRequest& request, const ServiceState& state,
                       const HealthReport& report);

}  // namespace scancommit
