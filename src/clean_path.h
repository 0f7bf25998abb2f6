#pragma once

#include <string>
#include <string_view>

namespace scancommit {

// Lexical cleaning of a '/'-separated path, without looking at the file system: repeated
// separators collapse, "." elements go, ".." removes the element before it (and is dropped at
// the root, kept at the start of a relative path), no trailing '/' except for the root itself,
// and an empty result is ".". Drive letters and shares are ordinary elements.
std::string cleanPath(std::string_view path);

}  // namespace scancommit
