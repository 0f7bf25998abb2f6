#pragma once

// Locating an executable by name on the search path. The algorithm is the same everywhere; the
// platform supplies its rules and a file probe, so both rule sets are testable on any host.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"

namespace scancommit {

// Tells whether two paths name the same file (device and inode, or volume and file id).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t fileHigh = 0;  // the upper half of a 128-bit file id (Windows); 0 elsewhere
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class PathStyle { Posix, Windows };

struct LookupRules {
  PathStyle style = PathStyle::Posix;
  char listSeparator = ':';
  bool quotedEntries = false;     // entries split outside double quotes, the quotes removed
  bool skipEmptyEntries = false;  // otherwise an empty entry names the current directory
  bool currentDirectoryFirst = false;
  std::vector<std::string> extensions;    // tried in order; empty means the bare name alone
  std::optional<std::string> searchPath;  // the PATH value; absent means no entries
  std::string searchPathName = "$PATH";   // how failure texts name the search path
};

// POSIX: ':'-separated, an empty entry is the current directory, the bare name only.
LookupRules posixLookupRules(std::optional<std::string> path);

// Windows: ';'-separated outside quotes, empty entries skipped, PATHEXT extensions (lower case;
// ".com;.exe;.bat;.cmd" when unset or empty), the current directory first unless
// NoDefaultCurrentDirectoryInExePath is present.
LookupRules windowsLookupRules(std::optional<std::string> path, std::optional<std::string> pathext,
                               bool noDefaultCurrentDirectory);

// Splits a search path by the rules' separator and quoting.
std::vector<std::string> splitSearchPath(const LookupRules& rules);

using ExecutableProbe = std::function<std::optional<FileIdentity>(const std::string& path)>;

struct LookupResult {
  std::string path;  // the file to run, when there is no failure
  std::optional<Failure> failure;
};

// Finds `name` by the rules. A match in the current directory or through a relative entry is
// never run: it is held as refused, and the lookup fails with the refusal text unless the first
// match through an absolute entry is that very file.
LookupResult lookPath(std::string_view name, const LookupRules& rules,
                      const ExecutableProbe& probe);

}  // namespace scancommit
