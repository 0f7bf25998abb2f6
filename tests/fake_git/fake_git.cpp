// The fake Git client. See script.h for what its environment can tell it to do and
// record_format.h for what it records.

#include <string>
#include <vector>

#include "record_format.h"
#include "script.h"
#include "system.h"

namespace {

using namespace fakegit;

// Does nothing when FAKE_GIT_RECORD is unset or empty. Otherwise the whole line is built first and
// handed over in one call.
void recordInvocation(const std::vector<std::string>& arguments) {
  auto file = sys::environmentVariable("FAKE_GIT_RECORD");
  if (!file || file->empty())
    return;
  // Probe everything before opening the record file, which would show among the descriptors.
  std::string line;
  record::appendField(line, "cwd", sys::currentDirectory());
  record::appendField(line, "stdin", sys::standardInputState());
  record::appendField(line, "fds", sys::openDescriptors());
  record::appendField(line, "ignored", sys::ignoredSignals());
  record::appendField(line, "blocked", sys::blockedSignals());
  for (const auto& argument : arguments)
    record::appendField(line, "arg", argument);
  // The escaped values hold no line break, so this one alone ends the record.
  line += '\n';
  sys::appendToFile(*file, line);
}

// For faults in the script or in carrying it out; the prefix and code 97 help a test tell them
// from what a script asked for.
[[noreturn]] void fail(const std::string& message) {
  sys::write(sys::Stream::Error, "fake git: " + message + "\n");
  sys::exitWith(97);
}

void writePattern(std::uint64_t count, const std::string& pattern) {
  std::string unit = pattern;
  // An empty unit would keep the loop below from ever filling the block.
  if (unit.empty()) {
    for (int i = 0; i < 256; ++i)
      unit += static_cast<char>(i);
  }
  std::string block;
  // Only whole units are added, so the pattern runs on unbroken from one block to the next. With
  // "abc" the block ends at 65538 bytes, and a count of 70000 is written as 65538 and then 4462
  // bytes.
  while (block.size() < 65536)
    block += unit;
  block.resize(block.size() - block.size() % unit.size());
  while (count > 0) {
    auto n = count < block.size() ? count : block.size();
    sys::write(sys::Stream::Output, std::string_view(block).substr(0, n));
    count -= n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto arguments = sys::arguments(argc, argv);
  // Comes before the recording, so that a lingering child started as a new process leaves no
  // record line of its own.
  if (sys::runAsLingeringChild(arguments))
    return 0;
  recordInvocation(arguments);

  // Drops argv[0]; the test for an empty list keeps the start from passing the end.
  std::vector<std::string> gitArguments(arguments.begin() + (arguments.empty() ? 0 : 1),
                                        arguments.end());
  auto variable = scriptVariable(gitArguments);
  auto script = sys::environmentVariable(variable);
  if (!script)
    return 0;
  std::string error;
  // The whole script is read before the first action runs, so a mistake near its end leaves no
  // half-done work.
  auto actions = parseScript(*script, error);
  if (!actions)
    fail(variable + ": " + error);

  for (const auto& action : *actions) {
    const std::string& argument = action.argument;
    // Only the first colon divides: "5:a:b" gives 5 and "a:b". Without a colon the whole argument
    // is tried as the number, and text that is none gives 0, which the actions taking text ignore.
    auto colon = argument.find(':');
    auto number = parseNumber(std::string_view(argument).substr(0, colon)).value_or(0);
    std::string rest = colon == std::string::npos ? std::string() : argument.substr(colon + 1);
    switch (action.kind) {
      case 'o':
        sys::write(sys::Stream::Output, argument);
        break;
      case 'e':
        sys::write(sys::Stream::Error, argument);
        break;
      case 'x':
        sys::exitWith(number);
      case 'k':
        // Comes back only when the signal is unknown.
        if (!sys::killSelf(argument.empty() ? "KILL" : argument))
          fail("no signal " + argument);
        break;
      case 's':
        sys::sleepMilliseconds(number);
        break;
      case 'b':
        writePattern(number, rest);
        break;
      case 'g':
        if (!sys::startLingeringChild(number, rest))
          fail("cannot start a lingering child");
        break;
      case 'u':
        if (!sys::removeFile(argument))
          fail("cannot remove " + argument);
        break;
      case 'c':
        if (!sys::createFile(argument))
          fail("cannot create " + argument);
        break;
      case '?':
        if (!sys::fileExists(argument))
          sys::exitWith(0);
        break;
      case 'w':
        // Has no time limit: the process stays until the file appears or something ends it.
        while (!sys::fileExists(argument))
          sys::sleepMilliseconds(10);
        break;
    }
  }
  return 0;
}
