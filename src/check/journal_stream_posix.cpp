#include "journal_stream_posix.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/sockios.h>

#include "platform.h"

namespace scancommit {

void awaitStandardErrorRead(std::int64_t longestNanoseconds, std::int64_t graceNanoseconds) {
  struct stat standardError {};
  if (::fstat(STDERR_FILENO, &standardError) != 0 || !S_ISSOCK(standardError.st_mode))
    return;
  constexpr std::int64_t kStep = 1'000'000;  // a millisecond
  for (std::int64_t waited = 0; waited < longestNanoseconds; waited += kStep) {
    // The bytes written that the reader has not taken yet; an error ends the wait.
    int unread = 0;
    if (::ioctl(STDERR_FILENO, SIOCOUTQ, &unread) != 0 || unread == 0)
      break;
    platform::pauseFor(kStep);
  }
  // The reader looks the writer up after it has read: this process must still be there.
  platform::pauseFor(graceNanoseconds);
}

}  // namespace scancommit
