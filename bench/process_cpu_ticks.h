#pragma once

// The CPU time of a running process as the kernel counts it in /proc/PID/stat: user and system
// time in clock ticks (fields 14 and 15). stop_after samples the program while it pauses;
// tree_cpu reads processes outside the tree it measures.

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

struct CpuTicks {
  long long user = 0;
  long long system = 0;
};

// nullopt when the process cannot be read (it has ended).
inline std::optional<CpuTicks> processCpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream contents;
  contents << in.rdbuf();
  const std::string stat = contents.str();
  // The command name in parentheses may hold blanks; the fields after it start with the third.
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 > stat.size()) {
    return std::nullopt;
  }
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string field;
  CpuTicks ticks;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) {
      ticks.user = std::atoll(field.c_str());
    } else if (i == 15) {
      ticks.system = std::atoll(field.c_str());
    }
  }
  return ticks;
}
