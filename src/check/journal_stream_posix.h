#pragma once

// POSIX only. Waiting for the journal to have read what the check wrote, before it ends.

#include <cstdint>

namespace scancommit {

// When standard error is a socket (the journal's stream, under systemd), waits until its reader
// has taken every byte written to it, or `longestNanoseconds` have passed, and then for
// `graceNanoseconds` more. The journal tells the unit (and the unit's current start) of a line on
// a service's standard error from the writer's process, which it looks up in the system's
// process table after it has read the line: for a process that has ended by then, the line lacks
// its unit, and `systemctl status` lacks the line. Does nothing for any other standard error.
void awaitStandardErrorRead(std::int64_t longestNanoseconds, std::int64_t graceNanoseconds);

}  // namespace scancommit
