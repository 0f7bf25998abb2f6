#include "child_collection_win32.h"

#include <algorithm>
#include <span>
#include <utility>

#include "text_win32.h"

namespace scancommit::win32 {

bool endedByExceptionOrTermination(DWORD exitCode) {
  // An unhandled exception ends a process with the exception's code, an NTSTATUS of severity
  // error (0xC0000005, an access violation; 0xC00000FD, a stack overflow; 0xC0000409, a fast
  // fail); Ctrl+C and the closing of its console end it with 0xC000013A, a debugger's ending with
  // 0x40010004. No program exits with such a code on its own: Git's are below 256.
  constexpr DWORD kLeastErrorStatus = 0xC0000000;
  constexpr DWORD kTerminatedByDebugger = 0x40010004;  // DBG_TERMINATE_PROCESS
  return exitCode >= kLeastErrorStatus || exitCode == kTerminatedByDebugger;
}

platform::ChildRun collectChild(UniqueHandle pipeReader, const UniqueHandle& process) {
  platform::ChildRun run;
  CaptureBuffer capture;
  for (;;) {
    const std::span<char> room = capture.room();
    constexpr std::size_t kLargestRead = 1u << 30;
    const DWORD request = static_cast<DWORD>(std::min(room.size(), kLargestRead));
    DWORD done = 0;
    if (!ReadFile(pipeReader.get(), room.data(), request, &done, nullptr)) {
      // ERROR_BROKEN_PIPE is the normal end: the last writer has gone.
      const DWORD error = GetLastError();
      if (error != ERROR_BROKEN_PIPE)
        run.runFailure =
            platform::RunFailure{platform::RunFailure::Step::ReadOutput, systemText(error)};
      break;
    }
    // A zero-byte read comes from a writer's zero-length write, not from the end.
    capture.commit(done);
  }
  run.output = std::move(capture).finish();
  // Closed before the wait: a child still writing then fails with a broken pipe instead of
  // blocking on a full pipe that nobody reads any more.
  pipeReader.reset();

  if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) {
    // INFINITE leaves WAIT_FAILED as the only other result for a process handle.
    if (!run.runFailure)
      run.runFailure =
          platform::RunFailure{platform::RunFailure::Step::Wait, systemText(GetLastError())};
    return run;
  }
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.get(), &exitCode)) {
    if (!run.runFailure)
      run.runFailure =
          platform::RunFailure{platform::RunFailure::Step::Wait, systemText(GetLastError())};
    return run;
  }
  run.end.exited = true;
  run.end.exitCode = exitCode;
  run.end.abnormal = endedByExceptionOrTermination(exitCode);
  return run;
}

}  // namespace scancommit::win32
