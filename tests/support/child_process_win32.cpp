// Windows implementation of the test launcher: CreateProcessW with an explicit handle list, a job
// object that takes the whole process tree down, and one reader thread per captured stream
// (anonymous pipes cannot be waited on with a timeout).

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "child_startup_win32.h"
#include "rescue_log.h"
#include "running_processes_win32.h"
#include "text_win32.h"
#include "unique_handle_win32.h"
#include "wine.h"

namespace scancommit::testing {
namespace {

using win32::AttributeList;
using win32::toWide;
using win32::UniqueHandle;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

// The standard Windows quoting of one argument, so that the child's parser gets it back intact.
// Deliberately a copy of its own: the end-to-end tests check the program's quoting of Git's
// arguments, which must not be the code that starts the program under test.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      line.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    line += *it;
  }
  line += L'"';
}

// Text read by a thread from one pipe, handed over under a lock.
struct Stream {
  UniqueHandle read;
  std::thread reader;
  std::string pending;
  bool ended = false;
  bool discard = false;
};

class Win32Child final : public ChildProcess {
 public:
  explicit Win32Child(const LaunchOptions& options) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    std::vector<HANDLE> inherited;
    UniqueHandle childIn, childOut, childErr;

    if (options.standardInput == StreamMode::Null) {
      childIn = UniqueHandle(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inheritable, OPEN_EXISTING, 0, nullptr));
      if (!childIn.valid()) {
        fail("open NUL");
      }
      inherited.push_back(childIn.get());
    } else if (options.standardInput == StreamMode::Pipe) {
      HANDLE readEnd = nullptr;
      HANDLE writeEnd = nullptr;
      if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        fail("CreatePipe");
      }
      childIn = UniqueHandle(readEnd);
      inWrite_ = UniqueHandle(writeEnd);
      // Fits in the pipe's buffer, so the write cannot wait for a reader.
      DWORD written = 0;
      if (!::WriteFile(writeEnd, options.inputData.data(),
                       static_cast<DWORD>(options.inputData.size()), &written, nullptr) ||
          written != options.inputData.size()) {
        fail("write to the input pipe");
      }
      if (!::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
        fail("SetHandleInformation");
      }
      inherited.push_back(childIn.get());
    }
    auto connect = [&](StreamMode mode, Stream& stream, UniqueHandle& childEnd) {
      if (mode == StreamMode::Capture) {
        HANDLE readEnd = nullptr;
        HANDLE writeEnd = nullptr;
        // Both ends start non-inheritable; only the child's end is made inheritable, and the
        // handle list keeps it from reaching any other child.
        if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
          fail("CreatePipe");
        }
        stream.read = UniqueHandle(readEnd);
        childEnd = UniqueHandle(writeEnd);
        if (!::SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
          fail("SetHandleInformation");
        }
      } else {
        stream.ended = true;
        if (mode == StreamMode::Null) {
          childEnd =
              UniqueHandle(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inheritable, OPEN_EXISTING, 0, nullptr));
        }
      }
      if (childEnd.valid()) {
        inherited.push_back(childEnd.get());
      }
    };
    connect(options.standardOutput, out_, childOut);
    connect(options.standardError, err_, childErr);

    AttributeList attributes;
    if (!attributes.initialise(1)) {
      fail("InitializeProcThreadAttributeList");
    }
    if (!inherited.empty() &&
        !::UpdateProcThreadAttribute(attributes.get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                     inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                     nullptr)) {
      fail("UpdateProcThreadAttribute");
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childIn.valid() ? childIn.get() : nullptr;
    startup.StartupInfo.hStdOutput = childOut.valid() ? childOut.get() : nullptr;
    startup.StartupInfo.hStdError = childErr.valid() ? childErr.get() : nullptr;
    startup.lpAttributeList = attributes.get();

    std::vector<std::string> arguments = options.arguments;
    if (arguments.empty()) {
      arguments.push_back(options.program);
    }
    std::wstring commandLine;
    for (const std::string& argument : arguments) {
      if (!commandLine.empty()) {
        commandLine += L' ';
      }
      appendQuoted(commandLine, toWide(argument));
    }

    auto variables = options.environment.variables();
    std::sort(variables.begin(), variables.end(), [](const auto& a, const auto& b) {
      return ::lstrcmpiW(toWide(a.first).c_str(), toWide(b.first).c_str()) < 0;
    });
    std::wstring environmentBlock;
    for (const auto& [name, value] : variables) {
      environmentBlock += toWide(name + "=" + value);
      environmentBlock += L'\0';
    }
    environmentBlock += L'\0';

    job_ = UniqueHandle(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits,
                              sizeof limits);

    const std::wstring program = toWide(options.program);
    const std::wstring directory = toWide(options.workingDirectory);
    // The program gets a console of its own without a window, as a program started from a
    // console window has one: its Git children share it. (Without a console it would start every
    // Git with a console of its own, which costs Wine a process per Git.)
    PROCESS_INFORMATION process{};
    // Wine now and then refuses a start with ERROR_INTERNAL_ERROR when the new process does not
    // come up (seen once in a whole Windows suite, on a test's own Git call): under Wine a start
    // the test makes for itself is tried again then, a few times, so that the verdict is about
    // the program, and each retry is recorded as a rescue. Windows itself gets no second try.
    for (int attempt = 1;; ++attempt) {
      if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                           !inherited.empty(),
                           CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                               EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW,
                           environmentBlock.data(), directory.empty() ? nullptr : directory.c_str(),
                           &startup.StartupInfo, &process)) {
        break;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_INTERNAL_ERROR || attempt == 3 || !underWine()) {
        ::SetLastError(error);
        fail("cannot start " + options.program);
      }
      recordRescue("Wine refused to start " + options.program +
                   " (ERROR_INTERNAL_ERROR); started it again");
    }
    process_ = UniqueHandle(process.hProcess);
    UniqueHandle thread(process.hThread);
    ::AssignProcessToJobObject(job_.get(), process_.get());
    ::ResumeThread(thread.get());

    startReader(out_);
    startReader(err_);
  }

  ~Win32Child() override {
    kill();
    wait();
    for (Stream* stream : {&out_, &err_}) {
      if (stream->reader.joinable()) {
        stream->reader.join();
      }
    }
  }

  bool pump(std::chrono::milliseconds timeout) override {
    std::unique_lock lock(mutex_);
    auto hasNews = [this] {
      return !out_.pending.empty() || !err_.pending.empty() || (out_.ended && err_.ended);
    };
    arrived_.wait_for(lock, timeout, hasNews);
    output_ += std::exchange(out_.pending, {});
    error_ += std::exchange(err_.pending, {});
    return !(out_.ended && err_.ended);
  }

  const std::string& output() const override { return output_; }
  const std::string& error() const override { return error_; }

  // Anonymous pipes cannot be closed under a blocked reader, so the reader keeps draining the
  // pipe and drops what it reads: the child's writes go on succeeding but never block.
  void closeError() override {
    std::lock_guard lock(mutex_);
    err_.discard = true;
    err_.pending.clear();
    err_.ended = true;
    arrived_.notify_all();
  }

  std::optional<ExitStatus> poll() override {
    if (::WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    return exitStatus();
  }

  ExitStatus wait() override {
    ::WaitForSingleObject(process_.get(), INFINITE);
    return exitStatus();
  }

  pid_t processId() const override { return static_cast<pid_t>(::GetProcessId(process_.get())); }

  void kill() override { ::TerminateJobObject(job_.get(), 1); }

  bool sendSignal(int) override { return false; }

  bool suspend() override {
    if (poll()) {
      return false;
    }
    held_.emplace(::GetProcessId(process_.get()));
    return held_->holdsAny();
  }

  bool resume() override {
    const bool resumed = held_ && held_->release();
    held_.reset();
    return resumed;
  }

 private:
  ExitStatus exitStatus() const {
    DWORD code = 0;
    ::GetExitCodeProcess(process_.get(), &code);
    return ExitStatus{true, static_cast<int>(code), 0};
  }

  void startReader(Stream& stream) {
    if (!stream.read.valid()) {
      return;
    }
    stream.reader = std::thread([this, &stream] {
      char buffer[65536];
      DWORD got = 0;
      while (::ReadFile(stream.read.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard lock(mutex_);
        if (!stream.discard) {
          stream.pending.append(buffer, got);
        }
        arrived_.notify_all();
      }
      std::lock_guard lock(mutex_);
      stream.ended = true;
      arrived_.notify_all();
    });
  }

  UniqueHandle job_;
  UniqueHandle process_;
  std::optional<win32::HeldThreads> held_;  // the child's threads while suspended
  // The write end of an input pipe: closed with this object, after the child has been ended.
  UniqueHandle inWrite_;
  Stream out_, err_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string output_, error_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const LaunchOptions& options) {
  return std::make_unique<Win32Child>(options);
}

}  // namespace scancommit::testing
