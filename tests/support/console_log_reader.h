#pragma once

// Reading the program's console log: entries begin with the header "HH:MM:SS.uuuuuu " at the
// start of a line; the lines that follow without a header belong to the same entry.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit::testing {

inline constexpr std::size_t kHeaderSize = 16;

// Whether `text` starts with an entry header: two-digit hours 00-23, minutes and seconds 00-59,
// six digits of microseconds, one blank.
bool startsWithHeader(std::string_view text);

struct LogEntry {
  std::string header;   // the 16 header characters
  std::string message;  // everything after the header up to the next header, line ends included
};

struct ParsedLog {
  std::string beforeFirstEntry;  // text before the first header; empty in a well-formed log
  std::vector<LogEntry> entries;
};

ParsedLog parseLog(std::string_view log);

// The messages of the entries, in order.
std::vector<std::string> messages(std::string_view log);

// How many entries have a message that starts with `prefix`. Cheap enough to call on every wait.
std::size_t countEntries(std::string_view log, std::string_view prefix);

inline constexpr std::string_view kPassAnnouncement = "Running at ";

// The log split at the pass announcements ("Running at ..."): what comes before the first one,
// and each pass that is followed by another announcement, so that it is known to be complete.
struct CommitPass {
  std::string time;                   // the announced time, as written
  std::vector<std::string> messages;  // the entries after the announcement
};
struct Session {
  std::vector<std::string> startup;
  std::vector<CommitPass> passes;  // complete passes only
};
Session splitPasses(std::string_view log);

// The time of day an entry header shows, in microseconds since midnight.
std::int64_t headerMicroseconds(std::string_view header);

// How long after `earlier` the entry `later` was written, by the log's own headers (across
// midnight too: the later entry is never a day or more after the earlier one in these tests).
std::int64_t microsecondsBetween(const LogEntry& earlier, const LogEntry& later);

// The least gap two headers can show around a wait of `microseconds` that the program or a child
// measures on the monotonic clock: the headers read the wall clock, which time synchronisation
// may slew by up to 500 ppm.
constexpr std::int64_t leastShownGap(std::int64_t microseconds) {
  return microseconds - microseconds / 1000;
}

// A run's passes in the log's own time: for each complete pass, how long it took (from its
// announcement to its last entry) and how long the loop then took to announce the next one.
struct PassTiming {
  std::int64_t pass = 0;   // microseconds from the announcement to the pass's last entry
  std::int64_t pause = 0;  // microseconds from that last entry to the next announcement
};
std::vector<PassTiming> passTimings(const ParsedLog& log);

// Lines of text for failure messages: the log with its control bytes made visible.
std::string printable(std::string_view text);

}  // namespace scancommit::testing
