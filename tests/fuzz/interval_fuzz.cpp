// Fuzz target for the interval parser. Input: any SCAN_INTERVAL text.
//
// Properties: the log holds exactly the entries that a separate reading of the language predicts,
// part by part; the total equals the saturating sum of the accepted parts' contributions, is
// never negative, and each "Adding" entry's running total follows from the one before. An input
// that the strict reading accepts is one the parser reads as written: every part read, none
// limited, and the same total, within the longest pause; one it refuses names the input.

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console_log.h"
#include "interval.h"
#include "interval_rule.h"
#include "interval_texts.h"
#include "reference.h"

namespace {

using namespace scancommit;
using namespace scancommit::testing;
namespace ref = scancommit::reference;

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();

std::string_view firstRun(std::string_view text, bool (*member)(char)) {
  std::size_t start = 0;
  while (start < text.size() && !member(text[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < text.size() && member(text[end])) {
    ++end;
  }
  return text.substr(start, end - start);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Digit by digit, held at 32767 once reached: the same as reading the whole number and limiting it.
std::int64_t count(std::string_view digits) {
  std::int64_t value = 0;
  for (char digit : digits) {
    value = std::min<std::int64_t>(value * 10 + (digit - '0'), 32767);
  }
  return value;
}

const std::map<std::string, std::int64_t, std::less<>> kUnits = {
    {"ms", 1},
    {"s", 1000},
    {"m", 60 * 1000},
    {"h", 60 * 60 * 1000},
    {"d", 1000LL * 60 * 60 * 24},
    {"M", 1000LL * 60 * 60 * 24 * 30},
    {"y", 1000LL * 60 * 60 * 24 * 365},
};

// The console log's entries during one input, kept in buffers that live as long as the process:
// once they have grown, an input costs the capture no allocation, which matters under the
// sanitizers, where every allocation is slow.
class EntryCapture {
 public:
  EntryCapture() {
    text().clear();
    ends().clear();
    consoleLog.setSink(&capture);
  }
  ~EntryCapture() { consoleLog.setSink(&platform::writeStandardError); }
  EntryCapture(const EntryCapture&) = delete;
  EntryCapture& operator=(const EntryCapture&) = delete;

  std::size_t size() const { return ends().size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends()[i - 1];
    return std::string_view(text()).substr(start, ends()[i] - start);
  }

 private:
  static std::string& text() {
    static std::string all;
    return all;
  }
  static std::vector<std::size_t>& ends() {
    static std::vector<std::size_t> all;
    return all;
  }
  static bool capture(std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) {
      text() += piece;
    }
    ends().push_back(text().size());
    return true;
  }
};

// "Adding <a>ms to duration, now: <b>\n" read back into its two numbers.
bool readAddingEntry(std::string_view entry, std::int64_t& added, std::int64_t& now) {
  // Short enough for any entry of this kind; a longer one is no such entry.
  char terminated[96];
  if (entry.size() >= sizeof terminated) {
    return false;
  }
  entry.copy(terminated, entry.size());
  terminated[entry.size()] = '\0';
  return std::sscanf(terminated, "Adding %" SCNd64 "ms to duration, now: %" SCNd64 "\n", &added,
                     &now) == 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view date(reinterpret_cast<const char*>(data), size);
  const EntryCapture entries;
  const std::int64_t total = parseDuration(date);

  // Each predicted entry is compared as soon as it is predicted.
  std::size_t predicted = 0;
  const auto expect = [&](const std::string& entry) {
    ref::check(predicted < entries.size(), "one entry per step of every part", date);
    ref::check(entries[predicted] == entry, "entry as predicted", entries[predicted]);
    ++predicted;
  };
  std::int64_t expectedTotal = 0;
  for (std::string_view rawPart : ref::split(ref::trim(date), '_')) {
    const std::string_view part = ref::trim(rawPart);
    expect(parsingEntry(part));
    const std::string_view value = firstRun(part, isDigit);
    const std::string_view unit = firstRun(part, isLetter);
    if (value.empty() || unit.empty()) {
      expect(invalidPartEntry(part));
      continue;
    }
    const auto found = kUnits.find(unit);
    if (found == kUnits.end()) {
      expect(invalidUnitEntry(unit));
      continue;
    }
    expect(parsedEntry(part, value, unit));
    const std::int64_t contribution = count(value) * found->second;
    expectedTotal =
        contribution > kLargest - expectedTotal ? kLargest : expectedTotal + contribution;
    expect(addingEntry(contribution, expectedTotal));
  }
  ref::check(entries.size() == predicted, "one entry per step of every part", date);
  ref::check(total == expectedTotal, "total is the saturating sum of the accepted parts", date);
  ref::check(total >= 0, "total never negative", date);

  // The same sum, read back from the log alone.
  std::int64_t running = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view entry = entries[i];
    std::int64_t added = 0;
    std::int64_t now = 0;
    if (entry.starts_with("Adding ") && readAddingEntry(entry, added, now)) {
      ref::check(added >= 0 && added <= 32767 * 31'536'000'000LL, "contribution in range", entry);
      running = added > kLargest - running ? kLargest : running + added;
      ref::check(now == running, "running total follows from the contributions", entry);
    }
  }
  ref::check(total == running, "total equals the last running total", date);

  const IntervalReading strict = readIntervalStrictly(date);
  if (strict.refusal) {
    ref::check(strict.refusal->starts_with("the interval \"" + std::string(date) + "\""),
               "a refusal names the interval", *strict.refusal);
    return 0;
  }
  ref::check(strict.milliseconds == total, "accepted: the parser's own total", date);
  ref::check(total <= kLargest / 1'000'000, "accepted: within the longest pause", date);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ref::check(!entries[i].starts_with("Invalid"), "accepted: every part read", entries[i]);
  }
  // Every part is its count and its unit and nothing else, and no count is above the limit.
  for (std::string_view part : ref::split(date, '_')) {
    const std::string_view value = firstRun(part, isDigit);
    const std::string_view unit = firstRun(part, isLetter);
    ref::check(part.size() == value.size() + unit.size() && part.starts_with(value),
               "accepted: each part a count and a unit alone", part);
    const std::string_view significant =
        value.substr(std::min(value.find_first_not_of('0'), value.size()));
    ref::check(significant.size() < 5 || (significant.size() == 5 && significant <= "32767"),
               "accepted: no count above the limit", part);
  }
  return 0;
}
