/*
 * Turns the fake client's record file into Invocation values and renders one of them as command
 * line text. readRecords loads the whole file, cuts it at line ends, each line at tabs and each
 * field at its first '=', then unescapes the value. Input that breaks this form throws, so a test
 * cannot go on with half a record.
 */
#include "records.h"

#include <stdexcept>

#include "record_format.h"
#include "temp_dir.h"

namespace scancommit::testing {

std::vector<Invocation> readRecords(const std::filesystem::path& file) {
  std::vector<Invocation> invocations;
  std::string text = readFile(file);
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    auto lineEnd = text.find('\n', lineStart);
    // A record counts only once its newline is there; a tail without one is an error, not a
    // shorter record.
    if (lineEnd == std::string::npos)
      throw std::runtime_error("unfinished record line");
    std::string_view line(text.data() + lineStart, lineEnd - lineStart);
    Invocation invocation;
    std::size_t fieldStart = 0;
    // With <= an empty line or a trailing tab still yields one empty field, which has no '=' and
    // throws.
    while (fieldStart <= line.size()) {
      auto fieldEnd = line.find('\t', fieldStart);
      if (fieldEnd == std::string_view::npos)
        fieldEnd = line.size();
      auto field = line.substr(fieldStart, fieldEnd - fieldStart);
      auto equals = field.find('=');
      if (equals == std::string_view::npos)
        throw std::runtime_error("bad record field");
      auto name = field.substr(0, equals);
      // Only the first '=' separates: "arg=a=b" gives the value "a=b".
      auto value = fakegit::record::unescape(field.substr(equals + 1));
      if (name == "cwd") {
        invocation.cwd = value;
      } else if (name == "stdin") {
        invocation.stdinState = value;
      } else if (name == "fds") {
        invocation.descriptors = value;
      } else if (name == "ignored") {
        invocation.ignoredSignals = value;
      } else if (name == "blocked") {
        invocation.blockedSignals = value;
      } else if (name == "arg") {
        invocation.arguments.push_back(value);
      }
      fieldStart = fieldEnd + 1;
    }
    invocations.push_back(std::move(invocation));
    lineStart = lineEnd + 1;
  }
  return invocations;
}

std::string commandLine(const Invocation& invocation) {
  std::string line;
  for (std::size_t i = 1; i < invocation.arguments.size(); ++i) {
    if (i > 1)
      line += ' ';
    line += invocation.arguments[i];
  }
  return line;
}

}  // namespace scancommit::testing
