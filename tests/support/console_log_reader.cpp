/*
 * Splits a console log into entries and passes, and measures the time between entries. parseLog
 * walks the log line by line and asks startsWithHeader where an entry begins; messages drops the
 * headers, and splitPasses groups what is left at the announcements. passTimings works on parsed
 * entries instead, because its arithmetic needs the headers. Results hold copies of the text, so
 * they outlive the log they were read from.
 */
#include "console_log_reader.h"

namespace scancommit::testing {
namespace {

// Reads two characters without a bounds check, so the caller must have checked the length. The
// maximum is inclusive: with 23, "23" passes and "24" does not.
bool digits(std::string_view text, std::size_t at, int maximum) {
  char high = text[at], low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9')
    return false;
  return (high - '0') * 10 + (low - '0') <= maximum;
}

}  // namespace

bool startsWithHeader(std::string_view text) {
  if (text.size() < kHeaderSize)
    return false;
  if (!digits(text, 0, 23) || text[2] != ':' || !digits(text, 3, 59) || text[5] != ':' ||
      !digits(text, 6, 59) || text[8] != '.' || text[15] != ' ') {
    return false;
  }
  for (std::size_t i = 9; i < 15; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
  }
  return true;
}

ParsedLog parseLog(std::string_view log) {
  ParsedLog parsed;
  std::size_t lineStart = 0;
  while (lineStart < log.size()) {
    auto lineEnd = log.find('\n', lineStart);
    // Moves past the newline, so the line keeps it and joined messages reproduce the log exactly;
    // an unterminated last line ends at the log's end.
    lineEnd = lineEnd == std::string_view::npos ? log.size() : lineEnd + 1;
    auto line = log.substr(lineStart, lineEnd - lineStart);
    if (startsWithHeader(line)) {
      parsed.entries.push_back(
          {std::string(line.substr(0, kHeaderSize)), std::string(line.substr(kHeaderSize))});
    } else if (parsed.entries.empty()) {
      parsed.beforeFirstEntry += line;
    } else {
      parsed.entries.back().message += line;
    }
    lineStart = lineEnd;
  }
  return parsed;
}

std::vector<std::string> messages(std::string_view log) {
  std::vector<std::string> out;
  for (auto& entry : parseLog(log).entries)
    out.push_back(std::move(entry.message));
  return out;
}

std::size_t countEntries(std::string_view log, std::string_view prefix) {
  std::size_t count = 0;
  std::size_t lineStart = 0;
  while (lineStart < log.size()) {
    auto rest = log.substr(lineStart);
    // The rest of the log is only a view, so nothing is copied, and a prefix may extend over
    // several lines.
    if (startsWithHeader(rest) && rest.substr(kHeaderSize).starts_with(prefix))
      ++count;
    auto lineEnd = log.find('\n', lineStart);
    if (lineEnd == std::string_view::npos)
      break;
    lineStart = lineEnd + 1;
  }
  return count;
}

Session splitPasses(std::string_view log) {
  Session session;
  std::vector<CommitPass> passes;
  bool inPass = false;
  for (auto& message : messages(log)) {
    if (message.starts_with(kPassAnnouncement)) {
      std::string time = message.substr(kPassAnnouncement.size());
      if (time.ends_with('\n'))
        time.pop_back();
      passes.push_back({std::move(time), {}});
      // Never reset, so startup receives only what precedes the first announcement.
      inPass = true;
    } else if (inPass) {
      passes.back().messages.push_back(std::move(message));
    } else {
      session.startup.push_back(std::move(message));
    }
  }
  if (!passes.empty())
    passes.pop_back();  // the last one may still be running
  session.passes = std::move(passes);
  return session;
}

std::int64_t headerMicroseconds(std::string_view header) {
  auto number = [&](std::size_t at, std::size_t length) {
    std::int64_t value = 0;
    for (const char c : header.substr(at, length))
      value = value * 10 + (c - '0');
    return value;
  };
  // Expects a header that startsWithHeader accepts. "01:02:03.000004 " gives 3723 seconds, hence
  // 3723000004.
  return ((number(0, 2) * 60 + number(3, 2)) * 60 + number(6, 2)) * 1'000'000 + number(9, 6);
}

std::int64_t microsecondsBetween(const LogEntry& earlier, const LogEntry& later) {
  constexpr std::int64_t kDay = 86'400'000'000;
  // The remainder is negative when midnight lies between the entries, so a day is added. From
  // 23:59:59.500000 to 00:00:00.250000 the difference is -86399250000, which becomes 750000.
  return ((headerMicroseconds(later.header) - headerMicroseconds(earlier.header)) % kDay + kDay) %
         kDay;
}

std::vector<PassTiming> passTimings(const ParsedLog& log) {
  std::vector<PassTiming> timings;
  const LogEntry* announcement = nullptr;
  for (std::size_t i = 0; i < log.entries.size(); ++i) {
    const LogEntry& entry = log.entries[i];
    if (!entry.message.starts_with(kPassAnnouncement))
      continue;
    // A pass without an entry of its own (none follows its announcement) has no end to time.
    if (announcement != nullptr && announcement != &log.entries[i - 1]) {
      const LogEntry& last = log.entries[i - 1];
      timings.push_back(
          {microsecondsBetween(*announcement, last), microsecondsBetween(last, entry)});
    }
    announcement = &entry;
  }
  return timings;
}

std::string printable(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Unsigned, so bytes from 0x80 up are not taken for control bytes and UTF-8 text passes through
  // unchanged.
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace scancommit::testing
