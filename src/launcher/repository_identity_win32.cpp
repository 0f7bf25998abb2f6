/*
 * Turns a typed path into one spelling and its upper-case form, from which taskLogName then builds
 * the task's name.
 */
#include "repository_identity_win32.h"

#include <optional>

#include "paths_win32.h"
#include "text_win32.h"

namespace scancommit::win32 {

RepositoryIdentity repositoryIdentity(const std::string& repository) {
  const std::wstring typed = toWide(repository);
  std::optional<std::wstring> path = finalPath(typed);
  if (!path)
    path = fullPath(typed);
  // When neither lookup gives a path, the text as typed stands in.
  const std::string spelled = withoutDevicePrefix(toUtf8(path ? *path : typed));
  return RepositoryIdentity{spelled, toUtf8(invariantUpperCase(toWide(spelled)))};
}

std::string taskNameOf(const std::string& repository) {
  return taskLogName(repositoryIdentity(repository));
}

}  // namespace scancommit::win32
