// The POSIX backend's reading of the last boot, against the kernel's own record of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform.h"

namespace scancommit::platform {
namespace {

// The boot time in /proc/stat ("btime", whole seconds since 1970), which Linux computes from the
// same two clocks; 0 when the file does not tell.
std::int64_t kernelBootSeconds() {
  std::ifstream stat("/proc/stat");
  std::string line;
  while (std::getline(stat, line)) {
    std::istringstream fields(line);
    std::string name;
    std::int64_t seconds = 0;
    if (fields >> name >> seconds && name == "btime")
      return seconds;
  }
  return 0;
}

TEST(LastBootTime, IsTheKernelsBootTime) {
  const std::int64_t kernel = kernelBootSeconds();
  if (kernel == 0)
    GTEST_SKIP() << "no btime in /proc/stat";
  const std::optional<std::int64_t> boot = lastBootTime();
  ASSERT_TRUE(boot);
  // The kernel's record is cut to whole seconds.
  EXPECT_GE(*boot, (kernel - 1) * 1'000'000'000);
  EXPECT_LT(*boot, (kernel + 2) * 1'000'000'000);
}

}  // namespace
}  // namespace scancommit::platform
