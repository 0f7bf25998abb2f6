// scancommit-status against stand-ins for systemctl and journalctl that print what the real ones
// would: the service manager's word on the unit, and as the journal the log of a real run of the
// program. What it prints and its exit code for a healthy, a failing and a stopped unit, and when
// the system cannot tell. Against real units in a booted Debian: tests/vm/guest-checks.

#include <filesystem>
#include <string>
#include <vector>

#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

namespace fs = std::filesystem;

const std::string kRunning =
    "LoadState=loaded\nActiveState=active\nSubState=running\n"
    "Result=success\n";
const std::string kStopped =
    "LoadState=loaded\nActiveState=inactive\nSubState=dead\n"
    "Result=success\n";
constexpr std::size_t kJournalLines = 8000;  // what the program asks journalctl for

enum class Journal {
  Committing,    // a run that committed and then found nothing to commit
  FailingLong,   // the last lines of a run whose every pass failed, more than are asked for
  NoEntries,     // what journalctl prints for a unit that has not run
  NoJournalctl,  // none on PATH
};

struct StatusCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string shown;  // what systemctl prints
  int systemctlStatus = 0;
  Journal journal = Journal::Committing;
  int exitCode = 0;
  std::vector<std::string> output;  // the lines of standard output, each a prefix
  std::string error;                // standard error, a prefix
};

void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

class ServiceStatusTest : public RealGitTest, public ::testing::WithParamInterface<StatusCase> {
 protected:
  // A stand-in for one of systemd's commands in the only folder on PATH: it writes its arguments
  // to NAME.arguments, one a line, prints `output` and exits with `status`.
  void standIn(const std::string& name, const std::string& output, int status) {
    writeFile(bin / (name + ".output"), output);
    writeFile(bin / name,
              "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; "
              "done > \"$0.arguments\"\n/bin/cat \"$0.output\"\nexit " +
                  std::to_string(status) + "\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }

  std::vector<std::string> argumentsOf(const std::string& name) {
    return linesOf(readFile(bin / (name + ".arguments")));
  }

  // The log of a real run, as journalctl -o cat shows it.
  std::string journalOf(Journal journal) {
    if (journal == Journal::NoEntries) {
      return "-- No entries --\n";
    }
    if (journal == Journal::Committing) {
      repository.init();
      writeFile(repository.directory() / "notes.txt", "notes\n");
      start(environment);
      EXPECT_TRUE(run().waitForEntries("Nothing to commit")) << shown(run().log());
      return finish().log;
    }
    environment.set("ROOT", (temp / "gone").string());
    start(environment);
    EXPECT_TRUE(run().waitForEntries("Error executing doStatus:", kJournalLines / 2 + 100));
    const std::string log = finish().log;
    // Its last lines.
    std::size_t from = log.size();
    for (std::size_t lines = 0; lines <= kJournalLines && from > 0;) {
      from = log.rfind('\n', from - 1);
      if (from == std::string::npos) {
        from = 0;
        break;
      }
      ++lines;
    }
    return log.substr(from + 1);
  }

  fs::path bin = temp / "bin";
};

TEST_P(ServiceStatusTest, PrintsTheReportWithTheVerdictsExitCode) {
  const StatusCase& c = GetParam();
  fs::create_directories(bin);
  standIn("systemctl", c.shown, c.systemctlStatus);
  if (c.journal != Journal::NoJournalctl) {
    standIn("journalctl", journalOf(c.journal), 0);
  }
  LaunchOptions options;
  options.program = SCANCOMMIT_STATUS_PROGRAM;
  options.arguments = {"scancommit-status"};
  options.arguments.insert(options.arguments.end(), c.arguments.begin(), c.arguments.end());
  options.environment.set("PATH", bin.string());
  const FinishedChild status = runCommand(options);

  EXPECT_EQ(status.status, (ExitStatus{true, c.exitCode, 0})) << status.output << status.error;
  const std::vector<std::string> lines = linesOf(status.output);
  ASSERT_EQ(lines.size(), c.output.size()) << status.output;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(c.output[i])) << lines[i] << "\nnot: " << c.output[i];
  }
  EXPECT_TRUE(status.error.starts_with(c.error)) << status.error;
  if (c.error.empty()) {
    EXPECT_EQ(status.error, "");
  }

  // What each of systemd's commands was asked, for the user's unit or the system's.
  if (c.exitCode == 2 || c.systemctlStatus != 0 || c.journal == Journal::NoJournalctl ||
      c.arguments.front() == "--help") {
    return;
  }
  std::vector<std::string> scope;
  if (c.arguments.front() != "--system") {
    scope.emplace_back("--user");
  }
  auto scoped = [&scope](std::vector<std::string> rest) {
    rest.insert(rest.begin(), scope.begin(), scope.end());
    return rest;
  };
  EXPECT_EQ(argumentsOf("systemctl"),
            scoped({"show", "--property=LoadState,ActiveState,SubState,Result", "--",
                    "scancommit@notes.service"}));
  EXPECT_EQ(argumentsOf("journalctl"), scoped({"--unit=scancommit@notes.service", "--output=cat",
                                               "--lines=8000", "--no-pager"}));
}

INSTANTIATE_TEST_SUITE_P(
    Units, ServiceStatusTest,
    ::testing::Values(
        StatusCase{"Healthy",
                   {"notes"},
                   kRunning,
                   0,
                   Journal::Committing,
                   0,
                   {"scancommit@notes.service (user): healthy", "  service: active (running)",
                    "  last pass: ", "  last commit: "},
                   ""},
        StatusCase{"FailingForLonger",
                   {"--system", "scancommit@notes.service"},
                   kRunning,
                   0,
                   Journal::FailingLong,
                   3,
                   {"scancommit@notes.service (system): not committing: passes fail",
                    "  service: active (running)", "  last pass: ", "  failing since before ",
                    "  last commit: before "},
                   ""},
        StatusCase{"Stopped",
                   {"notes"},
                   kStopped,
                   0,
                   Journal::Committing,
                   3,
                   {"scancommit@notes.service (user): not committing: the committer does not run",
                    "  service: inactive (dead)", "  last pass: ", "  last commit: "},
                   ""},
        StatusCase{"NotRunYet",
                   {"notes"},
                   kRunning,
                   0,
                   Journal::NoEntries,
                   4,
                   {"scancommit@notes.service (user): nothing known yet: no pass in the log",
                    "  service: active (running)", "  last pass: none in the log"},
                   ""},
        StatusCase{"NoServiceManager",
                   {"notes"},
                   "Failed to connect to bus: No medium found\n",
                   1,
                   Journal::Committing,
                   1,
                   {},
                   "scancommit-status: scancommit@notes.service: cannot tell: systemctl: exit "
                   "status 1: Failed to connect to bus: No medium found\n"},
        StatusCase{"NoJournalctl",
                   {"notes"},
                   kRunning,
                   0,
                   Journal::NoJournalctl,
                   1,
                   {},
                   "scancommit-status: scancommit@notes.service: cannot tell: exec: "
                   "\"journalctl\": executable file not found in $PATH\n"},
        StatusCase{"NoName",
                   {},
                   kRunning,
                   0,
                   Journal::NoEntries,
                   2,
                   {},
                   "scancommit-status: NAME is missing\nusage: scancommit-status [--system] NAME"},
        StatusCase{"Help",
                   {"--help"},
                   kRunning,
                   0,
                   Journal::NoEntries,
                   0,
                   {"usage: scancommit-status [--system] NAME", "", "", "", ""},
                   ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace scancommit::testing
