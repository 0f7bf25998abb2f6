/*
 * Works out the value that an environment variable will have in the task, from the registry and
 * not from this process, whose environment may differ. The system's and the user's values are read
 * anew at each call and combined; the lookup rules are built from the results for Path and
 * PATHEXT.
 */
#include "task_environment_win32.h"

#include <windows.h>

#include <vector>

#include "text_win32.h"

namespace scancommit::win32 {

namespace {

constexpr std::wstring_view kSystemVariables =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr std::wstring_view kUserVariables = L"Environment";

// The value `name` of the key `key` below `root`, expanded where it is REG_EXPAND_SZ.
std::optional<std::wstring> registryText(HKEY root, std::wstring_view key, std::wstring_view name) {
  // RegGetValueW needs terminated strings, which a string_view does not promise.
  const std::wstring keyName(key);
  const std::wstring valueName(name);
  DWORD size = 0;
  // RRF_RT_REG_SZ without RRF_NOEXPAND takes REG_EXPAND_SZ too, expanded.
  if (RegGetValueW(root, keyName.c_str(), valueName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The value may grow between the two calls. ERROR_MORE_DATA then leaves the new size in `size`,
  // and the next round allocates by it.
  for (;;) {
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
    size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegGetValueW(root, keyName.c_str(), valueName.c_str(), RRF_RT_REG_SZ,
                                        nullptr, buffer.data(), &size);
    if (status == ERROR_MORE_DATA)
      continue;
    if (status != ERROR_SUCCESS)
      return std::nullopt;
    return std::wstring(buffer.data());
  }
}

}  // namespace

std::optional<std::string> taskEnvironmentVariable(std::wstring_view name) {
  const std::optional<std::wstring> system =
      registryText(HKEY_LOCAL_MACHINE, kSystemVariables, name);
  const std::optional<std::wstring> user = registryText(HKEY_CURRENT_USER, kUserVariables, name);
  // Only Path is joined, system part first; for other names the user's value replaces the
  // system's.
  if (samePath(name, L"Path") && system && user)
    return toUtf8(*system + L";" + *user);
  if (user)
    return toUtf8(*user);
  if (system)
    return toUtf8(*system);
  return std::nullopt;
}

LookupRules taskLookupRules() {
  LookupRules rules = windowsLookupRules(taskEnvironmentVariable(L"Path"),
                                         taskEnvironmentVariable(L"PATHEXT"), true);
  rules.searchPathName = "the Path that the task will have";
  return rules;
}

}  // namespace scancommit::win32
