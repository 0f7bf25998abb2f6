# Run by CPack after staging the install rules and before it writes the Debian package: completes
# what Debian expects of a package beyond the install rules.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(CPACK_SET_DESTDIR)
  set(usr "${stage}${CPACK_PACKAGING_INSTALL_PREFIX}")
else()
  set(usr "${stage}")
endif()
set(programs "${usr}/bin/scancommit" "${usr}/bin/scancommit-status" "${usr}/bin/scancommit-check")
set(docdir "${usr}/share/doc/scancommit")

# Depends: git, and the C library at least at the newest symbol version the programs link to
# (libstdc++ and libgcc are linked in).
set(libc_version 0)
foreach(program IN LISTS programs)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "the staged program is missing: ${program}")
  endif()
  execute_process(COMMAND "${CPACK_SCANCOMMIT_OBJDUMP}" -T "${program}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_SCANCOMMIT_OBJDUMP} -T ${program} failed")
  endif()
  string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" glibc_versions "${symbols}")
  if(NOT glibc_versions)
    message(FATAL_ERROR "no C library symbol versions found in ${program}")
  endif()
  foreach(tagged IN LISTS glibc_versions)
    string(REPLACE "GLIBC_" "" version "${tagged}")
    if(version VERSION_GREATER libc_version)
      set(libc_version ${version})
    endif()
  endforeach()

  # What Debian's own packaging strips beyond `-s`: the compiler's version notes.
  execute_process(COMMAND "${CPACK_SCANCOMMIT_OBJCOPY}" --remove-section=.comment "${program}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_SCANCOMMIT_OBJCOPY} could not strip ${program}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${libc_version}), git")

# Debian's documentation files: the changelog and the copyright notice. The changelog is dated
# when the package is made, or at SOURCE_DATE_EPOCH for a reproducible package. The copyright
# file holds the licence in Debian's format, so the package leaves out the LICENSE beside it.
string(TIMESTAMP SCANCOMMIT_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
configure_file("${CPACK_SCANCOMMIT_DEBIAN_DIR}/changelog.in" "${docdir}/changelog" @ONLY)
configure_file("${CPACK_SCANCOMMIT_DEBIAN_DIR}/copyright.in" "${docdir}/copyright" COPYONLY)
file(REMOVE "${docdir}/LICENSE")
# The lintian warnings that the package answers, each with its reason.
configure_file("${CPACK_SCANCOMMIT_DEBIAN_DIR}/lintian-overrides"
               "${usr}/share/lintian/overrides/scancommit" COPYONLY)

# Manual pages and the changelog compressed, reproducibly (no name or time in the header).
file(GLOB_RECURSE pages "${usr}/share/man/*")
foreach(file IN LISTS pages ITEMS "${docdir}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endforeach()
