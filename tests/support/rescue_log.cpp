#include "rescue_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace scancommit::testing {

void recordRescue(const std::string& what) {
  const char* path = std::getenv("SCANCOMMIT_RESCUE_LOG");
  if (path == nullptr || *path == '\0')
    return;
  std::string who = "test program";
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
    who = std::string(test->test_suite_name()) + "." + test->name();
  // Made absolute by this system's rules: under Wine, CTest's "/work/..." gains the drive that
  // holds the host's root.
  std::ofstream log(std::filesystem::absolute(path), std::ios::app);
  log << who << ": " << what << "\n";
  EXPECT_TRUE(log.flush()) << "cannot record a rescue in " << path;
}

}  // namespace scancommit::testing
