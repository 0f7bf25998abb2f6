#pragma once

#include <string>

namespace scancommit {

// An operation that can fail returns its result beside an optional Failure; nothing is thrown.
// The console log shows a failure by its message text alone.
struct Failure {
  std::string message;

  friend bool operator==(const Failure&, const Failure&) = default;
};

}  // namespace scancommit
