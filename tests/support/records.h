#pragma once

// Reading what the fake Git client recorded about its invocations (format in record_format.h).

#include <filesystem>
#include <string>
#include <vector>

namespace scancommit::testing {

struct Invocation {
  std::string cwd;
  std::string stdinState;   // eof, data, pending, closed, error
  std::string descriptors;  // open descriptors above 2, comma-separated
  std::string ignoredSignals;
  std::string blockedSignals;
  std::vector<std::string> arguments;  // argv[0] included
};

// One element per recorded invocation, in order; empty when the file does not exist.
std::vector<Invocation> readRecords(const std::filesystem::path& file);

// The arguments without argv[0], joined by single blanks: "status -s".
std::string commandLine(const Invocation& invocation);

}  // namespace scancommit::testing
