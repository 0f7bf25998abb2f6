#pragma once

// Paths as the system resolves them: a path's full form, and the folder of this program. Win32
// only.

#include <optional>
#include <string>

namespace scancommit::win32 {

// The full form of a path, resolved against the program's own current directory; nullopt with the
// last error set when the system cannot resolve it.
std::optional<std::wstring> fullPath(const std::wstring& path);

// The final path of the file or folder `path` as the system reports it from a handle on it: its
// long names, links and junctions followed, in the form "\\?\C:\..." or "\\?\UNC\...";
// nullopt with the last error set when it cannot be opened or the system cannot tell.
std::optional<std::wstring> finalPath(const std::wstring& path);

// The folder of this program's executable, without a trailing separator; nullopt with the last
// error set when the system cannot tell.
std::optional<std::wstring> ownProgramFolder();

}  // namespace scancommit::win32
