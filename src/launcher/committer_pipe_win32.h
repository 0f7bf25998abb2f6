#pragma once

// The pipe that carries the committer's output to the launcher, one message for each write, so
// that the launcher sees where each entry begins and ends. Win32 only.

#include <windows.h>

#include <string>
#include <vector>

#include "unique_handle_win32.h"

namespace scancommit::win32 {

enum class PipeRead {
  Message,  // `message` holds one whole message
  Ended,    // the committer has gone and left no message unread
  Failed,   // the last error says why
};

class CommitterPipe {
 public:
  // A message-mode named pipe of a name no other pipe has, connected at once: every WriteFile on
  // the writer reaches the reader as one message, whatever its size (a write larger than the
  // pipe's buffer waits until the reader has taken it). The writer end is for the committer
  // alone (through the handle list of its creation). False with the last error set when the
  // system refuses.
  bool create();

  // The committer's standard output and error: inheritable.
  HANDLE writer() const { return writer_.get(); }
  // Closes the launcher's copy of the writer, once the committer has its own.
  void closeWriter() { writer_.reset(); }

  // Waits for the next message and puts it, whole, into `message`; the reading ends when every
  // writer has closed its end, or when `committer` (a process handle) has ended and no message is
  // left: a process that inherited the committer's end against the handle list (Wine does not
  // keep to it) would keep the pipe open for as long as it runs.
  PipeRead read(HANDLE committer, std::string& message);

 private:
  UniqueHandle reader_;  // not inheritable
  UniqueHandle writer_;
  UniqueHandle readDone_;  // the event of the overlapped read
  std::vector<char> buffer_;
};

}  // namespace scancommit::win32
