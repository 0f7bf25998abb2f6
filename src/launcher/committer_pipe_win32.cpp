#include "committer_pipe_win32.h"

#include <atomic>

namespace scancommit::win32 {

namespace {

// Room for the entries of a pass without waiting; a larger one is taken in several reads.
constexpr DWORD kPipeBufferBytes = 64 * 1024;

std::wstring uniquePipeName() {
  static std::atomic<unsigned> created{0};
  return L"\\\\.\\pipe\\scancommit-task-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++created);
}

}  // namespace

bool CommitterPipe::create() {
  const std::wstring name = uniquePipeName();
  // The reader is not inheritable (no security attributes); being the first instance, and the
  // only one allowed, no other process can have made a pipe of this name to listen in on.
  reader_.reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
      kPipeBufferBytes, 0, nullptr));
  if (!reader_.valid())
    return false;
  readDone_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!readDone_.valid())
    return false;
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  // Connects at once, since the pipe is waiting for its client.
  writer_.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!writer_.valid())
    return false;
  buffer_.resize(kPipeBufferBytes);
  return true;
}

PipeRead CommitterPipe::read(HANDLE committer, std::string& message) {
  message.clear();
  bool committerEnded = false;
  for (;;) {
    if (committerEnded) {
      // What the committer wrote before it ended is still read; then nothing more comes.
      DWORD available = 0;
      if (!PeekNamedPipe(reader_.get(), nullptr, 0, nullptr, &available, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? PipeRead::Ended : PipeRead::Failed;
      if (available == 0)
        return PipeRead::Ended;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = readDone_.get();
    const BOOL started = ReadFile(reader_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()),
                                  nullptr, &overlapped);
    const DWORD startError = started ? ERROR_SUCCESS : GetLastError();
    if (!started && startError != ERROR_IO_PENDING && startError != ERROR_MORE_DATA) {
      // Refused at once (the pipe broke between two reads): no read is under way whose outcome
      // could be asked for.
      if (startError == ERROR_BROKEN_PIPE)
        return PipeRead::Ended;
      SetLastError(startError);
      return PipeRead::Failed;
    }
    if (startError == ERROR_IO_PENDING) {
      const HANDLE waited[2] = {readDone_.get(), committer};
      const DWORD woken = WaitForMultipleObjects(committerEnded ? 1 : 2, waited, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0 + 1) {
        committerEnded = true;
        CancelIoEx(reader_.get(), &overlapped);
      } else if (woken != WAIT_OBJECT_0) {
        const DWORD error = GetLastError();
        CancelIoEx(reader_.get(), &overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(reader_.get(), &overlapped, &ignored, TRUE);
        SetLastError(error);
        return PipeRead::Failed;
      }
    }
    // The read's outcome, once it has completed or been cancelled.
    DWORD done = 0;
    const BOOL read = GetOverlappedResult(reader_.get(), &overlapped, &done, TRUE);
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    message.append(buffer_.data(), done);
    if (read)
      return PipeRead::Message;  // an empty message too: only the end of the writers ends reading
    if (error == ERROR_MORE_DATA || error == ERROR_OPERATION_ABORTED)
      continue;  // the rest of the same message; or the committer ended, and what is left is read
    if (error == ERROR_BROKEN_PIPE)
      return PipeRead::Ended;
    SetLastError(error);
    return PipeRead::Failed;
  }
}

}  // namespace scancommit::win32
