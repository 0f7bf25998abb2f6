#pragma once

// One line of the fake client's record file per invocation. Fields are separated by tabs; each
// field is `name=value` with the value escaped so that it holds no tab and no line break:
//
//   cwd=<dir>  stdin=<state>  fds=<list>  ignored=<list>  blocked=<list>  arg=<argv[0]>  arg=...
//
// stdin is one of eof, data, pending, closed, error; fds lists the open descriptors above 2
// (comma-separated, empty when there are none, "n/a" where the system has no such notion);
// ignored and blocked list the signal numbers whose disposition is "ignore" and which are blocked.
// Every argument, argv[0] included, is its own `arg=` field, in order.

#include <string>
#include <string_view>

namespace fakegit::record {

inline std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

inline std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += text[i];
    }
  }
  return out;
}

inline void appendField(std::string& line, std::string_view name, std::string_view value) {
  if (!line.empty())
    line += '\t';
  line += name;
  line += '=';
  line += escape(value);
}

}  // namespace fakegit::record
