#include "setup_output_win32.h"

#include <windows.h>

#include <array>
#include <string_view>

#include "platform.h"
#include "setup_command.h"
#include "standard_stream_win32.h"

namespace scancommit::win32 {

void print(const std::string& text) {
  // On a console as UTF-16, so that every character of a path shows; elsewhere byte for byte.
  writeStandardStream(GetStdHandle(STD_OUTPUT_HANDLE), text);
}

int fail(int status, const std::string& message) {
  const std::string line = "scancommit-setup: " + message + "\n";
  const std::array<std::string_view, 1> pieces = {line};
  platform::writeStandardError(pieces);
  return status;
}

int fail(const SetupFailure& failure) {
  return fail(failure.status, failure.message);
}

void warn(const std::string& message) {
  fail(kSetupDone, "warning: " + message);
}

}  // namespace scancommit::win32
