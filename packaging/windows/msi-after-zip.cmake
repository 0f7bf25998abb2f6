# Run by CPack after it has made the Windows zip (CPACK_POST_BUILD_SCRIPTS): builds the MSI beside
# it, named like it, from the zip's own files, so that the two install the same.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.zip$")
    continue()
  endif()
  # The zip is still in CPack's own folder here; the MSI goes where the zip will be.
  get_filename_component(zip_name "${package}" NAME)
  string(REGEX REPLACE "\\.zip$" ".msi" msi_name "${zip_name}")
  set(msi "${CPACK_PACKAGE_DIRECTORY}/${msi_name}")
  set(work "${msi}.work")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}/files")
  file(ARCHIVE_EXTRACT INPUT "${package}" DESTINATION "${work}/files")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -D "FILES=${work}/files/scancommit" -D "OUTPUT=${msi}"
            -D "VERSION=${CPACK_PACKAGE_VERSION}" -D "WORK=${work}/wix"
            -P ${CMAKE_CURRENT_LIST_DIR}/build-msi.cmake
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The MSI ${msi} could not be built")
  endif()
  file(REMOVE_RECURSE "${work}")
  file(SHA256 "${msi}" checksum)
  file(WRITE "${msi}.sha256" "${checksum}  ${msi_name}\n")
  message(STATUS "package: ${msi} generated.")
endforeach()
