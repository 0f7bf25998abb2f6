// Fuzz target for the interval parser. Input: any SCAN_INTERVAL text.
//
// Properties: the log holds exactly the entries that a separate reading of the language predicts,
// part by part; the total equals the saturating sum of the accepted parts' contributions, is
// never negative, and each "Adding" entry's running total follows from the one before.

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "interval.h"
#include "log_capture.h"
#include "reference.h"

namespace {

using namespace scancommit;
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
    {"d", 24 * 60 * 60 * 1000LL},
    {"M", 30 * 24 * 60 * 60 * 1000LL},
    {"y", 365 * 24 * 60 * 60 * 1000LL},
};

// "Adding <a>ms to duration, now: <b>\n" read back into its two numbers.
bool readAddingEntry(const std::string& entry, std::int64_t& added, std::int64_t& now) {
  return std::sscanf(entry.c_str(), "Adding %" SCNd64 "ms to duration, now: %" SCNd64 "\n", &added,
                     &now) == 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view date(reinterpret_cast<const char*>(data), size);
  testing::LogCapture log;
  const std::int64_t total = parseDuration(date);

  std::vector<std::string> expected;
  std::int64_t expectedTotal = 0;
  for (std::string_view rawPart : ref::split(ref::trim(date), '_')) {
    const std::string part(ref::trim(rawPart));
    expected.push_back("Parsing date part: " + part + "\n");
    const std::string_view value = firstRun(part, isDigit);
    const std::string_view unit = firstRun(part, isLetter);
    if (value.empty() || unit.empty()) {
      expected.push_back("Invalid date part: " + part + "\n");
      continue;
    }
    const auto found = kUnits.find(unit);
    if (found == kUnits.end()) {
      expected.push_back("Invalid date unit: " + std::string(unit) + "\n");
      continue;
    }
    expected.push_back("Part " + part + " parsed as: Value: " + std::string(value) +
                       ", Unit: " + std::string(unit) + "\n");
    const std::int64_t contribution = count(value) * found->second;
    expectedTotal =
        contribution > kLargest - expectedTotal ? kLargest : expectedTotal + contribution;
    expected.push_back("Adding " + ref::decimal(contribution) +
                       "ms to duration, now: " + ref::decimal(expectedTotal) + "\n");
  }

  const std::vector<std::string>& entries = log.entries();
  ref::check(entries.size() == expected.size(), "one entry per step of every part", date);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    ref::check(entries[i] == expected[i], "entry as predicted", entries[i]);
  }
  ref::check(total == expectedTotal, "total is the saturating sum of the accepted parts", date);
  ref::check(total >= 0, "total never negative", date);

  // The same sum, read back from the log alone.
  std::int64_t running = 0;
  for (const std::string& entry : entries) {
    std::int64_t added = 0;
    std::int64_t now = 0;
    if (entry.starts_with("Adding ") && readAddingEntry(entry, added, now)) {
      ref::check(added >= 0 && added <= 32767 * 31'536'000'000LL, "contribution in range", entry);
      running = added > kLargest - running ? kLargest : running + added;
      ref::check(now == running, "running total follows from the contributions", entry);
    }
  }
  ref::check(total == running, "total equals the last running total", date);
  return 0;
}
