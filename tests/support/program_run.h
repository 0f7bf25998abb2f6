#pragma once

// A run of the program under test: started with an exact environment and working directory, its
// console log (standard error) captured as it comes, its standard output watched, and stopped
// from outside once the test has seen what it waits for.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "child_process.h"

namespace scancommit::testing {

struct FinishedRun {
  std::string log;     // everything written to standard error
  std::string output;  // everything written to standard output
  // How the process ended; `endedByItself` tells whether it had ended before stop() ended it.
  ExitStatus status;
  bool endedByItself = false;
};

class ProgramRun {
 public:
  explicit ProgramRun(const LaunchOptions& options);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Reads the log until `condition` holds on it. Returns false when the program ended without the
  // condition holding, or when `timeout` is up: by default the hang guard (defaultWait), whose
  // expiry means the program hung.
  bool waitUntil(const std::function<bool(std::string_view log)>& condition,
                 std::chrono::milliseconds timeout = defaultWait());
  // Until at least `count` entries start with `prefix`.
  bool waitForEntries(std::string_view prefix, std::size_t count = 1,
                      std::chrono::milliseconds timeout = defaultWait());
  // Until `count` commit passes are complete, that is the next pass has been announced.
  bool waitForPasses(std::size_t count, std::chrono::milliseconds timeout = defaultWait());
  // Reads the log while it waits until `condition`, on anything but the log (the repository, the
  // fake client's records), holds. False when `timeout` is up first.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = defaultWait());
  // Lets `duration` go by, reading the log meanwhile so that the program never blocks on a full
  // pipe.
  void pause(std::chrono::milliseconds duration);

  const std::string& log() const;
  const std::string& output() const;

  // Closes this side of the log: the program's writes to standard error fail from now on.
  void closeLog();
  // Whether the program is still running (reads nothing).
  bool running();
  // The system's identifier of the program's process.
  pid_t processId() const;
  // POSIX only: sends a signal to the program; false where there are none.
  bool sendSignal(int signal);
  // Stops the program where it is, returning once it is stopped, until resume().
  bool suspend();
  bool resume();
  // Suspends the program at a moment when it runs no child: every Git it started has ended, and
  // it starts no other until it is resumed or stopped. False when the program has ended, or when
  // the hang guard expired with the program still running.
  bool suspendBetweenChildren();
  // Waits up to `timeout` for the program to end by itself (after a signal, say).
  std::optional<ExitStatus> waitForEnd(std::chrono::milliseconds timeout = defaultWait());

  // Ends the program and everything it started, reads what is left of its streams and returns
  // the run's record.
  FinishedRun stop();

 private:
  std::unique_ptr<ChildProcess> child_;
  bool endedByItself_ = false;
};

}  // namespace scancommit::testing
