#pragma once

// Test names carry case values; CTest copes only with plain characters in them, so everything
// else is shown as %HH.

#include <cstdio>
#include <string>
#include <string_view>

namespace scancommit::testing {

inline std::string testNameText(std::string_view text, std::size_t limit = 40) {
  std::string shown;
  for (char c : text.substr(0, limit)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '.' || byte == '/' || byte == ':' || byte == '_' ||
        byte == '-') {
      shown += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace scancommit::testing
