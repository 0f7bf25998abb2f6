/*
 * Splits the path at each '/', keeps the surviving elements on a stack of views into the caller's
 * text, and joins them at the end. For a/../../b it pushes a, pops it, pushes a fixed "..", then
 * pushes b, which gives ../b.
 */
#include "clean_path.h"

#include <vector>

namespace scancommit {

std::string cleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> elements;
  // ".." elements at the start of a relative path that nothing can remove.
  std::size_t fixedParents = 0;

  std::size_t position = 0;
  while (position < path.size()) {
    std::size_t end = path.find('/', position);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view element = path.substr(position, end - position);
    position = end + 1;

    if (element.empty() || element == ".") {
      continue;
    }
    if (element == "..") {
      // Only elements above the fixed ".." ones can be popped, so ../.. stays whole instead of
      // cancelling itself out.
      if (elements.size() > fixedParents) {
        elements.pop_back();
      } else if (!rooted) {
        elements.push_back(element);
        ++fixedParents;
      }
      continue;
    }
    elements.push_back(element);
  }

  if (elements.empty()) {
    return rooted ? "/" : ".";
  }
  std::string cleaned;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (rooted || i > 0) {
      cleaned += '/';
    }
    cleaned += elements[i];
  }
  return cleaned;
}

}  // namespace scancommit
