/*
 * Turns a script text into checked actions and works out which environment variable holds it.
 * parseScript cuts the text while the escapes are still in place and decodes each piece
 * afterwards, so an escaped bar ends up as plain text in an argument. Numbers are checked here but
 * kept as text; whoever runs the actions reads them again with parseNumber.
 */
#include "script.h"

namespace fakegit {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        // Both digits must lie within the text. For \x41 this gives 4 * 16 + 1 = 65, the letter A,
        // and the index moves past the digits.
        if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
          out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
          i += 2;
        } else {
          // Without two hex digits the escape stays as written, and the next rounds copy what
          // follows it.
          out += "\\x";
        }
        break;
      default:  // \\, \|, \: and anything else stand for the character itself
        out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<std::uint64_t> parseNumber(std::string_view text) {
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the sum below
  // cannot overflow.
  if (text.empty() || text.size() > 19)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<std::vector<Action>> parseScript(std::string_view script, std::string& error) {
  // Split at every "|" that no backslash escapes; the pieces keep their escapes.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // Runs one step past the last character so that the final piece, which no bar ends, is added
  // too.
  for (std::size_t i = 0; i <= script.size(); ++i) {
    if (i == script.size() || script[i] == '|') {
      pieces.push_back(script.substr(start, i - start));
      start = i + 1;
    } else if (script[i] == '\\') {
      // Steps over the escaped character: in `a\|b` the bar does not cut, but in `a\\|b` the
      // second backslash is the escaped one and the bar does.
      ++i;
    }
  }
  std::vector<Action> actions;
  for (std::string_view piece : pieces) {
    // A doubled or trailing bar adds no action.
    if (piece.empty())
      continue;
    if (piece.size() > 1 && piece[1] != ':') {
      error = "action without \":\": " + std::string(piece);
      return std::nullopt;
    }
    Action action{piece[0], piece.size() > 1 ? unescape(piece.substr(2)) : std::string()};
    switch (action.kind) {
      case 'o':
      case 'e':
      case 'k':
      case 'u':
      case 'c':
      case '?':
      case 'w':
        break;
      case 'x':
      case 's':
      case 'b':
      case 'g': {
        std::string_view number = action.argument;
        if (action.kind == 'b' || action.kind == 'g')
          number = number.substr(0, number.find(':'));
        // Only b and g may carry text after the number: "b:5:ab" passes, "x:5:ab" does not. A
        // missing number fails as well, since parseNumber refuses empty text.
        if (!parseNumber(number)) {
          error = "bad number in action: " + std::string(piece);
          return std::nullopt;
        }
        break;
      }
      default:
        error = "unknown action: " + std::string(piece);
        return std::nullopt;
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

std::string scriptVariable(const std::vector<std::string>& arguments) {
  // Works byte by byte and independently of the locale, so a character of two UTF-8 bytes becomes
  // two underscores.
  auto upper = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c >= 'a' && c <= 'z') {
        out += static_cast<char>(c - 'a' + 'A');
      } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        out += c;
      } else {
        out += '_';
      }
    }
    return out;
  };
  if (arguments.empty())
    return "FAKE_GIT_NOARGS";
  std::string name = "FAKE_GIT_";
  name += upper(arguments[0]);
  // Without a second argument the name stays FAKE_GIT_CONFIG.
  if (arguments[0] == "config" && arguments.size() > 1) {
    name += '_';
    name += upper(arguments[1]);
  }
  return name;
}

}  // namespace fakegit
