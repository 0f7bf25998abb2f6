// The Windows side of the reliability fixture: the switchable client as a copy of git.exe (Windows
// users cannot count on symbolic links).

#include "reliability_fixture.h"

namespace scancommit::testing {

// Copied to a new name and renamed over the old client, which Windows replaces in one step.
// (A copy of the real client finds none of its helper programs beside it; the commands a pass
// runs need none.)
const char* const SwitchableClient::kFileName = "git.exe";

void SwitchableClient::pointTo(const std::filesystem::path& target) {
  const auto next = directory_ / "git.next.exe";
  std::filesystem::copy_file(target, next, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::rename(next, directory_ / kFileName);
}

}  // namespace scancommit::testing
