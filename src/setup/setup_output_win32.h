#pragma once

// What the set-up tells the person who runs it: results on standard output, failures and warnings
// on standard error, each of those a line that begins with the program's name. Win32 only.

#include <optional>
#include <string>

namespace scancommit::win32 {

// Why the set-up stops: its exit code and what it says.
struct SetupFailure {
  int status;
  std::string message;
};

// The outcome of one step of a verb: nullopt when it is done.
using StepFailure = std::optional<SetupFailure>;

// Writes `text` to standard output as it stands.
void print(const std::string& text);

// Writes "scancommit-setup: MESSAGE" to standard error and returns `status`, the exit code it
// means.
int fail(int status, const std::string& message);

// fail() with the failure's exit code and message.
int fail(const SetupFailure& failure);

// Writes "scancommit-setup: warning: MESSAGE" to standard error.
void warn(const std::string& message);

}  // namespace scancommit::win32
