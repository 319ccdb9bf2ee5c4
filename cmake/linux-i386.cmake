# Builds for 32-bit x86 Linux with Debian's g++-i686-linux-gnu (the i386 code
# that g++ -m32 makes; g++-multilib cannot be installed beside the ARM cross
# compilers). The programs run on the x86-64 build machine itself, with the
# 32-bit C library of libc6-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KW_CROSS_TRIPLE i686-linux-gnu)
set(KW_CROSS_DEB_ARCH i386)
set(KW_CROSS_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
