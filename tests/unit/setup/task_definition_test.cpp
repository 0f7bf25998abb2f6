#include "task_definition.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "task_arguments.h"
#include "task_settings.h"
#include "windows_command_line.h"

namespace scancommit {
namespace {

const std::string kLauncher = "C:\\Program Files\\scancommit \xC3\xA9\\scancommit-task.exe";

TaskDefinition definitionFor(const std::string& repository,
                             std::optional<std::string> interval = "5m") {
  return TaskDefinition{kLauncher, repository, std::move(interval), "PC\\al&ce"};
}

// The repositories whose paths break hand-written task commands. The action that Task Scheduler
// reads back from the text runs the launcher, whose parser gets each repository and interval back
// unchanged.
class TaskDefinitionRepositories : public ::testing::TestWithParam<std::string> {};

TEST_P(TaskDefinitionRepositories, ActionGivesTheLauncherItsArgumentsBack) {
  for (const std::optional<std::string>& interval :
       {std::optional<std::string>("1h_30m"), std::optional<std::string>()}) {
    const DefinitionText text = taskDefinitionXml(definitionFor(GetParam(), interval));
    ASSERT_FALSE(text.failure) << text.failure->message;
    const std::optional<TaskAction> action = taskAction(text.xml);
    ASSERT_TRUE(action) << text.xml;
    EXPECT_EQ(action->command, kLauncher);
    std::vector<std::string> expected = {GetParam()};
    if (interval)
      expected.push_back(*interval);
    EXPECT_EQ(splitWindowsArguments(action->arguments), expected) << action->arguments;
    // And the launcher takes them as they are.
    const TaskArguments read =
        readTaskArguments(splitWindowsArguments(action->arguments),
                          "C:\\Users\\alice\\AppData\\Local", [](const std::string& repository) {
                            return taskLogName({repository, repository});
                          });
    ASSERT_FALSE(read.failure) << read.failure->message;
    EXPECT_EQ(read.settings.repository, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Awkward, TaskDefinitionRepositories,
                         ::testing::Values("C:\\Users\\alice\\notes", "C:\\Users\\alice\\My Notes",
                                           "C:\\Users\\alice\\My Notes\\",
                                           "C:\\Users\\alice\\My Notes\\\\", "C:\\notes\\", "D:\\",
                                           "\\\\server\\share", "\\\\server\\share\\my notes\\",
                                           "\\\\?\\C:\\Users\\alice\\notes",
                                           "\\\\?\\UNC\\server\\share\\notes",
                                           "C:\\Users\\\xC3\xA9lise\\\xE6\x97\xA5\xE8\xA8\x98",
                                           "C:\\a&b <c> d", "C:\\it's here", "C:\\100%"));

// Task Scheduler refuses a definition that is not well-formed XML: the characters with a meaning
// in XML are written as references, never as they are.
TEST(TaskDefinition, EscapesWhatXmlGivesAMeaning) {
  const DefinitionText text = taskDefinitionXml(definitionFor("C:\\a&b <c>"));
  ASSERT_FALSE(text.failure);
  EXPECT_EQ(text.xml.find("a&b"), std::string::npos) << text.xml;
  EXPECT_EQ(text.xml.find("<c>"), std::string::npos) << text.xml;
  EXPECT_NE(text.xml.find("<UserId>PC\\al&amp;ce</UserId>"), std::string::npos) << text.xml;
}

// What the task must be to keep the committer running: started at the user's log-on, as that
// user, and every task-wide setting as the guide promises it, nothing more and nothing less.
TEST(TaskDefinition, KeepsTheCommitterRunning) {
  const DefinitionText text = taskDefinitionXml(definitionFor("C:\\notes"));
  ASSERT_FALSE(text.failure);
  for (const char* element :
       {"<LogonTrigger>\n      <Enabled>true</Enabled>\n      <UserId>PC\\al&amp;ce</UserId>",
        "<LogonType>InteractiveToken</LogonType>", "<RunLevel>LeastPrivilege</RunLevel>"}) {
    EXPECT_NE(text.xml.find(element), std::string::npos) << element;
  }
  std::map<std::string, std::string> promised;
  for (const testing::PromisedSetting& setting : testing::promisedTaskSettings())
    promised[setting.path] = setting.value;
  EXPECT_EQ(testing::taskSettings(text.xml), promised) << text.xml;
}

// Each character XML 1.0 cannot hold is refused, at the edges of the range: U+001F is the last
// control character below the blank, and U+007F the one above it.
TEST(TaskDefinition, RefusesControlCharacters) {
  for (const TaskDefinition& definition :
       {definitionFor("C:\\no\ttes"), definitionFor("C:\\notes", "5m\n"),
        definitionFor("C:\\notes",
                      "1h\x1F"
                      "30m"),
        definitionFor("C:\\no\x7F"
                      "tes"),
        definitionFor("C:\\notes\x01"),
        TaskDefinition{"C:\\x\x01.exe", "C:\\notes", std::nullopt, "PC\\alice"},
        TaskDefinition{kLauncher, "C:\\notes", std::nullopt,
                       "PC\\al\x1F"
                       "ce"}}) {
    const DefinitionText text = taskDefinitionXml(definition);
    ASSERT_TRUE(text.failure) << definition.repository << " " << definition.interval.value_or("");
    EXPECT_TRUE(text.failure->message.starts_with("a control character cannot be written"));
  }
  // The blank and what follows the control characters are written as they are.
  for (const std::string& interval : {std::string("1h 30m"), std::string("1h\xC2\x80")}) {
    const DefinitionText text = taskDefinitionXml(definitionFor("C:\\notes", interval));
    ASSERT_FALSE(text.failure) << text.failure->message;
    const std::optional<TaskAction> action = taskAction(text.xml);
    ASSERT_TRUE(action);
    EXPECT_EQ(splitWindowsArguments(action->arguments),
              (std::vector<std::string>{"C:\\notes", interval}));
  }
}

// What Task Scheduler gives back may spell characters as other references than those written.
TEST(TaskAction, ResolvesCharacterReferences) {
  const std::optional<TaskAction> action = taskAction(
      "<Task><Actions Context=\"Author\"><Exec><Command>C:\\&#233;&#xE9;&#x65E5;\\t.exe</Command>"
      "<Arguments>&quot;C:\\it&apos;s &amp; &lt;x&gt;&quot;</Arguments></Exec></Actions></Task>");
  ASSERT_TRUE(action);
  EXPECT_EQ(action->command, "C:\\\xC3\xA9\xC3\xA9\xE6\x97\xA5\\t.exe");
  EXPECT_EQ(action->arguments, "\"C:\\it's & <x>\"");
}

// A numeric reference at the edges of what it may name: the last character (six hexadecimal or
// seven decimal digits), leading zeros, the characters around the surrogates and the control
// characters. Beyond them the definition is unreadable, as Task Scheduler's own reader finds it.
TEST(TaskAction, CharacterReferencesAtTheirLimits) {
  struct Case {
    std::string reference;
    std::optional<std::string> character;  // nullopt: the action cannot be read
  };
  for (const Case& c : {
           Case{"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
           Case{"&#1114111;", "\xF4\x8F\xBF\xBF"},
           Case{"&#x10000;", "\xF0\x90\x80\x80"},
           Case{"&#xFFFF;", std::nullopt},
           Case{"&#xFFFD;", "\xEF\xBF\xBD"},
           Case{"&#x0000E9;", "\xC3\xA9"},
           Case{"&#0000000233;", "\xC3\xA9"},
           Case{"&#x110000;", std::nullopt},
           Case{"&#1114112;", std::nullopt},
           Case{"&#x100000000E9;", std::nullopt},
           Case{"&#xD7FF;", "\xED\x9F\xBF"},
           Case{"&#xD800;", std::nullopt},
           Case{"&#xDFFF;", std::nullopt},
           Case{"&#xE000;", "\xEE\x80\x80"},
           Case{"&#x9;", "\t"},
           Case{"&#x1F;", std::nullopt},
           Case{"&#31;", std::nullopt},
           Case{"&#x20;", " "},
           Case{"&#0;", std::nullopt},
           Case{"&#x;", std::nullopt},
           Case{"&#;", std::nullopt},
           Case{"&#xG;", std::nullopt},
           Case{"&#X41;", std::nullopt},
       }) {
    const std::optional<TaskAction> action =
        taskAction("<Task><Exec><Command>C:\\t.exe</Command><Arguments>a" + c.reference +
                   "b</Arguments></Exec></Task>");
    if (!c.character) {
      EXPECT_FALSE(action) << c.reference << " read as " << action->arguments;
      continue;
    }
    ASSERT_TRUE(action) << c.reference;
    EXPECT_EQ(action->arguments, "a" + *c.character + "b") << c.reference;
  }
}

TEST(TaskAction, AbsentOrUnreadableActionIsNone) {
  for (const char* xml :
       {"<Task><Actions><Exec/></Actions></Task>", "<Task><Actions></Actions></Task>",
        "<Task><Exec><Command>C:\\a&bogus;.exe</Command></Exec></Task>",
        "<Task><Exec><Command>C:\\a&b.exe</Command></Exec></Task>"}) {
    EXPECT_FALSE(taskAction(xml)) << xml;
  }
  const std::optional<TaskAction> noArguments =
      taskAction("<Task><Exec><Command>C:\\t.exe</Command><Arguments/></Exec></Task>");
  ASSERT_TRUE(noArguments);
  EXPECT_EQ(noArguments->arguments, "");
}

}  // namespace
}  // namespace scancommit
