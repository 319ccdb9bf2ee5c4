# What the Linux cross toolchain files share: Debian's cross compilers for
# KW_CROSS_TRIPLE, their own root (never the build machine's x86-64 libraries),
# and scripts/qemu-run.sh to run what they build (qemu-user for ARM, the
# program itself for i386).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${KW_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KW_CROSS_TRIPLE}-g++)
# Debian's name of the target (KW_CROSS_DEB_ARCH, for the packages) and its
# multiarch folder, /usr/lib/KW_CROSS_MULTIARCH once installed in /usr.
set(CMAKE_LIBRARY_ARCHITECTURE ${KW_CROSS_MULTIARCH})
set(CMAKE_FIND_ROOT_PATH /usr/${KW_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The test programs and kwendel carry the C++ runtime, as libkwendel.so does:
# the i386 programs run on the build machine, which has no 32-bit libstdc++.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu-run.sh)
# GNUInstallDirs puts a /usr install's library into the multiarch folder only
# when it builds for the build machine: the same for the target here.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/${KW_CROSS_MULTIARCH} CACHE PATH "Object code libraries (lib)")
endif()
