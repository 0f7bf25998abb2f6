#include "journal_posix.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "control_group.h"
#include "platform.h"
#include "unique_fd_posix.h"

namespace scancommit {

namespace {

constexpr std::string_view kJournalSocket = "/run/systemd/journal/socket";

// Whether standard error is the journal's stream that the service manager named in
// JOURNAL_STREAM ("DEVICE:INODE"), and not a terminal or a file it was redirected to.
bool standardErrorIsJournal() {
  const std::optional<std::string> named = platform::environmentVariable("JOURNAL_STREAM");
  struct stat standardError {};
  if (!named || ::fstat(STDERR_FILENO, &standardError) != 0)
    return false;
  return *named ==
         std::to_string(standardError.st_dev) + ":" + std::to_string(standardError.st_ino);
}

// One message in the journal's native form: a field a line, each value on one line.
bool sendToJournal(const std::string& message) {
  const platform::UniqueFd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0)
    return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, kJournalSocket.data(), kJournalSocket.size());
  return ::sendto(socket.get(), message.data(), message.size(), MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(message.size());
}

}  // namespace

void reportForService(std::string_view program, const std::string& line) {
  const std::string text = std::string(program) + ": " + line;
  if (standardErrorIsJournal()) {
    const std::optional<std::string> cgroup = platform::readSmallFile("/proc/self/cgroup", 65536);
    const std::optional<std::string> unit = cgroup ? userUnitOfControlGroup(*cgroup) : std::nullopt;
    if (unit && line.find('\n') == std::string::npos &&
        sendToJournal("MESSAGE=" + text + "\nPRIORITY=3\nSYSLOG_IDENTIFIER=" +
                      std::string(program) + "\nUSER_UNIT=" + *unit + "\n"))
      return;
  }
  const std::string ended = text + "\n";
  const std::array<std::string_view, 1> pieces = {ended};
  platform::writeStandardError(pieces);
}

}  // namespace scancommit
