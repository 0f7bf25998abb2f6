#pragma once

// The task-wide settings of a Task Scheduler definition, read from its XML (what the set-up
// writes, and what Task Scheduler gives back), and the settings that the Task Scheduler guide
// promises, which keep the committer running.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit::testing {

// The leaves of the first <Settings> element, each named by its path below it
// ("IdleSettings/StopOnIdleEnd") with its text; empty when there is none.
std::map<std::string, std::string> taskSettings(std::string_view xml);

struct PromisedSetting {
  std::string path;   // below <Settings>
  std::string value;  // the text it must have
  // What Task Scheduler takes when the element is left out, as the task schema defines it.
  std::string schemaDefault;
};

// Every setting the definition writes, each with the value the guide's promises rest on: the
// task runs at all, at every log-on, without a time limit, on battery, once at a time, again
// after a failure, started on demand, and ended by terminating its process.
const std::vector<PromisedSetting>& promisedTaskSettings();

}  // namespace scancommit::testing
