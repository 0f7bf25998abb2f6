# Packages built by CPack from the install rules: on Linux a Debian package (`cpack -G DEB` in a
# dist-linux build), on Windows a zip and an MSI (`cpack -G ZIP` in a dist-windows build). The
# version is the one of project(), and the file names carry it.

set(CPACK_PACKAGE_NAME scancommit)
set(CPACK_PACKAGE_VENDOR "the scancommit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "commits every change in a Git working tree, once per interval")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The zip's name carries the version; the folder it unpacks into does not, so that an upgrade
  # unpacked over it keeps every task that names the programs in it working. (The archive's top
  # folder would be the file name; the files go below a prefix of their own instead.)
  set(CPACK_PACKAGE_FILE_NAME "scancommit-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /scancommit)
  # The per-user MSI, built with wixl beside the zip from the zip's files (wixl and wixl-heat,
  # Debian's package wixl, and msibuild and msiinfo of its package msitools).
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/windows/msi-after-zip.cmake)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# The install rules write the unit's ExecStart and the place of the example settings from the
# install prefix; staged through DESTDIR, that prefix is /usr and not the staging directory.
set(CPACK_SET_DESTDIR ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION vcs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(SCANCOMMIT_PACKAGE_MAINTAINER "scancommit developers <scancommit@packages.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SCANCOMMIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
scancommit watches one Git working tree and, at a fixed interval, turns
whatever has changed in it into a commit with the message Update under a
fixed committer identity. It runs unattended and logs every pass on standard
error.
.
The package includes two systemd service templates named scancommit@.service.
The user service lets each user commit their own repositories with no
administrator rights: one settings file ~/.config/scancommit/NAME.env and
systemctl --user enable --now scancommit@NAME. The system service runs one
committer per settings file /etc/scancommit/NAME.env, as the user who owns
its repository, named in a drop-in of the instance; without one it runs as
the system user scancommit, which Git lets work only in repositories set up
to share with it. scancommit-status NAME tells from the journal whether an
instance is committing, and since when it is not.")
# Debian's own names for the processors the program is built for.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
else()
  message(WARNING "No Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
endif()
# The maintainer scripts, each with the functions for the users' instances written in where it
# says #SCANCOMMIT_USER_INSTANCES# (a maintainer script is run alone, and postrm runs when the
# package's own files are gone).
file(READ ${CMAKE_CURRENT_LIST_DIR}/debian/user-instances.sh scancommit_user_instances)
string(STRIP "${scancommit_user_instances}" scancommit_user_instances)
set(scancommit_maintainer_scripts "")
foreach(script IN ITEMS postinst prerm postrm)
  set(template ${CMAKE_CURRENT_LIST_DIR}/debian/${script}.in)
  file(READ ${template} text)
  string(REPLACE "#SCANCOMMIT_USER_INSTANCES#" "${scancommit_user_instances}" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/debian/${script} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  list(APPEND scancommit_maintainer_scripts ${PROJECT_BINARY_DIR}/packaging/debian/${script})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/debian/user-instances.sh)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${scancommit_maintainer_scripts}
    ${CMAKE_CURRENT_LIST_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Run by CPack on the staged files: Depends gets git and the C library version the staged program
# needs, and the package the changelog and copyright Debian asks for, and compressed pages.
set(CPACK_SCANCOMMIT_OBJDUMP ${CMAKE_OBJDUMP})
set(CPACK_SCANCOMMIT_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_SCANCOMMIT_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/finish-package.cmake)

include(CPack)
