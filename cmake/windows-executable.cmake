# What every Windows executable of the project carries:
# - a manifest (packaging/windows/scancommit.manifest): runs as invoker, made for Windows 8 to 11,
#   aware of long paths;
# - a version resource with the project's version, which file properties show;
# - Windows 8 (6.2) as the oldest system in its headers: the program needs Windows 8's
#   GetSystemTimePreciseAsFileTime, and an older Windows then refuses to start it with a clear
#   message instead of failing on a missing entry point.
#
#   scancommit_windows_executable(TARGET NAME DESCRIPTION)
# NAME is the file name without ".exe"; DESCRIPTION the text that file properties show.

function(scancommit_windows_executable target name description)
  set(SCANCOMMIT_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/scancommit.manifest")
  set(SCANCOMMIT_NAME "${name}")
  set(SCANCOMMIT_DESCRIPTION "${description}")
  set(parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts "${PROJECT_VERSION_${part}}")
    endif()
  endforeach()
  list(JOIN parts "," SCANCOMMIT_VERSION_COMMAS)

  set(resource "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in" "${resource}" @ONLY)
  target_sources(${target} PRIVATE "${resource}")
  # The resource compiler reads the manifest; a change to it must rebuild the resource.
  set_source_files_properties("${resource}" PROPERTIES OBJECT_DEPENDS "${SCANCOMMIT_MANIFEST}")
  target_link_options(${target} PRIVATE
    "LINKER:--major-subsystem-version,6,--minor-subsystem-version,2"
    "LINKER:--major-os-version,6,--minor-os-version,2")
endfunction()
