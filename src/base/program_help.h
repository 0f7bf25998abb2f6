#pragma once

// How a person asks a program of this project for its usage or its version, by the conventions
// Windows users and others follow, and the version the project's build gives every program.

#include <string>
#include <string_view>
#include <vector>

namespace scancommit {

// Whether `argument` asks for a usage: "/?", "-h" or "--help". None of them can be a repository
// by mistake: "?" has no place in a Windows path, and a folder named "-h" is written .\-h.
bool isHelpFlag(std::string_view argument);

// Whether `arguments`, those after the program's name, ask for the program's usage: a help flag,
// or "help", as the only argument.
bool asksForHelp(const std::vector<std::string>& arguments);

// Whether `arguments` ask for the program's version: "--version" as the only argument.
bool asksForVersion(const std::vector<std::string>& arguments);

// The project's version, as its build names it ("0.1.0").
std::string_view programVersion();

// What --version prints for the program `program`: its name and the version, on one line.
std::string versionLine(std::string_view program);

}  // namespace scancommit
