#pragma once

// Which unit of a user's service manager a process runs in, read from its control group.

#include <optional>
#include <string>
#include <string_view>

namespace scancommit {

// The unit of a user's service manager that the control groups `cgroupFile` (the content of
// /proc/PID/cgroup) name, such as "scancommit@notes.service"; nullopt outside such a unit (a
// system unit, a session, the manager itself).
std::optional<std::string> userUnitOfControlGroup(std::string_view cgroupFile);

}  // namespace scancommit
