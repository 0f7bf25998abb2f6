#pragma once

// Where Git keeps the repository of the working tree ROOT, found from the files there without
// running Git: a ".git" directory in ROOT, or the directory that a ".git" file names (a linked
// worktree, a repository made with --separate-git-dir, a submodule).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "clean_path.h"
#include "file_system.h"

namespace scancommit {

struct GitDirectories {
  // The working tree's own: its index, its HEAD and the state of an operation in progress there.
  std::string own;
  // What every working tree of the repository shares: the configuration and the branches. The
  // same as `own` but for a linked worktree, whose "commondir" file names it.
  std::string common;

  friend bool operator==(const GitDirectories&, const GitDirectories&) = default;
};

// PATH of the content "gitdir: PATH" of a ".git" file, without the line ends after it; nullopt
// for any other content.
std::optional<std::string> gitFileTarget(std::string_view content);

// BRANCH of the content "ref: refs/heads/BRANCH" of a HEAD file (blanks after "ref:" and at the
// end allowed); nullopt for a detached HEAD (a commit's name) or any other content.
std::optional<std::string> branchOfHead(std::string_view content);

// `name` in the directory `directory`: one '/' between them.
std::string joinPath(std::string_view directory, std::string_view name);

// `path` as seen from the directory `base`: itself when it is absolute by `rules` (rooted, or on
// Windows beginning with a volume), otherwise joined to `base`. The system's separator in `path`
// becomes '/', as in ROOT.
std::string resolveFrom(std::string_view base, std::string_view path, const PathRules& rules);

// The directories of the working tree `root` (ROOT); nullopt when `root` has neither a ".git"
// directory nor a ".git" file that names a directory.
std::optional<GitDirectories> locateGitDirectories(const std::string& root, FileSystem& files,
                                                   const PathRules& rules);

// The largest ".git", "commondir" or HEAD file that is read: far above a path's length.
inline constexpr std::size_t kLargestGitPointerFile = std::size_t{64} * 1024;

}  // namespace scancommit
