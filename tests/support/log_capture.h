#pragma once

// Captures the console log's entries for the length of a scope. Entries carry no header unless
// the test sets one.

#include <string>
#include <vector>

#include "console_log.h"

namespace scancommit::testing {

class LogCapture {
 public:
  LogCapture() {
    entries().clear();
    consoleLog.setSink(&capture);
  }
  ~LogCapture() { consoleLog.setSink(&platform::writeStandardError); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static std::vector<std::string>& entries() {
    static std::vector<std::string> captured;
    return captured;
  }

 private:
  static bool capture(std::span<const std::string_view> pieces) {
    std::string entry;
    for (std::string_view piece : pieces) {
      entry += piece;
    }
    entries().push_back(std::move(entry));
    return true;
  }
};

}  // namespace scancommit::testing
