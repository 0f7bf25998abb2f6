/*
 * Wraps the Task Scheduler calls that the set-up makes, passing most results on as HRESULTs for
 * the caller to judge. The order of calls matters: connect fills service_, openProgramFolder then
 * fills folder_, and the calls on tasks go through folder_ without checking it. Deleting the
 * program's folder empties folder_ again, so it must be reopened before any further call on its
 * tasks. The free functions at the end need no client, just a task that one of its calls handed
 * out.
 */
#include "task_scheduler_win32.h"

#include <oleauto.h>

#include <cstdint>

#include "task_definition.h"
#include "text.h"
#include "text_win32.h"

namespace scancommit::win32 {

namespace {

// An empty variant stands for an argument left out. It owns nothing, so no VariantClear is needed,
// and that holds for the number put into one in tasks() as well.
VARIANT emptyVariant() {
  VARIANT variant;
  VariantInit(&variant);
  return variant;
}

}  // namespace

std::string hresultText(HRESULT result) {
  return systemText(static_cast<DWORD>(result)) + " (0x" +
         hexadecimal(static_cast<std::uint32_t>(result), 8, LetterCase::Upper) + ")";
}

bool isNotFound(HRESULT result) {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

std::optional<std::string> TaskSchedulerClient::connect(const SetupSystem& system) {
  // The COM session is a member and starts with the client, so its failure is first reported here,
  // before any other COM call.
  if (FAILED(session_.result()))
    return "cannot use COM: " + hresultText(session_.result());
  // Task Scheduler registers a task with the caller's own token, so it must be allowed to act as
  // the caller; the exchange is kept private. Too late only if COM set it already.
  const HRESULT security =
      CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (FAILED(security) && security != RPC_E_TOO_LATE)
    return "cannot set COM's security: " + hresultText(security);
  HRESULT result =
      system.createInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                            reinterpret_cast<void**>(service_.out()));
  if (FAILED(result))
    return "cannot reach Task Scheduler: " + hresultText(result);
  const VARIANT empty = emptyVariant();
  // Four empty arguments (server, user, domain, password) mean the local computer and the caller's
  // own account.
  result = service_->Connect(empty, empty, empty, empty);
  if (FAILED(result))
    return "cannot connect to Task Scheduler: " + hresultText(result);
  return std::nullopt;
}

HRESULT TaskSchedulerClient::rootFolder(ComPointer<ITaskFolder>& root) {
  const Bstr rootPath(L"\\");
  return service_->GetFolder(rootPath.get(), root.out());
}

HRESULT TaskSchedulerClient::openProgramFolder(bool create) {
  const Bstr path(toWide(kTaskFolder));
  HRESULT result = service_->GetFolder(path.get(), folder_.out());
  // Any result but "not found" goes back as it is, success included: a folder that exists but
  // refuses access must not lead to an attempt to create it.
  if (!create || !isNotFound(result))
    return result;
  ComPointer<ITaskFolder> root;
  result = rootFolder(root);
  if (FAILED(result))
    return result;
  // The folder inherits the root folder's security, under which each user sees their own tasks.
  result = root->CreateFolder(path.get(), emptyVariant(), folder_.out());
  // Another process may create the folder between the failed GetFolder and this call; theirs is
  // then opened as if it had been there from the start.
  if (result == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
    result = service_->GetFolder(path.get(), folder_.out());
  return result;
}

ListedTasks TaskSchedulerClient::tasks() {
  ListedTasks listed;
  ComPointer<IRegisteredTaskCollection> collection;
  HRESULT result = folder_->GetTasks(TASK_ENUM_HIDDEN, collection.out());
  LONG count = 0;
  if (SUCCEEDED(result))
    result = collection->get_Count(&count);
  if (FAILED(result)) {
    listed.failure = "cannot list the tasks: " + hresultText(result);
    return listed;
  }
  // The list gets its full length before the tasks are read, so after a failure midway the later
  // entries are still empty pointers. Callers must look at `failure` before they use `tasks`.
  listed.tasks.resize(static_cast<std::size_t>(count));
  // The collection counts from 1 and the vector from 0: item 1 goes into tasks[0].
  for (LONG index = 1; index <= count; ++index) {
    VARIANT position = emptyVariant();
    position.vt = VT_I4;
    position.lVal = index;
    result =
        collection->get_Item(position, listed.tasks[static_cast<std::size_t>(index - 1)].out());
    if (FAILED(result)) {
      listed.failure = "cannot read a listed task: " + hresultText(result);
      return listed;
    }
  }
  return listed;
}

HRESULT TaskSchedulerClient::task(const std::string& name, ComPointer<IRegisteredTask>& found) {
  const Bstr wideName(toWide(name));
  return folder_->GetTask(wideName.get(), found.out());
}

HRESULT TaskSchedulerClient::registerTask(const std::string& name, const std::string& xml,
                                          ComPointer<IRegisteredTask>& registered) {
  const Bstr wideName(toWide(name));
  const Bstr wideXml(toWide(xml));
  const VARIANT empty = emptyVariant();
  // The empty arguments are the user, the password and the security descriptor; the interactive
  // token makes a password needless.
  return folder_->RegisterTask(wideName.get(), wideXml.get(), TASK_CREATE_OR_UPDATE, empty, empty,
                               TASK_LOGON_INTERACTIVE_TOKEN, empty, registered.out());
}

HRESULT TaskSchedulerClient::deleteTask(const std::string& name) {
  const Bstr wideName(toWide(name));
  return folder_->DeleteTask(wideName.get(), 0);
}

HRESULT TaskSchedulerClient::deleteProgramFolder() {
  // The client's own pointer is let go before the folder is deleted through its parent. It stays
  // empty even when the deletion fails.
  folder_.reset();
  ComPointer<ITaskFolder> root;
  const HRESULT result = rootFolder(root);
  if (FAILED(result))
    return result;
  // The name is relative to the root folder, so the leading backslash of the full path is dropped.
  const Bstr name(toWide(kTaskFolder.substr(1)));
  return root->DeleteFolder(name.get(), 0);
}

// A state that cannot be read counts as not running, so nullopt does not prove that an instance
// was ended.
std::optional<std::string> endIfRunning(IRegisteredTask* task) {
  TASK_STATE state = TASK_STATE_UNKNOWN;
  if (FAILED(task->get_State(&state)) || state != TASK_STATE_RUNNING)
    return std::nullopt;
  const HRESULT result = task->Stop(0);
  if (FAILED(result))
    return "cannot end its running instance: " + hresultText(result);
  return std::nullopt;
}

HRESULT runNow(IRegisteredTask* task) {
  // Run hands back an object for the new instance; letting go of it on return does not end the
  // instance.
  ComPointer<IRunningTask> running;
  return task->Run(emptyVariant(), running.out());
}

std::optional<RegisteredTask> readTask(IRegisteredTask* task) {
  Bstr path;
  Bstr xml;
  if (FAILED(task->get_Path(path.out())) || FAILED(task->get_Xml(xml.out())))
    return std::nullopt;
  TASK_STATE state = TASK_STATE_UNKNOWN;
  LONG lastResult = 0;
  // The results of these two calls are ignored on purpose: the initial values stand where a call
  // fails, and the task is still listed.
  task->get_State(&state);
  task->get_LastTaskResult(&lastResult);
  RegisteredTask read;
  read.path = path.utf8();
  read.xml = xml.utf8();
  // The cast relies on TaskState repeating the numbers of TASK_STATE: 3 is Ready in both.
  // launcherRuns keeps its default of false, as nothing read here tells of a launcher started by
  // hand.
  read.state = static_cast<TaskState>(state);
  read.lastResult = static_cast<std::int32_t>(lastResult);
  return read;
}

}  // namespace scancommit::win32
