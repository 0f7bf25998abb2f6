#pragma once

// The program's start-up report: every entry it writes before its first pass announcement, in
// three parts, each written by another part of the program:
//   - the interval parser's entries for SCAN_INTERVAL (interval_texts.h), one or more;
//   - the settings, ROOT and the interval (startup_settings.txt), always;
//   - what start-up did about the environment that Git inherits: none, one or more entries
//     (notPassedOnEntry, traceWarningEntry, and an entry for a variable the system kept).
// Every test that asks what start-up said, or whether it is over, reads it through this.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit::testing {

struct StartupReport {
  std::vector<std::string> parserEntries;
  std::vector<std::string> settings;
  std::vector<std::string> environment;
};

// The start-up entries of a log (Session::startup) read into their parts; nullopt when they hold
// no settings.
std::optional<StartupReport> readStartupReport(const std::vector<std::string>& startup);

// The start-up report of a run's whole log. A log without the settings fails the test that asks,
// and gives a report with all of start-up in parserEntries.
StartupReport startupReportOf(std::string_view log);

// The settings entries for ROOT reported as `root` and an interval of `milliseconds`.
std::vector<std::string> settingsEntries(std::string_view root, std::int64_t milliseconds);

// The settings entry of ROOT alone.
std::string rootEntry(std::string_view root);

// Whether `message` is the last of the settings entries, whatever their values: the end of
// start-up when the environment gives it nothing to say of Git's variables.
bool isLastSettingsEntry(std::string_view message);

// Whether `messages` (a log's, in order) hold the settings entries of `root` and `milliseconds`
// in a row.
bool reportsSettings(const std::vector<std::string>& messages, std::string_view root,
                     std::int64_t milliseconds);

// The entry that names the variables of Git's that were not passed on, `names` as listed.
std::string notPassedOnEntry(std::string_view names);

// The warning of the trace variables `names` that make Git write into its own output.
std::string traceWarningEntry(std::string_view names);

}  // namespace scancommit::testing
