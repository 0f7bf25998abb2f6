/*
 * Reads the argument list into a SetupCommand and words the usage, both from kSetupVerbForms, so
 * parser and help agree on the verbs. readSetupCommand settles help and version first, then
 * gathers the forms of the verb and tries them in turn until one fits the arguments. When none
 * fits, the refusal is chosen from those forms and the number of arguments, and comes back in the
 * command's failure.
 */
#include "setup_command.h"

#include <algorithm>

#include "interval.h"
#include "program_help.h"
#include "task_arguments.h"

namespace scancommit {

namespace {

constexpr std::string_view kAll = "--all";

// Each text begins with a blank, so setupUsage can append it straight to the verb's name.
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
  // `command` is written only on the paths that return true.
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
      // An empty interval is accepted but not stored, so intervalToRegister gives the default for
      // it just as for one left out.
      if (operands.size() == 2 && !operands[1].empty())
        command.interval = operands[1];
      return true;
  }
  return false;
}

bool takesARepository(const SetupVerbForm& form) {
  return form.operands == SetupOperands::Repository ||
         form.operands == SetupOperands::RepositoryAndInterval;
}

// Whether a form of `operands` takes fewer arguments than `given`.
bool takesFewer(SetupOperands operands, std::size_t given) {
  switch (operands) {
    case SetupOperands::None:
      return given > 0;
    case SetupOperands::Repository:
    case SetupOperands::All:
      return given > 1;
    case SetupOperands::RepositoryAndInterval:
      return given > 2;
  }
  return false;
}

// The forms of `name`, those that take "--all" first.
std::vector<SetupVerbForm> formsOf(std::string_view name) {
  std::vector<SetupVerbForm> forms;
  std::copy_if(kSetupVerbForms.begin(), kSetupVerbForms.end(), std::back_inserter(forms),
               [name](const SetupVerbForm& form) { return form.name == name; });
  // Puts RemoveAll before Remove, which the table lists the other way round. Otherwise "remove
  // --all" would fit the form with a repository and name a folder "--all".
  std::stable_partition(forms.begin(), forms.end(), [](const SetupVerbForm& form) {
    return form.operands == SetupOperands::All;
  });
  return forms;
}

}  // namespace

std::string intervalToRegister(const SetupCommand& command) {
  return command.interval.value_or(std::string(kDefaultInterval));
}

std::string setupUsage(std::string_view verb) {
  std::string usage;
  for (const SetupVerbForm& form : kSetupVerbForms) {
    // An empty verb selects the whole table; a name that is not in it gives an empty text.
    if (!verb.empty() && form.name != verb)
      continue;
    // The blanks are as wide as "usage: ", so the forms line up below each other.
    usage += usage.empty() ? "usage: " : "       ";
    usage +=
        "scancommit-setup " + std::string(form.name) + std::string(operandsText(form.operands));
    if (form.logBounds) {
      usage += " [" + std::string(kLogMaxSizeOption) + " SIZE] [" +
               std::string(kLogMaxFilesOption) + " COUNT]";
    }
    usage += "\n";
  }
  if (verb.empty())
    usage += "/?, -h or --help after a verb shows its usage alone; --version the version.\n";
  return usage;
}

SetupCommand readSetupCommand(const std::vector<std::string>& arguments) {
  // On a refusal the verb keeps its default, List, so a caller must look at `failure` before
  // `verb`.
  SetupCommand command;
  if (asksForHelp(arguments) || asksForVersion(arguments)) {
    // Help wins where both tests hold.
    command.verb = asksForHelp(arguments) ? SetupVerb::Help : SetupVerb::Version;
    return command;
  }
  if (arguments.empty() || arguments[0].empty()) {
    command.failure = Failure{"no command given"};
    return command;
  }
  const std::string& name = arguments[0];
  const std::vector<std::string> given(arguments.begin() + 1, arguments.end());
  const std::vector<SetupVerbForm> forms = formsOf(name);
  // The flag counts only directly after a known verb. "nonsense /?" goes on to be refused as an
  // unknown command.
  if (!forms.empty() && !given.empty() && isHelpFlag(given[0])) {
    command.verb = SetupVerb::Help;
    command.helpVerb = name;
    return command;
  }
  for (const SetupVerbForm& form : forms) {
    // A fresh command for each form, so nothing read for one that does not fit reaches the next.
    SetupCommand read;
    std::vector<std::string> operands = given;
    if (form.logBounds) {
      LogBoundsOptions options = takeLogBoundsOptions(given);
      // A refused option ends the reading at once, as its own message says more than a wrong
      // number of arguments would.
      if (options.failure) {
        command.failure = std::move(options.failure);
        return command;
      }
      // The options are taken out before the operands are counted: "register C:\Notes
      // --log-max-files 5" leaves one operand.
      operands = std::move(options.rest);
      read.logBounds = options.bounds;
    }
    if (takes(form, operands, read)) {
      read.verb = form.verb;
      return read;
    }
  }
  // Has to be tested first: all_of is true for an empty list, so an unknown verb would otherwise
  // be told that it takes --all alone.
  if (forms.empty()) {
    command.failure = Failure{"unknown command: " + name};
  } else if (std::all_of(forms.begin(), forms.end(), [](const SetupVerbForm& form) {
               return form.operands == SetupOperands::All;
             })) {
    command.failure = Failure{name + " takes --all alone"};
  } else if (std::all_of(forms.begin(), forms.end(),
                         [&given](const SetupVerbForm& form) {
                           // "remove C:\My Notes" gives two arguments where both forms of remove
                           // take one, so the hint about blanks is added. "list x" also has too
                           // many, but list takes no repository and gets the plain message.
                           return takesFewer(form.operands, given.size());
                         }) &&
             std::any_of(forms.begin(), forms.end(), takesARepository)) {
    // "C:\My Notes" unquoted is two arguments.
    command.failure =
        Failure{"wrong number of arguments for " + name + ". " + std::string(kBlanksHint)};
  } else {
    command.failure = Failure{"wrong number of arguments for " + name};
  }
  return command;
}

}  // namespace scancommit
