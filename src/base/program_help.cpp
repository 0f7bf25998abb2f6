/*
 * Recognises help and version requests by exact, case-sensitive comparison, and builds the version
 * line from a macro that must be defined when this is compiled.
 */
#include "program_help.h"

namespace scancommit {

bool isHelpFlag(std::string_view argument) {
  return argument == "/?" || argument == "-h" || argument == "--help";
}

bool asksForHelp(const std::vector<std::string>& arguments) {
  // The bare word "help" counts only here; isHelpFlag rejects it.
  return arguments.size() == 1 && (isHelpFlag(arguments[0]) || arguments[0] == "help");
}

bool asksForVersion(const std::vector<std::string>& arguments) {
  return arguments.size() == 1 && arguments[0] == "--version";
}

std::string_view programVersion() {
  return SCANCOMMIT_PROJECT_VERSION;
}

std::string versionLine(std::string_view program) {
  return std::string(program) + " " + std::string(programVersion()) + "\n";
}

}  // namespace scancommit
