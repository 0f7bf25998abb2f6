#pragma once

// POSIX only: a seam for the tests of starting a child. Most steps of preparing a child cannot be
// made to fail on demand, yet each one's failure must stop the start; the tests make them fail
// here one at a time.

#include <optional>

namespace scancommit::platform {

// The checked steps of one runChild, in the order it takes them.
enum class ChildStep {
  CreatePipe,
  FileActionsInit,
  OpenNullInput,
  DupOutput,
  DupError,
  ChangeDirectory,
  AttributesInit,
  DefaultSignals,
  SignalMask,
  Flags,
  ReadOutput,
};
inline constexpr int kChildStepCount = static_cast<int>(ChildStep::ReadOutput) + 1;

struct InjectedFault {
  ChildStep step;
  int error;  // the errno value the step reports
};

// Tests only: the next runChild fails at `fault.step` as if the system had returned
// `fault.error` there; nullopt takes a pending fault back. The fault is used up by that one run.
void injectChildFault(std::optional<InjectedFault> fault);

}  // namespace scancommit::platform
