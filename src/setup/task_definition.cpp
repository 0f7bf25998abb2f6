#include "task_definition.h"

#include <cstdint>

#include "windows_command_line.h"

namespace scancommit {

namespace {

std::string escaped(std::string_view text) {
  std::string result;
  for (const char character : text) {
    switch (character) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      default:
        result.push_back(character);
    }
  }
  return result;
}

void appendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code >> 6)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// Whether XML 1.0 can hold the character `code` at all, also as a reference: not the control
// characters other than tab and the line ends, not a surrogate's half (which UTF-8 cannot carry)
// and not U+FFFE or U+FFFF.
bool isXmlCharacter(std::uint32_t code) {
  if (code < 0x20)
    return code == 0x09 || code == 0x0A || code == 0x0D;
  return (code < 0xD800 || code > 0xDFFF) && code != 0xFFFE && code != 0xFFFF &&
         code <= kLastCodePoint;
}

// The character of a numeric reference's NAME (what stands between "&" and ";"): "#233" or
// "#xE9"; nullopt when NAME is none, or names no character that XML can hold.
std::optional<std::uint32_t> referencedCharacter(std::string_view name) {
  if (name.size() < 2 || name[0] != '#')
    return std::nullopt;
  const bool hexadecimal = name[1] == 'x';
  const std::string_view digits = name.substr(hexadecimal ? 2 : 1);
  if (digits.empty())
    return std::nullopt;
  // Leading zeros are allowed, so the value, not the number of digits, has the limit.
  std::uint32_t code = 0;
  for (const char digit : digits) {
    std::uint32_t value = 0;
    if (digit >= '0' && digit <= '9')
      value = static_cast<std::uint32_t>(digit - '0');
    else if (hexadecimal && digit >= 'a' && digit <= 'f')
      value = static_cast<std::uint32_t>(digit - 'a' + 10);
    else if (hexadecimal && digit >= 'A' && digit <= 'F')
      value = static_cast<std::uint32_t>(digit - 'A' + 10);
    else
      return std::nullopt;
    code = code * (hexadecimal ? 16 : 10) + value;
    if (code > kLastCodePoint)
      return std::nullopt;
  }
  if (!isXmlCharacter(code))
    return std::nullopt;
  return code;
}

// `text` with the predefined entities and numeric character references resolved; nullopt when a
// reference is not one of them.
std::optional<std::string> unescaped(std::string_view text) {
  std::string result;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t ampersand = text.find('&', position);
    result.append(text.substr(position, ampersand - position));
    if (ampersand == std::string_view::npos)
      break;
    const std::size_t semicolon = text.find(';', ampersand);
    if (semicolon == std::string_view::npos)
      return std::nullopt;
    const std::string_view name = text.substr(ampersand + 1, semicolon - ampersand - 1);
    position = semicolon + 1;
    if (name == "amp") {
      result.push_back('&');
    } else if (name == "lt") {
      result.push_back('<');
    } else if (name == "gt") {
      result.push_back('>');
    } else if (name == "quot") {
      result.push_back('"');
    } else if (name == "apos") {
      result.push_back('\'');
    } else if (const std::optional<std::uint32_t> code = referencedCharacter(name)) {
      appendUtf8(result, *code);
    } else {
      return std::nullopt;
    }
  }
  return result;
}

// The text of the first element `name` inside `xml`, as written; nullopt when there is none. An
// empty element (<Arguments/>) has the empty text.
std::optional<std::string_view> elementText(std::string_view xml, std::string_view name) {
  std::string open = "<";
  open += name;
  std::size_t start = xml.find(open);
  // Not a longer name that begins with this one.
  while (start != std::string_view::npos && start + open.size() < xml.size() &&
         xml[start + open.size()] != '>' && xml[start + open.size()] != '/' &&
         xml[start + open.size()] != ' ')
    start = xml.find(open, start + 1);
  if (start == std::string_view::npos)
    return std::nullopt;
  const std::size_t tagEnd = xml.find('>', start);
  if (tagEnd == std::string_view::npos)
    return std::nullopt;
  if (xml[tagEnd - 1] == '/')
    return std::string_view();
  std::string closing = "</";
  closing += name;
  closing += '>';
  const std::size_t close = xml.find(closing, tagEnd);
  if (close == std::string_view::npos)
    return std::nullopt;
  return xml.substr(tagEnd + 1, close - tagEnd - 1);
}

bool hasControlCharacter(std::string_view text) {
  for (const char character : text) {
    if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F)
      return true;
  }
  return false;
}

}  // namespace

DefinitionText taskDefinitionXml(const TaskDefinition& definition, const TaskLogBounds& logBounds) {
  DefinitionText result;
  const std::string interval = definition.interval.value_or("");
  for (const std::string* value :
       {&definition.launcher, &definition.repository, &interval, &definition.userId}) {
    if (hasControlCharacter(*value)) {
      result.failure = Failure{"a control character cannot be written into a task: " + *value};
      return result;
    }
  }
  std::string arguments = quoteWindowsArgument(definition.repository);
  if (definition.interval) {
    arguments += ' ';
    arguments += quoteWindowsArgument(*definition.interval);
  }
  for (const std::string& option : logBoundsArguments(logBounds)) {
    arguments += ' ';
    arguments += quoteWindowsArgument(option);
  }
  const std::string user = escaped(definition.userId);
  const std::string restart = std::to_string(kTaskRestartCount);
  // No time limit (PT0S), and battery power neither keeps it from starting nor stops it: the
  // committer runs for as long as the user is logged on. A second start while it runs is ignored.
  result.xml =
      "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
      "  <RegistrationInfo>\n"
      "    <Description>scancommit: commits " +
      escaped(definition.repository) +
      " at every interval</Description>\n"
      "  </RegistrationInfo>\n"
      "  <Triggers>\n"
      "    <LogonTrigger>\n"
      "      <Enabled>true</Enabled>\n"
      "      <UserId>" +
      user +
      "</UserId>\n"
      "    </LogonTrigger>\n"
      "  </Triggers>\n"
      "  <Principals>\n"
      "    <Principal id=\"Author\">\n"
      "      <UserId>" +
      user +
      "</UserId>\n"
      "      <LogonType>InteractiveToken</LogonType>\n"
      "      <RunLevel>LeastPrivilege</RunLevel>\n"
      "    </Principal>\n"
      "  </Principals>\n"
      "  <Settings>\n"
      "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
      "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
      "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
      "    <AllowHardTerminate>true</AllowHardTerminate>\n"
      "    <StartWhenAvailable>false</StartWhenAvailable>\n"
      "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
      "    <IdleSettings>\n"
      "      <StopOnIdleEnd>false</StopOnIdleEnd>\n"
      "      <RestartOnIdle>false</RestartOnIdle>\n"
      "    </IdleSettings>\n"
      "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
      "    <Enabled>true</Enabled>\n"
      "    <Hidden>false</Hidden>\n"
      "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n"
      "    <WakeToRun>false</WakeToRun>\n"
      "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
      "    <RestartOnFailure>\n"
      "      <Interval>PT1M</Interval>\n"
      "      <Count>" +
      restart +
      "</Count>\n"
      "    </RestartOnFailure>\n"
      "  </Settings>\n"
      "  <Actions Context=\"Author\">\n"
      "    <Exec>\n"
      "      <Command>" +
      escaped(definition.launcher) +
      "</Command>\n"
      "      <Arguments>" +
      escaped(arguments) +
      "</Arguments>\n"
      "    </Exec>\n"
      "  </Actions>\n"
      "</Task>\n";
  return result;
}

std::optional<TaskAction> taskAction(std::string_view xml) {
  const std::optional<std::string_view> exec = elementText(xml, "Exec");
  if (!exec)
    return std::nullopt;
  const std::optional<std::string_view> command = elementText(*exec, "Command");
  if (!command)
    return std::nullopt;
  std::optional<std::string> program = unescaped(*command);
  std::optional<std::string> arguments =
      unescaped(elementText(*exec, "Arguments").value_or(std::string_view()));
  if (!program || !arguments)
    return std::nullopt;
  return TaskAction{std::move(*program), std::move(*arguments)};
}

}  // namespace scancommit
