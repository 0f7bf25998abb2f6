# Builds the per-user MSI from an unpacked install (the same files as the zip):
#
#   cmake -D FILES=DIR -D OUTPUT=FILE.msi -D VERSION=X.Y.Z [-D WORK=DIR] -P build-msi.cmake
#
# DIR is the folder that the MSI installs as %LOCALAPPDATA%\Programs\scancommit (README.md,
# bin\..., share\...). The version, which the upgrade compares, is written into scancommit.wxs.in
# here; a test builds an older installer by passing a lower one. wixl-heat lists the files as
# components, wixl compiles both, and msibuild adds what wixl 0.101 cannot write (below).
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
# Debian's package msitools.
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)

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

# What wixl 0.101 cannot write, added to its MSI with SQL:
# - The row of the Environment table (which wixl has no element for) that appends the bin folder
#   to the user's PATH and takes it out again on removal, of the component UserPath. The name's
#   "=" sets the variable on install, "-" removes the value on removal, and no "*" makes it the
#   user's; "[~];" keeps what the PATH held before.
# - The same version replacing itself: a rebuild gets a new product code, and without this would
#   install beside the earlier build, as a second entry in Apps & features. So the upgrade's row
#   (of MajorUpgrade) also takes in the version itself (msidbUpgradeAttributesVersionMaxInclusive,
#   which UpgradeVersion's IncludeMaximum does not set in wixl 0.101). The row is a key of its
#   table, so it is replaced rather than updated.
execute_process(COMMAND ${MSIINFO} export "${output}" Upgrade OUTPUT_VARIABLE upgrade_table
                RESULT_VARIABLE info_result)
string(REPLACE "\r" "" upgrade_table "${upgrade_table}")
if(NOT info_result EQUAL 0
   OR NOT upgrade_table MATCHES "\n(\{[-0-9A-F]+\})\t\t([0-9.]+)\t\t([0-9]+)\t\tWIX_UPGRADE_DETECTED")
  file(REMOVE "${output}")
  message(FATAL_ERROR "build-msi: the MSI has no upgrade of older versions:\n${upgrade_table}")
endif()
set(upgrade_code ${CMAKE_MATCH_1})
set(upgrade_below ${CMAKE_MATCH_2})
math(EXPR upgrade_attributes "${CMAKE_MATCH_3} | 0x200")
execute_process(
  COMMAND ${MSIBUILD} "${output}"
          -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)"
          -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('UserPath', '=-PATH', '[~];[INSTALLDIR]bin', 'UserPath')"
          -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
          -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('${upgrade_code}', '${upgrade_below}', ${upgrade_attributes}, 'WIX_UPGRADE_DETECTED')"
  RESULT_VARIABLE msibuild_result)
if(NOT msibuild_result EQUAL 0)
  file(REMOVE "${output}")
  message(FATAL_ERROR "build-msi: msibuild failed: ${msibuild_result}")
endif()
