/*
 * Checks which complete argument lists count as a request for help or for the version, and the
 * exact version line. Such a request must be the sole argument and spelled exactly.
 */
#include "program_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scancommit {
namespace {

TEST(ProgramHelp, AsksForHelpAlone) {
  for (const char* flag : {"/?", "-h", "--help", "help"})
    EXPECT_TRUE(asksForHelp({flag})) << flag;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {""},
                                             {"/?", "x"},
                                             {"x", "/?"},
                                             {"HELP"},
                                             {"/h"},
                                             {"-?"},
                                             {"--HELP"},
                                             {"-help"},
                                             {"C:\\help"},
                                             {"--version"}}) {
    // The list may be empty, so the message must not index it unconditionally.
    EXPECT_FALSE(asksForHelp(arguments)) << (arguments.empty() ? "" : arguments[0]);
  }
  // "help" is no flag: after a verb it may name a folder.
  EXPECT_FALSE(isHelpFlag("help"));
  EXPECT_TRUE(isHelpFlag("/?"));
}

TEST(ProgramHelp, VersionOfTheProject) {
  EXPECT_TRUE(asksForVersion({"--version"}));
  EXPECT_FALSE(asksForVersion({"--version", "x"}));
  EXPECT_FALSE(asksForVersion({"-v"}));
  // The expected line uses the SCANCOMMIT_VERSION macro, so a new version needs no edit here. The
  // newline is part of the result.
  EXPECT_EQ(versionLine("scancommit-setup"),
            "scancommit-setup " + std::string(SCANCOMMIT_VERSION) + "\n");
}

}  // namespace
}  // namespace scancommit
