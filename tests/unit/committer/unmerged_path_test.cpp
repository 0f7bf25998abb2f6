#include "unmerged_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace scancommit {
namespace {

struct LineCase {
  std::string line;
  std::optional<std::string> path;
};

TEST(UnmergedPathOfLine, EveryUnmergedCodeAndTheLinesThatOnlyLookLikeOne) {
  const std::vector<LineCase> cases = {
      {"UU f", "f"},
      {"AA both added.txt", "both added.txt"},
      {"DD gone", "gone"},
      {"AU a", "a"},
      {"UA a", "a"},
      {"DU a", "a"},
      {"UD a", "a"},
      {"UU sub/dir/f", "sub/dir/f"},
      {"UU ../outside", "../outside"},
      // Git quotes paths with blanks, quotes or control characters; the path stays as shown.
      {"UU \"with blank\"", "\"with blank\""},
      {"UU \"tab\\there\"", "\"tab\\there\""},
      {"UU f\r", "f"},
      // color.status=always colours the letters even into a pipe.
      {"\x1b[31mUU\x1b[m f", "f"},
      {"\x1b[31mU\x1b[m\x1b[31mU\x1b[m f", "f"},
      // Changes that are not conflicts.
      {" M f", std::nullopt},
      {"M  f", std::nullopt},
      {"MM f", std::nullopt},
      {"A  f", std::nullopt},
      {"D  f", std::nullopt},
      {"R  old -> new", std::nullopt},
      {"R  UU -> AA f", std::nullopt},
      {"RM \"a b\" -> UU f", std::nullopt},
      {"C  a -> b", std::nullopt},
      {"T  link", std::nullopt},
      // An untracked or ignored file whose name looks like a status line.
      {"?? UU-file", std::nullopt},
      {"?? UU f", std::nullopt},
      {"!! AA", std::nullopt},
      // Lines of Git's standard error, joined into the same capture.
      {"warning: in the working copy of 'f', LF will be replaced by CRLF", std::nullopt},
      {"UUID mismatch", std::nullopt},
      {"AA:", std::nullopt},
      {"## main...origin/main", std::nullopt},
      // Too short to be a status line with a path.
      {"UU ", std::nullopt},
      {"UU", std::nullopt},
      {"", std::nullopt},
      {"uu f", std::nullopt},
      {" UU f", std::nullopt},
      {"UU\tf", std::nullopt},
  };
  for (const auto& [line, path] : cases) {
    EXPECT_EQ(unmergedPathOfLine(line), path) << "line: " << line;
  }
}

struct StatusCase {
  std::string status;
  std::optional<std::string> path;
};

TEST(FirstUnmergedPath, FindsTheFirstConflictAmongTheOtherLines) {
  const std::vector<StatusCase> cases = {
      {"", std::nullopt},
      {" M a\n?? b\n", std::nullopt},
      {"UU f\n", "f"},
      {"UU f", "f"},  // no line end after the last line
      {"M  a\nUU first\nAA second\n", "first"},
      {"warning: unable to access '.gitattributes'\nUU f\n", "f"},
      {"?? UU-file\n?? UU f\n", std::nullopt},
      {"R  UU -> f\n", std::nullopt},
      {"\n\nDU f\n", "f"},
      {"\r\nUD f\r\n", "f"},
  };
  for (const auto& [status, path] : cases) {
    EXPECT_EQ(firstUnmergedPath(CapturedText(status)), path) << "status: " << status;
  }
}

// A large status output is captured in several chunks; a line that starts in one and ends in the
// next is still a line, and the lines after it are read as lines of their own.
TEST(FirstUnmergedPath, LineAcrossTwoChunksOfTheCapture) {
  struct ChunkCase {
    std::string across;  // the line that the chunk boundary cuts
    std::string after;   // the lines that follow it in the second chunk
    std::string path;
  };
  const std::string filler = "?? untracked\n";
  const std::vector<ChunkCase> cases = {
      {"UU across\n", filler, "across"},
      {filler, " M a\nUU later\n", "later"},
  };
  for (const ChunkCase& c : cases) {
    for (const std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}}) {
      CaptureBuffer buffer;
      std::span<char> room = buffer.room();
      const std::size_t firstChunk = room.size();
      // Fill the first chunk with lines of filler and the first `cut` bytes of the line across.
      std::string head;
      while (head.size() + filler.size() + cut <= firstChunk) {
        head += filler;
      }
      head.append(firstChunk - cut - head.size(), '\n');
      head += c.across.substr(0, cut);
      std::memcpy(room.data(), head.data(), head.size());
      buffer.commit(head.size());
      room = buffer.room();
      const std::string tail = c.across.substr(cut) + c.after;
      std::memcpy(room.data(), tail.data(), tail.size());
      buffer.commit(tail.size());
      const CapturedText status = std::move(buffer).finish();
      ASSERT_EQ(status.chunks().size(), 2u);
      EXPECT_EQ(firstUnmergedPath(status), c.path)
          << "cut " << cut << " bytes into " << c.across << "followed by " << c.after;
    }
  }
}

}  // namespace
}  // namespace scancommit
