// Fuzz target for the health reader and its report.
//
// Input: the end of a log, any bytes; read both as a whole log and as one that begins earlier.
//
// Properties: bytes after the last line end (an entry still being written) change nothing; a run
// of failing or held passes is reported only with a last pass that ended the same way, and counts
// it; only a text that begins where the log begins is the whole log; the report's verdict follows
// the last pass, and every report has its lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "health_report.h"
#include "log_health.h"
#include "reference.h"

namespace {

using namespace scancommit;
namespace ref = scancommit::reference;

void checkHealth(std::string_view input, LogStart start) {
  const LogHealth health = readLogHealth(input, start);
  ref::check(health.wholeLog == (start == LogStart::Included), "whole only from the log's start");

  const std::size_t lastLineEnd = input.rfind('\n');
  const std::string_view complete =
      lastLineEnd == std::string_view::npos ? std::string_view() : input.substr(0, lastLineEnd + 1);
  ref::check(readLogHealth(complete, start) == health,
             "what follows the last line end is not read");

  if (health.trouble) {
    ref::check(health.lastPass.has_value(), "a run of trouble ends with a last pass");
    ref::check(health.trouble->outcome == health.lastPass->outcome &&
                   (health.trouble->outcome == PassOutcome::Failed ||
                    health.trouble->outcome == PassOutcome::Held),
               "the run ended as the last pass did: failed or held");
    ref::check(health.trouble->passes >= 1, "the run counts the last pass");
  } else if (health.lastPass) {
    ref::check(health.lastPass->outcome == PassOutcome::Committed ||
                   health.lastPass->outcome == PassOutcome::NothingToCommit,
               "a last pass that failed or was held has its run");
  }
  ref::check(!health.lastPass || health.firstPass, "a last pass was announced in the text");

  const HealthReport report = healthReport(health, CommitterState::Running, posixPathRules());
  ref::check(!report.lines.empty() && !report.summary.empty(), "a report has words");
  const bool committing = health.lastPass && !health.launcherFailure &&
                          (health.lastPass->outcome == PassOutcome::Committed ||
                           health.lastPass->outcome == PassOutcome::NothingToCommit);
  ref::check((report.verdict == HealthVerdict::Healthy) == committing,
             "healthy exactly when the last pass committed or found nothing to commit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  checkHealth(input, LogStart::Included);
  checkHealth(input, LogStart::Cut);
  return 0;
}
