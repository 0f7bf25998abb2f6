#include "task_settings.h"

namespace scancommit::testing {

std::map<std::string, std::string> taskSettings(std::string_view xml) {
  std::map<std::string, std::string> settings;
  constexpr std::string_view kOpen = "<Settings>";
  const std::size_t start = xml.find(kOpen);
  const std::size_t end = xml.find("</Settings>", start);
  if (start == std::string_view::npos || end == std::string_view::npos)
    return settings;
  const std::string_view body = xml.substr(start + kOpen.size(), end - start - kOpen.size());
  // The elements open below Settings; an element closed right after it opened is a leaf, whose
  // text is what stands between the two tags.
  std::vector<std::string> open;
  bool leafOpen = false;
  std::size_t textStart = 0;
  const auto pathOf = [&open](std::string_view leaf) {
    std::string path;
    for (const std::string& name : open)
      path += name + "/";
    return path + std::string(leaf);
  };
  for (std::size_t position = body.find('<'); position != std::string_view::npos;
       position = body.find('<', position)) {
    const std::size_t close = body.find('>', position);
    if (close == std::string_view::npos)
      break;
    std::string_view tag = body.substr(position + 1, close - position - 1);
    const std::string_view text = body.substr(textStart, position - textStart);
    position = close + 1;
    textStart = position;
    if (tag.starts_with('?') || tag.starts_with('!'))
      continue;
    if (tag.starts_with('/')) {
      if (open.empty())
        break;
      const std::string name = open.back();
      open.pop_back();
      if (leafOpen)
        settings[pathOf(name)] = std::string(text);
      leafOpen = false;
      continue;
    }
    const bool empty = tag.ends_with('/');
    if (empty)
      tag.remove_suffix(1);
    const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
    leafOpen = !empty;
    if (empty)
      settings[pathOf(name)] = "";
    else
      open.emplace_back(name);
  }
  return settings;
}

const std::vector<PromisedSetting>& promisedTaskSettings() {
  static const std::vector<PromisedSetting> settings = {
      // The task runs at all.
      {"Enabled", "true", "true"},
      // The committer runs for as long as the user is logged on: no 72-hour limit, not stopped
      // on battery or when the machine stops being idle, started without waiting for idleness
      // or a network.
      {"ExecutionTimeLimit", "PT0S", "PT72H"},
      {"DisallowStartIfOnBatteries", "false", "true"},
      {"StopIfGoingOnBatteries", "false", "true"},
      {"RunOnlyIfIdle", "false", "false"},
      {"IdleSettings/StopOnIdleEnd", "false", "true"},
      {"IdleSettings/RestartOnIdle", "false", "false"},
      {"RunOnlyIfNetworkAvailable", "false", "false"},
      // Once at a time: a second start while it runs is ignored.
      {"MultipleInstancesPolicy", "IgnoreNew", "IgnoreNew"},
      // Started again after a failure, three times, a minute apart.
      {"RestartOnFailure/Interval", "PT1M", ""},
      {"RestartOnFailure/Count", "3", ""},
      // `register` and `start --all` start it on demand; ending it terminates the launcher,
      // whose job then ends the committer and its Git.
      {"AllowStartOnDemand", "true", "true"},
      {"AllowHardTerminate", "true", "true"},
      // Neither hidden from Task Scheduler's window, nor waking the machine, nor making up a
      // start missed while the user was logged off.
      {"Hidden", "false", "false"},
      {"WakeToRun", "false", "false"},
      {"StartWhenAvailable", "false", "false"},
  };
  return settings;
}

}  // namespace scancommit::testing
