// The Win32 backend of the lookup half of subprocess.h: the system's lookup rules and the probe of
// a candidate file.

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "platform.h"
#include "subprocess.h"
#include "text_win32.h"
#include "unique_handle_win32.h"

namespace scancommit::platform {

LookupRules executableLookupRules() {
  return windowsLookupRules(environmentVariable("PATH"), environmentVariable("PATHEXT"),
                            environmentVariable("NoDefaultCurrentDirectoryInExePath").has_value());
}

std::optional<FileIdentity> probeExecutable(const std::string& path) {
  // No access rights beyond reading attributes, every sharing mode so that a file in use by
  // anybody can be examined, and backup semantics so that a directory opens too (and is then
  // recognised as one).
  const win32::UniqueHandle file(CreateFileW(win32::toWide(path).c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
  if (!file.valid())
    return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information))
    return std::nullopt;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return std::nullopt;
  // The 128-bit id names a file uniquely on every file system that has one (ReFS included, where
  // the 64-bit index of the older call is not unique); file systems without it keep the index.
  FileIdentity identity;
  FILE_ID_INFO fileId{};
  if (GetFileInformationByHandleEx(file.get(), FileIdInfo, &fileId, sizeof fileId)) {
    identity.device = fileId.VolumeSerialNumber;
    static_assert(sizeof fileId.FileId.Identifier == 2 * sizeof(std::uint64_t));
    std::memcpy(&identity.file, fileId.FileId.Identifier, sizeof identity.file);
    std::memcpy(&identity.fileHigh, fileId.FileId.Identifier + sizeof identity.file,
                sizeof identity.fileHigh);
    return identity;
  }
  identity.device = information.dwVolumeSerialNumber;
  identity.file =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return identity;
}

}  // namespace scancommit::platform
