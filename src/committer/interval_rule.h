#pragma once

// The strict reading of an interval, for the programs that start the committer: they accept only
// an interval that the committer's lenient parser (interval.h) reads exactly as written, and show
// it as the committer will use it. The parser itself skips a part it cannot read, reads the first
// count and the first unit of a part wherever they stand, and limits each count; an interval
// written with any of those in it would run at another pace than its author meant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scancommit {

struct IntervalReading {
  std::int64_t milliseconds = 0;  // when there is no refusal: what the committer will wait
  // Why the committer would read the interval otherwise than written, one sentence naming the
  // part (with a hint where the intended interval is plain, as "1h_30m" for "1h30m").
  std::optional<std::string> refusal;
};

// Reads `interval` as the committer will, refusing: no interval at all, white space anywhere, an
// empty part, a negative sign, a part that does not start with its count, a part without a unit
// right after its count, a unit the language does not know, anything after the unit, a count above
// the committer's largest (kLargestCount), and a total beyond the longest pause it can take.
IntervalReading readIntervalStrictly(std::string_view interval);

// The interval as the committer will use it, in the interval language and in seconds:
// "1h_30m (5400 s)", "1500ms (1.5 s)".
std::string intervalInUse(std::string_view interval, std::int64_t milliseconds);

}  // namespace scancommit
