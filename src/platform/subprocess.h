#pragma once

// Child processes and the file probe used to locate executables. One implementation per
// platform: subprocess_posix.cpp and subprocess_win32.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "captured_text.h"
#include "executable_lookup.h"

namespace scancommit::platform {

// The lookup rules of this system, read from the environment now (never cached).
LookupRules executableLookupRules();

// The identity of `path` when it is a candidate for running: it exists, is not a directory and,
// on POSIX, this process may execute it (the execute bit of the owner, group or others that
// applies to the effective user; any of them for the superuser). nullopt otherwise.
std::optional<FileIdentity> probeExecutable(const std::string& path);

// Why a child could not be started.
struct StartFailure {
  enum class Step {
    WorkingDirectory,  // the working directory could not be examined, is no directory or may not
                       // be entered
    Create,            // preparing or creating the child failed; nothing was started
  };
  Step step;
  std::string systemText;  // the system's own message, without trailing line breaks
};

// How a child ended.
struct ChildEnd {
  bool exited = true;             // false: ended by a signal (POSIX only)
  std::uint64_t exitCode = 0;     // when exited
  std::string signalDescription;  // when not exited, e.g. "Killed"
  // Ended from outside or by a crash, with no chance to tidy up after itself (the lock files a Git
  // holds, say): by a signal on POSIX; on Windows with the exit code of an exception or of a
  // termination by the system (0xC0000005, 0xC000013A, ...).
  bool abnormal = false;
};

// Why a child that was started could not be followed to its end.
struct RunFailure {
  enum class Step {
    ReadOutput,  // reading the capture failed; what was read before stays in the output
    Wait,        // waiting for the child failed; how it ended is unknown
  };
  Step step;
  std::string systemText;  // the system's own message, without trailing line breaks
};

struct ChildRun {
  CapturedText output;  // standard output and standard error, interleaved as written
  std::optional<StartFailure> startFailure;
  std::optional<RunFailure> runFailure;  // when set, `end` means nothing
  ChildEnd end;
};

// Runs `file` with `arguments` (arguments[0] is the program name) in `workingDirectory`, with the
// inherited environment, standard input on the null device and both output streams on one pipe.
// Waits without a time limit until the child has ended and the pipe is read to its end.
ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory);

}  // namespace scancommit::platform
