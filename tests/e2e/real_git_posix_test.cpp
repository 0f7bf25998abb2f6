// The program against a real repository that the program's user may not enter, run as an
// unprivileged user. POSIX only: it needs another user and a mode that shuts that user out.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "real_git_fixture.h"

namespace scancommit::testing {
namespace {

using Messages = std::vector<std::string>;

// Another user's working tree of mode 0700: the program's user may see it but not enter it. The
// log names the directory as the fault, not Git.
TEST_F(RealGitTest, RootThatMayNotBeEnteredIsNamedAsTheFault) {
  const std::filesystem::path setpriv = "/usr/bin/setpriv";
  if (::geteuid() != 0 || !std::filesystem::exists(setpriv))
    GTEST_SKIP() << "runs the program as another user: needs the superuser and setpriv";
  repository.init();
  ASSERT_EQ(::chmod(temp.string().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(repository.directory().c_str(), 0700), 0);
  runner = {setpriv.string(), "--reuid=65534", "--regid=65534", "--clear-groups"};
  start(environment);
  ASSERT_TRUE(run().waitForPasses(2)) << shown(run().log());
  auto finished = finish();
  auto passes = passMessages(finished);
  ASSERT_GE(passes.size(), 2u);
  const Messages expected = {"Error executing doStatus: chdir " + repository.directory().string() +
                             ": Permission denied\n"};
  EXPECT_EQ(passes[0], expected) << shown(finished.log);
  EXPECT_EQ(passes[1], expected);
}

}  // namespace
}  // namespace scancommit::testing
