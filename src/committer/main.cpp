// scancommit: turns whatever changed in one Git working tree into a commit, once per interval.

#include <cstdint>
#include <string>

#include "commit_pass.h"
#include "console_log.h"
#include "file_system.h"
#include "git_client.h"
#include "git_environment.h"
#include "interval.h"
#include "log_entries.h"
#include "platform.h"
#include "settings.h"
#include "time_format.h"

using namespace scancommit;

int main() {
  platform::prepareProcess();
  consoleLog.setHeader(EntryHeader::TimeOfDay);

  ROOT = normaliseRoot(getEnv("ROOT", "/tmp"), platform::pathRules());

  const std::string intervalExpression = getEnv("SCAN_INTERVAL", kDefaultInterval);
  const std::int64_t SCAN_INTERVAL = millisecondsToNanoseconds(parseDuration(intervalExpression));

  consoleLog.writeJoined({kSettingsEntry});
  consoleLog.writeFormatted("ROOT: %s\n", {ROOT});
  consoleLog.writeFormatted("SCAN_INTERVAL: %d\n", {SCAN_INTERVAL / 1'000'000});
  // Git takes the repository, work tree and index from its environment over its working
  // directory; inherited from a hook or an alias, they would make a pass commit elsewhere.
  keepGitOnRoot();

  SystemGitClient git;
  SystemFileSystem files;
  CommitPass pass(ROOT, git, files);
  for (;;) {
    consoleLog.writeJoined({kPassAnnouncement, formatRfc3339(platform::localNow())});
    pass.doRun();
    platform::pauseFor(SCAN_INTERVAL);
  }
}
