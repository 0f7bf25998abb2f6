/*
 * The constructor compiles the pattern into a set of 256 byte flags, and find scans the text
 * against that set alone. A refused pattern leaves the set empty, so find then runs to the end and
 * returns an empty view.
 */
#include "run_pattern.h"

namespace scancommit {

namespace {

// Fills `members` from a class body such as "a-zA-Z"; false when the body is not understood.
bool addClassBody(std::string_view body, std::bitset<256>& members) {
  if (body.empty()) {
    return false;
  }
  for (std::size_t i = 0; i < body.size();) {
    const auto first = static_cast<unsigned char>(body[i]);
    if (first == '\\' || first == '[' || first == ']' || first == '^') {
      return false;
    }
    // A '-' makes a range only between two bytes: "a-z" sets 26 members, while in "a-" or "-a" it
    // is a plain member.
    if (i + 2 < body.size() && body[i + 1] == '-') {
      const auto last = static_cast<unsigned char>(body[i + 2]);
      if (last < first) {
        return false;
      }
      // The counter is wider than a byte, because an unsigned char could never exceed a last of
      // 255.
      for (unsigned c = first; c <= last; ++c) {
        members.set(c);
      }
      i += 3;
    } else {
      members.set(first);
      ++i;
    }
  }
  return true;
}

}  // namespace

RunPattern::RunPattern(std::string_view pattern) {
  if (!pattern.ends_with('+')) {
    return;
  }
  const std::string_view atom = pattern.substr(0, pattern.size() - 1);
  std::bitset<256> members;
  if (atom == "\\d") {
    for (char c = '0'; c <= '9'; ++c) {
      members.set(static_cast<unsigned char>(c));
    }
  } else if (atom.size() >= 2 && atom.front() == '[' && atom.back() == ']') {
    if (!addClassBody(atom.substr(1, atom.size() - 2), members)) {
      return;
    }
  } else {
    return;
  }
  // Stored only once the whole pattern is accepted, so a body refused halfway, such as "a-z^",
  // leaves no partial set.
  members_ = members;
}

std::string_view RunPattern::find(std::string_view text) const {
  std::size_t start = 0;
  while (start < text.size() && !has(text[start])) {
    ++start;
  }
  std::size_t end = start;
  while (end < text.size() && has(text[end])) {
    ++end;
  }
  return text.substr(start, end - start);
}

}  // namespace scancommit
