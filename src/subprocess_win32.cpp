// The Win32 backend of process.h: the file probe, the lookup rules and child processes.

#include "subprocess.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_win32.h"

namespace scancommit::win32 {

namespace {

bool needsQuotes(std::wstring_view item, std::wstring_view specialCharacters) {
  return item.empty() || item.find_first_of(specialCharacters) != std::wstring_view::npos;
}

// The characters that end an unquoted item for the command-line parser.
constexpr std::wstring_view kBlanksAndQuote = L" \t\n\v\"";

// Quotes `item` by the parser's rules: 2n backslashes before a quote stand for n backslashes,
// 2n+1 backslashes and a quote for n backslashes and a literal quote; other backslashes are
// literal.
std::wstring quoted(std::wstring_view item) {
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t character : item) {
    if (character == L'\\') {
      ++backslashes;
      continue;
    }
    if (character == L'"') {
      result.append(2 * backslashes + 1, L'\\');
    } else {
      result.append(backslashes, L'\\');
    }
    backslashes = 0;
    result.push_back(character);
  }
  // The closing quote follows: the backslashes before it are doubled so that they stay literal.
  result.append(2 * backslashes, L'\\');
  result.push_back(L'"');
  return result;
}

}  // namespace

std::wstring quoteArgument(std::wstring_view item) {
  if (!needsQuotes(item, kBlanksAndQuote))
    return std::wstring(item);
  return quoted(item);
}

std::wstring commandLine(const std::vector<std::wstring>& items) {
  std::wstring line;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0)
      line.push_back(L' ');
    if (index == 0) {
      // The program name is read up to the next quote with no escapes at all.
      if (needsQuotes(items[0], L" \t")) {
        line += L'"' + items[0] + L'"';
      } else {
        line += items[0];
      }
    } else {
      line += quoteArgument(items[index]);
    }
  }
  return line;
}

bool isBatchFile(std::wstring_view path) {
  if (path.size() < 4)
    return false;
  std::wstring extension(path.substr(path.size() - 4));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t character) { return static_cast<wchar_t>(std::towlower(character)); });
  return extension == L".bat" || extension == L".cmd";
}

std::optional<std::wstring> batchCommandLine(std::wstring_view batchPath,
                                             const std::vector<std::wstring>& items) {
  // Outside quotes the interpreter acts on & | < > ^ ( ) and splits at , ; = and blanks, so an
  // argument with any of them is quoted; inside quotes it still expands %NAME% and a quote ends
  // the quoting, and a line break ends the command: those cannot be passed safely at all.
  constexpr std::wstring_view kInterpreterSpecial = L" \t\n\v\"&|<>^(),;=";
  std::wstring line = L"cmd.exe /d /v:off /s /c \"" + quoted(batchPath);
  for (std::size_t index = 1; index < items.size(); ++index) {
    const std::wstring& item = items[index];
    if (item.find_first_of(std::wstring_view(L"%\"\r\n\0", 5)) != std::wstring::npos) {
      return std::nullopt;
    }
    line.push_back(L' ');
    line += needsQuotes(item, kInterpreterSpecial) ? quoted(item) : item;
  }
  line.push_back(L'"');
  return line;
}

}  // namespace scancommit::win32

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
  FileIdentity identity;
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

namespace {

// Owns an initialised attribute list and the memory behind it.
class AttributeList {
 public:
  AttributeList() = default;
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  ~AttributeList() {
    if (initialised_)
      DeleteProcThreadAttributeList(get());
  }

  // Room for `count` attributes; false with the last error set when the system refuses.
  bool initialise(DWORD count) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, count, 0, &size);
    storage_ = std::make_unique<unsigned char[]>(size);
    if (!InitializeProcThreadAttributeList(get(), count, 0, &size))
      return false;
    initialised_ = true;
    return true;
  }
  LPPROC_THREAD_ATTRIBUTE_LIST get() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
  }

 private:
  std::unique_ptr<unsigned char[]> storage_;
  bool initialised_ = false;
};

StartFailure startFailure(StartFailure::Step step, DWORD error) {
  return StartFailure{step, systemText(error)};
}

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

// The full form of a directory path, resolved against the program's own current directory.
std::wstring fullPath(const std::wstring& path) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0)
      return path;
    if (length < buffer.size())
      return std::wstring(buffer.data(), length);
    buffer.resize(length);
  }
}

// Reads `pipe` until every writer has closed it.
CapturedText readToEnd(HANDLE pipe) {
  CaptureBuffer capture;
  for (;;) {
    const std::span<char> room = capture.room();
    constexpr std::size_t kLargestRead = 1u << 30;
    const DWORD request = static_cast<DWORD>(std::min(room.size(), kLargestRead));
    DWORD done = 0;
    // ERROR_BROKEN_PIPE is the normal end: the last writer has gone. Any other error ends the
    // capture as well, since nothing more can be read from the pipe.
    if (!ReadFile(pipe, room.data(), request, &done, nullptr))
      break;
    // A zero-byte read comes from a writer's zero-length write, not from the end.
    capture.commit(done);
  }
  return std::move(capture).finish();
}

}  // namespace

ChildRun runChild(const std::string& file, const std::vector<std::string>& arguments,
                  const std::string& workingDirectory) {
  ChildRun run;

  // The working directory is examined before anything is created.
  const std::wstring directory = toWide(workingDirectory);
  const DWORD attributes = GetFileAttributesW(directory.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, GetLastError());
    return run;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    run.startFailure = startFailure(StartFailure::Step::WorkingDirectory, ERROR_DIRECTORY);
    return run;
  }

  std::vector<std::wstring> items;
  items.reserve(arguments.size());
  for (const std::string& argument : arguments)
    items.push_back(toWide(argument));

  std::wstring application = toWide(file);
  std::wstring line;
  if (isBatchFile(application)) {
    // Started directly, a batch file is handed to the interpreter with the plain command line,
    // and the interpreter looks the program name up again by its own rules (its current
    // directory first), which can run another file than the located one.
    const std::optional<std::wstring> batchLine = batchCommandLine(application, items);
    if (!batchLine) {
      run.startFailure = startFailure(StartFailure::Step::Create, ERROR_BAD_ARGUMENTS);
      return run;
    }
    line = *batchLine;
    application = systemCommandInterpreter();
  } else {
    line = commandLine(items);
  }

  // Only the child's ends are inheritable, from their creation on: the pipe's read end and every
  // other handle of the program never are. The attribute list below restricts inheritance to
  // exactly these two handles in any case; inheritable-from-creation keeps even a system that
  // ignores the list from leaking the read end into the child, which would keep the pipe open.
  SECURITY_ATTRIBUTES inheritable{};
  inheritable.nLength = sizeof inheritable;
  inheritable.bInheritHandle = TRUE;

  UniqueHandle nullInput(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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

  // Standard output and standard error are the same handle; the list names each handle once.
  HANDLE inherited[] = {nullInput.get(), pipeWriter.get()};
  AttributeList attributeList;
  if (!attributeList.initialise(1) ||
      !UpdateProcThreadAttribute(attributeList.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited, sizeof inherited, nullptr, nullptr)) {
    run.startFailure = startFailure(StartFailure::Step::Create, GetLastError());
    return run;
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nullInput.get();
  startup.StartupInfo.hStdOutput = pipeWriter.get();
  startup.StartupInfo.hStdError = pipeWriter.get();
  startup.lpAttributeList = attributeList.get();

  const std::wstring childDirectory = fullPath(directory);
  // CreateProcessW may write into the command line, so it gets a buffer of its own.
  std::vector<wchar_t> lineBuffer(line.begin(), line.end());
  lineBuffer.push_back(L'\0');

  PROCESS_INFORMATION created{};
  const BOOL started = CreateProcessW(application.c_str(), lineBuffer.data(), nullptr, nullptr,
                                      TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                      childDirectory.c_str(), &startup.StartupInfo, &created);
  const DWORD createError = started ? ERROR_SUCCESS : GetLastError();
  // The child holds its own copies now; the program's must go, or the pipe never ends.
  pipeWriter.reset();
  nullInput.reset();
  if (!started) {
    run.startFailure = startFailure(StartFailure::Step::Create, createError);
    return run;
  }
  UniqueHandle process(created.hProcess);
  UniqueHandle thread(created.hThread);
  thread.reset();

  run.output = readToEnd(pipeReader.get());
  WaitForSingleObject(process.get(), INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.get(), &exitCode);
  run.end.exited = true;
  run.end.exitCode = exitCode;
  return run;
}

}  // namespace scancommit::platform
