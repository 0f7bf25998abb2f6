/*
 * Both functions look only at a path's first two characters, one for slashes, the other for
 * backslashes.
 */
#include "windows_working_directory.h"

#include <algorithm>

namespace scancommit {

std::string nativeWorkingDirectory(std::string_view root) {
  std::string native(root);
  if (native.starts_with("//"))
    std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

bool commandInterpreterRefuses(std::wstring_view directory) {
  return directory.starts_with(L"\\\\");
}

}  // namespace scancommit
