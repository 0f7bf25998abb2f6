#pragma once

// Command lines for Windows programs. A Windows child gets one command line, not a list of
// arguments, and parses it itself; these rules build a line that the usual parser (the C
// runtime's, CommandLineToArgvW) and the command interpreter give back as the intended items.
// Plain text: every character that matters is ASCII, so quoting UTF-8 and converting the result
// to UTF-16 gives the same line as quoting UTF-16.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scancommit {

// Quotes one command-line item so that the usual parser gives it back unchanged: no quotes when
// it needs none, otherwise enclosed in double quotes with each quote escaped and the backslashes
// before a quote doubled.
std::string quoteWindowsArgument(std::string_view item);

// The command line for `items` (items[0] is the program name): the quoted items joined by single
// blanks. The program name is only enclosed in quotes when it holds a blank or tab, since the
// parser reads the first item up to the closing quote without any escapes.
std::string windowsCommandLine(const std::vector<std::string>& items);

// The arguments that the usual parser reads from `arguments`, a command line's part after the
// program name: blanks and tabs separate them outside quotes; 2n backslashes before a quote stand
// for n backslashes and the quote opens or closes quoting, 2n+1 for n backslashes and a literal
// quote; inside quotes, "" is a literal quote. The reverse of quoting the items one by one.
std::vector<std::string> splitWindowsArguments(std::string_view arguments);

// Whether `path` ends in .bat or .cmd, in any case: such a file is run by the command interpreter.
bool isBatchFile(std::string_view path);

// The command line that makes the command interpreter run the batch file `batchPath` itself, and
// no other file of the same name, with items[1..] as its arguments:
//   cmd.exe /d /v:off /s /c ""C:\dir\git.bat" status -s"
// /s makes the interpreter strip exactly the outer pair of quotes, so the path stays quoted and is
// never looked up by name. nullopt when an argument holds a character that the interpreter would
// expand or act on even inside quotes (%, ", CR, LF, NUL): such an argument cannot be passed.
std::optional<std::string> batchCommandLine(std::string_view batchPath,
                                            const std::vector<std::string>& items);

}  // namespace scancommit
