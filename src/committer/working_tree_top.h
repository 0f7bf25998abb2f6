#pragma once

// The top of the Git working tree that holds a folder, as Git itself tells it. The committer
// stages and commits the whole working tree its ROOT lies in, so the programs that set it up ask
// this before they let a folder be a ROOT: only the top itself is what the user means.

#include <string>
#include <string_view>
#include <vector>

#include "git_client.h"
#include "subprocess.h"

namespace scancommit {

struct WorkingTreeTop {
  enum class Answer {
    Top,               // `top` is the top, as Git prints it; `inTop` tells whether the folder is it
    NotInWorkingTree,  // no working tree holds the folder (no repository, or inside a .git folder)
    Refused,           // Git will not work in the repository: another user owns it (safe.directory)
    GitFailed,         // Git could not be found or run, or failed otherwise
  };
  Answer answer = Answer::GitFailed;
  std::string top;     // when Top
  bool inTop = false;  // when Top: the folder is the top itself, not a folder below it
  // Git's own message (trimmed) for NotInWorkingTree, Refused and GitFailed; for a Git that could
  // not be found or started, why.
  std::string message;
};

// The arguments that ask Git, started in no particular folder, about `folder`: the top and the
// folder's path below it, on one line each.
std::vector<std::string> workingTreeTopArguments(const std::string& folder);

// What Git's answer to workingTreeTopArguments says.
WorkingTreeTop readWorkingTreeTop(const platform::ChildRun& run);

// Locates Git as the committer does and asks it about `folder`.
WorkingTreeTop askWorkingTreeTop(GitClient& git, const std::string& folder);

// The setting that lets Git work in a repository another user owns.
inline constexpr std::string_view kSafeDirectorySetting = "safe.directory";

}  // namespace scancommit
