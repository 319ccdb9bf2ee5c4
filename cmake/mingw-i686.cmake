# Cross-compiles the 32-bit Windows DLL with Debian's MinGW-w64 (posix thread model).
set(KW_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
