// The Win32 backend of subprocess.h: the file probe, the lookup rules and child processes; and
// the pieces of starting a child that subprocess_win32.h declares.

#include "subprocess.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_win32.h"
#include "subprocess_win32.h"
#include "windows_command_line.h"
#include "windows_working_directory.h"

namespace scancommit::platform {

using namespace scancommit::win32;

LookupRules executableLookupRules() {
  return windowsLookupRules(environmentVariable("PATH"), environmentVariable("PATHEXT"),
                            environmentVariable("NoDefaultCurrentDirectoryInExePath").has_value());
}

std::optional<FileIdentity> probeExecutable(const std::string& path) {
  // No access rights beyond reading attributes, every sharing mode so that a file in use by
  // anybody can be examined, and backup semantics so that a directory opens too (and is then
  // recognised as one).
  const UniqueHandle file(CreateFileW(toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid())
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information))
    return std::nullopt;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  // The 128-bit id names a file uniquely on every file system that has one (ReFS included, where
  // the 64-bit index of the older call is not unique); file systems without it keep the index.
  FileIdentity identity;
  FILE_ID_INFO fileId{};
  if (GetFileInformationByHandleEx(file.get(), FileIdInfo, &fileId, sizeof fileId)) {
    identity.device = fileId.VolumeSerialNumber;
    static_assert(sizeof fileId.FileId.Identifier == 2 * sizeof(std::uint64_t));
    std::memcpy(&identity.file, fileId.FileId.Identifier, sizeof identity.file);
    std::memcpy(&identity.fileHigh, fileId.FileId.Identifier + sizeof identity.file,
                sizeof identity.fileHigh);
    return identity;
  }
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

namespace {

StartFailure startFailure(StartFailure::Step step, DWORD error) {
  return StartFailure{step, systemText(error)};
}

const char* const kBatchFileInNetworkPath =
    "a batch file cannot run in a directory whose path begins with \\\\ (a network share or a "
    "device path): the command interpreter does not accept one as its working directory";

// The command interpreter of the system directory, never one found by name.
std::wstring systemCommandInterpreter() {
  std::vector<wchar_t> directory(MAX_PATH);
  for (;;) {
    const UINT length = GetSystemDirectoryW(directory.data(), static_cast<UINT>(directory.size()));
    if (length == 0)
      return L"C:\\Windows\\System32\\cmd.exe";
    if (length < directory.size()) {
      return std::wstring(directory.data(), length) + L"\\cmd.exe";
    }
    directory.resize(length);
  }
}

// Attributes can be read from a directory whose access list does not let this user enter it (the
// right to list its parent is enough), so the directory is also opened the way a process holds
// its current directory, with the traverse right: a refusal is then reported as the directory's
// fault and not as a failure to start the client. ERROR_SUCCESS when it may be entered. Wine does
// not enforce access lists, so only a real Windows shows a check that asks for another right than
// traverse (the right to list the directory, say): the test of a directory that may not be
// entered runs there alone.
DWORD traverseRefusal(const std::wstring& directory) {
  const UniqueHandle opened(CreateFileW(directory.c_str(), FILE_TRAVERSE | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr));
  return opened.valid() ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

}  // namespace scancommit::platform

namespace scancommit::win32 {

DWORD consoleChildFlags() {
  // GetConsoleCP fails without a console, shown or not.
  return GetConsoleCP() != 0 ? 0 : CREATE_NO_WINDOW;
}

UniqueHandle openNullInput() {
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;
  return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool ChildStartupInfo::prepare(HANDLE input, HANDLE output, DWORD moreAttributes) {
  // Standard output and standard error are the same handle; the list names each handle once.
  inherited_[0] = input;
  inherited_[1] = output;
  if (!attributeList_.initialise(1 + moreAttributes) ||
      !UpdateProcThreadAttribute(attributeList_.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited_, sizeof inherited_, nullptr, nullptr)) {
    return false;
  }
  startup_.StartupInfo.cb = sizeof startup_;
  startup_.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup_.StartupInfo.hStdInput = input;
  startup_.StartupInfo.hStdOutput = output;
  startup_.StartupInfo.hStdError = output;
  startup_.lpAttributeList = attributeList_.get();
  return true;
}

std::optional<std::string> workingDirectoryTooLong(std::wstring_view resolved) {
  // A process's current directory is kept with a trailing backslash and a terminating null in
  // MAX_PATH characters, whatever the long-path setting: CreateProcessW refuses a longer one.
  const std::size_t stored = resolved.size() + (resolved.ends_with(L'\\') ? 0 : 1) + 1;
  if (stored <= MAX_PATH)
    return std::nullopt;
  return "the path is too long for a working directory (" + std::to_string(resolved.size()) +
         " characters; Windows allows at most " + std::to_string(MAX_PATH - 2) + ")";
}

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

namespace scancommit::platform {

ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  ChildRun run;

  // The working directory is examined before anything is created, in the resolved form that the
  // child will get: every check below and CreateProcessW use this one name. Another spelling of
  // it ("//?/C:/work/dot." for "\\?\C:\work\dot.") names another folder on Windows, where
  // only the backslashed device path keeps a last dot. Wine's GetFullPathNameW drops that dot
  // from both spellings, so that under Wine they resolve alike: only a real Windows shows a check
  // made under another name than the child's.
  const std::optional<std::wstring> directory =
      fullPath(toWide(nativeWorkingDirectory(workingDirectory)));
  if (!directory) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, GetLastError());
    return run;
  }
  if (std::optional<std::string> tooLong = workingDirectoryTooLong(*directory)) {
    run.startFailure = StartFailure{StartFailure::Step::WorkingDirectory, std::move(*tooLong)};
    return run;
  }
  const DWORD attributes = GetFileAttributesW(directory->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, GetLastError());
    return run;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, ERROR_DIRECTORY);
    return run;
  }
  if (const DWORD refused = traverseRefusal(*directory); refused != ERROR_SUCCESS) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, refused);
    return run;
  }

  std::wstring application = toWide(file);
  std::wstring line;
  if (isBatchFile(file)) {
    if (commandInterpreterRefuses(*directory)) {
      run.startFailure = StartFailure{StartFailure::Step::Create, kBatchFileInNetworkPath};
      return run;
    }
    // Started directly, a batch file is handed to the interpreter with the plain command line,
    // and the interpreter looks the program name up again by its own rules (its current
    // directory first), which can run another file than the located one.
    const std::optional<std::string> batchLine = batchCommandLine(file, arguments);
    if (!batchLine) {
      run.startFailure = startFailure(StartFailure::Step::Create, ERROR_BAD_ARGUMENTS);
      return run;
    }
    line = toWide(*batchLine);
    application = systemCommandInterpreter();
  } else {
    line = toWide(windowsCommandLine(arguments));
  }

  // Only the child's ends are ever inheritable: the null input from its creation on, the pipe's
  // write end from just before the child is created (the pipe is made with neither end
  // inheritable). The pipe's read end and every other handle of the program never are. The
  // attribute list below restricts inheritance to exactly these two handles in any case; keeping
  // the read end non-inheritable keeps even a system that ignores the list from leaking it into
  // the child, which would keep the pipe open.
  UniqueHandle nullInput = openNullInput();
  if (!nullInput.valid()) {
    run.startFailure = startFailure(StartFailure::Step::Create, GetLastError());
    return run;
  }

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    run.startFailure = startFailure(StartFailure::Step::Create, GetLastError());
    return run;
  }
  UniqueHandle pipeReader(readEnd);
  UniqueHandle pipeWriter(writeEnd);
  // The program is single-threaded, so no other thread can create a child between the pipe's
  // creation and this call and inherit the write end by accident.
  if (!SetHandleInformation(pipeWriter.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    run.startFailure = startFailure(StartFailure::Step::Create, GetLastError());
    return run;
  }

  ChildStartupInfo startup;
  if (!startup.prepare(nullInput.get(), pipeWriter.get())) {
    run.startFailure = startFailure(StartFailure::Step::Create, GetLastError());
    return run;
  }

  // CreateProcessW may write into the command line, so it gets a buffer of its own.
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');

  // Git is a console program: started by a committer without a console (a scheduled task) it
  // would open a console window of its own, every time. CREATE_NO_WINDOW gives it a console
  // without a window instead, which the programs Git starts in turn share. A committer with a
  // console lets Git share that one, as any console program does.
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | consoleChildFlags();
  PROCESS_INFORMATION created{};
  BOOL started = FALSE;
  DWORD createError = ERROR_SUCCESS;
  {
    // A child is created with the error mode of its parent at that moment. Git gets the program's
    // mode and SEM_NOGPFAULTERRORBOX: a Git that crashes ends at once with its exception code,
    // with no "stopped working" dialog to hold the pass (the program's WerSetFlags covers the
    // program alone). The program's own mode goes back right after, so that its own crash is still
    // reported; the program is single-threaded, so nothing else runs in between.
    const UINT programMode = GetErrorMode();
    SetErrorMode(programMode | SEM_NOGPFAULTERRORBOX);
    started = CreateProcessW(application.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE, flags,
                             nullptr, directory->c_str(), startup.get(), &created);
    createError = started ? ERROR_SUCCESS : GetLastError();
    SetErrorMode(programMode);
  }
  // The child holds its own copies now; the program's must go, or the pipe never ends.
  pipeWriter.reset();
  nullInput.reset();
  if (!started) {
    run.startFailure = startFailure(StartFailure::Step::Create, createError);
    return run;
  }
  const UniqueHandle process(created.hProcess);
  UniqueHandle(created.hThread).reset();

  return collectChild(std::move(pipeReader), process);
}

}  // namespace scancommit::platform
