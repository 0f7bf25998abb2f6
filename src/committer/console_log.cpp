/*
 * Builds log entries as lists of byte pieces and hands each finished entry to the sink in one
 * call. The two write helpers turn their operands into an EntryMessage, and write() then frames it
 * with the header and, where lacking, the line end. Large pieces stay views into the caller's
 * data, so that data must live until the sink returns. The lock covers the header setting, the
 * sink pointer and the sink call alike.
 */
#include "console_log.h"

#include "platform.h"
#include "time_format.h"

namespace scancommit {

ConsoleLog consoleLog;

namespace {
// Pieces at least this long are referred to instead of copied.
constexpr std::size_t kReferThreshold = std::size_t{64} * 1024;
}  // namespace

void EntryMessage::append(std::string_view bytes) {
  // Leaves lastByte_ at the last real byte; back() on an empty view would be undefined.
  if (bytes.empty()) {
    return;
  }
  size_ += bytes.size();
  lastByte_ = bytes.back();
  if (bytes.size() >= kReferThreshold) {
    segments_.emplace_back(bytes);
    return;
  }
  // Small text after a referred piece needs a new string segment, or it would land ahead of that
  // piece.
  if (segments_.empty() || !std::holds_alternative<std::string>(segments_.back())) {
    segments_.emplace_back(std::string());
  }
  std::get<std::string>(segments_.back()) += bytes;
}

// The views point into segments_, so they hold only while the message lives and nothing more is
// appended.
std::vector<std::string_view> EntryMessage::pieces() const {
  std::vector<std::string_view> views;
  views.reserve(segments_.size());
  for (const auto& segment : segments_) {
    std::visit([&views](const auto& bytes) { views.emplace_back(bytes); }, segment);
  }
  return views;
}

std::string EntryMessage::str() const {
  std::string joined;
  joined.reserve(size_);
  for (std::string_view piece : pieces()) {
    joined += piece;
  }
  return joined;
}

EntryMessage EntryMessage::formatted(std::string_view format,
                                     std::span<const FormatOperand> operands) {
  EntryMessage message;
  std::size_t nextOperand = 0;
  std::size_t literalStart = 0;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    const char verb = format[i + 1];
    // Once the operands run out, further verbs stay in the text as written, as does a '%' before
    // any other character.
    if (format[i] != '%' || (verb != 's' && verb != 'd') || nextOperand == operands.size()) {
      continue;
    }
    message.append(format.substr(literalStart, i - literalStart));
    // The operand's own bytes go in as they are: a '%' inside it is never read as a format.
    std::visit(
        [&message](const auto& value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string_view>) {
            message.append(value);
          } else {
            message.append(std::to_string(value));
          }
        },
        operands[nextOperand++]);
    // Skips the verb: for "%s: %d" with "a" and 5, literalStart becomes 2, then 6, giving "a: 5".
    ++i;
    literalStart = i + 1;
  }
  message.append(format.substr(literalStart));
  return message;
}

EntryMessage EntryMessage::joined(std::span<const JoinOperand> operands) {
  EntryMessage message;
  bool first = true;
  for (const JoinOperand& operand : operands) {
    // The blank depends on position, not content, so an empty operand still gets its separator.
    if (!first) {
      message.append(" ");
    }
    first = false;
    if (operand.captured_ != nullptr) {
      for (const CaptureChunk& chunk : operand.captured_->chunks()) {
        message.append(chunk);
      }
    } else {
      message.append(operand.text_);
    }
  }
  message.append("\n");
  return message;
}

std::string entryHeaderText(EntryHeader header) {
  if (header == EntryHeader::None)
    return "";
  return formatTimeOfDay(platform::localNow()) + " ";
}

std::string wholeEntry(EntryHeader header, std::string_view message) {
  std::string entry = entryHeaderText(header);
  entry += message;
  if (!entry.ends_with('\n'))
    entry += '\n';
  return entry;
}

void ConsoleLog::setSink(Sink sink) {
  std::lock_guard guard(lock_);
  sink_ = sink;
}

void ConsoleLog::setHeader(EntryHeader header) {
  std::lock_guard guard(lock_);
  header_ = header;
}

void ConsoleLog::writeFormatted(std::string_view format,
                                std::initializer_list<FormatOperand> operands) {
  write(EntryMessage::formatted(format, std::span(operands.begin(), operands.size())));
}

void ConsoleLog::writeJoined(std::initializer_list<JoinOperand> operands) {
  write(EntryMessage::joined(std::span(operands.begin(), operands.size())));
}

void ConsoleLog::write(const EntryMessage& message) {
  // Held through the sink call; a sink that wrote to this log itself would lock the same mutex
  // twice.
  std::lock_guard guard(lock_);
  // The clock is read once, when the entry's writing begins.
  const std::string header = entryHeaderText(header_);
  const std::vector<std::string_view> messagePieces = message.pieces();
  std::vector<std::string_view> pieces;
  pieces.reserve(messagePieces.size() + 2);
  pieces.emplace_back(header);
  pieces.insert(pieces.end(), messagePieces.begin(), messagePieces.end());
  if (!message.endsWithLineEnd()) {
    pieces.emplace_back("\n");
  }
  // A failed write is ignored: the entry is lost and the program goes on.
  (void)sink_(pieces);
}

}  // namespace scancommit
