// scancommit-status: whether the committer of a systemd unit commits (service_status.h). Prints
// the answer on standard output and exits with the verdict's code; a refusal of the arguments or a
// failure of the system goes to standard error.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "commit_pass.h"
#include "executable_lookup.h"
#include "health_report.h"
#include "platform.h"
#include "service_status.h"
#include "subprocess.h"

using namespace scancommit;

namespace {

constexpr std::string_view kProgram = "scancommit-status";

void print(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

int exitCode(HealthVerdict verdict) {
  return static_cast<int>(verdict);
}

// Why the command did not give its output, or nullopt when it did; `output` receives what it
// wrote (its standard output and error).
std::optional<std::string> runCommand(const std::vector<std::string>& command,
                                      std::string& output) {
  const LookupResult located =
      lookPath(command.front(), platform::executableLookupRules(), platform::probeExecutable);
  if (located.failure) {
    return located.failure->message;
  }
  const platform::ChildRun run = platform::runChild(located.path, command, "/");
  output = run.output.str();
  if (run.startFailure) {
    return "cannot start " + located.path + ": " + run.startFailure->systemText;
  }
  if (run.runFailure) {
    return "cannot read " + located.path + ": " + run.runFailure->systemText;
  }
  if (!run.end.exited) {
    return command.front() + ": signal: " + run.end.signalDescription;
  }
  if (run.end.exitCode != 0) {
    const std::string firstLine = output.substr(0, output.find('\n'));
    return command.front() + ": " + exitStatusText(run.end.exitCode) +
           (firstLine.empty() ? "" : ": " + firstLine);
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepareProcess();
  const std::vector<std::string> arguments(argv, argv + argc);
  const StatusArguments read = readStatusArguments(arguments);
  if (read.help) {
    print(stdout, statusUsage(kProgram));
    return exitCode(HealthVerdict::Healthy);
  }
  if (read.failure) {
    print(stderr,
          std::string(kProgram) + ": " + read.failure->message + "\n" + statusUsage(kProgram));
    return exitCode(HealthVerdict::Refused);
  }
  const StatusRequest& request = *read.request;

  std::string shown;
  std::string journal;
  std::optional<std::string> failure = runCommand(serviceStateCommand(request), shown);
  if (!failure) {
    failure = runCommand(journalCommand(request), journal);
  }
  if (failure) {
    const HealthReport report = cannotTellReport(*failure);
    print(stderr, std::string(kProgram) + ": " + request.unit + ": " + report.summary + "\n");
    return exitCode(report.verdict);
  }
  const ServiceState state = readServiceState(shown);
  const HealthReport report =
      healthReport(readJournalHealth(journal), state.committer, posixPathRules());
  print(stdout, statusText(request, state, report));
  return exitCode(report.verdict);
}
