#pragma once

// POSIX only. Waiting for the journal to have read what the check wrote, before it ends.

#include <cstdint>

namespace scancommit {

// When standard error is a socket (the journal's stream, under systemd), waits until its reader
// has taken every byte written to it, or `longestNanoseconds` have passed. The journal tells the
// unit of a line written by a user's service from the writer's process, which it looks up when it
// reads the line: a process that has ended by then leaves the line without its unit, and
// `systemctl --user status` without the reason. Does nothing for any other standard error.
void awaitStandardErrorRead(std::int64_t longestNanoseconds);

}  // namespace scancommit
