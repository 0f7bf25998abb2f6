/*
 * Keeps environment variables as an ordered list of name and value pairs, filled from the
 * process's own block or one by one through set(). Names are compared byte for byte, on Windows
 * too.
 */
#include "environment.h"

#include <algorithm>

#ifdef _WIN32
#include <cstdlib>
#else
extern char** environ;
#endif

namespace scancommit::testing {

Environment Environment::inherited() {
  Environment environment;
#ifdef _WIN32
  char** entries = _environ;
#else
  char** entries = environ;
#endif
  for (char** entry = entries; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    // Searching from index 1 keeps a leading '=' in the name: "=C:=C:\work" splits into "=C:" and
    // "C:\work". An entry with no later '=' is dropped.
    auto equals = text.find('=', 1);  // Windows has names like "=C:"
    if (equals == std::string_view::npos)
      continue;
    environment.variables_.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  return environment;
}

Environment& Environment::set(std::string name, std::string value) {
  for (auto& [key, current] : variables_) {
    if (key == name) {
      current = std::move(value);
      return *this;
    }
  }
  variables_.emplace_back(std::move(name), std::move(value));
  return *this;
}

Environment& Environment::unset(std::string_view name) {
  std::erase_if(variables_, [&](const auto& variable) { return variable.first == name; });
  return *this;
}

std::optional<std::string> Environment::get(std::string_view name) const {
  for (const auto& [key, value] : variables_) {
    if (key == name)
      return value;
  }
  return std::nullopt;
}

}  // namespace scancommit::testing
