#pragma once

// What every end-to-end test needs: where the program and the fake client are, a temporary
// directory, and starting and stopping one run of the program with the checks that hold for
// every run (nothing on standard output, every entry with its header, still running when
// stopped).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "console_log_reader.h"
#include "environment.h"
#include "program_run.h"
#include "records.h"
#include "temp_dir.h"

namespace scancommit::testing {

std::filesystem::path programPath();
std::filesystem::path fakeGitPath();

// Whether the program runs under a launcher (SCANCOMMIT_PROGRAM_LAUNCHER), such as qemu-aarch64
// for the arm64 build. qemu-user shows in three ways that the program itself does not cause: the
// realtime signals it keeps for itself reach the children ignored; it runs posix_spawn's vfork as
// a fork, so a child that fails to execute shows as "exit status 127" instead of the exec's
// error; and every child start copies the whole emulator, so passes take longer.
bool runsUnderLauncher();
inline constexpr const char* kLauncherHidesExecErrors =
    "under an emulator a failed exec shows as exit status 127";

#ifdef _WIN32
inline constexpr bool kWindows = true;
inline const std::string kNotFound = "exec: \"git\": executable file not found in %PATH%";
#else
inline constexpr bool kWindows = false;
inline const std::string kNotFound = "exec: \"git\": executable file not found in $PATH";
#endif
inline const std::string kRefused =
    "exec: \"git\": cannot run executable found relative to current directory";

// The program's standard streams are the null device (input) and pipes (output and error) unless
// named here; those are not open at all in the program.
struct ClosedStreams {
  bool input = false, output = false, error = false;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();

  // The environment for runs against the fake client: PATH holding the fake alone, ROOT the
  // directory `work`, SCAN_INTERVAL 0, TZ UTC and the fake's record file.
  Environment fakeEnvironment() const;

  // Starts the program with exactly `environment`, in `directory` (the temporary directory when
  // empty).
  ProgramRun& start(const Environment& environment, const std::filesystem::path& directory = {},
                    ClosedStreams closed = {});
  // Starts the program with the environment and streams of `options`, in its working directory
  // (the temporary directory when empty); the program and its arguments are filled in.
  ProgramRun& start(LaunchOptions options);
  ProgramRun& run() { return *run_; }
  // Stops the run through stopRun() and checks what holds for every run.
  FinishedRun finish();

  // The stop hook: ends the run and returns its record. A fixture whose runs must end at a
  // particular moment, or that checks something of every run it stops, does that here.
  virtual FinishedRun stopRun(ProgramRun& run) { return run.stop(); }

  std::vector<Invocation> invocations() const { return readRecords(record); }

  TempDir temp;
  std::filesystem::path work;
  std::filesystem::path record;
  // When set, the program's standard input is a pipe holding this text, kept open (never at its
  // end) for the whole run.
  std::optional<std::string> inputPipe;
  // When set, the command the program is started through, in front of any launcher: setpriv and
  // its arguments, say, to run the program as another user.
  std::vector<std::string> runner;
  // POSIX: the signals the program starts with blocked.
  std::vector<int> blockedSignals;

 private:
  std::unique_ptr<ProgramRun> run_;
};

// Whether `pass` is the one message of a pass whose ROOT is missing: `failure`, the start up to
// the system's text, and that text. It is "No such file or directory" on POSIX; Windows and Wine
// word it differently, so there it is only checked to be there, on the same line.
::testing::AssertionResult reportsMissingDirectory(const std::vector<std::string>& pass,
                                                   const std::string& failure);

// The messages of the complete passes of a finished run.
std::vector<std::vector<std::string>> passMessages(const FinishedRun& run);

// The log in a form fit for a failure message.
std::string shown(std::string_view log);

// What every run stopped by its test must show: nothing on standard output, and still running
// when it was stopped.
void expectStoppedWhileRunning(const FinishedRun& finished);

}  // namespace scancommit::testing
