#pragma once

// The little language that tells the fake client what to do. A script is a list of actions
// separated by "|"; each action is a letter, optionally followed by ":" and an argument:
//
//   o:TEXT      write TEXT to standard output
//   e:TEXT      write TEXT to standard error
//   x:N         end now with exit code N (any size; POSIX keeps the low 8 bits)
//   k[:SIG]     kill itself with a signal by name (KILL, TERM, SEGV, ...) or number; KILL when
//               none is given. POSIX only; elsewhere the process is terminated with exit code 1
//   s:MS        sleep MS milliseconds
//   b:N[:PAT]   write N bytes to standard output, repeating PAT (default: all 256 byte values)
//   g:MS[:TEXT] leave a grandchild that keeps both output streams open, sleeps MS milliseconds,
//               writes TEXT to standard output and ends
//   u:PATH      delete the file PATH
//   c:PATH      create the file PATH, empty (an existing one is emptied)
//   ?:PATH      go on only if the file PATH exists; otherwise end now with exit code 0
//   w:PATH      wait until the file PATH exists (a test's signal to go on)
//
// In TEXT, PAT and PATH the escapes \n \t \r \0 \\ \| \: and \xHH stand for the byte they name.
// After the last action the process ends with exit code 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fakegit {

struct Action {
  char kind = 0;
  std::string argument;
};

// The actions in order; nullopt with `error` set when the script cannot be read.
std::optional<std::vector<Action>> parseScript(std::string_view script, std::string& error);

// The name of the environment variable holding the script for this command line (without
// argv[0]): FAKE_GIT_ followed by the first argument in upper case, and for "config" the second
// one too, every character that is no letter or digit turned into "_". Examples: "status" "-s"
// gives FAKE_GIT_STATUS, "config" "user.name" "x" gives FAKE_GIT_CONFIG_USER_NAME, and no
// arguments give FAKE_GIT_NOARGS.
std::string scriptVariable(const std::vector<std::string>& arguments);

// A decimal number; nullopt when the text is not one.
std::optional<std::uint64_t> parseNumber(std::string_view text);

}  // namespace fakegit
