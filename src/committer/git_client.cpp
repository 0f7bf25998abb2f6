/*
 * Connects a pass to the real system: locate() finds the executable, and its path is what run()
 * starts as a child process and waits for.
 */
#include "git_client.h"

namespace scancommit {

LookupResult SystemGitClient::locate() {
  return lookPath("git", platform::executableLookupRules(), platform::probeExecutable);
}

platform::ChildRun SystemGitClient::run(const std::string& file,
                                        const std::vector<std::string>& arguments,
                                        const std::string& workingDirectory) {
  return platform::runChild(file, arguments, workingDirectory);
}

}  // namespace scancommit
