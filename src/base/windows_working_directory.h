#pragma once

// The working directory of a Windows child, as text: the form of ROOT that the system is given,
// and the directories where the command interpreter cannot run a batch file. Plain text, so that
// the rules are testable on any host.

#include <string>
#include <string_view>

namespace scancommit {

// ROOT in the form the system must be given. ROOT holds '/' for every separator (as the log shows
// it), which the system reads as its own separator, except in a device path: "\\?\C:\dir." is
// taken literally only when written with backslashes, while "//?/C:/dir." is normalised like any
// other path (a trailing dot or blank of a name dropped) and would name another folder. A path
// that begins with two separators (a device path or a share) therefore gets backslashes
// throughout; any other path is left to the system as it is.
std::string nativeWorkingDirectory(std::string_view root);

// Whether the command interpreter refuses `directory` (the full path that the system resolves it
// to) as its current directory: every path that begins with two backslashes, be it a share
// ("\\server\share"), a device path ("\\?\", "\\.\") or a share through one ("\\?\UNC\"). There
// it would say so on the batch file's output and run the batch file in the system folder instead.
bool commandInterpreterRefuses(std::wstring_view directory);

}  // namespace scancommit
