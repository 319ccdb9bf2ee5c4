# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# tests run under qemu-aarch64 (scripts/qemu-run.sh).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KW_CROSS_TRIPLE aarch64-linux-gnu)
set(KW_CROSS_DEB_ARCH arm64)
set(KW_CROSS_MULTIARCH aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
