#include "control_group.h"

#include <vector>

#include "text.h"

namespace scancommit {

std::optional<std::string> userUnitOfControlGroup(std::string_view cgroupFile) {
  // The unified hierarchy's line, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/
  // NAME.service"; the manager's own unit, user@UID.service, comes before the unit.
  for (std::string_view line : splitAt(cgroupFile, '\n')) {
    if (!line.starts_with("0::/"))
      continue;
    const std::vector<std::string_view> folders = splitAt(line.substr(4), '/');
    bool belowUserManager = false;
    for (std::string_view folder : folders) {
      if (belowUserManager && folder.ends_with(".service"))
        return std::string(folder);
      if (folder.starts_with("user@") && folder.ends_with(".service"))
        belowUserManager = true;
    }
  }
  return std::nullopt;
}

}  // namespace scancommit
