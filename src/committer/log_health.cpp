#include "log_health.h"

#include <chrono>
#include <utility>

#include "log_entries.h"
#include "operation_in_progress.h"
#include "text.h"

namespace scancommit {

namespace {

// "HH:MM:SS.uuuuuu ", which begins every entry of the committer's.
constexpr std::size_t kHeaderSize = 16;
// Between two entries of one pass, the time of day going back by more than this is a midnight
// passed; by less, the clock set back (the end of summer time, a correction), on the same day.
constexpr int kMidnightStepSeconds = 3 * 60 * 60;

// The number written with exactly `count` ASCII digits at `at`.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text.substr(at, count)) {
    if (!isAsciiDigit(c)) {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// "HH:MM:SS" at `at`, as seconds since midnight.
std::optional<int> timeOfDayAt(std::string_view text, std::size_t at) {
  const std::optional<int> hour = digitsAt(text, at, 2);
  const std::optional<int> minute = digitsAt(text, at + 3, 2);
  const std::optional<int> second = digitsAt(text, at + 6, 2);
  if (!hour || !minute || !second || text[at + 2] != ':' || text[at + 5] != ':' || *hour > 23 ||
      *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  return *hour * 3600 + *minute * 60 + *second;
}

// The time of day an entry header at the start of `line` shows.
std::optional<int> headerTimeOfDay(std::string_view line) {
  if (line.size() < kHeaderSize || line[8] != '.' || line[kHeaderSize - 1] != ' ' ||
      !digitsAt(line, 9, 6)) {
    return std::nullopt;
  }
  return timeOfDayAt(line, 0);
}

void setTimeOfDay(LogTime& time, int secondOfDay) {
  time.hour = secondOfDay / 3600;
  time.minute = secondOfDay / 60 % 60;
  time.second = secondOfDay % 60;
}

int timeOfDay(const LogTime& time) {
  return time.hour * 3600 + time.minute * 60 + time.second;
}

std::chrono::year_month_day dateOf(const LogTime& time) {
  return std::chrono::year_month_day{std::chrono::year{time.year},
                                     std::chrono::month{static_cast<unsigned>(time.month)},
                                     std::chrono::day{static_cast<unsigned>(time.day)}};
}

void toNextDay(LogTime& time) {
  const std::chrono::year_month_day next{std::chrono::sys_days{dateOf(time)} +
                                         std::chrono::days{1}};
  time.year = static_cast<int>(next.year());
  time.month = static_cast<int>(static_cast<unsigned>(next.month()));
  time.day = static_cast<int>(static_cast<unsigned>(next.day()));
}

// "Z", or "+HH:MM" or "-HH:MM".
bool isUtcOffset(std::string_view text) {
  return text == "Z" || (text.size() == 6 && (text[0] == '+' || text[0] == '-') &&
                         digitsAt(text, 1, 2) && text[3] == ':' && digitsAt(text, 4, 2));
}

// The time a pass announcement gives after its word: "YYYY-MM-DDTHH:MM:SS" and "Z" or an offset
// ("+01:00"), which the log's other entries, in the same local time, do not need.
std::optional<LogTime> announcedTime(std::string_view message) {
  if (!message.starts_with(kPassAnnouncement) || message.size() <= kPassAnnouncement.size() ||
      message[kPassAnnouncement.size()] != ' ') {
    return std::nullopt;
  }
  const std::string_view text = message.substr(kPassAnnouncement.size() + 1);
  // A year of four digits or more.
  const std::size_t yearEnd = text.find('-');
  if (yearEnd == std::string_view::npos || yearEnd < 4 || yearEnd > 9) {
    return std::nullopt;
  }
  const std::optional<int> year = digitsAt(text, 0, yearEnd);
  const std::optional<int> month = digitsAt(text, yearEnd + 1, 2);
  const std::optional<int> day = digitsAt(text, yearEnd + 4, 2);
  const std::size_t timeAt = yearEnd + 7;
  if (!year || !month || !day || text.size() < timeAt + 9 || text[yearEnd + 3] != '-' ||
      text[timeAt - 1] != 'T') {
    return std::nullopt;
  }
  const std::optional<int> secondOfDay = timeOfDayAt(text, timeAt);
  LogTime time{*year, *month, *day, 0, 0, 0};
  if (!secondOfDay || !isUtcOffset(text.substr(timeAt + 8)) || !dateOf(time).ok()) {
    return std::nullopt;
  }
  setTimeOfDay(time, *secondOfDay);
  return time;
}

// Whether `message` is the entry `word`, alone or followed by a blank and more.
bool isEntry(std::string_view message, std::string_view word) {
  return message.starts_with(word) &&
         (message.size() == word.size() || message[word.size()] == ' ');
}

// Whether a failure of staging is the pass holding back rather than Git failing.
bool isHold(std::string_view reason) {
  if (reason.starts_with(kUnmergedPathsStart) && reason.ends_with(kUnmergedPathsEnd)) {
    return true;
  }
  for (const Operation operation : kHoldingOperations) {
    if (reason == operationInProgressFailure(operation).message) {
      return true;
    }
  }
  return false;
}

// An entry of the log: the time of day of its header (none for the launcher's lines of old, which
// have no header) and its first line.
struct Entry {
  std::optional<int> timeOfDay;
  std::string_view message;
};

// The entry that `line` begins, if it begins one; any other line continues the entry before it.
std::optional<Entry> entryOfLine(std::string_view line) {
  if (const std::optional<int> time = headerTimeOfDay(line)) {
    return Entry{time, line.substr(kHeaderSize)};
  }
  if (line.starts_with(kLauncherEntryPrefix)) {
    return Entry{std::nullopt, line};
  }
  return std::nullopt;
}

class HealthReader {
 public:
  explicit HealthReader(LogStart start) : start_(start) {
    health_.wholeLog = start == LogStart::Included;
    // A text that begins later than the log may begin inside a pass, announced before it.
    if (start == LogStart::Cut) {
      pass_ = OpenPass{};
    }
  }

  void read(const Entry& entry) {
    const std::string_view message = entry.message;
    if (message.starts_with(kLauncherEntryPrefix)) {
      const std::string_view said = message.substr(kLauncherEntryPrefix.size());
      if (!said.starts_with(kLauncherWarningPrefix)) {
        // The launcher fails before it starts the committer, or once the committer has gone.
        pass_.reset();
        health_.launcherFailure = std::string(said);
      }
      return;
    }
    if (message == kSettingsEntry) {
      // A new start: a pass still open was cut off by the end of the one before.
      pass_.reset();
      health_.launcherFailure.reset();
      return;
    }
    if (const std::optional<LogTime> at = announcedTime(message)) {
      pass_ = OpenPass{at, *at};
      health_.launcherFailure.reset();
      if (!health_.firstPass) {
        health_.firstPass = at;
      }
      return;
    }
    if (!pass_) {
      return;
    }
    advanceClock(entry.timeOfDay);
    if (message == kNothingToCommitEntry) {
      end(PassOutcome::NothingToCommit);
    } else if (isEntry(message, kChangesCommittedEntry)) {
      if (pass_->clock) {
        health_.lastCommit = pass_->clock;
      }
      end(PassOutcome::Committed);
    } else {
      readFailure(message);
    }
  }

  LogHealth finish() && {
    if (health_.lastPass && (health_.lastPass->outcome == PassOutcome::Failed ||
                             health_.lastPass->outcome == PassOutcome::Held)) {
      health_.trouble = run_;
    }
    return std::move(health_);
  }

 private:
  // A pass whose end has not been read yet. Its announcement lies before the text when `at` is
  // unset; `clock` is then unknown too.
  struct OpenPass {
    std::optional<LogTime> at;
    std::optional<LogTime> clock;  // the date and time of its latest entry
  };

  void advanceClock(std::optional<int> entryTimeOfDay) {
    if (!pass_->clock || !entryTimeOfDay) {
      return;
    }
    LogTime& clock = *pass_->clock;
    if (*entryTimeOfDay < timeOfDay(clock) - kMidnightStepSeconds) {
      toNextDay(clock);
    }
    setTimeOfDay(clock, *entryTimeOfDay);
  }

  // The terminal failures of the pass: the status query, the staging and the commit; a failed
  // identity is followed by the commit.
  void readFailure(std::string_view message) {
    for (const std::string_view step : {kStatusStep, kAddStep, kCommitStep}) {
      const std::string prefix = stepFailureEntry(step) + " ";
      if (!message.starts_with(prefix)) {
        continue;
      }
      const std::string_view reason = message.substr(prefix.size());
      if (step == kAddStep && isHold(reason)) {
        end(PassOutcome::Held, "", reason);
      } else {
        end(PassOutcome::Failed, step, reason);
      }
      return;
    }
  }

  void end(PassOutcome outcome, std::string_view step = "", std::string_view reason = "") {
    const std::optional<LogTime> at = pass_->at;
    pass_.reset();
    if (outcome == PassOutcome::Failed || outcome == PassOutcome::Held) {
      if (run_ && run_->outcome == outcome) {
        ++run_->passes;
        if (!runSinceKnown_ && at) {
          run_->since = *at;
          runSinceKnown_ = true;
        }
      } else {
        // In a text that begins later than the log, the passes before its first are unknown.
        run_ =
            TroubleRun{outcome, at.value_or(LogTime{}), 1, start_ == LogStart::Cut && !passEnded_};
        runSinceKnown_ = at.has_value();
      }
    } else {
      run_.reset();
    }
    passEnded_ = true;
    if (at) {
      health_.lastPass = PassSummary{*at, outcome, std::string(step), std::string(reason)};
    }
  }

  LogStart start_;
  LogHealth health_;
  std::optional<OpenPass> pass_;
  std::optional<TroubleRun> run_;
  bool runSinceKnown_ = false;
  bool passEnded_ = false;  // a pass of the text has ended
};

}  // namespace

LogHealth readLogHealth(std::string_view text, LogStart start) {
  HealthReader reader(start);
  std::size_t lineStart = 0;
  if (start == LogStart::Cut) {
    const std::size_t firstEnd = text.find('\n');
    lineStart = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
  }
  // The text after the last line end is an entry still being written, or cut: never read.
  for (std::size_t lineEnd = text.find('\n', lineStart); lineEnd != std::string_view::npos;
       lineEnd = text.find('\n', lineStart)) {
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (const std::optional<Entry> entry = entryOfLine(line)) {
      reader.read(*entry);
    }
  }
  return std::move(reader).finish();
}

}  // namespace scancommit
