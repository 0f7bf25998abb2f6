# Provides the GoogleTest targets GTest::gtest, GTest::gtest_main, GTest::gmock and
# GTest::gmock_main. A native build uses the installed package; a cross-build compiles
# GoogleTest from its source package (Debian: googletest, in /usr/src/googletest) with the
# cross compiler, since the installed libraries are for the build machine.

if(CMAKE_CROSSCOMPILING)
  set(SCANCOMMIT_GOOGLETEST_SOURCE "/usr/src/googletest"
      CACHE PATH "GoogleTest source tree for cross-builds")
  if(NOT EXISTS "${SCANCOMMIT_GOOGLETEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${SCANCOMMIT_GOOGLETEST_SOURCE} "
                        "(install the googletest package)")
  endif()
  set(INSTALL_GTEST OFF)
  set(BUILD_GMOCK ON)
  add_subdirectory("${SCANCOMMIT_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest"
                   EXCLUDE_FROM_ALL SYSTEM)
  foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
      add_library(GTest::${library} ALIAS ${library})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
