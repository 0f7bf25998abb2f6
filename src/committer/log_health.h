#pragma once

// A repository's health as its log tells it: when the last pass ran and how it ended, when the
// last commit was made, and, while passes keep failing or are held back, since when and how many
// in a row. Only the end of a log is read (a log grows for years), so the reader takes any text
// that ends where the log ends and begins anywhere, also inside an entry, and says where what it
// found may have begun before that text.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scancommit {

// The most of a log's end that is read for its health, whatever the log's size: some 3,000 passes
// that find nothing, and hundreds with a commit.
inline constexpr std::size_t kHealthTailBytes = std::size_t{256} * 1024;

// A local date and time as the log writes it, to the second.
struct LogTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend auto operator<=>(const LogTime&, const LogTime&) = default;
};

enum class PassOutcome {
  Committed,
  NothingToCommit,
  Held,    // a conflict or a person's operation in progress: the pass touched nothing
  Failed,  // a step failed
};

struct PassSummary {
  LogTime at;  // as announced ("Running at")
  PassOutcome outcome = PassOutcome::NothingToCommit;
  std::string step;    // Failed: the step that failed, as the log names it ("doAddAll")
  std::string reason;  // Failed: the first line of its failure; Held: why ("unmerged paths ...")

  friend bool operator==(const PassSummary&, const PassSummary&) = default;
};

// The passes in a row, up to the last one, that ended as the last one did: failed, or held back.
struct TroubleRun {
  PassOutcome outcome = PassOutcome::Failed;  // Failed or Held
  LogTime since;                              // the first of them in the text read
  std::uint64_t passes = 0;                   // how many the text holds
  // The text begins inside the run: it may have begun before `since`, with more passes.
  bool mayBeginEarlier = false;

  friend bool operator==(const TroubleRun&, const TroubleRun&) = default;
};

struct LogHealth {
  std::optional<PassSummary> lastPass;  // the last pass that ended
  std::optional<LogTime> lastCommit;    // when its entry was written
  std::optional<TroubleRun> trouble;    // while the last pass failed or was held back
  std::optional<LogTime> firstPass;     // the first pass announced in the text
  bool wholeLog = false;                // the text begins where the log begins
  // The launcher's own failure (its message), when nothing of the committer came after it.
  std::optional<std::string> launcherFailure;

  friend bool operator==(const LogHealth&, const LogHealth&) = default;
};

// Whether the text handed to readLogHealth begins where the log begins, or somewhere later (its
// first line then counts as cut: it is skipped).
enum class LogStart { Included, Cut };

// Reads the end of a log: `text` runs to the log's end (of the newest file, after the end of the
// older one where the log was rolled over). A last line without its line end is an entry still
// being written, or cut, and is not read. Entries carry the time of day alone: an entry's date is
// that of its pass's announcement, a day later for each midnight the pass's entries cross.
LogHealth readLogHealth(std::string_view text, LogStart start);

}  // namespace scancommit
