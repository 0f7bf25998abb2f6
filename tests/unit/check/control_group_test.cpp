// The unit of a user's service manager from a process's control groups, as /proc/PID/cgroup
// lists them.

#include "control_group.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

TEST(UserUnitOfControlGroup, TheUnitBelowTheUsersManagerOnly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"0::/user.slice/user-1001.slice/user@1001.service/app.slice/scancommit@notes.service\n",
       "scancommit@notes.service"},
      {"0::/user.slice/user-1001.slice/user@1001.service/app.slice/app-x.slice/other.service\n",
       "other.service"},
      // The hybrid layout: the unified hierarchy's line among the others.
      {"12:pids:/user.slice/user-1001.slice/user@1001.service\n"
       "1:name=systemd:/user.slice/user-1001.slice/user@1001.service/app.slice/a.service\n"
       "0::/user.slice/user-1001.slice/user@1001.service/app.slice/scancommit@b.service\n",
       "scancommit@b.service"},
      {"0::/system.slice/system-scancommit.slice/scancommit@notes.service\n", std::nullopt},
      {"0::/user.slice/user-1001.slice/session-3.scope\n", std::nullopt},
      {"0::/user.slice/user-1001.slice/user@1001.service/init.scope\n", std::nullopt},
      {"0::/\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [cgroupFile, unit] : cases)
    EXPECT_EQ(userUnitOfControlGroup(cgroupFile), unit) << cgroupFile;
}

}  // namespace
}  // namespace scancommit
