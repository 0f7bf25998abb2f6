/*
 * Splits the start-up part of a log into three parts around its settings entries, and builds the
 * entry texts that tests compare with a log. Both directions rest on kSettingsEntryForms: reading
 * matches only the text before a placeholder, while building puts the values in and adds the final
 * newline. startupReportOf takes the start-up entries from splitPasses and hands them to
 * readStartupReport.
 */
#include "startup_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "console_log_reader.h"
#include "interval_texts.h"
#include "startup_settings.h"

namespace scancommit::testing {

namespace {

constexpr std::string_view kRootValue = "{ROOT}";
constexpr std::string_view kMillisecondsValue = "{MILLISECONDS}";

// The entry of `form` with its value in place.
std::string filledIn(std::string_view form, std::string_view root, std::string_view milliseconds) {
  std::string entry(form);
  for (const auto& [name, value] :
       {std::pair{kRootValue, root}, std::pair{kMillisecondsValue, milliseconds}}) {
    if (const std::size_t at = entry.find(name); at != std::string::npos)
      entry.replace(at, name.size(), value);
  }
  return entry + "\n";
}

// The text of a form before its value, or the whole entry when it has none.
std::string_view fixedStart(std::string_view form) {
  // find gives npos, the largest size, for an absent placeholder, so min picks the earlier one
  // present; with neither, substr keeps the whole form.
  return form.substr(0, std::min(form.find(kRootValue), form.find(kMillisecondsValue)));
}

}  // namespace

std::optional<StartupReport> readStartupReport(const std::vector<std::string>& startup) {
  const std::string_view first = fixedStart(kSettingsEntryForms.front());
  const auto settings =
      std::find_if(startup.begin(), startup.end(),
                   [first](const std::string& entry) { return entry.starts_with(first); });
  // Without a match, settings is the end and the distance 0. A block cut short is refused too, so
  // the addition below cannot pass the end.
  if (static_cast<std::size_t>(startup.end() - settings) < kSettingsEntryForms.size())
    return std::nullopt;
  const auto environment = settings + static_cast<std::ptrdiff_t>(kSettingsEntryForms.size());
  // The ranges are half-open: with two forms and a match at index 1 of five entries, the parts are
  // entry 0, entries 1 and 2, and entries 3 and 4.
  return StartupReport{
      {startup.begin(), settings}, {settings, environment}, {environment, startup.end()}};
}

StartupReport startupReportOf(std::string_view log) {
  std::vector<std::string> startup = splitPasses(log).startup;
  if (std::optional<StartupReport> report = readStartupReport(startup))
    return std::move(*report);
  ADD_FAILURE() << "the start-up report holds no settings:\n" << printable(log);
  // The entries are still whole here, since readStartupReport only copied from them; ADD_FAILURE
  // does not return, so the caller still gets a report.
  return StartupReport{std::move(startup), {}, {}};
}

std::vector<std::string> settingsEntries(std::string_view root, std::int64_t milliseconds) {
  std::vector<std::string> entries;
  for (const std::string_view form : kSettingsEntryForms)
    entries.push_back(filledIn(form, root, intervalDecimal(milliseconds)));
  return entries;
}

std::string rootEntry(std::string_view root) {
  for (const std::string_view form : kSettingsEntryForms) {
    if (form.find(kRootValue) != std::string_view::npos)
      return filledIn(form, root, "");
  }
  return {};
}

bool isLastSettingsEntry(std::string_view message) {
  return message.starts_with(fixedStart(kSettingsEntryForms.back()));
}

bool reportsSettings(const std::vector<std::string>& messages, std::string_view root,
                     std::int64_t milliseconds) {
  const std::vector<std::string> settings = settingsEntries(root, milliseconds);
  // The entries must stand side by side and match in full, values and newlines included.
  return std::search(messages.begin(), messages.end(), settings.begin(), settings.end()) !=
         messages.end();
}

std::string notPassedOnEntry(std::string_view names) {
  return "Not passed on to Git, which works on ROOT alone: " + std::string(names) + "\n";
}

std::string traceWarningEntry(std::string_view names) {
  return "Warning: " + std::string(names) +
         ": Git writes this trace into the output that the status query reads, so every pass "
         "will report changes; trace into a file instead (an absolute path)\n";
}

}  // namespace scancommit::testing
