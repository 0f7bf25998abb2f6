#include "launcher_ending_win32.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "launcher_mark_win32.h"
#include "running_processes_win32.h"
#include "task_launcher_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

std::string described(std::wstring_view program, DWORD id) {
  return toUtf8(program) + " (process " + std::to_string(id) + ")";
}

// The children of `parent` that still run: processes that name it as their parent and were
// created after it (an older one named an earlier process that had the same id). Its console's
// host, which lives as long as it does, is not one of them.
std::vector<UniqueHandle> runningChildren(const RunningProgram& parent) {
  std::vector<UniqueHandle> children;
  const ULONGLONG parentCreated = creationTime(parent.process.get());
  for (const ProcessEntry& entry : runningProcesses()) {
    if (entry.parent != parent.id || samePath(entry.program, L"conhost.exe"))
      continue;
    UniqueHandle child(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.id));
    if (child.valid() && creationTime(child.get()) >= parentCreated &&
        WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT)
      children.push_back(std::move(child));
  }
  return children;
}

DWORD millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0));
}

// Ends `launcher` and then `committers`, which are held still and run no Git; false when the
// launcher could not be ended (said in `failures`).
bool endLauncherAndCommitters(const RunningProgram& launcher,
                              const std::vector<const RunningProgram*>& committers,
                              std::chrono::steady_clock::time_point deadline,
                              std::vector<std::string>& failures) {
  if (!TerminateProcess(launcher.process.get(), static_cast<UINT>(SCHED_S_TASK_TERMINATED))) {
    const DWORD error = GetLastError();
    // A launcher that ended meanwhile (Task Scheduler's own stop) refuses to be ended.
    if (WaitForSingleObject(launcher.process.get(), 0) != WAIT_OBJECT_0) {
      failures.push_back("cannot end " + described(kLauncherProgram, launcher.id) + ": " +
                         systemText(error));
      return false;
    }
  }
  // The launcher's end would end its job, and the committers with it, a moment later; but a
  // committer that the system refused the job would outlive it. Each is ended here, held and
  // running no Git, and stays held until it has gone, so that none starts a Git in between.
  for (const RunningProgram* committer : committers) {
    // One that has ended meanwhile refuses; one that runs on is reported when awaited.
    TerminateProcess(committer->process.get(), static_cast<UINT>(SCHED_S_TASK_TERMINATED));
    WaitForSingleObject(committer->process.get(), millisecondsUntil(deadline));
  }
  return true;
}

// Waits until every one of `gits` has ended, or until `deadline`. (A wait that fails is tried
// again by the caller.)
void awaitGits(const std::vector<UniqueHandle>& gits,
               std::chrono::steady_clock::time_point deadline) {
  std::vector<HANDLE> handles(gits.size());
  std::transform(gits.begin(), gits.end(), handles.begin(),
                 [](const UniqueHandle& git) { return git.get(); });
  WaitForMultipleObjects(static_cast<DWORD>(std::min<std::size_t>(handles.size(), 64)),
                         handles.data(), TRUE, millisecondsUntil(deadline));
}

// Ends `launcher` at a moment when none of `committers` runs a Git, or at `deadline` all the same
// (said in `failures`), and the committers with it; false when it could not be ended (said too).
// `waiting` is called before the first wait for a Git.
bool endBetweenPasses(const RunningProgram& launcher,
                      const std::vector<const RunningProgram*>& committers,
                      std::chrono::steady_clock::time_point deadline,
                      std::vector<std::string>& failures, const std::function<void()>& waiting) {
  bool announced = false;
  for (;;) {
    // Held still, a committer starts no Git between the look at its children and the end.
    std::vector<HeldThreads> held;
    std::vector<UniqueHandle> gits;
    for (const RunningProgram* committer : committers) {
      held.emplace_back(committer->id);
      for (UniqueHandle& git : runningChildren(*committer))
        gits.push_back(std::move(git));
    }
    if (gits.empty() || millisecondsUntil(deadline) == 0) {
      if (!gits.empty()) {
        failures.push_back("ended " + described(kLauncherProgram, launcher.id) +
                           " while its committer's Git still ran: a lock it held may be left");
      }
      return endLauncherAndCommitters(launcher, committers, deadline, failures);
    }
    // A committer held still cannot read its Git's output, and a Git that has filled its pipe
    // waits for it: the committer goes on while the Git runs.
    held.clear();
    if (!announced) {
      waiting();
      announced = true;
    }
    // The pass goes on; its Git ends in its own time.
    awaitGits(gits, deadline);
  }
}

// The launchers that run now and that `takesLauncher` takes (by process id and executable path,
// with the process held open), and the committers that `takesCommitter` takes (by path): those
// that one of these launchers started, and the others.
FolderPrograms runningPrograms(
    const std::function<bool(DWORD id, const std::wstring& image)>& takesLauncher,
    const std::function<bool(const std::wstring& image)>& takesCommitter) {
  FolderPrograms programs;
  const std::vector<ProcessEntry> processes = runningProcesses();
  if (processes.empty()) {
    programs.failures.push_back("cannot list the running programs: " + systemText(GetLastError()));
    return programs;
  }
  std::vector<RunningProgram> committers;
  for (const ProcessEntry& entry : processes) {
    const bool launcher = samePath(entry.program, kLauncherProgram);
    if (!launcher && !samePath(entry.program, kCommitterProgram))
      continue;
    // Another user's process cannot be opened, and one that has ended since the list was made
    // is gone: neither is this user's to end.
    UniqueHandle process(OpenProcess(
        PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.id));
    if (!process.valid())
      continue;
    const std::optional<std::wstring> image = imagePath(process.get());
    if (!image || !(launcher ? takesLauncher(entry.id, *image) : takesCommitter(*image)))
      continue;
    RunningProgram found{entry.id, entry.parent, std::move(process)};
    (launcher ? programs.launchers : committers).push_back(std::move(found));
  }
  // The launchers are held open, so a committer created after a launcher that names it as its
  // parent is that launcher's.
  for (RunningProgram& committer : committers) {
    const ULONGLONG created = creationTime(committer.process.get());
    const bool started = std::any_of(
        programs.launchers.begin(), programs.launchers.end(), [&](const RunningProgram& launcher) {
          return launcher.id == committer.parent && creationTime(launcher.process.get()) <= created;
        });
    (started ? programs.committers : programs.others).push_back(std::move(committer));
  }
  return programs;
}

}  // namespace

FolderPrograms programsRunningFrom(const std::wstring& folder) {
  const std::wstring launcherPath = folder + L"\\" + std::wstring(kLauncherProgram);
  const std::wstring committerPath = folder + L"\\" + std::wstring(kCommitterProgram);
  return runningPrograms(
      [&](DWORD, const std::wstring& image) { return samePath(image, launcherPath); },
      [&](const std::wstring& image) { return samePath(image, committerPath); });
}

FolderPrograms launchersOfTask(const std::string& taskName) {
  FolderPrograms programs = runningPrograms(
      [&](DWORD id, const std::wstring&) {
        const UniqueHandle mark(OpenEventW(SYNCHRONIZE, FALSE, taskMarkName(id, taskName).c_str()));
        return mark.valid();
      },
      [](const std::wstring&) { return true; });
  programs.others.clear();
  return programs;
}

std::vector<std::string> endLaunchers(
    FolderPrograms& programs, const std::function<void(const RunningProgram& launcher)>& waiting) {
  std::vector<std::string> failures;
  const auto deadline = std::chrono::steady_clock::now() + kEndWait;
  const auto awaitEnd = [&](const RunningProgram& program, std::wstring_view name) {
    const DWORD result = WaitForSingleObject(program.process.get(),
                                             std::max<DWORD>(millisecondsUntil(deadline), 1000));
    if (result == WAIT_TIMEOUT) {
      failures.push_back(described(name, program.id) + " still runs after being ended");
    } else if (result != WAIT_OBJECT_0) {
      failures.push_back("cannot wait for " + described(name, program.id) + ": " +
                         systemText(GetLastError()));
    }
  };
  // Each launcher that was ended, and its committers, are awaited once all have been ended.
  std::vector<std::pair<const RunningProgram*, std::vector<const RunningProgram*>>> ended;
  for (const RunningProgram& launcher : programs.launchers) {
    std::vector<const RunningProgram*> committers;
    for (const RunningProgram& committer : programs.committers) {
      if (committer.parent == launcher.id)
        committers.push_back(&committer);
    }
    if (endBetweenPasses(launcher, committers, deadline, failures, [&] { waiting(launcher); }))
      ended.emplace_back(&launcher, std::move(committers));
  }
  for (const auto& [launcher, committers] : ended) {
    awaitEnd(*launcher, kLauncherProgram);
    for (const RunningProgram* committer : committers)
      awaitEnd(*committer, kCommitterProgram);
  }
  return failures;
}

}  // namespace scancommit::win32
