#include "unmerged_path.h"

#include <array>

namespace scancommit {

namespace {

// The two status letters of every combination that leaves a path unmerged.
constexpr std::array<std::string_view, 7> kUnmergedCodes = {"DD", "AU", "UD", "UA",
                                                            "DU", "AA", "UU"};

// The line without terminal control sequences (ESC '[', parameters, one final byte). With
// color.status=always Git colours the status letters even into a pipe; a path never holds a raw
// escape character, since Git quotes it then.
std::string withoutControlSequences(std::string_view line) {
  std::string plain;
  plain.reserve(line.size());
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
      at += 2;
      while (at < line.size() && !(line[at] >= '@' && line[at] <= '~')) {
        ++at;
      }
      ++at;  // the final byte
      continue;
    }
    plain += line[at];
    ++at;
  }
  return plain;
}

std::optional<std::string> unmergedPathOfPlainLine(std::string_view line) {
  if (line.ends_with('\r')) {
    line.remove_suffix(1);
  }
  if (line.size() < 4 || line[2] != ' ') {
    return std::nullopt;
  }
  const std::string_view code = line.substr(0, 2);
  for (const std::string_view unmerged : kUnmergedCodes) {
    if (code == unmerged) {
      return std::string(line.substr(3));
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> unmergedPathOfLine(std::string_view line) {
  if (line.find('\x1b') != std::string_view::npos) {
    return unmergedPathOfPlainLine(withoutControlSequences(line));
  }
  return unmergedPathOfPlainLine(line);
}

std::optional<std::string> firstUnmergedPath(const CapturedText& status) {
  // The capture is a list of chunks; a line that crosses from one chunk into the next is put
  // together in `carried` before it is looked at.
  std::string carried;
  for (const CaptureChunk& chunk : status.chunks()) {
    std::string_view rest = chunk;
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      std::optional<std::string> path;
      if (carried.empty()) {
        path = unmergedPathOfLine(rest.substr(0, end));
      } else {
        carried += rest.substr(0, end);
        path = unmergedPathOfLine(carried);
        carried.clear();
      }
      if (path) {
        return path;
      }
      rest.remove_prefix(end + 1);
    }
    carried += rest;
  }
  return unmergedPathOfLine(carried);
}

}  // namespace scancommit
