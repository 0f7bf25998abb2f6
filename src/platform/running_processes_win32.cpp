/*
 * Takes toolhelp snapshots to list processes and to find a process's threads, and queries a
 * caller's process handle for its path and creation time. Failed queries come back as an empty
 * result, nullopt or 0. The thread holder keeps an open handle for each thread it suspended, and
 * its destructor resumes whatever is still held.
 */
#include "running_processes_win32.h"

#include <tlhelp32.h>

#include <algorithm>

#include "file_time_win32.h"

namespace scancommit::win32 {

std::vector<ProcessEntry> runningProcesses() {
  std::vector<ProcessEntry> processes;
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid())
    return processes;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
  }
  return processes;
}

std::optional<std::wstring> imagePath(HANDLE process) {
  std::vector<wchar_t> buffer(32768);
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &size))
    return std::nullopt;
  // The call has replaced the capacity in `size` with the path's length, without the terminator.
  return std::wstring(buffer.data(), size);
}

ULONGLONG creationTime(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
    return 0;
  return fileTimeTicks(created);
}

HeldThreads::HeldThreads(DWORD process) {
  // If thread A starts B after the first snapshot, pass one holds A, pass two B, and pass three
  // finds nothing new and ends the loop.
  for (bool found = true; found;) {
    found = false;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid())
      return;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry)) {
      // A thread snapshot covers the whole system, hence the owner check. Suspending a held thread
      // again would raise its suspend count, which release() lowers only once.
      if (entry.th32OwnerProcessID != process ||
          std::find(ids_.begin(), ids_.end(), entry.th32ThreadID) != ids_.end()) {
        continue;
      }
      UniqueHandle thread(
          OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID));
      if (!thread.valid() || SuspendThread(thread.get()) == static_cast<DWORD>(-1))
        continue;  // ended meanwhile
      // A suspension takes effect asynchronously; reading the thread's context waits for it.
      CONTEXT context{};
      context.ContextFlags = CONTEXT_CONTROL;
      GetThreadContext(thread.get(), &context);
      ids_.push_back(entry.th32ThreadID);
      held_.push_back(std::move(thread));
      found = true;
    }
  }
}

HeldThreads::~HeldThreads() {
  release();
}

bool HeldThreads::release() {
  bool resumed = !held_.empty();
  // ResumeThread stands left of && so that one failure does not keep the remaining threads from
  // being resumed.
  for (const UniqueHandle& thread : held_)
    resumed = ResumeThread(thread.get()) != static_cast<DWORD>(-1) && resumed;
  held_.clear();
  ids_.clear();
  return resumed;
}

}  // namespace scancommit::win32
