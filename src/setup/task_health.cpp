/*
 * Turns the end of a task's log and the state of its launcher into a health report, and lays that
 * report out for the listing; a failed read becomes the report before any text is judged.
 */
#include "task_health.h"

#include "clean_path.h"

namespace scancommit {

namespace {

// The listing's column of values (task_listing.cpp writes its labels to this width).
constexpr std::string_view kHealthLabel = "  health:        ";

}  // namespace

HealthReport taskHealth(const std::string& logFile, CommitterState committer,
                        const TaskLogReader& readLog) {
  const TaskLogTail tail = readLog(logFile);
  if (tail.failure)
    return cannotTellReport(*tail.failure);
  return healthReport(readLogHealth(tail.text, tail.start), committer, windowsPathRules());
}

HealthReport notRunnableHealth() {
  return HealthReport{HealthVerdict::NotCommitting, "not committing: the task cannot run", {}};
}

std::string taskHealthText(const HealthReport& report) {
  std::string text = std::string(kHealthLabel) + report.summary + "\n";
  // Later lines are indented by the label's own length, so they follow it when the label changes.
  const std::string indent(kHealthLabel.size(), ' ');
  for (const std::string& line : report.lines)
    text += indent + line + "\n";
  return text;
}

}  // namespace scancommit
