// scancommit-check: refuses the settings of a unit's instance that the committer would misuse
// (unit_settings_check.h). Run by the units as ExecStartPre=, so that its lines are what
// `systemctl status` shows of a refused start.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "git_client.h"
#include "git_environment.h"
#include "journal_stream_posix.h"
#include "platform.h"
#include "unit_settings_check.h"

using namespace scancommit;

namespace {

constexpr std::string_view kProgram = "scancommit-check";

// One line on standard error, which the service manager keeps in the unit's journal.
void report(const std::string& line) {
  const std::string text = std::string(kProgram) + ": " + line + "\n";
  const std::array<std::string_view, 1> pieces = {text};
  platform::writeStandardError(pieces);
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(checkUsage(kProgram).c_str(), stdout);
    return kCheckPassed;
  }
  if (!arguments.empty()) {
    report("takes no arguments");
    std::fputs(checkUsage(kProgram).c_str(), stderr);
    return kCheckUsage;
  }

  // Git is asked as the committer will ask it: without the variables that would point it at
  // another repository, which the committer takes out of its environment too.
  for (std::string_view variable : kRepositoryLocationVariables) {
    if (const std::optional<std::string> refused = platform::removeEnvironmentVariable(variable))
      report("warning: cannot take " + std::string(variable) +
             " out of its environment: " + *refused);
  }
  SystemGitClient git;
  const std::vector<std::string> refusals = unitSettingsRefusals(
      platform::environmentVariable("ROOT"), platform::environmentVariable("SCAN_INTERVAL"),
      platform::pathRules(),
      [&git](const std::string& folder) { return askWorkingTreeTop(git, folder); });
  for (const std::string& refusal : refusals)
    report(refusal);
  // The journal reads a line within milliseconds and looks its writer up right after; a refused
  // start is tried again ten seconds later, so a second spent on a refusal costs nothing.
  constexpr std::int64_t kLongestWait = 5'000'000'000;
  constexpr std::int64_t kGrace = 1'000'000'000;
  if (!refusals.empty())
    awaitStandardErrorRead(kLongestWait, kGrace);
  return refusals.empty() ? kCheckPassed : kCheckRefused;
}
