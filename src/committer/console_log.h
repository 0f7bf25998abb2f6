#pragma once

// The console log: the one process-wide log, on standard error. Every entry is a header, a
// message and a line end, written in one piece under a lock so entries never interleave.

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "captured_text.h"
#include "failure.h"
#include "platform.h"

namespace scancommit {

// An operand of a formatted entry: "%s" takes a text, "%d" an integer.
using FormatOperand = std::variant<std::string_view, std::int64_t>;

// An operand of a joined entry: a text, a failure (shown by its message) or a captured output.
// It refers to its value, which must outlive the call that writes the entry.
class JoinOperand {
 public:
  JoinOperand(std::string_view text) : text_(text) {}
  JoinOperand(const char* text) : text_(text) {}
  JoinOperand(const std::string& text) : text_(text) {}
  JoinOperand(const Failure& failure) : text_(failure.message) {}
  JoinOperand(const CapturedText& captured) : captured_(&captured) {}

 private:
  friend class EntryMessage;
  std::string_view text_;
  const CapturedText* captured_ = nullptr;
};

// The bytes of one message. Small pieces are copied together; large ones (captured output) are
// referred to, so a capture of any size reaches standard error without being copied.
class EntryMessage {
 public:
  static EntryMessage formatted(std::string_view format, std::span<const FormatOperand> operands);
  static EntryMessage joined(std::span<const JoinOperand> operands);

  void append(std::string_view bytes);
  bool endsWithLineEnd() const { return lastByte_ == '\n' && size_ > 0; }
  std::size_t size() const { return size_; }
  std::vector<std::string_view> pieces() const;
  std::string str() const;

 private:
  std::vector<std::variant<std::string, std::string_view>> segments_;
  std::size_t size_ = 0;
  char lastByte_ = 0;
};

enum class EntryHeader {
  None,
  TimeOfDay,  // "HH:MM:SS.uuuuuu " in local time
};

// The header of an entry whose writing begins now: "" for None, the local time of day and a blank
// for TimeOfDay.
std::string entryHeaderText(EntryHeader header);

// An entry written by another process into the same log (the Task Scheduler launcher's own lines):
// the header, the message and the line end it lacks, in the form that ConsoleLog writes.
std::string wholeEntry(EntryHeader header, std::string_view message);

class ConsoleLog {
 public:
  // Where finished entries go: standard error, unless a test captures them.
  using Sink = bool (*)(std::span<const std::string_view> pieces);

  // Implicitly constexpr where std::mutex is (so the log is constant-initialised, before any
  // other static object); with mingw-w64's winpthreads the mutex is not, and the log is then
  // initialised dynamically, still before main and before anything can write to it.
  ConsoleLog() = default;

  void setSink(Sink sink);

  void setHeader(EntryHeader header);

  // The format with each "%s" and "%d", left to right, replaced by the next operand; a line end
  // is added unless the message already ends with one.
  void writeFormatted(std::string_view format, std::initializer_list<FormatOperand> operands = {});

  // The operands' printed forms joined by single blanks, and a line end.
  void writeJoined(std::initializer_list<JoinOperand> operands);

  // Adds the header and the line end the message lacks, and hands the entry to standard error.
  // A failed write is ignored.
  void write(const EntryMessage& message);

 private:
  std::mutex lock_;
  EntryHeader header_ = EntryHeader::None;
  Sink sink_ = &platform::writeStandardError;
};

// Bound to standard error before the program's entry runs.
extern ConsoleLog consoleLog;

}  // namespace scancommit
