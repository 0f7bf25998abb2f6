#include "setup_command.h"

#include <algorithm>

#include "interval.h"

namespace scancommit {

namespace {

constexpr std::string_view kAll = "--all";

std::string_view operandsText(SetupOperands operands) {
  switch (operands) {
    case SetupOperands::None:
      break;
    case SetupOperands::Repository:
      return " REPOSITORY";
    case SetupOperands::RepositoryAndInterval:
      return " REPOSITORY [INTERVAL]";
    case SetupOperands::All:
      return " --all";
  }
  return "";
}

// Whether `operands`, the arguments after the verb, are what `form` takes; fills in `command`.
// "--all" is tried first, so after a verb that has such a form it is never a repository.
bool takes(const SetupVerbForm& form, const std::vector<std::string>& operands,
           SetupCommand& command) {
  switch (form.operands) {
    case SetupOperands::None:
      return operands.empty();
    case SetupOperands::All:
      return operands.size() == 1 && operands[0] == kAll;
    case SetupOperands::Repository:
      if (operands.size() != 1 || operands[0].empty())
        return false;
      command.repository = operands[0];
      return true;
    case SetupOperands::RepositoryAndInterval:
      if (operands.empty() || operands.size() > 2 || operands[0].empty())
        return false;
      command.repository = operands[0];
      if (operands.size() == 2 && !operands[1].empty())
        command.interval = operands[1];
      return true;
  }
  return false;
}

// The forms of `name`, those that take "--all" first.
std::vector<SetupVerbForm> formsOf(std::string_view name) {
  std::vector<SetupVerbForm> forms;
  std::copy_if(kSetupVerbForms.begin(), kSetupVerbForms.end(), std::back_inserter(forms),
               [name](const SetupVerbForm& form) { return form.name == name; });
  std::stable_partition(forms.begin(), forms.end(), [](const SetupVerbForm& form) {
    return form.operands == SetupOperands::All;
  });
  return forms;
}

}  // namespace

std::string intervalToRegister(const SetupCommand& command) {
  return command.interval.value_or(std::string(kDefaultInterval));
}

std::string setupUsage() {
  std::string usage;
  for (const SetupVerbForm& form : kSetupVerbForms) {
    usage += usage.empty() ? "usage: " : "       ";
    usage += "scancommit-setup " + std::string(form.name) +
             std::string(operandsText(form.operands)) + "\n";
  }
  return usage;
}

SetupCommand readSetupCommand(const std::vector<std::string>& arguments) {
  SetupCommand command;
  if (arguments.empty() || arguments[0].empty()) {
    command.failure = Failure{"no command given"};
    return command;
  }
  const std::string& name = arguments[0];
  const std::vector<std::string> operands(arguments.begin() + 1, arguments.end());
  const std::vector<SetupVerbForm> forms = formsOf(name);
  for (const SetupVerbForm& form : forms) {
    SetupCommand read;
    if (takes(form, operands, read)) {
      read.verb = form.verb;
      return read;
    }
  }
  if (forms.empty()) {
    command.failure = Failure{"unknown command: " + name};
  } else if (std::all_of(forms.begin(), forms.end(), [](const SetupVerbForm& form) {
               return form.operands == SetupOperands::All;
             })) {
    command.failure = Failure{name + " takes --all alone"};
  } else {
    command.failure = Failure{"wrong number of arguments for " + name};
  }
  return command;
}

}  // namespace scancommit
