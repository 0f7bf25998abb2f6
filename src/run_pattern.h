#pragma once

#include <bitset>
#include <string_view>

namespace scancommit {

// A compiled pattern of the form "X+", where X is "\d" (the ASCII digits) or a bracket class of
// single bytes and ranges such as "[a-zA-Z]". For such a pattern the leftmost match is the first
// maximal run of bytes from the class, so a direct scan finds it in linear time with no recursion,
// whatever the length of the text.
class RunPattern {
 public:
  // Patterns outside that form match nothing.
  explicit RunPattern(std::string_view pattern);

  // The leftmost match in `text`, or an empty text when there is none.
  std::string_view find(std::string_view text) const;

 private:
  bool has(char c) const { return members_.test(static_cast<unsigned char>(c)); }
  std::bitset<256> members_;
};

}  // namespace scancommit
