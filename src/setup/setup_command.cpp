#include "setup_command.h"

namespace scancommit {

std::string setupUsage() {
  return "usage: scancommit-setup register REPOSITORY [INTERVAL]\n"
         "       scancommit-setup list\n"
         "       scancommit-setup remove REPOSITORY\n"
         "       scancommit-setup remove --all\n"
         "       scancommit-setup stop --all\n"
         "       scancommit-setup start --all\n";
}

SetupCommand readSetupCommand(const std::vector<std::string>& arguments) {
  SetupCommand command;
  const std::string verb = arguments.empty() ? std::string() : arguments[0];
  const std::size_t operands = arguments.empty() ? 0 : arguments.size() - 1;
  if (verb == "register" && (operands == 1 || operands == 2) && !arguments[1].empty()) {
    command.verb = SetupVerb::registerTask;
    command.repository = arguments[1];
    if (operands == 2 && !arguments[2].empty())
      command.interval = arguments[2];
  } else if (verb == "list" && operands == 0) {
    command.verb = SetupVerb::list;
  } else if (verb == "remove" && operands == 1 && arguments[1] == "--all") {
    command.verb = SetupVerb::removeAll;
  } else if (verb == "remove" && operands == 1 && !arguments[1].empty()) {
    command.verb = SetupVerb::remove;
    command.repository = arguments[1];
  } else if (verb == "stop" && operands == 1 && arguments[1] == "--all") {
    command.verb = SetupVerb::stopAll;
  } else if (verb == "start" && operands == 1 && arguments[1] == "--all") {
    command.verb = SetupVerb::startAll;
  } else if (verb == "stop" || verb == "start") {
    command.failure = Failure{verb + " takes --all alone"};
  } else if (verb == "register" || verb == "list" || verb == "remove") {
    command.failure = Failure{"wrong number of arguments for " + verb};
  } else if (verb.empty()) {
    command.failure = Failure{"no command given"};
  } else {
    command.failure = Failure{"unknown command: " + verb};
  }
  return command;
}

}  // namespace scancommit
