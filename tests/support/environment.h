#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scancommit::testing {

// The environment handed to a child, exactly: nothing is inherited unless copied in.
class Environment {
 public:
  Environment() = default;
  // A copy of this process's own environment.
  static Environment inherited();

  Environment& set(std::string name, std::string value);
  Environment& unset(std::string_view name);
  std::optional<std::string> get(std::string_view name) const;

  const std::vector<std::pair<std::string, std::string>>& variables() const { return variables_; }

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

}  // namespace scancommit::testing
