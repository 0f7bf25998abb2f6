// Fuzz target for the two entry kinds of the console log.
//
// Input: pieces separated by NUL bytes. The first piece is a format; the placeholders in it take
// the following pieces in order, "%s" as the text and "%d" as a number (the piece read in decimal
// when it is one, otherwise its first eight bytes). All pieces, and the whole input as one
// captured output (NUL bytes included), also make joined entries.
//
// Properties: a formatted entry is the format with every placeholder replaced by its operand,
// left to right, as a separate substitution predicts: an operand is never read as a format, and
// nothing else of the format changes; the log adds a line end only when the message lacks one.
// A joined entry is its operands joined by single blanks and a line end, bytes unchanged.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_log.h"
#include "log_capture.h"
#include "reference.h"

namespace {

using namespace scancommit;
namespace ref = scancommit::reference;

std::int64_t numberFrom(const std::string& piece) {
  if (!piece.empty() && piece.size() < 21) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(piece.c_str(), &end, 10);
    if (errno == 0 && end == piece.c_str() + piece.size() && ref::decimal(value) == piece) {
      return value;
    }
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, piece.data(), std::min<std::size_t>(piece.size(), sizeof bits));
  return static_cast<std::int64_t>(bits);
}

std::string withLineEnd(std::string message) {
  if (message.empty() || message.back() != '\n') {
    message += '\n';
  }
  return message;
}

void checkFormatted(const std::vector<std::string>& pieces) {
  const std::string& format = pieces[0];
  std::vector<FormatOperand> operands;
  std::vector<std::string> expectedDigits;
  expectedDigits.reserve(pieces.size());
  std::string expected;
  std::size_t next = 1;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const bool placeholder =
        format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd');
    if (!placeholder) {
      expected += format[i];
      continue;
    }
    static const std::string kNone;
    const std::string& piece = next < pieces.size() ? pieces[next] : kNone;
    ++next;
    if (format[i + 1] == 's') {
      operands.emplace_back(std::string_view(piece));
      expected += piece;
    } else {
      const std::int64_t number = numberFrom(piece);
      operands.emplace_back(number);
      expected += ref::decimal(number);
    }
    ++i;
  }

  const std::string message = EntryMessage::formatted(format, operands).str();
  ref::check(message == expected, "formatted entry substitutes operands only", message);

  testing::LogCapture log;
  consoleLog.write(EntryMessage::formatted(format, operands));
  ref::check(log.entries().size() == 1, "one entry per write");
  ref::check(log.entries()[0] == withLineEnd(expected), "line end added only when missing",
             log.entries()[0]);
}

void checkJoined(const std::vector<std::string>& pieces, std::string_view whole) {
  std::vector<JoinOperand> operands;
  std::string expected;
  const std::vector<Failure> failures = {Failure{pieces.back()}};
  for (const std::string& piece : pieces) {
    operands.emplace_back(piece);
    expected += piece + " ";
  }
  operands.emplace_back(failures[0]);
  expected += pieces.back() + " ";
  const CapturedText captured{std::string(whole)};
  operands.emplace_back(captured);
  expected += std::string(whole) + "\n";

  const std::string message = EntryMessage::joined(operands).str();
  ref::check(message == expected, "joined entry: operands, single blanks, line end");

  testing::LogCapture log;
  consoleLog.write(EntryMessage::joined(operands));
  ref::check(log.entries().size() == 1 && log.entries()[0] == expected,
             "a joined entry gets no second line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  for (std::string_view piece : ref::split(input, '\0')) {
    pieces.emplace_back(piece);
  }
  checkFormatted(pieces);
  checkJoined(pieces, input);
  return 0;
}
