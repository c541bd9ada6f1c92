# Cross-building for 64-bit ARM handhelds with Debian's cross compiler
# (crossbuild-essential-arm64). The compiler brings its own C and C++
# libraries; everything else (Qt, the Firebird client, libsodium,
# GoogleTest) is found only in the folder of arm64 packages given as
# TERMINAL_ARM64_ROOT, which scripts/arm64-root.sh fills. Qt's code
# generators (moc, rcc, uic) run on the build machine: QT_HOST_PATH.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The toolchain file is read again for each compiler check, where only the
# environment is passed on.
if(TERMINAL_ARM64_ROOT)
  set(ENV{TERMINAL_ARM64_ROOT} "${TERMINAL_ARM64_ROOT}")
else()
  set(TERMINAL_ARM64_ROOT "$ENV{TERMINAL_ARM64_ROOT}")
endif()
if(NOT TERMINAL_ARM64_ROOT)
  message(FATAL_ERROR "TERMINAL_ARM64_ROOT: the folder the arm64 packages are unpacked in")
endif()

set(CMAKE_FIND_ROOT_PATH "${TERMINAL_ARM64_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${TERMINAL_ARM64_ROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${TERMINAL_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${TERMINAL_ARM64_ROOT}/usr/share/pkgconfig")

# The libraries that the linked ones need in turn are looked up here too.
string(CONCAT _arm64_rpath_link
  "-Wl,-rpath-link,${TERMINAL_ARM64_ROOT}/usr/lib/aarch64-linux-gnu"
  " -Wl,-rpath-link,${TERMINAL_ARM64_ROOT}/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_arm64_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_arm64_rpath_link}")

if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr)
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
  execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE _host_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QT_HOST_PATH_CMAKE_DIR "${QT_HOST_PATH}/lib/${_host_multiarch}/cmake")
endif()

# Test programs (and the listing of their cases at build time) run under
# user-mode emulation, with the arm64 packages as the root for the dynamic
# loader and the libraries it opens. Qt looks for its platform plugins
# without the emulator's help, so it is told where they are.
find_program(TERMINAL_QEMU qemu-aarch64-static qemu-aarch64)
if(TERMINAL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TERMINAL_QEMU};-L;${TERMINAL_ARM64_ROOT};-E;QT_PLUGIN_PATH=${TERMINAL_ARM64_ROOT}/usr/lib/aarch64-linux-gnu/qt6/plugins")
endif()
