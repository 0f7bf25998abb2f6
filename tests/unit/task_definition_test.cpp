#include "task_definition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "task_arguments.h"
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
    const TaskArguments read = readTaskArguments(splitWindowsArguments(action->arguments),
                                                 "C:\\Users\\alice\\AppData\\Local");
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

// What the task must be to keep the committer running: started at the user's log-on, without the
// 72-hour limit, on battery, once, and again after a failure.
TEST(TaskDefinition, KeepsTheCommitterRunning) {
  const DefinitionText text = taskDefinitionXml(definitionFor("C:\\notes"));
  ASSERT_FALSE(text.failure);
  for (const char* element :
       {"<LogonTrigger>\n      <Enabled>true</Enabled>\n      <UserId>PC\\al&amp;ce</UserId>",
        "<LogonType>InteractiveToken</LogonType>", "<RunLevel>LeastPrivilege</RunLevel>",
        "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
        "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
        "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
        "<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>",
        "<StopOnIdleEnd>false</StopOnIdleEnd>",
        "<RestartOnFailure>\n      <Interval>PT1M</Interval>\n      <Count>3</Count>",
        "<Enabled>true</Enabled>"}) {
    EXPECT_NE(text.xml.find(element), std::string::npos) << element;
  }
  EXPECT_EQ(text.xml.find("<RunOnlyIfIdle>true"), std::string::npos);
}

// XML 1.0 cannot hold them at all, not even as references.
TEST(TaskDefinition, RefusesControlCharacters) {
  for (const TaskDefinition& definition :
       {definitionFor("C:\\no\ttes"), definitionFor("C:\\notes", "5m\n"),
        TaskDefinition{"C:\\x\x01.exe", "C:\\notes", std::nullopt, "PC\\alice"}}) {
    const DefinitionText text = taskDefinitionXml(definition);
    ASSERT_TRUE(text.failure) << definition.repository;
    EXPECT_TRUE(text.failure->message.starts_with("a control character cannot be written"));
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
