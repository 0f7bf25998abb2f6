#pragma once

// POSIX only. The check's lines where `systemctl status` shows them.

#include <string>
#include <string_view>

namespace scancommit {

// Writes `line` (without its line end) for the service that runs this process. The journal
// tells the unit of a line on a service's standard error from the writer's process, which it may
// look up only after a short-lived process has ended: for a user's service such a line then lacks
// its unit, and `systemctl --user status` lacks the line. So when standard error is the journal's
// stream (JOURNAL_STREAM) of a user's unit, the line goes to the journal as a message that names
// its unit (USER_UNIT=) itself; otherwise, or when the journal cannot be reached, to standard
// error.
void reportForService(std::string_view program, const std::string& line);

}  // namespace scancommit
