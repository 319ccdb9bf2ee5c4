# Cross-compiles the 64-bit Windows DLL with Debian's MinGW-w64 (posix thread model).
set(KW_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
