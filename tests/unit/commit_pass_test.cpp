#include "commit_pass.h"

#include <gtest/gtest.h>

namespace scancommit {
namespace {

TEST(ExitStatusText, DecimalBelow65536HexFromThere) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {1, "exit status 1"},
      {128, "exit status 128"},
      {65535, "exit status 65535"},
      {65536, "exit status 0x10000"},
      {0xC0000005, "exit status 0xc0000005"},
      {0xFFFFFFFF, "exit status 0xffffffff"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(exitStatusText(code), text);
  }
}

}  // namespace
}  // namespace scancommit
