/*
 * Turns a platform's search path into a list of directories and finds the file that a bare name
 * stands for. The two rule builders capture every platform difference as data, so splitSearchPath,
 * matchIn and lookPath read LookupRules and touch the file system only through the caller's probe.
 * lookPath walks the entries in order, asks matchIn for the first accepted candidate in each, and
 * weighs a match found relative to the current directory against the first absolute one by file
 * identity.
 */
#include "executable_lookup.h"

#include <cctype>

#include "text.h"

namespace scancommit {

LookupRules posixLookupRules(std::optional<std::string> path) {
  LookupRules rules;
  rules.style = PathStyle::Posix;
  rules.listSeparator = ':';
  rules.quotedEntries = false;
  rules.skipEmptyEntries = false;
  rules.currentDirectoryFirst = false;
  rules.searchPath = std::move(path);
  rules.searchPathName = "$PATH";
  return rules;
}

LookupRules windowsLookupRules(std::optional<std::string> path, std::optional<std::string> pathext,
                               bool noDefaultCurrentDirectory) {
  LookupRules rules;
  rules.style = PathStyle::Windows;
  rules.listSeparator = ';';
  rules.quotedEntries = true;
  rules.skipEmptyEntries = true;
  rules.currentDirectoryFirst = !noDefaultCurrentDirectory;
  rules.searchPath = std::move(path);
  rules.searchPathName = "%PATH%";
  if (!pathext || pathext->empty()) {
    rules.extensions = {".com", ".exe", ".bat", ".cmd"};
  } else {
    // Each piece becomes lower case with exactly one leading dot supplied if missing: "EXE;.Bat"
    // gives ".exe" and ".bat". The order is kept because matchIn tries extensions in that order.
    for (std::string_view listed : splitAt(*pathext, ';')) {
      if (listed.empty()) {
        continue;
      }
      std::string extension = listed.starts_with('.') ? "" : ".";
      for (char c : listed) {
        // The cast matters where char is signed: tolower is undefined for negative values other
        // than EOF.
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      rules.extensions.push_back(std::move(extension));
    }
  }
  return rules;
}

std::vector<std::string> splitSearchPath(const LookupRules& rules) {
  std::vector<std::string> entries;
  // An absent path differs from an empty one: under POSIX rules an empty value still reaches the
  // last finishEntry and yields ".".
  if (!rules.searchPath) {
    return entries;
  }
  std::string entry;
  bool insideQuotes = false;
  auto finishEntry = [&] {
    if (!entry.empty() || !rules.skipEmptyEntries) {
      // On POSIX an empty entry names the current directory.
      entries.push_back(entry.empty() ? "." : entry);
    }
    entry.clear();
  };
  for (char c : *rules.searchPath) {
    // A quote only toggles the state and is dropped, so "C:\a;b";D:\c splits into C:\a;b and D:\c.
    if (rules.quotedEntries && c == '"') {
      insideQuotes = !insideQuotes;
    } else if (c == rules.listSeparator && !insideQuotes) {
      finishEntry();
    } else {
      entry += c;
    }
  }
  // No separator follows the last entry, so it is finished here.
  finishEntry();
  return entries;
}

namespace {

bool isSlash(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool isAbsolute(PathStyle style, std::string_view directory) {
  if (style == PathStyle::Posix) {
    return directory.starts_with('/');
  }
  // A drive with its root ("C:\", "C:/"), or a network share ("\\server\share").
  if (directory.size() >= 3 && isAsciiLetter(directory[0]) && directory[1] == ':' &&
      isSlash(style, directory[2])) {
    return true;
  }
  // "C:bin" and "\bin" fail both tests, as they depend on the current drive or directory, and
  // count as relative.
  return directory.size() >= 2 && isSlash(style, directory[0]) && isSlash(style, directory[1]);
}

std::string joinPath(PathStyle style, std::string_view directory, std::string_view file) {
  std::string joined(directory);
  if (!joined.empty() && !isSlash(style, joined.back())) {
    joined += style == PathStyle::Windows ? '\\' : '/';
  }
  joined += file;
  return joined;
}

struct Match {
  std::string path;
  FileIdentity identity;
};

// The first candidate in `directory` that the probe accepts.
std::optional<Match> matchIn(std::string_view directory, std::string_view name,
                             const LookupRules& rules, const ExecutableProbe& probe) {
  if (rules.extensions.empty()) {
    std::string path = joinPath(rules.style, directory, name);
    if (auto identity = probe(path)) {
      return Match{std::move(path), *identity};
    }
    return std::nullopt;
  }
  // Extensions are exhausted within one directory before lookPath moves on, so an earlier
  // directory wins over an earlier extension.
  for (const std::string& extension : rules.extensions) {
    std::string path = joinPath(rules.style, directory, std::string(name) + extension);
    if (auto identity = probe(path)) {
      return Match{std::move(path), *identity};
    }
  }
  return std::nullopt;
}

Failure lookupFailure(std::string_view name, std::string_view reason) {
  return Failure{"exec: \"" + std::string(name) + "\": " + std::string(reason)};
}

}  // namespace

LookupResult lookPath(std::string_view name, const LookupRules& rules,
                      const ExecutableProbe& probe) {
  const Failure refusal =
      lookupFailure(name, "cannot run executable found relative to current directory");

  // A match that is not run for where it was found; held until an absolute entry vouches for it.
  std::optional<Match> refused;
  if (rules.currentDirectoryFirst) {
    refused = matchIn(".", name, rules, probe);
  }
  for (const std::string& entry : splitSearchPath(rules)) {
    std::optional<Match> match = matchIn(entry, name, rules, probe);
    if (!match) {
      continue;
    }
    if (!isAbsolute(rules.style, entry)) {
      // Only the first relative match is kept, since that is the one the search order would have
      // picked.
      if (!refused) {
        refused = std::move(match);
      }
      continue;
    }
    // With "." before /usr/bin, a different file of that name in "." makes the lookup fail rather
    // than silently pick the later one. If both paths reach the same file, the absolute path is
    // returned.
    if (refused && refused->identity != match->identity) {
      return {{}, refusal};
    }
    return {std::move(match->path), std::nullopt};
  }
  if (refused) {
    return {{}, refusal};
  }
  return {{}, lookupFailure(name, "executable file not found in " + rules.searchPathName)};
}

}  // namespace scancommit
