/*
 * Runs a child under a steady-clock deadline, draining its output until the captured streams end
 * and only then collecting its status.
 */
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "child_process.h"

namespace scancommit::testing {

std::string ExitStatus::describe() const {
  if (exited)
    return "exit code " + std::to_string(code);
  return "signal " + std::to_string(signal);
}

std::chrono::milliseconds defaultWait() {
  long scale = 1;
  if (const char* text = std::getenv("SCANCOMMIT_TEST_TIME_SCALE")) {
    // Text that is not a number parses as 0, and it or a negative value is raised to 1, so the
    // wait never shrinks below two minutes.
    scale = std::max(1L, std::strtol(text, nullptr, 10));
  }
  return std::chrono::minutes(2) * scale;
}

FinishedChild runCommand(const LaunchOptions& options, std::chrono::milliseconds timeout) {
  auto child = ChildProcess::start(options);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      child->kill();
      throw std::runtime_error("hung: " + options.program);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // Each wait is capped at 200 ms or the time left, whichever is shorter.
    if (!child->pump(std::min(left, std::chrono::milliseconds(200))))
      break;
  }
  auto status = child->wait();
  return {status, child->output(), child->error()};
}

}  // namespace scancommit::testing
