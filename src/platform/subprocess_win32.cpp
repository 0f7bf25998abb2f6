// The Win32 backend of the child-process half of subprocess.h.

#include "subprocess.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "child_collection_win32.h"
#include "child_startup_win32.h"
#include "paths_win32.h"
#include "platform.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "windows_command_line.h"
#include "windows_working_directory.h"

namespace scancommit::platform {

namespace {

using win32::UniqueHandle;

StartFailure startFailure(StartFailure::Step step, DWORD error) {
  return StartFailure{step, win32::systemText(error)};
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

// The working directory as the child will get it, examined before anything is created: every
// check below and CreateProcessW use this one resolved name. Another spelling of it
// ("//?/C:/work/dot." for "\\?\C:\work\dot.") names another folder on Windows, where only the
// backslashed device path keeps a last dot. Wine's GetFullPathNameW drops that dot from both
// spellings, so that under Wine they resolve alike: only a real Windows shows a check made under
// another name than the child's.
std::optional<StartFailure> resolveWorkingDirectory(const std::string& workingDirectory,
                                                    std::wstring& resolved) {
  constexpr StartFailure::Step kStep = StartFailure::Step::WorkingDirectory;
  const std::optional<std::wstring> directory =
      win32::fullPath(win32::toWide(nativeWorkingDirectory(workingDirectory)));
  if (!directory)
    return startFailure(kStep, GetLastError());
  if (std::optional<std::string> tooLong = win32::workingDirectoryTooLong(*directory))
    return StartFailure{kStep, std::move(*tooLong)};
  const DWORD attributes = GetFileAttributesW(directory->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return startFailure(kStep, GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return startFailure(kStep, ERROR_DIRECTORY);
  if (const DWORD refused = traverseRefusal(*directory); refused != ERROR_SUCCESS)
    return startFailure(kStep, refused);
  resolved = *directory;
  return std::nullopt;
}

// What CreateProcessW is given to run `file`: the application and its command line.
struct ChildCommand {
  std::wstring application;
  std::wstring line;
};

std::optional<StartFailure> commandFor(const std::string& file,
                                       const std::vector<std::string>& arguments,
                                       const std::wstring& directory, ChildCommand& command) {
  if (!isBatchFile(file)) {
    command = {win32::toWide(file), win32::toWide(windowsCommandLine(arguments))};
    return std::nullopt;
  }
  if (commandInterpreterRefuses(directory))
    return StartFailure{StartFailure::Step::Create, kBatchFileInNetworkPath};
  // Started directly, a batch file is handed to the interpreter with the plain command line, and
  // the interpreter looks the program name up again by its own rules (its current directory
  // first), which can run another file than the located one.
  const std::optional<std::string> batchLine = batchCommandLine(file, arguments);
  if (!batchLine)
    return startFailure(StartFailure::Step::Create, ERROR_BAD_ARGUMENTS);
  command = {systemCommandInterpreter(), win32::toWide(*batchLine)};
  return std::nullopt;
}

// The child's standard streams and the program's end of its output pipe.
struct ChildStreams {
  UniqueHandle nullInput;
  UniqueHandle pipeReader;
  UniqueHandle pipeWriter;
};

// Only the child's ends are ever inheritable: the null input from its creation on, the pipe's
// write end from just before the child is created (the pipe is made with neither end
// inheritable). The pipe's read end and every other handle of the program never are. The
// attribute list restricts inheritance to exactly these two handles in any case; keeping the read
// end non-inheritable keeps even a system that ignores the list from leaking it into the child,
// which would keep the pipe open.
std::optional<StartFailure> openStreams(ChildStreams& streams) {
  constexpr StartFailure::Step kStep = StartFailure::Step::Create;
  streams.nullInput = win32::openNullInput();
  if (!streams.nullInput.valid())
    return startFailure(kStep, GetLastError());
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
    return startFailure(kStep, GetLastError());
  streams.pipeReader.reset(readEnd);
  streams.pipeWriter.reset(writeEnd);
  // The program is single-threaded, so no other thread can create a child between the pipe's
  // creation and this call and inherit the write end by accident.
  if (!SetHandleInformation(streams.pipeWriter.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
    return startFailure(kStep, GetLastError());
  return std::nullopt;
}

// Creates the child with `streams`; its process handle, or the failure. The program's copies of
// the child's ends are closed either way.
std::optional<StartFailure> createChild(const ChildCommand& command, const std::wstring& directory,
                                        ChildStreams& streams, UniqueHandle& process) {
  win32::ChildStartupInfo startup;
  if (!startup.prepare(streams.nullInput.get(), streams.pipeWriter.get()))
    return startFailure(StartFailure::Step::Create, GetLastError());

  // CreateProcessW may write into the command line, so it gets a buffer of its own.
  std::vector<wchar_t> lineBuffer(command.line.begin(), command.line.end());
  lineBuffer.push_back(L'\0');

  // Git is a console program: started by a committer without a console (a scheduled task) it
  // would open a console window of its own, every time. CREATE_NO_WINDOW gives it a console
  // without a window instead, which the programs Git starts in turn share. A committer with a
  // console lets Git share that one, as any console program does.
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | win32::consoleChildFlags();
  PROCESS_INFORMATION created{};
  // A child is created with the error mode of its parent at that moment. Git gets the program's
  // mode and SEM_NOGPFAULTERRORBOX: a Git that crashes ends at once with its exception code, with
  // no "stopped working" dialog to hold the pass (the program's WerSetFlags covers the program
  // alone). The program's own mode goes back right after, so that its own crash is still
  // reported; the program is single-threaded, so nothing else runs in between.
  const UINT programMode = GetErrorMode();
  SetErrorMode(programMode | SEM_NOGPFAULTERRORBOX);
  const BOOL started =
      CreateProcessW(command.application.c_str(), lineBuffer.data(), nullptr, nullptr, TRUE, flags,
                     nullptr, directory.c_str(), startup.get(), &created);
  const DWORD createError = started ? ERROR_SUCCESS : GetLastError();
  SetErrorMode(programMode);
  // The child holds its own copies now; the program's must go, or the pipe never ends.
  streams.pipeWriter.reset();
  streams.nullInput.reset();
  if (!started)
    return startFailure(StartFailure::Step::Create, createError);
  process.reset(created.hProcess);
  UniqueHandle(created.hThread).reset();
  return std::nullopt;
}

}  // namespace

ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  ChildRun run;
  std::wstring directory;
  ChildCommand command;
  ChildStreams streams;
  UniqueHandle process;
  run.startFailure = resolveWorkingDirectory(workingDirectory, directory);
  if (!run.startFailure)
    run.startFailure = commandFor(file, arguments, directory, command);
  if (!run.startFailure)
    run.startFailure = openStreams(streams);
  if (!run.startFailure)
    run.startFailure = createChild(command, directory, streams, process);
  if (run.startFailure)
    return run;
  return win32::collectChild(std::move(streams.pipeReader), process);
}

}  // namespace scancommit::platform
