#include "program_run.h"

#include <algorithm>
#include <thread>

#include "console_log_reader.h"
#include "processes.h"

namespace scancommit::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kSlice(50);

std::chrono::milliseconds until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::clamp(left, std::chrono::milliseconds(0), kSlice);
}

}  // namespace

ProgramRun::ProgramRun(const LaunchOptions& options) : child_(ChildProcess::start(options)) {}

ProgramRun::~ProgramRun() = default;

bool ProgramRun::waitUntil(const std::function<bool(std::string_view log)>& condition,
                           std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition(child_->error()))
      return true;
    if (Clock::now() >= deadline) {
      // What has arrived by now counts, however late this thread got to run.
      child_->pump(std::chrono::milliseconds(0));
      return condition(child_->error());
    }
    if (!child_->pump(until(deadline))) {
      // Nothing more can come: the program ended (or closed its streams).
      return condition(child_->error());
    }
  }
}

bool ProgramRun::waitForEntries(std::string_view prefix, std::size_t count,
                                std::chrono::milliseconds timeout) {
  return waitUntil([&](std::string_view log) { return countEntries(log, prefix) >= count; },
                   timeout);
}

bool ProgramRun::waitForPasses(std::size_t count, std::chrono::milliseconds timeout) {
  return waitForEntries(kPassAnnouncement, count + 1, timeout);
}

bool ProgramRun::waitFor(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (condition())
      return true;
    pause(std::chrono::milliseconds(20));
  }
  return condition();
}

void ProgramRun::pause(std::chrono::milliseconds duration) {
  auto deadline = Clock::now() + duration;
  while (Clock::now() < deadline) {
    if (!child_->pump(until(deadline))) {
      // Nothing more can come: the program ended (or closed its streams).
      std::this_thread::sleep_for(until(deadline));
    }
  }
}

const std::string& ProgramRun::log() const {
  return child_->error();
}
const std::string& ProgramRun::output() const {
  return child_->output();
}

void ProgramRun::closeLog() {
  child_->closeError();
}

bool ProgramRun::running() {
  return !child_->poll().has_value();
}

pid_t ProgramRun::processId() const {
  return child_->processId();
}

bool ProgramRun::sendSignal(int signal) {
  return child_->sendSignal(signal);
}

bool ProgramRun::suspend() {
  return child_->suspend();
}

bool ProgramRun::resume() {
  return child_->resume();
}

// Waiting for the children to end with the program suspended could wait for ever: a child may
// block on its output pipe, which only the program reads, and on Windows a child whose start the
// program had not finished does not run yet. So the program is resumed while they end, and
// suspended again once they have; it may have started the next child meanwhile, and then the
// same happens again, until a suspension finds none.
bool ProgramRun::suspendBetweenChildren() {
  const auto deadline = Clock::now() + defaultWait();
  while (suspend()) {
    const std::vector<pid_t> running = runningChildren(processId());
    if (running.empty())
      return true;
    resume();
    // Ended means no longer among the program's running children: Wine gives an ended child's id
    // to the next process at once, and that process may be anything.
    const auto ended = waitFor(
        [&] {
          const std::vector<pid_t> now = runningChildren(processId());
          return std::none_of(running.begin(), running.end(), [&](pid_t child) {
            return std::find(now.begin(), now.end(), child) != now.end();
          });
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    if (!ended)
      return false;
  }
  return false;
}

std::optional<ExitStatus> ProgramRun::waitForEnd(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (auto status = child_->poll()) {
      endedByItself_ = true;
      return status;
    }
    if (!child_->pump(until(deadline))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return child_->poll();
}

FinishedRun ProgramRun::stop() {
  FinishedRun run;
  if (child_->poll())
    endedByItself_ = true;
  child_->kill();
  run.status = child_->wait();
  run.endedByItself = endedByItself_;
  // Whatever the program wrote before it ended is still in the pipes.
  auto deadline = Clock::now() + defaultWait();
  while (Clock::now() < deadline && child_->pump(until(deadline))) {
  }
  run.log = child_->error();
  run.output = child_->output();
  return run;
}

}  // namespace scancommit::testing
