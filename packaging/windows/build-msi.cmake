# Builds the per-user MSI from an unpacked install (the same files as the zip):
#
#   cmake -D FILES=DIR -D OUTPUT=FILE.msi -D VERSION=X.Y.Z [-D WORK=DIR] -P build-msi.cmake
#
# DIR is the folder that the MSI installs as %LOCALAPPDATA%\Programs\scancommit (README.md,
# bin\..., share\...). The version, which the upgrade compares, is written into scancommit.wxs.in
# here; a test builds an older installer by passing a lower one. wixl-heat lists the files as
# components, wixl compiles both.
cmake_minimum_required(VERSION 3.25)

foreach(required FILES OUTPUT VERSION)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "build-msi: ${required} is not given")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${FILES}")
  message(FATAL_ERROR "build-msi: ${FILES} is no folder")
endif()
# Windows Installer compares major.minor.build, each within 255.255.65535.
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "build-msi: the version ${VERSION} is not MAJOR.MINOR.PATCH")
endif()
get_filename_component(output "${OUTPUT}" ABSOLUTE)
if(NOT DEFINED WORK)
  set(WORK "${output}.work")
endif()
get_filename_component(WORK "${WORK}" ABSOLUTE)
find_program(WIXL wixl REQUIRED)
find_program(WIXL_HEAT wixl-heat REQUIRED)

set(SCANCOMMIT_MSI_VERSION ${VERSION})
set(SCANCOMMIT_MSI_MANUFACTURER "the scancommit developers")
set(SCANCOMMIT_MSI_DESCRIPTION "commits every change in a Git working tree, once per interval")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/scancommit.wxs.in "${WORK}/scancommit.wxs" @ONLY)

# wixl-heat reads the paths, one a line, and names them relative to the prefix it strips.
file(REAL_PATH "${FILES}" files_dir)
file(GLOB_RECURSE files LIST_DIRECTORIES false "${files_dir}/*")
list(SORT files)
list(JOIN files "\n" file_lines)
file(WRITE "${WORK}/files.txt" "${file_lines}\n")
execute_process(
  COMMAND ${WIXL_HEAT} -p "${files_dir}/" --var var.SourceDir --directory-ref INSTALLDIR
          --component-group ScancommitFiles
  INPUT_FILE "${WORK}/files.txt" OUTPUT_FILE "${WORK}/files.wxs" RESULT_VARIABLE heat_result)
if(NOT heat_result EQUAL 0)
  message(FATAL_ERROR "build-msi: wixl-heat failed: ${heat_result}")
endif()
# The uninstall's custom action runs the set-up command by its file's key, which gets a fixed name.
file(READ "${WORK}/files.wxs" files_wxs)
string(REGEX REPLACE "<File Id=\"fil[0-9A-F]+\"( [^>]*/bin/scancommit-setup\\.exe\")"
                     "<File Id=\"ScancommitSetupExe\"\\1" files_wxs "${files_wxs}")
if(NOT files_wxs MATCHES "Id=\"ScancommitSetupExe\"")
  message(FATAL_ERROR "build-msi: ${FILES} has no bin/scancommit-setup.exe")
endif()
# Windows Installer removes the files, but a folder only when a component of that folder says so;
# the folders that hold only folders (share, share\doc) have no component of their own. So each
# folder, the installation folder too, gets one that removes it on uninstall, keyed by a value of
# the user's registry (the key a per-user component has), with a GUID that is the same in every
# build.
set(guid_namespace 6F1D3B52-8A0E-4C77-9E21-5B4D8C2A7F90)
function(remove_folder_component directory indent out)
  string(UUID guid NAMESPACE ${guid_namespace} NAME ${directory} TYPE SHA1 UPPER)
  set(${out} "\
${indent}<Component Id=\"rm${directory}\" Guid=\"${guid}\">
${indent}  <RegistryValue Root=\"HKCU\" Key=\"Software\\scancommit\\folders\" Name=\"${directory}\"
${indent}                 Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>
${indent}  <RemoveFolder Id=\"rm${directory}\" On=\"uninstall\"/>
${indent}</Component>
" PARENT_SCOPE)
endfunction()
string(REGEX MATCHALL "[ ]*<Directory Id=\"dir[0-9A-F]+\" Name=\"[^\"]*\">\n" directory_tags
       "${files_wxs}")
set(component_refs "")
foreach(tag IN LISTS directory_tags)
  string(REGEX REPLACE "^([ ]*)<Directory Id=\"(dir[0-9A-F]+)\".*$" "\\1;\\2" parts "${tag}")
  list(GET parts 0 indent)
  list(GET parts 1 directory)
  remove_folder_component(${directory} "${indent}  " component)
  string(REPLACE "${tag}" "${tag}${component}" files_wxs "${files_wxs}")
  string(APPEND component_refs "      <ComponentRef Id=\"rm${directory}\"/>\n")
endforeach()
remove_folder_component(INSTALLDIR "      " component)
string(REPLACE "    <DirectoryRef Id=\"INSTALLDIR\">\n" "    <DirectoryRef Id=\"INSTALLDIR\">\n${component}"
               files_wxs "${files_wxs}")
string(REPLACE "<ComponentGroup Id=\"ScancommitFiles\">\n"
               "<ComponentGroup Id=\"ScancommitFiles\">\n${component_refs}      <ComponentRef Id=\"rmINSTALLDIR\"/>\n"
               files_wxs "${files_wxs}")
file(WRITE "${WORK}/files.wxs" "${files_wxs}")

# wixl takes the files' paths relative to its working directory only.
execute_process(
  COMMAND ${WIXL} --arch x64 -D SourceDir=. -o "${output}" "${WORK}/scancommit.wxs"
          "${WORK}/files.wxs"
  WORKING_DIRECTORY "${files_dir}" RESULT_VARIABLE wixl_result)
if(NOT wixl_result EQUAL 0)
  file(REMOVE "${output}")
  message(FATAL_ERROR "build-msi: wixl failed: ${wixl_result}")
endif()
