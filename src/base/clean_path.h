#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scancommit {

// How the system writes paths: the separator that the normalisation of ROOT turns into '/', and
// whether a path can begin with a volume (a drive, a network share, a device path) that cleaning
// must keep apart. The platform picks one set; both are plain text rules, testable on any host.
struct PathRules {
  char separator = '/';
  bool volumes = false;
};

// POSIX: '/' and no volumes.
PathRules posixPathRules();

// Windows: '\\', and drives, shares and device paths are volumes.
PathRules windowsPathRules();

// Lexical cleaning of a '/'-separated path, without looking at the file system: repeated
// separators collapse, "." elements go, ".." removes the element before it (and is dropped at
// the root, kept at the start of a relative path), no trailing '/' except for the root itself,
// and an empty result is ".". Drive letters and shares are ordinary elements.
std::string cleanPath(std::string_view path);

// The length of the volume at the start of a '/'-separated Windows path, 0 when there is none:
//   "C:"                  a drive; what follows is rooted ("C:/x") or relative to the drive's
//                         current directory ("C:x")
//   "//server/share"      a network share
//   "//?/C:", "//./C:"    a device path and its device; "//?/UNC/server/share" for a share
// The volume ends where its last element ends, so what follows it is empty or begins with '/'.
std::size_t windowsVolumeLength(std::string_view path);

// Cleaning that keeps a Windows volume: the volume is kept as it is written and only the rest is
// cleaned, so ".." never climbs above the volume's root and a drive's root stays "C:/" (plain
// cleaning would turn it into "C:", the drive's current directory). A device path that names only
// a drive ("//?/C:") gets the drive's root ("//?/C:/"): the device itself is no directory. A path
// without a volume is cleaned as cleanPath does, and stays without one: when cleaning brings an
// element that reads as a drive to the front ("x/../a:." or "./C:/x"), "./" is kept before it
// ("./a:.", "./C:/x").
std::string cleanVolumePath(std::string_view path);

// The cleaning that `rules` ask for: cleanVolumePath where paths have volumes, cleanPath elsewhere.
std::string cleanPath(std::string_view path, const PathRules& rules);

}  // namespace scancommit
