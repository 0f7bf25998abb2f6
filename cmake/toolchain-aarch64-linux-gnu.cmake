# Cross-build for 64-bit Arm Linux with Debian's aarch64-linux-gnu toolchain. The program links
# libstdc++ and libgcc statically as on x86-64 (SCANCOMMIT_STATIC_CXX_RUNTIME), so on the target it
# needs only the C library. Programs built here run on this machine under qemu-aarch64, which
# finds the target's dynamic loader and C library in the toolchain's sysroot.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(SCANCOMMIT_CROSS_TRIPLE aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${SCANCOMMIT_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SCANCOMMIT_CROSS_TRIPLE}-g++ REQUIRED)

# Libraries and headers come from the target's sysroot only; build tools from the host.
set(SCANCOMMIT_CROSS_SYSROOT /usr/${SCANCOMMIT_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${SCANCOMMIT_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(SCANCOMMIT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
  if(SCANCOMMIT_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${SCANCOMMIT_QEMU_AARCH64};-L;${SCANCOMMIT_CROSS_SYSROOT}")
  endif()
endif()
