/*
 * Checks how the text of a log entry is put together: placeholders filled in, operands joined with
 * blanks, the line end, and an optional time of day in front. Three tests write through the shared
 * consoleLog and read the entries back from a LogCapture, which must exist before the first write.
 * The large-capture test builds an EntryMessage directly and looks at its pieces.
 */
#include "console_log.h"

#include <gtest/gtest.h>

#include "log_capture.h"

namespace scancommit {
namespace {

using testing::LogCapture;

TEST(FormattedEntry, ReplacesPlaceholdersLeftToRight) {
  LogCapture log;
  consoleLog.writeFormatted("Nothing to commit");
  consoleLog.writeFormatted("ROOT: %s\n", {std::string_view("D:/Work/repo")});
  consoleLog.writeFormatted("Adding %dms to duration, now: %d\n",
                            {std::int64_t{-5}, std::int64_t{9223372036854775807}});
  // Text that was filled in is not scanned again: the "%d" and "%s" given as values come out as
  // they are.
  consoleLog.writeFormatted(
      "Part %s parsed as: Value: %s, Unit: %s\n",
      {std::string_view("5%m"), std::string_view("%d"), std::string_view("%s")});
  consoleLog.writeFormatted("100% sure %x %", {});
  consoleLog.writeFormatted("", {});
  consoleLog.writeFormatted("two\nlines", {});
  // A formatted entry gets a line end only if it lacks one, whereas a joined entry adds one
  // regardless.
  consoleLog.writeFormatted("%s", {std::string_view("ends with its own\n")});
  EXPECT_EQ(log.entries(), (std::vector<std::string>{
                               "Nothing to commit\n", "ROOT: D:/Work/repo\n",
                               "Adding -5ms to duration, now: 9223372036854775807\n",
                               "Part 5%m parsed as: Value: %d, Unit: %s\n", "100% sure %x %\n",
                               "\n", "two\nlines\n", "ends with its own\n"}));
}

TEST(JoinedEntry, BlankBetweenOperandsAndLineEnd) {
  LogCapture log;
  const CapturedText twoLines(std::string("line one\nline two\n"));
  const CapturedText nothing;
  consoleLog.writeJoined({"Changes detected"});
  consoleLog.writeJoined({"Changes committed:", twoLines});
  consoleLog.writeJoined({"Changes added to index:", nothing});
  consoleLog.writeJoined({"Error executing doStatus:", Failure{"exit status 128"}});
  // An empty operand keeps the blanks on both sides, hence two between "a" and "b".
  consoleLog.writeJoined({"a", "", "b"});
  EXPECT_EQ(log.entries(), (std::vector<std::string>{
                               "Changes detected\n",
                               "Changes committed: line one\nline two\n\n",
                               "Changes added to index: \n",
                               "Error executing doStatus: exit status 128\n",
                               "a  b\n",
                           }));
}

TEST(JoinedEntry, LargeCaptureGoesOutByteForByteWithoutCopy) {
  std::string bytes(5'000'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 7 and 256 share no factor, so each run of 256 bytes holds every byte value, zero and line
    // ends included.
    bytes[i] = static_cast<char>(i * 7 % 256);
  }
  const CapturedText captured(bytes);
  const std::array<JoinOperand, 2> operands{JoinOperand("Changes committed:"),
                                            JoinOperand(captured)};
  const EntryMessage message = EntryMessage::joined(operands);
  EXPECT_EQ(message.str(), "Changes committed: " + bytes + "\n");
  // The capture is referred to, not copied into the entry.
  bool refersToCapture = false;
  for (std::string_view piece : message.pieces()) {
    refersToCapture |= piece.data() == captured.chunks().front().data();
  }
  EXPECT_TRUE(refersToCapture);
}

TEST(EntryHeader, PrecedesEveryEntry) {
  LogCapture log;
  consoleLog.setHeader(EntryHeader::TimeOfDay);
  consoleLog.writeJoined({"x"});
  // Reset before the assertions, since a failed ASSERT leaves the test at once and the header
  // would stay on for later tests.
  consoleLog.setHeader(EntryHeader::None);
  ASSERT_EQ(log.entries().size(), 1u);
  const std::string& entry = log.entries()[0];
  // Fifteen characters of time, two digits each for three fields, a six-digit fraction and three
  // separators, plus " x\n".
  ASSERT_EQ(entry.size(), 18u);
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14}) {
    EXPECT_TRUE(entry[i] >= '0' && entry[i] <= '9') << entry;
  }
  EXPECT_EQ(entry.substr(2, 1), ":");
  EXPECT_EQ(entry.substr(5, 1), ":");
  EXPECT_EQ(entry.substr(8, 1), ".");
  EXPECT_EQ(entry.substr(15), " x\n");
}

}  // namespace
}  // namespace scancommit
