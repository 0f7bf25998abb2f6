#pragma once

// The few operating-system services the fake client needs; system_posix.cpp and
// system_win32.cpp implement them. Texts are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fakegit::sys {

enum class Stream { Output, Error };

// The command line, argv[0] included.
std::vector<std::string> arguments(int argc, char** argv);
std::optional<std::string> environmentVariable(const std::string& name);

// Writes everything at once, unbuffered; errors are ignored.
void write(Stream stream, std::string_view bytes);
void sleepMilliseconds(std::uint64_t milliseconds);
[[noreturn]] void exitWith(std::uint64_t code);
// Ends the process by the named signal; false when there is no such signal.
bool killSelf(const std::string& signal);

std::string currentDirectory();
// Whether reading standard input would give end of input at once: eof, data, pending (nothing
// to read yet), closed (no standard input) or error.
std::string standardInputState();
// Comma-separated descriptors above 2 that are open; "n/a" where that cannot be told.
std::string openDescriptors();
// Comma-separated signal numbers that are ignored, and that are blocked; empty where none.
std::string ignoredSignals();
std::string blockedSignals();

bool appendToFile(const std::string& path, std::string_view bytes);
bool removeFile(const std::string& path);
bool createFile(const std::string& path);
bool fileExists(const std::string& path);

// Starts a process that inherits both output streams, waits, writes `text` to standard output and
// ends, so that whoever reads our output sees its end only then.
bool startLingeringChild(std::uint64_t milliseconds, const std::string& text);
// Where a lingering child is a new process (not a fork), its entry: returns true after doing the
// lingering when this process is one.
bool runAsLingeringChild(const std::vector<std::string>& arguments);

}  // namespace fakegit::sys
