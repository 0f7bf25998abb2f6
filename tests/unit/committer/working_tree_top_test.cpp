// What Git's answer about a folder's working tree says: the top and whether the folder is it,
// each refusal Git gives told apart by its own words, and the failures of running Git at all.

#include "working_tree_top.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scancommit {
namespace {

using Answer = WorkingTreeTop::Answer;

// Builds the run of a git that ended by itself. The start and run failures and the signal keep
// their defaults; a test that needs one sets it afterwards.
platform::ChildRun exited(std::uint64_t exitCode, std::string_view output) {
  platform::ChildRun run;
  run.output = CapturedText(output);
  run.end.exitCode = exitCode;
  return run;
}

// Git answers with two lines, the top and then the folder's path below it. An empty second line
// means that the folder is the top itself; docs/ means that it lies deeper.
TEST(ReadWorkingTreeTop, TheTopAndWhetherTheFolderIsIt) {
  struct Case {
    std::string output;
    std::string top;
    bool inTop;
  };
  // The top is found from the end of the output: in the last case it is the second of three lines.
  // Line ends may be \n or \r\n, and blanks and bytes outside ASCII stay in the top unchanged.
  const std::vector<Case> cases = {
      {"/home/alice/notes\n\n", "/home/alice/notes", true},
      {"/home/alice/notes\ndocs/\n", "/home/alice/notes", false},
      {"/home/alice/notes\ndocs/deeper/\n", "/home/alice/notes", false},
      {"C:/Users/alice/My Notes\n\n", "C:/Users/alice/My Notes", true},
      {"C:/Users/alice/notes\r\ndocs/\r\n", "C:/Users/alice/notes", false},
      {"/srv/caf\xC3\xA9\n\n", "/srv/caf\xC3\xA9", true},
      // A warning Git wrote before its answer stays out of the top.
      {"warning: something odd\n/home/alice/notes\n\n", "/home/alice/notes", true},
  };
  for (const auto& [output, top, inTop] : cases) {
    const WorkingTreeTop read = readWorkingTreeTop(exited(0, output));
    EXPECT_EQ(read.answer, Answer::Top) << output;
    EXPECT_EQ(read.top, top) << output;
    EXPECT_EQ(read.inTop, inTop) << output;
  }
}

// Git exits with 128 for refusals of different kinds, so the exit code cannot tell them apart and
// the text has to.
TEST(ReadWorkingTreeTop, GitsRefusalsToldApartWithItsMessage) {
  struct Case {
    std::uint64_t exitCode;
    std::string output;
    Answer answer;
    std::string message;
  };
  // Several lines with a blank one between them. The expected message is this text less its last
  // character, so the inner line ends must survive.
  const std::string dubious =
      "fatal: detected dubious ownership in repository at '/srv/notes'\n"
      "To add an exception for this directory, call:\n\n"
      "\tgit config --global --add safe.directory /srv/notes\n";
  // With no output the message is made from the exit code, written in decimal for 1 and in
  // hexadecimal for 0xC0000135.
  const std::vector<Case> cases = {
      {128, "fatal: not a git repository (or any of the parent directories): .git\n",
       Answer::NotInWorkingTree,
       "fatal: not a git repository (or any of the parent directories): .git"},
      {128,
       "fatal: not a git repository (or any parent up to mount point /mnt)\n"
       "Stopping at filesystem boundary (GIT_DISCOVERY_ACROSS_FILESYSTEM not set).\n",
       Answer::NotInWorkingTree,
       "fatal: not a git repository (or any parent up to mount point /mnt)\n"
       "Stopping at filesystem boundary (GIT_DISCOVERY_ACROSS_FILESYSTEM not set)."},
      {128, "fatal: this operation must be run in a work tree\n", Answer::NotInWorkingTree,
       "fatal: this operation must be run in a work tree"},
      {128, dubious, Answer::Refused, dubious.substr(0, dubious.size() - 1)},
      {128, "fatal: cannot change to '/nowhere': No such file or directory\n", Answer::GitFailed,
       "fatal: cannot change to '/nowhere': No such file or directory"},
      {1, "", Answer::GitFailed, "git: exit status 1"},
      {0xC0000135, "", Answer::GitFailed, "git: exit status 0xc0000135"},
      // An answer without the prefix's line is no answer.
      {0, "/home/alice/notes", Answer::GitFailed,
       "unexpected answer from git rev-parse: /home/alice/notes"},
  };
  for (const auto& [exitCode, output, answer, message] : cases) {
    const WorkingTreeTop read = readWorkingTreeTop(exited(exitCode, output));
    EXPECT_EQ(read.answer, answer) << output;
    EXPECT_EQ(read.message, message) << output;
    // Holds for exit code 0 as well: the lone line /home/alice/notes goes into the message and not
    // into the top.
    EXPECT_TRUE(read.top.empty()) << output;
  }
}

TEST(ReadWorkingTreeTop, AGitThatDidNotRunToItsEnd) {
  platform::ChildRun notStarted;
  notStarted.startFailure =
      platform::StartFailure{platform::StartFailure::Step::Create, "Permission denied"};
  // Exit code 0 and a line of output are set too, and the read failure must still win, since
  // output that could not be read to its end may be cut short.
  platform::ChildRun notRead = exited(0, "/home/alice/notes\n");
  notRead.runFailure = platform::RunFailure{platform::RunFailure::Step::ReadOutput, "I/O error"};
  platform::ChildRun killed;
  killed.end.exited = false;
  killed.end.signalDescription = "Killed";

  // Pointers, so that the runs are not copied into the table; the three locals outlive the loop
  // that reads them.
  const std::vector<std::pair<platform::ChildRun*, std::string>> cases = {
      {&notStarted, "cannot start git: Permission denied"},
      {&notRead, "cannot read git's answer: I/O error"},
      {&killed, "git ended by signal: Killed"},
  };
  for (const auto& [run, message] : cases) {
    const WorkingTreeTop read = readWorkingTreeTop(*run);
    EXPECT_EQ(read.answer, Answer::GitFailed) << message;
    EXPECT_EQ(read.message, message);
  }
}

// A client that answers once, recording how it was asked.
class AnsweringGit final : public GitClient {
 public:
  // Set by the test before the call: a path for a git that is found, a failure for one that is
  // not.
  LookupResult located;
  platform::ChildRun answer;
  std::vector<std::string> askedArguments;
  bool ran = false;

  LookupResult locate() override { return located; }
  platform::ChildRun run(const std::string& file, const std::vector<std::string>& arguments,
                         const std::string& /*workingDirectory*/) override {
    ran = true;
    // EXPECT and not ASSERT, which returns without a value when it fails and so does not compile
    // in a function that returns a ChildRun.
    EXPECT_EQ(file, located.path);
    askedArguments = arguments;
    // Moved out, so the prepared answer is good for one run.
    return std::move(answer);
  }
};

TEST(AskWorkingTreeTop, AsksGitAboutTheFolderAsAnArgument) {
  AnsweringGit git;
  git.located.path = "/usr/bin/git";
  git.answer = exited(0, "/home/a b/notes\n\n");
  const WorkingTreeTop read = askWorkingTreeTop(git, "/home/a b/notes");
  // The first argument is the program's own name, while the located path is passed apart as the
  // file. The folder is a single argument after -C, so the blank in it needs no quoting.
  EXPECT_EQ(git.askedArguments,
            (std::vector<std::string>{"git", "-C", "/home/a b/notes", "rev-parse",
                                      "--show-toplevel", "--show-prefix"}));
  EXPECT_EQ(read.answer, Answer::Top);
  EXPECT_TRUE(read.inTop);
}

TEST(AskWorkingTreeTop, AGitNotFoundIsNotRunAndSaysWhy) {
  AnsweringGit git;
  git.located.failure = Failure{"exec: \"git\": executable file not found in $PATH"};
  const WorkingTreeTop read = askWorkingTreeTop(git, "/home/alice/notes");
  // No answer was prepared, so this flag is what shows that the failed lookup ended the matter
  // before any run.
  EXPECT_FALSE(git.ran);
  EXPECT_EQ(read.answer, Answer::GitFailed);
  EXPECT_EQ(read.message, "exec: \"git\": executable file not found in $PATH");
}

}  // namespace
}  // namespace scancommit
