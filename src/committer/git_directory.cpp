/*
 * Finds a working tree's Git directories by reading the small pointer files that Git leaves,
 * without running Git. locateGitDirectories drives the work: it examines ".git", lets
 * gitFileTarget parse it when it is a file, and resolves the paths found there with resolveFrom.
 * The parsers take content alone and answer nullopt for anything that is not in the expected form.
 */
#include "git_directory.h"

#include "text.h"

namespace scancommit {

namespace {

std::string_view withoutTrailingLineEnds(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool isAsciiBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isAbsolute(std::string_view path, const PathRules& rules) {
  return path.starts_with('/') || (rules.volumes && windowsVolumeLength(path) > 0);
}

}  // namespace

std::optional<std::string> gitFileTarget(std::string_view content) {
  constexpr std::string_view kPrefix = "gitdir: ";
  content = withoutTrailingLineEnds(content);
  if (!content.starts_with(kPrefix) || content.size() == kPrefix.size()) {
    return std::nullopt;
  }
  return std::string(content.substr(kPrefix.size()));
}

// Keeps slashes within the branch name: "ref: refs/heads/a/b" followed by a line end gives "a/b".
std::optional<std::string> branchOfHead(std::string_view content) {
  if (!content.starts_with("ref:")) {
    return std::nullopt;
  }
  content.remove_prefix(4);
  while (!content.empty() && isAsciiBlank(content.front())) {
    content.remove_prefix(1);
  }
  while (!content.empty() && isAsciiBlank(content.back())) {
    content.remove_suffix(1);
  }
  constexpr std::string_view kBranches = "refs/heads/";
  if (!content.starts_with(kBranches) || content.size() == kBranches.size()) {
    return std::nullopt;
  }
  return std::string(content.substr(kBranches.size()));
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string joined(directory);
  // A root of "/" already ends with the separator, so ".git" in it becomes "/.git", not "//.git".
  if (!joined.ends_with('/')) {
    joined += '/';
  }
  joined += name;
  return joined;
}

// Only joins, without collapsing dots: "../x" from "/r" gives "/r/../x".
std::string resolveFrom(std::string_view base, std::string_view path, const PathRules& rules) {
  std::string written = replaceAll(path, rules.separator, '/');
  if (isAbsolute(written, rules)) {
    return written;
  }
  return joinPath(base, written);
}

std::optional<GitDirectories> locateGitDirectories(const std::string& root, FileSystem& files,
                                                   const PathRules& rules) {
  const std::string dotGit = joinPath(root, ".git");
  const platform::FileStatus::Kind kind = files.status(dotGit).kind;
  if (kind == platform::FileStatus::Kind::Directory) {
    return GitDirectories{dotGit, dotGit};
  }
  if (kind != platform::FileStatus::Kind::File) {
    return std::nullopt;
  }
  const std::optional<std::string> content = files.readSmallFile(dotGit, kLargestGitPointerFile);
  const std::optional<std::string> target = content ? gitFileTarget(*content) : std::nullopt;
  if (!target) {
    return std::nullopt;
  }
  // A relative target is relative to the directory of the ".git" file, which is ROOT.
  GitDirectories directories;
  directories.own = resolveFrom(root, *target, rules);
  // A pointer to something that is not a directory counts as no repository at all.
  if (files.status(directories.own).kind != platform::FileStatus::Kind::Directory) {
    return std::nullopt;
  }
  // The default, which stands when "commondir" is absent, too large or holds only line ends.
  directories.common = directories.own;
  const std::optional<std::string> commonDir =
      files.readSmallFile(joinPath(directories.own, "commondir"), kLargestGitPointerFile);
  if (commonDir && !withoutTrailingLineEnds(*commonDir).empty()) {
    // Relative to the own directory, not to ROOT: "../.." in "/r/.git/worktrees/w" gives
    // "/r/.git/worktrees/w/../..", which is "/r/.git".
    directories.common = resolveFrom(directories.own, withoutTrailingLineEnds(*commonDir), rules);
  }
  return directories;
}

}  // namespace scancommit
