#include "windows_command_line.h"

#include <algorithm>

#include "text.h"

namespace scancommit {

namespace {

bool needsQuotes(std::string_view item, std::string_view specialCharacters) {
  return item.empty() || item.find_first_of(specialCharacters) != std::string_view::npos;
}

// The characters that end an unquoted item for the command-line parser.
constexpr std::string_view kBlanksAndQuote = " \t\n\v\"";

// Quotes `item` by the parser's rules: 2n backslashes before a quote stand for n backslashes,
// 2n+1 backslashes and a quote for n backslashes and a literal quote; other backslashes are
// literal.
std::string quoted(std::string_view item) {
  std::string result = "\"";
  std::size_t backslashes = 0;
  for (const char character : item) {
    if (character == '\\') {
      ++backslashes;
      continue;
    }
    if (character == '"') {
      result.append(2 * backslashes + 1, '\\');
    } else {
      result.append(backslashes, '\\');
    }
    backslashes = 0;
    result.push_back(character);
  }
  // The closing quote follows: the backslashes before it are doubled so that they stay literal.
  result.append(2 * backslashes, '\\');
  result.push_back('"');
  return result;
}

}  // namespace

std::string quoteWindowsArgument(std::string_view item) {
  if (!needsQuotes(item, kBlanksAndQuote)) {
    return std::string(item);
  }
  return quoted(item);
}

std::string windowsCommandLine(const std::vector<std::string>& items) {
  std::string line;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) {
      line.push_back(' ');
      line += quoteWindowsArgument(items[index]);
    } else if (needsQuotes(items[0], " \t")) {
      // The program name is read up to the next quote with no escapes at all.
      line += '"' + items[0] + '"';
    } else {
      line += items[0];
    }
  }
  return line;
}

std::vector<std::string> splitWindowsArguments(std::string_view arguments) {
  std::vector<std::string> items;
  std::size_t position = 0;
  const auto atBlank = [&] {
    return position < arguments.size() &&
           (arguments[position] == ' ' || arguments[position] == '\t');
  };
  for (;;) {
    while (atBlank())
      ++position;
    if (position == arguments.size())
      return items;
    std::string item;
    bool inQuotes = false;
    while (position < arguments.size() && (inQuotes || !atBlank())) {
      const char character = arguments[position];
      if (character == '\\') {
        const std::size_t runEnd =
            std::min(arguments.find_first_not_of('\\', position), arguments.size());
        const std::size_t run = runEnd - position;
        position = runEnd;
        if (position < arguments.size() && arguments[position] == '"') {
          item.append(run / 2, '\\');
          if (run % 2 == 1) {
            item.push_back('"');
            ++position;
          }
        } else {
          item.append(run, '\\');
        }
        continue;
      }
      if (character == '"') {
        if (inQuotes && position + 1 < arguments.size() && arguments[position + 1] == '"') {
          item.push_back('"');
          position += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++position;
        continue;
      }
      item.push_back(character);
      ++position;
    }
    items.push_back(std::move(item));
  }
}

bool isBatchFile(std::string_view path) {
  if (path.size() < 4) {
    return false;
  }
  const std::string_view extension = path.substr(path.size() - 4);
  return equalsIgnoringAsciiCase(extension, ".bat") || equalsIgnoringAsciiCase(extension, ".cmd");
}

std::optional<std::string> batchCommandLine(std::string_view batchPath,
                                            const std::vector<std::string>& items) {
  // Outside quotes the interpreter acts on & | < > ^ ( ) and splits at , ; = and blanks, so an
  // argument with any of them is quoted; inside quotes it still expands %NAME% and a quote ends
  // the quoting, and a line break ends the command: those cannot be passed safely at all.
  constexpr std::string_view kInterpreterSpecial = " \t\n\v\"&|<>^(),;=";
  constexpr std::string_view kNeverPassed("%\"\r\n\0", 5);
  std::string line = "cmd.exe /d /v:off /s /c \"" + quoted(batchPath);
  for (std::size_t index = 1; index < items.size(); ++index) {
    const std::string& item = items[index];
    if (item.find_first_of(kNeverPassed) != std::string::npos) {
      return std::nullopt;
    }
    line.push_back(' ');
    line += needsQuotes(item, kInterpreterSpecial) ? quoted(item) : item;
  }
  line.push_back('"');
  return line;
}

}  // namespace scancommit
