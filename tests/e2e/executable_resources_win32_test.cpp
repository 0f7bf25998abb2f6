// What Windows reads from the built executables before running them: the manifest (long paths,
// the supported systems, no elevation), the version resource, and Windows 8 as the oldest system
// in the headers, which makes an older Windows refuse the program with a clear message.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text_win32.h"

namespace scancommit::win32::testing {
namespace {

// Checks each built program as a file, without starting it. The parameter pairs a program's path
// with its bare name, and the three tests share nothing else: each opens the file anew by its own
// route. One maps it as data and searches the manifest's text, one asks the version API, and one
// reads the raw bytes and walks from the DOS header to the NT headers.
struct Executable {
  const char* path;
  const char* name;  // the file name without ".exe"
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the struct's
// raw bytes.
void PrintTo(const Executable& executable, std::ostream* os) {
  *os << executable.name;
}

// LoadLibraryExW sends a relative path through its search order; an absolute one names exactly one
// file.
std::wstring absolute(const char* path) {
  return std::filesystem::absolute(path).wstring();
}

class ExecutableResources : public ::testing::TestWithParam<Executable> {
 protected:
  std::wstring path() const { return absolute(GetParam().path); }
};

TEST_P(ExecutableResources, ManifestIsEmbedded) {
  // Only the resources are mapped; nothing of the program runs.
  HMODULE module = LoadLibraryExW(path().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << GetLastError();
  std::string manifest;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
    if (HGLOBAL loaded = LoadResource(module, resource)) {
      // Copied by size, since LockResource gives a pointer into the mapping and no terminating
      // null is promised.
      manifest.assign(static_cast<const char*>(LockResource(loaded)),
                      SizeofResource(module, resource));
    }
  }
  // Freed before the assertion, which returns from the test on failure and would leave the module
  // mapped. A failed find or load shows up as an empty string.
  FreeLibrary(module);
  ASSERT_FALSE(manifest.empty()) << "no manifest";
  const char* const longPathAware =
      "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
      "</longPathAware>";
  for (const char* expected : {
           longPathAware, "level=\"asInvoker\"",
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
       }) {
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected << "\n" << manifest;
  }
}

TEST_P(ExecutableResources, VersionResourceHoldsTheProjectVersion) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path().c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::vector<unsigned char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path().c_str(), 0, size, data.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half packs two 16-bit numbers: 1.2.3 is stored as MS 0x00010002, with 3 in the high word
  // of LS. The low word of LS is not checked.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), SCANCOMMIT_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), SCANCOMMIT_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), SCANCOMMIT_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // The value points into data, so it is converted to a string of its own. A missing key yields a
  // text that fails the comparison readably instead of a null pointer being read.
  auto text = [&](const wchar_t* key) {
    wchar_t* value = nullptr;
    UINT characters = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value),
                        &characters) ||
        value == nullptr) {
      return std::string("(missing)");
    }
    return toUtf8(value);
  };
  EXPECT_EQ(text(L"ProductName"), "scancommit");
  EXPECT_EQ(text(L"ProductVersion"), SCANCOMMIT_VERSION);
  EXPECT_EQ(text(L"FileVersion"), SCANCOMMIT_VERSION);
  EXPECT_EQ(text(L"OriginalFilename"), std::string(GetParam().name) + ".exe");
}

TEST_P(ExecutableResources, NeedsWindows8) {
  std::ifstream file(std::filesystem::path(path()), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that
  // cannot be opened gives an empty image, which the first size check catches.
  const std::vector<char> image((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  IMAGE_DOS_HEADER dos;
  ASSERT_GE(image.size(), sizeof dos);
  std::memcpy(&dos, image.data(), sizeof dos);
  IMAGE_NT_HEADERS64 headers;
  // The headers start at e_lfanew, so the file must reach past that offset plus their size: at
  // 256, with 264 bytes of headers, 520 bytes.
  ASSERT_GE(image.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof headers);
  std::memcpy(&headers, image.data() + dos.e_lfanew, sizeof headers);
  ASSERT_EQ(headers.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  const IMAGE_OPTIONAL_HEADER64& optional = headers.OptionalHeader;
  EXPECT_EQ(optional.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
  // Windows 8 is version 6.2; a minor version of 1 would let Windows 7 start the program.
  EXPECT_EQ(optional.MajorSubsystemVersion, 6);
  EXPECT_EQ(optional.MinorSubsystemVersion, 2);
  EXPECT_EQ(optional.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(optional.MinorOperatingSystemVersion, 2);
}

INSTANTIATE_TEST_SUITE_P(Programs, ExecutableResources,
                         ::testing::Values(Executable{SCANCOMMIT_PROGRAM, "scancommit"},
                                           Executable{SCANCOMMIT_TASK_LAUNCHER, "scancommit-task"}),
                         [](const auto& info) {
                           // Test names may not contain the hyphen of "scancommit-task", so the
                           // position in the list above picks the name; reordering the values
                           // would swap them.
                           return info.index == 0 ? "Committer" : "Launcher";
                         });

}  // namespace
}  // namespace scancommit::win32::testing
