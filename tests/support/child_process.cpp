#include <algorithm>
#include <stdexcept>

#include "child_process.h"

namespace scancommit::testing {

std::string ExitStatus::describe() const {
  if (exited)
    return "exit code " + std::to_string(code);
  return "signal " + std::to_string(signal);
}

FinishedChild runCommand(const LaunchOptions& options, std::chrono::milliseconds timeout) {
  auto child = ChildProcess::start(options);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      child->kill();
      throw std::runtime_error("timed out: " + options.program);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (!child->pump(std::min(left, std::chrono::milliseconds(200))))
      break;
  }
  auto status = child->wait();
  return {status, child->output(), child->error()};
}

}  // namespace scancommit::testing
