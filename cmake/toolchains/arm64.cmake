# Cross-builds for 64-bit ARM Debian (the Raspberry Pi 4, 400 and 5) with Debian's cross toolchain
# (crossbuild-essential-arm64) against an arm64 sysroot: scripts/arm64.sh makes one and passes it
# as ORVANEL_ARM64_SYSROOT. What the build runs itself (make_icon, the tests) goes through
# qemu-user, which finds the arm64 libraries in the same sysroot.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT ORVANEL_ARM64_SYSROOT)
    message(FATAL_ERROR "give -DORVANEL_ARM64_SYSROOT=DIR (scripts/arm64.sh sysroot prints it)")
endif()
# Kept for try_compile, which reads the toolchain file again without the cache.
set(ENV{ORVANEL_ARM64_SYSROOT} "${ORVANEL_ARM64_SYSROOT}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANEL_ARM64_SYSROOT)
set(CMAKE_SYSROOT ${ORVANEL_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${ORVANEL_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)  # the build's own tools are this machine's
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ORVANEL_ARM64_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${ORVANEL_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${ORVANEL_ARM64_SYSROOT}/usr/share/pkgconfig)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L ${ORVANEL_ARM64_SYSROOT})
