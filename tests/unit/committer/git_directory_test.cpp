// Where the repository of a working tree keeps its files, from the ".git" there: the contents of
// ".git" files, HEAD and "commondir" as Git writes them, relative and absolute targets by either
// system's rules, and what counts as no repository of its own.

#include "git_directory.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "memory_file_system.h"

namespace scancommit {
namespace {

using testing::MemoryFileSystem;

// The prefix has to be exactly "gitdir: ", in lower case and with its blank. The target is the
// rest up to the line end, and both LF and CR LF are cut, but nothing else is trimmed. When
// nothing remains after the cut the answer is nullopt, so a caller never gets an empty path to
// resolve.
TEST(GitFileTarget, ThePathAfterGitdirWithoutLineEnds) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"gitdir: /repo/.git/worktrees/wt\n", "/repo/.git/worktrees/wt"},
      {"gitdir: ../.git/modules/sub\r\n", "../.git/modules/sub"},
      {"gitdir: C:/Users/a b/.git/worktrees/wt", "C:/Users/a b/.git/worktrees/wt"},
      {"gitdir: /with trailing blank \n", "/with trailing blank "},  // a blank may end a name
      {"gitdir: \n", std::nullopt},
      {"gitdir:/no/blank\n", std::nullopt},
      {"GITDIR: /upper\n", std::nullopt},
      {"", std::nullopt},
      {"ref: refs/heads/main\n", std::nullopt},
  };
  for (const auto& [content, target] : cases) {
    EXPECT_EQ(gitFileTarget(content), target) << content;
  }
}

// HEAD is read more leniently than a ".git" file: after "ref:" there may be no blank at all or a
// run of blanks and tabs, and blanks at the end are cut, so "ref: \t refs/heads/spaced  \n" gives
// "spaced". Just "refs/heads/" is taken off, which keeps the slash of "feature/x". A bare prefix,
// a reference elsewhere or an object's hash gives nullopt.
TEST(BranchOfHead, TheBranchASymbolicHeadNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"ref: refs/heads/main\n", "main"},
      {"ref: refs/heads/feature/x\r\n", "feature/x"},
      {"ref:refs/heads/tight", "tight"},
      {"ref: \t refs/heads/spaced  \n", "spaced"},
      {"ref: refs/heads/\n", std::nullopt},
      {"ref: refs/remotes/origin/main\n", std::nullopt},
      {"4b825dc642cb6eb9a060e54bf8d69288fbee4904\n", std::nullopt},  // detached
      {"", std::nullopt},
  };
  for (const auto& [content, branch] : cases) {
    EXPECT_EQ(branchOfHead(content), branch) << content;
  }
}

// The join is one of text: ".." stays in the result and no link or directory is looked up. A slash
// goes between base and path unless the base already ends in one, so "/" and ".git" give "/.git",
// not "//.git". By Windows rules backslashes become slashes, and a drive, a share or a leading
// slash makes a path absolute.
TEST(ResolveFrom, RelativePathsJoinTheBaseAbsoluteOnesStand) {
  struct Case {
    PathRules rules;
    std::string base, path, resolved;
  };
  const std::vector<Case> cases = {
      {posixPathRules(), "/work/tree", "../main/.git", "/work/tree/../main/.git"},
      {posixPathRules(), "/work/tree", "/elsewhere/.git", "/elsewhere/.git"},
      {posixPathRules(), "/", ".git", "/.git"},
      {posixPathRules(), "/work/tree", "a\\b", "/work/tree/a\\b"},  // a backslash is a letter
      {posixPathRules(), "/work/tree", "C:/x", "/work/tree/C:/x"},
      {windowsPathRules(), "C:/work/tree", "..\\main\\.git", "C:/work/tree/../main/.git"},
      {windowsPathRules(), "C:/work/tree", "D:\\repo\\.git", "D:/repo/.git"},
      {windowsPathRules(), "C:/work/tree", "//server/share/.git", "//server/share/.git"},
      {windowsPathRules(), "C:/work/tree", "/rooted/.git", "/rooted/.git"},
      {windowsPathRules(), "C:/", ".git", "C:/.git"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveFrom(c.base, c.path, c.rules), c.resolved) << c.base << " + " << c.path;
  }
}

TEST(LocateGitDirectories, AGitDirectoryInRootIsBothDirectories) {
  MemoryFileSystem files;
  files.addDirectory("/tree/.git");
  const auto directories = locateGitDirectories("/tree", files, posixPathRules());
  // ASSERT ends the test here when nothing was found, because the next lines dereference the
  // optional.
  ASSERT_TRUE(directories);
  EXPECT_EQ(directories->own, "/tree/.git");
  EXPECT_EQ(directories->common, "/tree/.git");
}

// Two steps with two different bases: the target of the ".git" file is resolved against the
// working tree, then the content of "commondir" against the directory found by the first step. So
// "../.." next to the own directory "/main/.git/worktrees/wt" gives
// "/main/.git/worktrees/wt/../..", which is "/main/.git" left as joined.
TEST(LocateGitDirectories, AGitFileNamesTheOwnDirectoryAndCommondirTheShared) {
  struct Case {
    std::string name;
    std::string gitFile;
    std::optional<std::string> commonDir;  // the content of "commondir", when there is one
    std::string own, common;
  };
  const std::vector<Case> cases = {
      {"LinkedWorktree", "gitdir: /main/.git/worktrees/wt\n", "../..\n", "/main/.git/worktrees/wt",
       "/main/.git/worktrees/wt/../.."},
      {"AbsoluteCommondir", "gitdir: /main/.git/worktrees/wt\n", "/main/.git\n",
       "/main/.git/worktrees/wt", "/main/.git"},
      {"RelativeGitdir", "gitdir: ../main/.git/worktrees/wt\n", "../..\n",
       "/tree/../main/.git/worktrees/wt", "/tree/../main/.git/worktrees/wt/../.."},
      {"SeparateGitDir", "gitdir: /elsewhere/repo.git\n", std::nullopt, "/elsewhere/repo.git",
       "/elsewhere/repo.git"},
      {"EmptyCommondir", "gitdir: /elsewhere/repo.git\n", "\n", "/elsewhere/repo.git",
       "/elsewhere/repo.git"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.addFile("/tree/.git", c.gitFile);
    // The target has to exist as a directory, or it would count as no repository. It is added in
    // the spelling expected of the result, ".." included.
    files.addDirectory(c.own);
    // An absent "commondir" and one holding a mere line end are different inputs with the same
    // outcome: the shared directory is then the own one.
    if (c.commonDir) {
      files.addFile(c.own + "/commondir", *c.commonDir);
    }
    const auto directories = locateGitDirectories("/tree", files, posixPathRules());
    ASSERT_TRUE(directories);
    EXPECT_EQ(directories->own, c.own);
    EXPECT_EQ(directories->common, c.common);
  }
}

// Each case must give nullopt, not an error or a half-filled result. A ".git" file counts only if
// its text is a pointer and what it points to is a directory.
TEST(LocateGitDirectories, NoneWithoutAGitOfItsOwn) {
  struct Case {
    std::string name;
    std::function<void(MemoryFileSystem&)> content;
  };
  const std::vector<Case> cases = {
      {"Nothing", [](MemoryFileSystem&) {}},
      {"GitFileNamingNothing",
       [](MemoryFileSystem& files) { files.addFile("/tree/.git", "gitdir: /gone\n"); }},
      {"GitFileNamingAFile",
       [](MemoryFileSystem& files) {
         // The target exists here, so a check for mere existence would wrongly accept it.
         files.addFile("/tree/.git", "gitdir: /a-file\n");
         files.addFile("/a-file");
       }},
      {"GitFileOfAnotherContent",
       [](MemoryFileSystem& files) {
         files.addFile("/tree/.git", "not a pointer\n");
         files.addDirectory("/not a pointer");
       }},
      {"GitBeyondExamination", [](MemoryFileSystem& files) { files.addUnknown("/tree/.git"); }},
      // The repository above a subdirectory ROOT is Git's to find, not the program's.
      {"RepositoryAbove", [](MemoryFileSystem& files) { files.addDirectory("/.git"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file system for each case keeps the entries of one from making another pass.
    MemoryFileSystem files;
    c.content(files);
    EXPECT_EQ(locateGitDirectories("/tree", files, posixPathRules()), std::nullopt);
  }
}

}  // namespace
}  // namespace scancommit
