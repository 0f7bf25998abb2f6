/*
 * Decides, before a repository is registered, whether the committer could work there, and words
 * the refusal when it could not. checkWorkingTree stops at the first refusal: path length, then
 * Git's presence, then what Git says of the folder's place in its working tree. Programs are
 * searched for on the Path that the task will have, so an answer that holds only in this prompt
 * does not count. Once nothing refuses, states that the user can mend are written as warnings, and
 * these leave the outcome a success.
 */
#include "registration_checks_win32.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "child_startup_win32.h"
#include "clean_path.h"
#include "file_system.h"
#include "git_client.h"
#include "git_directory.h"
#include "git_locks.h"
#include "platform.h"
#include "settings.h"
#include "setup_command.h"
#include "task_environment_win32.h"
#include "text.h"
#include "text_win32.h"
#include "working_tree_top.h"

namespace scancommit::win32 {

namespace {

// Git as the task's committer will find it: on the Path that the task will have.
class TaskGitClient final : public GitClient {
 public:
  LookupResult locate() override {
    return lookPath("git", taskLookupRules(), platform::probeExecutable);
  }
  platform::ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory) override {
    // Only the search differs from SystemGitClient; running is handed on unchanged.
    return system_.run(file, arguments, workingDirectory);
  }

 private:
  SystemGitClient system_;
};

// Why Git cannot be found where the task will look for it, and what to do.
std::string gitMissing(const Failure& failure) {
  std::string message =
      "Git cannot be found on the Path that the task will have (the system's "
      "and your own Path, as a log-on sets them): " +
      failure.message;
  // A second search, by SystemGitClient's own rules, tells a Git that only this prompt finds from
  // one that neither search finds, as the two need different advice.
  SystemGitClient own;
  const LookupResult here = own.locate();
  if (!here.failure) {
    return message + "\r\nThis prompt finds " + here.path +
           ", on a PATH of its own: put that folder on your own Path (\"Edit environment "
           "variables for your account\"), then register again.";
  }
  return message + "\r\nInstall Git for Windows with its cmd folder on the Path.";
}

// The largest .gitattributes that is read for the filters it names.
constexpr std::size_t kLargestAttributesFile = std::size_t{1024} * 1024;

std::string windowsSpelling(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

StepFailure refused(const std::string& message) {
  return SetupFailure{kSetupRefused, message};
}

// Gives nullopt only for a folder that is itself the top; each other answer ends in a refusal, a
// failed Git included, so an unclear state is never registered.
StepFailure checkTop(const std::string& repository, const WorkingTreeTop& top) {
  using Answer = WorkingTreeTop::Answer;
  switch (top.answer) {
    case Answer::Top:
      if (top.inTop)
        return std::nullopt;
      // With C:\work as the top, registering C:\work\notes is refused and the command for C:\work
      // is offered.
      return refused(repository + " is a folder below the top of its Git working tree, " +
                     windowsSpelling(top.top) +
                     ", and the committer would commit all of that working tree. Register its top "
                     "instead: scancommit-setup register \"" +
                     windowsSpelling(top.top) + "\"");
    case Answer::NotInWorkingTree:
      return refused(repository + " is not a Git working tree (" + top.message +
                     "). Make it one with git init, or register the folder of one.");
    case Answer::Refused:
      return refused("Git refuses to work in " + repository +
                     ", which another user owns; the setting " +
                     std::string(kSafeDirectorySetting) + " allows it: git config --global --add " +
                     std::string(kSafeDirectorySetting) + " \"" + windowsSpelling(repository) +
                     "\"\r\n" + top.message);
    case Answer::GitFailed:
      break;
  }
  return refused("cannot ask Git about " + repository + ": " + top.message);
}

// Whether the working tree's own attributes hand files to Git LFS.
bool usesLargeFileStorage(const std::string& root, FileSystem& files) {
  // No text back counts as no use of LFS: the warning is then left out and registering goes on.
  const std::optional<std::string> attributes =
      files.readSmallFile(joinPath(root, ".gitattributes"), kLargestAttributesFile);
  if (!attributes)
    return false;
  for (const std::string_view line : splitAt(*attributes, '\n')) {
    // A line such as "*.psd filter=lfs diff=lfs" counts, wherever in the line the filter stands.
    const std::string_view pattern = trimWhiteSpace(line);
    // A line that begins with '#' is a comment.
    if (!pattern.starts_with('#') && pattern.find("filter=lfs") != std::string_view::npos)
      return true;
  }
  return false;
}

void warnOfMendableFailures(const std::string& repository, GitClient& git,
                            const std::string& gitPath) {
  SystemFileSystem files;
  const PathRules rules = platform::pathRules();
  const std::string root = normaliseRoot(repository, rules);
  // Where the Git directories cannot be located, the lock check is skipped and the checks below
  // still run.
  if (const std::optional<GitDirectories> directories = locateGitDirectories(root, files, rules)) {
    for (const std::string& lock : takeLockSnapshot(*directories, files).present) {
      warn(windowsSpelling(lock) +
           " is there: while it is, every Git that changes the repository fails. If no Git runs "
           "in " +
           repository + ", delete it.");
    }
  }
  // With --bool Git prints "true" for yes, on and 1 as well, so one comparison is enough. The list
  // starts with the program's own name; gitPath is the file that runs.
  const platform::ChildRun sparse =
      git.run(gitPath, {"git", "-C", repository, "config", "--bool", "core.sparseCheckout"}, ".");
  // Git exits with 1 when the setting is absent, which means no sparse checkout. Any failure to
  // ask is passed over too, since this check only warns.
  if (!sparse.startFailure && !sparse.runFailure && sparse.end.exited && sparse.end.exitCode == 0 &&
      trimWhiteSpace(sparse.output.str()) == "true") {
    warn(repository +
         " is a sparse checkout: a pass fails on every change outside its cone. Leave it with git "
         "sparse-checkout disable.");
  }
  // The attributes are tested first, so git-lfs is searched for only where the repository needs
  // it.
  if (usesLargeFileStorage(root, files) &&
      lookPath("git-lfs", taskLookupRules(), platform::probeExecutable).failure) {
    warn(repository +
         "\\.gitattributes hands files to Git LFS (filter=lfs), and git-lfs cannot be found on "
         "the Path that the task will have: every pass that adds such a file fails. Install Git "
         "LFS.");
  }
}

}  // namespace

StepFailure checkWorkingTree(const std::string& repository) {
  // Comes first because Git is asked about this folder next.
  if (const std::optional<std::string> tooLong = workingDirectoryTooLong(toWide(repository)))
    return refused(repository + " cannot be the committer's working directory: " + *tooLong);
  TaskGitClient git;
  const LookupResult located = git.locate();
  if (located.failure)
    return refused(gitMissing(*located.failure));
  if (StepFailure failure = checkTop(repository, askWorkingTreeTop(git, repository)))
    return failure;
  // Runs after the last refusal, so a refused folder gets its refusal without warnings beside it.
  warnOfMendableFailures(repository, git, located.path);
  return std::nullopt;
}

}  // namespace scancommit::win32
