#pragma once

// The first run of characters of one class in a text: all that the interval parser asks of its
// value and unit patterns. A single forward scan, linear in the length of the text and without
// recursion, however long the run.

#include <string_view>

namespace scancommit {

class CharacterRun {
 public:
  using Membership = bool (*)(char);

  explicit CharacterRun(Membership isMember) : isMember_(isMember) {}

  // The first maximal run of members in `text`, or an empty text when it holds none.
  std::string_view find(std::string_view text) const {
    std::size_t start = 0;
    while (start < text.size() && !isMember_(text[start])) {
      ++start;
    }
    std::size_t end = start;
    while (end < text.size() && isMember_(text[end])) {
      ++end;
    }
    return text.substr(start, end - start);
  }

 private:
  Membership isMember_;
};

}  // namespace scancommit
