#pragma once

// Starting a program as a child with an exact environment, reading its output streams as they
// come, and ending it. One implementation per platform: child_process_posix.cpp (posix_spawn,
// pipes, poll) and child_process_win32.cpp.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "environment.h"

namespace scancommit::testing {

enum class StreamMode {
  Capture,  // a pipe that this process reads
  Null,     // the null device
  Closed,   // not open at all in the child
  File,     // an output stream on the file LaunchOptions::streamFile names (POSIX), e.g. /dev/full
  Pipe,     // standard input only: a pipe holding LaunchOptions::inputData, which this process
            // keeps open (never at its end) until the child is ended
};

struct LaunchOptions {
  std::string program;                 // the file to run, as is (no search)
  std::vector<std::string> arguments;  // argv, argv[0] included; just the program when empty
  Environment environment;             // exactly this environment
  std::string workingDirectory;        // empty: this process's own
  StreamMode standardInput = StreamMode::Null;  // Null, Closed or Pipe
  StreamMode standardOutput = StreamMode::Capture;
  StreamMode standardError = StreamMode::Capture;
  std::string streamFile;  // for the streams whose mode is File
  std::string inputData;   // for standard input in mode Pipe; at most a pipe's buffer (4 KiB)
  // POSIX: the signals the program starts with blocked, as under a supervisor that blocks some;
  // every other signal starts unblocked and with its default action. Ignored on Windows.
  std::vector<int> blockedSignals;
};

struct ExitStatus {
  bool exited = true;  // false: ended by a signal (POSIX)
  int code = 0;        // when exited
  int signal = 0;      // when not exited
  std::string describe() const;
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

class ChildProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  static std::unique_ptr<ChildProcess> start(const LaunchOptions& options);
  // Kills the child (and whatever it started) if it still runs, and reaps it.
  virtual ~ChildProcess() = default;

  // Waits at most `timeout` for output and appends what arrives. Returns false once no more output
  // can arrive (every captured stream at its end).
  virtual bool pump(std::chrono::milliseconds timeout) = 0;
  virtual const std::string& output() const = 0;
  virtual const std::string& error() const = 0;
  // Stops reading standard error and closes this side of it: the child's writes then fail.
  virtual void closeError() = 0;

  // The exit status once the child has ended; never blocks.
  virtual std::optional<ExitStatus> poll() = 0;
  // Blocks until the child has ended.
  virtual ExitStatus wait() = 0;
  // The system's identifier of the child.
  virtual pid_t processId() const = 0;
  // Ends the child at once, together with the processes it started.
  virtual void kill() = 0;
  // Sends a POSIX signal to the child alone; false where there are no signals.
  virtual bool sendSignal(int signal) = 0;
  // Stops the child alone (not the processes it started) where it is, returning once it is
  // stopped, until resume(). False when it cannot be stopped or has ended.
  virtual bool suspend() = 0;
  virtual bool resume() = 0;
};

// The hang guard of every wait for a program under test: how long a wait for something that a
// correct program does lasts before the test gives up and reports it hung. Far above what the
// slowest machine needs (two minutes, where a busy machine takes seconds), and scaled by the
// environment variable SCANCOMMIT_TEST_TIME_SCALE (a whole number, for emulators and very slow
// hosts). No verdict depends on how much of it a wait uses.
std::chrono::milliseconds defaultWait();

// A child run to its end: how it ended and everything it wrote. (The program's own
// CommandResult is the result of one Git command of a pass.)
struct FinishedChild {
  ExitStatus status;
  std::string output;
  std::string error;
};

// Runs a program to its end, capturing both streams. Throws std::runtime_error when it cannot be
// started, or has not ended within `timeout` (it hung).
FinishedChild runCommand(const LaunchOptions& options,
                         std::chrono::milliseconds timeout = defaultWait());

}  // namespace scancommit::testing
